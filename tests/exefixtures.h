// Small executable headers written byte by byte, for the inspection, tools
// report and fuzz tests: a PE image of either width and an ELF file with a
// dynamic section. Only the fields the readers look at are filled.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <utility>

namespace exefixtures {

inline void Put16(QByteArray& b, qint64 at, quint16 v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, '\0');
    qToLittleEndian(v, b.data() + at);
}

inline void Put32(QByteArray& b, qint64 at, quint32 v)
{
    if (b.size() < at + 4)
        b.resize(at + 4, '\0');
    qToLittleEndian(v, b.data() + at);
}

struct PeSpec {
    quint16 Magic = 0x020B;
    quint16 Machine = 0x8664;
    quint16 Characteristics = 0x0022; // executable image, large address aware
    quint16 Sections = 2;
    qint32 PeOffset = 0x80;
};

// A DOS stub, the PE signature, the file header, an optional header of the
// size the magic asks for and the section table.
inline QByteArray MakePe(const PeSpec& s)
{
    QByteArray b(0x40, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 60, static_cast<quint32>(s.PeOffset));
    const qint64 sig = s.PeOffset;
    Put32(b, sig, 0x00004550);
    Put16(b, sig + 4, s.Machine);
    Put16(b, sig + 6, s.Sections);
    Put16(b, sig + 4 + 16, s.Magic == 0x010B ? 224 : 240);
    Put16(b, sig + 4 + 18, s.Characteristics);
    const qint64 opt = sig + 24;
    Put16(b, opt, s.Magic);
    const qint64 table = opt + (s.Magic == 0x010B ? 224 : 240);
    b.resize(table, '\0');
    for (int i = 0; i < s.Sections; ++i) {
        QByteArray h(40, '\0');
        h.replace(0, 5, i == 0 ? ".text" : ".data");
        b += h;
    }
    return b;
}

inline QByteArray MakeNe()
{
    QByteArray b(0x40, '\0');
    Put32(b, 60, 0x40);
    b += QByteArray("NE\x05\x0A", 4);
    b.resize(0x100, '\0');
    return b;
}

struct ElfLayout {
    bool Is64 = true;
    bool Little = true;
    quint16 Type = 3; // ET_DYN
    quint16 Machine = 62;
    bool Interp = true;
    QStringList Needed{"libavcodec.so.59", "libc.so.6"};
    QString RunPath;
};

// An ELF header, three program headers (PT_INTERP, one PT_LOAD over the whole
// file, PT_DYNAMIC) and a dynamic section whose string table the load segment maps.
inline QByteArray MakeElf(const ElfLayout& s)
{
    const int word = s.Is64 ? 8 : 4;
    const int ehsize = s.Is64 ? 64 : 52;
    const int phentsize = s.Is64 ? 56 : 32;
    const int phnum = s.Interp ? 3 : 2;
    QByteArray b(ehsize, '\0');
    auto put = [&](qint64 at, quint64 v, int n) {
        if (b.size() < at + n)
            b.resize(at + n, '\0');
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<char>(v >> (8 * (s.Little ? i : n - 1 - i)));
    };
    b[0] = 0x7F;
    b[1] = 'E';
    b[2] = 'L';
    b[3] = 'F';
    b[4] = s.Is64 ? 2 : 1;
    b[5] = s.Little ? 1 : 2;
    b[6] = 1;
    put(16, s.Type, 2);
    put(18, s.Machine, 2);
    put(20, 1, 4);
    put(s.Is64 ? 32 : 28, ehsize, word); // e_phoff
    put(s.Is64 ? 52 : 40, ehsize, 2);
    put(s.Is64 ? 54 : 42, phentsize, 2);
    put(s.Is64 ? 56 : 44, phnum, 2);

    // Strings.
    const qint64 strOff = ehsize + phnum * phentsize;
    QByteArray strtab("\0/lib64/ld-linux-x86-64.so.2\0", 29);
    QList<quint64> neededIdx;
    for (const QString& n : s.Needed) {
        neededIdx << strtab.size();
        strtab += n.toUtf8() + '\0';
    }
    quint64 runIdx = 0;
    if (!s.RunPath.isEmpty()) {
        runIdx = strtab.size();
        strtab += s.RunPath.toUtf8() + '\0';
    }
    b.resize(strOff, '\0');
    b += strtab;
    const qint64 dynOff = b.size();
    const quint64 vbase = 0x400000;
    QList<std::pair<quint64, quint64>> dyn;
    for (quint64 i : neededIdx)
        dyn.append({1, i});
    if (!s.RunPath.isEmpty())
        dyn.append({29, runIdx});
    dyn.append({5, vbase + strOff});
    dyn.append({10, quint64(strtab.size())});
    dyn.append({0, 0});
    for (int i = 0; i < dyn.size(); ++i) {
        put(dynOff + i * 2 * word, dyn[i].first, word);
        put(dynOff + i * 2 * word + word, dyn[i].second, word);
    }
    const quint64 total = b.size();
    auto phdr = [&](int i, quint32 type, quint64 off, quint64 size) {
        const qint64 at = ehsize + i * phentsize;
        put(at, type, 4);
        if (s.Is64) {
            put(at + 8, off, 8);
            put(at + 16, vbase + off, 8);
            put(at + 32, size, 8);
            put(at + 40, size, 8);
        } else {
            put(at + 4, off, 4);
            put(at + 8, vbase + off, 4);
            put(at + 16, size, 4);
            put(at + 20, size, 4);
        }
    };
    int i = 0;
    if (s.Interp)
        phdr(i++, 3, strOff + 1, 28);
    phdr(i++, 1, 0, total);
    phdr(i++, 2, dynOff, total - dynOff);
    return b;
}

} // namespace exefixtures

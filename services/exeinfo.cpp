/*
 * Identifies executables by reading their headers. A byte source gives bounds-checked reads from
 * memory or from an open file. TPeFile parses the DOS header, PE header and section table, and
 * ReadElfInfo parses the ELF header, program headers and dynamic section. InspectBinaryFile and
 * InspectBinaryBuffer try PE first and fall back to ELF, reducing either result to validity, bit
 * width and a text. FileCrc32 and Crc32Text compute and print a CRC-32 through zlib.
 */
#include "services/exeinfo.h"

#include "support/fileutil.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cstring>
#include <memory>

namespace varnello {

bool TBufferSource::ReadAt(qint64 offset, void* dst, qint64 len) const
{
    // The check is written as len > size - offset, so offset + len is never formed and cannot
    // overflow; a zero-length read at the very end succeeds.
    if (offset < 0 || len < 0 || offset > data_.size() || len > data_.size() - offset)
        return false;
    if (len > 0)
        std::memcpy(dst, data_.data() + offset, static_cast<size_t>(len));
    return true;
}

namespace {

// Reads through an open file; used for files too big to load whole.
class TFileSource : public TByteSource {
public:
    explicit TFileSource(const QString& fileName) : file_(fileName) {}
    bool Open() { return file_.open(QIODevice::ReadOnly); }
    qint64 Size() const override { return file_.size(); }
    bool ReadAt(qint64 offset, void* dst, qint64 len) const override
    {
        // The same bounds rule as TBufferSource, applied against the file's current size; a short
        // read also counts as failure.
        if (offset < 0 || len < 0 || offset > file_.size() || len > file_.size() - offset)
            return false;
        if (!file_.seek(offset))
            return false;
        return file_.read(static_cast<char*>(dst), len) == len;
    }

private:
    // Mutable because ReadAt is const yet must seek and read the QFile.
    mutable QFile file_;
};

// The file's bytes: in memory up to maxInMemory, else through the file.
// Null when the file cannot be opened or read.
std::unique_ptr<TByteSource> OpenSource(const QString& fileName, qint64 maxInMemory, QByteArray& holder)
{
    const QFileInfo fi(fileName);
    if (!fi.isFile())
        return nullptr;
    if (fi.size() > maxInMemory) {
        auto src = std::make_unique<TFileSource>(fileName);
        if (!src->Open())
            return nullptr;
        return src;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    // holder owns the loaded bytes and the returned TBufferSource only views them, so the caller
    // must keep holder alive as long as the source.
    holder = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return nullptr;
    return std::make_unique<TBufferSource>(QByteArrayView(holder));
}

quint16 Le16(const quint8* p)
{
    // Two bytes, least significant first: bytes 4C 01 give 0x014C.
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 Le32(const quint8* p)
{
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) | (static_cast<quint32>(p[2]) << 16) |
           (static_cast<quint32>(p[3]) << 24);
}

constexpr quint32 kNeSignature = 0x0A05454E;
constexpr quint32 kPeSignature = 0x00004550;
constexpr quint16 kCharDll = 0x2000;
constexpr quint16 kCharExecutable = 0x0002;

} // namespace

// ---- PE ---------------------------------------------------------------------

void TPeFile::Clear()
{
    // Resets every field, so one TPeFile can be parsed again, and a parse that stops early leaves
    // defaults such as FBits 0 and offsets of -1.
    FIsValidPeFile = false;
    FBits = 0;
    FOptionalHeaderMagicStr.clear();
    FInfoStr.clear();
    FFileSize = 0;
    FDosHeader.fill(0);
    FPeSignature = 0;
    FFileHeader.fill(0);
    FOptionalHeader32.fill(0);
    FOptionalHeader64.fill(0);
    FOffset_PeSignature = -1;
    FOffset_FileHeader = -1;
    FOffset_PeHeader = -1;
    FOffset_SectionsTable = -1;
    FSectionHeaders.clear();
    FSectionNames.clear();
}

void TPeFile::GetFileInfo()
{
    Clear();
    QByteArray holder;
    const std::unique_ptr<TByteSource> src = OpenSource(FFileName, FMaxMemoryStreamSize, holder);
    if (!src)
        return;
    FFileSize = GetFileSizeSafe(FFileName);
    Parse(*src);
}

void TPeFile::ParseBuffer(QByteArrayView data)
{
    Clear();
    FFileSize = data.size();
    Parse(TBufferSource(data));
}

void TPeFile::Parse(const TByteSource& src)
{
    // The DOS header is the first 64 bytes; a shorter input stops here with FIsValidPeFile false.
    if (!src.ReadAt(0, FDosHeader.data(), 64))
        return;
    // Offset 60 of the DOS header (e_lfanew) holds the file position of the PE signature; read as
    // signed 32-bit, a very large value turns negative and ReadAt refuses it.
    FOffset_PeSignature = static_cast<qint32>(Le32(FDosHeader.data() + 60));
    quint8 sig[4];
    // An unreadable signature leaves FPeSignature 0, which matches neither check below, so Parse
    // returns.
    if (src.ReadAt(FOffset_PeSignature, sig, 4))
        FPeSignature = Le32(sig);
    // A 16-bit NE file is reported with FBits 16 but is not marked as a valid PE file.
    if (FPeSignature == kNeSignature) {
        FBits = 16;
        FInfoStr = QStringLiteral("Win16 NE");
        return;
    }
    if (FPeSignature != kPeSignature)
        return;

    // The 20-byte COFF file header follows the 4-byte signature, and the optional header follows
    // that.
    FOffset_FileHeader = FOffset_PeSignature + 4;
    if (!src.ReadAt(FOffset_FileHeader, FFileHeader.data(), 20))
        return;
    FOffset_PeHeader = FOffset_FileHeader + 20;

    quint8 magicBytes[2];
    if (!src.ReadAt(FOffset_PeHeader, magicBytes, 2))
        return;
    const quint16 magic = Le16(magicBytes);
    if (magic == 0x010B) {
        FOptionalHeaderMagicStr = QStringLiteral("PE32");
        FBits = 32;
    } else if (magic == 0x020B) {
        FOptionalHeaderMagicStr = QStringLiteral("PE32+");
        FBits = 64;
    }
    // The optional header is read as 224 bytes for PE32 and 240 for PE32+; any FBits other than
    // 32, including 0 for an unrecognised magic, takes the 240-byte branch.
    if (FBits == 32) {
        if (!src.ReadAt(FOffset_PeHeader, FOptionalHeader32.data(), 224))
            return;
        FOffset_SectionsTable = FOffset_PeHeader + 224;
    } else {
        if (!src.ReadAt(FOffset_PeHeader, FOptionalHeader64.data(), 240))
            return;
        FOffset_SectionsTable = FOffset_PeHeader + 240;
    }

    // Machine sits at offset 0, section count at 2 and characteristics at 18 of the COFF file
    // header.
    const quint16 machine = Le16(FFileHeader.data());
    const quint16 sectionCount = Le16(FFileHeader.data() + 2);
    const quint16 characteristics = Le16(FFileHeader.data() + 18);
    // The library bit is tested first because a DLL also carries the executable-image bit.
    if (characteristics & kCharDll)
        FInfoStr = QStringLiteral("Library");
    else if (characteristics & kCharExecutable)
        FInfoStr = QStringLiteral("Executable");
    // For example, a 64-bit executable for x64 yields "Executable / Win PE32+ / AMD64".
    if (!FOptionalHeaderMagicStr.isEmpty())
        FInfoStr += QStringLiteral(" / Win ") + FOptionalHeaderMagicStr;
    if (!FInfoStr.isEmpty())
        FInfoStr += QStringLiteral(" / ") + MachineName(machine);

    // At most 65,535 headers of 40 bytes: bounded whatever the file claims.
    for (int i = 0; i < sectionCount; ++i) {
        std::array<quint8, 40> header{};
        // i is widened to 64 bits so the header offset cannot overflow; the first unreadable
        // header ends the table and keeps those already read.
        if (!src.ReadAt(FOffset_SectionsTable + qint64(i) * 40, header.data(), 40))
            break;
        FSectionHeaders.push_back(header);
        const char* name = reinterpret_cast<const char*>(header.data());
        // A section name fills 8 bytes and has a NUL only when it is shorter, so strnlen caps it
        // at 8.
        FSectionNames.append(QString::fromLatin1(name, static_cast<qsizetype>(strnlen(name, 8))));
    }
    // Validity needs only the signature, the file header and the optional header; a short section
    // table still counts.
    FIsValidPeFile = true;
}

QString MachineName(quint16 machine)
{
    // Values are the COFF machine field; an unlisted one is shown in decimal, so 0x1234 gives
    // "UNKNOWN (4660)".
    switch (machine) {
    case 0x0: return QStringLiteral("Unknown (0)");
    case 0x14C: return QStringLiteral("Intel 386");
    case 0x14D: return QStringLiteral("Intel 486");
    case 0x14E: return QStringLiteral("Intel 586");
    case 0x160: return QStringLiteral("MIPS big-endian");
    case 0x162: return QStringLiteral("MIPS little-endian R3000");
    case 0x166: return QStringLiteral("MIPS little-endian R4000");
    case 0x168: return QStringLiteral("MIPS little-endian R10000");
    case 0x169: return QStringLiteral("MIPS little-endian WCE v2");
    case 0x184: return QStringLiteral("Alpha_AXP");
    case 0x1A2: return QStringLiteral("Hitachi SH3 little-endian");
    case 0x1A3: return QStringLiteral("Hitachi SH3 DSP");
    case 0x1A4: return QStringLiteral("SH3E little-endian");
    case 0x1A6: return QStringLiteral("Hitachi SH4 little-endian");
    case 0x1A8: return QStringLiteral("Hitachi SH5");
    case 0x1C0: return QStringLiteral("ARM little-endian");
    case 0x1C2: return QStringLiteral("ARM or Thumb");
    case 0x1D3: return QStringLiteral("Matsushita AM33");
    case 0x1F0: return QStringLiteral("IBM PowerPC little-endian");
    case 0x1F1: return QStringLiteral("IBM PowerPC with floating point support");
    case 0x200: return QStringLiteral("Intel Itanium 64");
    case 0x266: return QStringLiteral("MIPS16");
    case 0x284: return QStringLiteral("ALPHA64");
    case 0x366: return QStringLiteral("MIPS with FPU");
    case 0x466: return QStringLiteral("MIPS16 with FPU");
    case 0x520: return QStringLiteral("Infineon");
    case 0xCEF: return QStringLiteral("CEF");
    case 0xEBC: return QStringLiteral("EFI byte code");
    case 0x8664: return QStringLiteral("AMD64");
    case 0x9041: return QStringLiteral("Mitsubishi M32R little-endian");
    case 0xC0EE: return QStringLiteral("CEE");
    default: return QStringLiteral("UNKNOWN (%1)").arg(machine);
    }
}

// ---- ELF ----------------------------------------------------------------------

namespace {

constexpr quint32 kPtLoad = 1;
constexpr quint32 kPtDynamic = 2;
constexpr quint32 kPtInterp = 3;
constexpr qint64 kDtNeeded = 1;
constexpr qint64 kDtStrTab = 5;
constexpr qint64 kDtStrSz = 10;
constexpr qint64 kDtRPath = 15;
constexpr qint64 kDtRunPath = 29;
constexpr qint64 kDtFlags1 = 0x6ffffffb;
constexpr quint64 kDf1Pie = 0x08000000;
// Real programs have a few dozen of each; a hostile file gets no more.
constexpr quint64 kMaxProgramHeaders = 4096;
constexpr quint64 kMaxDynamicEntries = 8192;
constexpr qint64 kMaxElfString = 4096;

// Reads integers of the file's width and byte order.
class TElfReader {
public:
    TElfReader(const TByteSource& src, bool little) : src_(src), little_(little) {}
    bool U16(qint64 at, quint16& v) const { return Read(at, 2, v); }
    bool U32(qint64 at, quint32& v) const { return Read(at, 4, v); }
    bool U64(qint64 at, quint64& v) const { return Read(at, 8, v); }
    // A word of the file's class: 4 bytes for ELF32, 8 for ELF64.
    bool Word(qint64 at, bool is64, quint64& v) const
    {
        if (is64)
            return U64(at, v);
        quint32 w = 0;
        if (!U32(at, w))
            return false;
        v = w;
        return true;
    }
    // A NUL-terminated text inside [tableOffset, tableOffset + tableSize).
    QString String(quint64 tableOffset, quint64 tableSize, quint64 index) const
    {
        // The checks avoid overflow: index is tested against tableSize and against the room left
        // after tableOffset before start is formed.
        const quint64 size = quint64(src_.Size());
        if (index >= tableSize || tableOffset > size || index > size - tableOffset)
            return {};
        const quint64 start = tableOffset + index;
        // At most 4096 bytes are read, never past the table or the file; a name whose NUL lies
        // beyond that window yields an empty string, which callers skip.
        const quint64 len = qMin<quint64>(qMin<quint64>(tableSize - index, quint64(kMaxElfString)), size - start);
        QByteArray bytes(static_cast<qsizetype>(len), '\0');
        if (!src_.ReadAt(static_cast<qint64>(start), bytes.data(), static_cast<qint64>(len)))
            return {};
        const qsizetype nul = bytes.indexOf('\0');
        if (nul < 0)
            return {}; // not terminated inside the table: not a name
        return QString::fromUtf8(bytes.left(nul));
    }

private:
    template <typename T> bool Read(qint64 at, int n, T& v) const
    {
        quint8 b[8];
        if (at < 0 || !src_.ReadAt(at, b, n))
            return false;
        quint64 r = 0;
        for (int i = 0; i < n; ++i)
            r |= quint64(little_ ? b[i] : b[n - 1 - i]) << (8 * i);
        v = static_cast<T>(r);
        return true;
    }
    const TByteSource& src_;
    bool little_;
};

// The program header fields this reader needs; VAddr and FileSize bound the file-backed part of a
// loaded segment.
struct TSegment {
    quint32 Type = 0;
    quint64 Offset = 0;
    quint64 VAddr = 0;
    quint64 FileSize = 0;
};

// File offset of a virtual address inside a loaded segment, or nullopt.
std::optional<quint64> AddressToOffset(const std::vector<TSegment>& segments, quint64 addr)
{
    for (const TSegment& s : segments) {
        // The range test uses addr - VAddr so VAddr + FileSize is never formed. For a segment at
        // VAddr 0x400000 with offset 0x1000 and size 0x2000, address 0x400200 maps to 0x1200.
        if (s.Type != kPtLoad || addr < s.VAddr || addr - s.VAddr >= s.FileSize)
            continue;
        const quint64 delta = addr - s.VAddr;
        // An offset plus delta past the 64-bit range gives no offset rather than a wrapped one.
        if (s.Offset > ~quint64(0) - delta)
            return std::nullopt;
        return s.Offset + delta;
    }
    return std::nullopt;
}

QString ElfKind(const TElfInfo& info)
{
    switch (info.Type) {
    case 1: return QStringLiteral("Object file");
    case 2: return QStringLiteral("Executable");
    // A position-independent executable has type 3 like a shared library; an interpreter segment
    // or the DF_1_PIE flag marks it as an executable.
    case 3: return info.HasInterpreter || info.PieFlag ? QStringLiteral("Executable") : QStringLiteral("Shared library");
    case 4: return QStringLiteral("Core dump");
    default: return {};
    }
}

} // namespace

TElfInfo ReadElfInfo(const TByteSource& src)
{
    TElfInfo info;
    quint8 ident[16];
    // The file must start with the ELF magic; anything else returns an invalid TElfInfo.
    if (!src.ReadAt(0, ident, 16) || std::memcmp(ident, "\x7F" "ELF", 4) != 0)
        return info;
    // Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and byte 5 the data encoding (1 for
    // little-endian, 2 for big-endian); other values are rejected.
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
        return info;
    const bool is64 = ident[4] == 2;
    info.LittleEndian = ident[5] == 1;
    const TElfReader r(src, info.LittleEndian);

    quint64 phoff = 0;
    quint16 phentsize = 0, phnum = 0;
    // Header field offsets differ by class: e_phoff is at 32 in ELF64 and 28 in ELF32, e_phentsize
    // at 54 or 42, and e_phnum comes right after it.
    const qint64 phPos = is64 ? 32 : 28;
    const qint64 phEntPos = is64 ? 54 : 42;
    if (!r.U16(16, info.Type) || !r.U16(18, info.Machine) || !r.Word(phPos, is64, phoff) ||
        !r.U16(phEntPos, phentsize) || !r.U16(phEntPos + 2, phnum) || src.Size() < (is64 ? 64 : 52))
        return info;
    // From here on the result is valid even if the program headers or the dynamic section cannot
    // be read.
    info.Valid = true;
    info.Bits = is64 ? 64 : 32;

    // Program headers: the loaded segments, the interpreter and the dynamic section.
    std::vector<TSegment> segments;
    const quint16 minEntSize = is64 ? 56 : 32;
    // An entry smaller than the format's program header could not hold the fields read below, so
    // the whole table is skipped.
    if (phentsize >= minEntSize && phoff < quint64(src.Size())) {
        for (quint64 i = 0; i < qMin<quint64>(phnum, kMaxProgramHeaders); ++i) {
            // With i below 4096, phentsize at most 65535 and phoff below the file size, this sum
            // cannot overflow.
            const quint64 at = phoff + i * phentsize;
            if (at > quint64(src.Size()))
                break;
            TSegment s;
            const qint64 a = static_cast<qint64>(at);
            // Field offsets within an entry are p_type 0, p_offset 8, p_vaddr 16 and p_filesz 32
            // in ELF64, and 0, 4, 8 and 16 in ELF32.
            const bool ok = is64 ? (r.U32(a, s.Type) && r.U64(a + 8, s.Offset) && r.U64(a + 16, s.VAddr) &&
                                    r.U64(a + 32, s.FileSize))
                                 : (r.U32(a, s.Type) && r.Word(a + 4, false, s.Offset) &&
                                    r.Word(a + 8, false, s.VAddr) && r.Word(a + 16, false, s.FileSize));
            if (!ok)
                break;
            if (s.Type == kPtInterp)
                info.HasInterpreter = true;
            segments.push_back(s);
        }
    }

    for (const TSegment& dyn : segments) {
        if (dyn.Type != kPtDynamic)
            continue;
        // Each dynamic entry is a tag and a value of one word each: 16 bytes in ELF64, 8 in ELF32.
        const quint64 entSize = is64 ? 16 : 8;
        const quint64 count = qMin<quint64>(dyn.FileSize / entSize, kMaxDynamicEntries);
        std::optional<quint64> strtab;
        quint64 strsz = 0;
        // Names are collected here and resolved after the loop, because the string table entry may
        // come after the entries that point into it.
        std::vector<std::pair<qint64, quint64>> names; // tag, string index
        for (quint64 i = 0; i < count; ++i) {
            if (dyn.Offset > quint64(src.Size()))
                break;
            const qint64 at = static_cast<qint64>(dyn.Offset + i * entSize);
            quint64 tag = 0, val = 0;
            if (!r.Word(at, is64, tag) || !r.Word(at + (is64 ? 8 : 4), is64, val))
                break;
            // ELF32 tags are sign-extended from 32 bits, so they compare like the signed tags of
            // ELF64.
            const qint64 stag = is64 ? static_cast<qint64>(tag) : static_cast<qint32>(tag);
            // Tag 0 (DT_NULL) ends the table.
            if (stag == 0)
                break;
            // The string table entry holds a virtual address, which has to be mapped to a file
            // offset through the loaded segments.
            if (stag == kDtStrTab)
                strtab = AddressToOffset(segments, val);
            else if (stag == kDtStrSz)
                strsz = val;
            else if (stag == kDtFlags1)
                info.PieFlag = (val & kDf1Pie) != 0;
            else if (stag == kDtNeeded || stag == kDtRPath || stag == kDtRunPath)
                names.emplace_back(stag, val);
        }
        // Without a string table none of the names can be read, and they are dropped.
        if (strtab) {
            for (const auto& [tag, index] : names) {
                const QString text = r.String(*strtab, strsz, index);
                if (text.isEmpty())
                    continue;
                if (tag == kDtNeeded)
                    info.Needed.append(text);
                else
                    (tag == kDtRPath ? info.RPath : info.RunPath) += text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            }
        }
        break; // one dynamic section per file
    }

    QStringList parts;
    const QString kind = ElfKind(info);
    if (!kind.isEmpty())
        parts << kind;
    parts << (is64 ? QStringLiteral("ELF64") : QStringLiteral("ELF32")) << ElfMachineName(info.Machine, info.LittleEndian);
    // For example, "Shared library / ELF64 / ARM64".
    info.InfoStr = parts.join(QStringLiteral(" / "));
    return info;
}

TElfInfo ParseElfBuffer(QByteArrayView data)
{
    return ReadElfInfo(TBufferSource(data));
}

TElfInfo ReadElfFile(const QString& fileName)
{
    QByteArray holder;
    const std::unique_ptr<TByteSource> src = OpenSource(fileName, kMaxMemoryStreamSize, holder);
    return src ? ReadElfInfo(*src) : TElfInfo();
}

QString ElfMachineName(quint16 machine, bool littleEndian)
{
    // Values are the ELF e_machine field; the MIPS and ARM names also depend on the file's byte
    // order.
    switch (machine) {
    case 0: return QStringLiteral("Unknown (0)");
    case 2: return QStringLiteral("SPARC");
    case 3: return QStringLiteral("Intel 386");
    case 8: return littleEndian ? QStringLiteral("MIPS little-endian") : QStringLiteral("MIPS big-endian");
    case 20: return QStringLiteral("IBM PowerPC");
    case 21: return QStringLiteral("IBM PowerPC 64");
    case 22: return QStringLiteral("IBM S/390");
    case 40: return littleEndian ? QStringLiteral("ARM little-endian") : QStringLiteral("ARM big-endian");
    case 42: return QStringLiteral("Hitachi SH");
    case 43: return QStringLiteral("SPARC V9");
    case 50: return QStringLiteral("Intel Itanium 64");
    case 62: return QStringLiteral("AMD64");
    case 183: return QStringLiteral("ARM64");
    case 243: return QStringLiteral("RISC-V");
    case 258: return QStringLiteral("LoongArch");
    case 0x9026: return QStringLiteral("Alpha_AXP");
    default: return QStringLiteral("UNKNOWN (%1)").arg(machine);
    }
}

// ---- either kind ---------------------------------------------------------------

namespace {

TBinaryType FromPe(const TPeFile& pe)
{
    return {pe.FIsValidPeFile, pe.FBits, pe.FInfoStr};
}

TBinaryType FromElf(const TElfInfo& elf)
{
    return {elf.Valid, elf.Bits, elf.InfoStr};
}

} // namespace

TBinaryType InspectBinaryFile(const QString& fileName)
{
    // The PE parser runs first, and only a file it rejects is opened again and read as ELF; an NE
    // file is not valid PE either, so it falls through to the ELF reader.
    TPeFile pe;
    pe.FFileName = fileName;
    pe.GetFileInfo();
    if (pe.FIsValidPeFile)
        return FromPe(pe);
    return FromElf(ReadElfFile(fileName));
}

TBinaryType InspectBinaryBuffer(QByteArrayView data)
{
    TPeFile pe;
    pe.ParseBuffer(data);
    if (pe.FIsValidPeFile)
        return FromPe(pe);
    return FromElf(ParseElfBuffer(data));
}

// ---- checksum ----------------------------------------------------------------------

std::optional<quint32> FileCrc32(const QString& fileName)
{
    QFile f(fileName);
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file is read in 100 KiB blocks, so memory use stays fixed whatever the file's size.
    constexpr qint64 kBlock = 102400;
    QByteArray block(kBlock, Qt::Uninitialized);
    // This is zlib's starting value for a running CRC; an empty file keeps it and gives 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const qint64 n = f.read(block.data(), kBlock);
        // A read error anywhere gives no checksum rather than one over part of the file.
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), static_cast<uInt>(n));
    }
    return static_cast<quint32>(crc);
}

QString Crc32Text(quint32 crc)
{
    // Eight upper-case hex digits, zero-padded: 0x1A2B gives "00001A2B".
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace varnello

// Executable inspection: PE and ELF headers written by the tests byte by
// byte, hostile variants of them, the real ffmpeg, and the file checksum.
#include "services/exeinfo.h"
#include "exefixtures.h"
#include "testenv.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zlib.h>

#include <ostream>

using namespace varnello;
using namespace exefixtures;

// Lets gtest show QString values as quoted text when an expectation fails.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// ---- PE ---------------------------------------------------------------------------

TEST(PeFile, HeaderCases)
{
    // Each case holds one buffer and its expected parse: validity, bit width, magic name, the info
    // text joined with " / ", and the number of section names read.
    struct Case {
        const char* Name;
        QByteArray Bytes;
        bool Valid;
        int Bits;
        const char* Magic;
        const char* Info;
        int Sections;
    };
    // The 0x010B magic makes MakePe write a 224-byte optional header, and the parser must report
    // 32 bits and the PE32 name.
    PeSpec pe32;
    pe32.Magic = 0x010B;
    pe32.Machine = 0x14C;
    pe32.Characteristics = 0x2102; // a 32-bit DLL
    // A magic the parser does not know still gives a valid file. The bits stay 0, the magic text
    // stays empty, and only the kind and the machine appear in the info.
    PeSpec unknownMagic;
    unknownMagic.Magic = 0x0107;
    // With no characteristics flags and an unknown magic, the info text comes out empty even
    // though the machine field is set.
    PeSpec bare;
    bare.Magic = 0x0107;
    bare.Characteristics = 0;
    // This machine value is not in the parser's list, so it shows as UNKNOWN with its decimal
    // value 43620.
    PeSpec arm64;
    arm64.Machine = 0xAA64;
    PeSpec manySections; // claims 65,535 sections; the file holds 2
    manySections.Sections = 2;
    QByteArray many = MakePe(manySections);
    // This overwrites the section count in the file header at offset 0x80 + 6. Only the two
    // section headers really present may be read.
    Put16(many, 0x80 + 6, 0xFFFF);
    const QByteArray valid64 = MakePe({});
    // Byte 60 holds the signature offset. It is replaced by a value near 2 GiB and by one with the
    // top bit set, which is negative when read as signed. Both must leave the file invalid.
    QByteArray farOffset = valid64;
    Put32(farOffset, 60, 0x7FFFFFF0);
    QByteArray negOffset = valid64;
    Put32(negOffset, 60, 0xFFFFFFF8);
    // An NE image reports 16 bits and "Win16 NE" yet is not a valid PE file. A file cut inside the
    // optional header keeps the bits and magic already read but loses the info text and the
    // sections.
    const Case cases[] = {
        {"PE32+ executable", valid64, true, 64, "PE32+", "Executable / Win PE32+ / AMD64", 2},
        {"PE32 library", MakePe(pe32), true, 32, "PE32", "Library / Win PE32 / Intel 386", 2},
        {"unknown magic", MakePe(unknownMagic), true, 0, "", "Executable / AMD64", 2},
        {"no kind, unknown magic", MakePe(bare), true, 0, "", "", 2},
        {"unlisted machine", MakePe(arm64), true, 64, "PE32+", "Executable / Win PE32+ / UNKNOWN (43620)", 2},
        {"section count beyond the file", many, true, 64, "PE32+", "Executable / Win PE32+ / AMD64", 2},
        {"NE", MakeNe(), false, 16, "", "Win16 NE", 0},
        {"text", QByteArray("This program cannot be run. It is text.\r\n").repeated(4), false, 0, "", "", 0},
        {"shorter than a DOS header", valid64.left(63), false, 0, "", "", 0},
        {"optional header cut", valid64.left(0x80 + 24 + 200), false, 64, "PE32+", "", 0},
        {"signature offset past the end", valid64.left(0x40), false, 0, "", "", 0},
        {"signature offset near 2 GiB", farOffset, false, 0, "", "", 0},
        {"negative signature offset", negOffset, false, 0, "", "", 0},
        {"empty", QByteArray(), false, 0, "", "", 0},
    };
    // A fresh TPeFile for each case keeps results from one buffer out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPeFile f;
        f.ParseBuffer(c.Bytes);
        EXPECT_EQ(f.FIsValidPeFile, c.Valid);
        EXPECT_EQ(f.FBits, c.Bits);
        EXPECT_EQ(f.FOptionalHeaderMagicStr, QString(c.Magic));
        EXPECT_EQ(f.FInfoStr, QString(c.Info));
        EXPECT_EQ(int(f.FSectionNames.size()), c.Sections);
        // Only the first name is compared, because MakePe always names section 0 ".text".
        if (c.Sections) {
            EXPECT_EQ(f.FSectionNames.first(), ".text");
        }
    }
}

TEST(PeFile, OffsetsAndFileReading)
{
    testenv::TempDir dir;
    const QString path = dir.write("tool.exe", MakePe({}));
    TPeFile f;
    f.FFileName = path;
    f.GetFileInfo();
    EXPECT_TRUE(f.FIsValidPeFile);
    EXPECT_EQ(f.FFileSize, QFile(path).size());
    // The offsets follow MakePe's layout. The signature is at 0x80 and the file header 4 bytes
    // later at 0x84. The optional header starts 20 bytes after that, at 0x98, and the section
    // table follows the 240-byte PE32+ optional header.
    EXPECT_EQ(f.FOffset_PeSignature, 0x80);
    EXPECT_EQ(f.FOffset_FileHeader, 0x84);
    EXPECT_EQ(f.FOffset_PeHeader, 0x98);
    EXPECT_EQ(f.FOffset_SectionsTable, 0x98 + 240);

    // The same through the file stream that big files take.
    TPeFile streamed;
    streamed.FFileName = path;
    // A 16-byte memory limit, far below the image size, forces the file-stream path. Its results
    // must equal those of the in-memory read.
    streamed.FMaxMemoryStreamSize = 16;
    streamed.GetFileInfo();
    EXPECT_TRUE(streamed.FIsValidPeFile);
    EXPECT_EQ(streamed.FInfoStr, f.FInfoStr);
    EXPECT_EQ(streamed.FSectionNames, f.FSectionNames);

    // Missing files, folders and dangling links leave everything cleared.
    QFile::link(dir.file("gone"), dir.file("dangling"));
    for (const QString& p : {dir.file("missing.exe"), dir.path(), dir.file("dangling")}) {
        TPeFile g;
        g.FFileName = p;
        g.GetFileInfo();
        EXPECT_FALSE(g.FIsValidPeFile) << p.toStdString();
        // -1 marks an offset that was never found.
        EXPECT_EQ(g.FOffset_PeSignature, -1);
    }
}

// ---- ELF --------------------------------------------------------------------------

TEST(ElfFile, HeaderCases)
{
    struct Case {
        const char* Name;
        ElfLayout Layout;
        int Bits;
        const char* Info;
    };
    // Type 3 without an interpreter header reads as a shared library. The default layout, type 3
    // with PT_INTERP, reads as an executable.
    ElfLayout lib32;
    lib32.Is64 = false;
    lib32.Machine = 3;
    lib32.Interp = false;
    lib32.Needed = {"libc.so.6"};
    ElfLayout fixedExe;
    fixedExe.Type = 2;
    fixedExe.Machine = 183;
    // MakeElf writes every field most-significant byte first here. The parser has to follow the
    // byte-order flag to get the same needed list.
    ElfLayout bigEndian;
    bigEndian.Little = false;
    bigEndian.Machine = 21;
    bigEndian.Type = 2;
    // An unknown type leaves the kind out of the info text altogether, and an unknown machine
    // shows as UNKNOWN with its number.
    ElfLayout odd;
    odd.Machine = 9999;
    odd.Type = 7;
    const Case cases[] = {
        {"PIE program", {}, 64, "Executable / ELF64 / AMD64"},
        {"32-bit shared library", lib32, 32, "Shared library / ELF32 / Intel 386"},
        {"fixed-address ARM64 program", fixedExe, 64, "Executable / ELF64 / ARM64"},
        {"big-endian PowerPC", bigEndian, 64, "Executable / ELF64 / IBM PowerPC 64"},
        {"unknown type and machine", odd, 64, "ELF64 / UNKNOWN (9999)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TElfInfo e = ParseElfBuffer(MakeElf(c.Layout));
        EXPECT_TRUE(e.Valid);
        EXPECT_EQ(e.Bits, c.Bits);
        EXPECT_EQ(e.InfoStr, QString(c.Info));
        EXPECT_EQ(e.Needed, c.Layout.Needed);
        // The format-neutral inspection must agree with the ELF parser on validity and info text.
        const TBinaryType t = InspectBinaryBuffer(MakeElf(c.Layout));
        EXPECT_TRUE(t.Valid);
        EXPECT_EQ(t.InfoStr, QString(c.Info));
    }
}

// The run path is split at colons, and $ORIGIN is kept as written, not expanded.
TEST(ElfFile, RunPathIsSplit)
{
    ElfLayout s;
    s.RunPath = "$ORIGIN/../lib:/opt/ff/lib";
    EXPECT_EQ(ParseElfBuffer(MakeElf(s)).RunPath, QStringList({"$ORIGIN/../lib", "/opt/ff/lib"}));
}

// Every prefix of a valid file, and files whose tables point anywhere: no
// crash, no read past the buffer, and a header that is there is still read.
TEST(ExecutableInspection, TruncatedAndHostileFilesAreHandled)
{
    const QByteArray elf = MakeElf({});
    const QByteArray pe = MakePe({});
    for (const QByteArray& whole : {elf, pe}) {
        // Every prefix from 0 bytes up to the whole file is inspected. Only the complete file must
        // be valid; the shorter ones just have to return.
        for (qsizetype n = 0; n <= whole.size(); ++n) {
            const QByteArray cut = whole.left(n); // a copy: nothing beyond n exists
            const TBinaryType t = InspectBinaryBuffer(cut);
            if (n == whole.size()) {
                EXPECT_TRUE(t.Valid);
            }
        }
    }
    // 63 bytes is one short of the 64-byte ELF64 header, so it is rejected. Exactly 64 bytes is
    // still valid even though the program headers and the dynamic section are gone.
    EXPECT_FALSE(InspectBinaryBuffer(elf.left(63)).Valid);
    EXPECT_TRUE(ParseElfBuffer(elf.left(64)).Valid);

    // Every 4-byte field set to values that overflow or point past the end.
    for (qsizetype at = 16; at + 4 <= elf.size(); at += 4) {
        for (quint32 v : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x10000u}) {
            QByteArray bad = elf;
            Put32(bad, at, v);
            const TElfInfo e = ParseElfBuffer(bad);
            EXPECT_TRUE(e.Valid);
            EXPECT_LE(e.Needed.size(), 2);
        }
    }
}

TEST(ExecutableInspection, RealFFmpeg)
{
    // The test fails rather than skips when ffmpeg is not found on the path.
    const QString ffmpeg = testenv::ToolOnPath("ffmpeg");
    ASSERT_FALSE(ffmpeg.isEmpty());
    const TElfInfo e = ReadElfFile(ffmpeg);
    ASSERT_TRUE(e.Valid);
    // The ffmpeg found is expected to have the test build's own pointer width.
    EXPECT_EQ(e.Bits, QT_POINTER_SIZE * 8);
    EXPECT_TRUE(e.InfoStr.startsWith("Executable / ELF")) << e.InfoStr.toStdString();
    EXPECT_FALSE(e.Needed.filter(QRegularExpression("^libavcodec\\.so")).isEmpty()) << e.Needed.join(' ').toStdString();
    // An ELF program must not be taken for a PE image.
    TPeFile pe;
    pe.FFileName = ffmpeg;
    pe.GetFileInfo();
    EXPECT_FALSE(pe.FIsValidPeFile);
}

// ---- checksum ---------------------------------------------------------------------

TEST(FileCrc32, KnownValuesAndBlockBoundaries)
{
    testenv::TempDir dir;
    // 0x352441C2 is the CRC-32 of "abc", and Crc32Text writes it as eight upper-case hex digits.
    EXPECT_EQ(FileCrc32(dir.write("abc", "abc")), 0x352441C2u);
    EXPECT_EQ(Crc32Text(0x352441C2u), "352441C2");
    // An empty file gives the value 0, not an empty result.
    EXPECT_EQ(FileCrc32(dir.write("empty", "")), 0u);
    EXPECT_EQ(Crc32Text(0x0000ABCDu), "0000ABCD");

    // Sizes around the 102,400-byte block, against zlib over the whole buffer.
    for (int size : {102399, 102400, 102401, 3 * 102400 + 7}) {
        // The sizes sit one below, at and one above the 102,400-byte read block, plus three blocks
        // and 7 bytes, so a CRC carried wrongly across block edges shows up. zlib's crc32 over the
        // whole buffer is the reference.
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size) & 0xFF);
        const quint32 expected = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), size);
        EXPECT_EQ(FileCrc32(dir.write("f" + QString::number(size), bytes)), expected) << size;
    }

    // Missing files and folders give no value at all, which keeps them apart from an empty file's
    // 0.
    EXPECT_EQ(FileCrc32(dir.file("missing")), std::nullopt);
    EXPECT_EQ(FileCrc32(dir.path()), std::nullopt);
    const QString locked = dir.write("locked", "x");
    // This removes all permission bits. The check runs only if opening really fails, because root
    // can still read the file.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads anything
        EXPECT_EQ(FileCrc32(locked), std::nullopt);
    }
}

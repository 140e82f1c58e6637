// Tools report: the block layout at both label widths, the report without
// tools, the FFmpeg library section over a fake self-contained build, the
// version readers, and the report over the real tools of this machine.
#include "services/toolsreport.h"
#include "exefixtures.h"
#include "filelist/fileinforeport.h"
#include "process/conrun.h"
#include "testenv.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

using namespace varnello;
using namespace exefixtures;

// gtest uses this overload when it prints a QString in a failed expectation, so the message shows
// the text in quotes.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Each report section ends with this line: CRLF, then 83 dashes. The tests split or match on it to
// pick out whole sections.
const QString kSep = "\r\n" + QString(83, '-');

// Locators that return fixed paths, and no tool is run.
TToolsReportContext FixedTools(const QString& ffmpeg, const QString& ffplay, const QString& ffprobe,
                               const QString& mediaInfo)
{
    TToolsReportContext ctx;
    // Each locator writes its fixed path into the matching TAppParams field and returns that path.
    // The report therefore sees the params filled in as a real locator would leave them, and the
    // libraries test checks params.ffmpeg afterwards.
    ctx.LocateFFmpeg = [=](TAppParams& p) { return p.ffmpeg = ffmpeg; };
    ctx.LocateFFplay = [=](TAppParams& p) { return p.ffplay = ffplay; };
    ctx.LocateFFprobe = [=](TAppParams& p) { return p.ffprobe = ffprobe; };
    ctx.LocateMediaInfo = [=](TAppParams& p) { return p.MediaInfoDll = mediaInfo; };
    // The MediaInfo version is always an empty string here. No Run is set, so a test that gives a
    // tool path must supply its own Run.
    ctx.MediaInfoVersion = [](const QString&) { return QString(); };
    return ctx;
}

} // namespace

TEST(ToolsReport, BlockLayoutAtBothWidths)
{
    testenv::TempDir dir;
    const QString five = dir.write("five.bin", "12345");
    const TFileVersionInfo v{"5.1", "5.1.0", "FFmpeg tool"};
    // The label width counts the label and its colon. At 18, "File name:" (10 characters) gets 8
    // spaces in front; " File description:" fills the 18 exactly. One space then comes before each
    // value. The CRC line holds the CRC32 of the five written bytes.
    EXPECT_EQ(BuildToolFileBlock(five, 18, v), QString("        File name: " + five + "\r\n"
                                                       "        File size: 5 bytes ( 5 bytes)\r\n"
                                                       "       File CRC32: $CBF53A1C\r\n"
                                                       "  Product version: 5.1\r\n"
                                                       "     File version: 5.1.0\r\n"
                                                       " File description: FFmpeg tool"));
    // At width 20 every label moves two columns right. Without version info the block stops after
    // the CRC line.
    EXPECT_EQ(BuildToolFileBlock(five, 20, std::nullopt), QString("          File name: " + five + "\r\n"
                                                                  "          File size: 5 bytes ( 5 bytes)\r\n"
                                                                  "         File CRC32: $CBF53A1C"));

    // The PE fixture adds a fourth line after name, size and CRC, so splitting on CRLF gives four
    // entries and the binary type is at index 3.
    const QString exe = dir.write("ffmpeg.exe", MakePe({}));
    const QStringList lines = BuildToolFileBlock(exe, 18, std::nullopt).split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "      Binary type: 64-bit Executable / Win PE32+ / AMD64");
    const QString so = dir.write("libx.so", MakeElf({}));
    EXPECT_TRUE(BuildToolFileBlock(so, 18, std::nullopt).endsWith("      Binary type: 64-bit Executable / ELF64 / AMD64"));
}

TEST(ToolsReport, MissingAndUnreadableFiles)
{
    testenv::TempDir dir;
    // The link points at "gone", which is never created, so it dangles.
    QFile::link(dir.file("gone"), dir.file("dangling"));
    // An empty path, a missing file, a directory and a dangling link each give an empty block.
    for (const QString& p : {QString(), dir.file("missing"), dir.path(), dir.file("dangling")})
        EXPECT_EQ(BuildToolFileBlock(p, 18, std::nullopt), "") << p.toStdString();

    // A file nobody can read: a locked one, or for root (who reads any
    // file) the process's own memory file, whose first page is unmapped.
    QString unreadable = dir.write("locked", "abc");
    // Clearing every permission bit makes the file unreadable, except for root. If it still opens,
    // the test falls back to /proc/self/mem.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    if (QFile(unreadable).open(QIODevice::ReadOnly))
        unreadable = "/proc/self/mem";
    const QString block = BuildToolFileBlock(unreadable, 18, std::nullopt);
    // An unreadable file still gets a block. Only its CRC line says so, and no binary type is
    // added.
    EXPECT_TRUE(block.contains("       File CRC32: (the file cannot be read)")) << block.toStdString();
    EXPECT_FALSE(block.contains("Binary type:"));
}

TEST(ToolsReport, WithoutToolsOnlyTheHeadings)
{
    TAppParams params;
    // With every locator empty, each of the four sections is its heading followed straight by the
    // separator.
    const QString report = BuildToolsReport(params, 18, FixedTools("", "", "", ""));
    EXPECT_EQ(report, "FFmpeg\r\n" + kSep + "\r\nFFplay\r\n" + kSep + "\r\nFFprobe\r\n" + kSep + "\r\nMediaInfo\r\n" +
                          kSep);
}

// A self-contained build: ffmpeg finds libavcodec and libswresample through
// its RUNPATH ($ORIGIN/lib), libavutil and libpostproc lie next to it. A
// 32-bit libswresample earlier on LD_LIBRARY_PATH is passed over.
TEST(ToolsReport, LibrariesOfASelfContainedBuild)
{
    testenv::TempDir dir;
    ElfLayout program;
    program.Type = 2;
    // libc and libmissing are needed too, yet neither appears in the expected list below: only
    // files that exist among the FFmpeg libraries are reported.
    program.Needed = {"libavcodec.so.59", "libswresample.so.4", "libc.so.6", "libmissing.so.1"};
    program.RunPath = "$ORIGIN/lib";
    const QString ffmpeg = dir.write("ff/ffmpeg", MakeElf(program));
    ElfLayout lib;
    lib.Interp = false;
    lib.Needed = {};
    dir.write("ff/lib/libavcodec.so.59", MakeElf(lib));
    dir.write("ff/lib/libswresample.so.4", MakeElf(lib));
    dir.write("ff/libavutil.so.57", MakeElf(lib));
    // libavutil is found through this unversioned link, and the link's path, not its target's, is
    // the one expected.
    QFile::link("libavutil.so.57", dir.file("ff/libavutil.so"));
    dir.write("ff/libpostproc.so.56", MakeElf(lib));
    ElfLayout lib32 = lib;
    lib32.Is64 = false;
    lib32.Machine = 3;
    dir.write("other/libswresample.so.4", MakeElf(lib32));
    // The guard sets LD_LIBRARY_PATH for the test's duration. The expected list still names
    // ff/lib/libswresample.so.4, not the 32-bit copy in other/.
    testenv::EnvGuard ld("LD_LIBRARY_PATH", dir.file("other").toUtf8());

    const QString ffdir = dir.file("ff");
    // libpostproc is not in Needed but lies beside ffmpeg, so it is listed as well.
    EXPECT_EQ(FFmpegLibraryFiles(ffmpeg), QStringList({ffdir + "/lib/libavcodec.so.59", ffdir + "/libavutil.so",
                                                       ffdir + "/lib/libswresample.so.4", ffdir + "/libpostproc.so.56"}));

    TAppParams params;
    TToolsReportContext ctx = FixedTools(ffmpeg, "", "", "");
    // Run stands in for starting the tool. It checks that only ffmpeg is run, with "-version", and
    // returns a version line, a line that is not a version, and one library line.
    ctx.Run = [&](const QString& exe, const QString& args) {
        EXPECT_EQ(exe, ffmpeg);
        EXPECT_EQ(args, "-version");
        return QStringList{"ffmpeg version 9.9-test Copyright (c) the FFmpeg developers", "built with gcc",
                           "libavcodec     59. 37.100 / 59. 37.101"};
    };
    const QString report = BuildToolsReport(params, 18, ctx);
    EXPECT_EQ(params.ffmpeg, ffmpeg);
    // Both versions come from the word after "version" in the first line, and the description is
    // that whole line. The FFplay heading comes right after the separator, so the ffmpeg block
    // holds nothing more.
    EXPECT_TRUE(report.contains("  Product version: 9.9-test\r\n     File version: 9.9-test\r\n"
                                " File description: ffmpeg version 9.9-test Copyright (c) the FFmpeg developers" +
                                kSep + "\r\nFFplay"));
    const QString libs = report.mid(report.indexOf("\r\nFFMPEG LIBRARIES\r\n"));
    ASSERT_FALSE(libs.isEmpty());
    // The libraries heading is followed by one block per file, four in all.
    const QStringList blocks = libs.split(kSep, Qt::SkipEmptyParts);
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_TRUE(blocks[0].startsWith("\r\nFFMPEG LIBRARIES\r\n\r\n        File name: " + ffdir + "/lib/libavcodec.so.59"));
    // The version is taken from the number after the slash in the library line, with the blanks
    // removed: "59. 37.101" becomes 59.37.101.
    EXPECT_TRUE(blocks[0].endsWith("  Product version: 59.37.101\r\n     File version: 59.37.101\r\n"
                                   " File description: FFmpeg library libavcodec"));
    EXPECT_TRUE(blocks[3].startsWith("\r\n        File name: " + ffdir + "/libpostproc.so.56"));
}

TEST(ToolsReport, VersionReaders)
{
    // The leading empty line is passed over. Output with no version line, or no output at all,
    // gives no result.
    const auto tool = ToolVersionFromOutput({"", "ffprobe version 5.1.6-0+deb12u1 Copyright (c) 2007-2024", "x"});
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->ProductVersion, "5.1.6-0+deb12u1");
    EXPECT_EQ(tool->FileDescription, "ffprobe version 5.1.6-0+deb12u1 Copyright (c) 2007-2024");
    EXPECT_FALSE(ToolVersionFromOutput({"Segmentation fault"}));
    EXPECT_FALSE(ToolVersionFromOutput({}));

    const QStringList out{"libavutil      57. 28.100 / 57. 28.100", "libavdevice    59.  7.100 / 59.  7.101"};
    // The line is matched by the library's base name taken from the path: libavdevice.so.59.7.100
    // becomes libavdevice, and "59.  7.101" becomes 59.7.101.
    EXPECT_EQ(LibraryVersionFromOutput("/x/libavdevice.so.59.7.100", out)->ProductVersion, "59.7.101");
    // libavutil-extra must not match the libavutil line, and libswscale has no line at all.
    EXPECT_FALSE(LibraryVersionFromOutput("/x/libavutil-extra.so", out));
    EXPECT_FALSE(LibraryVersionFromOutput("/x/libswscale.so.6", out));

    // The version is the text after " - v", and the description is the whole text.
    EXPECT_EQ(MediaInfoVersionFromText("MediaInfoLib - v23.04")->ProductVersion, "23.04");
    EXPECT_EQ(MediaInfoVersionFromText("MediaInfoLib - v23.04")->FileDescription, "MediaInfoLib - v23.04");
    EXPECT_FALSE(MediaInfoVersionFromText(""));
}

// The tools this machine really has, found by the ordinary locators.
TEST(ToolsReport, RealTools)
{
    TProcessState state;
    TAppParams params;
    testenv::TempDir dir;
    // The temp directory serves as the program folder. Everything else comes from the real
    // locators and the real process runner.
    InitAppParams(params, dir.path());
    const TToolsReportContext ctx = ProgramToolsContext(state);
    const QString report = BuildToolsReport(params, 18, ctx);
    const QString ffmpeg = testenv::ToolOnPath("ffmpeg");
    EXPECT_TRUE(report.startsWith("FFmpeg\r\n        File name: " + ffmpeg + "\r\n")) << report.left(200).toStdString();
    // This expects a 64-bit AMD64 ELF ffmpeg on the machine.
    EXPECT_TRUE(report.contains("      Binary type: 64-bit Executable / ELF64 / AMD64\r\n  Product version: "));
    EXPECT_TRUE(report.contains(" File description: ffmpeg version "));
    EXPECT_TRUE(report.contains("\r\nFFMPEG LIBRARIES\r\n"));
    EXPECT_TRUE(report.contains(QRegularExpression("File name: \\S+/libavcodec\\.so\\.\\d+\\r\\n")));
    EXPECT_TRUE(report.contains(QRegularExpression(" File description: FFmpeg library libavcodec")));
    // The MediaInfo line is checked only when the locator found a library.
    if (!params.MediaInfoDll.isEmpty()) {
        EXPECT_TRUE(report.contains(" File description: MediaInfoLib - v"));
    }
}

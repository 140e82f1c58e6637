// File information report: the whole layout over a filled-in analysis, the
// 300 MiB limit of the CRC32 line, the report of real media, and the
// command-line reports (in process and through the built program).
#include "filelist/fileinforeport.h"
#include "process/conrun.h"
#include "appcore/reportcli.h"
#include "testenv.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <ostream>

using namespace varnello;

static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// These are the English texts the expected report below is compared against word for word.
const TFileInfoModuleStrings kEn = TAppStrings().FileInfo;
// Report blocks are separated by 71 dashes, while the tools text keeps its own 83-dash rule.
const QString kSep71 = QString(71, '-');

// Everything a stream of the report can show, and the tools stubbed out.
std::unique_ptr<TVideoFileInfo> FilledInfo(const QString& file)
{
    auto info = std::make_unique<TVideoFileInfo>();
    SetVideoFileName(*info, file);
    // A size of 3 matches the three bytes "abc" that the layout test writes, so the expected CRC32
    // line is that of "abc".
    info->FileSize = 3;
    info->DurationStr = "00:00:03.000";
    info->OverallBitrate = 1234;
    info->Format = "AVI";
    info->FormatInfo = "Audio Video Interleave";
    info->EncodedApplication = "Lavf59.27.100";
    info->NumberOfDataStreams = 3;
    info->NumberOfAudioStreams = 2;
    // AudioStreams is indexed from 0, while the report numbers its blocks from 1.
    TAudioStreamInfo& a = info->AudioStreams[0];
    a.Codec = "MPEG Audio";
    a.CodecID = "55";
    a.Profile = "Layer 3";
    a.Bitrate = 1411;
    a.BitrateMode = "CBR";
    a.Channels = 2;
    a.SamplingRate = 44100;
    a.BitsPerSample = 16;
    // Frames prints on the "Samples:~" line with the thousands grouped by spaces.
    a.Frames = 1234567;
    a.VideoDelay = -40;
    a.Language = "English";
    a.StreamSizeStr = "1.00 MB";
    a.StreamSizeInPercent = 12;
    a.EncodedLibrary = "LAME3.100";
    a.StreamIndex = 1;
    TAudioStreamInfo& b = info->AudioStreams[1]; // nothing known but the index
    // A size text of "0" prints as an empty stream size, without a percentage.
    b.StreamSizeStr = "0";
    b.StreamIndex = 2;
    // The report splits each text at its first ": " into a label and a description joined by " -
    // ". "odd line" has no such colon, so it gets an empty label.
    info->StreamsStr[0] = {true, "Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 320x240"};
    info->StreamsStr[1] = {true, "Stream #0:1(eng): Audio: mp3, 44100 Hz, stereo"};
    info->StreamsStr[2] = {true, "odd line"};
    // The line ends of the MediaInfo text come out as CRLF in the report.
    info->MediaInfoFull = "General\nFormat                                   : AVI\n\n";
    return info;
}

// A stream the C library writes into, read back afterwards.
class Capture {
public:
    // Wraps a temporary C stream so the report command can write through stdio. The destructor
    // closes it, and the temporary file goes with it.
    Capture() : f_(std::tmpfile()) {}
    ~Capture() { std::fclose(f_); }
    std::FILE* get() const { return f_; }
    QString Text() const
    {
        // Flushing before rewinding makes buffered writes reach the file before they are read
        // back.
        std::fflush(f_);
        std::rewind(f_);
        QByteArray bytes;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0)
            bytes.append(buf, static_cast<qsizetype>(n));
        return QString::fromUtf8(bytes);
    }

private:
    std::FILE* f_;
};

} // namespace

TEST(FileInfoReport, LayoutOfEveryBlock)
{
    testenv::TempDir dir;
    const QString file = dir.write("movie.avi", "abc");
    const auto info = FilledInfo(file);
    const QString report =
        BuildFileInfoReport(*info, "FORMAT\n  format_name=avi", "FFmpeg\r\n" + QString(83, '-'), kEn);
    // Numbers are grouped with spaces, as in 1 234. The file size line puts a space inside the
    // parentheses. A stream with nothing set prints empty fields but 0 for channels, samples and
    // delay.
    const QStringList expected{
        "Varnello 1.3 - File information report",
        "https://varnello.example.org/products/varnello/",
        "",
        "File: " + file,
        "",
        kSep71,
        "GENERAL INFO",
        "",
        "File size: 3 bytes ( 3 bytes)",
        "CRC32: $352441C2",
        "Duration: 00:00:03.000",
        "Overall bitrate: 1 234 kbit/s",
        "Format: AVI (Audio Video Interleave)",
        "Encoded application: Lavf59.27.100",
        "Number of all data streams: 3",
        "Number of audio streams: 2",
        "",
        kSep71,
        "AUDIO STREAM 1",
        "Audio codec: MPEG Audio",
        "Profile: Layer 3",
        "Bitrate: 1 411 kbit/s  CBR",
        "Channels: 2",
        "Sampling rate: 44 100 Hz",
        "Bits per sample: 16",
        "Samples:~ 1 234 567",
        "Video delay: -40 ms",
        "Language: English",
        "Stream size: 1.00 MB (12%)",
        "Encoded library: LAME3.100",
        "Stream index: 1",
        "",
        kSep71,
        "AUDIO STREAM 2",
        "Audio codec: ",
        "Profile: ",
        "Bitrate: ",
        "Channels: 0",
        "Sampling rate: ",
        "Bits per sample: ",
        "Samples:~ 0",
        "Video delay: 0 ms",
        "Language: ",
        "Stream size: ",
        "Encoded library: ",
        "Stream index: 2",
        "",
        kSep71,
        "DATA STREAMS:   (FFmpeg)",
        "   1: Stream #0:0 - Video: mpeg4 (Simple Profile), yuv420p, 320x240",
        "   2: Stream #0:1(eng) - Audio: mp3, 44100 Hz, stereo",
        "   3:  - odd line",
        "",
        kSep71,
        "MediaInfo",
        "",
        "General",
        "Format                                   : AVI",
        "",
        kSep71,
        "FFprobe",
        "",
        "FORMAT",
        "  format_name=avi",
        "",
        kSep71,
        "TOOLS INFO",
        "",
        "FFmpeg",
        QString(83, '-'),
    };
    // Every line, the last included, ends with CRLF.
    EXPECT_EQ(report, expected.join("\r\n") + "\r\n");

    // What the window shows for the same facts.
    const TGeneralInfoValues g = GeneralInfoValues(*info);
    // The window value puts the padding space at the front instead of inside the parentheses.
    EXPECT_EQ(g.FileSize, " 3 bytes (3 bytes)");
    EXPECT_EQ(AudioStreamValues(*info, 0).Codec, "MPEG Audio (ID: 55)");
    // Indices outside the streams, whether past the end or negative, give empty values.
    EXPECT_EQ(AudioStreamValues(*info, 2).StreamIndex, ""); // no such stream
    EXPECT_EQ(AudioStreamValues(*info, -1).Codec, "");
}

// A file of exactly 300 MiB gets a CRC32 line, one byte more does not. The
// files are sparse, so they cost no disk space.
TEST(FileInfoReport, CrcLineUpTo300MiB)
{
    testenv::TempDir dir;
    QByteArray zeros(1 << 20, '\0');
    // This builds the reference CRC of 300 MiB of zero bytes, one MiB at a time, starting from
    // zlib's initial value.
    uLong expected = crc32(0, nullptr, 0);
    for (int i = 0; i < 300; ++i)
        expected = crc32(expected, reinterpret_cast<const Bytef*>(zeros.constData()), zeros.size());

    // The reference loop of 300 one-MiB blocks assumes that kReportCrcSizeLimit is exactly 300
    // MiB. One byte more must drop the whole CRC32 line.
    for (qint64 size : {kReportCrcSizeLimit, kReportCrcSizeLimit + 1}) {
        const QString path = dir.file("big" + QString::number(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing extends the empty file with zero bytes.
        ASSERT_TRUE(f.resize(size));
        f.close();
        auto info = std::make_unique<TVideoFileInfo>();
        SetVideoFileName(*info, path);
        info->FileSize = size;
        const QString report = BuildFileInfoReport(*info, "", "", kEn);
        const bool hasCrc = report.contains("\r\nCRC32: $" + Crc32Text(quint32(expected)) + "\r\n");
        EXPECT_EQ(hasCrc, size == kReportCrcSizeLimit) << size;
        // The label must also be absent, so no empty CRC32 line is left above the limit.
        EXPECT_EQ(report.contains("CRC32"), size == kReportCrcSizeLimit) << size;
        QFile::remove(path);
    }
}

TEST(FileInfoReport, RealMediaAndTools)
{
    TAppParams params;
    testenv::TempDir dir;
    // The parameters are set up for the temporary folder, and the TOOLS INFO check below expects
    // the ffmpeg path they end up holding.
    InitAppParams(params, dir.path());
    TProcessState state;
    const TToolsReportContext ctx = ProgramToolsContext(state);

    const QString two = testenv::SharedMedia("mp4_two_audio");
    const QString report = GetInfoAsText(two, params, kEn, ctx);
    EXPECT_TRUE(report.startsWith("Varnello 1.3 - File information report\r\n"));
    EXPECT_TRUE(report.contains("\r\nFile: " + two + "\r\n"));
    EXPECT_TRUE(report.contains("\r\nCRC32: $"));
    EXPECT_TRUE(report.contains("\r\nAUDIO STREAM 1\r\n"));
    EXPECT_TRUE(report.contains("\r\nAUDIO STREAM 2\r\n"));
    // There is one block per audio stream and no third one.
    EXPECT_FALSE(report.contains("\r\nAUDIO STREAM 3\r\n"));
    EXPECT_TRUE(report.contains("\r\nDATA STREAMS:   (FFmpeg)\r\n   1: Stream #0:0"));
    EXPECT_TRUE(report.contains("\r\nFFprobe\r\n\r\n"));
    // In the report file, the "File name:" line under FFmpeg is indented by ten spaces.
    EXPECT_TRUE(report.contains("\r\nTOOLS INFO\r\n\r\nFFmpeg\r\n          File name: " + params.ffmpeg + "\r\n"));
    EXPECT_TRUE(report.endsWith(QString(83, '-') + "\r\n"));

    const QString silent = GetInfoAsText(testenv::SharedMedia("no_audio"), params, kEn, ctx);
    // With no audio stream, the count line still appears with 0 and no audio block is written.
    EXPECT_FALSE(silent.contains("AUDIO STREAM"));
    EXPECT_TRUE(silent.contains("\r\nNumber of audio streams: 0\r\n"));

    // A text file named .avi: the report is made all the same.
    const QString text = GetInfoAsText(testenv::SharedMedia("text_avi"), params, kEn, ctx);
    // The checksum line still appears for a file that is not really media.
    EXPECT_TRUE(text.contains("\r\nCRC32: $"));
}

TEST(ReportCommand, SwitchesStatusesAndStreams)
{
    testenv::TempDir dir;
    const QString media = testenv::SharedMedia("wav");
    // Status -1 marks arguments without a report switch, and nothing is printed for them. 2 is a
    // usage error, and 1 means a file failed while the others were still reported.
    struct Case {
        const char* Name;
        QStringList Args;
        int Status;
        const char* OutStart; // empty: nothing on standard output
        const char* ErrPart;  // empty: nothing on standard error
    } const cases[] = {
        {"no report", {"-AUTOCONVERT", "a.avi"}, -1, "", ""},
        {"info without files", {"--info"}, 2, "", "--info needs at least one file"},
        {"tools", {"--tools-report"}, 0, "FFmpeg\n        File name: ", ""},
        {"info", {"--info", media}, 0, "Varnello 1.3 - File information report\n", ""},
        {"a missing file among others", {"--info", dir.file("gone.avi"), media}, 1,
         "Varnello 1.3 - File information report\n", "cannot read " },
        {"a folder", {"--info", dir.path()}, 1, "", "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Capture out, err;
        EXPECT_EQ(RunReportCommand(c.Args, out.get(), err.get(), dir.path(), QLocale::English), c.Status);
        const QString o = out.Text(), e = err.Text();
        if (*c.OutStart) {
            EXPECT_TRUE(o.startsWith(c.OutStart)) << o.left(120).toStdString();
        } else {
            EXPECT_EQ(o, "");
        }
        if (*c.ErrPart) {
            EXPECT_TRUE(e.contains(c.ErrPart)) << e.toStdString();
        } else {
            EXPECT_EQ(e, "");
        }
        // Standard output never holds a carriage return, so console reports end their lines with
        // plain LF.
        EXPECT_FALSE(o.contains('\r'));
    }
}

// A tool planted in a folder other users may write to is neither run nor
// reported as the tool in use; the report names it as passed over.
TEST(ReportCommand, PlantedToolIsPassedOver)
{
    testenv::TempDir dir;
    const QString prog = dir.mkdir("parent/prog");
    // The program is copied into a folder of its own, and the tool with its .ver file goes into
    // the sibling folder drop.
    ASSERT_TRUE(QFile::copy(VARNELLO_BINARY_DIR "/varnello", prog + "/varnello"));
    QFile::setPermissions(prog + "/varnello", QFile::permissions(prog + "/varnello") | QFileDevice::ExeOwner);
    const QString drop = dir.mkdir("parent/drop");
    dir.write("parent/drop/ffmpeg.ver", "[MAIN]\ntool=ffmpeg\nbits=64\nver=N-90709-ga56580b117\n");
    testenv::WriteScript(dir, "parent/drop/ffmpeg", "touch \"$(dirname \"$0\")/ran\"\necho 'ffmpeg version planted'\n");
    // Mode 0777 makes drop writable by all users, which is the condition that makes a tool be
    // passed over.
    ASSERT_EQ(::chmod(QFile::encodeName(drop).constData(), 0777), 0);

    QProcess p;
    p.start(prog + "/varnello", {"--tools-report"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0);
    // The script touches "ran" next to itself, so the file's absence shows the tool was never
    // executed, not just left out of the report.
    EXPECT_FALSE(QFileInfo::exists(drop + "/ran"));
    EXPECT_FALSE(out.contains("File name: " + drop)) << qPrintable(out);
    EXPECT_TRUE(out.contains("Passed over: " + drop + "/ffmpeg.ver (the folder " + drop +
                             " may be written by other users)"))
        << qPrintable(out);
    ::chmod(QFile::encodeName(drop).constData(), 0755);
}

// The program entry hands the switches over before anything else starts.
TEST(ReportCommand, TheProgramPrintsReports)
{
    QProcess p;
    // A path that does not exist gives status 1 and an error line naming it.
    p.start(QStringLiteral(VARNELLO_BINARY_DIR "/varnello"), {"--info", "/nonexistent/x.avi"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot read /nonexistent/x.avi"));

    // A FIFO is refused without being opened; the next file is still reported.
    testenv::TempDir dir;
    // Opening a named pipe for reading blocks until a writer appears, so the FIFO has to be
    // refused on its file type alone.
    testenv::Fifo fifo(dir.file("pipe.avi"));
    ASSERT_TRUE(fifo.ok());
    p.start(QStringLiteral(VARNELLO_BINARY_DIR "/varnello"), {"--info", fifo.path(), testenv::SharedMedia("wav")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    // The whole error output is this single line. The wav file after the FIFO is reported without
    // error.
    EXPECT_EQ(p.readAllStandardError(), "Varnello: cannot read " + fifo.path().toUtf8() + ": not a regular file\n");
    // Standard output holds exactly one report, the one for the wav file.
    EXPECT_EQ(p.readAllStandardOutput().count("File information report"), 1);

    p.start(QStringLiteral(VARNELLO_BINARY_DIR "/varnello"), {"--help"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray help = p.readAllStandardOutput();
    // The help text must list both report switches.
    EXPECT_TRUE(help.contains("--tools-report")) << help.toStdString();
    EXPECT_TRUE(help.contains("--info FILE..."));
}

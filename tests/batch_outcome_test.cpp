// When a row may be called "OK", and which troubles end only their row:
// ffmpeg's word alone is not enough (a full disk can strike after its last
// progress line and it still ends with 0), no free numbered name fails one
// row, and a script that cannot be saved ends the batch early.
#include "batch_testkit.h"

#include "convert/conversionjob.h"
#include "convert_testutil.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace varnello;
using namespace batchkit;

namespace {

class BatchOutcome : public BatchFixture {};

TEST(WriteErrors, LinesThatSpoilAnOutput)
{
    struct Case {
        const char* line;
        bool spoils;
    };
    const Case cases[] = {
        {"[mp3 @ 0x55] Error writing trailer of /o/a.mp3: No space left on device", true},
        {"Error closing file /o/a.mp3: Disk quota exceeded", true},
        {"av_interleaved_write_frame(): No space left on device", true},
        {"size=     48kB time=00:00:03.00 bitrate= 128.0kbits/s speed=42x", false},
        {"Error while decoding stream #0:1: Invalid data found when processing input", false},
        // ffmpeg's echo of names and tags, and a file name in a report line.
        {"Input #0, avi, from '/i/No space left on device.avi':", false},
        {"Output #0, mp3, to '/o/Error closing file.mp3':", false},
        {"    title           : Error writing trailer", false},
        {"[mp3 @ 0x55] Invalid argument while opening /o/No space left on device.mp3", false},
        {"Error writing trailer of /o/No space left on device.mp3: Invalid argument", true},
        // Names with line breaks run on over lines of their own in the echo;
        // after a carriage return the name's next part takes the line over.
        {"Error writing trailer.avi':", false},
        {"Error writing trailer.varnello-AbCdEf.mp3':", false},
        {"No space left on device", false},
        {"[mp3 @ 0x55] Error writing trailer of /o/.x", true},
        {"Error writing trailer.avi': No space left on device", true},
    };
    const QStringList names{"/i/No space left on device.avi", "/o/No space left on device.mp3",
                            "/i/x\nError writing trailer.avi", "/o/.x\nError writing trailer.varnello-AbCdEf.mp3",
                            "/i/a\rNo space left on device\r\nb.avi"};
    for (const Case& c : cases)
        EXPECT_EQ(IsWriteErrorLine(c.line, names), c.spoils) << c.line;
}

// ffmpeg says "Output file is empty" only for an encoder without codec data
// (MP3, WAV); its closing statistics say it for every format.
TEST(WriteErrors, LogsOfOutputsWithoutAudio)
{
    struct Case {
        const char* name;
        QStringList log;
        bool empty;
    };
    const QString stats = "video:0kB audio:%1 subtitle:0kB other streams:0kB global headers:%2 muxing overhead: %3";
    const Case cases[] = {
        {"says so itself",
         {"Output file is empty, nothing was encoded (check -ss / -t / -frames parameters if used)"},
         true},
        {"no audio, codec data only", {stats.arg("0kB", "3kB", "unknown")}, true},
        {"no audio, newer ffmpeg",
         {"[out#0/flac @ 0x5581] video:0KiB audio:0KiB subtitle:0KiB other streams:0KiB global headers:0KiB muxing "
          "overhead: unknown"},
         true},
        {"audio", {stats.arg("47kB", "0kB", "0.512821%")}, false},
        {"less than half a kB of audio", {stats.arg("0kB", "0kB", "57.142857%")}, false},
        {"newer ffmpeg, audio",
         {"[out#0/opus @ 0x5581] video:0KiB audio:12KiB subtitle:0KiB other streams:0KiB global headers:0KiB muxing "
          "overhead: 3.1%"},
         false},
        {"a tag", {"    comment         : " + stats.arg("0kB", "0kB", "unknown")}, false},
        {"a name holding a line break",
         {"Output #0, flac, to '/o/x", stats.arg("0kB", "0kB", "unknown") + ".flac':"},
         false},
    };
    const QStringList names{"/o/x\n" + stats.arg("0kB", "0kB", "unknown") + ".flac"};
    for (const Case& c : cases)
        EXPECT_EQ(IsEmptyOutputLog(c.log, names), c.empty) << c.name;
}

// A stand-in ffmpeg that ends with 0 whatever happened to its output.
TEST_F(BatchOutcome, ExitCodeZeroIsNotEnough)
{
    struct Case {
        const char* name;
        const char* body; // $out is the output file
        bool ok;
    };
    const Case cases[] = {
        {"written", "printf 'data' > \"$out\"", true},
        {"nothing written", ":", false},
        {"empty file", ": > \"$out\"", false},
        {"trailer failed", "printf 'part' > \"$out\"; echo \"Error writing trailer of $out: No space left on device\"",
         false},
        {"nothing encoded", "printf 'ID3' > \"$out\"; echo 'Output file is empty, nothing was encoded'", false},
        {"phrases only echoed",
         "printf 'data' > \"$out\"; echo \"Output #0, mp3, to '/o/No space left on device.mp3':\"; "
         "echo '    title           : Error writing trailer'",
         true},
    };
    driver->Analyzer = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->actClearFileList();
        log.ClearErrorLog();
        QFile::remove(tmp.file("in.mp3"));
        ctx.AppParams.ffmpeg =
            testenv::WriteScript(tmp, "ffmpeg", QByteArray("for a; do out=\"$a\"; done\n") + c.body + "\nexit 0\n");
        Add(Copy("avi_mp3", "in.avi"));
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Converted, c.ok ? 1 : 0);
        EXPECT_EQ(BatchExitStatus(r), c.ok ? 0 : 1);
        EXPECT_EQ(list->Text(0, colStatus), c.ok ? "" : "Error");
        EXPECT_EQ(log.EntryCount(), c.ok ? 0 : 1) << qPrintable(log.Text());
        if (!c.ok) {
            EXPECT_TRUE(log.Text().contains("File no 1 \"" + tmp.file("in.avi") + "\"")) << qPrintable(log.Text());
        }
    }
}

// A real full disk: a tmpfs of a few pages, almost filled.
TEST_F(BatchOutcome, FullDisk)
{
    const QString disk = tmp.mkdir("disk");
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    struct Unmount {
        QString dir;
        ~Unmount() { ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH); }
    } unmount{disk};
    // Leave about 12 KB free.
    {
        QFile filler(disk + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(52 * 1024, 'x'));
    }
    settings.Output.cbOutDirMode.SetItemIndex(4);
    settings.Output.cbOutDir.Text = disk;
    Add(Copy("avi_mp3", "big.avi"));  // about 48 KB of MP3
    Add(Copy("avi_mp3", "next.avi")); // goes on after the failure
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 0) << qPrintable(list->Text(0, colStatus));
    EXPECT_EQ(r.Failed, 2);
    EXPECT_EQ(BatchExitStatus(r), 1);
    EXPECT_TRUE(list->Text(0, colStatus).startsWith("Error")) << qPrintable(list->Text(0, colStatus));
    EXPECT_TRUE(list->Text(1, colStatus).startsWith("Error"));
    EXPECT_EQ(log.EntryCount(), 2);
    EXPECT_TRUE(log.Text().contains("No space left on device")) << qPrintable(log.Text());
    ASSERT_EQ(screen.rows.size(), 2u);
    EXPECT_TRUE(screen.rows[1].Failed);
}

// A time range that holds no audio is refused before ffmpeg runs (a file of
// nothing but a header would otherwise be called "OK"); where the range
// cannot be checked beforehand (no length known), an output without audio
// fails its row all the same.
TEST_F(BatchOutcome, TimeRangeWithoutAudio)
{
    struct Case {
        const char* name;
        int format;           // 0 MP3, 1 WAV
        int startSec, endSec; // -1: unset
        bool analysed;
        const char* why;
        const char* status;
    };
    const Case cases[] = {
        {"start past the end, mp3", 0, 10, -1, true,
         "The start time (00:00:10.000) is past the end of the file (00:00:03", "Error - Nothing to convert"},
        {"start past the end, wav", 1, 10, -1, true, "is past the end of the file", "Error - Nothing to convert"},
        {"end before the start", 0, 2, 1, true, "The end time is not after the start time",
         "Error - Nothing to convert"},
        {"end at the start", 1, 1, 1, true, "The end time is not after the start time", "Error - Nothing to convert"},
        {"end zero without a start", 0, 0, 0, true, "The end time is not after the start time",
         "Error - Nothing to convert"},
        {"length unknown beforehand", 0, 10, -1, false, "The output file holds no audio.", "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->actClearFileList();
        log.ClearErrorLog();
        settings = DefaultMainSettings();
        settings.Encoder.OutputFormat = TOutputFormat(c.format);
        convtest::SetOffset(settings.Encoder.TimeStart, 0, 0, c.startSec, 0);
        if (c.endSec >= 0)
            convtest::SetOffset(settings.Encoder.TimeEnd, 0, 0, c.endSec, 0);
        if (!c.analysed)
            driver->Analyzer = nullptr;
        Add(Copy("avi_mp3", "in.avi"));
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Converted, 0);
        EXPECT_EQ(r.Failed, 1);
        EXPECT_EQ(BatchExitStatus(r), 1);
        EXPECT_EQ(list->Text(0, colStatus), c.status);
        EXPECT_TRUE(log.Text().contains(c.why)) << qPrintable(log.Text());
        EXPECT_FALSE(QFileInfo::exists(tmp.file("in.mp3")));
        EXPECT_FALSE(QFileInfo::exists(tmp.file("in.wav")));
    }
    // A range inside the file converts as before.
    list->actClearFileList();
    settings = DefaultMainSettings();
    convtest::SetOffset(settings.Encoder.TimeStart, 0, 0, 1, 0);
    convtest::SetOffset(settings.Encoder.TimeEnd, 0, 0, 2, 0);
    Add(Copy("avi_mp3", "in.avi"));
    EXPECT_EQ(Convert().Converted, 1) << qPrintable(log.Text());
}

// Every numbered name taken: that row fails, the next converts.
TEST_F(BatchOutcome, NoFreeNumberedNameFailsOnlyThatRow)
{
    const QString dir = tmp.mkdir("full");
    const QString in = Copy("avi_mp3", "full/a.avi");
    for (int n = 0; n <= 100000; ++n) {
        const QString name =
            n == 0 ? QStringLiteral("a.mp3") : QStringLiteral("a_%1.mp3").arg(n, 3, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(dir + "/" + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << qPrintable(name);
        ::close(fd);
    }
    Add(in);
    Add(Copy("avi_mp3", "b.avi"));
    const TBatchResult r = Convert();
    EXPECT_EQ(r.End, beCompleted);
    EXPECT_EQ(r.Converted, 1);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(BatchExitStatus(r), 1);
    EXPECT_EQ(list->Text(0, colStatus), "Error");
    EXPECT_EQ(list->Text(1, colStatus), "");
    EXPECT_TRUE(screen.warnings.isEmpty()) << qPrintable(screen.warnings.join('\n'));
    EXPECT_TRUE(log.Text().contains("numbered output file name")) << qPrintable(log.Text());
    EXPECT_GT(QFileInfo(tmp.file("b.mp3")).size(), 0);
}

// A script that cannot be saved: the early end (no error window, no
// after-conversion choice, the Abort caption as it was).
TEST_F(BatchOutcome, ScriptThatCannotBeSaved)
{
    const QString blocker = tmp.write("plain", "x");
    Add(Copy("avi_mp3", "a.avi"));
    settings.Encoder.cbAfterConversion.SetItemIndex(1);
    const TBatchResult r =
        driver->ExportScript({settings.Encoder, settings.Output, settings.Tags, fields}, blocker + "/x.sh");
    EXPECT_FALSE(r.ScriptSaved);
    EXPECT_EQ(r.End, beScriptNotSaved);
    EXPECT_EQ(BatchExitStatus(r), 2);
    ASSERT_EQ(screen.warnings.size(), 1);
    EXPECT_TRUE(screen.warnings[0].contains(blocker + "/x.sh")) << qPrintable(screen.warnings[0]);
    EXPECT_EQ(screen.closeRequests, 0);
    EXPECT_EQ(screen.errorWindowShown, 0);
    EXPECT_EQ(screen.abortCaption, "Close"); // the batch is over, whatever ended it
    EXPECT_EQ(screen.enabled, 1);
    EXPECT_FALSE(ctx.Batch.Running());
    EXPECT_FALSE(ctx.Batch.ScriptExport());
}

} // namespace

// What follows a batch, from its result and the settings: the error window
// (waited for when unattended, never after a forced stop, never in a fully
// silent run), the after-conversion choice only after a clean batch, and an
// unattended run always ends.
TEST(BatchFollowUpRule, FromTheResultAndTheSettings)
{
    struct Case {
        const char* name;
        bool autoClose;
        int silent;
        TBatchEnd end;
        int checked, errors, afterConversion;
        bool forced, script;
        TBatchFollowUp want;
    } const cases[] = {
        {"window, clean, nothing after", false, 0, beCompleted, 2, 0, 0, false, false, {}},
        {"window, clean, close", false, 0, beCompleted, 2, 0, 1, false, false, {false, false, false, true, false}},
        {"window, clean, power off", false, 0, beCompleted, 2, 0, 2, false, false, {false, false, false, true, true}},
        {"window, errors: shown, no power off",
         false,
         0,
         beCompleted,
         2,
         1,
         2,
         false,
         false,
         {true, false, false, false, false}},
        {"window, aborted: no power off", false, 0, beAborted, 2, 0, 2, false, false, {}},
        {"window, forced stop with errors: no window", false, 0, beAborted, 2, 1, 0, true, false, {}},
        {"window, script export: no power off", false, 0, beCompleted, 2, 0, 2, false, true, {}},
        {"unattended, clean", true, 0, beCompleted, 2, 0, 2, false, false, {false, true, true, true, false}},
        {"unattended, errors", true, 0, beCompleted, 2, 1, 0, false, false, {true, true, true, true, false}},
        {"unattended, errors, fully silent",
         true,
         2,
         beCompleted,
         2,
         1,
         0,
         false,
         false,
         {false, true, true, true, false}},
        {"unattended, forced stop", true, 0, beAborted, 2, 1, 0, true, false, {false, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRunParams run;
        run.bAutoClose = c.autoClose;
        run.Silent = c.silent;
        TBatchResult result;
        result.End = c.end;
        result.CheckedCount = c.checked;
        const TBatchFollowUp got = BatchFollowUp(result, c.errors, run, c.afterConversion, c.forced, c.script);
        EXPECT_EQ(got.ShowErrors, c.want.ShowErrors);
        EXPECT_EQ(got.ModalErrors, c.want.ModalErrors);
        EXPECT_EQ(got.HideProgress, c.want.HideProgress);
        EXPECT_EQ(got.Close, c.want.Close);
        EXPECT_EQ(got.PowerOff, c.want.PowerOff);
    }
}

// A batch that ended before or between its rows: its warning when it has one
// (never the error window or the after-conversion choice, not even
// unattended), and the close only when the naming's answer asked for it.
TEST(BatchFollowUpRule, EarlyEndsWarnAndCloseOnlyWhenAsked)
{
    const struct {
        const char* name;
        TBatchEnd end;
        int checked;
        bool closeRequested, autoClose;
        bool warns, closes;
    } cases[] = {
        {"tools missing", beToolsMissing, 0, false, false, true, false},
        {"tools missing, unattended", beToolsMissing, 0, false, true, true, false},
        {"naming failed", beNamingError, 2, false, false, true, false},
        {"naming failed, the answer closes", beNamingError, 2, true, false, true, true},
        {"start failed", beStartFailed, 2, false, false, true, false},
        {"script not saved", beScriptNotSaved, 1, false, false, true, false},
        {"nothing checked", beNoCheckedRows, 0, false, true, false, false},
        {"a setting not a number", beParamsError, 2, false, false, false, false},
        {"aborted before it began", beAborted, 0, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRunParams run;
        run.bAutoClose = c.autoClose;
        TBatchResult result;
        result.End = c.end;
        result.CheckedCount = c.checked;
        result.CloseRequested = c.closeRequested;
        result.Message = "why";
        EXPECT_FALSE(BatchRanItsCourse(result));
        const TBatchFollowUp got = BatchFollowUp(result, 1, run, 2, false, false);
        EXPECT_EQ(got.Warning, c.warns ? "why" : "");
        EXPECT_EQ(got.Close, c.closes);
        EXPECT_FALSE(got.ShowErrors);
        EXPECT_FALSE(got.PowerOff);
    }
}

// The batch's last word in the status line and the progress window, and the
// folder "Open output folder" opens: the outputs' common folder, compared
// folder by folder (not letter by letter).
TEST(BatchSummary, TextAndOutputFolder)
{
    const struct {
        QStringList files;
        QString folder;
    } folders[] = {
        {{}, ""},
        {{"/home/ann/Music/a.mp3"}, "/home/ann/Music"},
        {{"/home/ann/Music/a.mp3", "/home/ann/Music/b.mp3"}, "/home/ann/Music"},
        {{"/home/ann/Music/a/x.mp3", "/home/ann/Music/b/y.mp3"}, "/home/ann/Music"},
        {{"/home/ann/x.mp3", "/home/annette/y.mp3"}, "/home"},
        {{"/srv/x.mp3", "/home/y.mp3"}, "/"},
    };
    for (const auto& c : folders)
        EXPECT_EQ(CommonFolder(c.files), c.folder) << qPrintable(c.files.join(' '));

    const TAppContext ctx;
    const TAppStrings& strings = ctx.Strings;
    const struct {
        const char* name;
        TBatchEnd end;
        int checked, converted, failed;
        bool scriptSaved;
        QString folder, text;
    } cases[] = {
        {"converted", beCompleted, 4, 4, 0, false, "/home/ann/Music", "4 converted, 0 failed, in /home/ann/Music"},
        {"aborted", beAborted, 4, 2, 0, false, "/m", "Aborted: 2 converted, 0 failed, in /m"},
        {"nothing written", beCompleted, 2, 0, 2, false, "", "0 converted, 2 failed"},
        {"ended early", beNamingError, 2, 0, 0, false, "", ""},
        {"nothing checked", beNoCheckedRows, 0, 0, 0, false, "", ""},
        {"script export", beCompleted, 2, 2, 0, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBatchResult r;
        r.End = c.end;
        r.CheckedCount = c.checked;
        r.Converted = c.converted;
        r.Failed = c.failed;
        r.ScriptSaved = c.scriptSaved;
        r.OutputFolder = c.folder;
        EXPECT_EQ(BatchSummaryText(strings, r), c.text);
    }
}

// The progress read from ffmpeg's log and what the batch's display shows of
// it, and the list of harmless messages. (Stopping a batch is
// the batch run's: tests/batch_run_test.cpp.)
#include "appcore/appcontext.h"
#include "convert/batchview.h"
#include "process/monitor.h"
#include "settings/settingsfile.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/stat.h>

using namespace varnello;

// Readable texts in failure messages.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// What the display shows after one progress line of the conversion shown;
// a field the line left alone stays nullopt.
struct TShown {
    // Each field holds the text the display shows after the scan, or nullopt when the handler left
    // the untouched marker in place; Position is returned as the handler left it.
    std::optional<QString> Time, Size, Bitrate, Speed, Status, Caption, Title;
    int Position = 0;
};

// The marker is put in every text before a scan, so a field the handler skipped can be told apart
// from one it set to an empty string, as it does for an N/A value.
const QString kUntouched = QStringLiteral("(untouched)");

// Builds a fresh display with every text set to the marker and the bar at position, scans the
// whole log with a fresh scanner, lets ShowJobProgress fill the display for file fileNumber of
// fileCount, and maps each text back, the marker to nullopt.
TShown ShowLog(const TAppStrings& strings, const QStringList& log, int durationSec, int fileNumber, int fileCount,
               int position = 0)
{
    TBatchDisplay d;
    d.Time = d.Size = d.Bitrate = d.Speed = d.Status = d.Caption = d.Title = kUntouched;
    d.Position = position;
    // A new scanner for each call, so the result rests on this log alone and on nothing an earlier
    // call saw.
    TProgressScanner scanner;
    ShowJobProgress(d, scanner.Scan(log), strings, durationSec, fileNumber, fileCount);
    const auto shown = [](const QString& v) { return v == kUntouched ? std::nullopt : std::optional<QString>(v); };
    return {shown(d.Time),   shown(d.Size),    shown(d.Bitrate), shown(d.Speed),
            shown(d.Status), shown(d.Caption), shown(d.Title),   d.Position};
}

// Worked through the handler: time 00:01:05.43 is 65 whole seconds, which of 200 s is 32.5 %,
// shown as 32 because the half rounds to even; 1024kB is shown as 1.00 MiB.
const QString kExampleLine = QStringLiteral("size=    1024kB time=00:01:05.43 bitrate= 128.0kbits/s speed=42.1x");

struct TProgressCase {
    const char* Name;
    QStringList Log;
    int DurationSec;
    // Expected labels; nullopt: the label is not touched.
    std::optional<QString> Time, Size, Bitrate, Speed;
    // ShowLog starts the bar at 0, so an expected 0 also stands for a bar the handler did not
    // move.
    int Bar; // 0: the bar is not touched
    std::optional<QString> Status, Title, Caption;
};

} // namespace

TEST(EncoderMonitor, ProgressLinesFillTheLabelsStatusTitleAndCaption)
{
    // Every case is shown as file 2 of 5, which is where the "2 / 5" in status, title and caption
    // comes from; with an unknown length (0 s) or no progress found, those three texts stay
    // untouched while the labels may still change.
    const TProgressCase cases[] = {
        {"example, 200 s: 32.5 % rounds to even",
         {"Press [q] to stop, [?] for help", kExampleLine},
         200,
         "00:01:05.43 / 00:03:20",
         "1.00 MiB",
         "128.0 kbits/s",
         "42.1x",
         32,
         "Converting file: 2 / 5  ::::  Complete: 32 %",
         "2 / 5  ::::  32% Varnello 1.3",
         "Progress: 32% (2 / 5)"},
        {"example, unknown length: labels only",
         {kExampleLine},
         0,
         "00:01:05.43 / 00:00:00",
         "1.00 MiB",
         "128.0 kbits/s",
         "42.1x",
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"KiB is shown as it comes",
         {"size=    1024KiB time=00:01:05.43 bitrate= 128.0kbits/s speed=42.1x"},
         200,
         "00:01:05.43 / 00:03:20",
         "1024KiB",
         "128.0 kbits/s",
         "42.1x",
         32,
         "Converting file: 2 / 5  ::::  Complete: 32 %",
         "2 / 5  ::::  32% Varnello 1.3",
         "Progress: 32% (2 / 5)"},
        {"N/A is no value: the labels go blank",
         {"size=       0kB time=00:00:00.00 bitrate=N/A speed=N/A"},
         200,
         "00:00:00.00 / 00:03:20",
         " 0 bytes",
         "",
         "",
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"seconds round half to even (2.5 s -> 2 of 4 s = 50 %)",
         {"size=       8kB time=00:00:02.50 bitrate=  26.2kbits/s speed=5x"},
         4,
         "00:00:02.50 / 00:00:04",
         "8.00 KiB",
         "26.2 kbits/s",
         "5x",
         50,
         "Converting file: 2 / 5  ::::  Complete: 50 %",
         "2 / 5  ::::  50% Varnello 1.3",
         "Progress: 50% (2 / 5)"},
        {"beyond the length clamps to 100",
         {"size=    4096kB time=00:05:00.00 bitrate= 111.8kbits/s speed=40x"},
         200,
         "00:05:00.00 / 00:03:20",
         "4.00 MiB",
         "111.8 kbits/s",
         "40x",
         100,
         "Converting file: 2 / 5  ::::  Complete: 100 %",
         "2 / 5  ::::  100% Varnello 1.3",
         "Progress: 100% (2 / 5)"},
        {"the line nearer the start wins",
         {"size=     512kB time=00:00:20.00 bitrate= 209.7kbits/s speed=20x", kExampleLine},
         200,
         "00:00:20.00 / 00:03:20",
         "512.00 KiB",
         "209.7 kbits/s",
         "20x",
         10,
         "Converting file: 2 / 5  ::::  Complete: 10 %",
         "2 / 5  ::::  10% Varnello 1.3",
         "Progress: 10% (2 / 5)"},
        {"time= at the end of the line",
         {"size=     256kB time=00:00:10.00"},
         200,
         "00:00:10.00 / 00:03:20",
         "256.00 KiB",
         std::nullopt,
         std::nullopt,
         5,
         "Converting file: 2 / 5  ::::  Complete: 5 %",
         "2 / 5  ::::  5% Varnello 1.3",
         "Progress: 5% (2 / 5)"},
        {"a line without size= changes nothing",
         {"frame=  10 fps=0.0 q=-0.0 time=00:00:01.00 bitrate=N/A speed=2x"},
         200,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"\"Multiple frames\" stops the whole handler",
         {kExampleLine, "multiple frames in a packet from stream 0"},
         200,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    // Each case gets a fresh context, so every case uses the default string table.
    for (const TProgressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAppContext ctx;
        // The file number and count are fixed at 2 and 5 and the bar starts at 0 for every case.
        const TShown view = ShowLog(ctx.Strings, c.Log, c.DurationSec, 2, 5);
        EXPECT_EQ(view.Time, c.Time);
        EXPECT_EQ(view.Size, c.Size);
        EXPECT_EQ(view.Bitrate, c.Bitrate);
        EXPECT_EQ(view.Speed, c.Speed);
        EXPECT_EQ(view.Position, c.Bar);
        EXPECT_EQ(view.Status, c.Status);
        EXPECT_EQ(view.Title, c.Title);
        EXPECT_EQ(view.Caption, c.Caption);
    }
}

// Each field is its own value, whatever follows it on the line; a field
// ffmpeg cannot fill yet (N/A) gives an empty value.
TEST(EncoderMonitor, ProgressLineFields)
{
    // One progress line and the size, bitrate and speed texts it must give; an empty text is what
    // an N/A field yields.
    const struct {
        const char* line;
        QString size, bitrate, speed;
    } cases[] = {
        {"size=    1024kB time=00:01:05.43 bitrate= 128.0kbits/s speed=42.1x", "1.00 MiB", "128.0 kbits/s", "42.1x"},
        {"size=     256kB time=00:00:03.00 bitrate=N/A speed=56.7x", "256.00 KiB", "", "56.7x"},
        {"size=       0kB time=00:00:00.00 bitrate=N/A speed= 0x", " 0 bytes", "", "0x"},
        {"size=N/A time=00:02:00.00 bitrate=N/A speed= 200x", "", "", "200x"},
        {"size=       0kB time=N/A bitrate=N/A speed=N/A", " 0 bytes", "", ""},
        // Newer versions: more fields, and one after speed=.
        {"frame=    0 fps=0.0 q=-0.0 size=     512KiB time=00:00:20.00 bitrate= 209.7kbits/s dup=0 drop=0 "
         "speed=20x elapsed=0:00:01.00",
         "512KiB", "209.7 kbits/s", "20x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The one-shot scan over a list of a single line; Found must be set for each of these
        // lines, even the one where size is N/A, so the field checks below mean something.
        const TProgressInfo info = ScanProgress({QString::fromLatin1(c.line)});
        ASSERT_TRUE(info.Found);
        EXPECT_EQ(info.Size, c.size);
        EXPECT_EQ(info.Bitrate, c.bitrate);
        EXPECT_EQ(info.Speed, c.speed);
    }
}

TEST(EncoderMonitor, WatchedLogFollowsAppendsRewritesAndClears)
{
    // One scanner watches the log as the runner and the batch change it; after
    // each step it must say what a fresh scan of the whole log says.
    enum Op { Append, RewriteLast, Clear, DropFirst };
    // time is the Time the watching scanner must report after the step, stop its Stop flag.
    struct Step {
        Op op;
        const char* line;
        std::optional<QString> time; // expected Time
        bool stop;
    };
    // Builds a progress line carrying the given time; size, bitrate and speed are the same in
    // every such line.
    const auto progress = [](const char* t) {
        return QStringLiteral("size=  10kB time=%1 bitrate= 1.0kbits/s speed=1x").arg(QLatin1String(t));
    };
    // The steps name these lines by the short keys t1, t2 and t3, which the loop swaps for the
    // full lines.
    const QString t1 = progress("00:00:01.00"), t2 = progress("00:00:02.00"), t3 = progress("00:00:03.00");
    // Once the "Multiple frames" line is in the log, Stop stays set and Time stays empty even when
    // a progress line follows; only a Clear starts the log anew.
    const Step steps[] = {
        {Append, "Input #0, avi", std::nullopt, false},
        {Append, "", std::nullopt, false},
        {Append, "t1", QString("00:00:01.00"), false},
        {RewriteLast, "t2", QString("00:00:02.00"), false}, // CR rewrite of the one progress line
        {Append, "warning", QString("00:00:02.00"), false},
        {Append, "t3", QString("00:00:02.00"), false}, // the line nearest the start wins
        {DropFirst, nullptr, QString("00:00:02.00"), false},
        {Clear, nullptr, std::nullopt, false}, // the next file
        {Append, "t3", QString("00:00:03.00"), false},
        {Append, "Multiple frames in a packet from stream 1", std::nullopt, true},
        {Append, "t1", std::nullopt, true},
        {Clear, nullptr, std::nullopt, false},
        {Append, "", std::nullopt, false},
        {Clear, nullptr, std::nullopt, false},
        {Append, "t1", QString("00:00:01.00"), false},
    };
    QStringList log;
    TProgressScanner scanner;
    // One scanner lives through all steps, so besides appended lines it must notice a rewritten
    // last line, a line dropped from the front and a cleared log.
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& st = steps[i];
        // Steps that take no line carry nullptr, which becomes an empty text the operation does
        // not use.
        QString line = QString::fromUtf8(st.line ? st.line : "");
        line = line == "t1" ? t1 : line == "t2" ? t2 : line == "t3" ? t3 : line;
        switch (st.op) {
        case Append:
            log.append(line);
            break;
        case RewriteLast:
            // The last line must exist; the step before this one appends t1.
            log.last() = line;
            break;
        case Clear:
            log.clear();
            break;
        case DropFirst:
            // Dropping the first line leaves the t2 line in place, so Time stays at 2 s.
            log.removeFirst();
            break;
        }
        // The watched result is checked twice: against the expected values, and field by field
        // against a fresh scan of the same log.
        const TProgressInfo watched = scanner.Scan(log);
        const TProgressInfo fresh = ScanProgress(log);
        EXPECT_EQ(watched.Time, st.time) << "step " << i;
        EXPECT_EQ(watched.Stop, st.stop) << "step " << i;
        EXPECT_EQ(watched.Time, fresh.Time) << "step " << i;
        EXPECT_EQ(watched.Size, fresh.Size) << "step " << i;
        EXPECT_EQ(watched.Speed, fresh.Speed) << "step " << i;
        EXPECT_EQ(watched.Seconds, fresh.Seconds) << "step " << i;
    }
}

// Worked cases: 65 of 200 is 32.5 and gives 32; 1 of 8 is 12.5 and gives 12; 3 of 8 is 37.5 and
// gives 38; a length of zero or below, or negative seconds, gives 0; 400 of 200 clamps to 100.
TEST(EncoderMonitor, PercentRoundsHalfToEvenAndClamps)
{
    struct {
        qint64 Seconds, Duration;
        int Percent;
    } const cases[] = {{65, 200, 32}, {1, 8, 12},  {3, 8, 38}, {0, 200, 0},
                       {10, 0, 0},    {10, -5, 0}, {-3, 8, 0}, {400, 200, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgressPercent(c.Seconds, c.Duration), c.Percent) << c.Seconds << " of " << c.Duration;
}

// The bar starts at 50 and the line gives 32 %: the position stays at 50, while the status text
// still shows 32 %; file number and count of 0 are shown as "0 / 0".
TEST(EncoderMonitor, BarIsNeverMovedBackByTheHandler)
{
    TAppContext ctx;
    const TShown view = ShowLog(ctx.Strings, QStringList{kExampleLine}, 200, 0, 0, 50); // 32 %
    EXPECT_EQ(view.Position, 50);
    EXPECT_EQ(view.Status, "Converting file: 0 / 0  ::::  Complete: 32 %"); // the texts still follow
}

// Only the three prefixes come from the table; the separators, numbers and percent signs around
// them stay as they were.
TEST(EncoderMonitor, LabelTextsComeFromTheStringTable)
{
    TAppContext ctx;
    ctx.Strings.Progress.ConvertingFile = "Konvertiere:";
    ctx.Strings.Progress.Conversion_Complete = "Fertig:";
    ctx.Strings.Progress.lblProgress = "Fortschritt:";
    const TShown view = ShowLog(ctx.Strings, QStringList{kExampleLine}, 200, 1, 1);
    EXPECT_EQ(view.Status, "Konvertiere: 1 / 1  ::::  Fertig: 32 %");
    EXPECT_EQ(view.Caption, "Fortschritt: 32% (1 / 1)");
}

TEST(EncoderMonitor, RemoveKnownMessagesKeepsOnlyRealErrors)
{
    // The rule count is pinned, so a rule added or removed fails here first.
    ASSERT_EQ(KnownMessageRules().size(), 50u);

    // The banner in lower case, blank lines and the key help go; the error stays.
    QStringList log{"ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers",
                    "  configuration: --prefix=/usr",
                    "  libavutil      57. 28.100 / 57. 28.100",
                    "",
                    "   \t",
                    "Press [q] to stop, [?] for help",
                    "in.avi: Invalid argument",
                    ""};
    // The list is edited in place: the banner, its configuration and library version lines, blank
    // and whitespace-only lines and the key help line go, leaving the one error line.
    RemoveKnownMessages(log);
    EXPECT_EQ(log, QStringList{"in.avi: Invalid argument"});

    // One line at a time against the rules: some match the start of a line ignoring case, some a
    // text anywhere with exact case, and some want two texts in the same line.
    struct {
        const char* Line;
        bool Known;
    } const cases[] = {
        {"PRESS [Q] TO STOP", true},                                 // starts-with ignores case
        {"x Press [q] to stop", false},                              // ... but only at the start
        {"[mp3 @ 0x55] Header missing", true},                       // contains, exact case
        {"[mp3 @ 0x55] header missing", false},                      // contains is case-sensitive
        {"[h263 @ 0x1] warning, clipping 3 dct coefficients", true}, // both texts
        {"[h263 @ 0x1] something else", false},                      // only one of two texts
        {"[vcd @ 0x1] buffer underflow i=0", true},
        {"[mpegts @ 0x1] stream 3: hdmv_pgs_subtitle", true},
        {"[mp3float @ 0x1] overread, skip -5 enddists: -2 -2", true},
        {"[mp3float @ 0x1] overread, skip -5", false},
        {"  libswscale      6.  7.100 /  6.  7.100", true},
        {"  LIBAVFILTER     8. 44.100", true},
        {"libavfilter 8. 44.100", false}, // the rule wants the two leading blanks
        {"  Last message repeated 3 times", true},
        {"  built with gcc 12 (Debian 12.2.0-14+deb12u1)", true}, // the banner of current builds
        {"Conversion failed!", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsKnownMessage(c.Line), c.Known) << c.Line;
}

// A failed run's entry keeps the line that says why, even where a rule calls
// it harmless.
TEST(EncoderMonitor, FailedRunKeepsTheToolsLastWord)
{
    // A run's log and what must be left of it once a failed run's known messages are removed.
    struct {
        const char* name;
        QStringList log;
        QStringList want;
    } const cases[] = {
        {"text file named .avi",
         {"ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers",
          "  built with gcc 12 (Debian 12.2.0-14+deb12u1)", "  libavutil      57. 28.100 / 57. 28.100",
          "[avi @ 0x5615] Format avi detected only with low score of 1, misdetection possible!",
          "/in/bad.avi: Invalid data found when processing input"},
         {"[avi @ 0x5615] Format avi detected only with low score of 1, misdetection possible!",
          "/in/bad.avi: Invalid data found when processing input"}},
        {"last line kept anyway",
         {"Press [q] to stop", "x.mp3: No such file", "Conversion failed!"},
         {"x.mp3: No such file", "Conversion failed!"}},
        {"blank lines after it", {"[mp3 @ 0x1] Header missing", "", "  \t"}, {"[mp3 @ 0x1] Header missing"}},
        {"nothing at all", {"", " "}, {}},
    };
    // The failed-run removal leaves the last non-blank line even where a rule knows it, as the
    // Header missing case shows, and drops the blank lines after it; a log of blank lines ends
    // empty.
    for (const auto& c : cases) {
        QStringList log = c.log;
        RemoveKnownMessagesOfFailedRun(log);
        EXPECT_EQ(log, c.want) << c.name;
    }
}

// Width and CloseAfterConversion come from the progress section, whose name and keys match in any
// case; 0x400 is read as 1024 and any nonzero CloseAfterConversion counts as true, while a missing
// file, a missing section or a malformed value leaves the value the struct held.
TEST(EncoderMonitor, LoadSettingsReadsTheProgressSection)
{
    testenv::TempDir dir;
    struct {
        const char* Ini; // nullptr: no settings file
        int Width;
        bool Close;
    } const cases[] = {
        {nullptr, 640, true},
        {"[PROGRESS]\r\nWidth=812\r\nCloseAfterConversion=0\r\n", 812, false},
        {"[progress]\r\nwidth=0x400\r\nCloseAfterConversion=5\r\n", 1024, true},
        {"[PROGRESS]\r\nWidth=wide\r\nCloseAfterConversion=maybe\r\n", 640, true}, // malformed: current
        {"[MAIN]\r\nWidth=900\r\n", 640, true},
    };
    // A file name of its own for each case, so no case reads the file an earlier one wrote.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ini ? c.Ini : "(no file)");
        TAppContext ctx;
        ctx.AppParams.IniName = dir.file(QStringLiteral("Varnello%1.ini").arg(n++));
        if (c.Ini)
            dir.write(QFileInfo(ctx.AppParams.IniName).fileName(), c.Ini);
        TProgressSettings settings;
        // The preset Width is what a case without a usable value must still show;
        // CloseAfterConversion keeps the struct's default, which these cases expect to be true.
        settings.Width = 640;
        LoadProgressSettings(ctx.AppParams.IniName, settings);
        EXPECT_EQ(settings.Width, c.Width);
        EXPECT_EQ(settings.CloseAfterConversion, c.Close);
    }
}

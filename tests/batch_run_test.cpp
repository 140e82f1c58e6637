// The batch run on the event loop against a scripted tool: each input file
// says how many progress lines its "ffmpeg" prints, how long it pauses
// between them and with which code it ends; "q" on its input makes it finish
// the file and end, as ffmpeg does. No real conversion runs, so each case
// takes milliseconds: one, two and four rows at once, failing rows among good
// ones, an abort with several running, and the tool process itself.
#include "batch_testkit.h"

#include "convert/batchrun.h"
#include "process/toolprocess.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

using namespace varnello;
using namespace batchkit;

namespace {

// Reads "<lines> <pause seconds> <exit code> [mode]" from the input named
// after -i. Without a mode, "q" on its input makes it finish the file and
// end, as ffmpeg does; "deaf" ignores "q" and goes on printing; "flood"
// ignores "q" and writes without end and without a line break. Called for
// the analysis (no output named), it prints nothing, except that a "flood"
// row floods there too.
const QByteArray kScriptedTool = R"(#!/bin/bash
in=""; out=""; prev=""
for a in "$@"; do
  [ "$prev" = "-i" ] && in="$a"
  prev="$a"; out="$a"
done
read -r lines pause code mode < "$in"
if [ "$mode" = flood ] || [ "$mode" = deaf ]; then trap '' INT TERM; fi
if [ "$mode" = flood ]; then
  [ "$out" = "$in" ] || printf 'part' > "$out"
  while :; do printf 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' >&2; done
fi
[ "$out" = "$in" ] && exit 1
for ((i = 1; i <= lines; i++)); do
  printf 'size=  %dkB time=00:00:%02d.00 bitrate= 128.0kbits/s speed=1.0x\r' "$i" "$i" >&2
  if read -r -n 1 -t "$pause" key && [ "$key" = q ] && [ "$mode" != deaf ]; then
    printf 'part' > "$out"
    echo "Exiting normally, received signal 2." >&2
    exit 0
  fi
done
printf 'data' > "$out"
[ "$code" = 0 ] || echo "Conversion failed!" >&2
exit "$code"
)";

class BatchRun : public BatchFixture {
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        const QString tool = tmp.write("ffmpeg", kScriptedTool);
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ctx.AppParams.ffmpeg = tool;
        // WAV: nothing to tag in the scripted outputs.
        settings.Encoder.OutputFormat = TOutputFormat::WAV;
        // Every row lasts as many seconds as it prints lines.
        driver->Analyzer = [](TVideoFileInfo& info, const QString& file) {
            QFile f(file);
            const int lines = f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0).toInt() : 0;
            info.Duration = lines * 1000.0;
            info.Seconds = uint32_t(lines);
        };
    }

    // A row whose tool prints `lines` progress lines `pause` seconds apart
    // and ends with `code` (mode: see the tool).
    QString Row(const QString& name, int lines, double pause, int code = 0, const QString& mode = QString())
    {
        const QString file = tmp.write(
            name + ".avi", QStringLiteral("%1 %2 %3 %4\n").arg(lines).arg(pause).arg(code).arg(mode).toUtf8());
        Add(file);
        return file;
    }
};

TEST_F(BatchRun, FailingRowsAmongGoodOnesAtOneTwoAndFourAtOnce)
{
    for (const int jobs : {1, 2, 4}) {
        SCOPED_TRACE(jobs);
        list->actClearFileList();
        for (const QString& f : QDir(tmp.path()).entryList({"*.wav"}, QDir::Files))
            QFile::remove(tmp.file(f));
        log.ClearErrorLog();
        screen = RecordingScreen{};
        driver->Jobs = jobs;
        // The good rows take a while; the bad ones end at once, so with
        // several at once they finish first.
        Row("a", 6, 0.02);
        Row("b", 1, 0.01, 1);
        Row("c", 6, 0.02);
        Row("d", 1, 0.01, 2);
        Row("e", 2, 0.01);
        const TBatchResult r = Convert();
        EXPECT_EQ(r.End, beCompleted);
        EXPECT_EQ(r.Converted, 3);
        EXPECT_EQ(r.Failed, 2);
        const QStringList statuses{list->Text(0, colStatus), list->Text(1, colStatus), list->Text(2, colStatus),
                                   list->Text(3, colStatus), list->Text(4, colStatus)};
        EXPECT_EQ(statuses, QStringList({"", "Error (1)", "", "Error (2)", ""}));
        for (const char* name : {"a.wav", "c.wav", "e.wav"})
            EXPECT_EQ(ReadAll(tmp.file(name)), "data") << name;
        EXPECT_FALSE(QFileInfo::exists(tmp.file("b.wav")));
        // The error log and the reports follow the rows.
        const QString text = log.Text();
        EXPECT_LT(text.indexOf("File no 2"), text.indexOf("File no 4")) << qPrintable(text);
        ASSERT_EQ(screen.rows.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(screen.rows[size_t(i)].Row, i);
        // One status line for several conversions shows the batch, never one
        // row's error beside another row's name.
        if (jobs > 1) {
            for (const QString& t : std::as_const(screen.statusTexts)) {
                EXPECT_FALSE(t.startsWith("Error")) << qPrintable(t);
            }
        }
        EXPECT_TRUE(testenv::LiveChildren().empty());
    }
}

// With two at once: a row that finished before the abort keeps its status
// and its file; the two cut by it are aborted although their tool ended
// with 0 after "q"; the row after them is never started; the batch's share
// is what was done, not 100 %.
TEST_F(BatchRun, AbortWithSeveralRunning)
{
    driver->Jobs = 2;
    Row("quick", 1, 0.01);
    Row("slow1", 2000, 0.05);
    Row("slow2", 2000, 0.05);
    Row("after", 1, 0.01);
    bool aborted = false;
    screen.onPump = [&] {
        if (!aborted && driver->RunningRows() == 2 && list->Text(0, colStatus).isEmpty() &&
            QFileInfo::exists(tmp.file("quick.wav"))) {
            aborted = true;
            driver->Abort();
        }
    };
    const TBatchResult r = Convert();
    ASSERT_TRUE(aborted);
    EXPECT_EQ(r.End, beAborted);
    EXPECT_EQ(r.Converted, 1);
    EXPECT_EQ(list->Text(0, colStatus), "");
    EXPECT_EQ(list->Text(1, colStatus), "Aborted");
    EXPECT_EQ(list->Text(2, colStatus), "Aborted");
    EXPECT_EQ(list->Text(3, colStatus), "Ready");
    EXPECT_EQ(ReadAll(tmp.file("quick.wav")), "data");
    for (const char* name : {"slow1.wav", "slow2.wav", "after.wav"})
        EXPECT_FALSE(QFileInfo::exists(tmp.file(name))) << name;
    EXPECT_TRUE(testenv::LiveChildren().empty());
    EXPECT_LT(screen.overall, 100);
    EXPECT_LT(screen.position, 100);
    EXPECT_FALSE(ctx.Batch.Running());
}

// An abort at every stage of a batch, with tools that take "q", ignore it, or
// write without end: nothing is converted after it, the rows it reached are
// aborted and the rows after them untouched, no tool is left running, and the
// batch ends as aborted.
TEST_F(BatchRun, AbortAtEveryStageWithEveryKindOfTool)
{
    enum TWhen { BeforeTheBatchRuns, DuringTheAnalysis, DuringTheConversion };
    struct Case {
        const char* name;
        TWhen when;
        int jobs;
        QStringList modes;    // one row per mode
        QStringList statuses; // after the batch
    } const cases[] = {
        {"before the batch runs (the list still analysed)", BeforeTheBatchRuns, 1, {"", ""}, {"", ""}},
        {"before the batch runs, two at once", BeforeTheBatchRuns, 2, {"", ""}, {"", ""}},
        {"during a row's analysis, tool writes without end", DuringTheAnalysis, 1, {"flood", ""}, {"Aborted", "Ready"}},
        {"during analyses, two at once", DuringTheAnalysis, 2, {"flood", "flood"}, {"Ready", "Ready"}},
        {"tool takes q", DuringTheConversion, 1, {"", ""}, {"Aborted", "Ready"}},
        {"tool ignores q", DuringTheConversion, 1, {"deaf", ""}, {"Aborted", "Ready"}},
        {"tool writes without end", DuringTheConversion, 1, {"flood", ""}, {"Aborted", "Ready"}},
        {"two at once, one deaf, one writing without end",
         DuringTheConversion,
         2,
         {"deaf", "flood", ""},
         {"Aborted", "Aborted", "Ready"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->actClearFileList();
        for (const QString& f : QDir(tmp.path()).entryList({"*.wav", ".*"}, QDir::Files | QDir::Hidden))
            QFile::remove(tmp.file(f));
        driver->Jobs = c.jobs;
        driver->RowWaitMs = 150;
        // The real analysis runs the tool; otherwise every row lasts long.
        if (c.when == DuringTheAnalysis)
            driver->Analyzer.reset();
        else
            driver->Analyzer = [](TVideoFileInfo& info, const QString&) {
                info.Duration = 600000.0;
                info.Seconds = 600;
            };
        std::atomic<bool> listBusy{false};
        if (c.when == BeforeTheBatchRuns) {
            // The list's own analysis is still under way when the batch starts.
            list->SetBackgroundAnalysis(true);
            list->SetRowAnalyzer([&listBusy](const QString&) {
                listBusy = true;
                QThread::msleep(400);
                return TRowAnalysis{};
            });
        }
        for (int i = 0; i < c.modes.size(); ++i)
            Row(QStringLiteral("row%1").arg(i), 600, 0.05, 0, c.modes[i]);
        bool aborted = false;
        screen.onPump = [&] {
            if (aborted)
                return;
            const bool now = c.when == BeforeTheBatchRuns  ? listBusy.load()
                             : c.when == DuringTheAnalysis ? !testenv::LiveChildren().empty()
                                                           : driver->RunningRows() == c.jobs;
            if (now) {
                aborted = true;
                QThread::msleep(100); // a flooding tool has filled its pipe
                driver->Abort();
            }
        };
        const TBatchResult r = Convert();
        screen.onPump = nullptr;
        list->SetBackgroundAnalysis(false);
        list->SetRowAnalyzer({});
        ASSERT_TRUE(aborted);
        EXPECT_EQ(r.End, beAborted);
        EXPECT_EQ(r.Converted, 0);
        QStringList statuses;
        for (int i = 0; i < c.modes.size(); ++i)
            statuses << list->Text(i, colStatus);
        if (c.when != BeforeTheBatchRuns)
            EXPECT_EQ(statuses, c.statuses);
        EXPECT_TRUE(QDir(tmp.path()).entryList({"*.wav"}, QDir::Files).isEmpty());
        EXPECT_TRUE(testenv::LiveChildren().empty());
        EXPECT_FALSE(ctx.Batch.Running());
    }
}

// Runs the event loop until done() holds or ten seconds have passed.
bool WaitFor(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// The window's way: the run is started, returns at once, and reports
// through its signals.
TEST_F(BatchRun, StartsAndReportsThroughSignals)
{
    Row("one", 3, 0.01);
    Row("two", 3, 0.01, 1);
    TBatchRun run(ctx, *list, log);
    run.RowWaitMs = 0;
    run.Jobs = 1;
    run.Analyzer = *driver->Analyzer;
    int started = 0, progress = 0;
    std::vector<TBatchRowReport> rows;
    std::optional<TBatchResult> result;
    QObject::connect(&run, &TBatchRun::rowStarted, [&] { ++started; });
    QObject::connect(&run, &TBatchRun::progressChanged, [&] { ++progress; });
    QObject::connect(&run, &TBatchRun::rowFinished, [&](const TBatchRowReport& r) { rows.push_back(r); });
    QObject::connect(&run, &TBatchRun::finished, [&](const TBatchResult& r) { result = r; });
    run.Start({settings.Encoder, settings.Output, settings.Tags, fields});
    EXPECT_TRUE(run.IsRunning());
    EXPECT_FALSE(result); // never from inside Start
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }));
    EXPECT_EQ(started, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Status, "Error (1)");
    EXPECT_GT(progress, 0);
    EXPECT_EQ(result->Converted, 1);
    EXPECT_EQ(result->Failed, 1);
    EXPECT_FALSE(run.IsRunning());
}

TEST(ToolProcess, LinesExitCodeAndStartFailure)
{
    testenv::TempDir dir;
    const QString tool = testenv::WriteScript(dir, "tool", "printf 'one\\rtwo\\nthree'; exit 3\n");
    QStringList log;
    TToolProcess p(&log);
    QStringList lines;
    std::optional<quint32> code;
    QObject::connect(&p, &TToolProcess::lineRead, [&](const QString& l) { lines << l; });
    QObject::connect(&p, &TToolProcess::finished, [&](quint32 c) { code = c; });
    ASSERT_TRUE(p.Start(tool, QString()).Started);
    EXPECT_TRUE(p.Running());
    EXPECT_FALSE(code); // only from the event loop
    ASSERT_TRUE(WaitFor([&] { return code.has_value(); }));
    EXPECT_EQ(*code, 3u);
    EXPECT_FALSE(p.Running());
    EXPECT_EQ(log.last(), "three");
    EXPECT_EQ(lines.last(), "three");

    TToolProcess missing;
    QString why;
    QObject::connect(&missing, &TToolProcess::failedToStart, [&](const QString& w) { why = w; });
    EXPECT_FALSE(missing.Start(dir.file("no-such-tool"), QString()).Started);
    EXPECT_TRUE(why.contains("no-such-tool")) << qPrintable(why);
    EXPECT_FALSE(missing.Running());
}

} // namespace

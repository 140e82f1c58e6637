// Several rows converting at once: statuses, names that would collide, the
// error log in row order, an abort that reaches every running ffmpeg,
// chapter rows side by side, and a script that stays sequential.
#include "batch_testkit.h"

#include "support/ini.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <dirent.h>
#include <unistd.h>

using namespace varnello;
using namespace batchkit;

namespace {

class BatchParallel : public BatchFixture {
protected:
    // An audio file of the given length, mono, so that it converts fast.
    QString Sine(const QString& name, int seconds)
    {
        return Make(name, {"-f", "lavfi", "-i",
                           QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(seconds), "-c:a",
                           "pcm_s16le"});
    }
};

// Children of this test process that are still alive.
int LiveChildren()
{
    int count = 0;
    const QString self = QString::number(::getpid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1() && fields[0] != "Z")
            ++count;
    }
    return count;
}

TEST_F(BatchParallel, FailingRowsAmongGoodOnesInRowOrder)
{
    for (const int jobs : {2, 3}) {
        SCOPED_TRACE(jobs);
        list->actClearFileList();
        for (const QString& f : QDir(tmp.path()).entryList({"*.mp3"}, QDir::Files))
            QFile::remove(tmp.file(f));
        log.ClearErrorLog();
        screen = RecordingScreen{};
        driver->Jobs = jobs;
        // The good rows take a moment, the bad ones fail at once: they finish
        // first, yet the log and the report follow the rows.
        Add(Sine("one.wav", 20));
        Add(Copy("text_avi", "two.avi"));
        Add(Sine("three.wav", 20));
        Add(Copy("text_avi", "four.avi"));
        Add(Sine("five.wav", 2));

        const TBatchResult r = Convert();
        EXPECT_EQ(r.End, beCompleted);
        EXPECT_EQ(r.Converted, 3);
        EXPECT_EQ(r.Failed, 2);
        const QStringList statuses = {list->Text(0, colStatus), list->Text(1, colStatus), list->Text(2, colStatus),
                                      list->Text(3, colStatus), list->Text(4, colStatus)};
        EXPECT_EQ(statuses[0], "");
        EXPECT_TRUE(statuses[1].startsWith("Error (")) << qPrintable(statuses.join('|'));
        EXPECT_EQ(statuses[2], "");
        EXPECT_TRUE(statuses[3].startsWith("Error ("));
        EXPECT_EQ(statuses[4], "");
        for (const char* good : {"one.mp3", "three.mp3", "five.mp3"})
            EXPECT_GT(QFileInfo(tmp.file(good)).size(), 0) << good;
        EXPECT_NEAR(DurationOf(tmp.file("one.mp3")), 20.0, 0.2);
        for (const char* bad : {"two.mp3", "four.mp3"})
            EXPECT_FALSE(QFileInfo::exists(tmp.file(bad))) << bad;

        const QString text = log.Text();
        const qsizetype e1 = text.indexOf("Error # 1"), e2 = text.indexOf("Error # 2");
        const qsizetype f2 = text.indexOf("File no 2 "), f4 = text.indexOf("File no 4 ");
        ASSERT_TRUE(e1 >= 0 && e2 >= 0 && f2 >= 0 && f4 >= 0) << qPrintable(text);
        EXPECT_LT(e1, f2);
        EXPECT_LT(f2, e2);
        EXPECT_LT(e2, f4);

        ASSERT_EQ(screen.rows.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(screen.rows[size_t(i)].Row, i);
        EXPECT_EQ(screen.errorCaption, "Errors (2)");
        EXPECT_TRUE(testenv::LiveChildren().empty());
    }
}

// Three rows whose outputs all bear one name (-OUTFILE=): a name an earlier
// row of the batch holds is no existing file, so under every policy each row
// gets a name of its own, numbered in row order whichever ends first.
TEST_F(BatchParallel, CollidingNamesUnderEachPolicy)
{
    struct Case {
        const char* name;
        TOverwriteParams policy;
        QStringList statuses;
        QStringList files;
    };
    const Case cases[] = {
        {"rename", opRename, {"", "OK - Renamed", "OK - Renamed"}, {"out.mp3", "out_001.mp3", "out_002.mp3"}},
        {"overwrite", opOverwrite, {"", "OK - Renamed", "OK - Renamed"}, {"out.mp3", "out_001.mp3", "out_002.mp3"}},
        {"skip", opSkip, {"", "OK - Renamed", "OK - Renamed"}, {"out.mp3", "out_001.mp3", "out_002.mp3"}},
    };
    const QString a = Sine("a.wav", 6), b = Sine("b.wav", 2), c = Sine("c.wav", 4);
    const QString outDir = tmp.file("res");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QDir(outDir).removeRecursively();
        list->actClearFileList();
        driver->Jobs = 3;
        ctx.AppParams.RunParams = TRunParams{};
        ctx.AppParams.RunParams.bAutoConvert = true;
        ctx.AppParams.RunParams.OutFile = "out.mp3";
        ctx.AppParams.RunParams.OutDir = outDir;
        ctx.AppParams.RunParams.bOverwriteParams = true;
        ctx.AppParams.RunParams.Overwrite = k.policy;
        Add(a);
        Add(b);
        Add(c);
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Failed, 0) << qPrintable(log.Text());
        EXPECT_EQ((QStringList{list->Text(0, colStatus), list->Text(1, colStatus), list->Text(2, colStatus)}),
                  k.statuses);
        EXPECT_EQ(QDir(outDir).entryList(QDir::Files, QDir::Name), k.files);
        EXPECT_NEAR(DurationOf(outDir + "/out.mp3"), 6.0, 0.2);
        EXPECT_NEAR(DurationOf(outDir + "/out_001.mp3"), 2.0, 0.2);
        EXPECT_NEAR(DurationOf(outDir + "/out_002.mp3"), 4.0, 0.2);
    }
}

// Four at once with a failing row among them: the one status line shows the
// batch, never that row's "Error (1)" beside a file that converts fine.
TEST_F(BatchParallel, FourAtOnceTheStatusLineShowsTheBatch)
{
    driver->Jobs = 4;
    Add(Sine("one.wav", 4));
    Add(Copy("text_avi", "two.avi"));
    Add(Sine("three.wav", 4));
    Add(Sine("four.wav", 4));
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 3);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(list->Text(1, colStatus), "Error (1)");
    ASSERT_GE(screen.statusTexts.size(), 2);
    for (const QString& t : std::as_const(screen.statusTexts))
        EXPECT_FALSE(t.startsWith("Error")) << qPrintable(t);
    // The batch's last word during the run, then its summary.
    const QString during = screen.statusTexts[screen.statusTexts.size() - 2];
    EXPECT_TRUE(during.startsWith("Converting file: 4 / 4")) << qPrintable(during);
    EXPECT_EQ(screen.statusTexts.last(), "3 converted, 1 failed, in " + QDir::toNativeSeparators(tmp.path()))
        << qPrintable(screen.statusTexts.last());
}

// Abort with two at once after a row has finished "OK - Renamed": that row
// keeps its status and its file; the two cut rows say "Aborted"; neither the
// bar nor the batch's share claims 100 %.
TEST_F(BatchParallel, AbortKeepsTheStatusOfARowThatHadFinished)
{
    const QString outDir = tmp.file("res");
    ctx.AppParams.RunParams.bAutoConvert = true;
    ctx.AppParams.RunParams.OutFile = "out.mp3";
    ctx.AppParams.RunParams.OutDir = outDir;
    ctx.AppParams.RunParams.bOverwriteParams = true;
    ctx.AppParams.RunParams.Overwrite = opRename;
    driver->Jobs = 2;
    Add(Sine("long1.wav", 300));
    Add(Sine("short.wav", 2));
    Add(Sine("long2.wav", 300));
    bool aborted = false;
    screen.onPump = [&] {
        if (!aborted && list->Text(1, colStatus) == "OK - Renamed" && driver->RunningRows() == 2) {
            aborted = true;
            driver->Abort();
        }
    };
    const TBatchResult r = Convert();
    ASSERT_TRUE(aborted);
    EXPECT_EQ(r.End, beAborted);
    EXPECT_EQ(list->Text(0, colStatus), "Aborted");
    EXPECT_EQ(list->Text(1, colStatus), "OK - Renamed");
    EXPECT_EQ(list->Text(2, colStatus), "Aborted");
    EXPECT_EQ(QDir(outDir).entryList(QDir::Files), QStringList{"out_001.mp3"});
    EXPECT_NEAR(DurationOf(outDir + "/out_001.mp3"), 2.0, 0.2);
    EXPECT_LT(screen.position, 100);
    EXPECT_LT(screen.overall, 100);
    EXPECT_EQ(LiveChildren(), 0);
}

// One Abort while two conversions run: both ffmpeg runs end, neither row is
// "OK" nor leaves a file, the waiting row is not touched.
TEST_F(BatchParallel, AbortReachesEveryRunningConversion)
{
    const QString first = Sine("first.wav", 300);
    const QString second = Sine("second.wav", 300);
    const QString third = Sine("third.wav", 2);
    Add(first);
    Add(second);
    Add(third);
    driver->Jobs = 2;
    settings.Encoder.cbAfterConversion.SetItemIndex(2);
    int running = 0;
    bool aborted = false;
    screen.onPump = [&] {
        if (aborted)
            return;
        running = int(driver->RunningRows());
        if (running == 2 && TemporaryOutputSize(tmp.file("first.mp3")) > 20000 &&
            TemporaryOutputSize(tmp.file("second.mp3")) > 20000) {
            aborted = true;
            driver->Abort();
        }
    };
    const TBatchResult r = Convert();
    EXPECT_EQ(running, 2);
    EXPECT_EQ(r.End, beAborted);
    EXPECT_EQ(r.Converted, 0);
    EXPECT_EQ(list->Text(0, colStatus), "Aborted");
    EXPECT_EQ(list->Text(1, colStatus), "Aborted");
    EXPECT_EQ(list->Text(2, colStatus), "Ready");
    EXPECT_FALSE(QFileInfo::exists(tmp.file("third.mp3")));
    // Neither cut file is kept, under its name or beside it.
    for (const char* name : {"first.mp3", "second.mp3"}) {
        EXPECT_FALSE(QFileInfo::exists(tmp.file(name))) << name;
        EXPECT_TRUE(TemporaryOutputs(tmp.file(name)).isEmpty()) << name;
    }
    EXPECT_TRUE(testenv::LiveChildren().empty());
    EXPECT_EQ(LiveChildren(), 0);
    EXPECT_EQ(screen.powerOffs, 0);
}

TEST_F(BatchParallel, ChapterRowsSideBySide)
{
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    Add(Copy("mkv_chapters", "book.mkv"));
    ASSERT_EQ(list->RowCount(), 4);
    for (int row = 0; row < 4; ++row)
        list->SetChecked(row, true);
    driver->Jobs = 3;
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 4) << qPrintable(log.Text());
    EXPECT_NEAR(DurationOf(tmp.file("book.mp3")), 6.0, 0.2);
    const QStringList chapters = QDir(tmp.path()).entryList({"book - *.mp3"}, QDir::Files, QDir::Name);
    ASSERT_EQ(chapters.size(), 3) << qPrintable(chapters.join(", "));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(chapters[i].startsWith(QStringLiteral("book - 0%1").arg(i + 1))) << qPrintable(chapters[i]);
        EXPECT_NEAR(DurationOf(tmp.file(chapters[i])), 2.0, 0.15);
    }
}

// A script lists the rows one after the other whatever the setting says.
TEST_F(BatchParallel, ScriptExportIsTheSequentialOne)
{
    Add(Copy("avi_mp3", "a.avi"));
    Add(Copy("avi_mp3", "b.avi"));
    tmp.write("b.mp3", "exists");
    QByteArray scripts[2];
    for (const int jobs : {1, 3}) {
        driver->Jobs = jobs;
        const QString file = tmp.file(QStringLiteral("s%1.sh").arg(jobs));
        ASSERT_TRUE(driver->ExportScript({settings.Encoder, settings.Output, settings.Tags, fields}, file).ScriptSaved);
        scripts[jobs == 3] = ReadAll(file);
    }
    EXPECT_EQ(scripts[0], scripts[1]);
    EXPECT_TRUE(scripts[0].contains("b_001.mp3"));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("b_001.mp3")));
}

TEST(BatchJobs, CountFromSettingAndCommandLine)
{
    const int cores = std::max(1, QThread::idealThreadCount());
    struct Case {
        int setting;
        int jobsSwitch; // -1 not given
        int expected;
    };
    const Case cases[] = {
        {1, -1, 1},         {3, -1, 3},  {0, -1, std::min(cores, kAutoJobsMax)}, {3, 2, 2}, {1, 0, std::min(cores, 4)},
        {8, 100, kJobsMax}, {-5, -1, 1},
    };
    for (const Case& c : cases) {
        TAppParams ap;
        ap.SimultaneousConversions = c.setting;
        ap.RunParams.Jobs = c.jobsSwitch;
        EXPECT_EQ(BatchJobCount(ap), c.expected) << c.setting << " " << c.jobsSwitch;
    }
}

// The options dialog's "Simultaneous conversions" and the notification
// switch, through the settings file.
TEST(BatchJobs, SettingsKeys)
{
    struct Case {
        const char* stored; // nullptr: no key
        int expected;
    };
    const Case cases[] = {{nullptr, 1}, {"0", 0}, {"3", 3}, {"8", 8}, {"9", 1}, {"-1", 1}, {"x", 1}};
    for (const Case& c : cases) {
        TIniFile ini;
        if (c.stored)
            ini.WriteString("BATCH", "SimultaneousConversions", c.stored);
        ini.WriteString("BATCH", "NotifyWhenDone", "0");
        TMainSettings s = DefaultMainSettings();
        TAppParams ap;
        LoadSettingsFromIni(ini, s, ap, TSettingsLoadContext{});
        EXPECT_EQ(ap.SimultaneousConversions, c.expected) << (c.stored ? c.stored : "none");
        EXPECT_FALSE(ap.NotifyWhenDone);

        TIniFile saved;
        SaveSettingsToIni(saved, s, ap, std::nullopt, nullptr);
        EXPECT_EQ(saved.ReadInteger("BATCH", "SimultaneousConversions", -9), c.expected);
        EXPECT_FALSE(saved.ReadBool("BATCH", "NotifyWhenDone", true));
    }
}

} // namespace

// End-to-end batches with the real ffmpeg on generated media: the output
// formats and their settings, chapters, time range, audio track, dates, and
// what a batch leaves in the list, the error log and on the screen.
#include "batch_testkit.h"

#include <QThread>

#include <atomic>
#include <memory>

#include "support/fileutil.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace varnello;
using namespace batchkit;

namespace {

class BatchConvert : public BatchFixture {};

TEST_F(BatchConvert, OutputFormats)
{
    struct Case {
        const char* name;
        const char* source; // shared medium
        const char* inputName;
        int format;      // 0 MP3, 1 WAV, 2 extract
        int bitrateMode; // MP3: 0 CBR, 1 ABR, 2 preset
        const char* bitrate;
        int preset;
        const char* sampling; // "" automatic
        const char* channels; // "" automatic
        int track;            // audio track item, 0 automatic
        const char* outName;
        const char* codec;
        const char* sampleRate; // "" not checked
        const char* channelCount;
        int minKbps; // whole-file bitrate bounds, 0 not checked
        int maxKbps;
    };
    const Case cases[] = {
        {"mp3 cbr", "avi_mp3", "cbr.avi", 0, 0, "192", 3, "", "", 0, "cbr.mp3", "mp3", "", "", 185, 200},
        {"mp3 abr", "avi_mp3", "abr.avi", 0, 1, "64", 3, "", "", 0, "abr.mp3", "mp3", "", "", 40, 100},
        {"mp3 preset 320", "avi_mp3", "p0.avi", 0, 2, "128", 0, "", "", 0, "p0.mp3", "mp3", "", "", 300, 330},
        {"mp3 preset V9", "avi_mp3", "p9.avi", 0, 2, "128", 10, "", "", 0, "p9.mp3", "mp3", "", "", 8, 120},
        {"wav 22050 mono", "avi_mp3", "w.avi", 1, 0, "128", 3, "22050", "1 - Mono", 0, "w.wav", "pcm_s16le", "22050",
         "1", 0, 0},
        {"extract mp3", "avi_mp3", "x.avi", 2, 0, "128", 3, "", "", 0, "x.mp3", "mp3", "44100", "", 120, 136},
        {"extract aac", "mp4_two_audio", "aac.mp4", 2, 0, "128", 3, "", "", 0, "aac.m4a", "aac", "", "", 0, 0},
        {"second track", "mp4_two_audio", "t2.mp4", 2, 0, "128", 3, "", "", 2, "t2.ac3", "ac3", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->actClearFileList();
        settings = DefaultMainSettings();
        settings.Encoder.OutputFormat = TOutputFormat(c.format);
        settings.Encoder.BitrateMode = TBitrateMode(c.bitrateMode);
        settings.Encoder.AudioBitrate = TAutoNumber::Of(QString(c.bitrate).toInt());
        settings.Encoder.LamePreset = c.preset;
        if (*c.sampling)
            settings.Encoder.AudioSampling = TAutoNumber::Of(QString(c.sampling).toInt());
        if (*c.channels)
            settings.Encoder.AudioChannels = TAutoNumber::Of(QString(c.channels).section(' ', 0, 0).toInt());
        settings.Encoder.AudioTrack = c.track;
        Add(Copy(c.source, c.inputName));
        ASSERT_EQ(list->RowCount(), 1);

        const TBatchResult r = Convert();
        EXPECT_EQ(r.End, beCompleted);
        EXPECT_EQ(r.Converted, 1);
        EXPECT_EQ(BatchExitStatus(r), 0);
        EXPECT_EQ(list->Text(0, colStatus), QString()) << qPrintable(log.Text());

        const QString out = tmp.file(c.outName);
        ASSERT_TRUE(QFileInfo(out).isFile()) << qPrintable(Commands());
        const auto p = Probe(out);
        EXPECT_EQ(p.value("codec_name"), c.codec);
        if (*c.sampleRate) {
            EXPECT_EQ(p.value("sample_rate"), c.sampleRate);
        }
        if (*c.channelCount) {
            EXPECT_EQ(p.value("channels"), c.channelCount);
        }
        if (c.minKbps > 0) {
            const double kbps = QFileInfo(out).size() * 8.0 / 1000.0 / p.value("duration").toDouble();
            EXPECT_GE(kbps, c.minKbps);
            EXPECT_LE(kbps, c.maxKbps);
        }
    }
}

// A stream whose codec has no extension of its own is written as ".WAV",
// encoded instead of copied, and the row says so.
TEST_F(BatchConvert, UnknownCodecBecomesWav)
{
    const QString in =
        Make("odd.mkv", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:a", "tta"});
    settings.Encoder.OutputFormat = ofExtract;
    Add(in);
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 1) << qPrintable(log.Text());
    const QString out = tmp.file("odd.WAV");
    ASSERT_TRUE(QFileInfo(out).isFile()) << qPrintable(Commands() + "\n" +
                                                       QDir(tmp.path()).entryList().join(", "));
    EXPECT_FALSE(Commands().contains("-c:a copy"));
    EXPECT_EQ(Probe(out).value("codec_name"), "pcm_s16le");
    EXPECT_EQ(list->Text(0, colStatus), ctx.Strings.Main.ConvertedNotCopied);
}

TEST_F(BatchConvert, ThreeChaptersToThreeNamedFiles)
{
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    Add(Copy("mkv_chapters", "book.mkv"));
    ASSERT_EQ(list->RowCount(), 4); // the file and its three chapters
    list->SetChecked(0, false);     // only the chapters

    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 3) << qPrintable(log.Text());
    const QStringList mp3s = QDir(tmp.path()).entryList({"*.mp3"}, QDir::Files, QDir::Name);
    ASSERT_EQ(mp3s.size(), 3) << qPrintable(mp3s.join(", "));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(mp3s[i].startsWith(QStringLiteral("book - 0%1").arg(i + 1))) << qPrintable(mp3s[i]);
        EXPECT_NEAR(DurationOf(tmp.file(mp3s[i])), 2.0, 0.15);
    }
}

// A batch started while the list still analyses its files in the background
// waits for those analyses: the file with chapters has become its chapter
// rows (the file row unchecked) before the batch takes the checked rows, and
// each output gets its own row's facts.
TEST_F(BatchConvert, BatchBeforeBackgroundAnalysisEndsTakesTheFinishedRows)
{
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    list->SetBackgroundAnalysis(true);
    const TMediaTools tools{testenv::ToolOnPath("ffmpeg"), testenv::ToolOnPath("ffprobe"), batchkit::kMediaInfoLib, {}};
    auto never = std::make_shared<std::atomic<bool>>(false);
    // Slow enough that the batch surely starts first.
    list->SetRowAnalyzer([tools, never](const QString& f) {
        QThread::msleep(300);
        return AnalyzeListFileCancellable(f, faFull, true, tools, *never);
    });
    Add(Copy("mkv_chapters", "book.mkv"));
    Add(Copy("avi_mp3", "clip.avi"));
    ASSERT_EQ(list->RowCount(), 2);
    ASSERT_EQ(list->PendingAnalysisCount(), 2);

    const TBatchResult r = Convert();
    EXPECT_EQ(list->PendingAnalysisCount(), 0);
    ASSERT_EQ(list->RowCount(), 5); // book, its three chapters, clip
    EXPECT_FALSE(list->IsChecked(0));
    // The file's own row keeps its name and folder once its chapters are in.
    EXPECT_EQ(list->Text(0, colFileName), "book.mkv");
    EXPECT_EQ(list->GetNgFullFileName(0), tmp.file("book.mkv"));
    EXPECT_EQ(list->RowFacts(0).FullFileName, tmp.file("book.mkv"));
    EXPECT_EQ(r.Converted, 4) << qPrintable(log.Text());
    EXPECT_FALSE(QFile::exists(tmp.file("book.mp3")));
    const QStringList chapters = QDir(tmp.path()).entryList({"book - *.mp3"}, QDir::Files, QDir::Name);
    ASSERT_EQ(chapters.size(), 3) << qPrintable(chapters.join(", "));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->RowFacts(i + 1).ChapterNo, i + 1);
        EXPECT_NEAR(DurationOf(tmp.file(chapters[i])), 2.0, 0.15);
    }
    EXPECT_NEAR(DurationOf(tmp.file("clip.mp3")), list->RowFacts(4).DurationMs / 1000.0, 0.2);
}

// A chapter row and its whole-file row, both checked: each gets its own file.
TEST_F(BatchConvert, ChapterRowsBesideTheirFile)
{
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    Add(Copy("mkv_chapters", "whole.mkv"));
    ASSERT_EQ(list->RowCount(), 4);
    list->SetChecked(0, true);
    list->SetChecked(1, true);
    list->SetChecked(2, false);
    list->SetChecked(3, false);
    ASSERT_EQ(Convert().Converted, 2) << qPrintable(log.Text());
    EXPECT_NEAR(DurationOf(tmp.file("whole.mp3")), 6.0, 0.2);
    const QStringList chapters = QDir(tmp.path()).entryList({"whole - *.mp3"}, QDir::Files);
    ASSERT_EQ(chapters.size(), 1);
    EXPECT_NEAR(DurationOf(tmp.file(chapters[0])), 2.0, 0.15);
    // The whole file keeps its chapter table; a chapter has none to point
    // past its end.
    EXPECT_EQ(Probe(tmp.file("whole.mp3")).value("chapters"), "3");
    EXPECT_EQ(Probe(tmp.file(chapters[0])).value("chapters"), "0");
}

// Names that a shell or an argument split would take apart reach ffmpeg
// whole, and the output keeps them.
TEST_F(BatchConvert, AwkwardFileNames)
{
    const QStringList names = {"two  blanks.avi", "quote\"d.avi", "dollar$HOME.avi", "back`tick`.avi",
                               "new\nline.avi",   "-dash.avi",    "Łódź ĳ.avi",      "back\\slash\\\".avi"};
    for (const QString& n : names)
        Add(Copy("avi_mp3", n));
    ASSERT_EQ(list->RowCount(), names.size());
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, names.size()) << qPrintable(log.Text());
    for (QString n : names) {
        n.chop(4);
        EXPECT_EQ(Probe(tmp.file(n + ".mp3")).value("codec_name"), "mp3") << qPrintable(n);
    }
}

// -OUTFILE= with two inputs: both go to the one name, the second by the
// collision policy.
TEST_F(BatchConvert, OutFileForEveryInput)
{
    const QString outDir = tmp.file("res");
    ctx.AppParams.RunParams.bAutoConvert = true;
    ctx.AppParams.RunParams.OutFile = "out.mp3";
    ctx.AppParams.RunParams.OutDir = outDir;
    Add(Copy("avi_mp3", "a.avi"));
    Add(Copy("avi_mp3", "b.avi"));
    ASSERT_EQ(Convert().Converted, 2);
    EXPECT_EQ(list->Text(0, colStatus), "");
    EXPECT_EQ(list->Text(1, colStatus), "OK - Renamed");
    EXPECT_EQ(QDir(outDir).entryList(QDir::Files), (QStringList{"out.mp3", "out_001.mp3"}));

    // Without -AUTOCONVERT the switches do nothing.
    ctx.AppParams.RunParams.bAutoConvert = false;
    ASSERT_EQ(Convert().Converted, 2);
    EXPECT_TRUE(QFileInfo::exists(tmp.file("a.mp3")));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("b.mp3")));
}

TEST_F(BatchConvert, TimeRangeAndVolume)
{
    const QString in =
        Make("loud.mkv", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=4", "-c:a", "pcm_s16le"});
    settings.Encoder.OutputFormat = ofWAV;
    settings.Encoder.TimeStart.Checked = true;
    settings.Encoder.TimeStart.S = 1;
    settings.Encoder.TimeEnd.Checked = true;
    settings.Encoder.TimeEnd.S = 2;
    settings.Encoder.TimeEnd.Ms = 500;
    settings.Encoder.SetVolume(50);
    Add(in);
    ASSERT_EQ(Convert().Converted, 1) << qPrintable(log.Text());

    const QString out = tmp.file("loud.wav");
    EXPECT_NEAR(DurationOf(out), 1.5, 0.05);
    // Half the volume: the peak sample is about half the source's.
    auto peak = [](const QString& file) {
        const QByteArray b = ReadAll(file);
        int m = 0;
        for (qsizetype i = b.indexOf("data") + 8; i + 1 < b.size(); i += 2)
            m = std::max(m, std::abs(int(qint16(quint8(b[i]) | (quint8(b[i + 1]) << 8)))));
        return m;
    };
    const QString ref = tmp.file("ref.wav");
    ASSERT_TRUE(testenv::MakeMedia(ref, {"-i", in, "-c:a", "pcm_s16le"}));
    EXPECT_NEAR(double(peak(out)) / peak(ref), 0.5, 0.05) << qPrintable(Commands());
}

TEST_F(BatchConvert, KeepsTheInputsDates)
{
    const QString in = Copy("avi_mp3", "old.avi");
    TFileTimes t;
    ASSERT_TRUE(GetFileTimes(in, t));
    t.LastWriteTime = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    t.LastAccessTime = QDateTime(QDate(2002, 3, 4), QTime(5, 6, 7), Qt::UTC);
    ASSERT_TRUE(SetFileTimes(in, t));
    tmp.write("old.mp3", "taken"); // the output is renamed, and still gets the dates

    settings.Output.chKeepDates = true;
    Add(in);
    ASSERT_EQ(Convert().Converted, 1);
    EXPECT_EQ(list->Text(0, colStatus), "OK - Renamed");
    TFileTimes o;
    ASSERT_TRUE(GetFileTimes(tmp.file("old_001.mp3"), o));
    EXPECT_EQ(o.LastWriteTime, t.LastWriteTime);
    // Reading the input may move its access time (relatime); the output gets
    // the time the input had when its conversion began.
    TFileTimes now;
    ASSERT_TRUE(GetFileTimes(in, now));
    EXPECT_EQ(o.LastAccessTime, now.LastAccessTime);

    // Without the check box the output is new.
    settings.Output.chKeepDates = false;
    ASSERT_EQ(Convert().Converted, 1);
    ASSERT_TRUE(GetFileTimes(tmp.file("old_002.mp3"), o));
    EXPECT_GT(o.LastWriteTime.date().year(), 2020);
}

TEST_F(BatchConvert, ProgressAndScreenAroundABatch)
{
    Add(Copy("avi_mp3", "a.avi"));
    Add(Copy("avi_mp3", "b.avi"));
    list->SetChecked(1, false);
    const TBatchResult r = Convert();
    EXPECT_EQ(r.CheckedCount, 1);
    EXPECT_EQ(screen.rows.size(), 1u);
    EXPECT_TRUE(screen.windowShown);
    EXPECT_EQ(screen.disabled, 1);
    EXPECT_EQ(screen.enabled, 1);
    EXPECT_EQ(screen.position, 100);
    EXPECT_EQ(screen.abortCaption, "Close");
    EXPECT_TRUE(screen.statusTexts.contains("Please wait..."));
    EXPECT_EQ(screen.errorWindowShown, 0);
    EXPECT_EQ(screen.closeRequests, 0);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("b.mp3"))); // unchecked rows are left alone
    EXPECT_FALSE(ctx.Batch.Running());
    EXPECT_EQ(ctx.Process.LineHandler, nullptr);

    // A silent unattended run shows no progress window.
    screen.windowShown = false;
    ctx.AppParams.RunParams.bAutoConvert = true;
    ctx.AppParams.RunParams.Silent = 1;
    Convert();
    EXPECT_FALSE(screen.windowShown);
}

} // namespace

// "All audio tracks": one output per audio stream, named with the stream's
// number and its language or title, each tagged, one at a time and several
// at once, as copies, and combined with one output per chapter.
#include "batch_testkit.h"

#include "media/tags.h"
#include "settings/profiles.h"

#include <QDir>
#include <QFileInfo>

using namespace varnello;
using namespace batchkit;

namespace {

class AllTracks : public BatchFixture {
protected:
    // Two audio streams told apart by their sample rate: English AAC at
    // 44.1 kHz and an undefined-language AC-3 titled "Kommentar" at 48 kHz;
    // chapters at 0-2 s and 2-4 s when asked.
    QString TwoTrackFile(const QString& name, bool chapters = false)
    {
        QStringList args = {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=4",
                            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=4",
                            "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=4"};
        if (chapters) {
            const QString meta =
                tmp.write("chapters.txt", ";FFMETADATA1\n"
                                          "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=One\n"
                                          "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\ntitle=Two\n");
            args << "-f"
                 << "ffmetadata"
                 << "-i" << meta << "-map_chapters"
                 << "3";
        }
        args << "-map"
             << "0:v"
             << "-map"
             << "1:a"
             << "-map"
             << "2:a"
             << "-c:v"
             << "mpeg4"
             << "-c:a:0"
             << "aac"
             << "-c:a:1"
             << "ac3"
             << "-metadata:s:a:0"
             << "language=eng"
             << "-metadata:s:a:1"
             << "title=Kommentar";
        return Make(name, args);
    }

    QStringList Outputs(const QString& pattern) const
    {
        return QDir(tmp.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }
};

TEST_F(AllTracks, OneOutputPerStreamOneAndSeveralAtOnce)
{
    const QString film = TwoTrackFile("film.mkv");
    const QString single = Copy("avi_mp3", "single.avi");
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        for (const QString& f : Outputs("*.mp3"))
            QFile::remove(tmp.file(f));
        list->actClearFileList();
        Add(film);
        Add(single);
        settings.Encoder.AllAudioTracks = true;
        settings.Tags.cbTagSettings.SetItemIndex(1); // custom metadata
        settings.Tags.chTagAutoNumbering = false;
        fields.Title = QStringLiteral("Film");
        driver->Jobs = jobs;
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Converted, 3) << qPrintable(log.Text());
        EXPECT_EQ(r.Failed, 0);
        // A file with one audio stream keeps its usual name.
        EXPECT_EQ(Outputs("*.mp3"), (QStringList{"film - 1 - eng.mp3", "film - 2 - Kommentar.mp3", "single.mp3"}));
        EXPECT_EQ(Probe(tmp.file("film - 1 - eng.mp3")).value("sample_rate"), "44100");
        EXPECT_EQ(Probe(tmp.file("film - 2 - Kommentar.mp3")).value("sample_rate"), "48000");
        for (const QString& f : Outputs("film - *.mp3")) {
            TTagRec tags;
            ReadTags(tmp.file(f), tags);
            EXPECT_EQ(tags.Title, "Film") << qPrintable(f);
            EXPECT_NEAR(DurationOf(tmp.file(f)), 4.0, 0.1) << qPrintable(f);
        }
        EXPECT_EQ(list->Text(0, colStatus), QString()) << "OK";
        EXPECT_EQ(list->Text(1, colStatus), QString());
        EXPECT_TRUE(testenv::LiveChildren().empty());
    }
}

TEST_F(AllTracks, CopiesKeepEachStreamsCodecAndTheScriptHasALineEach)
{
    const QString film = TwoTrackFile("film.mkv");
    Add(film);
    settings.Encoder.AllAudioTracks = true;
    settings.Encoder.OutputFormat = TOutputFormat::Extract;
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 2) << qPrintable(log.Text());
    EXPECT_EQ(Probe(tmp.file("film - 1 - eng.m4a")).value("codec_name"), "aac")
        << qPrintable(QDir(tmp.path()).entryList().join(", "));
    EXPECT_EQ(Probe(tmp.file("film - 2 - Kommentar.ac3")).value("codec_name"), "ac3");
    const QString commands = Commands();
    EXPECT_TRUE(commands.contains("-map 0:1")) << qPrintable(commands);
    EXPECT_TRUE(commands.contains("-map 0:2")) << qPrintable(commands);
}

// A failing stream shows on its row even when the other stream converts.
TEST_F(AllTracks, TheRowShowsAStreamThatFailed)
{
    const QString film = TwoTrackFile("film.mkv");
    Add(film);
    settings.Encoder.AllAudioTracks = true;
    // The first stream's name is a folder: its conversion cannot be put
    // there; the second stream, converted after it, goes well.
    ASSERT_TRUE(QDir(tmp.path()).mkpath("film - 1 - eng.mp3"));
    settings.Output.cbOutputExists.SetItemIndex(1); // overwrite
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 1) << qPrintable(log.Text());
    EXPECT_EQ(r.Failed, 1);
    EXPECT_TRUE(QFileInfo(tmp.file("film - 2 - Kommentar.mp3")).isFile());
    EXPECT_TRUE(list->Text(0, colStatus).startsWith(ctx.Strings.Main.Error)) << qPrintable(list->Text(0, colStatus));
}

TEST_F(AllTracks, CombinedWithChapters)
{
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    Add(TwoTrackFile("book.mkv", true));
    ASSERT_EQ(list->RowCount(), 3); // the file and its two chapters
    list->SetChecked(0, false);
    settings.Encoder.AllAudioTracks = true;
    driver->Jobs = 2;
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 4) << qPrintable(log.Text());
    const QStringList want = {"book - 01 - One - 1 - eng.mp3", "book - 01 - One - 2 - Kommentar.mp3",
                              "book - 02 - Two - 1 - eng.mp3", "book - 02 - Two - 2 - Kommentar.mp3"};
    ASSERT_EQ(Outputs("*.mp3"), want);
    for (const QString& f : want)
        EXPECT_NEAR(DurationOf(tmp.file(f)), 2.0, 0.15) << qPrintable(f);
    EXPECT_EQ(Probe(tmp.file(want[3])).value("sample_rate"), "48000");
}

// Another input named like one of a file's stream outputs: the later row is
// given a name of its own under every policy; no output of the batch is
// replaced by another, and none is skipped for one.
TEST_F(AllTracks, AnotherRowNamedLikeAStreamOutputGetsItsOwnName)
{
    const QString film = TwoTrackFile("film.mkv");
    const QString other = Copy("avi_mp3", "film - 2 - Kommentar.avi");
    for (const int policy : {0, 1, 2}) {
        SCOPED_TRACE(policy);
        for (const QString& f : Outputs("*.mp3"))
            QFile::remove(tmp.file(f));
        list->actClearFileList();
        Add(film);
        Add(other);
        settings.Encoder.AllAudioTracks = true;
        settings.Output.cbOutputExists.SetItemIndex(policy);
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Converted, 3) << qPrintable(log.Text());
        EXPECT_EQ(r.Skipped, 0);
        EXPECT_EQ(Outputs("*.mp3"),
                  (QStringList{"film - 1 - eng.mp3", "film - 2 - Kommentar.mp3", "film - 2 - Kommentar_001.mp3"}));
        EXPECT_EQ(Probe(tmp.file("film - 2 - Kommentar.mp3")).value("sample_rate"), "48000");
        EXPECT_NEAR(DurationOf(tmp.file("film - 2 - Kommentar_001.mp3")), 3.0, 0.2);
        EXPECT_EQ(list->Text(1, colStatus), ctx.Strings.Main.OK_Renamed);
    }
}

TEST(AllTracksSetting, TravelsInProfilesAndIsOffInOldOnes)
{
    testenv::TempDir dir;
    TEncoderSettings s;
    EXPECT_FALSE(s.AllAudioTracks);
    s.AllAudioTracks = true;
    const QString file = dir.file("p.ini");
    ASSERT_TRUE(SaveProfile(file, s));
    TEncoderSettings back;
    ASSERT_TRUE(LoadProfile(file, back, "Auto"));
    EXPECT_TRUE(back.AllAudioTracks);
    TEncoderSettings fromOld;
    ASSERT_TRUE(LoadProfile(dir.write("old.ini", "[AUDIO]\nOutputFormat=MP3\n"), fromOld, "Auto"));
    EXPECT_FALSE(fromOld.AllAudioTracks);
}

} // namespace

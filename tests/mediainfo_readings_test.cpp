// MediaInfo's readings kept for a second reading of the same unchanged file:
// a kept reading gives exactly what the library gives, a changed file is read
// again, the store stays bounded, and a batch takes the readings the list made.
#include "batch_testkit.h"

#include "media/mediainfo.h"
#include "support/mediainforeadings.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace varnello;
using namespace batchkit;

namespace {

const QString kLib = QStringLiteral("/usr/lib/x86_64-linux-gnu/libmediainfo.so.0");

// What a reading lays over a file's facts, as one comparable text.
QString Facts(const TVideoFileInfo& i)
{
    QStringList f = {i.Format,
                     i.FormatInfo,
                     QString::number(i.OverallBitrate),
                     i.EncodedApplication,
                     QString::number(i.Duration),
                     QString::number(i.NumberOfVideoStreams),
                     QString::number(i.NumberOfAudioStreams),
                     QString::number(i.NumberOfDataStreams),
                     QString::number(i.MenuExists),
                     i.MediaInfoFull};
    for (int v = 0; v < i.NumberOfVideoStreams; ++v) {
        const TVideoStreamInfo& s = i.VideoStreams[size_t(v)];
        f << s.Codec << s.CodecID << QString::number(s.Width) << QString::number(s.Height)
          << QString::number(s.FPS) << QString::number(s.Bitrate) << QString::number(s.Frames) << s.StreamSizeStr;
    }
    for (int a = 0; a < i.NumberOfAudioStreams; ++a) {
        const TAudioStreamInfo& s = i.AudioStreams[size_t(a)];
        f << s.Codec << s.CodecID << s.Profile << QString::number(s.SamplingRate) << QString::number(s.Channels)
          << QString::number(s.Bitrate) << s.BitrateMode << s.Language << QString::number(s.DurationMs)
          << s.StreamSizeStr;
    }
    return f.join(QLatin1Char('|'));
}

QString Read(const QString& file, bool report, TMediaInfoReadings* readings)
{
    auto info = std::make_unique<TVideoFileInfo>();
    ClearVideoFileInfo(*info);
    ReadMediaInfo(file, kLib, *info, report, readings);
    return Facts(*info);
}

TEST(MediaInfoReadings, AKeptReadingGivesWhatTheLibraryGives)
{
    for (const char* key : {"avi_mp3", "mp4_two_audio", "mkv_chapters", "wav"}) {
        for (const bool report : {false, true}) {
            SCOPED_TRACE(std::string(key) + (report ? " with report" : ""));
            const QString file = testenv::SharedMedia(key);
            ASSERT_FALSE(file.isEmpty());
            const QString fresh = Read(file, report, nullptr);
            ASSERT_GT(fresh.size(), 40);
            TMediaInfoReadings readings;
            EXPECT_EQ(Read(file, report, &readings), fresh); // read and kept
            EXPECT_EQ(readings.Hits(), 0u);
            EXPECT_EQ(Read(file, report, &readings), fresh); // taken from the store
            EXPECT_EQ(readings.Hits(), 1u);
            // A reading without the text report does not answer for one with it.
            if (!report) {
                Read(file, true, &readings);
                EXPECT_EQ(readings.Hits(), 1u);
            }
        }
    }
}

TEST(MediaInfoReadings, AChangedFileIsReadAgain)
{
    testenv::TempDir tmp;
    const QString a = testenv::SharedMedia("avi_mp3");
    const QString b = testenv::SharedMedia("mp4_two_audio");
    auto put = [](const QString& from, const QString& to) {
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to));
    };
    struct Case {
        const char* name;
        std::function<void(const QString& file)> change;
        QString expectedFrom;
    };
    const Case cases[] = {
        {"replaced by another file", [&](const QString& f) { put(b, f); }, b},
        {"rewritten in place", [&](const QString& f) {
             QFile in(b), out(f);
             ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate));
             out.write(in.readAll());
         }, b},
        {"touched only", [&](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
         }, a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = tmp.file("film.avi");
        put(a, file);
        TMediaInfoReadings readings;
        EXPECT_EQ(Read(file, false, &readings), Read(a, false, nullptr));
        c.change(file);
        EXPECT_EQ(Read(file, false, &readings), Read(c.expectedFrom, false, nullptr));
        EXPECT_EQ(readings.Hits(), 0u);
        EXPECT_EQ(readings.Misses(), 2u);
    }
    // A file that is gone has no kept reading.
    TMediaInfoReadings readings;
    const QString gone = tmp.file("gone.avi");
    put(a, gone);
    Read(gone, false, &readings);
    QFile::remove(gone);
    EXPECT_EQ(readings.Find(gone, false), nullptr);
}

TEST(MediaInfoReadings, TheStoreKeepsTheNewestReadings)
{
    testenv::TempDir tmp;
    TMediaInfoReadings readings(2);
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << tmp.file(QStringLiteral("f%1.wav").arg(i));
        ASSERT_TRUE(QFile::copy(testenv::SharedMedia("wav"), files.last()));
        Read(files.last(), false, &readings);
    }
    EXPECT_EQ(readings.Size(), 2u);
    EXPECT_EQ(readings.Find(files[0], false), nullptr);
    EXPECT_NE(readings.Find(files[1], false), nullptr);
    EXPECT_NE(readings.Find(files[2], false), nullptr);
}

class BatchReadings : public BatchFixture {};

// The list reads each file as it is added; the batch converts with that
// reading instead of opening the file in the library again, unless the file
// changed in between.
TEST_F(BatchReadings, TheBatchTakesTheListsReadingOfAnUnchangedFile)
{
    ctx.AppParams.FileAnalysis = faQuick;
    list->SetMediaToolsProvider([this] {
        TMediaTools tools{testenv::ToolOnPath("ffmpeg"), testenv::ToolOnPath("ffprobe"), kLib,
                          ConsoleToolReader(ctx.Process)};
        tools.Readings = ctx.MediaInfoReadings;
        return tools;
    });
    const QString same = Copy("avi_mp3", "same.avi");
    const QString changed = Copy("avi_mp3", "changed.avi");
    Add(same);
    Add(changed);
    list->EnsureAnalysed();
    const uint64_t hitsBefore = ctx.MediaInfoReadings->Hits();
    // The second file becomes a different one (two audio streams, AAC first).
    ::usleep(20000);
    QFile::remove(changed);
    ASSERT_TRUE(QFile::copy(testenv::SharedMedia("mp4_two_audio"), changed));

    settings.Encoder.OutputFormat = ofExtract;
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 2) << qPrintable(log.Text());
    EXPECT_EQ(ctx.MediaInfoReadings->Hits() - hitsBefore, 1u);
    // Each output follows its file as it is now: an MP3 copy, and the AAC
    // stream the changed file holds.
    EXPECT_EQ(Probe(tmp.file("same.mp3")).value("codec_name"), "mp3");
    EXPECT_EQ(Probe(tmp.file("changed.m4a")).value("codec_name"), "aac")
        << qPrintable(QDir(tmp.path()).entryList().join(", "));
}

} // namespace

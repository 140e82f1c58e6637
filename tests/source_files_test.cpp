// Files laid out the way other programs write them: several audio streams
// where the first is not the one ffmpeg would choose by itself, tags and
// pictures kept where other muxers keep them, 5.1 audio, files without audio.
#include "batch_testkit.h"

#include "convert/tagging.h"
#include "media/tags.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

using namespace varnello;
using namespace batchkit;

namespace {

class SourceFiles : public BatchFixture {
protected:
    QStringList Outputs(const QString& pattern) const
    {
        return QDir(tmp.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }
};

// Two audio streams in a Matroska file, told apart by their sample rate: the
// first mono at 22.05 kHz, the second at 48 kHz with what ffmpeg prefers
// when it chooses alone.
struct TrackCase {
    const char* name;
    const char* secondLayout; // the second stream's channel layout
    const char* codecs[2];
    bool secondIsDefault; // only the second stream is flagged default
    TOutputFormat format;
    const char* ext;
};

TEST_F(SourceFiles, AutoTakesTheFirstAudioStream)
{
    const TrackCase cases[] = {
        {"second flagged default", "mono", {"pcm_s16le", "pcm_s16le"}, true, TOutputFormat::MP3, "mp3"},
        {"second has more channels", "5.1", {"pcm_s16le", "pcm_s16le"}, false, TOutputFormat::WAV, "wav"},
        {"copy of a FLAC stream beside an AC-3 one", "5.1", {"flac", "ac3"}, false, TOutputFormat::Extract, "flac"},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString film = Make(QString("film %1.mkv").arg(&c - cases),
                                  {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=2", "-f", "lavfi",
                                   "-i", "sine=frequency=880:sample_rate=48000:duration=2", "-filter_complex",
                                   QString("[1:a]aformat=channel_layouts=%1[b]").arg(c.secondLayout), "-map", "0:a",
                                   "-map", "[b]", "-c:a:0", c.codecs[0], "-c:a:1", c.codecs[1], "-disposition:a:0", "0",
                                   "-disposition:a:1", c.secondIsDefault ? "default" : "0", "-default_mode",
                                   "passthrough"});
        list->actClearFileList();
        Add(film);
        settings.Encoder.OutputFormat = c.format;
        settings.Encoder.AudioTrack = 0; // "Auto (first audio track)"
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Converted, 1) << qPrintable(log.Text());
        const QString out = QFileInfo(film).completeBaseName() + "." + c.ext;
        const auto probe = Probe(tmp.file(out));
        EXPECT_EQ(probe.value("sample_rate"), "22050") << qPrintable(Outputs("*").join(", "));
        EXPECT_EQ(probe.value("channels"), "1");
        // The exported script runs the same line.
        EXPECT_TRUE(Commands().contains("-map 0:a:0")) << qPrintable(Commands());
    }
}

// A 5.1 source whose channels sit at the sides (as AC-3 and most film
// sound has them) gives every format an output; formats that carry six
// channels keep them.
TEST_F(SourceFiles, SurroundSourceToEachFormat)
{
    const QString film =
        Make("surround.mkv", {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-af",
                              "aformat=channel_layouts=5.1(side)", "-c:a", "ac3"});
    const struct {
        TOutputFormat format;
        const char* ext;
        const char* channels;
    } cases[] = {
        {TOutputFormat::MP3, "mp3", "2"}, {TOutputFormat::FLAC, "flac", "6"}, {TOutputFormat::Opus, "opus", "6"},
        {TOutputFormat::AAC, "m4a", "6"}, {TOutputFormat::OGG, "ogg", "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        list->actClearFileList();
        Add(film);
        settings.Encoder.OutputFormat = c.format;
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Converted, 1) << qPrintable(log.Text());
        const auto probe = Probe(tmp.file(QString("surround.") + c.ext));
        EXPECT_EQ(probe.value("channels"), c.channels);
        EXPECT_NEAR(probe.value("duration").toDouble(), 2.0, 0.2);
    }
}

// The tags of the output's audio stream and of the file, "KEY=value" each.
QStringList ProbeTags(const QString& file)
{
    QProcess p;
    p.start(testenv::ToolOnPath("ffprobe"),
            {"-v", "error", "-show_entries", "stream_tags:format_tags", "-of", "default=nw=1", file});
    p.waitForFinished(20000);
    QStringList tags;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("TAG:"))
            tags << line.mid(4).trimmed();
    return tags;
}

// A Matroska stream carries its length as a tag; an output holding one
// chapter of it must not claim the whole stream's length.
TEST_F(SourceFiles, ChapterOutputsDoNotCarryTheSourcesLength)
{
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    const QString meta = tmp.write("chapters.txt", ";FFMETADATA1\n"
                                                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=Intro\n"
                                                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\ntitle=Main\n");
    const QString book = Make("two.mkv", {"-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-f", "ffmetadata", "-i",
                                          meta, "-map", "0:a", "-map_chapters", "1", "-c:a", "flac"});
    ASSERT_TRUE(ProbeTags(book).join(' ').contains("DURATION=00:00:04")) << "the fixture carries the length tag";
    for (const auto& [format, ext] : {std::pair{TOutputFormat::OGG, "ogg"}, std::pair{TOutputFormat::Opus, "opus"},
                                      std::pair{TOutputFormat::FLAC, "flac"}}) {
        SCOPED_TRACE(ext);
        list->actClearFileList();
        Add(book);
        ASSERT_EQ(list->RowCount(), 3); // the file and its two chapters
        list->SetChecked(0, false);
        settings.Encoder.OutputFormat = format;
        const TBatchResult r = Convert();
        ASSERT_EQ(r.Converted, 2) << qPrintable(log.Text());
        const QString intro = tmp.file(QString("two - 01 - Intro.") + ext);
        EXPECT_NEAR(DurationOf(intro), 2.0, 0.15);
        for (const QString& tag : ProbeTags(intro))
            EXPECT_FALSE(tag.startsWith("DURATION", Qt::CaseInsensitive)) << qPrintable(tag);
    }
}

// The attached pictures of a file, by codec ("mjpeg", "png").
QStringList ProbePictures(const QString& file)
{
    QProcess p;
    p.start(testenv::ToolOnPath("ffprobe"), {"-v", "error", "-select_streams", "v", "-show_entries",
                                             "stream=codec_name:stream_disposition=attached_pic", "-of", "csv=p=0",
                                             file});
    p.waitForFinished(20000);
    QStringList pictures;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.trimmed().split(',');
        if (f.size() >= 2 && f[1] == "1")
            pictures << f[0];
    }
    return pictures;
}

// The source's own PNG cover travels with the copied tags; the cover taken
// from the source replaces it rather than standing beside it.
TEST_F(SourceFiles, CopiedTagsAndTheSourcesCoverGiveOnePicture)
{
    const QString png = Make("cover.png", {"-f", "lavfi", "-i", "color=c=green:s=64x64", "-frames:v", "1"});
    const QString song = Make("song.m4a", {"-f", "lavfi", "-i", "sine=duration=2", "-i", png, "-map", "0", "-map", "1",
                                           "-c:a", "aac", "-c:v", "copy", "-disposition:v", "attached_pic",
                                           "-metadata", "title=Song"});
    ASSERT_EQ(ProbePictures(song), QStringList{"png"});
    settings.Encoder.CoverArt = TCoverArt::FromSource;
    settings.Tags.cbTagSettings.SetItemIndex(tmCopy);
    for (const auto& [format, ext] : {std::pair{TOutputFormat::MP3, "mp3"}, std::pair{TOutputFormat::FLAC, "flac"},
                                      std::pair{TOutputFormat::OGG, "ogg"}}) {
        SCOPED_TRACE(ext);
        list->actClearFileList();
        Add(song);
        settings.Encoder.OutputFormat = format;
        ASSERT_EQ(Convert().Converted, 1) << qPrintable(log.Text());
        const QString out = tmp.file(QString("song.") + ext);
        EXPECT_EQ(ProbePictures(out), QStringList{"mjpeg"});
        TTagRec tags;
        ReadTags(out, tags);
        EXPECT_EQ(tags.Title, "Song");
    }
}

// The file with the given tags put into its second track's own user data, as
// some muxers write an MP4: "\xA9nam" and the like, each a QuickTime text of
// 16-bit length and language. ffmpeg writes the index (moov) after the media
// data, so growing it moves nothing the index points to.
bool PutTrackTags(const QString& mp4, const QList<std::pair<QByteArray, QByteArray>>& tags)
{
    QFile f(mp4);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = f.readAll();
    const auto sizeAt = [&data](qsizetype at) { return qFromBigEndian<quint32>(data.constData() + at); };
    const auto setSizeAt = [&data](qsizetype at, quint32 size) { qToBigEndian(size, data.data() + at); };
    qsizetype moov = 0;
    while (moov + 8 <= data.size() && data.mid(moov + 4, 4) != "moov")
        moov += sizeAt(moov);
    if (moov + 8 > data.size() || moov + sizeAt(moov) != data.size())
        return false;
    qsizetype trak = moov + 8;
    for (int seen = 0; trak < data.size(); trak += sizeAt(trak))
        if (data.mid(trak + 4, 4) == "trak" && ++seen == 2)
            break;
    if (trak >= data.size())
        return false;
    QByteArray udta(8, '\0');
    udta.replace(4, 4, "udta");
    for (const auto& [key, text] : tags) {
        QByteArray item(12, '\0');
        qToBigEndian<quint32>(quint32(12 + text.size()), item.data());
        item.replace(4, 4, key);
        qToBigEndian<quint16>(quint16(text.size()), item.data() + 8);
        qToBigEndian<quint16>(0x55c4, item.data() + 10); // undetermined language
        udta += item + text;
    }
    qToBigEndian<quint32>(quint32(udta.size()), udta.data());
    const qsizetype trakEnd = trak + sizeAt(trak);
    setSizeAt(trak, quint32(sizeAt(trak) + udta.size()));
    setSizeAt(moov, quint32(sizeAt(moov) + udta.size()));
    data.insert(trakEnd, udta);
    return f.seek(0) && f.write(data) == data.size();
}

// "Copy from source" carries the tags wherever the source keeps them: on an
// MP4 track, in the Vorbis comments of an Ogg stream (behind a Theora video
// or alone), or split between a Matroska file and its audio stream, where
// the file's own tag wins. A stream's length tag is not the output's.
TEST_F(SourceFiles, CopiedTagsComeFromTheFileAndItsAudioStream)
{
    const QStringList tone = {"-f", "lavfi", "-i", "sine=duration=1"};
    const QStringList film = {"-f",   "lavfi", "-i",   "testsrc=size=32x32:rate=5:duration=1",
                              "-f",   "lavfi", "-i",   "sine=duration=1",
                              "-map", "0:v",   "-map", "1:a"};
    const QStringList streamTags = {"-metadata:s:a:0", "title=Song",      "-metadata:s:a:0",
                                    "artist=Singer",   "-metadata:s:a:0", "album=Record"};
    const QString trackTagged = Make("track.mp4", film + QStringList{"-c:v", "mpeg4", "-c:a", "aac"});
    ASSERT_TRUE(PutTrackTags(trackTagged, {{"\xA9nam", "Song"},
                                           {"\xA9"
                                            "ART",
                                            "Singer"},
                                           {"\xA9"
                                            "alb",
                                            "Record"}}));
    const struct {
        const char* name;
        QString source;
        const char* title;
    } sources[] = {
        {"MP4 track", trackTagged, "Song"},
        {"Ogg film", Make("film.ogg", film + QStringList{"-c:v", "libtheora", "-c:a", "libvorbis"} + streamTags),
         "Song"},
        {"Ogg Vorbis", Make("vorbis.ogg", tone + QStringList{"-c:a", "libvorbis"} + streamTags), "Song"},
        {"Matroska file and stream",
         Make("both.mkv", tone + QStringList{"-c:a", "flac", "-metadata", "title=Whole file"} + streamTags),
         "Whole file"},
    };
    const struct {
        TOutputFormat format;
        const char* ext;
    } outputs[] = {{TOutputFormat::MP3, "mp3"},
                   {TOutputFormat::FLAC, "flac"},
                   {TOutputFormat::AAC, "m4a"},
                   {TOutputFormat::OGG, "ogg"},
                   {TOutputFormat::Opus, "opus"}};
    settings.Tags.cbTagSettings.SetItemIndex(tmCopy);
    // An Ogg output must not take its Ogg source's name.
    const QString outDir = tmp.mkdir("out");
    settings.Output.cbOutDirMode.SetItemIndex(4);
    settings.Output.cbOutDir.Text = outDir;
    for (const auto& source : sources) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(testing::Message() << source.name << " to " << output.ext);
            list->actClearFileList();
            Add(source.source);
            settings.Encoder.OutputFormat = output.format;
            ASSERT_EQ(Convert().Converted, 1) << qPrintable(log.Text());
            const QString out = outDir + "/" + QFileInfo(source.source).completeBaseName() + "." + output.ext;
            TTagRec tags;
            ReadTags(out, tags);
            EXPECT_EQ(tags.Title, source.title);
            EXPECT_EQ(tags.Artist, "Singer");
            EXPECT_EQ(tags.Album, "Record");
            for (const QString& tag : ProbeTags(out))
                EXPECT_FALSE(tag.startsWith("DURATION", Qt::CaseInsensitive)) << qPrintable(tag);
            QFile::remove(out);
        }
    }
}

} // namespace

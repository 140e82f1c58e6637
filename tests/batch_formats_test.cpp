// The output formats beyond MP3 and WAV, end to end through the batch with the
// real ffmpeg: codec, container, sample rate and length of each, the custom
// tags read back from the container's own kind, one file per chapter; and
// stream copies that keep their codec.
#include "batch_testkit.h"

#include "media/tags.h"

#include <QDir>
#include <QFileInfo>

using namespace varnello;
using namespace batchkit;

namespace {

class BatchFormats : public BatchFixture {};

struct FormatCase {
    TOutputFormat format;
    const char* ext;
    const char* codec;
    const char* container; // ffprobe's format name
    // Compared as the text ffprobe prints; Opus is expected at 48000 and the others at 44100.
    const char* sampleRate;
};

const FormatCase kFormats[] = {
    {TOutputFormat::FLAC, "flac", "flac", "flac", "44100"},
    {TOutputFormat::Opus, "opus", "opus", "ogg", "48000"},
    {TOutputFormat::AAC, "m4a", "aac", "mov,mp4,m4a,3gp,3g2,mj2", "44100"},
    {TOutputFormat::OGG, "ogg", "vorbis", "ogg", "44100"},
};

TEST_F(BatchFormats, EachFormatWholeFileWithTags)
{
    ctx.AppParams.SplitChapters = false; // the whole file, one row
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.ext);
        list->actClearFileList();
        // Settings are reset on each pass, so the tag choices below start from defaults and
        // nothing of the previous format remains.
        settings = DefaultMainSettings();
        settings.Encoder.OutputFormat = c.format;
        settings.Tags.cbTagSettings.SetItemIndex(1); // add custom metadata
        settings.Tags.chTagAutoNumbering = false;
        // Non-ASCII letters check that each container's own tag kind keeps the characters.
        fields.Artist = QStringLiteral("Ärtist");
        fields.Title = QStringLiteral("Tïtle ") + c.ext;
        fields.Year = QStringLiteral("2024");
        // The extension in the input name keeps each pass's output apart: "film opus.mkv" becomes
        // "film opus.opus".
        const QString in = Copy("mkv_chapters", QStringLiteral("film %1.mkv").arg(c.ext));
        Add(in);
        ASSERT_EQ(list->RowCount(), 1);
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Converted, 1) << qPrintable(log.Text());
        EXPECT_EQ(list->Text(0, colStatus), QString());

        const QString out = tmp.file(QStringLiteral("film %1.%1").arg(c.ext));
        // On failure, the ffmpeg command lines are printed to show what ran.
        ASSERT_TRUE(QFileInfo(out).isFile()) << qPrintable(Commands());
        const auto p = Probe(out);
        EXPECT_EQ(p.value("codec_name"), c.codec);
        EXPECT_EQ(p.value("format_name"), c.container);
        EXPECT_EQ(p.value("sample_rate"), c.sampleRate);
        // The length is within 0.05 s of the input's, so the whole file was converted, not one
        // chapter.
        EXPECT_NEAR(p.value("duration").toDouble(), DurationOf(in), 0.05);

        TTagRec rec;
        // The tags are read back from the written file, not taken from what was asked.
        ReadTags(out, rec);
        EXPECT_EQ(rec.Artist, fields.Artist);
        EXPECT_EQ(rec.Title, fields.Title);
        EXPECT_EQ(rec.Year, "2024");
    }
}

TEST_F(BatchFormats, EachFormatOneFilePerChapter)
{
    // Chapter splitting with full analysis turns the chapter file into four rows.
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.ext);
        list->actClearFileList();
        settings.Encoder.OutputFormat = c.format;
        const QString name = QStringLiteral("book %1").arg(c.ext);
        Add(Copy("mkv_chapters", name + ".mkv"));
        ASSERT_EQ(list->RowCount(), 4);
        // The first of the four rows is unchecked, leaving three to convert.
        list->SetChecked(0, false);
        EXPECT_EQ(Convert().Converted, 3) << qPrintable(log.Text());
        const QStringList outs =
            QDir(tmp.path()).entryList({name + " - *." + c.ext}, QDir::Files, QDir::Name);
        ASSERT_EQ(outs.size(), 3) << qPrintable(outs.join(", "));
        for (const QString& out : outs) {
            const auto p = Probe(tmp.file(out));
            EXPECT_EQ(p.value("codec_name"), c.codec) << qPrintable(out);
            // Each part lasts about 2 s and carries no chapters of its own.
            EXPECT_NEAR(p.value("duration").toDouble(), 2.0, 0.1) << qPrintable(out);
            EXPECT_EQ(p.value("chapters"), "0") << qPrintable(out);
        }
    }
}

TEST_F(BatchFormats, FormatOptionsReachTheEncoder)
{
    struct Case {
        const char* name;
        std::function<void(TEncoderSettings&)> setup;
        const char* ext;
        // Bounds on the measured bitrate in kbit/s, wide enough for container overhead and encoder
        // variance.
        int minKbps, maxKbps;
    } cases[] = {
        {"opus 48k constant",
         [](TEncoderSettings& s) {
             s.OutputFormat = TOutputFormat::Opus;
             s.OpusBitrate = 48;
             s.OpusVbr = false;
         },
         "opus", 40, 60},
        {"aac 256k",
         [](TEncoderSettings& s) {
             s.OutputFormat = TOutputFormat::AAC;
             s.AacBitrate = 256;
             s.AudioChannels = TAutoNumber::Of(1);
         },
         "m4a", 150, 270},
        {"vorbis quality 0",
         [](TEncoderSettings& s) {
             s.OutputFormat = TOutputFormat::OGG;
             s.VorbisQuality = 0;
         },
         "ogg", 20, 90},
    };
    // Three seconds of stereo noise leave an encoder little to save, so the size follows the
    // requested bitrate.
    const QString noise =
        Make("noise.mkv", {"-f", "lavfi", "-i", "anoisesrc=duration=3:sample_rate=44100:amplitude=0.5", "-ac", "2",
                           "-c:a", "pcm_s16le"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->actClearFileList();
        settings = DefaultMainSettings();
        settings.Output.cbOutputExists.SetItemIndex(1);
        c.setup(settings.Encoder);
        Add(noise);
        ASSERT_EQ(Convert().Converted, 1) << qPrintable(log.Text());
        const QString out = tmp.file(QStringLiteral("noise.") + c.ext);
        // The average bitrate from the file size is bytes × 8 / 1000 / seconds; 18000 bytes over 3
        // s gives 48 kbit/s.
        const double kbps = QFileInfo(out).size() * 8.0 / 1000.0 / DurationOf(out);
        EXPECT_GE(kbps, c.minKbps);
        EXPECT_LE(kbps, c.maxKbps);
    }
}

// Opus and Vorbis streams copied out keep their codec in a container of
// their own, never a WAV.
TEST_F(BatchFormats, OpusAndVorbisCopiesKeepTheirCodec)
{
    // Extract copies the audio stream instead of encoding it.
    settings.Encoder.OutputFormat = TOutputFormat::Extract;
    const struct {
        const char* input;
        const char* encoder;
        const char* output;
        const char* codec;
    } cases[] = {
        {"talk.webm", "libopus", "talk.opus", "opus"},
        {"song.mkv", "libvorbis", "song.ogg", "vorbis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        list->actClearFileList();
        // Each input is encoded with the named codec, so there is a real Opus or Vorbis stream to
        // copy.
        const QString in = Make(c.input, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:a",
                                          c.encoder});
        Add(in);
        ASSERT_EQ(Convert().Converted, 1) << qPrintable(log.Text());
        const QString out = tmp.file(c.output);
        ASSERT_TRUE(QFileInfo(out).isFile()) << qPrintable(QDir(tmp.path()).entryList().join(", "));
        // The command line must hold a stream copy, not a re-encode.
        EXPECT_TRUE(Commands().contains("-c:a copy"));
        EXPECT_EQ(Probe(out).value("codec_name"), c.codec);
        EXPECT_EQ(list->Text(0, colStatus), QString());
        // A copy is about as big as the stream, not eleven times that.
        EXPECT_LT(QFileInfo(out).size(), QFileInfo(in).size() * 2);
    }
}

} // namespace

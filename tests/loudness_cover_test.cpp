// Even loudness and cover art: the parameter lines of both loudness passes,
// reading the first pass's measurement, the profile keys, two files of very
// different levels converted to the same loudness by the real ffmpeg, and
// the cover each tagged format takes from the source or the video.
#include "batch_testkit.h"
#include "convert_testutil.h"
#include "settings/profiles.h"
#include "support/ini.h"

#include <QRegularExpression>
#include <QSize>

#include <cmath>

using namespace varnello;

namespace {

// One row of the table. measured is the first pass's result handed to the conversion; nullopt
// means no measurement has run yet. limited is the measurement taken through the gain and the
// limiter.
struct LineCase {
    const char* name;
    TOutputFormat format;
    int volume;
    int sourceChannels;
    TAutoNumber channels; // the channel choice
    std::optional<TLoudnessMeasure> measured;
    std::optional<TLoudnessMeasure> limited;
    QStringList inLine;      // parts the conversion's line holds
    QStringList notInLine;   // parts it must not hold
    QStringList measureLine; // parts the next measurement's line holds; empty: none is due
};

TEST(Loudness, ParameterLines)
{
    // -27.61 LUFS to -23: +4.61 dB. With the highest sample at -14.47 dBFS
    // the gain is all it takes; at -4.47 dBFS it would pass -1.5 dBTP.
    const TLoudnessMeasure room{-27.61, -14.47, 18.06, -39.2};
    // With the same loudness, the +4.61 dB gain lifts the -4.47 dBFS peak to +0.14 dBFS, above
    // -1.5 dBTP. This row therefore needs the limiter.
    const TLoudnessMeasure peaks{-27.61, -4.47, 18.06, -39.2};
    // Through the gain and the limiter the audio measured 0.4 LU short.
    const TLoudnessMeasure limited{-23.4, -2.0, 17.0, -33.4};
    // The meter is the ebur128 filter with sample peaks. Its verbose frame log prints the summary
    // that ParseLoudnessMeasure reads.
    const TAutoNumber automatic = TAutoNumber::Automatic();
    const QString meter = ",ebur128=peak=sample:framelog=verbose ";
    // The limits 0.7079 and 0.7943 are 10^(-3/20) and 10^(-2/20), so a lossy format gets one dB
    // more headroom. 176400 is 4 × 44100. The limited row adds the 0.4 LU shortfall: 4.61 + 0.4 =
    // 5.01 dB. Volume 150 leaves no volume= once loudness is normalised, and an extracted stream
    // gets no filter.
    const LineCase cases[] = {
        {"not measured yet: one-pass loudnorm on the audio as encoded",
         TOutputFormat::MP3,
         100,
         2,
         automatic,
         std::nullopt,
         std::nullopt,
         {"-af aformat=sample_rates=44100,loudnorm=I=-23:TP=-1.5:LRA=11 ", "-ar 44100"},
         {"measured_I", "volume=", "channel_layouts"},
         {"-af aformat=sample_rates=44100" + meter}},
        {"volume has nothing left to do", TOutputFormat::FLAC, 150, 2, automatic, std::nullopt, std::nullopt,
         {"loudnorm=I=-23"}, {"volume="}, {"ebur128"}},
        {"5.1 made stereo for MP3 is measured as stereo",
         TOutputFormat::MP3,
         100,
         6,
         automatic,
         std::nullopt,
         std::nullopt,
         {"-af aformat=sample_rates=44100:channel_layouts=stereo,loudnorm=I=-23"},
         {},
         {"-af aformat=sample_rates=44100:channel_layouts=stereo" + meter}},
        {"5.1 kept for FLAC", TOutputFormat::FLAC, 100, 6, automatic, std::nullopt, std::nullopt,
         {"-af aformat=sample_rates=44100,loudnorm"}, {"channel_layouts"}, {"-af aformat=sample_rates=44100" + meter}},
        {"5.1 in the layout libopus takes",
         TOutputFormat::Opus,
         100,
         6,
         automatic,
         std::nullopt,
         std::nullopt,
         {"-af aformat=sample_rates=48000:channel_layouts=5.1,loudnorm"},
         {},
         {"-af aformat=sample_rates=48000:channel_layouts=5.1" + meter}},
        {"the chosen channel count", TOutputFormat::AAC, 100, 2, TAutoNumber::Of(1), std::nullopt, std::nullopt,
         {"-ac 1", "-af aformat=sample_rates=44100:channel_layouts=1c,loudnorm"}, {},
         {"-af aformat=sample_rates=44100:channel_layouts=1c" + meter}},
        {"measured, room for the gain: a constant gain",
         TOutputFormat::Opus,
         100,
         2,
         automatic,
         room,
         std::nullopt,
         {"-af aformat=sample_rates=48000,volume=4.61dB ", "-ar 48000"},
         {"loudnorm", "alimiter"},
         {}},
        {"measured, peaks in the way: the gain and a true-peak limiter, measured through them",
         TOutputFormat::MP3,
         100,
         2,
         automatic,
         peaks,
         std::nullopt,
         {"-af aformat=sample_rates=44100,volume=4.61dB,aformat=sample_rates=176400,alimiter=limit=0.7079:",
          ":latency=true,aformat=sample_rates=44100 "},
         {"loudnorm"},
         {"-af aformat=sample_rates=44100,volume=4.61dB,aformat=sample_rates=176400,alimiter=limit=0.7079:",
          ":latency=true,aformat=sample_rates=44100" + meter}},
        {"measured through the limiter: the gain makes up for what it took",
         TOutputFormat::MP3,
         100,
         2,
         automatic,
         peaks,
         limited,
         {"-af aformat=sample_rates=44100,volume=5.01dB,aformat=sample_rates=176400,alimiter=limit=0.7079:"},
         {"loudnorm"},
         {}},
        {"a lossless format leaves the encoder no room to keep", TOutputFormat::FLAC, 100, 2, automatic, peaks, limited,
         {"volume=5.01dB,aformat=sample_rates=176400,alimiter=limit=0.7943:"}, {}, {}},
        {"a copied stream is never normalised", TOutputFormat::Extract, 100, 2, automatic, std::nullopt, std::nullopt,
         {"-c:a copy"}, {"loudnorm", "aformat"}, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAppContext ctx;
        convtest::UseSystemTools(ctx);
        // Every row starts from the default encoder settings and changes only format, volume,
        // channels and the loudness choice.
        TEncoderSettings s = convtest::Defaults().Encoder;
        s.OutputFormat = c.format;
        s.SetVolume(c.volume);
        s.AudioChannels = c.channels;
        s.NormalizeLoudness = true;
        // The expected lines show kLoudnessBroadcast as I=-23 with TP=-1.5.
        s.LoudnessTarget = kLoudnessBroadcast;
        TVideoFileInfo info;
        // A single 44100 Hz audio stream whose channel count comes from the row; every other info
        // field is cleared.
        ClearVideoFileInfo(info);
        info.NumberOfAudioStreams = 1;
        info.AudioStreams[0].SamplingRate = 44100;
        info.AudioStreams[0].Channels = quint8(c.sourceChannels);
        TEncodingParams ep;
        ep.fIn = "/v/in.avi";
        ep.fOut = "/v/out.x";
        ep.LoudnessMeasured = c.measured;
        ep.LoudnessLimited = c.limited;
        // This fills Params_OnePass for the conversion and Params_LoudnessMeasure for the next
        // measurement. The measurement line is empty when none is due.
        GetEncodingParams(ctx, info, s, ep, false, nullptr);
        for (const QString& part : c.inLine)
            EXPECT_TRUE(ep.Params_OnePass.contains(part)) << qPrintable(ep.Params_OnePass) << " / " << qPrintable(part);
        for (const QString& part : c.notInLine)
            EXPECT_FALSE(ep.Params_OnePass.contains(part)) << qPrintable(ep.Params_OnePass) << " / " << qPrintable(part);
        // A measurement line must exist exactly when the row lists parts for it.
        EXPECT_EQ(!ep.Params_LoudnessMeasure.isEmpty(), !c.measureLine.isEmpty()) << qPrintable(ep.Params_LoudnessMeasure);
        if (!c.measureLine.isEmpty()) {
            for (const QString& part : c.measureLine)
                EXPECT_TRUE(ep.Params_LoudnessMeasure.contains(part))
                    << qPrintable(ep.Params_LoudnessMeasure) << " / " << qPrintable(part);
            // The measurement decodes to the null muxer, so no output file is written by it.
            EXPECT_TRUE(ep.Params_LoudnessMeasure.endsWith("-f null -")) << qPrintable(ep.Params_LoudnessMeasure);
            EXPECT_FALSE(ep.Params_LoudnessMeasure.contains("out.x"));
            // Measured on the stream the conversion encodes.
            EXPECT_TRUE(ep.Params_LoudnessMeasure.contains(" -map 0:a:0 ")) << qPrintable(ep.Params_LoudnessMeasure);
            EXPECT_TRUE(ep.Params_OnePass.contains(" -map 0:a:0 ")) << qPrintable(ep.Params_OnePass);
        }
    }
}

TEST(Loudness, ReadsTheMeasurement)
{
    const QStringList printed = {
        "size=N/A time=00:02:00.00 bitrate=N/A speed= 200x",
        "[Parsed_ebur128_0 @ 0x5569ddf9cf00] Summary:",
        "",
        "  Integrated loudness:",
        "    I:         -27.6 LUFS",
        "    Threshold: -39.2 LUFS",
        "",
        "  Loudness range:",
        "    LRA:        18.1 LU",
        "    Threshold: -49.2 LUFS",
        "    LRA low:   -38.0 LUFS",
        "    LRA high:  -19.9 LUFS",
        "",
        "  Sample peak:",
        "    Peak:       -4.5 dBFS",
    };
    const std::optional<TLoudnessMeasure> m = ParseLoudnessMeasure(printed);
    ASSERT_TRUE(m.has_value());
    EXPECT_DOUBLE_EQ(m->InputI, -27.6);
    // There are two Threshold lines. Only the first, which follows I, is taken.
    EXPECT_DOUBLE_EQ(m->InputThresh, -39.2); // the integrated one, not the range's
    EXPECT_DOUBLE_EQ(m->InputLRA, 18.1);
    EXPECT_DOUBLE_EQ(m->InputPeak, -4.5);

    // Silence: the meter's floor and no peak.
    QStringList silent = printed;
    // The meter's -70 LUFS floor together with a -inf peak marks silence, which gives no
    // measurement.
    silent[4] = "    I:         -70.0 LUFS";
    silent[14] = "    Peak:       -inf dBFS";
    EXPECT_FALSE(ParseLoudnessMeasure(silent).has_value());
    // The first six lines stop after the integrated threshold, so LRA and the peak are missing.
    EXPECT_FALSE(ParseLoudnessMeasure(printed.mid(0, 6)).has_value()); // cut short
    EXPECT_FALSE(ParseLoudnessMeasure({"size=N/A time=00:00:01.00 bitrate=N/A speed=90x"}).has_value());
}

TEST(Loudness, ProfileKeys)
{
    testenv::TempDir dir;
    TEncoderSettings s;
    EXPECT_FALSE(s.NormalizeLoudness); // off by default
    s.NormalizeLoudness = true;
    s.LoudnessTarget = -20;
    const QString file = dir.file("p.ini");
    ASSERT_TRUE(SaveProfile(file, s));
    TEncoderSettings back;
    ASSERT_TRUE(LoadProfile(file, back, "Auto"));
    EXPECT_TRUE(back.NormalizeLoudness);
    EXPECT_EQ(back.LoudnessTarget, -20);
    // The cover choice travels the same way, every choice under its own number.
    for (const TCoverArt mode :
         {TCoverArt::None, TCoverArt::FromSource, TCoverArt::VideoFrame, TCoverArt::SourceOrFrame}) {
        s.CoverArt = mode;
        s.CoverFramePercent = 35;
        ASSERT_TRUE(SaveProfile(file, s));
        // back.CoverArt is reset before each load, so the mode checked must come from the file.
        back.CoverArt = TCoverArt::FromSource;
        ASSERT_TRUE(LoadProfile(file, back, "Auto"));
        EXPECT_EQ(back.CoverArt, mode);
        EXPECT_EQ(back.CoverFramePercent, 35);
    }

    // A target out of range is brought into it; a profile without the keys
    // keeps the defaults.
    TIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(file));
    // 12 lies above the allowed range, and loading clamps it to kLoudnessMax.
    ini.WriteInteger("FORMATS", "LoudnessTarget", 12);
    ASSERT_TRUE(ini.SaveToFile(file));
    ASSERT_TRUE(LoadProfile(file, back, "Auto"));
    EXPECT_EQ(back.LoudnessTarget, kLoudnessMax);
    // This profile has neither loudness key, so both keep their defaults.
    const QString old = dir.write("old.ini", "[AUDIO]\nOutputFormat=MP3\n");
    TEncoderSettings fromOld;
    ASSERT_TRUE(LoadProfile(old, fromOld, "Auto"));
    EXPECT_FALSE(fromOld.NormalizeLoudness);
    EXPECT_EQ(fromOld.LoudnessTarget, kLoudnessListening);
}

class LoudnessBatch : public batchkit::BatchFixture {};

// Two files 20 dB apart come out at the target, whatever the number of
// conversions at once, and a stream copy stays as it was.
TEST_F(LoudnessBatch, FilesOfDifferentLevelsEndAtTheSameLoudness)
{
    // Amplitudes of 0.05 and 0.5 differ by a factor of 10, which is 20·log10(10) = 20 dB.
    const QString quiet = Make("quiet.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-af", "volume=0.05",
                                             "-c:a", "pcm_s16le"});
    const QString loud = Make("loud.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-af", "volume=0.5",
                                           "-c:a", "pcm_s16le"});
    settings.Encoder.NormalizeLoudness = true;
    settings.Encoder.LoudnessTarget = kLoudnessListening;
    // Each round clears the list and removes the earlier outputs, so both runs must produce their
    // files anew.
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        list->actClearFileList();
        QFile::remove(tmp.file("quiet.mp3"));
        QFile::remove(tmp.file("loud.mp3"));
        driver->Jobs = jobs;
        Add(quiet);
        Add(loud);
        const TBatchResult r = Convert();
        ASSERT_EQ(r.Converted, 2) << qPrintable(log.Text());
        for (const char* name : {"quiet.mp3", "loud.mp3"})
            EXPECT_NEAR(testenv::ReadLoudness(tmp.file(name)).Integrated, -16.0, 1.0) << name;
        // The 6-second length and the 44100 Hz rate of the source must survive the conversion.
        EXPECT_NEAR(batchkit::DurationOf(tmp.file("quiet.mp3")), 6.0, 0.2);
        EXPECT_EQ(testenv::Probe(tmp.file("quiet.mp3")).value("sample_rate"), "44100");
    }
}

} // namespace

namespace {

using testenv::CoverOf;

class CoverArtBatch : public batchkit::BatchFixture {};

// The source's picture (an MP4 attached picture, a Matroska cover
// attachment) or a frame of the video becomes the cover of every tagged
// format, at most 600 pixels a side; a source without one gives none; off,
// nothing is added (what "Copy from source" copies is the tags' own affair).
TEST_F(CoverArtBatch, EachTaggedFormatTakesTheCover)
{
    // The 800x400 picture is wider than 600 pixels, so every cover taken from it must be scaled.
    const QString picture = Make("cover.jpg", {"-f", "lavfi", "-i", "color=c=red:s=800x400", "-frames:v", "1"});
    const QString m4a = tmp.file("pic.m4a");
    ASSERT_TRUE(testenv::MakeMedia(m4a, {"-f", "lavfi", "-i", "sine=duration=2", "-i", picture, "-map", "0", "-map",
                                         "1", "-c:a", "aac", "-c:v", "copy", "-disposition:v", "attached_pic"}));
    const QString mkv = Make("att.mkv", {"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "libvorbis", "-attach", picture,
                                         "-metadata:s:t", "mimetype=image/jpeg", "-metadata:s:t", "filename=cover.jpg"});
    const QString video = Make("film.avi", {"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=2", "-f",
                                            "lavfi", "-i", "sine=duration=2", "-shortest", "-c:v", "mpeg4", "-c:a",
                                            "mp3"});
    const QString bare = Make("bare.wav", {"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "pcm_s16le"});
    struct Case {
        QString input;
        TCoverArt mode;
        TOutputFormat format;
        const char* ext;
        std::optional<QSize> cover;
    };
    // 800x400 scaled to fit 600 gives 600x300. A 1280x720 frame gives 600x337.5, which the
    // expected size rounds to 338.
    const Case cases[] = {
        {m4a, TCoverArt::FromSource, TOutputFormat::MP3, "mp3", QSize(600, 300)},
        {mkv, TCoverArt::FromSource, TOutputFormat::FLAC, "flac", QSize(600, 300)},
        {mkv, TCoverArt::FromSource, TOutputFormat::AAC, "m4a", QSize(600, 300)},
        {m4a, TCoverArt::FromSource, TOutputFormat::Opus, "opus", QSize(600, 300)},
        {m4a, TCoverArt::FromSource, TOutputFormat::OGG, "ogg", QSize(600, 300)},
        {video, TCoverArt::VideoFrame, TOutputFormat::MP3, "mp3", QSize(600, 338)},
        {video, TCoverArt::FromSource, TOutputFormat::MP3, "mp3", std::nullopt}, // a video has no picture of its own
        {bare, TCoverArt::VideoFrame, TOutputFormat::MP3, "mp3", std::nullopt},
        {video, TCoverArt::None, TOutputFormat::MP3, "mp3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(QFileInfo(c.input).fileName()).arg(int(c.mode)).arg(c.ext).toStdString());
        list->actClearFileList();
        // The output takes the input's base name with the row's extension in the same folder, and
        // it is removed first.
        const QString out = tmp.file(QFileInfo(c.input).completeBaseName() + "." + c.ext);
        QFile::remove(out);
        settings.Encoder.OutputFormat = c.format;
        settings.Encoder.CoverArt = c.mode;
        Add(c.input);
        ASSERT_EQ(Convert().Converted, 1) << qPrintable(log.Text());
        EXPECT_EQ(CoverOf(out), c.cover);
        EXPECT_NEAR(batchkit::DurationOf(out), 2.0, 0.3);
        // No "varnello-cover-*" file may be left in the system temp folder after a conversion.
        EXPECT_TRUE(QDir::temp().entryList({"varnello-cover-*"}, QDir::Files).isEmpty());
    }
}

} // namespace

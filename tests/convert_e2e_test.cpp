// Real conversions: a generated AVI (MPEG-4 video, MP3 audio) converted by the
// real ffmpeg through the console runner with the parameter line the builder
// makes, to MP3, to WAV and by extracting the stream, into awkward names.
#include "convert/encodingparams.h"
#include "convert/outputname.h"
#include "convert_testutil.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace varnello;
using namespace convtest;

// Holds one conversion case. The setup callback edits a copy of the default encoder settings. An
// empty sampleRate, channels or bitRate skips that probe check, and because bitRate defaults to
// empty, only the first case checks it. The output's duration must fall inside [minSeconds,
// maxSeconds].
struct E2ECase {
    const char* name;
    std::function<void(TEncoderSettings&)> setup;
    const char* outName;
    const char* codec;
    const char* sampleRate;
    const char* channels;
    double minSeconds, maxSeconds;
    const char* bitRate = ""; // the stream's, in bit/s
};

TEST(ConvertEndToEnd, RealFfmpegRuns)
{
    // SharedMedia returns an empty path when the generated sample is not available, which stops
    // the test here.
    const QString avi = testenv::SharedMedia("avi_mp3");
    ASSERT_FALSE(avi.isEmpty());
    // The first case cuts from 0.5 s to 2 s, so about 1.5 s is expected (window 1.3 to 1.7). The
    // uncut cases expect about 3 s. Output names carry quotes, $, a backtick, a newline and a
    // non-ASCII letter to test argument quoting.
    const E2ECase cases[] = {
        {"mp3 cbr 96 with a range",
         [](TEncoderSettings& s) {
             s.AudioBitrate = TAutoNumber::Of(96);
             SetOffset(s.TimeStart, 0, 0, 0, 500);
             SetOffset(s.TimeEnd, 0, 0, 2, 0);
         },
         "-out 'one' \"x\" $y.mp3", "mp3", "44100", "", 1.3, 1.7, "96000"},
        {"wav 22050 mono louder",
         [](TEncoderSettings& s) {
             s.OutputFormat = TOutputFormat(1);
             s.AudioSampling = TAutoNumber::Of(22050);
             s.AudioChannels = TAutoNumber::Of(1);
             s.SetVolume(150);
         },
         "w\u00e4v `two`\n.wav", "pcm_s16le", "22050", "1", 2.8, 3.2},
        {"extract", [](TEncoderSettings& s) { s.OutputFormat = TOutputFormat(2); }, "copy.mp3", "mp3", "", "", 2.8,
         3.2},
    };
    for (const E2ECase& c : cases) {
        // Each case gets a fresh temp dir. The input's name has spaces and a $ in it.
        testenv::TempDir tmp;
        const QString in = tmp.file("in put $1.avi");
        ASSERT_TRUE(QFile::copy(avi, in));
        TAppContext ctx;
        UseSystemTools(ctx);
        TEncoderSettings s = Defaults().Encoder;
        c.setup(s);
        // The analyzer fills CurrentFileInfo. A zero duration means the probe failed, so the case
        // stops before any parameters are built.
        MediaFileAnalyzer(ctx)(ctx.CurrentFileInfo, in);
        ASSERT_GT(ctx.CurrentFileInfo.Seconds, 0u) << c.name;
        TEncodingParams& ep = ctx.CurrentEncodingParams;
        ep.fIn = in;
        ep.fOut = tmp.file(c.outName);
        // No list row is passed here. The codec fallback is applied next, using the extension the
        // settings and file info give.
        GetEncodingParams(ctx, s, ep, false, nullptr);
        ApplyUnknownCodecFallback(s, GetExt(s, ctx.CurrentFileInfo, true), ep);
        ASSERT_FALSE(HasParamsError(ep)) << c.name;
        // Runs the one-pass ffmpeg line. The encoder's console output is collected and joined into
        // the failure message if the exit code is not 0.
        const TConsoleRunResult r = RunConsoleProcess(ctx.Process, ep.ffmpeg, ep.Params_OnePass, &ctx.EncoderOutput);
        ASSERT_TRUE(r.Started) << c.name;
        EXPECT_EQ(r.ExitCode, 0u) << c.name << ctx.EncoderOutput.join("\n").toStdString();
        const auto probe = Probe(ep.fOut);
        EXPECT_EQ(probe.value("codec_name"), c.codec) << c.name;
        if (*c.sampleRate) {
            EXPECT_EQ(probe.value("sample_rate"), c.sampleRate) << c.name;
        }
        if (*c.bitRate) {
            EXPECT_EQ(probe.value("bit_rate"), c.bitRate) << c.name;
        }
        if (*c.channels) {
            EXPECT_EQ(probe.value("channels"), c.channels) << c.name;
        }
        const double seconds = probe.value("duration").toDouble();
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        // Converting must leave the input file in place.
        EXPECT_TRUE(QFileInfo::exists(in)) << c.name;
    }
}

// The extract of an MP3 source next to itself under the overwrite policy: the
// name moves aside, the input is untouched.
TEST(ConvertEndToEnd, ExtractNeverOverwritesItsInput)
{
    testenv::TempDir tmp;
    const QString song = tmp.file("song.mp3");
    // Makes a one-second sine tone encoded as MP3 through ffmpeg's lavfi input.
    ASSERT_TRUE(testenv::MakeMedia(song, {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame"}));
    // Snapshots the input's bytes; this is empty if the file cannot be opened.
    const QByteArray before = [&] {
        QFile f(song);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    TAppContext ctx;
    UseSystemTools(ctx);
    TMainSettings settings = Defaults();
    settings.Encoder.OutputFormat = TOutputFormat(2);
    // Selects item 1 of the output-exists choice. With it, a name that collides with the input is
    // expected to move aside, not overwrite.
    settings.Output.cbOutputExists.SetItemIndex(1);
    MediaFileAnalyzer(ctx)(ctx.CurrentFileInfo, song);
    // Extracting an MP3 source keeps .mp3, so the default output name would be the input's own
    // path.
    const QString ext = GetExt(settings.Encoder, ctx.CurrentFileInfo, true);
    ASSERT_EQ(ext, ".mp3");
    TListRowInfo row;
    row.RowIndex = 0;
    row.FullFileName = song;
    const TOutputName named =
        GetOutputFileName(row, ext, false, TNamingContext{settings.Output, ctx.AppParams.RunParams, ctx.Strings});
    const QString out = named.Path;
    EXPECT_EQ(out, tmp.file("song_001.mp3"));
    EXPECT_EQ(named.Status, "OK - Renamed"); // moved aside, not overwritten

    TEncodingParams& ep = ctx.CurrentEncodingParams;
    ep.fIn = song;
    ep.fOut = out;
    // Unlike the first test, the list row is passed to the parameter builder.
    GetEncodingParams(ctx, settings.Encoder, ep, false, &row);
    const TConsoleRunResult r = RunConsoleProcess(ctx.Process, ep.ffmpeg, ep.Params_OnePass, &ctx.EncoderOutput);
    EXPECT_EQ(r.ExitCode, 0u);
    QFile f(song);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A byte-for-byte comparison shows that the input was not rewritten by the run.
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(Probe(out).value("codec_name"), "mp3");
}

} // namespace

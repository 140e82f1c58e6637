// The ffmpeg parameter line: the audio part for every format and mode, the
// time range with its split seek, chapter ranges, the extension of the
// output and the quoting of file names that reach ffmpeg through the runner's
// command-line split.
#include "convert/encodingparams.h"
#include "convert_testutil.h"
#include "support/shell.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace varnello;
using namespace convtest;

// Each case builds its own Fixture: default encoder settings, an empty file info, and fixed input
// and output names.
struct Fixture {
    TAppContext ctx;
    TEncoderSettings s = Defaults().Encoder;
    TEncodingParams ep;

    Fixture()
    {
        UseSystemTools(ctx);
        ep.fIn = QStringLiteral("/v/in.avi");
        ep.fOut = QStringLiteral("/v/out.mp3");
    }
    // GetEncodingParams refills every field of ep and is called here without warnings. A null row
    // means the settings' own time range applies.
    QString Build(const TListRowInfo* row = nullptr)
    {
        GetEncodingParams(ctx, s, ep, false, row);
        return ep.Params_OnePass;
    }
};

using Arrange = std::function<void(Fixture&)>;

// audio is the expected ParamsAudio, which holds only the codec part of the line.
struct AudioCase {
    const char* name;
    Arrange setup;
    const char* audio;
};

// The default bitrate mode gives "-b:a <rate>k", so only the rate needs setting.
void Mp3Cbr(Fixture& f, int bitrate)
{
    f.s.AudioBitrate = TAutoNumber::Of(bitrate);
}
// Mode 2 turns LamePreset into either "-q:a N" or a fixed rate: the default preset gives q 2,
// preset 0 gives 320k and preset 10 gives q 9.
void Preset(Fixture& f)
{
    f.s.BitrateMode = TBitrateMode(2);
}

TEST(ConvertAudioParams, Table)
{
    // Where no track is picked, the default map is "0:a:0"; a picked track maps its stream index,
    // as in "0:2".
    const AudioCase cases[] = {
        {"mp3 cbr 192", [](Fixture& f) { Mp3Cbr(f, 192); }, "-vn -sn -c:a libmp3lame -b:a 192k -map 0:a:0"},
        {"mp3 default preset", Preset, "-vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0"},
        {"mp3 preset insane",
         [](Fixture& f) {
             Preset(f);
             f.s.LamePreset = 0;
         },
         "-vn -sn -c:a libmp3lame -b:a 320k -map 0:a:0"},
        {"mp3 preset V9",
         [](Fixture& f) {
             Preset(f);
             f.s.LamePreset = 10;
         },
         "-vn -sn -c:a libmp3lame -q:a 9 -map 0:a:0"},
        {"wav automatic", [](Fixture& f) { f.s.OutputFormat = TOutputFormat(1); }, "-vn -sn  -map 0:a:0"},
        {"wav 44100 mono keeps two blanks",
         [](Fixture& f) {
             // WAV has no codec option, so its empty slot leaves two blanks after "-sn".
             f.s.OutputFormat = TOutputFormat(1);
             f.s.AudioSampling = TAutoNumber::Of(44100);
             f.s.AudioChannels = TAutoNumber::Of(1);
         },
         "-vn -sn  -ar 44100 -ac 1 -map 0:a:0"},
        {"wav ignores a bitrate",
         [](Fixture& f) {
             // WAV never asks for a bitrate, so the 320 is not written.
             f.s.OutputFormat = TOutputFormat(1);
             f.s.AudioBitrate = TAutoNumber::Of(320);
         },
         "-vn -sn  -map 0:a:0"},
        {"extract second stream",
         [](Fixture& f) {
             // Extract copies the stream and maps the picked track by the stream index given to
             // AddStream (2).
             f.s.OutputFormat = TOutputFormat(2);
             AddStream(f.ctx.CurrentFileInfo, "aac", 128, 1);
             AddStream(f.ctx.CurrentFileInfo, "ac3", 192, 2);
             PickTrack(f.s, 2, 2);
         },
         "-vn -sn -c:a copy -map 0:2"},
        {"extract ignores every other setting",
         [](Fixture& f) {
             // Extract writes neither sampling nor volume.
             f.s.OutputFormat = TOutputFormat(2);
             f.s.AudioSampling = TAutoNumber::Of(44100);
             f.s.SetVolume(150);
         },
         "-vn -sn -c:a copy -map 0:a:0"},
        {"cbr auto fits the ladder", [](Fixture& f) { AddStream(f.ctx.CurrentFileInfo, "mp3", 189, 1); },
         "-vn -sn -c:a libmp3lame -b:a 192k -map 0:a:0"},
        {"abr auto keeps the source rate",
         [](Fixture& f) {
             // In mode 1 the source rate of 189 is kept as is and "-abr 1" is added. Case "cbr
             // auto fits the ladder" instead rounds 189 up to 192.
             AddStream(f.ctx.CurrentFileInfo, "mp3", 189, 1);
             f.s.BitrateMode = TBitrateMode(1);
         },
         "-vn -sn -c:a libmp3lame -b:a 189k -abr 1 -map 0:a:0"},
        {"cbr auto unknown source rate", [](Fixture&) {}, "-vn -sn -c:a libmp3lame -b:a 128k -map 0:a:0"},
        {"cbr auto takes the chosen track's rate",
         [](Fixture& f) {
             // The rate (256) and the map (0:3) both come from the picked stream, not from the
             // first one.
             AddStream(f.ctx.CurrentFileInfo, "mp3", 96, 1);
             AddStream(f.ctx.CurrentFileInfo, "mp3", 256, 3);
             PickTrack(f.s, 2, 2);
         },
         "-vn -sn -c:a libmp3lame -b:a 256k -map 0:3"},
        {"volume 1",
         [](Fixture& f) {
             Preset(f);
             // Volume is a percentage written with two decimals: 1 gives 0.01, 150 gives 1.50.
             f.s.SetVolume(1);
         },
         "-vn -sn -c:a libmp3lame -q:a 2 -af volume=0.01 -map 0:a:0"},
        {"volume 150 and stereo 48000",
         [](Fixture& f) {
             Preset(f);
             f.s.SetVolume(150);
             f.s.AudioSampling = TAutoNumber::Of(48000);
             f.s.AudioChannels = TAutoNumber::Of(2);
         },
         "-vn -sn -c:a libmp3lame -q:a 2 -ar 48000 -ac 2 -af volume=1.50 -map 0:a:0"},
        {"no channels selected are ignored",
         [](Fixture& f) {
             Preset(f);
             // An unselected channel count is left out, while an unselected bitrate or sampling
             // rate gives "ERROR".
             f.s.AudioChannels = TAutoNumber::None();
         },
         "-vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0"},
        {"no bitrate selected", [](Fixture& f) { f.s.AudioBitrate = TAutoNumber::None(); }, "ERROR"},
        {"no bitrate selected matters only for cbr and abr",
         [](Fixture& f) {
             // With a preset no bitrate is read, so an unselected one is no error.
             Preset(f);
             f.s.AudioBitrate = TAutoNumber::None();
         },
         "-vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0"},
        {"no sampling selected, even for wav",
         [](Fixture& f) {
             // Sampling is checked for every format, WAV included.
             f.s.OutputFormat = TOutputFormat(1);
             f.s.AudioSampling = TAutoNumber::None();
         },
         "ERROR"},
        {"flac default level", [](Fixture& f) { f.s.OutputFormat = TOutputFormat::FLAC; },
         "-vn -sn -c:a flac -compression_level 5 -map 0:a:0"},
        {"flac level 12, 44100 mono, quieter",
         [](Fixture& f) {
             // Level 12 is written as given.
             f.s.OutputFormat = TOutputFormat::FLAC;
             f.s.FlacCompression = 12;
             f.s.AudioSampling = TAutoNumber::Of(44100);
             f.s.AudioChannels = TAutoNumber::Of(1);
             f.s.SetVolume(50);
         },
         "-vn -sn -c:a flac -compression_level 12 -ar 44100 -ac 1 -af volume=0.50 -map 0:a:0"},
        {"opus variable, always 48 kHz",
         [](Fixture& f) {
             // Opus forces 48000 over the chosen 44100 and uses OpusBitrate, 128 by default.
             f.s.OutputFormat = TOutputFormat::Opus;
             f.s.AudioSampling = TAutoNumber::Of(44100);
             f.s.AudioBitrate = TAutoNumber::None(); // the MP3 bitrate is not asked
         },
         "-vn -sn -c:a libopus -b:a 128k -vbr on -ar 48000 -map 0:a:0"},
        {"opus constant 64, second track",
         [](Fixture& f) {
             f.s.OutputFormat = TOutputFormat::Opus;
             f.s.OpusBitrate = 64;
             f.s.OpusVbr = false;
             AddStream(f.ctx.CurrentFileInfo, "aac", 128, 1);
             AddStream(f.ctx.CurrentFileInfo, "ac3", 192, 4);
             f.ctx.CurrentFileInfo.AudioStreams[1].Channels = 6; // 5.1, given the layout libopus takes
             PickTrack(f.s, 2, 2);
         },
         "-vn -sn -c:a libopus -b:a 64k -vbr off -ar 48000 -af aformat=channel_layouts=5.1 -map 0:4"},
        {"aac 256 stereo",
         [](Fixture& f) {
             // AAC takes its own bitrate field, not the MP3 one.
             f.s.OutputFormat = TOutputFormat::AAC;
             f.s.AacBitrate = 256;
             f.s.AudioChannels = TAutoNumber::Of(2);
         },
         "-vn -sn -c:a aac -b:a 256k -ac 2 -map 0:a:0"},
        {"vorbis quality 3",
         [](Fixture& f) {
             f.s.OutputFormat = TOutputFormat::OGG;
             f.s.VorbisQuality = 3;
         },
         "-vn -sn -c:a libvorbis -q:a 3 -map 0:a:0"},
        {"vorbis with no sampling selected",
         [](Fixture& f) {
             // Vorbis also needs a sampling rate, even though none is written for it when it is
             // automatic.
             f.s.OutputFormat = TOutputFormat::OGG;
             f.s.AudioSampling = TAutoNumber::None();
         },
         "ERROR"},
        {"a track the file lacks adds no map",
         [](Fixture& f) {
             // Track 3 does not exist in a file without streams, so the map is left out entirely.
             Preset(f);
             PickTrack(f.s, 3, 3);
         },
         "-vn -sn -c:a libmp3lame -q:a 2"},
    };
    for (const AudioCase& c : cases) {
        Fixture f;
        c.setup(f);
        f.Build();
        EXPECT_EQ(f.ep.ParamsAudio, QString::fromUtf8(c.audio)) << c.name;
        // Quoting belongs to file names only; no part of the audio options may carry quotes.
        EXPECT_FALSE(f.ep.ParamsAudio.contains('"')) << c.name;
    }
}

// The mapping that brings the first audio stream's own tags along.
const QString kSourceTags = QStringLiteral(
    "-map_metadata 0 -map_metadata 0:s:a:0 -metadata DURATION= -metadata:s:a DURATION= -metadata creation_time= "
    "-metadata handler_name= -metadata vendor_id=");

// quickMs is the seek before -i, slowMs the seek after it, and -1 means none.
struct RangeCase {
    const char* name;
    Arrange setup;
    QString onePass; // with IN and OUT for the quoted names
    int durationMs;
    int quickMs;
    int slowMs;
};

TEST(ConvertOnePass, TimeRangesAndSplitSeek)
{
    // The seek after -i is never more than 40 s; the rest goes before -i. 2:00 is 120000 ms, so 80
    // s goes before and 40 s after. A 30 s start gives -10000 before, so only the 30 s seek after
    // -i is written.
    const RangeCase cases[] = {
        {"no range", [](Fixture& f) { Mp3Cbr(f, 192); },
         "-y  -i IN -vn -sn -c:a libmp3lame -b:a 192k -map 0:a:0  TAGS OUT", 3000, -1, -1},
        {"start 2 minutes",
         [](Fixture& f) {
             Preset(f);
             // SetOffset takes hours, minutes, seconds and milliseconds.
             SetOffset(f.s.TimeStart, 0, 2, 0, 0);
         },
         "-y -ss 80.000 -i IN -ss 40.000 -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0  TAGS OUT", -1, 80000, 40000},
        {"start 30 s end 90 s",
         [](Fixture& f) {
             Preset(f);
             SetOffset(f.s.TimeStart, 0, 0, 30, 0);
             SetOffset(f.s.TimeEnd, 0, 1, 30, 0);
         },
         "-y  -i IN -ss 30.000 -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0 -t 60.000 TAGS OUT", 60000, -10000, 30000},
        {"start only",
         [](Fixture& f) {
             Preset(f);
             SetOffset(f.s.TimeStart, 0, 0, 30, 0);
         },
         "-y  -i IN -ss 30.000 -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0  TAGS OUT", -1, -10000, 30000},
        {"end before start",
         [](Fixture& f) {
             // Start 60 s, end 30 s: the length is clamped to 0.
             Preset(f);
             SetOffset(f.s.TimeStart, 0, 1, 0, 0);
             SetOffset(f.s.TimeEnd, 0, 0, 30, 0);
         },
         "-y -ss 20.000 -i IN -ss 40.000 -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0 -t 0.000 TAGS OUT", 0, 20000, 40000},
        {"end only",
         [](Fixture& f) {
             Preset(f);
             SetOffset(f.s.TimeEnd, 0, 1, 0, 0);
         },
         "-y  -i IN -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0 -t 60.000 TAGS OUT", 60000, -1, -1},
        {"start one ms past the fast seek",
         [](Fixture& f) {
             Preset(f);
             // 40.001 s splits into 1 ms before -i and 40 s after it.
             SetOffset(f.s.TimeStart, 0, 0, 40, 1);
         },
         "-y -ss 0.001 -i IN -ss 40.000 -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0  TAGS OUT", -1, 1, 40000},
        {"start box checked at zero is no start",
         [](Fixture& f) {
             Preset(f);
             SetOffset(f.s.TimeStart, 0, 0, 0, 0);
         },
         "-y  -i IN -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0  TAGS OUT", 3000, -1, -1},
        {"hours count",
         [](Fixture& f) {
             Preset(f);
             // Start 1:00:00.500 is 3600.5 s, so 3560.5 s goes before -i. End 1:00:02 gives a
             // length of 1.5 s.
             SetOffset(f.s.TimeStart, 1, 0, 0, 500);
             SetOffset(f.s.TimeEnd, 1, 0, 2, 0);
         },
         "-y -ss 3560.500 -i IN -ss 40.000 -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0 -t 1.500 TAGS OUT", 1500, 3560500,
         40000},
    };
    for (const RangeCase& c : cases) {
        Fixture f;
        // Three seconds, so a row without an end gets a whole-file length of 3000 ms. A row with a
        // start but no end gets -1.
        f.ctx.CurrentFileInfo.Seconds = 3;
        c.setup(f);
        QString want = c.onePass;
        // The placeholders are swapped for the quoted names, so the expectation holds however
        // QuoteFileName quotes.
        want.replace("TAGS", kSourceTags)
            .replace("IN", QuoteFileName(f.ep.fIn))
            .replace("OUT", QuoteFileName(f.ep.fOut));
        EXPECT_EQ(f.Build(), want) << c.name;
        EXPECT_EQ(f.ep.DurationMs, c.durationMs) << c.name;
        EXPECT_EQ(f.ep.StartOffsetQuickMs, c.quickMs) << c.name;
        EXPECT_EQ(f.ep.StartOffsetSlowMs, c.slowMs) << c.name;
        EXPECT_EQ(f.ep.ParamsALL, f.ep.ParamsAudio + " " + f.ep.ParamsAdditional) << c.name;
        // Every case turns subtitles off.
        EXPECT_TRUE(f.ep.DisableSubtitles);
    }
}

TEST(ConvertOnePass, ChapterRowsUseTheChapterRange)
{
    Fixture f;
    Preset(f);
    // A chapter row ignores this 5-minute start and uses the row's own milliseconds.
    SetOffset(f.s.TimeStart, 0, 5, 0, 0); // the settings' range does not apply to a chapter row
    TListRowInfo row;
    row.RowIndex = 2;
    row.IsChapterRow = true;
    row.ChapterStartMs = 1000;
    row.ChapterEndMs = 3500;
    // 1000 ms is under the 40 s limit, so it is only a seek after -i. The length is 3500 - 1000 =
    // 2500 ms. A chapter row also drops the chapter table and clears the stream's DURATION tag.
    EXPECT_EQ(
        f.Build(&row),
        "-y  -i " + QuoteFileName(f.ep.fIn) +
            " -ss 1.000 -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0 -t 2.500 -map_chapters -1 -metadata:s:a DURATION= " +
            kSourceTags + " " + QuoteFileName(f.ep.fOut));

    // A chapter of no length gets its own (empty) range, never the previous row's.
    TListRowInfo empty = row;
    // Reusing the same Fixture proves nothing is kept from the last build.
    empty.ChapterStartMs = 4000;
    empty.ChapterEndMs = 4000;
    f.Build(&empty);
    EXPECT_EQ(f.ep.StartOffsetMs, 4000);
    EXPECT_EQ(f.ep.DurationMs, 0);
    EXPECT_EQ(f.ep.ParamsAdditional, "-t 0.000 -map_chapters -1 -metadata:s:a DURATION=");

    // Chapter 1 starts at 0: no seek, and the length stays the chapter's.
    TListRowInfo first = row;
    first.ChapterStartMs = 0;
    first.ChapterEndMs = 2000;
    // The whole file is now 6000 ms, but the row's length stays the chapter's 2000.
    f.ctx.CurrentFileInfo.Seconds = 6;
    EXPECT_EQ(f.Build(&first),
              "-y  -i " + QuoteFileName(f.ep.fIn) +
                  " -vn -sn -c:a libmp3lame -q:a 2 -map 0:a:0 -t 2.000 -map_chapters -1 -metadata:s:a DURATION= " +
                  kSourceTags + " " + QuoteFileName(f.ep.fOut));
    EXPECT_EQ(f.ep.DurationMs, 2000);

    // A whole-file row of the same list uses the settings again, and keeps
    // the chapter table.
    TListRowInfo whole;
    // A row that is not a chapter row goes back to the settings: 5 minutes is 300000 ms.
    whole.RowIndex = 1;
    f.Build(&whole);
    EXPECT_EQ(f.ep.StartOffsetMs, 300000);
    EXPECT_FALSE(f.ep.Params_OnePass.contains("map_chapters"));
}

// The tags that come along are those of the stream the line maps: the first
// audio stream, or the chosen track by its own index; a track the file
// lacks maps neither its audio nor its tags.
TEST(ConvertOnePass, TagsComeFromTheMappedStream)
{
    // tags is a substring the line must contain; nullptr means no -map_metadata may appear at all.
    const struct {
        const char* name;
        int track;
        const char* tags;
    } cases[] = {
        {"automatic", 0, " -map_metadata 0 -map_metadata 0:s:a:0 "},
        {"second track", 2, " -map_metadata 0 -map_metadata 0:s:2 "},
        {"a track the file lacks", 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        AddStream(f.ctx.CurrentFileInfo, "aac", 128, 1);
        AddStream(f.ctx.CurrentFileInfo, "ac3", 192, 2);
        // Set directly on the settings, without PickTrack, and without a file-info index.
        f.s.AudioTrack = c.track;
        const QString line = f.Build();
        if (c.tags)
            EXPECT_TRUE(line.contains(c.tags)) << qPrintable(line);
        else
            EXPECT_FALSE(line.contains("-map_metadata")) << qPrintable(line);
    }
}

TEST(ConvertOnePass, PercentPreviewKeepsItsStart)
{
    // A preview from a percentage keeps the start placed in ep before the build. 45 s minus the 40
    // s seek after -i leaves 5 s before it.
    Fixture f;
    Preset(f);
    f.ctx.PreviewFromPercent = true;
    f.ep.StartOffsetMs = 45000;
    f.ep.EndOffsetMs = -1;
    f.Build();
    // No end and no chapter, so nothing extra is added.
    EXPECT_EQ(f.ep.ParamsAdditional, "");
    EXPECT_EQ(f.ep.StartOffsetMs, 45000);
    EXPECT_TRUE(f.ep.Params_OnePass.startsWith("-y -ss 5.000 -i "));
}

TEST(ConvertOnePass, FileNamesReachFfmpegIntact)
{
    // The names cover quotes, backslashes, shell characters, a newline, a leading dash, non-ASCII
    // text and leading, trailing and doubled blanks.
    const QString names[] = {
        "/v/with blank.avi",
        "/v/quote\"inside.avi",
        "/v/dollar $HOME.avi",
        "/v/back`tick`.avi",
        "/v/new\nline.avi",
        "/v/-leading dash.avi",
        "/v/\u00fcml\u00e4ut \u65e5\u672c.avi",
        "/v/ends in backslash\\",
        "/v/back\\\"slash quote.avi",
        "/v/ two  blanks ",
        "/v/'single'.avi",
    };
    for (const QString& name : names) {
        Fixture f;
        f.ep.fIn = name;
        f.ep.fOut = name + ".mp3";
        // The line is split the way the runner splits it, and each name must come back as exactly
        // one argument.
        const QStringList args = SplitCommandLine(f.Build());
        const qsizetype i = args.indexOf("-i");
        ASSERT_GE(i, 0) << name.toStdString();
        EXPECT_EQ(args.value(i + 1), name) << name.toStdString();
        EXPECT_EQ(args.last(), name + ".mp3") << name.toStdString();
        // -y -i IN -vn -sn -c:a libmp3lame -b:a 128k -map 0:a:0, the 14 of the tag mapping, OUT
        EXPECT_EQ(args.size(), 26) << name.toStdString();
    }
}

TEST(ConvertOnePass, RelativeOutputWithLeadingDashIsNoOption)
{
    Fixture f;
    // A relative output starting with '-' gets a "./" prefix, so it is taken as a file and not as
    // an option.
    f.ep.fOut = "-f null";
    EXPECT_EQ(SplitCommandLine(f.Build()).last(), "./-f null");
}

struct ExtCase {
    // format is the TOutputFormat number; codecFF is the codec name on the stream, and codec is
    // the fallback name used when codecFF is empty.
    int format;
    const char* codecFF;
    const char* codec;
    const char* ext;
};

TEST(ConvertExt, ByFormatAndSourceCodec)
{
    // Format 2 copies, so its extension follows the source codec: aac gives .m4a and vorbis gives
    // .ogg. An unknown or empty codec gives ".WAV" in capitals, and -1 gives .wav. Formats 0 and 1
    // and 3 to 6 each have one fixed extension.
    const ExtCase cases[] = {
        {0, "aac", "", ".mp3"},  {1, "aac", "", ".wav"},   {2, "aac", "", ".m4a"},    {2, "ac3", "", ".ac3"},
        {2, "mp3", "", ".mp3"},  {2, "", "AC-3", ".ac3"},  {2, "weird", "", ".WAV"},  {2, "", "", ".WAV"},
        {-1, "mp3", "", ".wav"}, {2, "opus", "", ".opus"}, {2, "vorbis", "", ".ogg"}, {2, "", "Opus", ".opus"},
        {3, "aac", "", ".flac"}, {4, "aac", "", ".opus"},  {5, "mp3", "", ".m4a"},    {6, "aac", "", ".ogg"},
    };
    for (const ExtCase& c : cases) {
        Fixture f;
        f.s.OutputFormat = TOutputFormat(c.format);
        AddStream(f.ctx.CurrentFileInfo, c.codecFF, 0, 1);
        f.ctx.CurrentFileInfo.AudioStreams[0].Codec = c.codec;
        EXPECT_EQ(GetExt(f.s, f.ctx.CurrentFileInfo, true), c.ext) << c.format << c.codecFF;
        // With false the same extension comes back without its dot.
        EXPECT_EQ(GetExt(f.s, f.ctx.CurrentFileInfo, false), QString(c.ext).mid(1));
    }
    // The chosen track decides.
    Fixture f;
    // Two streams with different codecs: the picked second one gives .ac3.
    f.s.OutputFormat = TOutputFormat(2);
    AddStream(f.ctx.CurrentFileInfo, "mp3", 0, 1);
    AddStream(f.ctx.CurrentFileInfo, "ac3", 0, 2);
    PickTrack(f.s, 2, 2);
    EXPECT_EQ(GetExt(f.s, f.ctx.CurrentFileInfo, true), ".ac3");
}

TEST(ConvertExt, UnknownCodecIsEncodedInsteadOfCopied)
{
    // The unknown codec yields ".WAV", which makes the fallback replace the copy.
    Fixture f;
    f.s.OutputFormat = TOutputFormat(2);
    AddStream(f.ctx.CurrentFileInfo, "weird", 0, 1);
    // The input name contains " -c:a copy " to show the fallback edits only the options, never the
    // quoted name.
    f.ep.fIn = "/v/odd -c:a copy name.avi";
    f.Build();
    const QString ext = GetExt(f.s, f.ctx.CurrentFileInfo, true);
    ApplyUnknownCodecFallback(f.s, ext, f.ep);
    const QStringList args = SplitCommandLine(f.ep.Params_OnePass);
    EXPECT_EQ(args.value(args.indexOf("-i") + 1), f.ep.fIn);
    // No argument may be "copy" alone; the file name stays one whole argument.
    EXPECT_FALSE(args.contains("copy"));

    // A known codec keeps its copy.
    Fixture g;
    g.s.OutputFormat = TOutputFormat(2);
    AddStream(g.ctx.CurrentFileInfo, "mp3", 0, 1);
    g.Build();
    ApplyUnknownCodecFallback(g.s, GetExt(g.s, g.ctx.CurrentFileInfo, true), g.ep);
    EXPECT_TRUE(g.ep.Params_OnePass.contains("-c:a copy"));
}

TEST(ConvertFitMp3Bitrate, Ladder)
{
    struct C {
        // Arguments in call order: the source rate, a default, the lowest and highest allowed
        // rate, and the expected result.
        quint16 value, def;
        quint8 min;
        quint16 max, want;
    };
    // 189 rounds up to 192 and 33 (lowest 8) to 40. 40 is raised to the lowest, 64, and 448 is cut
    // to the highest, 320. 1500 returns the default 7 while 1472 is returned as is; 0 gives 32.
    const C cases[] = {{189, 64, 64, 320, 192},  {40, 64, 64, 320, 64}, {448, 64, 64, 320, 320},
                       {128, 64, 64, 320, 128},  {0, 64, 0, 2000, 32},  {1500, 7, 0, 2000, 7},
                       {1472, 7, 0, 2000, 1472}, {33, 64, 8, 2000, 40}, {320, 64, 64, 320, 320}};
    for (const C& c : cases)
        EXPECT_EQ(FitMp3Bitrate(c.value, c.def, c.min, c.max), c.want) << c.value;
}

TEST(ConvertOnePass, ProgressDuration)
{
    // seconds is what ProgressDurationSecOf reports for a 125-second file.
    const struct {
        const char* name;
        Arrange setup;
        int seconds;
    } cases[] = {
        {"whole file", [](Fixture&) {}, 125},
        {"range",
         [](Fixture& f) {
             // A range from 10 s to 40.999 s reports 30.
             SetOffset(f.s.TimeStart, 0, 0, 10, 0);
             SetOffset(f.s.TimeEnd, 0, 0, 40, 999);
         },
         30},
        {"start only", [](Fixture& f) { SetOffset(f.s.TimeStart, 0, 0, 30, 900); }, 95},
        {"end only", [](Fixture& f) { SetOffset(f.s.TimeEnd, 0, 1, 0, 0); }, 60},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.ctx.CurrentFileInfo.Seconds = 125;
        c.setup(f);
        f.Build();
        EXPECT_EQ(ProgressDurationSecOf(f.ep, f.ctx.CurrentFileInfo), c.seconds) << c.name;
    }
}

// Collects each warning as "caption: text", in the order shown.
class RecordingWarnings : public IWarningBox {
public:
    QStringList texts;
    void ShowWarningBox(const QString& text, const QString& caption) override { texts << caption + ": " + text; }
};

TEST(ConvertOnePass, WarningsOnlyWhenAsked)
{
    // Both settings are unselected, so both warnings are due when asked for.
    for (const bool show : {false, true}) {
        Fixture f;
        f.s.AudioBitrate = TAutoNumber::None();
        f.s.AudioSampling = TAutoNumber::None();
        RecordingWarnings warnings;
        GetEncodingParams(f.ctx, f.s, f.ep, show, nullptr, &warnings);
        // Even with no boxes shown, the audio part is "ERROR" and the error check sees it.
        EXPECT_EQ(f.ep.ParamsAudio, "ERROR");
        EXPECT_TRUE(HasParamsError(f.ep));
        // The record is refilled: a build with good settings clears the verdict.
        Fixture good;
        // Starts from the failed record: a good build must overwrite the marker, not keep it.
        good.ep = f.ep;
        GetEncodingParams(good.ctx, good.s, good.ep, false, nullptr, nullptr);
        EXPECT_FALSE(HasParamsError(good.ep));
        if (show) {
            // The bitrate is checked before the sampling rate, and each gets its own box.
            EXPECT_EQ(warnings.texts, QStringList({"Varnello: Audio bitrate: \r\nBitrate must be an integer value!",
                                                   "Varnello: Audio sampling frequency: \r\nFrequency must be an "
                                                   "integer value!"}));
        } else {
            EXPECT_TRUE(warnings.texts.isEmpty());
        }
    }
}

TEST(ConvertOnePass, ErrorMarkerIsSeen)
{
    Fixture f;
    f.s.AudioSampling = TAutoNumber::None();
    f.Build();
    EXPECT_TRUE(HasParamsError(f.ep));
    // Default settings build without the marker.
    Fixture g;
    g.Build();
    EXPECT_FALSE(HasParamsError(g.ep));
}

} // namespace

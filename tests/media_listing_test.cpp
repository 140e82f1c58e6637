// ffmpeg's input listing, MediaInfo's answers (fed from a table), the chapter
// report and the small lookup tables of file analysis.
#include "media/analysis.h"
#include "media/mediainfo.h"

#include <gtest/gtest.h>

#include <map>

using namespace varnello;

namespace {

// ---- Duration line ------------------------------------------------------------------

struct DurationCase {
    // line is the listing input. Duration is in milliseconds, Seconds and Start are whole seconds,
    // and firstVideoBitrate is the estimate put into the first video slot in kb/s.
    const char* line;
    const char* durationStr;
    double duration;
    uint32_t seconds;
    uint32_t start;
    int32_t firstVideoBitrate;
};

// In the first case, 00:01:30.50 gives 90500 ms and 90 seconds. In the third, 10 s less the 1 s
// start gives 9. The 60 kb/s taken off the overall bitrate is reserved for audio: 383 becomes 323
// and 312 becomes 252. A start of 5 s against 1 s of duration leaves 0 seconds and does not wrap.
TEST(MediaListingDuration, LinesGiveDurationStartAndBitrateEstimate)
{
    const DurationCase cases[] = {
        // 0.5 s start rounds to the even neighbour 0; 1160 kb/s less 60 for the audio.
        {"  Duration: 00:01:30.50, start: 0.500000, bitrate: 1160 kb/s", "00:01:30.50", 90500, 90, 0, 1100},
        // Captured from ffmpeg 5.1 on a generated AVI.
        {"  Duration: 00:00:03.04, start: 0.000000, bitrate: 383 kb/s", "00:00:03.04", 3040, 3, 0, 323},
        // An MPEG-TS start time is taken off the playing time.
        {"  Duration: 00:00:10.00, start: 1.440000, bitrate: 312 kb/s", "00:00:10.00", 10000, 9, 1, 252},
        // Low bitrates are not reduced.
        {"  Duration: 00:00:02.00, start: 0.000000, bitrate: 90 kb/s", "00:00:02.00", 2000, 2, 0, 90},
        // N/A holds no colon: no duration, no bitrate.
        {"  Duration: N/A, start: 0.000000, bitrate: N/A", "N/A", 0, 0, 0, 0},
        // Without a comma after the duration nothing is read.
        {"  Duration: 00:00:05.00", "", 0, 0, 0, 0},
        // A start beyond the duration leaves 0 seconds; a bitrate beyond 32 bits is ignored.
        {"  Duration: 00:00:01.00, start: 5.000000, bitrate: 99999999999 kb/s", "00:00:01.00", 1000, 0, 5, 0},
    };
    // A fresh info for each case keeps earlier results out, and SCOPED_TRACE labels any failure
    // with the line.
    for (const DurationCase& c : cases) {
        TVideoFileInfo info;
        ParseInputListingLines({QString::fromUtf8(c.line)}, info);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(info.DurationStr, QString::fromUtf8(c.durationStr));
        EXPECT_DOUBLE_EQ(info.Duration, c.duration);
        EXPECT_EQ(info.Seconds, c.seconds);
        EXPECT_EQ(info.Start, c.start);
        EXPECT_EQ(info.VideoStreams[0].Bitrate, c.firstVideoBitrate);
    }
}

// ---- Stream lines ---------------------------------------------------------------------

TEST(MediaListingStreams, AudioLinesFromDebianFfmpeg)
{
    // Codec is the text between "Audio: " and the first comma, and CodecFF is its first word. The
    // index is read after "#0:" up to the bracket, parenthesis or colon. BitsPerSample is 16 only
    // for s16 here. Channels is 1 for mono and 2 for stereo, and the cases with 5.1(side) and "1
    // channels" give 0.
    struct Case {
        const char* line;
        uint8_t index;
        const char* codec;
        const char* codecFF;
        int32_t bitrate;
        uint8_t bits;
        uint8_t channels;
    };
    const Case cases[] = {
        {"  Stream #0:12(eng): Audio: ac3, 48000 Hz, 5.1(side), fltp, 384 kb/s", 12, "ac3", "ac3", 384, 0, 0},
        {"  Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, mono, fltp, 128 kb/s", 1,
         "mp3 (U[0][0][0] / 0x0055)", "mp3", 128, 0, 1},
        // Newer builds print the container's stream id in brackets.
        {"  Stream #0:1[0x2](eng): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s (default)", 1,
         "aac (LC) (mp4a / 0x6134706D)", "aac", 69, 0, 1},
        {"  Stream #0:2[0x3](und): Audio: ac3 (ac-3 / 0x332D6361), 44100 Hz, stereo, fltp, 96 kb/s", 2,
         "ac3 (ac-3 / 0x332D6361)", "ac3", 96, 0, 2},
        {"  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, 1 channels, s16, 705 kb/s", 0,
         "pcm_s16le ([1][0][0][0] / 0x0001)", "pcm_s16le", 705, 16, 0},
        {"  Stream #0:119: Audio: pcm_s16le, 8000 Hz, mono, s16, 128 kb/s", 119, "pcm_s16le", "pcm_s16le", 128, 16, 1},
    };
    for (const Case& c : cases) {
        TVideoFileInfo info;
        ParseInputListingLines({QString::fromUtf8(c.line)}, info);
        ParseStreamLines(info);
        SCOPED_TRACE(c.line);
        // One stream line must count exactly one audio stream.
        ASSERT_EQ(info.NumberOfAudioStreams, 1);
        const TAudioStreamInfo& a = info.AudioStreams[0];
        EXPECT_TRUE(a.Exists);
        EXPECT_EQ(a.StreamIndex, c.index);
        EXPECT_EQ(a.Codec, QString::fromUtf8(c.codec));
        EXPECT_EQ(a.CodecFF, QString::fromUtf8(c.codecFF));
        EXPECT_EQ(a.Bitrate, c.bitrate);
        EXPECT_EQ(a.BitsPerSample, c.bits);
        EXPECT_EQ(a.Channels, c.channels);
        EXPECT_EQ(a.SamplingRate, 0); // never taken from the listing
    }
}

TEST(MediaListingStreams, VideoLinesFromDebianFfmpeg)
{
    // Codec is the first item, the pixel format the second, and width and height come from the WxH
    // item. The bitrate is read from the item ending in kb/s and the frame rate from the item
    // ending in fps.
    struct Case {
        const char* line;
        uint8_t index;
        const char* codec;
        const char* pixelFormat;
        uint16_t width, height;
        int32_t bitrate;
        double fps;
    };
    const Case cases[] = {
        {"  Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 160x120 [SAR 1:1 DAR 4:3], "
         "220 kb/s, 25 fps, 25 tbr, 25 tbn",
         0, "mpeg4 (Simple Profile) (FMP4 / 0x34504D46)", "yuv420p", 160, 120, 220, 25},
        {"  Stream #0:0[0x1](und): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, 160x120 [SAR 1:1 DAR "
         "4:3], 219 kb/s, 25 fps, 25 tbr, 12800 tbn (default)",
         0, "mpeg4 (Simple Profile) (mp4v / 0x7634706D)", "yuv420p", 160, 120, 219, 25},
        // No bitrate: item 3 is the frame rate.
        {"  Stream #0:0: Video: h264 (High), yuv420p(progressive), 1920x1080, 23.98 fps, 23.98 tbr, 1k tbn", 0,
         "h264 (High)", "yuv420p(progressive)", 1920, 1080, 0, 23.98},
        // A stream number above 9 is read whole.
        {"  Stream #0:10: Video: mpeg4, yuv420p, 64x48, 100 kb/s, 10 fps, 10 tbr, 1k tbn", 10, "mpeg4", "yuv420p", 64,
         48, 100, 10},
        // An MPEG-1 bitrate above 9999 is not believed.
        {"  Stream #0:0: Video: mpeg1video, yuv420p, 352x288, 104857 kb/s, 25 fps, 25 tbr", 0, "mpeg1video", "yuv420p",
         352, 288, 0, 25},
    };
    for (const Case& c : cases) {
        TVideoFileInfo info;
        ParseInputListingLines({QString::fromUtf8(c.line)}, info);
        ParseStreamLines(info);
        SCOPED_TRACE(c.line);
        ASSERT_EQ(info.NumberOfVideoStreams, 1);
        const TVideoStreamInfo& v = info.VideoStreams[0];
        EXPECT_TRUE(v.Exists);
        EXPECT_EQ(v.StreamIndex, c.index);
        EXPECT_EQ(v.Codec, QString::fromUtf8(c.codec));
        EXPECT_EQ(v.PixelFormat, QString::fromUtf8(c.pixelFormat));
        EXPECT_EQ(v.Width, c.width);
        EXPECT_EQ(v.Height, c.height);
        EXPECT_EQ(v.Bitrate, c.bitrate);
        EXPECT_DOUBLE_EQ(v.FPS, c.fps);
    }
}

// The Guessed Channel Layout line names a stream but is not stored as one, and the closing error
// line is ignored. Stored stream lines lose their leading blanks. Frames uses the whole Seconds (3
// × 25 = 75), not the 3.04 s duration. BitsPerPixel is 220000 / (160 × 120 × 25), about 0.458.
TEST(MediaListingStreams, WholeListingFillsFramesAndSkipsGuessLines)
{
    const QStringList lines = {
        "Guessed Channel Layout for Input Stream #0.1 : mono",
        "Input #0, avi, from 'sample.avi':",
        "  Duration: 00:00:03.04, start: 0.000000, bitrate: 383 kb/s",
        "  Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 160x120 [SAR 1:1 DAR 4:3], 220 "
        "kb/s, 25 fps, 25 tbr, 25 tbn",
        "  Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, mono, fltp, 128 kb/s",
        "At least one output file must be specified",
    };
    TVideoFileInfo info;
    ParseInputListingLines(lines, info);
    ParseStreamLines(info);
    EXPECT_TRUE(info.StreamsStr[0].Str1.startsWith("Stream #0:0: Video:"));
    EXPECT_TRUE(info.StreamsStr[1].StreamExists);
    EXPECT_FALSE(info.StreamsStr[2].StreamExists);
    EXPECT_EQ(info.NumberOfVideoStreams, 1);
    EXPECT_EQ(info.NumberOfAudioStreams, 1);
    EXPECT_EQ(info.VideoStreams[0].Bitrate, 220); // the stream line replaces the estimate
    EXPECT_EQ(info.VideoStreams[0].Frames, 75u);  // 3 s at 25 fps
    EXPECT_NEAR(info.VideoStreams[0].BitsPerPixel, 220000.0 / (160 * 120 * 25), 1e-9);
}

// There are 332 stream lines: 12 video, 120 audio and 200 data. The counts keep every video and
// audio stream. StreamsStr stores only 255 lines (slots 0 to 254), and the last check shows it
// does not write beyond them.
TEST(MediaListingStreams, MoreStreamsThanSlotsKeepTheCountsAndStayInBounds)
{
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QString("  Stream #0:%1: Video: mpeg4, yuv420p, 64x48, 10 kb/s, 10 fps").arg(i);
    for (int i = 12; i < 12 + 120; ++i)
        lines << QString("  Stream #0:%1: Audio: pcm_s16le, 8000 Hz, mono, s16, 128 kb/s").arg(i);
    for (int i = 0; i < 200; ++i) // beyond the 255 stored lines
        lines << QString("  Stream #0:%1: Data: none").arg(200 + i);
    TVideoFileInfo info;
    ParseInputListingLines(lines, info);
    ParseStreamLines(info);
    EXPECT_EQ(info.NumberOfVideoStreams, 12);
    EXPECT_EQ(info.NumberOfAudioStreams, 120);
    EXPECT_TRUE(info.VideoStreams[9].Exists);
    EXPECT_EQ(info.VideoStreams[9].StreamIndex, 9);
    EXPECT_TRUE(info.AudioStreams[97].Exists);
    // Audio stream numbers start at 12, so audio slot 97 holds stream 109.
    EXPECT_EQ(info.AudioStreams[97].StreamIndex, 12 + 97);
    EXPECT_TRUE(info.StreamsStr[254].StreamExists);
    EXPECT_FALSE(info.StreamsStr[255].StreamExists);
}

// ---- MediaInfo answers ---------------------------------------------------------------------

class TableSource : public IMediaInfoSource {
public:
    // Answers are keyed by stream kind, stream number and field name. An unknown key gives an
    // empty string, as a library that lacks the field would.
    std::map<std::tuple<int, int, QString>, QString> values;
    // The LF line ends of this report come back as CRLF in MediaInfoFull.
    QString report = "General\nFormat : AVI\n";

    void Set(int kind, int number, const char* name, const char* value)
    {
        values[{kind, number, QString::fromUtf8(name)}] = QString::fromUtf8(value);
    }
    QString Get(int kind, int number, const QString& name) override
    {
        auto it = values.find({kind, number, name});
        return it == values.end() ? QString() : it->second;
    }
    QString Inform() override { return report; }
};

// Declares one video stream beside the audio stream, so the audio-only rule of the next tests does
// not replace the audio bitrate with the overall 1000.
TableSource OneAudioFile(const char* bitrate, const char* mode)
{
    TableSource s;
    s.Set(mskGeneral, 0, "StreamCount", "1");
    s.Set(mskVideo, 0, "StreamCount", "1");
    s.Set(mskAudio, 0, "StreamCount", "1");
    s.Set(mskGeneral, 0, "OverallBitRate", "1000");
    s.Set(mskAudio, 0, "BitRate", bitrate);
    s.Set(mskAudio, 0, "BitRate_Mode", mode);
    return s;
}

// "128000 / 192000" averages to 160000 bit/s, which is 160 kb/s. 127999 gives 128 for CBR in
// either case of the mode and 127 for VBR. A part that is not a number, a value beyond 32 bits and
// a negative value all give 0.
TEST(MediaInfoReading, AudioBitrateRules)
{
    struct Case {
        const char* bitrate;
        const char* mode;
        int32_t expected;
    };
    const Case cases[] = {
        {"128000 / 192000", "VBR", 160}, // two values: their mean
        {"127999", "CBR", 128},          // CBR odd kbit/s are rounded up
        {"127999", "cbr", 128},
        {"127999", "VBR", 127},
        {"128000 / x", "VBR", 0}, // a half that is not a number
        {"3000000000", "CBR", 0}, // beyond 32 bits
        {"-5000", "VBR", 0},
    };
    for (const Case& c : cases) {
        TableSource s = OneAudioFile(c.bitrate, c.mode);
        TVideoFileInfo info;
        ApplyMediaInfo(s, info);
        SCOPED_TRACE(c.bitrate);
        EXPECT_EQ(info.AudioStreams[0].Bitrate, c.expected);
    }
}

// Codec joins Format and Format_Version with " - ". The overall 192500 bit/s gives 192 in place of
// the stream's 191. The size text loses its "(98%)" part, which becomes StreamSizeInPercent. A
// duration of 3030 ms is shown as 00:00:03.030, and the general Encoded_Library fills
// EncodedApplication.
TEST(MediaInfoReading, StreamTextsCountsAndAudioOnlyCorrection)
{
    TableSource s;
    s.report = "General\nFormat : MPEG Audio\n";
    s.Set(mskGeneral, 0, "StreamCount", "1");
    s.Set(mskAudio, 0, "StreamCount", "1");
    s.Set(mskGeneral, 0, "Format", "MPEG Audio");
    s.Set(mskGeneral, 0, "OverallBitRate", "192500");
    s.Set(mskGeneral, 0, "Encoded_Library", "LAME3.100");
    s.Set(mskAudio, 0, "Format", "MPEG Audio");
    s.Set(mskAudio, 0, "Format_Version", "Version 1");
    s.Set(mskAudio, 0, "CodecID/Hint", "55");         // a number: the info text is used
    s.Set(mskAudio, 0, "CodecID/Info", "MPEG Audio"); // equal to the format: dropped
    s.Set(mskAudio, 0, "BitRate", "191000");
    s.Set(mskAudio, 0, "Duration", "3030");
    s.Set(mskAudio, 0, "StreamSize", "72000");
    s.Set(mskAudio, 0, "StreamSize/String", "70.3 KiB (98%)");
    s.Set(mskAudio, 0, "Encoded_Library", "LAME3.100\xc5\x9e"); // U+015E is removed
    s.Set(mskAudio, 0, "Channel(s)", "2");
    TVideoFileInfo info;
    ApplyMediaInfo(s, info);
    EXPECT_EQ(info.MediaInfoFull, "General\r\nFormat : MPEG Audio\r\n");
    EXPECT_EQ(info.NumberOfDataStreams, 1);
    EXPECT_EQ(info.NumberOfAudioStreams, 1);
    EXPECT_EQ(info.EncodedApplication, "LAME3.100");
    EXPECT_EQ(info.AudioStreams[0].Codec, "MPEG Audio - Version 1");
    EXPECT_EQ(info.AudioStreams[0].Bitrate, 192); // overall bitrate of an audio-only file
    EXPECT_DOUBLE_EQ(info.Duration, 3030);
    EXPECT_EQ(info.DurationStr, "00:00:03.030");
    EXPECT_EQ(info.AudioStreams[0].StreamSizeStr, "70.3 KiB");
    EXPECT_EQ(info.AudioStreams[0].StreamSizeInPercent, 98);
    EXPECT_EQ(info.AudioStreams[0].EncodedLibrary, "LAME3.100");
    EXPECT_EQ(info.AudioStreams[0].Channels, 2);
}

// Duration and DurationMs get the same value. 1500.5 gives 1500 and 1501.5 gives 1502. N/A,
// exponent notation and values too large for the field give 0.
TEST(MediaInfoReading, AudioDurationTexts)
{
    struct Case {
        const char* text;
        double expected; // the file's Duration
    };
    const Case cases[] = {
        {"3030", 3030},   {"6000.000000", 6000}, // how current MediaInfo reports Matroska durations
        {"1500.5", 1500},                        // halves go to the even neighbour
        {"1501.5", 1502}, {"N/A", 0},
        {"1e3", 0},       {"99999999999.0", 0}, // does not fit the field
    };
    for (const Case& c : cases) {
        TableSource s;
        s.Set(mskGeneral, 0, "StreamCount", "1");
        s.Set(mskAudio, 0, "StreamCount", "1");
        s.Set(mskAudio, 0, "Duration", c.text);
        TVideoFileInfo info;
        ApplyMediaInfo(s, info);
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(info.Duration, c.expected);
        EXPECT_EQ(info.AudioStreams[0].DurationMs, int32_t(c.expected));
    }
}

// Twelve declared video streams fill at least ten slots. StreamSize above 32 bits gives 0 while
// its text is still split into 2.79 GiB and 95. "29,970" is read with a decimal comma as 29.97,
// and a height of 70000 does not fit 16 bits, so it gives 0.
TEST(MediaInfoReading, VideoCountAboveSlotsAndSizeBeyond32Bits)
{
    TableSource s;
    s.Set(mskGeneral, 0, "StreamCount", "1");
    s.Set(mskVideo, 0, "StreamCount", "12");
    for (int i = 0; i < 12; ++i) {
        s.Set(mskVideo, i, "Format", "MPEG-4 Visual");
        s.Set(mskVideo, i, "Width", "64");
    }
    s.Set(mskVideo, 0, "StreamSize", "3000000000"); // 2.8 GiB: not a 32-bit number
    s.Set(mskVideo, 0, "StreamSize/String", "2.79 GiB (95%)");
    s.Set(mskVideo, 0, "FrameRate", "29,970");
    s.Set(mskVideo, 0, "Height", "70000"); // does not fit the field
    TVideoFileInfo info;
    ApplyMediaInfo(s, info);
    EXPECT_EQ(info.NumberOfVideoStreams, 12);
    EXPECT_EQ(info.NumberOfDataStreams, 12);
    EXPECT_EQ(info.VideoStreams[9].Codec, "MPEG-4 Visual");
    EXPECT_EQ(info.VideoStreams[0].StreamSize, 0);
    EXPECT_EQ(info.VideoStreams[0].StreamSizeStr, "2.79 GiB");
    EXPECT_EQ(info.VideoStreams[0].StreamSizeInPercent, 95);
    EXPECT_DOUBLE_EQ(info.VideoStreams[0].FPS, 29.97);
    EXPECT_EQ(info.VideoStreams[0].Height, 0);
}

// Empty answers leave the values set beforehand in place and set no menu.
TEST(MediaInfoReading, EmptyAnswersChangeNoNumbers)
{
    TableSource s; // a library that knows nothing
    TVideoFileInfo info;
    info.Duration = 1234;
    info.NumberOfAudioStreams = 2;
    info.AudioStreams[0].Bitrate = 96;
    ApplyMediaInfo(s, info);
    EXPECT_DOUBLE_EQ(info.Duration, 1234);
    EXPECT_EQ(info.NumberOfAudioStreams, 2);
    EXPECT_EQ(info.AudioStreams[0].Bitrate, 96);
    EXPECT_FALSE(info.MenuExists);
}

// ---- chapters ---------------------------------------------------------------------------------

TEST(MediaChapters, ChapterTable)
{
    // The line starting with ; is skipped. DurationMs is end minus start in milliseconds: (60 − 0)
    // × 1000 = 60000. An empty title becomes "Chapter" plus the chapter's 1-based number. A
    // chapter without a tags section keeps an empty title. The count of 5 set beforehand is
    // replaced by the 3 read.
    TFFIniReader ini;
    ini.LoadText("; ffprobe output\n"
                 "[chapters.chapter.0]\nid=0\nstart_time=0.000000\nend_time=60.000000\n"
                 "[chapters.chapter.0.tags]\ntitle=Intro\n"
                 "[chapters.chapter.1]\nid=1\nstart_time=60.000000\nend_time=120.000000\n"
                 "[chapters.chapter.1.tags]\ntitle=\n"
                 "[chapters.chapter.2]\nid=2\nstart_time=120.000000\nend_time=180.000000\n");
    TVideoFileInfo info;
    info.ChapterCount = 5; // left over from an earlier reading
    ParseChapterReport(ini, info);
    EXPECT_EQ(info.ChapterCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(info.Chapters[i].Exists);
        EXPECT_EQ(info.Chapters[i].DurationMs, 60000);
    }
    EXPECT_EQ(info.Chapters[0].Title, "Intro");
    EXPECT_EQ(info.Chapters[1].Title, "Chapter 2");
    EXPECT_EQ(info.Chapters[2].Title, ""); // no tags section
    EXPECT_EQ(info.Chapters[2].StartTimeStr, "120.000000");
    EXPECT_EQ(info.Chapters[1].StartTimeMs, 60000);
    EXPECT_FALSE(info.Chapters[3].Exists);
}

TEST(MediaChapters, ReadingStopsAtAnUnreadableTime)
{
    // Each report stops after chapter 0. The causes are a start of N/A, a missing end_time, a
    // negative start, an end too large as milliseconds for 32 bits, and a gap in the numbering.
    const char* reports[] = {
        "[chapters.chapter.0]\nstart_time=0\nend_time=1\n[chapters.chapter.1]\nstart_time=N/A\nend_time=2\n",
        "[chapters.chapter.0]\nstart_time=0\nend_time=1\n[chapters.chapter.1]\nstart_time=1\n",
        "[chapters.chapter.0]\nstart_time=0\nend_time=1\n[chapters.chapter.1]\nstart_time=-1\nend_time=2\n",
        "[chapters.chapter.0]\nstart_time=0\nend_time=1\n[chapters.chapter.1]\nstart_time=1\nend_time=9e12\n",
        "[chapters.chapter.0]\nstart_time=0\nend_time=1\n[chapters.chapter.2]\nstart_time=1\nend_time=2\n",
    };
    for (const char* r : reports) {
        TFFIniReader ini;
        ini.LoadText(QString::fromUtf8(r));
        TVideoFileInfo info;
        ParseChapterReport(ini, info);
        SCOPED_TRACE(r);
        EXPECT_EQ(info.ChapterCount, 1);
        EXPECT_TRUE(info.Chapters[0].Exists);
        EXPECT_FALSE(info.Chapters[1].Exists);
    }
}

// ---- tables ---------------------------------------------------------------------------------------

TEST(MediaTables, CodecToExtension)
{
    // Case and surrounding blanks are ignored (" AAC ", "Opus"). Unknown codecs and the empty
    // codec fall back to the second argument. eac3 falls back, but E-AC-3 maps to ac3.
    const std::pair<const char*, const char*> cases[] = {
        {"pcm_s16le", "wav"}, {"PCM_S16BE", "aiff"}, {"pcm_u8", "wav"}, {"pcm_f32le", "wav"}, {"mp3", "mp3"},
        {"mp3float", "mp3"},  {"truehd", "thd"},     {"liba52", "ac3"}, {"ac3", "ac3"},       {"E-AC-3", "ac3"},
        {"wmav2", "wma"},     {"wmapro", "wma"},     {"aac", "m4a"},    {" AAC ", "m4a"},     {"libfdk_aac", "m4a"},
        {"mp4a", "m4a"},      {"mp2", "mp2"},        {"mp1", "mpa"},    {"flac", "flac"},     {"vorbis", "ogg"},
        {"alac", "m4a"},      {"dts", "dts"},        {"dtshd", "dts"},  {"amr_nb", "amr"},    {"wavpack", "wv"},
        {"opus", "opus"},     {"Opus", "opus"},      {"eac3", "def"},   {"tta", "def"},       {"", "def"},
    };
    for (const auto& [codec, ext] : cases)
        EXPECT_EQ(CodecToExtension(QString::fromUtf8(codec), "def"), QString::fromUtf8(ext)) << codec;
}

TEST(MediaTables, FileTypeFilters)
{
    struct Case {
        const char* name;
        bool avi, media;
    };
    const Case cases[] = {
        {"/v/film.Divx", true, true},  {"/v/film.avi", true, true},     {"/v/film.XviD", true, true},
        {"/v/film.mp4", false, true},  {"/v/a.b/film", false, false},   {"/v/film.", false, false},
        {"/v/film.txt", false, false}, {"/v/film.dts-hd", false, true}, {"/v/film.avi.part", false, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const qsizetype slash = name.lastIndexOf('/');
        const qsizetype dot = name.lastIndexOf('.');
        // The extension counts only when the last dot comes after the last slash, so /v/a.b/film
        // has none. The extension keeps its dot.
        const QString ext = dot > slash ? name.mid(dot) : QString();
        EXPECT_EQ(IsAviFileExt(ext), c.avi) << c.name;
        EXPECT_EQ(IsMediaFile(name), c.media) << c.name;
    }
    // Surrounding blanks are ignored, and an empty extension is not an AVI one.
    EXPECT_TRUE(IsAviFileExt(" divx "));
    EXPECT_FALSE(IsAviFileExt(""));
    EXPECT_EQ(MediaExtensions().size(), 77);
}

} // namespace

// ffprobe's INI reports: the unescape rule, the report reader, the text
// layouts, and the three report runs of the real ffprobe.
#include "media/ffprobe.h"

#include "process/conrun.h"
#include "testenv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

TEST(MediaFFprobeUnescape, PassesInTheirOrder)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(x\:y)", "x:y"},
        {R"(it\'s)", "it's"},
        {R"(say \"hi\")", "say \"hi\""},
        {R"(why\?)", "why?"},
        {R"(a\nb)", "a\r\nb"},
        {R"(a\rb)", "a\r\nb"},
        {R"(c:\\dir)", "c:\\dir"},
        // The fifth pass sees the n behind an escaped backslash first.
        {R"(a\\nb)", "a\\\r\nb"},
        {R"(x\=y\t)", R"(x\=y\t)"}, // other sequences stay
        {R"(\\\\)", R"(\\)"},
    };
    // Streaming the input after the check names the failing case in the message.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UnescapeFFprobeIni(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Lines before the first section header add no pairs. Spaces around key and value are trimmed, so
// "Format_Name = matroska,webm " gives the third pair. Unescaping turns a\\nb into a\, CRLF and b,
// which is why a continuation line appears. In COMMENT only \: is unescaped, and the plain quotes
// stay.
TEST(MediaFFprobeParse, FormatSectionsDuplicatesAndContinuationLines)
{
    // As ffprobe 5.1 prints it (with its banner-less listing before the report).
    const QStringList out = {
        "Input #0, matroska,webm, from 't.mka':",
        "  Duration: 00:00:01.00, start: 0.000000, bitrate: 48 kb/s",
        "# ffprobe output",
        "",
        "[format]",
        "filename=t.mka",
        "nb_streams=1",
        "Format_Name = matroska,webm ",
        "nb_streams=7",
        "",
        "[format.tags]",
        R"(title=a\\nb)",
        R"(COMMENT=x\=y\:z "q")",
    };
    TFFFormat f;
    f.ParseIniString(PrepareFFprobeReport(out));
    ASSERT_EQ(f.FFormatInfo.size(), 4);
    EXPECT_EQ(f.FFormatInfo[2], TFFPair("Format_Name", "matroska,webm"));
    // A repeated key: two pairs, both with the first value.
    EXPECT_EQ(f.FFormatInfo[3], TFFPair("nb_streams", "1"));
    // "a\" then the continuation line "b", which adds no pair.
    ASSERT_EQ(f.FFormatTags.size(), 2);
    EXPECT_EQ(f.FFormatTags[0], TFFPair("title", "a\\"));
    EXPECT_EQ(f.FFormatTags[1], TFFPair("COMMENT", R"(x\=y:z "q")"));

    // Text with no section header leaves both lists empty, so a new parse replaces what an earlier
    // parse stored.
    f.ParseIniString("ffprobe: t.mka: No such file or directory");
    EXPECT_TRUE(f.FFormatInfo.isEmpty());
    EXPECT_TRUE(f.FFormatTags.isEmpty());
}

TEST(MediaFFprobeParse, StreamsAreNumberedInDecimalAndStopAtAGap)
{
    QString report;
    for (int i = 0; i < 12; ++i)
        report += QString("[streams.stream.%1]\nindex=%1\n[STREAMS.STREAM.%1.TAGS]\nlanguage=eng\n").arg(i);
    report += "[streams.stream.1.disposition]\ndefault=1\n";
    TFFStreams s;
    s.ParseIniString(report);
    ASSERT_EQ(s.FItems.size(), 12u);
    EXPECT_EQ(s.FItems[11].FStreamInfo.value(0), TFFPair("index", "11"));
    EXPECT_EQ(s.FItems[11].FStreamTags.value(0), TFFPair("language", "eng"));
    EXPECT_EQ(s.FItems[1].FStreamDisposition.size(), 1);
    EXPECT_TRUE(s.FItems[0].FStreamDisposition.isEmpty());

    TFFStreams gap;
    gap.ParseIniString("[streams.stream.0]\na=1\n[streams.stream.1]\na=1\n[streams.stream.2]\na=1\n"
                       "[streams.stream.4]\na=1\n");
    // Stream 3 is missing, so stream 4 is not read.
    EXPECT_EQ(gap.FItems.size(), 3u);

    QString many;
    for (int i = 0; i < 250; ++i)
        many += QString("[chapters.chapter.%1]\nid=%1\n").arg(i);
    TFFChapters c;
    c.ParseIniString(many);
    // Of 250 chapters, 201 are kept (numbers 0 to 200).
    EXPECT_EQ(c.FItems.size(), 201u);
}

// The indent passed in is repeated for each level. Stream and chapter headers use one copy, INFO
// and TAGS headers two, and pairs four. Items are numbered from 1, and a blank line closes each
// stream or chapter.
TEST(MediaFFprobeText, Layouts)
{
    TFFStreams empty;
    EXPECT_EQ(empty.AsText("  "), "STREAMS (0) \r\n");

    TFFFormat f;
    f.FFormatInfo = {{"format_name", "avi"}};
    f.FFormatTags = {{"encoder", "Lavf"}};
    EXPECT_EQ(f.AsText("  "),
              "FORMAT\r\n  FORMAT INFO\r\n    format_name=avi\r\n  FORMAT TAGS\r\n    encoder=Lavf\r\n");

    TFFStreams s;
    TFFStream st;
    st.FStreamInfo = {{"index", "0"}};
    st.FStreamTags = {{"language", "eng"}};
    s.FItems = {st};
    EXPECT_EQ(s.AsText("  "), "STREAMS (1) \r\n"
                              "  STREAM 1\r\n"
                              "    STREAM INFO\r\n"
                              "        index=0\r\n"
                              "    STREAM TAGS\r\n"
                              "        language=eng\r\n"
                              "\r\n");

    TFFChapters c;
    TFFChapter ch;
    ch.FChapterInfo = {{"id", "1"}};
    ch.FChapterTags = {{"title", "One"}};
    c.FItems = {ch};
    EXPECT_EQ(c.AsText("-"), "CHAPTERS (1) \r\n-CHAPTER 1\r\n--CHAPTER INFO\r\n----id=1\r\n--CHAPTER TAGS\r\n"
                             "----title=One\r\n\r\n");

    TFFProbe p;
    // Format and streams are divided by a blank line, and with no chapters no CHAPTERS block
    // appears.
    EXPECT_EQ(p.AsText("  "), "FORMAT\r\n\r\nSTREAMS (0) \r\n");
}

// ---- the real ffprobe ----------------------------------------------------------------------------

class MediaFFprobeRun : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp skips the test body as well.
    void SetUp() override
    {
        ffprobe = testenv::ToolOnPath("ffprobe");
        if (ffprobe.isEmpty())
            GTEST_SKIP() << "ffprobe not installed";
    }
    TProcessState state;
    QString ffprobe;
};

TEST_F(MediaFFprobeRun, ReadsFormatStreamsAndChapters)
{
    const QString mkv = testenv::SharedMedia("mkv_chapters");
    ASSERT_FALSE(mkv.isEmpty());
    TFFProbe p(ConsoleToolReader(state));
    ASSERT_TRUE(p.ReadFile(ffprobe, mkv));
    EXPECT_EQ(p.FileName(), mkv);
    EXPECT_TRUE(p.Format().FFormatInfo.contains(TFFPair("nb_streams", "2")));
    ASSERT_EQ(p.Streams().FItems.size(), 2u);
    EXPECT_TRUE(p.Streams().FItems[1].FStreamInfo.contains(TFFPair("codec_type", "audio")));
    ASSERT_EQ(p.Chapters().FItems.size(), 3u);
    EXPECT_TRUE(p.Chapters().FItems[2].FChapterTags.contains(TFFPair("title", "Chapter 3")));
    const QString text = p.AsText("  ");
    // Stream index 0 is printed as STREAM 1, and its pairs are nested under the probe's text
    // layout.
    EXPECT_TRUE(text.contains("\r\nSTREAMS (2) \r\n  STREAM 1\r\n    STREAM INFO\r\n        index=0\r\n"));
    EXPECT_TRUE(text.contains("\r\n\r\nCHAPTERS (3) \r\n"));
}

// Each name holds something a shell or an argument splitter could change: a blank, quotes, $,
// backticks, a leading dash, non-ASCII letters or a trailing backslash. The name ffprobe reports
// must equal the path passed in, so quoting must carry every name unchanged. Only the format
// report runs.
TEST_F(MediaFFprobeRun, AwkwardFileNamesReachTheTool)
{
    const QString avi = testenv::SharedMedia("avi_mp3");
    ASSERT_FALSE(avi.isEmpty());
    testenv::TempDir dir;
    const char* names[] = {"with blank.avi", "double\"quote.avi", "single'quote.avi", "dollar$HOME.avi",
                           "back`tick`.avi", "-leading.avi",      "Grüße ñ 日本.avi", "trailing\\.avi"};
    for (const char* n : names) {
        const QString target = dir.file(QString::fromUtf8(n));
        ASSERT_TRUE(QFile::copy(avi, target)) << n;
        TFFProbe p(ConsoleToolReader(state));
        p.SetReadStreamsInfo(false);
        p.SetReadChapters(false);
        ASSERT_TRUE(p.ReadFile(ffprobe, target));
        EXPECT_TRUE(p.Format().FFormatInfo.contains(TFFPair("filename", target))) << n;
    }
}

// The lambda stands in for the tool and counts its calls. ReadFile returns false without a run
// when the media file or the tool path does not exist. With all three reports switched off it
// returns true and still runs nothing.
TEST_F(MediaFFprobeRun, MissingFilesAndSwitchedOffReports)
{
    int runs = 0;
    TFFProbe counting([&](const QString&, const QString&) {
        ++runs;
        return QStringList();
    });
    const QString avi = testenv::SharedMedia("avi_mp3");
    EXPECT_FALSE(counting.ReadFile(ffprobe, "/nonexistent/x.avi"));
    EXPECT_FALSE(counting.ReadFile("/nonexistent/ffprobe", avi));
    EXPECT_EQ(runs, 0);
    counting.SetReadFormatInfo(false);
    counting.SetReadStreamsInfo(false);
    counting.SetReadChapters(false);
    EXPECT_TRUE(counting.ReadFile(ffprobe, avi));
    EXPECT_EQ(runs, 0);

    // A file ffprobe cannot read: true, with an empty model.
    TFFProbe p(ConsoleToolReader(state));
    EXPECT_TRUE(p.ReadFile(ffprobe, testenv::SharedMedia("text_avi")));
    EXPECT_TRUE(p.Format().FFormatInfo.isEmpty());
    EXPECT_TRUE(p.Streams().FItems.empty());
}

} // namespace

// Time left: the smoothing of ffmpeg's speed, the batch figure, and the
// whole road from a stand-in ffmpeg's progress lines to the progress view and
// the console's live line.
#include "batch_testkit.h"

#include "appcore/startup.h"
#include "convert/estimate.h"

#include <cstdio>

using namespace varnello;
using namespace batchkit;

namespace {

TEST(TimeEstimate, SpeedTextAndTimeText)
{
    EXPECT_EQ(SpeedFactor("42.1x"), 42.1);
    EXPECT_EQ(SpeedFactor(" 1,5x"), 1.5);
    EXPECT_FALSE(SpeedFactor("N/A"));
    EXPECT_FALSE(SpeedFactor("0x"));
    const std::pair<qint64, const char*> times[] = {
        {-1, ""}, {0, "0:00"}, {7, "0:07"}, {724, "12:04"}, {3723, "1:02:03"}};
    for (const auto& [sec, text] : times)
        EXPECT_EQ(TimeLeftText(sec), text) << sec;
}

TEST(TimeEstimate, SettlesWithinSecondsAndDoesNotJump)
{
    TTimeEstimate e;
    EXPECT_EQ(e.SecondsLeft(), -1);
    // 2x for five seconds of wall time, a line every half second.
    qint64 now = 0;
    double done = 0;
    for (int i = 0; i < 10; ++i, now += 500, done += 1.0)
        e.Update(done, 100, 2.0, now);
    EXPECT_DOUBLE_EQ(e.Speed(), 2.0);
    EXPECT_EQ(e.SecondsLeft(), qint64(std::ceil((100 - 9.0) / 2.0)));
    // One wild line moves the figure only a little.
    e.Update(done, 100, 20.0, now);
    EXPECT_LT(e.Speed(), 6.0);
    // A lasting change shows within a few seconds.
    for (int i = 0; i < 12; ++i, now += 500, done += 2.0)
        e.Update(done, 100, 4.0, now);
    EXPECT_NEAR(e.Speed(), 4.0, 0.2);
    // Without speed= the progress made in wall time gives the speed.
    TTimeEstimate f;
    for (int i = 0; i <= 8; ++i)
        f.Update(i * 1.5, 60, std::nullopt, i * 500);
    EXPECT_NEAR(f.Speed(), 3.0, 0.01);
    EXPECT_EQ(f.SecondsLeft(), 16); // (60 - 12) / 3
}

TEST(TimeEstimate, WholeBatch)
{
    struct Case {
        double runningLeft, runningSpeed;
        int running;
        double waitingSec;
        int waitingRows, slotCount;
        qint64 expected;
    };
    const Case cases[] = {
        {0, 0, 0, 100, 2, 2, -1},  // nothing runs yet
        {50, 2, 1, 0, 0, 1, 25},   // the last file
        {50, 2, 1, 100, 2, 1, 75}, // one at a time
        {60, 4, 2, 120, 2, 2, 45}, // two at a time: (60 + 120) / (2 * 2)
        {20, 3, 1, 0, 0, 4, 7},    // a lone file does not go faster for free slots
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchSecondsLeft(c.runningLeft, c.runningSpeed, c.running, c.waitingSec, c.waitingRows, c.slotCount),
                  c.expected);
}

// Records what a window with room for it would show.
struct EstimateScreen {
    std::vector<std::pair<int, TJobProgressLine>> jobLines;
    std::vector<std::pair<int, qint64>> overall;
};

TEST_F(BatchFixture, EstimateFromAStandInFFmpeg)
{
    EstimateScreen view;
    TBatchDriver d(ctx, *list, log);
    d.Watch = [&view](TBatchRun& run) {
        QObject::connect(&run, &TBatchRun::rowProgress, [&view](int slot, const TJobProgressLine& line) {
            if (line.FileNumber > 0)
                view.jobLines.push_back({slot, line});
        });
        QObject::connect(&run, &TBatchRun::progressChanged, [&view](const TBatchProgress& p) {
            view.overall.push_back({p.Percent, p.SecondsLeft});
        });
    };
    d.RowWaitMs = 0;
    d.Analyzer = [](TVideoFileInfo& info, const QString&) { info.Seconds = 100; };
    // Progress at 2x: a line every 0.2 s, 10 s of media apart (the stand-in does not
    // really keep time; the speed= of each line is what counts).
    QByteArray body = "for a; do out=\"$a\"; done\n";
    for (int t = 10; t <= 80; t += 10)
        body +=
            QStringLiteral("printf 'size=  %1kB time=00:%2:%3.00 bitrate= 128.0kbits/s speed=2.00x\\r'; sleep 0.2\n")
                .arg(t * 16)
                .arg(t / 60, 2, 10, QLatin1Char('0'))
                .arg(t % 60, 2, 10, QLatin1Char('0'))
                .toLatin1();
    body += "printf 'data' > \"$out\"\n";
    ctx.AppParams.ffmpeg = testenv::WriteScript(tmp, "ffmpeg", body);
    Add(Copy("avi_mp3", "in.avi"));
    const TBatchResult r = d.actConvertExecute({settings.Encoder, settings.Output, settings.Tags, fields});
    EXPECT_EQ(r.Converted, 1) << qPrintable(log.Text());
    ASSERT_GE(view.jobLines.size(), 8u);
    const TJobProgressLine& last = view.jobLines.back().second;
    EXPECT_EQ(view.jobLines.back().first, 0);
    EXPECT_EQ(last.FileNumber, 1);
    EXPECT_EQ(last.Percent, 80);
    EXPECT_EQ(last.Time, "00:01:20.00 / 00:01:40");
    EXPECT_EQ(last.Speed, "2.00x");
    EXPECT_EQ(last.SecondsLeft, 10); // (100 - 80) / 2
    ASSERT_FALSE(view.overall.empty());
    const auto it = std::find_if(view.overall.rbegin(), view.overall.rend(), [](auto& o) { return o.second >= 0; });
    ASSERT_NE(it, view.overall.rend());
    EXPECT_EQ(it->first, 80);
    EXPECT_EQ(it->second, 10);
}

TEST(ConsoleBatchView, ElapsedTimeAndTheLiveLine)
{
    TBatchRowReport r;
    r.FileNumber = 2;
    r.FileCount = 3;
    r.Input = "/in/b.avi";
    r.Output = "/out/b.mp3";
    EXPECT_EQ(TConsoleBatchView::RowLine(r), "[2/3] /in/b.avi -> /out/b.mp3: OK");
    r.ElapsedMs = 42400;
    EXPECT_EQ(TConsoleBatchView::RowLine(r), "[2/3] /in/b.avi -> /out/b.mp3: OK (0:42)");
    EXPECT_EQ(TConsoleBatchView::LiveLine(37, 75), "37 %, 1:15 left");
    EXPECT_EQ(TConsoleBatchView::LiveLine(5, -1), "5 %");

    for (const bool live : {false, true}) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        {
            TConsoleBatchView view(out, err, live);
            view.SetOverallProgress(37, 75);
            view.RowFinished(r);
        }
        auto text = [](std::FILE* f) {
            std::rewind(f);
            QByteArray b(4096, '\0');
            b.resize(qsizetype(std::fread(b.data(), 1, size_t(b.size()), f)));
            return b;
        };
        const QByteArray e = text(err);
        EXPECT_EQ(text(out), "[2/3] /in/b.avi -> /out/b.mp3: OK (0:42)\n");
        if (live) {
            EXPECT_EQ(e, "\r37 %, 1:15 left\033[K\r\033[K");
        } else {
            EXPECT_TRUE(e.isEmpty()) << e.constData();
        }
        std::fclose(out);
        std::fclose(err);
    }
}

} // namespace

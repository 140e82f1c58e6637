// The progress display under a chatty tool: lines go into the log one by
// one, exactly as the runner adds them, and the batch's handler (the scan of
// the log and the display it fills) runs after each, as during a conversion.
// Most lines are warnings that stay in the log; every tenth is the progress line, which ffmpeg
// rewrites in place. The time per line must not grow with the log.
//
//   varnello_monitor_bench [lines]     (default 1000000)
//
// For comparison it also times the whole-log scan (what the handler did
// before it remembered where its last scan ended) on a small prefix.
#include "convert/batchview.h"
#include "lang/appstrings.h"
#include "process/monitor.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace varnello;

namespace {

QString LineFor(qint64 i)
{
    if (i % 10 == 9) {
        const qint64 s = i / 1000;
        return QStringLiteral("size=  %1kB time=%2:%3:%4.00 bitrate= 128.0kbits/s speed=40x")
            .arg(i)
            .arg(s / 3600, 2, 10, QLatin1Char('0'))
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("[mp3 @ 0x55d0c0] Header missing in packet %1").arg(i);
}

// Feeds count lines and returns the milliseconds taken; with wholeScan the
// handler's scan is replaced by a scan of the whole log per line.
double Feed(qint64 count, bool wholeScan)
{
    const TAppStrings strings;
    TBatchDisplay display;
    TProgressScanner scanner;
    const int durationSec = int(count / 1000 + 1);
    QStringList log;
    QElapsedTimer clock;
    clock.start();
    bool lastWasProgress = false;
    for (qint64 i = 0; i < count; ++i) {
        const QString line = LineFor(i);
        const bool progress = i % 10 == 9;
        if (progress && lastWasProgress)
            log.last() = line;
        else
            log.append(line);
        lastWasProgress = progress;
        if (wholeScan)
            (void)ScanProgress(log);
        else
            ShowJobProgress(display, scanner.Scan(log), strings, durationSec, 1, 1);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 count = argc > 1 ? std::atoll(argv[1]) : 1000000;
    for (const qint64 n : {count / 100, count / 10, count}) {
        const double ms = Feed(n, false);
        std::printf("monitor, %9lld lines: %9.1f ms total, %6.3f us per line\n", static_cast<long long>(n), ms,
                    ms * 1000.0 / double(n));
    }
    for (const qint64 n : {qint64(2500), qint64(10000)}) {
        const double ms = Feed(n, true);
        std::printf("whole-log scan per line, %6lld lines: %9.1f ms total, %6.3f us per line\n",
                    static_cast<long long>(n), ms, ms * 1000.0 / double(n));
    }
    return 0;
}

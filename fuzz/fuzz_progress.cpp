// The encoder's progress lines: the monitor's scan of a growing log must say
// what a fresh scan of the whole log says, whatever the lines; the known-
// message filter takes any line.
#include "fuzzinput.h"
#include "process/monitor.h"

using namespace varnello;

namespace {
bool Same(const TProgressInfo& a, const TProgressInfo& b)
{
    return a.Found == b.Found && a.Time == b.Time && a.Size == b.Size && a.Bitrate == b.Bitrate &&
           a.Speed == b.Speed && a.Seconds == b.Seconds && a.Stop == b.Stop;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    QStringList log;
    TProgressScanner scanner;
    int steps = 0;
    while (!in.empty() && ++steps < 200) {
        // The runner appends lines and rewrites the last; the batch clears
        // the log and removes known messages from it.
        const uint8_t op = in.byte();
        const QString line = in.text('\n');
        switch (op % 8) {
        case 0:
            if (!log.isEmpty()) {
                log.last() = line;
                break;
            }
            [[fallthrough]];
        default:
            log.append(line);
            break;
        case 6:
            log.clear();
            break;
        case 7:
            RemoveKnownMessages(log);
            break;
        }
        (void)IsKnownMessage(line);
        const TProgressInfo watched = scanner.Scan(log);
        const TProgressInfo fresh = ScanProgress(log);
        fuzz::Check(Same(watched, fresh), "the watched scan equals a fresh scan", log.join(u'|'));
        (void)ProgressPercent(fresh.Seconds, qint64(op) * 37 - 100);
    }
    return 0;
}

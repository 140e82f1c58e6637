#include "media/toolrun.h"

#include "process/conrun.h"

#include <algorithm>

#include <csignal>

namespace varnello {

TToolOutputReader ConsoleToolReader(TProcessState& state)
{
    return [&state](const QString& exePath, const QString& params) {
        QStringList lines;
        RunConsoleProcess(state, exePath, params, &lines);
        return lines;
    };
}

namespace {

// Kills the call's own tool once the caller gives up on it.
class TCancelWatch : public IConsoleLineHandler {
public:
    TCancelWatch(TProcessState& state, const std::atomic<bool>& cancel) : state_(state), cancel_(cancel) {}
    void conev(quint32, const QString&) override { Check(); }
    void Idle() override { Check(); }

private:
    void Check()
    {
        if (cancel_.load(std::memory_order_relaxed))
            TerminateCurrentChild(state_);
    }
    TProcessState& state_;
    const std::atomic<bool>& cancel_;
};

} // namespace

TToolOutputReader CancellableToolReader(const std::atomic<bool>& cancel)
{
    return [&cancel](const QString& exePath, const QString& params) {
        TProcessState state;
        TCancelWatch watch(state, cancel);
        state.LineHandler = &watch;
        QStringList lines;
        if (!cancel.load(std::memory_order_relaxed))
            RunConsoleProcess(state, exePath, params, &lines);
        return lines;
    };
}

} // namespace varnello

/*
 * Builds tool readers over the console runner: one shares the caller's process state, the other
 * gives each call a fresh state that watches the cancel flag.
 */
#include "media/toolrun.h"

#include "process/conrun.h"

namespace varnello {

TToolOutputReader ConsoleToolReader(TProcessState& state)
{
    return [&state](const QString& exePath, const QString& params) {
        QStringList lines;
        RunConsoleProcess(state, exePath, params, &lines);
        return lines;
    };
}

TToolOutputReader CancellableToolReader(const std::atomic<bool>& cancel)
{
    return [&cancel](const QString& exePath, const QString& params) {
        TProcessState state;
        state.StopRequest = &cancel;
        QStringList lines;
        // A cancel flag that is already set skips the launch, and the call returns no lines.
        if (!cancel.load(std::memory_order_relaxed))
            RunConsoleProcess(state, exePath, params, &lines);
        return lines;
    };
}

} // namespace varnello

// How the media readers run a console tool: one call that hands back every
// line the tool printed. The program passes the console runner; tests can
// pass a function that returns captured lines.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace varnello {

struct TProcessState;

using TToolOutputReader = std::function<QStringList(const QString& exePath, const QString& params)>;

// A reader over RunConsoleProcess (working directory: the program's directory).
// The state must outlive the returned function.
TToolOutputReader ConsoleToolReader(TProcessState& state);

// A reader for any thread: each call runs its tool with a process state of
// its own, and kills it once cancel turns true. cancel must outlive the
// returned function.
TToolOutputReader CancellableToolReader(const std::atomic<bool>& cancel);

} // namespace varnello

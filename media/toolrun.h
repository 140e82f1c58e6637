// How the media readers run a console tool: one call that hands back every
// line the tool printed. The program passes the console runner; tests can
// pass a function that returns captured lines.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace varnello {

struct TProcessState;
class TConsoleProcess;

using TToolOutputReader = std::function<QStringList(const QString& exePath, const QString& params)>;

// A reader over RunConsoleProcess (working directory: the program's directory).
// The state must outlive the returned function.
TToolOutputReader ConsoleToolReader(TProcessState& state);

// A reader for any thread: each call runs its tool with a process state of
// its own, and kills it once cancel turns true. cancel must outlive the
// returned function.
TToolOutputReader CancellableToolReader(const std::atomic<bool>& cancel);

// Tool runs started before anyone asks for their output, so that several run
// at once: a batch of parallel conversions starts the input listings of its
// first rows together instead of one after the other. Run hands back the
// output of the run started with the same tool and parameters (waiting for
// it as the console runner waits), and runs any other command then and there.
// Runs nobody asked for are stopped by Clear and the destructor.
//
// Runs can be handed over: the console start-up begins the first files'
// listings while the list still analyses its files, and the batch takes them
// over. A Start for a command that a handed-over run already answers starts
// nothing new.
class TToolReadAhead {
public:
    explicit TToolReadAhead(TProcessState& state);
    ~TToolReadAhead();
    TToolReadAhead(const TToolReadAhead&) = delete;
    TToolReadAhead& operator=(const TToolReadAhead&) = delete;

    void Start(const QString& exePath, const QString& params);
    // Moves the other read-ahead's runs here, still waiting to be asked for.
    void TakeOver(TToolReadAhead& other);
    QStringList Run(const QString& exePath, const QString& params);
    // A reader over Run; this object must outlive it.
    TToolOutputReader Reader();
    void Clear();

private:
    struct TAheadRun;
    // The run of that command (only one handed over and not yet claimed, if
    // handedOverOnly), or runs_.end().
    std::vector<std::unique_ptr<TAheadRun>>::iterator Find(const QString& exePath, const QString& params,
                                                           bool handedOverOnly);
    TProcessState& state_;
    std::vector<std::unique_ptr<TAheadRun>> runs_;
};

} // namespace varnello

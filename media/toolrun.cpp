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

struct TToolReadAhead::TAheadRun {
    QString ExePath;
    QString Params;
    QStringList Lines;
    TConsoleProcess Process{&Lines, nullptr};
    bool HandedOver = false; // started elsewhere; no Start here has claimed it
};

TToolReadAhead::TToolReadAhead(TProcessState& state) : state_(state) {}

TToolReadAhead::~TToolReadAhead()
{
    Clear();
}

auto TToolReadAhead::Find(const QString& exePath, const QString& params, bool handedOverOnly)
    -> std::vector<std::unique_ptr<TAheadRun>>::iterator
{
    return std::find_if(runs_.begin(), runs_.end(), [&](const std::unique_ptr<TAheadRun>& r) {
        return (!handedOverOnly || r->HandedOver) && r->ExePath == exePath && r->Params == params;
    });
}

void TToolReadAhead::Start(const QString& exePath, const QString& params)
{
    const auto handedOver = Find(exePath, params, true);
    if (handedOver != runs_.end()) {
        (*handedOver)->HandedOver = false;
        return;
    }
    auto run = std::make_unique<TAheadRun>();
    run->ExePath = exePath;
    run->Params = params;
    // A tool that cannot be started is left to Run, which reports it as usual.
    if (run->Process.Start(exePath, params).Started)
        runs_.push_back(std::move(run));
}

QStringList TToolReadAhead::Run(const QString& exePath, const QString& params)
{
    const auto it = Find(exePath, params, false);
    if (it == runs_.end())
        return ConsoleToolReader(state_)(exePath, params);
    const std::unique_ptr<TAheadRun> run = std::move(*it);
    runs_.erase(it);
    // Its lines reach nobody while it ran ahead; it is waited for like any
    // other run, so an abort meanwhile reaches it.
    WaitForConsoleProcess(state_, run->Process);
    return run->Lines;
}

void TToolReadAhead::TakeOver(TToolReadAhead& other)
{
    for (auto& run : other.runs_) {
        run->HandedOver = true;
        runs_.push_back(std::move(run));
    }
    other.runs_.clear();
}

TToolOutputReader TToolReadAhead::Reader()
{
    return [this](const QString& exePath, const QString& params) { return Run(exePath, params); };
}

void TToolReadAhead::Clear()
{
    for (const auto& run : runs_) {
        const pid_t pid = run->Process.Child().ProcessId;
        if (pid > 0 && !run->Process.TryReap())
            ::kill(-pid, SIGKILL); // the tool leads a process group of its own
        run->Process.Finish();
    }
    runs_.clear();
}

} // namespace varnello

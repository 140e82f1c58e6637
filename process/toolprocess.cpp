/*
 * Runs a console tool without blocking the event loop. Start launches it through the console
 * runner and puts a socket notifier on its output. ReadReady lets the runner read and assemble
 * lines, and the relay turns each one into lineRead. When the output closes, the notifier is
 * dropped and CheckExit polls every few milliseconds until the runner reaps the child or stops
 * waiting; it then flushes and emits finished.
 */
#include "process/toolprocess.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

namespace varnello {

namespace {
// How often a child that has closed its output is asked whether it has exited.
constexpr int kExitPollMs = 5;
} // namespace

class TToolProcess::TLineRelay : public IConsoleLineHandler {
public:
    explicit TLineRelay(TToolProcess& owner) : owner_(owner) {}
    void conev(quint32, const QString& line) override { emit owner_.lineRead(line); }

private:
    TToolProcess& owner_;
};

TToolProcess::TToolProcess(QStringList* outputLog, QObject* parent)
    : QObject(parent), relay_(std::make_unique<TLineRelay>(*this)),
      process_(std::make_unique<TConsoleProcess>(outputLog, relay_.get()))
{
    exitTimer_ = new QTimer(this);
    exitTimer_->setInterval(kExitPollMs);
    connect(exitTimer_, &QTimer::timeout, this, &TToolProcess::CheckExit);
}

TToolProcess::~TToolProcess()
{
    // No more lines to anyone: the relay goes before the process flushes.
    blockSignals(true);
    process_->Finish();
}

TConsoleRunResult TToolProcess::Start(const QString& exePath, const QString& params, const QString& workDir)
{
    const TConsoleRunResult r = process_->Start(exePath, params, workDir);
    if (!r.Started) {
        emit failedToStart(r.ErrorText);
        return r;
    }
    running_ = true;
    notifier_ = new QSocketNotifier(process_->OutputFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TToolProcess::ReadReady);
    return r;
}

TCurrentChild TToolProcess::Child() const
{
    return running_ ? process_->Child() : TCurrentChild{};
}

bool TToolProcess::SendQuit()
{
    return SendToChild(Child(), 'q');
}

bool TToolProcess::Kill()
{
    return KillChild(Child());
}

quint32 TToolProcess::ExitCode() const
{
    return process_->ExitCode();
}

void TToolProcess::ReadReady()
{
    // A slot of lineRead may delete this object.
    const QPointer<TToolProcess> self(this);
    const bool open = process_->ReadOutput();
    if (!self || open)
        return;
    notifier_->setEnabled(false);
    // deleteLater rather than delete, since this runs inside the notifier's own activated signal.
    notifier_->deleteLater();
    notifier_ = nullptr;
    // The child has often exited by the time its output closes, so one check comes at once; the
    // timer takes over only if it still runs.
    CheckExit();
    if (self && running_)
        exitTimer_->start();
}

void TToolProcess::CheckExit()
{
    if (!running_ || !(process_->TryReap() || process_->ExitWaitOver()))
        return;
    exitTimer_->stop();
    const QPointer<TToolProcess> self(this);
    process_->Finish(); // flushes the last partial line
    // Finish may emit lineRead for the flushed line, and a slot of that signal may delete this
    // object, hence the second guard.
    if (!self)
        return;
    running_ = false;
    emit finished(process_->ExitCode());
}

} // namespace varnello

// A console tool run on the event loop: the runner's child (fork/exec, its
// own process group, the same line assembly) watched by a socket notifier
// instead of a read loop. Every assembled line goes into the log (may be
// null) and out through lineRead; once the child has closed its output and
// exited (or still runs 5 s later, exit code 259) finished carries the exit
// code. A tool that cannot be started reports failedToStart with the
// system's reason and nothing else.
//
// The object may be destroyed at any time: a child still running is left to
// be reaped in the background, as the runner does.
#pragma once

#include "process/conrun.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace varnello {

class TToolProcess : public QObject {
    Q_OBJECT
public:
    explicit TToolProcess(QStringList* outputLog = nullptr, QObject* parent = nullptr);
    ~TToolProcess() override;

    // Starts the tool; on failure failedToStart has been emitted and the
    // result says why.
    TConsoleRunResult Start(const QString& exePath, const QString& params, const QString& workDir = QString());
    // Between a successful Start and finished.
    bool Running() const { return running_; }
    // Id and input pipe while the child runs (zero otherwise).
    TCurrentChild Child() const;
    // Asks the tool to quit: "q" at its input, which ffmpeg takes as the end
    // of the run (it finishes the file). False when nothing runs or the
    // child no longer reads.
    bool SendQuit();
    // Kills the tool with everything it started; its end still comes as
    // finished (exit code 128 + 9). False when nothing runs.
    bool Kill();
    quint32 ExitCode() const;

signals:
    void lineRead(const QString& line);
    void finished(quint32 exitCode);
    void failedToStart(const QString& reason);

private:
    class TLineRelay;
    void ReadReady();
    void CheckExit();

    std::unique_ptr<TLineRelay> relay_;
    std::unique_ptr<TConsoleProcess> process_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* exitTimer_ = nullptr;
    bool running_ = false;
};

} // namespace varnello

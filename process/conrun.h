// The console runner: starts one console tool (ffmpeg, ffprobe, ffplay) with
// standard output and error joined into one pipe and standard input on a
// second pipe, cuts the byte stream into console lines (CR returns to the
// start of the line, LF opens a new one; a bare LF, the line break of Linux
// tools, counts as CR LF), keeps them in the caller's log (a bounded tail,
// process/outputtail.h; a line is cut into pieces of kLineBufferSize bytes) and
// calls the line handler after every line. Synchronous: the call returns when
// the child has closed its output (plus at most 5 s for it to exit).
//
// The parameter text stays one text, as the program shows and saves it; it is
// split into arguments by the Windows command-line rules (SplitCommandLine),
// and QuoteFileName writes a file name so that it survives that split intact.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace varnello {

// The child that is running now. All fields are zero / -1 while no child runs.
struct TCurrentChild {
    pid_t ProcessId = 0;
    int InputWrite = -1; // write end of the child's standard input, -1 when absent

    bool IsRunning() const { return ProcessId != 0; }
};

// Receives every flushed line. `Idle` is called while the child is silent
// (about every 50 ms).
class IConsoleLineHandler {
public:
    virtual ~IConsoleLineHandler() = default;
    virtual void conev(quint32 processId, const QString& outputLine) = 0;
    virtual void Idle() {}
};

// What one synchronous run (RunConsoleProcess) shares with its caller.
struct TProcessState {
    TCurrentChild CurrentChild;                 // the child of RunConsoleProcess
    IConsoleLineHandler* LineHandler = nullptr; // may be null
    // Turned true (from any thread) to give the run up: the runner kills its
    // child, with everything it started, at its next step (after every read,
    // and at least every 50 ms while the child is silent or exiting), so a
    // tool that writes without end is stopped as promptly as a silent one.
    const std::atomic<bool>* StopRequest = nullptr;
};

// Outcome of one run. When the tool could not be started, Started is false and
// SystemError / ErrorText carry the system's code and message (naming the path).
struct TConsoleRunResult {
    bool Started = false;
    quint32 ExitCode = 0; // 259 when the child still ran 5 s after closing its output;
                          // 128 + signal when a signal ended it
    int SystemError = 0;
    QString ErrorText;
};

inline constexpr quint32 kStillActiveExitCode = 259;
inline constexpr int kLineBufferSize = 20480;

class TLineAssembler;

// One child whose output the caller reads when it likes: the runner below
// waits for one such child, the batch keeps several of them going and polls
// their output descriptors together. Every line goes into the log (may be
// null) and then to the handler (may be null) with the child's id; the handler's
// Idle is never called from here.
class TConsoleProcess {
public:
    TConsoleProcess(QStringList* outputLog, IConsoleLineHandler* handler);
    ~TConsoleProcess(); // Finish()
    TConsoleProcess(const TConsoleProcess&) = delete;
    TConsoleProcess& operator=(const TConsoleProcess&) = delete;

    // Starts the tool; the result tells why when it could not be started.
    TConsoleRunResult Start(const QString& exePath, const QString& params, const QString& workDir = QString());
    // The read end of the child's output, -1 once the child has closed it.
    int OutputFd() const { return outFd_; }
    // Reads what the output holds (once; the descriptor is blocking, so call
    // it when poll says there is something). False once the output is closed.
    bool ReadOutput();
    // Gives up reading (the output counts as closed from now on).
    void CloseOutput();
    // After the output closed: true once the child has exited (non-blocking).
    bool TryReap();
    // True when the child still runs 5 s after closing its output.
    bool ExitWaitOver() const;
    // Ends the run: the last partial line is flushed, a child that has not
    // exited yet is reaped in the background (exit code 259). Idempotent.
    void Finish();
    bool Finished() const { return finished_; }
    quint32 ExitCode() const { return exitCode_; }
    // Id and input pipe while the child runs (zero once finished).
    TCurrentChild Child() const;

private:
    QStringList* log_;
    IConsoleLineHandler* handler_;
    std::unique_ptr<TLineAssembler> lines_;
    pid_t pid_ = 0;
    int outFd_ = -1;
    int inFd_ = -1;
    qint64 drainDeadlineMs_ = 0;
    quint32 exitCode_ = kStillActiveExitCode;
    bool reaped_ = false;
    bool finished_ = false;
};

// Runs exePath with params. outputLog may be null. workDir empty: the program's
// directory. showWindow is kept for the callers' sake (0 hidden, 5 shown).
TConsoleRunResult RunConsoleProcess(TProcessState& state, const QString& exePath, const QString& params,
                                    QStringList* outputLog, const QString& workDir = QString(), quint16 showWindow = 0);

// Waits for a started child as RunConsoleProcess does (it is the current
// child meanwhile; the state's line handler gets Idle calls) and finishes it.
// Returns its exit code.
quint32 WaitForConsoleProcess(TProcessState& state, TConsoleProcess& child);

// Sends one byte (ASCII, below 128) to the child's standard input; false when
// no child runs or it has closed its input (never a SIGPIPE).
bool SendToChild(const TCurrentChild& child, char byte);

// Kills (SIGKILL) the child with everything it started (it leads a process
// group of its own). False when no child runs.
bool KillChild(const TCurrentChild& child);

// Windows command-line splitting (quotes group, \" is a literal quote,
// backslashes before a quote are halved; "" inside quotes is a literal quote and
// the quoted part goes on, as in the C runtime since 2008). Blanks and tabs separate.
QStringList SplitCommandLine(const QString& commandLine);

// Writes a file name in double quotes so that SplitCommandLine gives it back
// unchanged, whatever characters it holds.
QString QuoteFileName(const QString& fileName);

} // namespace varnello

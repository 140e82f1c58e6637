// The console runner: starts one console tool (ffmpeg, ffprobe, ffplay) with
// standard output and error joined into one pipe and standard input on a
// second pipe, cuts the byte stream into console lines (CR returns to the
// start of the line, LF opens a new one; a bare LF, the line break of Linux
// tools, counts as CR LF), keeps them in the caller's log and
// calls the line handler after every line. Synchronous: the call returns when
// the child has closed its output (plus at most 5 s for it to exit).
//
// The parameter text stays one text, as the program shows and saves it; it is
// split into arguments by the Windows command-line rules (SplitCommandLine),
// and QuoteFileName writes a file name so that it survives that split intact.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace varnello {

// The child that is running now. All fields are zero / -1 while no child runs.
struct TCurrentChild {
    pid_t ProcessId = 0;
    int InputWrite = -1; // write end of the child's standard input, -1 when absent

    bool IsRunning() const { return ProcessId != 0; }
};

// Receives every flushed line. `Idle` is called while the child is silent
// (about every 50 ms), so the owner can keep a window responsive or enforce
// an abort even when no line arrives.
class IConsoleLineHandler {
public:
    virtual ~IConsoleLineHandler() = default;
    virtual void conev(quint32 processId, const QString& outputLine) = 0;
    virtual void Idle() {}
};

// Program-wide process state: lives in the application context.
struct TProcessState {
    TCurrentChild CurrentChild;
    IConsoleLineHandler* LineHandler = nullptr; // may be null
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

// Runs exePath with params. outputLog may be null. workDir empty: the program's
// directory. showWindow is kept for the callers' sake (0 hidden, 5 shown).
TConsoleRunResult RunConsoleProcess(TProcessState& state, const QString& exePath, const QString& params,
                                    QStringList* outputLog, const QString& workDir = QString(), quint16 showWindow = 0);

// Sends one character (below 128) to the running child's standard input.
bool WriteToChildInput(TProcessState& state, const QString& text);

// Terminates (SIGKILL) every direct child of this process whose executable is appPath
// (a relative appPath counts from the current directory; links are resolved and the
// names compared exactly, as Linux file names are case-sensitive).
bool TerminateApp(const QString& appPath);

// Kills (SIGKILL) the running child and everything it started (it leads a
// process group of its own). False when no child runs.
bool TerminateCurrentChild(const TProcessState& state);

// Windows command-line splitting (quotes group, \" is a literal quote,
// backslashes before a quote are halved; "" inside quotes is a literal quote and
// the quoted part goes on, as in the C runtime since 2008). Blanks and tabs separate.
QStringList SplitCommandLine(const QString& commandLine);

// Writes a file name in double quotes so that SplitCommandLine gives it back
// unchanged, whatever characters it holds.
QString QuoteFileName(const QString& fileName);

} // namespace varnello

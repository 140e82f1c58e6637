// The console runner on POSIX. Tools are started with fork and execve, never
// through a shell: the parameter text is cut into argv by the Windows
// command-line rules, so a file name can only ever become one argument.
//
// Platform choices:
// - stdout and stderr share one pipe, stdin is a second pipe; every other
//   descriptor is closed on exec. The child gets a session of its own (no
//   controlling terminal, no terminal signals from us) and default signal
//   dispositions with an empty mask, whatever this program ignores or blocks.
// - The child is killed when this program ends (PR_SET_PDEATHSIG): a tool
//   started here never outlives the program. A program meant to outlive it
//   (the file manager that opens a folder) is not started through here.
// - A failed chdir or exec in the child travels back through a close-on-exec
//   pipe (stage and errno), so the caller sees the real system error instead
//   of an exit code 127.
// - Tools on Windows write every line break as CR LF (their C runtime
//   translates LF in text mode), and the line assembly below is built on that
//   stream: CR flushes, LF opens a new entry. Tools on Linux write a bare LF,
//   so an LF that does not follow a CR is taken as CR LF; without that the
//   whole of an ffprobe report or an input listing would end up as one entry.
// - Lines are decoded as UTF-8 for both the log and the handler (there is no
//   separate 8-bit code page on Linux); invalid bytes become U+FFFD.
// - The output pipe is polled with a 50 ms bound so that the handler's Idle()
//   runs while the child is silent; the same hook runs while waiting for the
//   child to exit. A stop request is looked at after every step, read or not.
// - A child still running 5 s after closing its output is left alone (exit
//   code 259) and handed to a detached thread that reaps it whenever it ends,
//   so no zombie stays behind.
// - ShowWindow has no meaning here: a tool that opens a window (ffplay)
//   does so on its own.
#include "process/conrun.h"

#include "process/outputtail.h"
#include "support/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace varnello {

namespace {

constexpr int kReadBufferSize = kLineBufferSize + 1;
constexpr int kPollIntervalMs = 50;
constexpr int kExitWaitMs = 5000;
constexpr int kOutputPipeSize = 256 * 1024;

// What the child reports through the error pipe before it dies.
struct TChildFailure {
    int Stage; // 1: chdir, 2: exec
    int Error;
};

QString SystemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : fd_(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() { reset(); }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

bool MakePipe(TFd& readEnd, TFd& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

qint64 MonotonicMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Cuts the child's byte stream into console lines. One per run.
} // namespace

class TLineAssembler {
public:
    TLineAssembler(QStringList* log, IConsoleLineHandler* handler, quint32 processId)
        : log_(log), handler_(handler), processId_(processId)
    {
    }

    void Feed(const char* data, qsizetype count)
    {
        const char* p = data;
        const char* end = data + count;
        while (p < end) {
            const char c = *p;
            if (c == '\n') {
                // A console tool built for Windows writes LF as CR LF; ours write a bare LF.
                if (!afterCr_)
                    Flush();
                newLine_ = true;
                afterCr_ = false;
                ++p;
                continue;
            }
            if (c == '\r') {
                Flush();
                afterCr_ = true;
                ++p;
                continue;
            }
            afterCr_ = false;
            // Copy the run of ordinary bytes up to the next CR or LF, or until the line buffer is full.
            const qsizetype room = kLineBufferSize - length_;
            const qsizetype avail = qMin<qsizetype>(room, end - p);
            qsizetype n = 0;
            while (n < avail && p[n] != '\r' && p[n] != '\n')
                ++n;
            std::memcpy(line_ + length_, p, size_t(n));
            length_ += n;
            p += n;
            if (length_ == kLineBufferSize) {
                newLine_ = true;
                Flush();
            }
        }
    }

    // The log is updated before the handler runs: the handler reads the log.
    void Flush()
    {
        line_[length_] = '\0';
        const qsizetype size = qsizetype(::strnlen(line_, size_t(length_)));
        // A rewritten progress line is decoded into the log entry it replaces,
        // so the common case costs no allocation.
        QString text;
        if (log_) {
            const bool added = newLine_ || log_->isEmpty();
            if (added)
                log_->append(QString());
            const qsizetype oldSize = log_->last().size();
            DecodeInto(log_->last(), line_, size);
            text = log_->last();
            // The log keeps a bounded tail, whatever the tool prints.
            if (added)
                tail_.Appended(*log_);
            else
                tail_.LastChanged(*log_, oldSize);
        } else {
            DecodeInto(scratch_, line_, size);
            text = scratch_;
        }
        newLine_ = false;
        length_ = 0;
        if (handler_)
            handler_->conev(processId_, text);
    }

private:
    // UTF-8 into target, reusing its buffer when nobody else holds it.
    static void DecodeInto(QString& target, const char* bytes, qsizetype size)
    {
        target.resize(size);
        char16_t* out = reinterpret_cast<char16_t*>(target.data());
        uchar high = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const uchar b = uchar(bytes[i]);
            high |= b;
            out[i] = b;
        }
        if (high & 0x80)
            target = QString::fromUtf8(bytes, size);
    }

    QStringList* log_;
    IConsoleLineHandler* handler_;
    TOutputTail tail_;
    QString scratch_;
    quint32 processId_;
    char line_[kLineBufferSize + 1];
    qsizetype length_ = 0;
    bool newLine_ = true;
    bool afterCr_ = false;
};

namespace {

[[noreturn]] void ReportChildFailure(int errorPipe, int stage)
{
    const TChildFailure failure{stage, errno};
    [[maybe_unused]] const ssize_t n = ::write(errorPipe, &failure, sizeof failure);
    ::_exit(127);
}

// Resets what a forked child must not inherit from this program. Only
// async-signal-safe calls from here on.
[[noreturn]] void ExecChild(const char* path, char* const* argv, const char* workDir, int inputRead, int outputWrite,
                            int errorPipe, pid_t parent)
{
    ::setsid();
    // The tool dies with this program however the program ends, a SIGKILL
    // included, so no ffmpeg goes on writing under init. The kernel ties this
    // to the thread that forked, not the process: every runner waits for its
    // child on the thread that started it (the event loop's, or the worker's
    // that runs it synchronously). A program already gone by now is not
    // noticed by the kernel any more, hence the check of the parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (::dup2(inputRead, STDIN_FILENO) < 0 || ::dup2(outputWrite, STDOUT_FILENO) < 0 ||
        ::dup2(outputWrite, STDERR_FILENO) < 0)
        ReportChildFailure(errorPipe, 2);
    // When this program started with a standard stream closed, a pipe can land
    // on that very number; dup2 onto itself then keeps the pipe's close-on-exec
    // flag, and the tool would lose that stream. The standard streams stay open.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        ::fcntl(fd, F_SETFD, 0);
    // Everything above the standard streams closes on exec, whoever opened it.
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
        const long maxFd = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (maxFd > 0 && maxFd < 65536 ? maxFd : 65536); ++fd)
            if (fd != errorPipe)
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (::chdir(workDir) != 0)
        ReportChildFailure(errorPipe, 1);
    ::execve(path, argv, environ);
    ReportChildFailure(errorPipe, 2);
}

void ReapInBackground(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

quint32 ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return quint32(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return quint32(128 + WTERMSIG(status));
    return kStillActiveExitCode;
}

} // namespace

TConsoleProcess::TConsoleProcess(QStringList* outputLog, IConsoleLineHandler* handler)
    : log_(outputLog), handler_(handler)
{
}

TConsoleProcess::~TConsoleProcess()
{
    Finish();
}

TConsoleRunResult TConsoleProcess::Start(const QString& exePath, const QString& params, const QString& workDir)
{
    TConsoleRunResult result;
    auto failStart = [&](int error, const QString& text) {
        result.Started = false;
        result.SystemError = error;
        result.ErrorText = text + ": " + SystemMessage(error);
        return result;
    };
    if (pid_ != 0)
        return failStart(EBUSY, QString("Cannot start \"%1\"").arg(exePath));

    QString dir = workDir;
    if (dir.isEmpty())
        dir = ProgramDir();
    if (dir.isEmpty())
        dir = "/";

    // A relative tool path means the same file it means to us, not one below the child's directory.
    const QString exe =
        exePath.isEmpty() || exePath.startsWith('/') ? exePath : QDir::current().absoluteFilePath(exePath);

    QStringList args{exePath};
    if (!params.trimmed().isEmpty())
        args += SplitCommandLine(params);

    // Everything the child needs is prepared before fork: it may not allocate.
    const QByteArray exeBytes = QFile::encodeName(exe);
    const QByteArray dirBytes = QFile::encodeName(dir);
    std::vector<QByteArray> argBytes;
    argBytes.reserve(size_t(args.size()));
    for (const QString& a : args)
        argBytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    TFd outRead, outWrite, inRead, inWrite, errRead, errWrite;
    if (!MakePipe(outRead, outWrite) || !MakePipe(inRead, inWrite) || !MakePipe(errRead, errWrite))
        return failStart(errno, QString("Cannot create a pipe for \"%1\"").arg(exePath));
    // A larger output pipe lets a chatty tool run ahead of us instead of
    // waiting for every read; failing to enlarge it changes nothing else.
    ::fcntl(outRead.get(), F_SETPIPE_SZ, kOutputPipeSize);
    // A child that stops reading its input must never block a keystroke.
    ::fcntl(inWrite.get(), F_SETFL, ::fcntl(inWrite.get(), F_GETFL) | O_NONBLOCK);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return failStart(errno, QString("Cannot start \"%1\"").arg(exePath));
    if (pid == 0)
        ExecChild(exeBytes.constData(), argv.data(), dirBytes.constData(), inRead.get(), outWrite.get(), errWrite.get(),
                  parent);

    outWrite.reset();
    inRead.reset();
    errWrite.reset();

    TChildFailure failure{};
    ssize_t got;
    do
        got = ::read(errRead.get(), &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    errRead.reset();
    if (got == ssize_t(sizeof failure)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (failure.Stage == 1)
            return failStart(
                failure.Error,
                QString("Cannot start \"%1\" in the folder \"%2\"").arg(exePath, QDir::toNativeSeparators(dir)));
        return failStart(failure.Error, QString("Cannot start \"%1\"").arg(exePath));
    }

    result.Started = true;
    pid_ = pid;
    outFd_ = outRead.release();
    inFd_ = inWrite.release();
    lines_ = std::make_unique<TLineAssembler>(log_, handler_, quint32(pid));
    return result;
}

TCurrentChild TConsoleProcess::Child() const
{
    TCurrentChild child;
    if (!finished_) {
        child.ProcessId = pid_;
        child.InputWrite = inFd_;
    }
    return child;
}

bool TConsoleProcess::ReadOutput()
{
    if (outFd_ < 0)
        return false;
    char buffer[kReadBufferSize];
    const ssize_t n = ::read(outFd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0) {
        CloseOutput();
        return false;
    }
    lines_->Feed(buffer, n);
    return true;
}

void TConsoleProcess::CloseOutput()
{
    if (outFd_ < 0)
        return;
    ::close(outFd_);
    outFd_ = -1;
    drainDeadlineMs_ = MonotonicMs() + kExitWaitMs;
}

bool TConsoleProcess::TryReap()
{
    if (pid_ == 0 || reaped_)
        return true;
    int status = 0;
    const pid_t w = ::waitpid(pid_, &status, WNOHANG);
    if (w == pid_) {
        exitCode_ = ExitCodeOf(status);
        reaped_ = true;
    } else if (w < 0 && errno != EINTR) {
        reaped_ = true; // someone else reaped it; the code is lost
    }
    return reaped_;
}

bool TConsoleProcess::ExitWaitOver() const
{
    return outFd_ < 0 && MonotonicMs() >= drainDeadlineMs_;
}

void TConsoleProcess::Finish()
{
    if (pid_ == 0 || finished_)
        return;
    CloseOutput();
    if (!TryReap())
        ReapInBackground(pid_);
    if (lines_)
        lines_->Flush();
    if (inFd_ >= 0) {
        ::close(inFd_);
        inFd_ = -1;
    }
    finished_ = true;
}

TConsoleRunResult RunConsoleProcess(TProcessState& state, const QString& exePath, const QString& params,
                                    QStringList* outputLog, const QString& workDir, quint16 showWindow)
{
    Q_UNUSED(showWindow);
    IConsoleLineHandler* handler = state.LineHandler;
    TConsoleProcess child(outputLog, handler);
    TConsoleRunResult result = child.Start(exePath, params, workDir);
    if (!result.Started) {
        state.CurrentChild = TCurrentChild{};
        return result;
    }
    result.ExitCode = WaitForConsoleProcess(state, child);
    return result;
}

quint32 WaitForConsoleProcess(TProcessState& state, TConsoleProcess& child)
{
    IConsoleLineHandler* handler = state.LineHandler;
    state.CurrentChild = child.Child();
    bool killed = false;
    // A stop request kills the child once; its output then closes and it is
    // reaped as any other.
    const auto honourStop = [&] {
        if (killed || !state.StopRequest || !state.StopRequest->load(std::memory_order_relaxed))
            return;
        KillChild(child.Child());
        killed = true;
    };

    while (child.OutputFd() >= 0) {
        honourStop();
        pollfd pfd{child.OutputFd(), POLLIN, 0};
        const int ready = ::poll(&pfd, 1, kPollIntervalMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            child.CloseOutput();
            break;
        }
        if (ready == 0) {
            if (handler)
                handler->Idle();
            continue;
        }
        child.ReadOutput();
    }

    // Draining: the output is closed; give the child up to five seconds to exit.
    qint64 nextIdle = MonotonicMs() + kPollIntervalMs;
    int stepMs = 1;
    while (!child.TryReap() && !child.ExitWaitOver()) {
        honourStop();
        const qint64 now = MonotonicMs();
        if (handler && now >= nextIdle) {
            handler->Idle();
            nextIdle = MonotonicMs() + kPollIntervalMs;
        }
        const timespec pause{0, long(stepMs) * 1000000L};
        ::nanosleep(&pause, nullptr);
        stepMs = qMin(stepMs * 2, kPollIntervalMs);
    }
    child.Finish();

    state.CurrentChild = TCurrentChild{};
    return child.ExitCode();
}

bool SendToChild(const TCurrentChild& child, char byte)
{
    if (!child.IsRunning() || child.InputWrite < 0 || static_cast<unsigned char>(byte) >= 128)
        return false;

    // A child that has closed its input raises SIGPIPE: keep it pending while
    // blocked, then swallow it, so the write just fails.
    sigset_t pipeSet, oldSet;
    ::sigemptyset(&pipeSet);
    ::sigaddset(&pipeSet, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
    sigset_t pendingBefore;
    ::sigpending(&pendingBefore);
    const bool wasPending = ::sigismember(&pendingBefore, SIGPIPE) == 1;

    ssize_t n;
    do
        n = ::write(child.InputWrite, &byte, 1);
    while (n < 0 && errno == EINTR);
    const int writeError = n < 0 ? errno : 0;

    if (writeError == EPIPE && !wasPending) {
        const timespec zero{0, 0};
        while (::sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    return n == 1;
}

bool KillChild(const TCurrentChild& child)
{
    return child.ProcessId > 0 && ::kill(-child.ProcessId, SIGKILL) == 0;
}

QStringList SplitCommandLine(const QString& commandLine)
{
    // The rules of the Windows C runtime (2008 and later) and CommandLineToArgvW
    // for everything after the program name: blanks and tabs separate outside
    // quotes; 2n backslashes before a quote give n backslashes and the quote
    // toggles quoting; 2n+1 give n backslashes and a literal quote; other
    // backslashes are literal; "" inside quotes is a literal quote and quoting
    // goes on.
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    const qsizetype size = commandLine.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = commandLine.at(i);
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg) {
                args.append(current);
                current.clear();
                inArg = false;
            }
            ++i;
            continue;
        }
        inArg = true;
        if (c == '\\') {
            qsizetype count = 0;
            while (i < size && commandLine.at(i) == '\\') {
                ++count;
                ++i;
            }
            if (i < size && commandLine.at(i) == '"') {
                current.append(QString(count / 2, '\\'));
                if (count % 2 == 1) {
                    current.append('"');
                    ++i;
                }
                // An even count leaves the quote to the next round.
            } else {
                current.append(QString(count, '\\'));
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < size && commandLine.at(i + 1) == '"') {
                current.append('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current.append(c);
        ++i;
    }
    if (inArg)
        args.append(current);
    return args;
}

QString QuoteFileName(const QString& fileName)
{
    QString out;
    out.reserve(fileName.size() + 2);
    out.append('"');
    const qsizetype size = fileName.size();
    for (qsizetype i = 0; i < size;) {
        qsizetype backslashes = 0;
        while (i < size && fileName.at(i) == '\\') {
            ++backslashes;
            ++i;
        }
        if (i == size) {
            // Before the closing quote every backslash is doubled.
            out.append(QString(backslashes * 2, '\\'));
            break;
        }
        if (fileName.at(i) == '"') {
            out.append(QString(backslashes * 2 + 1, '\\'));
            out.append('"');
        } else {
            out.append(QString(backslashes, '\\'));
            out.append(fileName.at(i));
        }
        ++i;
    }
    out.append('"');
    return out;
}

} // namespace varnello

// Console runner: line assembly, argument splitting and quoting, exit codes,
// start failures and child control, with tiny fake tools written per test,
// plus runs of the real ffmpeg and ffprobe to pin down the texts we rely on.
#include "media/toolrun.h"
#include "process/conrun.h"
#include "process/outputtail.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace varnello;

namespace {

struct TSeenLine {
    quint32 ProcessId;
    QString Text;
    qsizetype LogSize; // size of the log when the handler ran
    QString LogLast;   // its last entry then
};

// Records every call; optional hooks let a test act from inside the run.
class TRecorder : public IConsoleLineHandler {
public:
    explicit TRecorder(QStringList* log = nullptr) : log_(log) {}
    void conev(quint32 processId, const QString& outputLine) override
    {
        Lines.push_back(
            {processId, outputLine, log_ ? log_->size() : 0, log_ && !log_->isEmpty() ? log_->last() : QString()});
        if (OnLine)
            OnLine(outputLine);
    }
    void Idle() override
    {
        ++IdleCalls;
        if (OnIdle)
            OnIdle();
    }
    std::vector<TSeenLine> Lines;
    int IdleCalls = 0;
    std::function<void(const QString&)> OnLine;
    std::function<void()> OnIdle;

private:
    QStringList* log_;
};

QStringList Texts(const std::vector<TSeenLine>& lines)
{
    QStringList out;
    for (const auto& l : lines)
        out << l.Text;
    return out;
}

} // namespace

TEST(ConRunLines, AssemblesConsoleLinesAsAConsoleShowsThem)
{
    struct Case {
        const char* name;
        QByteArray script;        // sh body printing the output
        QStringList log;          // log at the end
        QStringList handlerTexts; // every text the handler saw, in order
    };
    const QString x20480(20480, 'x');
    const std::vector<Case> cases = {
        {"cr lf pairs", "printf 'a\\r\\nb\\r\\n'", {"a", "b", ""}, {"a", "b", ""}},
        {"progress rewritten in place",
         "printf 'frame=1\\rframe=2\\r\\n'",
         {"frame=2", ""},
         {"frame=1", "frame=2", ""}},
        // A bare LF is the line break of Linux tools: it ends the line like CR LF.
        {"bare line feeds", "printf 'a\\nb\\n'", {"a", "b", ""}, {"a", "b", ""}},
        {"lf then cr lf", "printf 'a\\n\\r\\nb'", {"a", "", "b"}, {"a", "", "b"}},
        {"progress then a bare lf",
         "printf 'frame=1\\rframe=2\\nnext'",
         {"frame=2", "next"},
         {"frame=1", "frame=2", "next"}},
        {"trailing bare cr after a rewrite", "printf 'frame=1\\rframe=2\\r'", {""}, {"frame=1", "frame=2", ""}},
        {"20481 bytes without cr", "head -c 20481 /dev/zero | tr '\\000' x", {"x"}, {x20480, "x"}},
        {"no output at all", "exit 0", {""}, {""}},
    };
    testenv::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tool = testenv::WriteScript(dir, "tool", c.script + "\n");
        QStringList log;
        TRecorder rec(&log);
        TProcessState state;
        state.LineHandler = &rec;
        const TConsoleRunResult r = RunConsoleProcess(state, tool, QString(), &log);
        ASSERT_TRUE(r.Started) << r.ErrorText.toStdString();
        EXPECT_EQ(r.ExitCode, 0u);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(Texts(rec.Lines), c.handlerTexts);
        for (const auto& seen : rec.Lines) {
            // The log is updated before the handler runs.
            EXPECT_EQ(seen.LogLast, seen.Text);
            EXPECT_NE(seen.ProcessId, 0u);
        }
    }
}

TEST(ConRunLines, ProgressRewriteReplacesInsteadOfAdding)
{
    testenv::TempDir dir;
    const QString tool =
        testenv::WriteScript(dir, "tool", "printf 'start\\r\\nframe=1\\rframe=2\\rframe=3\\r\\ndone\\r\\n'\n");
    QStringList log{"earlier entry"}; // the runner never clears the caller's log
    TRecorder rec(&log);
    TProcessState state;
    state.LineHandler = &rec;
    RunConsoleProcess(state, tool, "", &log);
    EXPECT_EQ(log, (QStringList{"earlier entry", "start", "frame=3", "done", ""}));
    ASSERT_EQ(rec.Lines.size(), 6u);
    EXPECT_EQ(rec.Lines[1].LogSize, 3); // frame=1 added as entry 3
    EXPECT_EQ(rec.Lines[2].LogSize, 3); // frame=2 replaced it
}

TEST(ConRunLines, BadOutputGivesTextAndNoCrash)
{
    testenv::TempDir dir;
    {
        SCOPED_TRACE("invalid UTF-8 and a zero byte");
        const QString tool = testenv::WriteScript(dir, "bad", "printf '\\377\\376ok\\r\\nhead\\000tail\\r\\n'\n");
        QStringList log;
        TProcessState state;
        ASSERT_TRUE(RunConsoleProcess(state, tool, "", &log).Started);
        ASSERT_EQ(log.size(), 3);
        EXPECT_TRUE(log[0].endsWith("ok"));
        EXPECT_TRUE(log[0].contains(QChar(0xFFFD)));
        EXPECT_EQ(log[1], "head"); // a line ends at its first zero byte
    }
    {
        SCOPED_TRACE("binary data");
        const QString tool = testenv::WriteScript(dir, "binary", "head -c 300000 /dev/urandom\n");
        QStringList log;
        TRecorder rec(&log);
        TProcessState state;
        state.LineHandler = &rec;
        const TConsoleRunResult r = RunConsoleProcess(state, tool, "", &log);
        EXPECT_TRUE(r.Started);
        EXPECT_EQ(r.ExitCode, 0u);
        for (const QString& l : log)
            EXPECT_LE(l.toUtf8().size(), 3 * kLineBufferSize);
    }
    {
        SCOPED_TRACE("three megabytes without a line break");
        const QString tool = testenv::WriteScript(dir, "long", "head -c 3000000 /dev/zero | tr '\\000' x\n");
        QStringList log;
        TProcessState state;
        ASSERT_TRUE(RunConsoleProcess(state, tool, "", &log).Started);
        // Every full buffer opens an entry; the remainder replaces the last
        // one. The log keeps a bounded tail: its first entry says what went.
        ASSERT_GE(log.size(), 3);
        EXPECT_EQ(log.last().size(), 3000000 % kLineBufferSize);
        EXPECT_EQ(log[1].size(), kLineBufferSize);
        const qsizetype kept = log.size() - 1;
        const qsizetype leftOut = 3000000 / kLineBufferSize - kept;
        EXPECT_GT(leftOut, 0);
        EXPECT_EQ(log.first(), LeftOutNote(leftOut, leftOut * kLineBufferSize));
        qsizetype chars = 0;
        for (const QString& l : log.mid(1))
            chars += l.size();
        EXPECT_LE(chars, kOutputTailChars);
    }
}

// The bounded tail on its own: appended and rewritten entries, a second trim
// that updates its note, and a log someone else cleared meanwhile.
TEST(OutputTail, KeepsTheLastLinesAndSaysWhatWent)
{
    const qsizetype budget = 100;
    QStringList log;
    TOutputTail tail(budget);
    const auto append = [&](const QString& line) {
        log.append(line);
        tail.Appended(log);
    };
    for (int i = 0; i < 10; ++i)
        append(QString(10, QChar('a' + i))); // 100 characters: nothing goes yet
    EXPECT_EQ(log.size(), 10);
    append("k"); // 101: the oldest lines go down to three quarters, the note is added
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), LeftOutNote(tail.LinesLeftOut(), tail.CharsLeftOut()));
    EXPECT_EQ(tail.CharsLeftOut(), tail.LinesLeftOut() * 10);
    EXPECT_EQ(log.last(), "k");
    EXPECT_EQ(log[1], QString(10, QChar(char16_t(u'a' + tail.LinesLeftOut()))));

    // A rewritten last line that grows past the budget trims as well.
    const qint64 before = tail.LinesLeftOut();
    const qsizetype old = log.last().size();
    log.last() = QString(60, 'z');
    tail.LastChanged(log, old);
    EXPECT_GT(tail.LinesLeftOut(), before);
    EXPECT_EQ(log.first(), LeftOutNote(tail.LinesLeftOut(), tail.CharsLeftOut()));
    EXPECT_EQ(log.count(log.first()), 1); // one note, updated in place
    EXPECT_EQ(log.last(), QString(60, 'z'));

    // A cleared log starts again from nothing.
    log.clear();
    append("fresh");
    EXPECT_EQ(log, QStringList{"fresh"});
    EXPECT_EQ(tail.LinesLeftOut(), 0);
}

TEST(ConRunArgs, SplitFollowsTheWindowsRules)
{
    struct Case {
        QString line;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {R"("abc" d e)", {"abc", "d", "e"}},
        {R"(a\\b d"e f"g h)", {R"(a\\b)", "de fg", "h"}},
        {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        {R"(a"b"" c d)", {R"(ab" c d)"}}, // "" inside quotes: a literal quote, quoting goes on
        {"  -y\t-i  x  ", {"-y", "-i", "x"}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"("")", {""}},
        {"   ", {}},
        {"", {}},
        {R"(C:\dir\ "x")", {R"(C:\dir\)", "x"}},
        {R"("unterminated quote)", {"unterminated quote"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line.toStdString();
}

namespace {
const QStringList& AwkwardNames()
{
    static const QStringList names = {
        "",
        " ",
        "plain.avi",
        "with blank.avi",
        "quote\"inside.avi",
        "\"",
        "\"\"",
        "dollar $HOME $(id).avi",
        "back`tick`.avi",
        "new\nline.avi",
        "-leading-dash.avi",
        "-y",
        "Ünïcödé 日本語.mkv",
        "trailing\\",
        "trailing\\\\",
        "back\\\"slash quote",
        "semi;colon & amp | pipe > gt < lt",
        "tab\there",
        "star*?[x]",
        "a\\b\\\\c",
    };
    return names;
}
} // namespace

TEST(ConRunArgs, QuotedNamesRoundTripAndNeverAddArguments)
{
    for (const QString& name : AwkwardNames()) {
        const QString quoted = QuoteFileName(name);
        EXPECT_EQ(SplitCommandLine(quoted), QStringList{name}) << quoted.toStdString();
        EXPECT_EQ(SplitCommandLine("-i " + quoted + " -vn " + quoted), (QStringList{"-i", name, "-vn", name}))
            << quoted.toStdString();
    }
    EXPECT_EQ(QuoteFileName("a\"b"), R"("a\"b")");
    EXPECT_EQ(QuoteFileName("dir\\"), R"("dir\\")");
}

TEST(ConRunArgs, ArgumentsArriveIntactInTheChild)
{
    testenv::TempDir dir;
    const QString argFile = dir.file("args.bin");
    const QString tool = testenv::WriteScript(dir, "printargs",
                                              "printf '%s\\0' \"$#\" \"$@\" > '" + argFile.toUtf8() +
                                                  "'\nprintf 'argv0=%s\\r\\n' \"$0\"\n");
    auto childArgs = [&](const QString& params, QStringList* log) {
        QFile::remove(argFile);
        TProcessState state;
        const TConsoleRunResult r = RunConsoleProcess(state, tool, params, log);
        EXPECT_TRUE(r.Started);
        QFile f(argFile);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList parts = QString::fromUtf8(f.readAll()).split(QChar(0));
        parts.removeLast(); // after the last terminator
        return parts;
    };
    for (const QString& name : AwkwardNames()) {
        SCOPED_TRACE(name.toStdString());
        const QStringList got = childArgs("-i " + QuoteFileName(name) + " tail", nullptr);
        EXPECT_EQ(got, (QStringList{"3", "-i", name, "tail"}));
    }
    {
        SCOPED_TRACE("blank params: the tool alone");
        QStringList log;
        EXPECT_EQ(childArgs(" \t  ", &log), QStringList{"0"});
        EXPECT_EQ(log.value(0), "argv0=" + tool); // the tool path is argv[0], unsplit
    }
}

TEST(ConRunExit, ExitCodesAndSignals)
{
    struct Case {
        QByteArray script;
        quint32 code;
    };
    const std::vector<Case> cases = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -KILL $$", 128 + SIGKILL},
        {"kill -TERM $$", 128 + SIGTERM},
    };
    testenv::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const QString tool = testenv::WriteScript(dir, "tool", "printf 'x\\r'\n" + c.script + "\n");
        TProcessState state;
        const TConsoleRunResult r = RunConsoleProcess(state, tool, "", nullptr);
        EXPECT_TRUE(r.Started);
        EXPECT_EQ(r.ExitCode, c.code);
        EXPECT_FALSE(state.CurrentChild.IsRunning());
    }
}

TEST(ConRunExit, ChildThatClosesItsOutputButKeepsRunningGives259)
{
    testenv::TempDir dir;
    const QString tool = testenv::WriteScript(dir, "linger", "printf 'ready\\r'\nexec >&- 2>&-\nsleep 30\n");
    QStringList log;
    TRecorder rec(&log);
    TProcessState state;
    state.LineHandler = &rec;
    QElapsedTimer timer;
    timer.start();
    const TConsoleRunResult r = RunConsoleProcess(state, tool, "", &log);
    const qint64 elapsed = timer.elapsed();
    ASSERT_FALSE(rec.Lines.empty());
    const pid_t pid = pid_t(rec.Lines.front().ProcessId);
    EXPECT_TRUE(r.Started);
    EXPECT_EQ(r.ExitCode, kStillActiveExitCode);
    EXPECT_GE(elapsed, 4900);
    EXPECT_LT(elapsed, 8000);
    EXPECT_GT(rec.IdleCalls, 50); // the owner stayed responsive while waiting
    EXPECT_EQ(::kill(pid, 0), 0) << "the runner must not kill the child";
    EXPECT_FALSE(state.CurrentChild.IsRunning());
    ::kill(pid, SIGKILL);
    // Reaped once it ends: no zombie stays behind.
    const QString procEntry = QString("/proc/%1").arg(pid);
    QElapsedTimer reap;
    reap.start();
    while (QFileInfo::exists(procEntry) && reap.elapsed() < 3000)
        ::usleep(20000);
    EXPECT_FALSE(QFileInfo::exists(procEntry));
}

TEST(ConRunStart, FailuresCarryTheSystemErrorAndClearTheChild)
{
    testenv::TempDir dir;
    const QString plain = dir.write("not-executable", "#!/bin/sh\nexit 0\n");
    const QString good = testenv::WriteScript(dir, "good", "exit 0\n");
    struct Case {
        const char* name;
        QString exe;
        QString workDir;
        int error;
        QString named; // what the message must name
    };
    const std::vector<Case> cases = {
        {"missing tool", dir.file("no such tool"), QString(), ENOENT, dir.file("no such tool")},
        {"not executable", plain, QString(), EACCES, plain},
        {"missing working folder", good, dir.file("gone"), ENOENT, dir.file("gone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProcessState state;
        state.CurrentChild.ProcessId = 4242; // a stale record must not survive
        QStringList log;
        const TConsoleRunResult r = RunConsoleProcess(state, c.exe, "-x", &log, c.workDir);
        EXPECT_FALSE(r.Started);
        EXPECT_EQ(r.SystemError, c.error);
        EXPECT_TRUE(r.ErrorText.contains(c.named)) << r.ErrorText.toStdString();
        EXPECT_TRUE(r.ErrorText.contains(QString::fromLocal8Bit(std::strerror(c.error)))) << r.ErrorText.toStdString();
        EXPECT_FALSE(state.CurrentChild.IsRunning());
        EXPECT_EQ(state.CurrentChild.InputWrite, -1);
        EXPECT_TRUE(log.isEmpty());
    }
}

TEST(ConRunStart, WorkingFolder)
{
    testenv::TempDir dir;
    const QString tool = testenv::WriteScript(dir, "pwd", "printf '%s\\r\\n' \"$(pwd -P)\"\n");
    const QString sub = dir.mkdir("sub dir");
    struct Case {
        QString workDir;
        QString expected;
    };
    const std::vector<Case> cases = {
        {sub, QFileInfo(sub).canonicalFilePath()},
        {QString(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath()},
    };
    for (const Case& c : cases) {
        QStringList log;
        TProcessState state;
        RunConsoleProcess(state, tool, "", &log, c.workDir);
        EXPECT_EQ(log.value(0), c.expected);
    }
}

TEST(ConRunChild, SendToChildNeedsARunningChild)
{
    TProcessState state;
    EXPECT_FALSE(SendToChild(state.CurrentChild, 'q'));

    testenv::TempDir dir;
    // Reads one byte from its input and prints it; then closes its input and
    // stays a moment so that further writes hit a closed pipe.
    const QString tool = testenv::WriteScript(dir, "reader",
                                              "printf 'ready\\r'\nc=$(dd bs=1 count=1 2>/dev/null)\nprintf 'got=%s\\r' "
                                              "\"$c\"\nexec <&-\nsleep 0.5\nprintf 'end\\r'\n");
    QStringList log;
    TRecorder rec(&log);
    std::vector<bool> writes;
    rec.OnLine = [&](const QString& line) {
        if (line == "ready") {
            EXPECT_TRUE(state.CurrentChild.IsRunning());
            writes.push_back(SendToChild(state.CurrentChild, char(0xE9))); // ASCII only
            writes.push_back(SendToChild(state.CurrentChild, 'q'));
        }
        if (line.startsWith("got=")) {
            ::usleep(100000);
            // The child no longer reads: the write fails instead of ending this program.
            writes.push_back(SendToChild(state.CurrentChild, 'q'));
        }
    };
    state.LineHandler = &rec;
    const TConsoleRunResult r = RunConsoleProcess(state, tool, "", &log);
    EXPECT_EQ(r.ExitCode, 0u);
    EXPECT_EQ(writes, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(Texts(rec.Lines).contains("got=q"));
    EXPECT_FALSE(SendToChild(state.CurrentChild, 'q'));
}

// A child that ignores "q" is killed with everything it started (its
// process group): here a shell whose grandchild holds the output pipe.
TEST(ConRunChild, KillChildEndsTheToolAndWhatItStarted)
{
    const QString params =
        R"(-c "trap '' INT TERM; printf 'frame=1\r'; sleep 600 & while :; do sleep 0.05 </dev/null >/dev/null 2>&1; done")";
    QStringList log;
    TRecorder rec(&log);
    TProcessState state;
    bool sentQ = false, killed = false;
    QElapsedTimer sinceQ;
    rec.OnLine = [&](const QString& line) {
        if (line == "frame=1" && !sentQ) {
            sentQ = SendToChild(state.CurrentChild, 'q');
            sinceQ.start();
        }
    };
    rec.OnIdle = [&] {
        if (sentQ && !killed && sinceQ.elapsed() > 300)
            killed = KillChild(state.CurrentChild);
    };
    state.LineHandler = &rec;
    QElapsedTimer timer;
    timer.start();
    const TConsoleRunResult r = RunConsoleProcess(state, "/bin/sh", params, &log);
    EXPECT_TRUE(sentQ);
    EXPECT_TRUE(killed);
    EXPECT_EQ(r.ExitCode, quint32(128 + SIGKILL));
    EXPECT_LT(timer.elapsed(), 4000);            // the grandchild did not hold the run for 600 s
    EXPECT_FALSE(KillChild(state.CurrentChild)); // nothing left to kill
}

// A stop request ends the run at the next step, whether the tool is silent,
// writes lines, or writes without end and without a line break (then no
// line ever reaches a handler, and the pipe is never quiet).
TEST(ConRunChild, StopRequestEndsTheRunWhateverTheToolWrites)
{
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"silent", "trap '' INT TERM; while :; do sleep 0.05; done"},
        {"lines", "trap '' INT TERM; while :; do echo line; done"},
        {"without end or line break", "trap '' INT TERM; while :; do printf xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> stop{false};
        TProcessState state;
        state.StopRequest = &stop;
        QStringList log;
        std::thread asker([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = true;
        });
        QElapsedTimer timer;
        timer.start();
        const TConsoleRunResult r =
            RunConsoleProcess(state, "/bin/sh", QStringLiteral("-c \"%1\"").arg(c.script), &log);
        asker.join();
        EXPECT_TRUE(r.Started);
        EXPECT_EQ(r.ExitCode, quint32(128 + SIGKILL));
        EXPECT_LT(timer.elapsed(), 10000); // a guard against a hang, not a speed target
        EXPECT_FALSE(state.CurrentChild.IsRunning());
    }
}

TEST(ConRunChild, NestedRunKeepsItsOwnStateAndClearsTheSharedChild)
{
    testenv::TempDir dir;
    const QString outer = testenv::WriteScript(dir, "outer", "printf 'one\\r\\n'\nsleep 0.3\nprintf 'two\\r\\n'\n");
    const QString inner = testenv::WriteScript(dir, "inner", "printf 'inner1\\rinner2\\r\\n'\nexit 7\n");
    TProcessState state;
    QStringList outerLog, innerLog;
    TRecorder rec; // one handler for both, as in the program
    pid_t outerPid = 0, innerPid = 0, afterNested = -1;
    TConsoleRunResult nested;
    bool nestedDone = false;
    rec.OnLine = [&](const QString& line) {
        if (line == "inner1")
            innerPid = state.CurrentChild.ProcessId;
        if (line == "one" && !nestedDone) {
            nestedDone = true;
            outerPid = state.CurrentChild.ProcessId;
            nested = RunConsoleProcess(state, inner, "", &innerLog);
            afterNested = state.CurrentChild.ProcessId;
            EXPECT_FALSE(SendToChild(state.CurrentChild, 'q')); // the outer child is out of reach now
        }
    };
    state.LineHandler = &rec;
    const TConsoleRunResult r = RunConsoleProcess(state, outer, "", &outerLog);
    EXPECT_EQ(r.ExitCode, 0u);
    EXPECT_EQ(nested.ExitCode, 7u);
    EXPECT_NE(outerPid, 0);
    EXPECT_NE(innerPid, 0);
    EXPECT_NE(outerPid, innerPid);
    EXPECT_EQ(afterNested, 0);
    EXPECT_EQ(outerLog, (QStringList{"one", "two", ""}));
    EXPECT_EQ(innerLog, (QStringList{"inner2", ""}));
    EXPECT_FALSE(state.CurrentChild.IsRunning());
}

// A fake tool for runs started ahead. Each run notes its argument in
// starts.txt, so a test sees how often it ran; run with "stay" it notes its
// pid in stay.pid and sleeps until it is killed; otherwise it prints output
// (printf's format, the argument as %s).
struct TRecordingTool {
    testenv::TempDir dir;
    QString path;

    explicit TRecordingTool(const QByteArray& output)
    {
        path =
            testenv::WriteScript(dir, "tool",
                                 "echo \"$1\" >> '" + dir.file("starts.txt").toUtf8() +
                                     "'\n"
                                     "if [ \"$1\" = stay ]; then echo $$ > '" +
                                     dir.file("stay.pid").toUtf8() + "'; exec sleep 30; fi\n" + output + " \"$1\"\n");
    }
    // The arguments of the runs so far, sorted.
    QStringList Starts() const
    {
        QFile f(dir.file("starts.txt"));
        QStringList s = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                                    : QStringList();
        s.sort();
        return s;
    }
    // The staying run's pid, once it has noted it (0 when it never did).
    pid_t StayingPid() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(dir.file("stay.pid")) && waited.elapsed() < 5000)
            QThread::msleep(10);
        QFile pidFile(dir.file("stay.pid"));
        return pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toInt()) : 0;
    }
    // Whether the process is gone within 5 s (killed at once, reaped in the background).
    static bool EndsSoon(pid_t pid)
    {
        QElapsedTimer waited;
        waited.start();
        while (::kill(pid, 0) == 0 && waited.elapsed() < 5000)
            QThread::msleep(10);
        return ::kill(pid, 0) != 0;
    }
};

TEST(ConRunChild, IdleRunsWhileTheChildIsSilent)
{
    testenv::TempDir dir;
    const QString tool = testenv::WriteScript(dir, "quiet", "sleep 0.6\nprintf 'done\\r'\n");
    TRecorder rec;
    TProcessState state;
    bool childKnownDuringIdle = false;
    rec.OnIdle = [&] { childKnownDuringIdle = state.CurrentChild.IsRunning() && state.CurrentChild.InputWrite >= 0; };
    state.LineHandler = &rec;
    RunConsoleProcess(state, tool, "", nullptr);
    EXPECT_GE(rec.IdleCalls, 5);
    EXPECT_LE(rec.IdleCalls, 20);
    EXPECT_TRUE(childKnownDuringIdle);
    EXPECT_EQ(Texts(rec.Lines), (QStringList{"done", ""})); // lines only per line
}

// ---- the real tools ---------------------------------------------------------

class ConRunFFmpeg : public ::testing::Test {
protected:
    void SetUp() override
    {
        ffmpeg = testenv::ToolOnPath("ffmpeg");
        ffprobe = testenv::ToolOnPath("ffprobe");
        if (ffmpeg.isEmpty() || ffprobe.isEmpty())
            GTEST_SKIP() << "ffmpeg/ffprobe not on PATH";
    }
    QStringList Run(const QString& tool, const QString& params, quint32* exitCode = nullptr)
    {
        QStringList log;
        TProcessState state;
        const TConsoleRunResult r = RunConsoleProcess(state, tool, params, &log);
        EXPECT_TRUE(r.Started) << r.ErrorText.toStdString();
        if (exitCode)
            *exitCode = r.ExitCode;
        return log;
    }
    static bool Has(const QStringList& log, const QString& text) { return !log.filter(text).isEmpty(); }
    QString ffmpeg, ffprobe;
};

TEST_F(ConRunFFmpeg, ConversionShowsProgressLines)
{
    testenv::TempDir dir;
    const QString out = dir.file("out \"quoted\" $name `x`.mp3");
    QStringList log;
    TRecorder rec(&log);
    TProcessState state;
    state.LineHandler = &rec;
    const TConsoleRunResult r = RunConsoleProcess(
        state, ffmpeg,
        "-y -hide_banner -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -vn -sn -c:a libmp3lame -q:a 2 " +
            QuoteFileName(out),
        &log);
    ASSERT_TRUE(r.Started);
    EXPECT_EQ(r.ExitCode, 0u);
    EXPECT_TRUE(QFileInfo(out).size() > 0);
    bool progress = false;
    for (const auto& l : rec.Lines)
        progress = progress || (l.Text.contains("size=") && l.Text.contains("time=") && l.Text.contains("bitrate=") &&
                                l.Text.contains("speed="));
    EXPECT_TRUE(progress) << log.join("\n").toStdString();
}

TEST_F(ConRunFFmpeg, QAtItsInputEndsAConversionCleanly)
{
    testenv::TempDir dir;
    const QString out = dir.file("stopped.mp3");
    TRecorder rec;
    TProcessState state;
    bool sent = false;
    rec.OnLine = [&](const QString& line) {
        if (!sent && line.contains("time="))
            sent = SendToChild(state.CurrentChild, 'q');
    };
    state.LineHandler = &rec;
    QElapsedTimer timer;
    timer.start();
    // Real time input: without the "q" this run would take 30 seconds.
    const TConsoleRunResult r = RunConsoleProcess(
        state, ffmpeg, "-y -hide_banner -re -f lavfi -i sine=duration=30 -c:a libmp3lame " + QuoteFileName(out),
        nullptr);
    EXPECT_TRUE(sent);
    EXPECT_EQ(r.ExitCode, 0u);
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_GT(QFileInfo(out).size(), 0);
}

TEST_F(ConRunFFmpeg, InputListingAndProbeReportsHaveTheExpectedLayout)
{
    const QString avi = testenv::SharedMedia("avi_mp3");
    const QString mkv = testenv::SharedMedia("mkv_chapters");
    ASSERT_FALSE(avi.isEmpty());
    ASSERT_FALSE(mkv.isEmpty());

    quint32 code = 0;
    const QStringList listing = Run(ffmpeg, "-i " + QuoteFileName(avi), &code);
    EXPECT_NE(code, 0u); // no output file: ffmpeg complains, the listing is still there
    EXPECT_TRUE(Has(listing, "  Duration: 00:00:03.")) << listing.join("\n").toStdString();
    EXPECT_TRUE(Has(listing, "Stream #0:0: Video: mpeg4"));
    EXPECT_TRUE(Has(listing, "Stream #0:1: Audio: mp3"));
    const QStringList mkvListing = Run(ffmpeg, "-i " + QuoteFileName(mkv));
    EXPECT_TRUE(Has(mkvListing, "Chapter #0:2: start 4.000000"));

    const QString probe = "-hide_banner -%1 -print_format ini -i ";
    struct Case {
        QString params;
        QStringList sections;
    };
    const std::vector<Case> cases = {
        {probe.arg("show_format") + QuoteFileName(avi), {"[format]", "[format.tags]"}},
        {probe.arg("show_streams") + QuoteFileName(avi),
         {"[streams.stream.0]", "[streams.stream.0.disposition]", "[streams.stream.1]"}},
        {probe.arg("show_chapters") + QuoteFileName(mkv),
         {"[chapters.chapter.0]", "[chapters.chapter.0.tags]", "[chapters.chapter.2]"}},
        {"-show_chapters -print_format ini -i " + QuoteFileName(mkv), {"[chapters.chapter.1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.toStdString());
        const QStringList report = Run(ffprobe, c.params);
        for (const QString& s : c.sections)
            EXPECT_TRUE(report.contains(s)) << s.toStdString() << "\n" << report.join("\n").toStdString();
    }
    const QStringList format = Run(ffprobe, probe.arg("show_format") + QuoteFileName(avi));
    EXPECT_TRUE(format.contains("format_name=avi"));
    EXPECT_TRUE(Has(format, "duration=3."));
}

// The built program stopped from outside in the middle of a conversion:
// Ctrl+C, SIGTERM and SIGHUP abort the batch and end the program as its own
// close does, on the console and with a window; a SIGKILL takes its ffmpeg
// with it. The ffmpeg here is a stand-in that writes half a file, notes its
// process id and then waits without end, ignoring the polite "q".
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/types.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WaitFor(const std::function<bool()>& ready, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms)
        QThread::msleep(20);
    return ready();
}

// True when no process runs under pid any more (a zombie that nobody has
// reaped yet runs no more either).
bool ProcessGone(pid_t pid)
{
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return true;
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) == "Z";
}

class ProgramSignals : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    QString prog, program, outDir, clip, fake, pidFile;

    void SetUp() override
    {
        if (testenv::ToolOnPath("ffmpeg").isEmpty())
            GTEST_SKIP() << "ffmpeg not on PATH";
        program = testenv::CopyProgram(tmp);
        ASSERT_FALSE(program.isEmpty());
        prog = QFileInfo(program).path();
        outDir = tmp.mkdir("out");
        clip = tmp.file("clip.avi");
        ASSERT_TRUE(QFile::copy(testenv::SharedMedia("avi_mp3"), clip));
        pidFile = tmp.file("ffmpeg.pid");
        // The conversion (parameters starting with -y) is the stand-in; the
        // input listing goes to the real ffmpeg.
        fake = testenv::WriteScript(tmp, "ffmpeg-stuck",
                                    "if [ \"$1\" != -y ]; then exec '" + testenv::ToolOnPath("ffmpeg").toUtf8() +
                                        "' \"$@\"; fi\nfor a; do out=\"$a\"; done\nprintf 'half a file' > \"$out\"\n"
                                        "echo $$ > '" +
                                        pidFile.toUtf8() + "'\nexec sleep 600\n");
    }

    // Starts the program on clip with tool as its ffmpeg, in a fresh output
    // folder: on the console (-AUTOCLOSE) or with a window (offscreen; no
    // -AUTOCLOSE, so that the close saves the settings).
    void StartProgram(QProcess& p, bool window, const QString& tool)
    {
        QFile::remove(pidFile);
        QFile::remove(prog + "/Varnello.ini");
        QDir(outDir).removeRecursively();
        QDir().mkpath(outDir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QStringList args{"-AUTOCONVERT", "-OVERWRITE=1", "-FFMPEG=" + tool, "-OUTDIR=" + outDir, clip};
        if (window)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        else
            args.prepend("-AUTOCLOSE");
        p.setWorkingDirectory(tmp.path());
        p.setProcessEnvironment(env);
        p.start(program, args);
    }

    QStringList LeftInOutDir() const
    {
        return QDir(outDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

TEST_F(ProgramSignals, SignalAbortsTheBatchAndNoChildOutlivesTheProgram)
{
    struct Case {
        const char* name;
        bool window;
        int signal;
        int status; // -1: the program is killed
    } cases[] = {
        {"console, Ctrl+C", false, SIGINT, 2},
        {"console, SIGTERM", false, SIGTERM, 2},
        {"console, SIGHUP (terminal closed)", false, SIGHUP, 2},
        {"console, SIGKILL", false, SIGKILL, -1},
        {"window, Ctrl+C", true, SIGINT, 2},
        {"window, SIGTERM", true, SIGTERM, 2},
        {"window, SIGHUP", true, SIGHUP, 2},
        {"window, SIGKILL", true, SIGKILL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        StartProgram(p, c.window, fake);
        ASSERT_TRUE(p.waitForStarted());

        ASSERT_TRUE(WaitFor([&] { return ReadAll(pidFile).trimmed().toInt() > 0; }, 60000));
        const pid_t child = pid_t(ReadAll(pidFile).trimmed().toInt());
        ::kill(pid_t(p.processId()), c.signal);

        ASSERT_TRUE(p.waitForFinished(60000)); // a guard against a hang, not a speed target
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (c.status < 0) {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        } else {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << qPrintable(err);
            EXPECT_EQ(p.exitCode(), c.status) << qPrintable(err);
        }
        EXPECT_TRUE(WaitFor([&] { return ProcessGone(child); }, 10000)) << "ffmpeg " << child << " still runs";
        if (!ProcessGone(child))
            ::kill(child, SIGKILL);
        EXPECT_FALSE(QFileInfo::exists(outDir + "/clip.mp3"));
        if (c.status >= 0) {
            // An abort removes its temporary file, and the window's close saves the session.
            EXPECT_TRUE(LeftInOutDir().isEmpty()) << qPrintable(LeftInOutDir().join(' '));
            if (c.window)
                EXPECT_TRUE(QFileInfo::exists(prog + "/Varnello.ini"));
            else
                EXPECT_TRUE(err.contains("aborted")) << qPrintable(err);
        }
    }
}

// A signal that comes before any conversion has started (the command line's
// files still being analysed) aborts the batch as one during a conversion
// does; and a tool that writes without end and ignores "q" is stopped all the
// same, whether it runs the analysis or the conversion.
TEST_F(ProgramSignals, SignalDuringAnalysisOrEndlessOutputAborts)
{
    // Notes its process id, then writes without a line break and without end.
    const QByteArray endless = "trap '' INT TERM HUP\necho $$ > '" + pidFile.toUtf8() +
                               "'\nwhile :; do printf xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; done\n";
    const QString analysisEndless = testenv::WriteScript(tmp, "ffmpeg-endless-analysis", endless);
    const QString conversionEndless = testenv::WriteScript(
        tmp, "ffmpeg-endless-conversion",
        "if [ \"$1\" != -y ]; then exec '" + testenv::ToolOnPath("ffmpeg").toUtf8() +
            "' \"$@\"; fi\nfor a; do out=\"$a\"; done\nprintf 'half a file' > \"$out\"\n" + endless);
    struct Case {
        const char* name;
        bool window;
        QString tool;
        int signal;
    } cases[] = {
        {"console, Ctrl+C while the files are analysed", false, analysisEndless, SIGINT},
        {"console, SIGTERM while the conversion writes without end", false, conversionEndless, SIGTERM},
        {"window, Ctrl+C while the files are analysed", true, analysisEndless, SIGINT},
        {"window, SIGTERM while the conversion writes without end", true, conversionEndless, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        StartProgram(p, c.window, c.tool);
        ASSERT_TRUE(p.waitForStarted());

        ASSERT_TRUE(WaitFor([&] { return ReadAll(pidFile).trimmed().toInt() > 0; }, 60000));
        const pid_t child = pid_t(ReadAll(pidFile).trimmed().toInt());
        QThread::msleep(200); // the tool has filled the pipe by now
        ::kill(pid_t(p.processId()), c.signal);

        const bool ended = p.waitForFinished(30000); // a guard against a hang, not a speed target
        if (!ended)
            p.kill();
        const bool gone = WaitFor([&] { return ProcessGone(child); }, 10000);
        ::kill(child, SIGKILL);
        ASSERT_TRUE(ended) << "the program did not end";
        EXPECT_TRUE(gone) << "the tool outlived the program";
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << qPrintable(err);
        EXPECT_EQ(p.exitCode(), 2) << qPrintable(err);
        EXPECT_TRUE(LeftInOutDir().isEmpty()) << qPrintable(LeftInOutDir().join(' '));
        if (!c.window) {
            EXPECT_TRUE(err.contains("aborted")) << qPrintable(err);
        }
    }
}

} // namespace

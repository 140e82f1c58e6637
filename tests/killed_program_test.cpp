// The program killed (SIGKILL) in the middle of a batch and in the middle of
// each file it saves at close: the settings file, the directory list and the
// last-session profile are never left half-written or empty, and the next
// start works. Every file is replaced as a whole, so after a kill each one
// holds either its old content or its complete new content.
#include "settings/listfile.h"
#include "settings/profiles.h"
#include "support/ini.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace varnello;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The process ids of pid's children (its ffmpeg), which outlive a killed parent.
QList<qint64> ChildrenOf(qint64 pid)
{
    QList<qint64> ids;
    const QByteArray text = ReadAll(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    for (const QByteArray& id : text.simplified().split(' '))
        if (!id.isEmpty())
            ids << id.toLongLong();
    return ids;
}

class KilledProgram : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    QString prog, program, iniFile, listFile, profileFile, input;

    void SetUp() override
    {
        program = testenv::CopyProgram(tmp);
        ASSERT_FALSE(program.isEmpty());
        prog = QFileInfo(program).path();
        iniFile = prog + "/Varnello.ini";
        listFile = prog + "/data/directories.ini";
        profileFile = prog + "/profiles/__Last.ini";
        input = tmp.file("in.avi");
        ASSERT_TRUE(QFile::copy(testenv::SharedMedia("avi_mp3"), input));
    }

    // The files as a user's earlier sessions left them: a settings file of a
    // few megabytes (so that saving it takes a while), a directory list and
    // a last-session profile, each ending in something the program keeps.
    void WriteUserFiles()
    {
        QByteArray ini = "[MAIN]\r\nRowHeight=33\r\n[USER]\r\n";
        for (int i = 0; ini.size() < 4 * 1024 * 1024; ++i)
            ini += "Note" + QByteArray::number(i) + "=kept by every save of the program\r\n";
        ini += "[LAST]\r\nEnd=1\r\n";
        tmp.write("prog/Varnello.ini", ini);
        TListFileRecs dirs;
        for (int i = 0; i < 500; ++i)
            dirs.push_back({true, QStringLiteral("/music/%1/").arg(i)});
        QDir().mkpath(prog + "/data");
        ASSERT_TRUE(WriteListFile(listFile, dirs, true, kDirectoryListComment));
        tmp.write("prog/profiles/__Last.ini", "[MAIN]\r\nAppName=Varnello\r\n[AUDIO]\r\nVolume=150\r\n[USER]\r\nEnd=1\r\n");
    }

    // Each file is complete: not empty, and it still holds its last entry and
    // the user's values.
    void ExpectFilesWhole(const char* when)
    {
        SCOPED_TRACE(when);
        TIniFile ini;
        ASSERT_TRUE(ini.LoadFromFile(iniFile));
        EXPECT_EQ(ini.ReadString("MAIN", "RowHeight", ""), "33");
        EXPECT_EQ(ini.ReadString("LAST", "End", ""), "1");
        EXPECT_TRUE(ini.ValueExists("USER", "Note0"));
        TListFileRecs dirs;
        ASSERT_TRUE(ReadListFile(listFile, dirs));
        EXPECT_GE(dirs.size(), 500);
        if (dirs.size() >= 500) {
            EXPECT_EQ(dirs[499].ItemValue, "/music/499");
        }
        TIniFile profile;
        ASSERT_TRUE(profile.LoadFromFile(profileFile));
        EXPECT_EQ(profile.ReadString("AUDIO", "Volume", ""), "150");
        EXPECT_EQ(profile.ReadString("USER", "End", ""), "1");
    }

    QStringList Args() const
    {
        // No -AUTOCLOSE: the program saves settings, list and profile at close.
        return {"-AUTOCONVERT", "-SILENT", "-OVERWRITE=1", "-OUTDIR=" + tmp.file("out"), input};
    }

    // Runs the program and kills it as soon as a file is created or renamed
    // into watchDir. True when the kill came before the program ended.
    bool RunAndKillOnChange(const QString& watchDir)
    {
        QDir().mkpath(watchDir);
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd, 0);
        ::inotify_add_watch(fd, QFile::encodeName(watchDir).constData(), IN_CREATE | IN_MOVED_TO);
        QProcess p;
        p.setWorkingDirectory(tmp.path());
        p.start(program, Args());
        EXPECT_TRUE(p.waitForStarted());
        bool killed = false;
        QElapsedTimer clock;
        clock.start();
        pollfd pfd{fd, POLLIN, 0};
        while (p.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
            if (::poll(&pfd, 1, 20) > 0) {
                const QList<qint64> children = ChildrenOf(p.processId());
                ::kill(pid_t(p.processId()), SIGKILL);
                for (const qint64 child : children)
                    ::kill(pid_t(child), SIGKILL);
                killed = true;
                break;
            }
            p.waitForFinished(0);
        }
        p.waitForFinished(10000);
        ::close(fd);
        return killed;
    }

    int RunToTheEnd()
    {
        QProcess p;
        p.setWorkingDirectory(tmp.path());
        p.start(program, Args());
        EXPECT_TRUE(p.waitForFinished(120000));
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

TEST_F(KilledProgram, NoFileIsLeftHalfWrittenAndTheNextStartWorks)
{
    const struct {
        const char* name;
        QString watch; // killed on the first file created there
    } cases[] = {
        {"in the middle of the batch", tmp.file("out")},
        {"while saving the settings file", prog},
        {"while saving the directory list", prog + "/data"},
        {"while saving the last-session profile", prog + "/profiles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUserFiles();
        QDir(tmp.file("out")).removeRecursively();
        EXPECT_TRUE(RunAndKillOnChange(c.watch));
        ExpectFilesWhole("after the kill");
        EXPECT_EQ(RunToTheEnd(), 0);
        ExpectFilesWhole("after the next start");
        EXPECT_GT(QFileInfo(tmp.file("out/in.mp3")).size(), 0);
    }
}

} // namespace

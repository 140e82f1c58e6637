// The real main window with a long file list, offscreen: how long each list
// command takes with N rows, and the process's peak memory after each.
//
//   varnello_mainwindow_bench N none|quick|full [wait]
//   varnello_mainwindow_bench N floor
//
// N hard links of one generated two-second AVI are named in a list file on
// the command line, as a user would start the program with them. Printed:
// the window shown with every row listed (its start-up, the command line and
// the first paint), then, in the quick and full modes, the time until every
// file is analysed when "wait" is given; select all (Ctrl+A in the grid),
// sorting a column with every row selected, check all and uncheck all, and
// clearing the list, each with the repaint that follows.
// The floor mode times, without the window, what the full analysis of the
// same files cannot go below on this machine: the MediaInfo library's reading
// of each file and the tag reader, on one thread per core; then the program's
// own analysis of a row (the same libraries and what it makes of their
// answers) on the same threads.
// Run with QT_QPA_PLATFORM=offscreen (bench/run_mainwindow_bench.sh does).
#include "filelist/filelistmodel.h"
#include "filelist/rowanalysis.h"
#include "media/mediainfo.h"
#include "media/tags.h"
#include "settings/settingsfile.h"
#include "ui/filelist/filelistview.h"
#include "ui/mainwindow/actions.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/windowsession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace varnello;
using namespace varnello::ui;

namespace {

double PeakRssMb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

// The CPU seconds the process has used on all its threads: beside the wall
// time, it shows how much of the machine a step took (twice the wall time is
// both cores busy) and varies less when others share the machine.
double CpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double g_cpuMark = 0;

void Report(const char* what, double sec)
{
    const double cpu = CpuSeconds();
    std::printf("%-44s %9.3f s   cpu %8.3f s   peak %7.1f MB\n", what, sec, cpu - g_cpuMark, PeakRssMb());
    std::fflush(stdout);
    g_cpuMark = CpuSeconds();
}

// Lets the window handle what is pending and paints the grid now.
void Settle(TMainWindow& w)
{
    QCoreApplication::processEvents();
    w.View().viewport()->repaint();
}

bool MakeSample(const QString& file)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    return QProcess::execute(ffmpeg, {"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                      "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "mpeg4", "-c:a",
                                      "libmp3lame", "-b:a", "128k", "-shortest", file}) == 0;
}

// Runs work(file) for every file on one thread per core; the seconds taken.
double OnEveryCore(const QStringList& files, const std::function<void(const QString&)>& work)
{
    QElapsedTimer t;
    t.start();
    g_cpuMark = CpuSeconds();
    std::atomic<qsizetype> next{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < std::max(1, QThread::idealThreadCount()); ++i)
        threads.emplace_back([&] {
            for (qsizetype k; (k = next++) < files.size();)
                work(files[k]);
        });
    for (std::thread& th : threads)
        th.join();
    return t.nsecsElapsed() / 1e9;
}

int Floor(const QStringList& files, const QString& prog)
{
    TAppParams ap;
    InitAppParams(ap, prog);
    TMediaTools tools;
    tools.FFmpegExe = GetFFmpegExe(ap);
    tools.FFprobeExe = GetFFprobeExe(ap);
    tools.MediaInfoDll = GetMediaInfoDll(ap);
    if (tools.MediaInfoDll.isEmpty() || !LoadMediaInfoLibrary(tools.MediaInfoDll)) {
        std::fprintf(stderr, "no MediaInfo library\n");
        return 1;
    }
    const TMediaInfoApi& api = MediaInfoApi();
    const double libraries = OnEveryCore(files, [&api](const QString& f) {
        void* h = api.MediaInfo_New();
        const std::wstring name = f.toStdWString();
        api.MediaInfo_Open(h, name.c_str());
        api.MediaInfo_Close(h);
        api.MediaInfo_Delete(h);
        TTagRec tags;
        ReadTags(f, tags);
    });
    Report("floor: MediaInfo and tag reader, every core", libraries);
    std::atomic<bool> never{false};
    const double rows = OnEveryCore(files, [&](const QString& f) {
        AnalyzeListFileCancellable(f, faFull, false, tools, never);
    });
    Report("the row analysis alone, every core", rows);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("none");
    const bool wait = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("wait");

    QTemporaryDir dir;
    // The program folder has a parent of its own: the tool search looks
    // through the folder above the program's, which a real installation does
    // not share with the user's media.
    const QString prog = dir.path() + "/app/prog";
    QDir().mkpath(prog);
    const QString sample = dir.path() + "/sample.avi";
    if (!MakeSample(sample)) {
        std::fprintf(stderr, "could not generate the sample\n");
        return 1;
    }
    QByteArray lst;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString sub = dir.path() + QString("/d%1").arg(i / 1000);
        if (i % 1000 == 0)
            QDir().mkpath(sub);
        const QString f = sub + QString("/file%1.avi").arg(i, 5, 10, QChar('0'));
        // Hard links: N rows of real files at the cost of one.
        if (::link(QFile::encodeName(sample).constData(), QFile::encodeName(f).constData()) != 0)
            return 1;
        lst += f.toUtf8() + "\r\n";
        files << f;
    }
    if (mode == "floor") {
        std::printf("%d files, the analysis floor, %d cores\n", count, QThread::idealThreadCount());
        return Floor(files, prog);
    }
    const QString lstFile = dir.path() + "/files.lst";
    QFile out(lstFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(lst) != lst.size())
        return 1;
    out.close();

    // The analysis mode, as the settings file gives it at start-up.
    {
        TAppParams ap;
        InitAppParams(ap, prog);
        ap.FileAnalysis = mode == "full" ? faFull : mode == "quick" ? faQuick : faNone;
        TMainSettings s = DefaultMainSettings();
        SaveSettingsToIni(s, ap, std::nullopt, nullptr);
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    std::printf("%d rows, file analysis %s, %d cores\n", count, qPrintable(mode), QThread::idealThreadCount());

    QElapsedTimer t;
    t.start();
    g_cpuMark = CpuSeconds();
    const double cpuAtStart = g_cpuMark;
    TWindowSession session;
    session.Start({{lstFile}, prog, QLocale::English});
    TMainWindow& w = session.Window();
    Settle(w);
    Report("window shown, all rows listed", t.nsecsElapsed() / 1e9);
    if (w.Model().RowCount() != count)
        std::printf("  (rows listed: %d)\n", w.Model().RowCount());

    if (wait && mode != "none") {
        while (w.Model().PendingAnalysisCount() > 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        Settle(w);
        g_cpuMark = cpuAtStart; // both figures count from the start
        Report("every file analysed", t.nsecsElapsed() / 1e9);
    }

    TFileListView& view = w.View();
    view.setFocus();
    t.restart();
    g_cpuMark = CpuSeconds();
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(&view, &ctrlA);
    Settle(w);
    Report("select all (Ctrl+A in the grid)", t.nsecsElapsed() / 1e9);

    t.restart();
    g_cpuMark = CpuSeconds();
    w.Model().sort(colFileName, Qt::DescendingOrder);
    Settle(w);
    Report("sort a column, all rows selected", t.nsecsElapsed() / 1e9);

    t.restart();
    g_cpuMark = CpuSeconds();
    w.Actions().actUncheckAll->trigger();
    Settle(w);
    Report("uncheck all", t.nsecsElapsed() / 1e9);

    t.restart();
    g_cpuMark = CpuSeconds();
    w.Actions().actCheckAll->trigger();
    Settle(w);
    Report("check all", t.nsecsElapsed() / 1e9);

    t.restart();
    g_cpuMark = CpuSeconds();
    w.Actions().actClearFileList->trigger();
    Settle(w);
    Report("clear the list", t.nsecsElapsed() / 1e9);
    return 0;
}

// The real main window with a long file list, offscreen: how long each list
// command takes with N rows, and the process's peak memory after each.
//
//   varnello_mainwindow_bench N none|quick|full [wait]
//
// N hard links of one generated two-second AVI are named in a list file on
// the command line, as a user would start the program with them. Printed:
// the window shown with every row listed (its start-up, the command line and
// the first paint), then, in the quick and full modes, the time until every
// file is analysed when "wait" is given; select all (Ctrl+A in the grid),
// sorting a column with every row selected, check all and uncheck all, and
// clearing the list, each with the repaint that follows.
// Run with QT_QPA_PLATFORM=offscreen (bench/run_mainwindow_bench.sh does).
#include "filelist/filelistmodel.h"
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

#include <cstdio>

using namespace varnello;
using namespace varnello::ui;

namespace {

double PeakRssMb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

void Report(const char* what, double sec)
{
    std::printf("%-44s %9.3f s   peak %7.1f MB\n", what, sec, PeakRssMb());
    std::fflush(stdout);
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("none");
    const bool wait = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("wait");

    QTemporaryDir dir;
    const QString prog = dir.path() + "/prog";
    QDir().mkpath(prog);
    const QString sample = dir.path() + "/sample.avi";
    if (!MakeSample(sample)) {
        std::fprintf(stderr, "could not generate the sample\n");
        return 1;
    }
    QByteArray lst;
    for (int i = 0; i < count; ++i) {
        const QString sub = dir.path() + QString("/d%1").arg(i / 1000);
        if (i % 1000 == 0)
            QDir().mkpath(sub);
        const QString f = sub + QString("/file%1.avi").arg(i, 5, 10, QChar('0'));
        // Hard links: N rows of real files at the cost of one.
        if (::link(QFile::encodeName(sample).constData(), QFile::encodeName(f).constData()) != 0)
            return 1;
        lst += f.toUtf8() + "\r\n";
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
        Report("every file analysed", t.nsecsElapsed() / 1e9);
    }

    TFileListView& view = w.View();
    view.setFocus();
    t.restart();
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(&view, &ctrlA);
    Settle(w);
    Report("select all (Ctrl+A in the grid)", t.nsecsElapsed() / 1e9);

    t.restart();
    w.Model().sort(colFileName, Qt::DescendingOrder);
    Settle(w);
    Report("sort a column, all rows selected", t.nsecsElapsed() / 1e9);

    t.restart();
    w.Actions().actUncheckAll->trigger();
    Settle(w);
    Report("uncheck all", t.nsecsElapsed() / 1e9);

    t.restart();
    w.Actions().actCheckAll->trigger();
    Settle(w);
    Report("check all", t.nsecsElapsed() / 1e9);

    t.restart();
    w.Actions().actClearFileList->trigger();
    Settle(w);
    Report("clear the list", t.nsecsElapsed() / 1e9);
    return 0;
}

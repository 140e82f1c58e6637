// File list figures: adding 10,000 existing files without analysis (with the
// window's recount and footer once the burst of additions ends, as InitControls does),
// removing 5,000 checked rows of 10,000, the process's peak memory with
// 10,000 rows, and the time per file of adding generated AVIs with the full
// analysis.
//
//   varnello_filelist_bench none [count]     (default 10000)
//   varnello_filelist_bench full [count]     (default 500)
//
// Peak memory: run under /usr/bin/time -v (bench/run_filelist_bench.sh does).
#include "appcore/appcontext.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistops.h"
#include "filelist/sources.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace varnello;

namespace {

// Adds no overrides, so every list-file report gets the interface's own behaviour and nothing is
// printed.
struct QuietScreen : IFileListScreen {};

long PeakRssKb()
{
    rusage ru{};
    // ru_maxrss is in kilobytes on Linux; the report divides it by 1024 to get megabytes.
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// What the main window does after every change of rows or check marks.
void ConnectInitControls(TFileListModel& m, TAppContext& ctx, qint64& recounts)
{
    // The slot has no context object, so it stays connected for as long as m exists; recounts only
    // adds up results, so every call's output is used.
    QObject::connect(&m, &TFileListModel::ListChanged, [&m, &ctx, &recounts] {
        // Selection is the last row, as after an addition; on an empty list that is -1.
        const QList<int> selected{m.RowCount() - 1};
        const TGridInfo gi = m.GetGridInfo(selected);
        const TListActionState a = ListActionAvailability(gi, m.GetNgCheckedCount());
        const TFooterTexts f = CalcFooter(m, ctx.Strings);
        recounts += a.actConvert ? 1 : 0;
        recounts += f[colNo].isEmpty() ? 0 : 1;
    });
}

int RunNone(int count)
{
    QTemporaryDir dir;
    QStringList files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        // 1000 files per subfolder: i = 1234 gives d1/file01234.avi. The subfolder is made at i %
        // 1000 == 0, the first index that needs it, before its first file is opened.
        const QString f = dir.path() + QString("/d%1/file%2.avi").arg(i / 1000).arg(i, 5, 10, QChar('0'));
        if (i % 1000 == 0)
            QDir().mkpath(dir.path() + QString("/d%1").arg(i / 1000));
        QFile out(f);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        // One byte each, so every file exists and is not empty.
        out.write("x");
        files << f;
    }
    TAppContext ctx;
    ctx.AppParams.FileAnalysis = faNone;
    TFileListModel m(ctx);
    qint64 recounts = 0;
    ConnectInitControls(m, ctx, recounts);
    QuietScreen screen;

    QElapsedTimer t;
    t.start();
    AddChosenFiles(m, ctx, files, screen);
    const double addSec = t.nsecsElapsed() / 1e9;

    // Every second row checked, then removed.
    m.actUncheckAll();
    QList<int> half;
    // Rows 0, 2, 4 and so on: 5000 of 10000.
    for (int r = 0; r < m.RowCount(); r += 2)
        half << r;
    m.actCheckSelected(half);
    // Row count kept before the removal for the report.
    const int before = m.RowCount();
    t.restart();
    m.actRemoveChecked();
    const double removeSec = t.nsecsElapsed() / 1e9;

    std::printf("add %d files (faNone, recount + footer per burst): %.3f s (%.1f us/file), rows %d\n", count, addSec,
                addSec * 1e6 / count, before);
    // half.size() is a qsizetype, cast to match %lld.
    std::printf("remove %lld checked of %d rows: %.4f s, rows left %d\n", static_cast<long long>(half.size()), before,
                removeSec, m.RowCount());
    std::printf("peak RSS with %d rows: %.1f MB\n", before, PeakRssKb() / 1024.0);
    return 0;
}

int RunFull(int count)
{
    QTemporaryDir dir;
    // findExecutable gives an empty string when ffmpeg is not on PATH; execute then cannot start
    // it, rc is not 0 and the run returns 1.
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    const QString sample = dir.path() + "/sample.avi";
    // A 3-second 160x120 test picture with a 440 Hz tone, as MPEG-4 video and MP3 audio in one
    // AVI.
    const int rc = QProcess::execute(
        ffmpeg, {"-y",   "-hide_banner", "-loglevel", "error",
                 "-f",   "lavfi",        "-i",        "testsrc=size=160x120:rate=25:duration=3",
                 "-f",   "lavfi",        "-i",        "sine=frequency=440:sample_rate=44100:duration=3",
                 "-c:v", "mpeg4",        "-c:a",      "libmp3lame",
                 "-b:a", "128k",         "-shortest", sample});
    if (rc != 0)
        return 1;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Four-digit names (file0000.avi); counts above 9999 give wider, still distinct names.
        const QString f = dir.path() + QString("/file%1.avi").arg(i, 4, 10, QChar('0'));
        if (!QFile::copy(sample, f))
            return 1;
        files << f;
    }
    TAppContext ctx;
    ctx.AppParams.FileAnalysis = faFull;
    TFileListModel m(ctx);
    qint64 recounts = 0;
    ConnectInitControls(m, ctx, recounts);
    QuietScreen screen;
    QElapsedTimer t;
    t.start();
    AddChosenFiles(m, ctx, files, screen);
    const double sec = t.nsecsElapsed() / 1e9;
    // The first row's duration cell, printed in milliseconds, shows whether the full analysis
    // filled it.
    std::printf("add %d AVI files (faFull): %.2f s, %.1f ms/file, rows %d, duration cell of row 1: %.0f ms\n", count,
                sec, sec * 1000 / count, m.RowCount(), m.Number(0, colDuration));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("none");
    // Any mode other than "full" runs RunNone; a missing count takes the mode's default.
    const int count = argc > 2 ? std::atoi(argv[2]) : (mode == "full" ? 500 : 10000);
    if (mode == "full")
        return RunFull(count);
    return RunNone(count);
}

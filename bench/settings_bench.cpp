// Start-up reading of the settings, profile and directory list files. A
// damaged or foreign 50 MB settings file must not stall start-up: it is
// recognised by its size and left unparsed. The largest file that is parsed
// shows the worst case a real start-up can meet.
#include "settings/listfile.h"
#include "settings/profiles.h"
#include "settings/settingsfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace varnello;

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& head, const QByteArray& line,
                  qint64 size)
{
    QByteArray bytes = head;
    bytes.reserve(size + line.size());
    while (bytes.size() < size)
        bytes.append(line);
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// Settings file of the given size: section MAIN, then one large section.
void BM_LoadSettings(benchmark::State& st)
{
    QTemporaryDir dir;
    TAppParams ap;
    ap.IniName = WriteFile(dir, "Varnello.ini", "[MAIN]\r\nRowHeight=33\r\n[JUNK]\r\n",
                           "SomeKeyThatNobodyReads=0123456789012345678901234567890123456789\r\n", st.range(0));
    TSettingsLoadContext ctx;
    ctx.LocateFFmpeg = ctx.LocateFFplay = ctx.LocateFFprobe = ctx.LocateMediaInfo = nullptr;
    for (auto _ : st) {
        TMainSettings s = DefaultMainSettings();
        benchmark::DoNotOptimize(CheckIniFile(ap.IniName));
        LoadSettingsFromIni(s, ap, ctx);
        benchmark::DoNotOptimize(s.List.RowHeight);
    }
}
BENCHMARK(BM_LoadSettings)->Arg(50LL * 1024 * 1024)->Arg(2LL * 1024 * 1024 - 128)->Unit(benchmark::kMillisecond);

// Directory list of the given size: one section per entry.
void BM_ReadListFile(benchmark::State& st)
{
    QTemporaryDir dir;
    QByteArray head;
    const QString path = WriteFile(dir, "directories.ini", head,
                                   "[Item_01]\r\nActive=1\r\nValue=[/home/user/Music/out]\r\n", st.range(0));
    for (auto _ : st) {
        TListFileRecs list;
        ReadListFile(path, list);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_ReadListFile)->Arg(50LL * 1024 * 1024)->Arg(2LL * 1024 * 1024 - 128)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

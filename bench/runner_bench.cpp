// Line throughput of the console runner: a fast fake tool prints 200 MB of
// short CR-terminated lines; every line goes through the log and the handler.
#include "process/conrun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

class TCounting : public varnello::IConsoleLineHandler {
public:
    void conev(quint32, const QString& line) override { chars += line.size(); }
    qint64 chars = 0;
};

constexpr qint64 kTotalBytes = 200LL * 1024 * 1024;

void BM_RunnerLineThroughput(benchmark::State& st)
{
    const QString tool = QCoreApplication::applicationDirPath() + "/varnello_linegen";
    const QString params = QString("%1 %2").arg(kTotalBytes).arg(st.range(0));
    qint64 lines = 0;
    for (auto _ : st) {
        QStringList log;
        TCounting handler;
        varnello::TProcessState state;
        state.LineHandler = &handler;
        const auto r = varnello::RunConsoleProcess(state, tool, params, &log);
        if (!r.Started || r.ExitCode != 0) {
            st.SkipWithError("the line generator did not run");
            return;
        }
        benchmark::DoNotOptimize(handler.chars);
        lines = kTotalBytes / st.range(0);
    }
    st.SetBytesProcessed(st.iterations() * kTotalBytes);
    st.counters["lines"] = double(lines);
}
BENCHMARK(BM_RunnerLineThroughput)
    ->Arg(16)
    ->Arg(40)
    ->Arg(90)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// What one run costs beyond the tool itself: start, read, wait, clean up.
void BM_RunnerStartAndEnd(benchmark::State& st)
{
    for (auto _ : st) {
        QStringList log;
        varnello::TProcessState state;
        const auto r = varnello::RunConsoleProcess(state, "/bin/true", QString(), &log);
        if (!r.Started) {
            st.SkipWithError("/bin/true did not run");
            return;
        }
    }
}
BENCHMARK(BM_RunnerStartAndEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

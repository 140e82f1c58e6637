// Runs one console tool through the runner: varnello_runner_run <tool> [params].
// The handler does what the encoder output monitor does at the least: it
// looks at the log's last line. Exits with the tool's exit code.
#include "process/conrun.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
class TLastLine : public varnello::IConsoleLineHandler {
public:
    explicit TLastLine(const QStringList& log) : log_(log) {}
    void conev(quint32, const QString&) override { chars_ += log_.isEmpty() ? 0 : log_.last().size(); }
    qint64 chars_ = 0;

private:
    const QStringList& log_;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <tool> [params]\n", argv[0]);
        return 2;
    }
    QStringList log;
    TLastLine handler(log);
    varnello::TProcessState state;
    state.LineHandler = &handler;
    const QString params = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto r = varnello::RunConsoleProcess(state, QString::fromLocal8Bit(argv[1]), params, &log);
    if (!r.Started) {
        std::fprintf(stderr, "%s\n", qPrintable(r.ErrorText));
        return 2;
    }
    return int(r.ExitCode);
}

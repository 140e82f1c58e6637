// The tests' synchronous way to run a batch: a batch run (convert/batchrun.h)
// started, then the event loop until it has finished. The program itself
// never waits like this: the window returns to its loop, the console runs
// the application's loop.
#pragma once

#include "convert/batchrun.h"

#include <QEventLoop>

#include <functional>
#include <optional>

namespace batchkit {

class TBatchDriver {
public:
    TBatchDriver(varnello::TEngineState& context, varnello::TFileListModel& list, varnello::TErrorLog& errorLog)
        : ctx_(context), list_(list), errorLog_(errorLog)
    {
    }

    varnello::TBatchResult actConvertExecute(const varnello::TBatchSettings& settings)
    {
        return Run(settings, QString(), false);
    }
    varnello::TBatchResult ExportScript(const varnello::TBatchSettings& settings, const QString& fileName)
    {
        return Run(settings, fileName, true);
    }
    const varnello::TBatchScript& Script() const { return script_; }
    // The Abort button of the batch that runs now (none: nothing happens).
    void Abort()
    {
        if (run_)
            run_->Abort();
    }
    // How many rows convert at this moment.
    int RunningRows() const { return run_ ? run_->RunningRows() : 0; }

    // Unset: the real analysis; an empty function: none.
    std::optional<varnello::TFileAnalyzer> Analyzer;
    int RowWaitMs = 150;
    int Jobs = 0;
    // Connects what watches each run to its signals.
    std::function<void(varnello::TBatchRun&)> Watch;

private:
    varnello::TBatchResult Run(const varnello::TBatchSettings& settings, const QString& scriptFile, bool scriptMode)
    {
        if (ctx_.Batch.Running())
            return {};
        varnello::TBatchRun run(ctx_, list_, errorLog_);
        if (Watch)
            Watch(run);
        if (Analyzer)
            run.Analyzer = *Analyzer;
        run.RowWaitMs = RowWaitMs;
        run.Jobs = Jobs;
        QEventLoop loop;
        QObject::connect(&run, &varnello::TBatchRun::finished, &loop, &QEventLoop::quit);
        run_ = &run;
        run.Start(settings, scriptFile, scriptMode);
        loop.exec();
        run_ = nullptr;
        script_ = run.Script();
        return run.Result();
    }

    varnello::TEngineState& ctx_;
    varnello::TFileListModel& list_;
    varnello::TErrorLog& errorLog_;
    varnello::TBatchScript script_;
    varnello::TBatchRun* run_ = nullptr;
};

} // namespace batchkit

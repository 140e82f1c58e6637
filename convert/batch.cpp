#include "convert/batch.h"

#include "convert/conversionjob.h"
#include "convert/outputname.h"
#include "convert/preview.h"
#include "core/identity.h"
#include "filelist/filelistmodel.h"
#include "support/fileutil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include <poll.h>

namespace varnello {

namespace {

// Restores the runner's line handler when the batch ends, however it ends.
class TLineHandlerScope {
public:
    TLineHandlerScope(TProcessState& state, IConsoleLineHandler* handler) : state_(state), old_(state.LineHandler)
    {
        state_.LineHandler = handler;
    }
    ~TLineHandlerScope() { state_.LineHandler = old_; }

private:
    TProcessState& state_;
    IConsoleLineHandler* old_;
};

} // namespace

int BatchJobCount(const TAppParams& params)
{
    int n = params.RunParams.Jobs >= 0 ? params.RunParams.Jobs : params.SimultaneousConversions;
    if (n == 0)
        n = std::min(kAutoJobsMax, std::max(1, QThread::idealThreadCount()));
    return std::clamp(n, 1, kJobsMax);
}

int BatchExitStatus(const TBatchResult& result)
{
    if (result.End != beCompleted)
        return 2;
    return result.Failed > 0 ? 1 : 0;
}

TListRowInfo RowInfoFromModel(const TFileListModel& list, int row)
{
    TListRowInfo info;
    if (!list.IsValidRowIndex(row))
        return info;
    info.RowIndex = row;
    info.RowCount = list.RowCount();
    info.FullFileName = list.GetNgFullFileName(row);
    info.Directory = list.Text(row, colDirectory);
    info.FileName = list.Text(row, colFileName);
    info.IsChapterRow = list.IsChapterRow(row);
    if (info.IsChapterRow) {
        info.ChapterNo = int(list.Int(row, colChapterNo));
        info.ChapterTitle = list.Text(row, colChapterTitle);
        info.ChapterStartMs = list.Int(row, colChapterStart);
        info.ChapterEndMs = list.Int(row, colChapterEnd);
    }
    return info;
}

QString ToolsMissingText(const TAppStrings& strings)
{
    return ExpandLangText(strings.Main.FFmpegNotExists, QStringLiteral("Varnello_PORTABLE.zip"), kProductName);
}

void ShowToolsMissingWarning(const TAppStrings& strings, IWarningBox* warnings)
{
    if (warnings)
        warnings->ShowWarningBox(ToolsMissingText(strings), kProductName);
}

QString ErrorStatusText(const TAppStrings& strings, quint32 exitCode)
{
    return strings.Main.Error + QStringLiteral(" (") + QString::number(exitCode) + QLatin1Char(')');
}

TBatchDriver::TBatchDriver(TEngineState& context, TFileListModel& list, TEncoderMonitor& monitor, TErrorLog& errorLog,
                           const TBatchScreen& screen)
    : readAhead_(context.Process), ctx_(context), list_(list), monitor_(monitor), errorLog_(errorLog), screen_(screen)
{
    Analyzer = MediaFileAnalyzer(context, readAhead_.Reader());
}

void TBatchDriver::TakeOverListingsStartedAhead(TToolReadAhead& listings)
{
    readAhead_.TakeOver(listings);
}

void StartListingAhead(TToolReadAhead& readAhead, const TAppParams& params, const QString& fileName)
{
    // Finding the tool notes where it was found; that note is the batch's to
    // make, once the whole command line is read.
    TAppParams lookup = params;
    readAhead.Start(GetFFmpegExe(lookup), InputListingParams(fileName));
}

TBatchResult TBatchDriver::actConvertExecute(const TBatchSettings& settings)
{
    if (ctx_.ConversionRunning)
        return TBatchResult{};
    return Run(settings, QString());
}

TBatchResult TBatchDriver::ExportScript(const TBatchSettings& settings, const QString& fileName)
{
    if (ctx_.ConversionRunning)
        return TBatchResult{};
    ctx_.ScriptExportMode = true;
    TBatchResult result = Run(settings, fileName);
    ctx_.ScriptExportMode = false;
    return result;
}

void TBatchDriver::EarlyEnd(TBatchResult& result, TBatchEnd end, const QString& message)
{
    result.End = end;
    result.Message = message;
    monitor_.RemoveKnownMessages();
    ctx_.ConversionRunning = false;
    if (screen_.Controls)
        screen_.Controls->EnableAll();
    if (IProgressView* view = screen_.Progress) {
        view->SetApplicationTitle(kAppTitle);
        view->SetWindowCaption(ctx_.Strings.Progress.Caption);
        if (monitor_.Settings.CloseAfterConversion)
            view->SetWindowVisible(false);
    }
    ctx_.AbortRequested = false;
}

namespace {

// Keeps up to N jobs running and collects them in row order.
class TBatchScheduler : public IConsoleLineHandler {
public:
    TBatchScheduler(TBatchShared& shared, int slotCount, TErrorLog& errorLog, TBatchResult& result)
        : b_(shared), ctx_(shared.Ctx), slots_(size_t(std::max(1, slotCount)), nullptr), errorLog_(errorLog),
          result_(result)
    {
        for (int row = 0; row < b_.List.RowCount(); ++row)
            if (b_.List.IsChecked(row))
                rows_.push_back(row);
        clock_.start();
    }

    ~TBatchScheduler() override
    {
        for (auto& job : jobs_)
            job->Discard();
    }

    // Runs every checked row; false when the batch ended early (End,
    // Message, CloseProgram tell why).
    bool Run()
    {
        if (!b_.Sequential)
            AnalyzeFirstRowsAhead();
        for (;;) {
            CollectFinished();
            const bool aborting = ctx_.AbortForced || ctx_.AbortRequested;
            if (aborting)
                stop_ = true;
            if (aborting && !b_.Sequential && !pending_.empty()) {
                // Rows prepared ahead of time are left as they were. (When
                // the batch ends early for another reason, the rows before
                // the one that ended it still convert, as they would have
                // one after the other.)
                DiscardPending();
                continue;
            }
            if (!pending_.empty() && Running() < int(slots_.size()) && !WaitsForRunningRow(*pending_.front())) {
                StartPending();
                continue;
            }
            if (!stop_ && next_ < rows_.size() && MayPrepare()) {
                PrepareNext();
                continue;
            }
            if (Running() == 0 && pending_.empty()) {
                CollectFinished();
                if (stop_ || next_ >= rows_.size())
                    break;
                continue;
            }
            Service(PollTimeout());
        }
        return End == beCompleted;
    }

    // The line handler of the analysis runs while jobs convert: their output
    // keeps flowing, and the window stays alive.
    void conev(quint32, const QString&) override
    {
        b_.Monitor.Idle();
        ReadRunning(0);
    }
    void Idle() override
    {
        b_.Monitor.Idle();
        ReadRunning(0);
    }

    TBatchEnd End = beCompleted;
    QString Message;
    bool CloseProgram = false;
    bool Aborted = false;
    int ErrorCount = 0;

private:
    // Hands a job's lines to the job, and to the monitor.
    class TJobLines : public IConsoleLineHandler {
    public:
        TJobLines(TBatchScheduler& s, TConversionJob& job) : s_(s), job_(job) {}
        void conev(quint32 pid, const QString& line) override { s_.OnJobLine(job_, pid, line); }

    private:
        TBatchScheduler& s_;
        TConversionJob& job_;
    };

    int Running() const
    {
        return int(std::count_if(slots_.begin(), slots_.end(), [](const TConversionJob* j) { return j; }));
    }

    bool MayPrepare() const
    {
        // One at a time, the next row is analysed when the last has ended;
        // with more, as many rows as run at once are prepared ahead while the
        // others convert, so that a slot that frees up is taken at once.
        if (b_.Sequential)
            return Running() == 0 && pending_.empty();
        return pending_.size() < slots_.size();
    }

    // The first rows' listings start together: none of them waits for the
    // analysis of the one before.
    void AnalyzeFirstRowsAhead()
    {
        for (size_t i = 0; i < rows_.size() && i < slots_.size(); ++i)
            StartListingAhead(b_.ReadAhead, ctx_.AppParams, RowInputPath(RowInfoFromModel(b_.List, rows_[i])));
    }

    void PrepareNext()
    {
        const int row = rows_[next_++];
        auto job = std::make_unique<TConversionJob>(b_, row, ++fileNumber_);
        TConversionJob* j = job.get();
        jobs_.push_back(std::move(job));
        // The row's two pauses would only hold the other rows up.
        const TPrepareVerdict verdict = j->Prepare(b_.Sequential);
        switch (verdict) {
        case pvReady:
            j->ReserveOutput();
            pending_.push_back(j);
            break;
        case pvEarlyEnd:
            End = j->EarlyEnd;
            Message = j->EarlyEndMessage;
            CloseProgram = j->CloseProgram;
            stop_ = true;
            RemoveJob(j);
            break;
        default: // skipped or refused: finished already
            break;
        }
    }

    bool WaitsForRunningRow(const TConversionJob& job) const
    {
        for (const TConversionJob* r : slots_)
            if (r && (r->Out == job.Out || r->Out == job.In))
                return true;
        return false;
    }

    void DiscardPending()
    {
        for (TConversionJob* j : pending_) {
            j->Discard();
            RemoveJob(j);
        }
        pending_.clear();
    }

    void StartPending()
    {
        TConversionJob* j = pending_.front();
        pending_.pop_front();
        auto it = std::find(slots_.begin(), slots_.end(), nullptr);
        const int slot = int(it - slots_.begin());
        lineHandlers_.push_back(std::make_unique<TJobLines>(*this, *j));
        if (!j->Start(lineHandlers_.back().get())) {
            End = beStartFailed;
            Message = j->StartError;
            stop_ = true;
            RemoveJob(j);
            return;
        }
        if (j->Running()) {
            *it = j;
            if (b_.Screen.Progress)
                b_.Screen.Progress->SetJobLine(slot, j->ProgressLine());
        }
    }

    void RemoveJob(TConversionJob* j)
    {
        jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(),
                                   [j](const std::unique_ptr<TConversionJob>& p) { return p.get() == j; }),
                    jobs_.end());
    }

    // Jobs that have ended, in row order: error log, counters, report.
    void CollectFinished()
    {
        while (!jobs_.empty() && jobs_.front()->Finished()) {
            const TConversionJob& j = *jobs_.front();
            if (j.Failed) {
                ++ErrorCount;
                ++result_.Failed;
                errorLog_.AddErrorLogEntry(j.ErrorLogEntry, ErrorCount);
            }
            if (j.Skipped)
                ++result_.Skipped;
            if (j.Converted)
                ++result_.Converted;
            if (j.Aborted)
                Aborted = true;
            finishedRows_ += 1;
            if (b_.Screen.RowReport)
                b_.Screen.RowReport->RowFinished(j.Report(ctx_.CheckedFileCount));
            jobs_.pop_front();
        }
    }

    int PollTimeout() const
    {
        for (const TConversionJob* j : slots_)
            if (j && j->Running() && j->Process().OutputFd() < 0)
                return 5; // a child that closed its output is about to exit
        return 50;
    }

    // Reads what the running jobs have printed, waiting up to timeoutMs.
    // Returns true when something was read.
    bool ReadRunning(int timeoutMs)
    {
        std::vector<pollfd> fds;
        std::vector<TConversionJob*> owners;
        for (TConversionJob* j : slots_) {
            if (j && j->Process().OutputFd() >= 0) {
                fds.push_back(pollfd{j->Process().OutputFd(), POLLIN, 0});
                owners.push_back(j);
            }
        }
        if (fds.empty()) {
            if (timeoutMs > 0)
                QThread::msleep(ulong(timeoutMs));
            return false;
        }
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
        if (ready <= 0)
            return false;
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents != 0)
                owners[i]->Process().ReadOutput();
        return true;
    }

    void Service(int timeoutMs)
    {
        if (!ReadRunning(timeoutMs)) {
            const qint64 now = clock_.elapsed();
            if (now - lastIdleMs_ >= 50 || timeoutMs >= 50) {
                lastIdleMs_ = now;
                b_.Monitor.Idle();
            }
        }
        for (size_t slot = 0; slot < slots_.size(); ++slot) {
            TConversionJob* j = slots_[slot];
            if (!j || j->Process().OutputFd() >= 0)
                continue;
            if (j->Process().TryReap() || j->Process().ExitWaitOver()) {
                slots_[slot] = nullptr;
                j->Finish();
                if (b_.Screen.Progress)
                    b_.Screen.Progress->SetJobLine(int(slot), TJobProgressLine{});
                ShowOverall();
            }
        }
    }

    void OnJobLine(TConversionJob& job, quint32 pid, const QString& line)
    {
        if (b_.Sequential)
            b_.Monitor.conev(pid, line);
        else
            b_.Monitor.Idle();
        job.OnLine(line, clock_.elapsed());
        IProgressView* view = b_.Screen.Progress;
        if (!view)
            return;
        const auto it = std::find(slots_.begin(), slots_.end(), &job);
        if (it != slots_.end())
            view->SetJobLine(int(it - slots_.begin()), job.ProgressLine());
        ShowOverall();
    }

    // The whole batch: rows done and the running rows' share, and the time left.
    void ShowOverall()
    {
        IProgressView* view = b_.Screen.Progress;
        const int count = ctx_.CheckedFileCount;
        if (!view || count <= 0)
            return;
        int doneShare = 0;
        double runningLeft = 0, runningSpeed = 0;
        int running = 0;
        for (const auto& j : jobs_) {
            if (j->Finished()) {
                doneShare += 100;
            } else if (j->Running()) {
                doneShare += j->Percent;
                runningLeft += j->Estimate.MediaLeftSec();
                runningSpeed += j->Estimate.Speed();
                ++running;
            }
        }
        doneShare += 100 * finishedRows_;
        double waitingSec = 0;
        int waitingRows = 0;
        for (size_t i = next_; i < rows_.size(); ++i) {
            waitingSec += double(b_.List.Int(rows_[i], colDuration)) / 1000.0;
            ++waitingRows;
        }
        for (const TConversionJob* j : pending_) {
            waitingSec += j->DurationSec;
            ++waitingRows;
        }
        const int percent = std::clamp(doneShare / count, 0, 100);
        const qint64 left =
            BatchSecondsLeft(runningLeft, runningSpeed, running, waitingSec, waitingRows, int(slots_.size()));
        view->SetOverallProgress(percent, left);
        if (!b_.Sequential) {
            // One bar, title and caption for all the files converting at once.
            const QString done = QString::number(std::min(count, finishedRows_ + int(jobs_.size())));
            const QString all = QString::number(count);
            const QString pct = QString::number(percent);
            if (percent > view->ProgressPosition())
                view->SetProgressPosition(percent);
            view->SetApplicationTitle(done + " / " + all + "  ::::  " + pct + "% " + kAppTitle);
            view->SetWindowCaption(ctx_.Strings.Progress.lblProgress + ' ' + pct + "% (" + done + " / " + all + ')');
        }
    }

    TBatchShared& b_;
    TEngineState& ctx_;
    std::vector<int> rows_;
    size_t next_ = 0;
    int fileNumber_ = 0;
    int finishedRows_ = 0;
    std::deque<std::unique_ptr<TConversionJob>> jobs_; // in row order, not yet collected
    std::vector<std::unique_ptr<TJobLines>> lineHandlers_;
    std::vector<TConversionJob*> slots_; // the running jobs
    std::deque<TConversionJob*> pending_; // prepared, not started, in row order
    bool stop_ = false;
    TErrorLog& errorLog_;
    TBatchResult& result_;
    QElapsedTimer clock_;
    qint64 lastIdleMs_ = 0;
};

} // namespace

TBatchResult TBatchDriver::Run(const TBatchSettings& settings, const QString& scriptFile)
{
    TBatchResult result;
    const TAppStrings& S = ctx_.Strings;
    const TRunParams& run = ctx_.AppParams.RunParams;
    TEncodingParams& ep = ctx_.CurrentEncodingParams;
    IProgressView* view = screen_.Progress;
    const bool scriptMode = ctx_.ScriptExportMode;
    const int jobs = scriptMode ? 1 : (Jobs > 0 ? std::min(Jobs, kJobsMax) : BatchJobCount(ctx_.AppParams));
    TLineHandlerScope handlerScope(ctx_.Process, &monitor_);
    // Runs started ahead live no longer than the batch; one row at a time,
    // every analysis runs in its place in the sequence.
    const auto dropRunsAhead = qScopeGuard([this] { readAhead_.Clear(); });
    if (jobs == 1)
        readAhead_.Clear();

    // Start of the batch.
    ctx_.AbortForced = false;
    ctx_.AbortRequested = false;
    ctx_.ConversionRunning = true;
    errorLog_.ClearErrorLog();

    ClosePreview(ctx_);
    ctx_.PreviewFromPercent = false;
    ctx_.PreviewPercent = 0;
    ep.StartOffsetMs = 0;

    ctx_.AppParams.KeepFileDates = settings.Output.chKeepDates;
    if (screen_.Errors)
        screen_.Errors->SetErrorWindowCaption(S.Errors.Caption);

    GetEncodingParams(ctx_, settings.Encoder, ep, false, nullptr);
    if (screen_.Controls)
        screen_.Controls->DisableAll();

    script_.Clear();
    script_.AddHeader();

    if (ep.ffmpeg.isEmpty() || !QFileInfo(ep.ffmpeg).isFile()) {
        ShowToolsMissingWarning(S, screen_.Warnings);
        EarlyEnd(result, beToolsMissing, ToolsMissingText(S));
        return result;
    }
    script_.AddFFmpegPath(ep.ffmpeg);

    if (view) {
        view->SetProgressPosition(0);
        view->SetAbortCaption(S.Main.Abort);
    }

    ctx_.CheckedFileCount = list_.GetNgCheckedCount();
    result.CheckedCount = ctx_.CheckedFileCount;
    if (ctx_.CheckedFileCount == 0) {
        EarlyEnd(result, beNoCheckedRows);
        return result;
    }

    if (view && !scriptMode && !(run.bAutoConvert && run.Silent >= 1))
        view->SetWindowVisible(true);

    TReservedNames reservedNames;
    TBatchShared shared{ctx_,   list_,          monitor_,  settings, TNamingContext{settings.Output, run, S, &reservedNames},
                        script_, screen_,        Analyzer, readAhead_, RowWaitMs, scriptMode,
                        jobs == 1};
    TBatchScheduler scheduler(shared, jobs, errorLog_, result);
    // With several rows at once, analysis runs keep the others' output flowing.
    if (!shared.Sequential)
        ctx_.Process.LineHandler = &scheduler;
    const bool completed = scheduler.Run();
    ctx_.Process.LineHandler = &monitor_;
    const int errorCount = scheduler.ErrorCount;
    const bool aborted = scheduler.Aborted;

    if (!completed) {
        const bool warn = scheduler.End == beNamingError || scheduler.End == beStartFailed;
        if (warn && screen_.Warnings)
            screen_.Warnings->ShowWarningBox(scheduler.Message, kProductName);
        EarlyEnd(result, scheduler.End, scheduler.Message);
        if (scheduler.CloseProgram) {
            result.CloseRequested = true;
            if (screen_.Close)
                screen_.Close->RequestClose();
        }
        return result;
    }

    // Normal end of the batch.
    script_.AddEnd();
    if (scriptMode) {
        QString saveError;
        result.ScriptSaved = script_.Save(scriptFile, &saveError);
        if (!result.ScriptSaved) {
            if (screen_.Warnings)
                screen_.Warnings->ShowWarningBox(saveError, kProductName);
            EarlyEnd(result, beScriptNotSaved, saveError);
            return result;
        }
    }
    monitor_.RemoveKnownMessages();
    ctx_.ConversionRunning = false;
    if (screen_.Controls)
        screen_.Controls->EnableAll();
    monitor_.EndBatchView(); // Close caption, title, caption, hidden when asked

    if (aborted)
        result.End = beAborted;

    const QString errorsCaption = ErrorWindowCaption(S.Main.Errors, errorCount);
    if (run.bAutoClose) {
        if (errorCount > 0 && run.Silent != 2 && screen_.Errors) {
            screen_.Errors->SetErrorWindowCaption(errorsCaption);
            if (!ctx_.AbortForced)
                screen_.Errors->ShowErrorWindow(errorLog_, true);
        }
        if (view)
            view->SetWindowVisible(false);
        result.CloseRequested = true;
        if (screen_.Close)
            screen_.Close->RequestClose();
    } else {
        if (errorCount > 0 && screen_.Errors) {
            screen_.Errors->SetErrorWindowCaption(errorsCaption);
            if (!ctx_.AbortForced)
                screen_.Errors->ShowErrorWindow(errorLog_, false);
        }
        if (ctx_.CheckedFileCount > 0 && !scriptMode && !aborted && errorCount == 0) {
            const int choice = settings.Encoder.cbAfterConversion.ItemIndex;
            if (choice == 2 && screen_.PowerOff)
                result.PoweredOff = ShutdownComputer(*screen_.PowerOff);
            if (choice == 1 || choice == 2) {
                result.CloseRequested = true;
                if (screen_.Close)
                    screen_.Close->RequestClose();
            }
        }
    }

    ctx_.AbortRequested = false;
    ctx_.AbortForced = false;
    return result;
}

} // namespace varnello

#include "convert/batchrun.h"

#include "convert/conversionjob.h"
#include "convert/outputname.h"
#include "convert/preview.h"
#include "core/identity.h"
#include "filelist/filelistmodel.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace varnello {

struct TBatchRun::TOwnSettings {
    TOwnSettings(const TBatchSettings& s) : Encoder(s.Encoder), Output(s.Output), Tags(s.Tags), TagFields(s.TagFields)
    {
    }
    TEncoderSettings Encoder;
    TOutputSettings Output;
    TTagSettings Tags;
    TTagFields TagFields;
    TBatchSettings View{Encoder, Output, Tags, TagFields};
    TReservedNames ReservedNames;
};

TBatchRun::TBatchRun(TEngineState& context, TFileListModel& list, TErrorLog& errorLog, QObject* parent)
    : QObject(parent), ctx_(context), list_(list), errorLog_(errorLog),
      cancelAnalysis_(std::make_shared<std::atomic<bool>>(false))
{
    // The analysis runs on worker threads, each with tools of its own; the
    // list's MediaInfo reading of the same unchanged file is taken as it is.
    Analyzer = WorkerFileAnalyzer(ctx_, cancelAnalysis_);
}

TBatchRun::~TBatchRun()
{
    cancelAnalysis_->store(true);
    analysisPool_.waitForDone();
    for (auto& job : jobs_)
        job->Discard();
}

void TBatchRun::Start(const TBatchSettings& settings, const QString& scriptFile, bool scriptMode)
{
    if (running_)
        return;
    running_ = true;
    settings_ = std::make_unique<TOwnSettings>(settings);
    scriptFile_ = scriptFile;
    scriptMode_ = scriptMode;
    QTimer::singleShot(0, this, &TBatchRun::Begin);
}

void TBatchRun::ScheduleStep()
{
    if (stepQueued_ || !running_)
        return;
    stepQueued_ = true;
    QTimer::singleShot(0, this, &TBatchRun::Step);
}

void TBatchRun::EarlyEnd(TBatchEnd end, const QString& message)
{
    result_.End = end;
    result_.Message = message;
    ctx_.Batch.End();
}

void TBatchRun::Begin()
{
    // An abort before the batch began (while its inputs were still
    // analysed) ends it here: nothing is converted.
    if (abortSeen_) {
        EarlyEnd(beAborted);
        End();
        return;
    }
    if (WaitForListAnalysis())
        return;
    const TAppStrings& S = ctx_.Strings;
    const TRunParams& run = ctx_.AppParams.RunParams;
    const TBatchSettings& settings = settings_->View;
    const int jobs = scriptMode_ ? 1 : (Jobs > 0 ? std::min(Jobs, kJobsMax) : BatchJobCount(ctx_.AppParams));

    ctx_.Batch.Begin(scriptMode_);
    errorLog_.ClearErrorLog();

    ClosePreview(ctx_);
    ctx_.PreviewFromPercent = false;
    ctx_.PreviewPercent = 0;

    // The batch's own starting point: no file yet (each row brings its
    // analysis), nothing of an earlier preview or command-line display.
    TVideoFileInfo noFile;
    ClearVideoFileInfo(noFile);
    baseParams_ = TEncodingParams{};
    GetEncodingParams(ctx_, noFile, settings.Encoder, baseParams_, false, nullptr);
    const TEncodingParams& ep = baseParams_;

    script_.Clear();
    script_.AddHeader();

    if (ep.ffmpeg.isEmpty() || !QFileInfo(ep.ffmpeg).isFile()) {
        EarlyEnd(beToolsMissing, ToolsMissingText(S));
        End();
        return;
    }
    script_.AddFFmpegPath(ep.ffmpeg);

    result_.CheckedCount = list_.GetNgCheckedCount();
    if (result_.CheckedCount == 0) {
        EarlyEnd(beNoCheckedRows);
        End();
        return;
    }

    TBatchDisplay& d = display_;
    d = TBatchDisplay{};
    d.Running = true;
    d.AbortCaption = S.Main.Abort;
    d.Caption = S.Progress.Caption;
    d.Title = kAppTitle;
    emit begun(!scriptMode_ && !(run.bAutoConvert && run.Silent >= 1));
    Show();

    TakeRows(jobs);
    Step();
}

bool TBatchRun::WaitForListAnalysis()
{
    // Files still analysed in the background come first: their rows, check
    // marks and chapter rows are what the batch takes.
    if (!list_.AnalysisPending())
        return false;
    if (!analysisWait_)
        analysisWait_ = connect(&list_, &TFileListModel::AnalysisProgress, this, [this] {
            if (!list_.AnalysisPending())
                StopWaitingForListAnalysis();
        });
    return true;
}

void TBatchRun::StopWaitingForListAnalysis()
{
    if (!analysisWait_)
        return;
    disconnect(analysisWait_);
    analysisWait_ = {};
    QTimer::singleShot(0, this, &TBatchRun::Begin);
}

void TBatchRun::TakeRows(int jobs)
{
    const TBatchSettings& settings = settings_->View;
    analysisPool_.setMaxThreadCount(std::max(1, jobs));
    shared_ = std::make_unique<TBatchShared>(
        TBatchShared{ctx_, list_, settings,
                     TNamingContext{settings.Output, ctx_.AppParams.RunParams, ctx_.Strings, &settings_->ReservedNames},
                     script_, baseParams_, scriptMode_});
    slots_.assign(size_t(jobs), nullptr);
    single_ = jobs == 1;
    clock_.start();
    QStringList inputs;
    for (int row = 0; row < list_.RowCount(); ++row)
        if (list_.IsChecked(row)) {
            rows_.push_back(row);
            inputs << RowInputPath(RowInfoFromModel(list_, row));
        }
    shared_->TemporaryJournal = TemporaryOutputJournalDir(ctx_.AppParams.DataDir);
    shared_->Sweep = TTemporaryOutputSweep(shared_->TemporaryJournal, inputs);
}

int TBatchRun::Running() const
{
    return int(std::count_if(slots_.begin(), slots_.end(), [](const TConversionJob* j) { return j; }));
}

bool TBatchRun::MayPrepare() const
{
    // One at a time, the next row is read when the last has ended; with more,
    // as many rows as run at once are analysed ahead while the others
    // convert, so that a slot that frees up is taken at once.
    if (single_)
        return Running() == 0 && pending_.empty() && analysing_.empty();
    return pending_.size() + analysing_.size() < slots_.size();
}

void TBatchRun::Step()
{
    stepQueued_ = false;
    if (!running_ || inStep_ || !shared_)
        return;
    inStep_ = true;
    for (;;) {
        CollectFinished();
        if (abortSeen_ && !single_ && !pending_.empty()) {
            // Rows prepared ahead of time are left as they were. (When the
            // batch ends early for another reason, the rows before the one
            // that ended it still convert, as they would have one after the
            // other.)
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
        if (Running() == 0 && pending_.empty() && analysing_.empty()) {
            CollectFinished();
            if (stop_ || next_ >= rows_.size()) {
                inStep_ = false;
                End();
                return;
            }
            continue;
        }
        break; // the next event moves on
    }
    inStep_ = false;
}

void TBatchRun::PrepareNext()
{
    const int row = rows_[next_++];
    std::unique_ptr<TConversionJob> job;
    if (prefetched_ && prefetched_->Row == row)
        job = std::move(prefetched_);
    else
        job = std::make_unique<TConversionJob>(*shared_, row, ++fileNumber_);
    prefetched_.reset();
    TConversionJob* j = job.get();
    jobs_.push_back(std::move(job));
    analysing_.push_back(j);
    auto analyse = [this, fileNumber = j->FileNumber] {
        TConversionJob* job = AnalysingJob(fileNumber);
        if (!job)
            return;
        if (!analyses_.count(fileNumber))
            StartAnalysis(*job);
        WantAnalysis(*job);
    };
    // One row at a time keeps the row's two pauses, as timers.
    if (single_ && RowWaitMs > 0)
        QTimer::singleShot(RowWaitMs, this, analyse);
    else
        analyse();
}

TConversionJob* TBatchRun::AnalysingJob(int fileNumber) const
{
    const auto it = std::find_if(analysing_.begin(), analysing_.end(),
                                 [fileNumber](const TConversionJob* a) { return a->FileNumber == fileNumber; });
    return it == analysing_.end() ? nullptr : *it;
}

void TBatchRun::StartAnalysis(TConversionJob& job)
{
    job.BeginPrepare();
    const int fileNumber = job.FileNumber;
    auto info = std::make_shared<TVideoFileInfo>();
    ClearVideoFileInfo(*info);
    analyses_[fileNumber] = TAnalysis{info, false, false};
    analysisPool_.start([this, fileNumber, info, in = job.In, analyzer = Analyzer] {
        if (analyzer)
            analyzer(*info, in);
        // The run waits for its workers before it goes, so it is there.
        QMetaObject::invokeMethod(
            this,
            [this, fileNumber] {
                const auto it = analyses_.find(fileNumber);
                if (it == analyses_.end())
                    return;
                it->second.Done = true;
                if (it->second.Wanted)
                    DeliverAnalysis(fileNumber);
            },
            Qt::QueuedConnection);
    });
}

void TBatchRun::WantAnalysis(TConversionJob& job)
{
    const auto it = analyses_.find(job.FileNumber);
    if (it == analyses_.end())
        return;
    it->second.Wanted = true;
    if (it->second.Done)
        DeliverAnalysis(job.FileNumber);
}

void TBatchRun::DeliverAnalysis(int fileNumber)
{
    const auto it = analyses_.find(fileNumber);
    TConversionJob* job = AnalysingJob(fileNumber);
    if (it == analyses_.end() || !job)
        return;
    job->Info() = std::move(*it->second.Info);
    analyses_.erase(it);
    AnalysisDone(job);
}

void TBatchRun::PrefetchNext(const TConversionJob& running)
{
    // One at a time, the next row's analysis runs while this row converts;
    // its pauses, naming and start keep their place in the sequence. A row
    // that reads what the running row writes is analysed in its turn.
    if (!single_ || scriptMode_ || stop_ || prefetched_ || next_ >= rows_.size())
        return;
    auto job = std::make_unique<TConversionJob>(*shared_, rows_[next_], fileNumber_ + 1);
    const TListRowInfo info = RowInfoFromModel(list_, job->Row);
    if (RowInputPath(info) == running.Out)
        return;
    ++fileNumber_;
    StartAnalysis(*job);
    prefetched_ = std::move(job);
}

void TBatchRun::AnalysisDone(TConversionJob* job)
{
    auto complete = [this, fileNumber = job->FileNumber] {
        const auto it = std::find_if(analysing_.begin(), analysing_.end(),
                                     [fileNumber](const TConversionJob* a) { return a->FileNumber == fileNumber; });
        if (it == analysing_.end())
            return;
        analysed_.push_back(*it);
        // Named in row order: a row waits for the analyses before it.
        while (!analysing_.empty() &&
               std::find(analysed_.begin(), analysed_.end(), analysing_.front()) != analysed_.end()) {
            TConversionJob* next = analysing_.front();
            analysing_.pop_front();
            analysed_.erase(std::find(analysed_.begin(), analysed_.end(), next));
            CompletePrepare(next);
        }
        ScheduleStep();
    };
    if (single_ && RowWaitMs > 0)
        QTimer::singleShot(RowWaitMs, this, complete);
    else
        complete();
}

void TBatchRun::CompletePrepare(TConversionJob* j)
{
    if (stop_ && !single_) {
        // The batch is ending: a row analysed ahead is left as it was.
        j->Discard();
        RemoveJob(j);
        return;
    }
    if (abortSeen_) {
        // One at a time, the row whose analysis the abort cut short is the
        // row the abort reached: it ends as aborted, unnamed.
        j->AbortBeforeStart();
        ShowRowEnd(*j);
        return;
    }
    // One output per audio stream: the row's further outputs follow it, in
    // stream order, and are named right after it.
    std::vector<TConversionJob*> parts{j};
    auto at = std::find_if(jobs_.begin(), jobs_.end(),
                           [j](const std::unique_ptr<TConversionJob>& p) { return p.get() == j; });
    for (auto& part : j->SplitByAudioTrack()) {
        parts.push_back(part.get());
        at = jobs_.insert(std::next(at), std::move(part));
    }
    bool ended = false;
    for (TConversionJob* part : parts) {
        if (ended) {
            part->Discard();
            RemoveJob(part);
        } else {
            ended = !PrepareOutput(part);
        }
    }
}

bool TBatchRun::PrepareOutput(TConversionJob* j)
{
    // One at a time, the display follows the row from its start.
    TBatchDisplay& d = display_;
    if (single_) {
        d.Input = j->In;
        d.StatusKind = TStatusKind::Neutral;
    }
    const TPrepareVerdict verdict = j->CompletePrepare();
    switch (verdict) {
    case pvReady:
        j->ReserveOutput();
        pending_.push_back(j);
        if (single_ && j->TrackPart == 0) {
            d.Position = 0;
            d.Output = j->Out;
            d.Status = ctx_.Strings.Main.PleaseWait;
        }
        break;
    case pvSkipped:
        if (single_)
            d.Output = j->Out;
        ShowRowEnd(*j);
        break;
    case pvRefused:
        ShowRowEnd(*j);
        break;
    case pvEarlyEnd:
        end_ = j->EarlyEnd;
        endMessage_ = j->EarlyEndMessage;
        closeProgram_ = j->CloseProgram;
        stop_ = true;
        RemoveJob(j);
        break;
    }
    if (single_)
        Show();
    return verdict != pvEarlyEnd;
}

void TBatchRun::ShowRowEnd(const TConversionJob& j)
{
    const bool bad = j.Failed || j.Aborted;
    if (!scriptMode_) {
        // A row with one output per audio stream shows the trouble any of
        // them had, not the status of whichever ended last.
        if (bad && j.TrackParts > 1)
            troubledRows_.insert(j.Row);
        if (bad || !troubledRows_.count(j.Row))
            list_.SetStatus(j.Row, j.Status);
    }
    if (j.Converted && !scriptMode_) {
        ctx_.SessionOutputs.insert(QDir::cleanPath(j.Out));
        outputs_ << j.Out;
    }
    // With several conversions at once the one status line shows the batch;
    // a row's own status is in its list row and its report.
    if (!single_)
        return;
    TBatchDisplay& d = display_;
    d.StatusKind = bad ? TStatusKind::Bad : TStatusKind::Good;
    if (j.Converted)
        d.Position = 100;
    if (j.RenamedAtEnd)
        d.Output = j.Out;
    d.Status = j.Status;
    Show();
}

bool TBatchRun::WaitsForRunningRow(const TConversionJob& job) const
{
    for (const TConversionJob* r : slots_)
        if (r && (r->Out == job.Out || r->Out == job.In))
            return true;
    return false;
}

void TBatchRun::DiscardPending()
{
    for (TConversionJob* j : pending_) {
        j->Discard();
        RemoveJob(j);
    }
    pending_.clear();
}

void TBatchRun::StartPending()
{
    TConversionJob* j = pending_.front();
    pending_.pop_front();
    auto it = std::find(slots_.begin(), slots_.end(), nullptr);
    const int slot = int(it - slots_.begin());
    if (single_ && !scriptMode_) {
        TBatchDisplay& d = display_;
        if (j->TrackPart > 0) {
            // The row's next audio stream.
            d.Position = 0;
            d.Output = j->Out;
            d.Status = ctx_.Strings.Main.PleaseWait;
        }
        d.Time.clear();
        d.Size.clear();
        d.Bitrate.clear();
        d.Speed.clear();
        Show();
    }
    if (!j->Start()) {
        end_ = beStartFailed;
        endMessage_ = j->StartError;
        stop_ = true;
        RemoveJob(j);
        return;
    }
    if (!j->Running()) {
        // Refused at the start, aborted before it, or a script line.
        ShowRowEnd(*j);
        return;
    }
    *it = j;
    ConnectTool(*j);
    PrefetchNext(*j);
    emit rowProgress(slot, j->ProgressLine());
    emit rowStarted(j->Row, slot);
}

void TBatchRun::RemoveJob(TConversionJob* j)
{
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(),
                               [j](const std::unique_ptr<TConversionJob>& p) { return p.get() == j; }),
                jobs_.end());
}

void TBatchRun::CollectFinished()
{
    while (!jobs_.empty() && jobs_.front()->Finished()) {
        const TConversionJob& j = *jobs_.front();
        if (j.Failed) {
            ++errorCount_;
            ++result_.Failed;
            errorLog_.AddErrorLogEntry(j.ErrorLogEntry, errorCount_);
        }
        if (j.Skipped)
            ++result_.Skipped;
        if (j.Converted)
            ++result_.Converted;
        if (j.Aborted)
            aborted_ = true;
        // A row is done with its last output; each output has its share of it.
        if (j.TrackPart == j.TrackParts - 1)
            ++finishedRows_;
        // A row cut by the abort counts with what it had done.
        collectedShare_ += (j.Aborted ? j.Percent : 100) / double(j.TrackParts);
        const TBatchRowReport report = j.Report(result_.CheckedCount);
        jobs_.pop_front();
        emit rowFinished(report);
    }
}

void TBatchRun::OnJobLine(TConversionJob& job, const QString& line)
{
    job.OnLine(line, clock_.elapsed());
    // One at a time, the display follows this conversion's progress (shown
    // with the batch's below).
    if (single_)
        ShowJobProgress(display_, scanner_.Scan(job.Log()), ctx_.Strings, job.DurationSec, job.FileNumber,
                        result_.CheckedCount, job.Pass(), job.Passes());
    const auto it = std::find(slots_.begin(), slots_.end(), &job);
    if (it == slots_.end())
        return;
    const int slot = int(it - slots_.begin());
    emit rowProgress(slot, job.ProgressLine());
    ShowOverall();
}

void TBatchRun::ConnectTool(TConversionJob& job)
{
    TConversionJob* j = &job;
    connect(j->Tool(), &TToolProcess::lineRead, this, [this, j](const QString& line) { OnJobLine(*j, line); });
    connect(j->Tool(), &TToolProcess::finished, this, [this, j](quint32 code) { OnJobFinished(*j, code); });
}

void TBatchRun::OnJobFinished(TConversionJob& job, quint32 exitCode)
{
    const auto it = std::find(slots_.begin(), slots_.end(), &job);
    if (it == slots_.end())
        return;
    // The row's next pass: after the loudness measurement the conversion,
    // after a conversion that went well the cover picture.
    const bool nextPass = job.Measuring() ? job.ContinueAfterMeasure(exitCode) : job.StartCoverPass(exitCode);
    if (nextPass) {
        ConnectTool(job);
        return;
    }
    const int slot = int(it - slots_.begin());
    *it = nullptr;
    job.Finish();
    ShowRowEnd(job);
    emit rowProgress(slot, TJobProgressLine{});
    ShowOverall();
    ScheduleStep();
}

void TBatchRun::Abort()
{
    if (!running_ || abortSeen_)
        return;
    abortSeen_ = true;
    stop_ = true;
    // Analyses under way (of the rows ahead, or of the row being read) are
    // given up: a tool that never ends must not hold the batch.
    cancelAnalysis_->store(true);
    if (!shared_) {
        // Not begun yet: the list's analyses are not waited for any longer.
        StopWaitingForListAnalysis();
        return;
    }
    shared_->Aborting = true;
    // Whatever was still to convert is not: the batch ends as aborted.
    const bool rowsLeft =
        next_ < rows_.size() || std::any_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return !j->Finished(); });
    if (rowsLeft)
        aborted_ = true;
    // "q" to every running tool: each of those rows is aborted, whatever its
    // tool does next. One that has not ended after the grace time gets "q"
    // again, and is killed a moment later.
    for (TConversionJob* j : slots_)
        if (j) {
            j->AbortReached();
            j->Tool()->SendQuit();
        }
    QTimer::singleShot(kAbortGraceMs, this, [this] {
        forced_ = true;
        for (TConversionJob* j : slots_)
            if (j)
                j->Tool()->SendQuit();
        QTimer::singleShot(kForcedStopWaitMs, this, [this] {
            for (TConversionJob* j : slots_)
                if (j)
                    j->Tool()->Kill();
        });
    });
    ScheduleStep();
}

void TBatchRun::ShowOverall()
{
    const int count = result_.CheckedCount;
    if (count <= 0)
        return;
    double doneShare = collectedShare_;
    double runningLeft = 0, runningSpeed = 0;
    int running = 0;
    for (const auto& j : jobs_) {
        if (j->Finished()) {
            doneShare += (j->Aborted ? j->Percent : 100) / double(j->TrackParts);
        } else if (j->Running()) {
            doneShare += j->Percent / double(j->TrackParts);
            runningLeft += j->Estimate.MediaLeftSec();
            runningSpeed += j->Estimate.Speed();
            ++running;
        }
    }
    double waitingSec = 0;
    int waitingRows = 0;
    for (size_t i = next_; i < rows_.size(); ++i) {
        waitingSec += double(qint64(std::nearbyint(list_.DurationMs(rows_[i])))) / 1000.0;
        ++waitingRows;
    }
    for (const TConversionJob* j : pending_) {
        waitingSec += j->DurationSec;
        ++waitingRows;
    }
    TBatchProgress progress;
    // (Shares of a row's several outputs add up to a hair under a whole.)
    progress.Percent = std::clamp(int(doneShare / count + 1e-6), 0, 100);
    progress.SecondsLeft =
        BatchSecondsLeft(runningLeft, runningSpeed, running, waitingSec, waitingRows, int(slots_.size()));
    progress.Done = finishedRows_;
    progress.Count = count;
    emit progressChanged(progress);
    TBatchDisplay& d = display_;
    d.SecondsLeft = progress.SecondsLeft;
    if (!single_) {
        // One bar, title, caption and status line for all the files
        // converting at once.
        const QString done = QString::number(std::min(count, finishedRows_ + int(jobs_.size())));
        const QString all = QString::number(count);
        const QString pct = QString::number(progress.Percent);
        const TProgressModuleStrings& texts = ctx_.Strings.Progress;
        d.Position = std::max(d.Position, progress.Percent);
        d.Title = done + " / " + all + "  ::::  " + pct + "% " + kAppTitle;
        d.Caption = texts.lblProgress + ' ' + pct + "% (" + done + " / " + all + ')';
        if (!stop_) {
            d.StatusKind = TStatusKind::Neutral;
            d.Status = texts.ConvertingFile + ' ' + done + " / " + all + "  ::::  " + texts.Conversion_Complete + ' ' +
                       pct + " %";
        }
    }
    Show();
}

void TBatchRun::Show()
{
    emit displayChanged(display_);
}

void TBatchRun::ShowEnd()
{
    TBatchDisplay& d = display_;
    d.Running = false;
    d.AbortCaption = ctx_.Strings.Main.Close;
    d.Caption = ctx_.Strings.Progress.Caption;
    d.Title = kAppTitle;
    d.SecondsLeft = -1;
    d.OutputFolder = result_.OutputFolder;
    const QString summary = BatchSummaryText(ctx_.Strings, result_);
    if (!summary.isEmpty()) {
        d.Status = summary;
        d.StatusKind = result_.Failed > 0 || result_.End == beAborted ? TStatusKind::Bad : TStatusKind::Good;
    }
    Show();
}

void TBatchRun::End()
{
    if (!running_)
        return;

    const bool completed = end_ == beCompleted && result_.End == beCompleted;
    if (shared_ && !completed) {
        EarlyEnd(end_, endMessage_);
        result_.CloseRequested = closeProgram_;
    } else if (shared_) {
        // Normal end of the batch.
        script_.AddEnd();
        if (scriptMode_) {
            QString saveError;
            result_.ScriptSaved = script_.Save(scriptFile_, &saveError);
            if (!result_.ScriptSaved)
                EarlyEnd(beScriptNotSaved, saveError);
        }
        if (aborted_ && result_.End == beCompleted)
            result_.End = beAborted;
    }
    ctx_.Batch.End();
    running_ = false;
    result_.OutputFolder = CommonFolder(outputs_);
    // What follows: the error window (none after a forced stop), the
    // after-conversion choice, the close, an early end's warning.
    result_.Next = BatchFollowUp(result_, errorCount_, ctx_.AppParams.RunParams,
                                 settings_->View.Encoder.cbAfterConversion.ItemIndex, forced_, scriptMode_);
    if (result_.Next.Close)
        result_.CloseRequested = true;
    ShowEnd();
    emit finished(result_);
}

} // namespace varnello

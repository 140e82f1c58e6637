// The life of one row of a batch, from its analysis to its status.
//
// A batch converts each checked row with one ffmpeg run. The job is that
// row: it analyses the input, names the output (and settles a collision with
// an existing file), builds the ffmpeg line and adds it to the script
// (Prepare); it starts ffmpeg without waiting for it (Start); it reads the
// progress lines the batch hands it (OnLine); and once ffmpeg has ended it
// sets the row's status, deletes an empty output, tags the output and puts
// the input's dates on it (Finish). Its error-log entry and report are left to
// the batch, which collects the jobs in row order (convert/batch.h).
//
// Each job owns its analysis, parameters, output name, child process,
// progress and status, so several can run side by side. One at a time the
// job also fills the context's "current" state (CurrentFileInfo,
// CurrentEncodingParams, EncoderOutput, ProgressDurationSec) exactly as the
// one-file-at-a-time batch always did, and the monitor shows its progress.
#pragma once

#include "convert/batch.h"
#include "convert/estimate.h"
#include "convert/outputname.h"
#include "process/conrun.h"
#include "support/fileutil.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>

namespace varnello {

// What every job of one batch shares.
struct TBatchShared {
    TEngineState& Ctx;
    TFileListModel& List;
    TEncoderMonitor& Monitor;
    const TBatchSettings& Settings;
    const TNamingContext Naming;
    TBatchScript& Script;
    const TBatchScreen& Screen;
    const TFileAnalyzer& Analyzer;
    // Runs started ahead, which Analyzer collects (several at once only).
    TToolReadAhead& ReadAhead;
    int RowWaitMs = 150;
    bool ScriptMode = false;
    // One conversion at a time: the job works in the context's current state.
    bool Sequential = true;
};

enum TPrepareVerdict {
    pvReady,   // ready to start
    pvSkipped, // the "skip" policy: nothing else happens for the row
    pvRefused, // failed without running (an unsafe or missing output name)
    pvEarlyEnd // the batch must end (EarlyEnd, EarlyEndMessage)
};

class TConversionJob {
public:
    TConversionJob(TBatchShared& batch, int row, int fileNumber);
    ~TConversionJob();

    // Analysis, naming, parameters and the script lines. waits: the row's two
    // pauses (left out while other rows convert, so they are not held up).
    TPrepareVerdict Prepare(bool waits);
    // Starts ffmpeg, unless an abort is pending (then the row is finished as
    // aborted) or a script is being exported (finished at once). False when
    // ffmpeg could not be started (StartError).
    bool Start(IConsoleLineHandler* lineHandler);
    // The child is running (output open or not yet reaped).
    bool Running() const { return running_; }
    TConsoleProcess& Process() { return *process_; }
    const TConsoleProcess& Process() const { return *process_; }
    // One line of ffmpeg's output: updates the progress and the estimate.
    void OnLine(const QString& line, qint64 nowMs);
    // Status, empty output, tags, dates. Idempotent.
    void Finish();
    bool Finished() const { return finished_; }
    // Gives the row up before it started (the batch ended): removes what
    // Prepare reserved. The row keeps its status.
    void Discard();

    // The output name held for this job while other jobs are named.
    void ReserveOutput();

    const int Row;
    const int FileNumber;
    QString In;
    QString Out;
    bool IsChapter = false;
    QString Status;
    bool Failed = false; // an error-log entry is due (ErrorLogEntry)
    bool Aborted = false;
    bool Skipped = false;
    bool Converted = false;
    quint32 ExitCode = 0;
    QString ErrorLogEntry;
    qint64 ElapsedMs = -1; // the conversion's wall time, -1 when it did not run

    TBatchEnd EarlyEnd = beCompleted;
    QString EarlyEndMessage;
    bool CloseProgram = false;
    QString StartError;

    // Progress of the running conversion.
    int DurationSec = 0;
    int Percent = 0;
    double DoneSec = 0;
    QString Time;
    QString Speed;
    TTimeEstimate Estimate;
    TJobProgressLine ProgressLine() const;

    TBatchRowReport Report(int fileCount) const;
    // The log of the conversion (the context's EncoderOutput when sequential).
    QStringList& Log() { return *log_; }

private:
    void Refuse(const QString& why);
    void ShowStatus(const QString& text, TColor color);
    QString OutputProblem() const;

    TBatchShared& b_;
    TEngineState& ctx_;
    TListRowInfo rowInfo_;
    std::unique_ptr<TVideoFileInfo> info_;
    TEncodingParams ep_;
    QString ext_;
    QStringList ownLog_;
    QStringList* log_;
    std::unique_ptr<TConsoleProcess> process_;
    QElapsedTimer clock_;
    pid_t childId_ = 0;
    TFileTimes times_;
    bool timesRead_ = false;
    bool reserved_ = false;
    bool running_ = false;
    bool started_ = false;
    bool finished_ = false;
};

// The write errors that make an output unusable although ffmpeg ended with 0
// (a full disk that strikes while the trailer is written or the file closed).
bool IsWriteErrorLine(const QString& line);

} // namespace varnello

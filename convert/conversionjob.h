// The life of one row of a batch, from its analysis to its status.
//
// A batch converts each checked row with one ffmpeg run. The job is that
// row, a few short steps the batch run (convert/batchrun.h) calls as their
// events come: BeginPrepare reads the row; the input's analysis (Info) runs
// on a worker thread; CompletePrepare names the output (and settles a
// collision with an existing file), builds the ffmpeg line and adds it to
// the script; Start starts ffmpeg as a tool process whose signals the batch
// run connects; OnLine reads a progress line; and once ffmpeg has ended
// Finish sets the row's status, tags the output, puts the input's dates on it
// and puts the output under its name only when all went well. ffmpeg writes
// into a temporary file beside the output (convert/tempoutput.h). Its
// error-log entry and report are left to the batch, which collects the jobs
// in row order.
//
// Each job owns its analysis, parameters, output name, child process, log,
// progress and status, so several can run side by side; it shows nothing and
// writes no shared state: the batch run applies its status to the list and
// the views.
#pragma once

#include "convert/batch.h"
#include "convert/estimate.h"
#include "convert/outputname.h"
#include "convert/tempoutput.h"
#include "process/conrun.h"
#include "process/toolprocess.h"
#include "support/fileutil.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace varnello {

// What every job of one batch shares.
struct TBatchShared {
    TEngineState& Ctx;
    TFileListModel& List;
    const TBatchSettings& Settings;
    const TNamingContext Naming;
    TBatchScript& Script;
    // The batch's parameters, every row's starting point.
    const TEncodingParams& BaseParams;
    bool ScriptMode = false;
    // The batch is being aborted: a row about to start ends as aborted.
    bool Aborting = false;
    // What earlier runs left in the output folders goes once per folder.
    TTemporaryOutputSweep Sweep{};
    // Where the temporary files are recorded (TemporaryOutputJournalDir).
    QString TemporaryJournal{};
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

    // Reads the row from the list (input name, chapter).
    void BeginPrepare();
    // The analysis of In; filled by the batch (on a worker thread) between
    // BeginPrepare and CompletePrepare.
    TVideoFileInfo& Info() { return *info_; }
    // One output per audio stream: once the analysis is in, this job takes
    // the file's first audio stream and a job is returned for each further
    // one, in stream order (same row, a copy of the analysis). Nothing when
    // the setting is off or the file has fewer than two audio streams.
    std::vector<std::unique_ptr<TConversionJob>> SplitByAudioTrack();
    // Naming, parameters and the script lines, once the analysis is in.
    TPrepareVerdict CompletePrepare();
    // Starts ffmpeg, unless an abort is pending (then the row is finished as
    // aborted) or a script is being exported (finished at once). False when
    // ffmpeg could not be started (StartError). The batch connects the
    // signals of Tool() right after.
    bool Start();
    // The child is running (until the tool process reports finished).
    bool Running() const { return running_; }
    TToolProcess* Tool() { return process_.get(); }
    // Id and input pipe of the child it started (kept after it ended).
    TCurrentChild Child() const { return child_; }
    // The abort reached this row while its ffmpeg ran: whatever ffmpeg does
    // next, the row counts as aborted and its output is not kept.
    void AbortReached();
    // The abort came while the row was being read: it ends as aborted
    // without being named or started.
    void AbortBeforeStart();
    // Even loudness: a measuring pass is running.
    bool Measuring() const { return measuring_; }
    // The measurement has ended with exitCode: true when the next pass has
    // started with the measured values (a new Tool() to connect): the second
    // measurement, through the limiter, where the peaks are in the way of the
    // gain, else the conversion; false when the row is to be finished (a
    // failed measurement, an abort, a refusal).
    bool ContinueAfterMeasure(quint32 exitCode);
    // 2 with a measuring pass, 3 with a second one through the limiter, else
    // 1; Pass() is the running one (0 first).
    int Passes() const { return ep_.Loudness && !b_.ScriptMode ? (limitedPass_ ? 3 : 2) : 1; }
    // Cover art: after a conversion that went well, ffmpeg writes the
    // picture; true when that run has started (a new Tool() to connect).
    // The conversion's exit code is kept for Finish. Called again when that
    // run has ended: where the source held no picture and a video frame is
    // the fallback, the frame is taken in one more run.
    bool StartCoverPass(quint32 exitCode);
    int Pass() const { return pass_; }
    // One line of ffmpeg's output: updates the progress and the estimate.
    void OnLine(const QString& line, qint64 nowMs);
    // Status, empty output, tags, dates. Idempotent.
    void Finish();
    bool Finished() const { return finished_; }
    // Gives the row up before it started (the batch ended): releases what
    // Prepare reserved. The row keeps its status.
    void Discard();

    // Holds the output name for this job while the other rows are named.
    void ReserveOutput();

    const int Row;
    const int FileNumber;
    // Which of the row's outputs this is (one per audio stream), of how many.
    int TrackPart = 0;
    int TrackParts = 1;
    QString In;
    QString Out;
    bool IsChapter = false;
    QString Status;
    bool Failed = false; // an error-log entry is due (ErrorLogEntry)
    bool Aborted = false;
    bool Skipped = false;
    bool Converted = false;
    // The name chosen first was taken by the time the output was finished:
    // it went under another one (Out).
    bool RenamedAtEnd = false;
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
    // The log of the conversion.
    QStringList& Log() { return *log_; }
    const QStringList& Log() const { return *log_; }

private:
    void Refuse(const QString& why, const QString& status = QString());
    QString OutputProblem() const;
    void ReleaseOutput();
    // Puts the finished output under its name, or removes it; false when the
    // rename failed (Failed and the error-log entry are then set).
    bool SettleOutput(bool keep);
    bool StartConversion();
    bool Launch(const QString& params);
    void TakeAudioTrack(int track, int tracks);
    // The parameter lines from the row's analysis, track and measurement.
    void BuildParams();
    // Lets the finished (or abandoned) tool process go.
    void RetireProcess();

    TBatchShared& b_;
    TEngineState& ctx_;
    TListRowInfo rowInfo_;
    TEncoderSettings encoder_; // the batch's, with this output's audio stream
    std::unique_ptr<TVideoFileInfo> info_;
    TEncodingParams ep_;
    QString ext_;
    QStringList ownLog_;
    QStringList* log_;
    std::unique_ptr<TToolProcess> process_;
    QElapsedTimer clock_;
    TCurrentChild child_;
    TTemporaryOutput temp_;
    TFileTimes times_;
    bool timesRead_ = false;
    bool reserved_ = false;
    bool running_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool abortReached_ = false;
    bool measuring_ = false;
    bool limitedPass_ = false; // even loudness measures a second time, through the limiter
    int pass_ = 0;
    bool LaunchCoverPass(const QString& params);
    // The picture the cover pass wrote, after it ended with exitCode.
    bool CoverWritten(quint32 exitCode) const;

    std::optional<quint32> conversionExit_; // set once a cover pass follows the conversion
    TTemporaryOutput cover_;                // the picture the cover pass writes
    QStringList coverLog_;
    bool coverFromSource_ = false; // the running cover pass reads the source's own picture
    bool noSourceCover_ = false;   // the source had no picture to give
};

// True for a line in which ffmpeg reports something itself, as opposed to the
// lines in which it echoes the input's and the output's names, streams and
// tags (indented, or "Input #0, ..." / "Output #0, ...").
bool IsReportLine(const QString& line);

// ffmpeg's own report lines of log, with the file names cut out of them:
// the lines that echo a name are left out, also where a name holding a line
// break runs on over lines of its own.
QStringList ReportLines(const QStringList& log, const QStringList& fileNames);

// The write errors that make an output unusable although ffmpeg ended with 0
// (a full disk that strikes while the trailer is written or the file closed).
// Only report lines count, and the file names are left out of the search: a
// tag or a file name that holds such a phrase spoils nothing.
bool IsWriteErrorLine(const QString& line, const QStringList& fileNames = {});

// True when the log says that no audio was written into the output (a time
// range that holds no audio), whatever the format; the names as above.
bool IsEmptyOutputLog(const QStringList& log, const QStringList& fileNames = {});

// Why the row's time range cannot give any audio (the start past the end of
// the input, the end not after the start); empty when it can.
QString EmptyRangeReason(const TEncodingParams& ep, const TVideoFileInfo& info, bool chapter,
                         const TAppStrings& strings);

} // namespace varnello

// The conversion batch on the event loop.
//
// A batch run is started and returns at once; everything after that happens
// in slots: a row is read, its input analysed on a worker thread, named and
// started as a tool process; the process's lines move the row's progress and
// its end finishes the row; the next row starts when a slot frees up. Up to
// N rows convert side by side (N = 1 is the specified sequence, its two
// pauses per row being timers); names are decided in row order, and results
// are collected in row order (error log, counters, reports). An abort
// (Abort: "q" to every running tool, then the forced stop after the grace
// time, on timers) reaches every running row; a row that had already
// finished keeps its status.
//
// The run reports only through its signals: begun when it starts converting,
// displayChanged with what a progress display shows (TBatchDisplay), a line
// per running conversion (rowProgress), each finished row (rowFinished), the
// batch's share and time left (progressChanged), and finished with the
// result, which carries what is to follow (the error window, the
// after-conversion choice, the close, a warning). The progress window, the
// main window and the console connect to what they show and carry out the
// follow-up in the slot connected to finished.
#pragma once

#include "convert/batch.h"
#include "convert/batchview.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace varnello {

class TConversionJob;
struct TBatchShared;

inline constexpr int kAbortGraceMs = 1000;    // from the polite "q" to the forced stop
inline constexpr int kForcedStopWaitMs = 500; // after the repeated "q", before the kill

// The whole batch at one moment.
struct TBatchProgress {
    int Percent = 0;         // 0..100
    qint64 SecondsLeft = -1; // -1 unknown
    int Done = 0;            // rows finished
    int Count = 0;           // checked rows
};

class TBatchRun : public QObject {
    Q_OBJECT
public:
    // errorLog: where the failed rows' entries go (cleared when the batch begins).
    TBatchRun(TEngineState& context, TFileListModel& list, TErrorLog& errorLog, QObject* parent = nullptr);
    ~TBatchRun() override;

    // Analysis of each input, called on a worker thread; by default the real
    // analysis with tools of its own (stopped by an abort); empty: none.
    TFileAnalyzer Analyzer;
    // The two waits of each row (one row at a time).
    int RowWaitMs = 150;
    // Conversions side by side; 0: BatchJobCount of the application
    // parameters. A script export always goes one row at a time.
    int Jobs = 0;

    // Starts the batch over the checked rows (a script export when
    // scriptFile is given); the settings are copied. finished always comes
    // later, from the event loop.
    void Start(const TBatchSettings& settings, const QString& scriptFile = QString(), bool scriptMode = false);
    bool IsRunning() const { return running_; }
    // Stops the batch. Every running tool gets "q" (its row counts as
    // aborted, whatever the tool does next); one still running after
    // kAbortGraceMs gets "q" again and is killed kForcedStopWaitMs later.
    // No further row starts, and analyses under way are given up. An abort
    // that comes before the batch has begun (its inputs still analysed) is
    // kept: the batch ends at its start, nothing converted. Nothing when no
    // batch runs; a second call adds nothing.
    void Abort();
    const TBatchResult& Result() const { return result_; }
    // Rows converting at this moment.
    int RunningRows() const { return Running(); }
    const TBatchScript& Script() const { return script_; }

signals:
    // The batch starts converting: the window's controls stay off until
    // finished; showWindow: the progress window is to be shown.
    void begun(bool showWindow);
    void displayChanged(const varnello::TBatchDisplay& display);
    void rowStarted(int row, int slot);
    // The line of one running conversion (slot 0 .. N-1); an empty line
    // (FileNumber 0) frees the slot.
    void rowProgress(int slot, const varnello::TJobProgressLine& line);
    void rowFinished(const varnello::TBatchRowReport& report);
    void progressChanged(const varnello::TBatchProgress& progress);
    void finished(const varnello::TBatchResult& result);

private:
    struct TOwnSettings;

    void Begin();
    // True while the list's own analyses are under way (Begin comes again
    // when they are over).
    bool WaitForListAnalysis();
    // Begin comes again at once (the wait is over, or an abort ends it).
    void StopWaitingForListAnalysis();
    // The checked rows, the slots and what every job shares.
    void TakeRows(int jobs);
    void Step();
    void ScheduleStep();
    void End();
    void EarlyEnd(TBatchEnd end, const QString& message = QString());

    int Running() const;
    bool MayPrepare() const;
    void PrepareNext();
    void AnalysisDone(TConversionJob* job);
    TConversionJob* AnalysingJob(int fileNumber) const;
    void StartAnalysis(TConversionJob& job);
    void WantAnalysis(TConversionJob& job);
    void DeliverAnalysis(int fileNumber);
    void PrefetchNext(const TConversionJob& running);
    void CompletePrepare(TConversionJob* job);
    // Names one output and queues it; false when the batch must end.
    bool PrepareOutput(TConversionJob* job);
    bool WaitsForRunningRow(const TConversionJob& job) const;
    void DiscardPending();
    void StartPending();
    void RemoveJob(TConversionJob* job);
    void CollectFinished();
    void OnJobLine(TConversionJob& job, const QString& line);
    void OnJobFinished(TConversionJob& job, quint32 exitCode);
    void ConnectTool(TConversionJob& job);
    void ShowOverall();
    void ShowRowEnd(const TConversionJob& job);
    void Show();
    void ShowEnd();

    TEngineState& ctx_;
    TFileListModel& list_;
    TErrorLog& errorLog_;
    TBatchDisplay display_;
    TProgressScanner scanner_; // of the one conversion shown
    QStringList outputs_;      // converted, in row order
    TBatchScript script_;
    TBatchResult result_;

    std::unique_ptr<TOwnSettings> settings_;
    std::unique_ptr<TBatchShared> shared_;
    QString scriptFile_;
    bool scriptMode_ = false;
    bool single_ = true; // one conversion at a time: the views show it
    TEncodingParams baseParams_;
    bool running_ = false;
    bool stepQueued_ = false;
    bool inStep_ = false;

    std::vector<int> rows_;
    size_t next_ = 0;
    int fileNumber_ = 0;
    int finishedRows_ = 0;
    double collectedShare_ = 0;  // what the collected rows had done (percent points; a row cut by the abort its part)
    std::set<int> troubledRows_; // rows one of whose several outputs failed or was aborted
    std::deque<std::unique_ptr<TConversionJob>> jobs_; // in row order, not yet collected
    std::vector<TConversionJob*> slots_;               // the running jobs
    std::deque<TConversionJob*> analysing_;            // read, analysis under way or done, in row order
    std::vector<TConversionJob*> analysed_;            // analysis done, waiting for its turn
    std::deque<TConversionJob*> pending_;              // prepared, not started, in row order
    // Analyses under way or done and not yet taken, by file number: Wanted
    // once the row's turn has come.
    struct TAnalysis {
        std::shared_ptr<TVideoFileInfo> Info;
        bool Done = false;
        bool Wanted = false;
    };
    std::map<int, TAnalysis> analyses_;
    // One at a time: the next row, analysed while the current one converts.
    std::unique_ptr<TConversionJob> prefetched_;
    bool stop_ = false;
    bool abortSeen_ = false;
    bool forced_ = false; // the grace time ran out: tools were made to stop
    TBatchEnd end_ = beCompleted;
    QString endMessage_;
    bool closeProgram_ = false;
    bool aborted_ = false;
    int errorCount_ = 0;

    QElapsedTimer clock_;
    QThreadPool analysisPool_;
    std::shared_ptr<std::atomic<bool>> cancelAnalysis_;
    QMetaObject::Connection analysisWait_;
};

} // namespace varnello

// The encoder output monitor: what the user sees of a running conversion and
// how the user stops it.
//
// The batch run hands the monitor every output line of the one conversion
// it shows (conev), and while an abort is under way it calls Idle on a timer.
// conev reads the progress of the current file from the program's output log
// (EncoderOutput) and shows it through the progress view; both carry out the
// abort protocol's steps when their time has come. The view is an interface:
// the progress window implements it, an unattended run implements it on the
// console, tests record it.
//
// Abort protocol: the first Abort sends "q" to ffmpeg, which normally makes
// it finish the file and end. One second later the request turns into a
// forced stop: "q" once more, then, half a second later, every ffmpeg child
// of this program is killed. The times are read from a clock the tests can
// move (IMonitorSystem), so each step is taken by whichever call comes first
// after it is due; nothing here waits.
#pragma once

#include "process/runstate.h"
#include "process/conrun.h"
#include "settings/settingsfile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

namespace varnello {

// One running conversion, for a view that shows a line per conversion.
struct TJobProgressLine {
    int FileNumber = 0; // among the checked rows; 0 for a free slot
    QString Input;
    QString Output;
    int Percent = 0;     // 0..100
    QString Time;        // "00:01:05.43 / 00:03:20"
    QString Speed;       // as ffmpeg prints it ("42.1x")
    qint64 SecondsLeft = -1; // -1 unknown
};

// What the monitor and a batch change on the screen. Every part is optional:
// a view overrides what it shows, the rest does nothing.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void SetTimeText(const QString& /*text*/) {}
    virtual void SetSizeText(const QString& /*text*/) {}
    virtual void SetBitrateText(const QString& /*text*/) {}
    virtual void SetSpeedText(const QString& /*text*/) {}
    // The status line; the view repaints it at once.
    virtual void SetStatusText(const QString& /*text*/) {}
    virtual void SetInputFileText(const QString& /*text*/) {}
    virtual void SetOutputFileText(const QString& /*text*/) {}
    // The bar of the current file, 0 to 100 (a view without a bar: 0).
    virtual int ProgressPosition() const { return 0; }
    virtual void SetProgressPosition(int /*position*/) {}
    virtual void SetWindowCaption(const QString& /*text*/) {}
    // The application's title (what the task bar shows).
    virtual void SetApplicationTitle(const QString& /*text*/) {}
    // The caption of the Abort action and its button ("Abort" or "Close").
    virtual void SetAbortCaption(const QString& /*text*/) {}
    virtual void SetWindowVisible(bool /*visible*/) {}
    // Slot 0 .. N-1 of the conversions running side by side (one slot when one
    // file converts at a time); a line with FileNumber 0 frees its slot.
    virtual void SetJobLine(int /*slot*/, const TJobProgressLine& /*line*/) {}
    // The whole batch: 0..100, and the seconds left (-1 unknown).
    virtual void SetOverallProgress(int /*percent*/, qint64 /*secondsLeft*/) {}
};

// The monitor's reach into the system, replaceable so that the abort protocol
// can be followed step by step without real children or real waits.
class IMonitorSystem {
public:
    virtual ~IMonitorSystem() = default;
    virtual qint64 NowMs() = 0; // a monotonic clock
    virtual bool WriteToChildInput(TProcessState& state, const QString& text) = 0;
    virtual bool TerminateApp(const QString& appPath) = 0;
    // Last resort of a forced stop when no child matched the ffmpeg path (a
    // wrapper script, a replaced binary): the running child itself.
    virtual bool TerminateCurrentChild(TProcessState&) { return false; }
};

// The real clock, sleep and process calls of the console runner.
IMonitorSystem& DefaultMonitorSystem();

inline constexpr int kAbortGraceMs = 1000;    // from the polite "q" to the forced stop
inline constexpr int kForcedStopWaitMs = 500; // after the repeated "q", before killing

// The values the progress lines of ffmpeg give; a field is absent when no
// line carried it. Seconds is Time rounded to whole seconds.
struct TProgressInfo {
    bool Found = false; // some line held both "time=" and "size="
    std::optional<QString> Time;
    std::optional<QString> Size;
    std::optional<QString> Bitrate;
    std::optional<QString> Speed;
    qint64 Seconds = 0;
    bool Stop = false; // a "Multiple frames in a packet" line: change nothing
};

// Scans the log from its last line to its first; a line nearer the start
// overwrites what a later one gave.
TProgressInfo ScanProgress(const QStringList& log);

// ScanProgress for a log that grows while it is watched. Since the line
// nearest the start wins, the lines before the last never change their
// verdict: they are folded in once, and each call reads only the lines added
// since (the runner may still rewrite the last one). A chatty tool would
// otherwise make every line cost the whole log so far. A log that was cleared
// or edited (the lines folded in are no longer there) is read again from the
// start.
class TProgressScanner {
public:
    TProgressInfo Scan(const QStringList& log);

private:
    qsizetype folded_ = 0;  // lines [0, folded_) are in acc_
    qsizetype anchor_ = -1; // the last non-empty line folded in
    QString anchorText_;    // shares that line's data while the log keeps it
    TProgressInfo acc_;
};
// round(seconds * 100 / durationSec), halves to even, clamped to 0..100;
// 0 unless both are above 0.
int ProgressPercent(qint64 seconds, qint64 durationSec);

// One rule of the list of harmless ffmpeg messages.
struct TKnownMessageRule {
    bool StartsWith; // starts with Text (any letter case); otherwise contains (exact case)
    const char* Text;
    const char* Text2; // a second text the line must also contain, or nullptr
};
std::span<const TKnownMessageRule> KnownMessageRules();
bool IsKnownMessage(const QString& line);
// Deletes blank lines and known harmless messages.
void RemoveKnownMessages(QStringList& log);
// The same for the output of a run that failed, which keeps the tool's last
// word: its last non-blank line says why it failed, even where a rule would
// call that line harmless, so it ends the text unless the text already holds
// it.
void RemoveKnownMessagesOfFailedRun(QStringList& log);

class TEncoderMonitor : public IConsoleLineHandler {
public:
    // view may be null (nothing shown); system null means DefaultMonitorSystem().
    TEncoderMonitor(TRunState& context, IProgressView* view, IMonitorSystem* system = nullptr);

    void conev(quint32 processId, const QString& outputLine) override;
    void Idle() override;
    // A batch's one conversion printed a line: what conev does for the
    // context's log, for the conversion's own log, length and number.
    // A conversion in several passes (pass 0 .. passes - 1) shows the share
    // of all of them.
    void ShowJobProgress(const QStringList& log, int durationSec, int fileNumber, int pass = 0, int passes = 1);

    // The Abort button, or a close of the progress window during a batch.
    void actAbort();
    // Told when an abort has been asked for ("q" has gone out): the running
    // batch stops starting rows and counts the running ones as aborted.
    std::function<void()> AbortRequestedHook;
    // The grace period after an abort has run out: the request becomes forced.
    // Called from conev and Idle when the time has come; a window timer may
    // call it as well.
    void tmAbortTimer();
    bool AbortTimerEnabled() const { return abortTimerEnabled_; }

    // Removes the harmless messages from the context's EncoderOutput.
    void RemoveKnownMessages();
    void RemoveKnownMessagesOfFailedRun();

    // Restores Settings (Width, CloseAfterConversion) from the program's
    // settings file (AppParams.IniName).
    void LoadSettings();
    TProgressSettings Settings;

    // The window at creation: value labels empty, bar at 0, "Close" caption.
    void ResetView();
    // The window for a new batch: shown (unless the run is silent), "Abort"
    // caption, bar at 0.
    void BeginBatchView(bool showWindow);
    // The window after a batch: "Close" caption, the plain window caption and
    // application title; hidden when "Close after conversion" is checked.
    void EndBatchView();

private:
    void CheckAbortTimer();
    void ForcedStop();
    void ShowProgress();
    void ShowProgressOf(const QStringList& log, int durationSec, int fileNumber, int pass = 0, int passes = 1);

    TRunState& ctx_;
    IProgressView* view_;
    IMonitorSystem* system_;
    bool abortTimerEnabled_ = false;
    qint64 abortRequestedAtMs_ = 0;
    qint64 forcedQAtMs_ = -1; // when the forced stop sent its "q"; -1 not yet
    TProgressScanner scanner_;
};

} // namespace varnello

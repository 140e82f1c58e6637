// The encoder output monitor: what the user sees of a running conversion.
//
// The batch run hands the monitor the log of the one conversion it shows
// (ShowJobProgress) after every line; the monitor reads the progress from it
// and shows it through the progress view. The view is an interface: the
// progress window implements it, an unattended run implements it on the
// console, tests record it. Stopping a batch is the batch run's own business
// (TBatchRun::Abort).
#pragma once

#include "process/runstate.h"
#include "settings/settingsfile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace varnello {

// One running conversion, for a view that shows a line per conversion.
struct TJobProgressLine {
    int FileNumber = 0; // among the checked rows; 0 for a free slot
    QString Input;
    QString Output;
    int Percent = 0;         // 0..100
    QString Time;            // "00:01:05.43 / 00:03:20"
    QString Speed;           // as ffmpeg prints it ("42.1x")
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

class TEncoderMonitor {
public:
    // view may be null (nothing shown).
    TEncoderMonitor(TRunState& context, IProgressView* view);

    // A batch's one conversion printed a line: its log, length and number
    // (among fileCount checked rows). A conversion in several passes (pass
    // 0 .. passes - 1) shows the share of all of them.
    void ShowJobProgress(const QStringList& log, int durationSec, int fileNumber, int fileCount, int pass = 0,
                         int passes = 1);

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
    TRunState& ctx_;
    IProgressView* view_;
    TProgressScanner scanner_;
};

} // namespace varnello

// Reading a running conversion's progress from ffmpeg's output: the
// progress lines (time=, size=, bitrate=, speed=) and the messages that are
// known to be harmless. The batch scans the log of the conversion it shows
// and turns it into its display (convert/batchview.h).
#pragma once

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

} // namespace varnello

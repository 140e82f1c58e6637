// What a batch shows while it runs and after it: one value that the batch
// keeps up to date and hands to whoever shows it (the progress window, the
// main window's status bar and title, the console). The views only draw it.
#pragma once

#include "process/monitor.h"

#include <QString>
#include <QStringList>

namespace varnello {

struct TAppStrings;
struct TBatchResult;

// How the status line is drawn: in the window's text colour, as a success
// (ColorOK) or as a failure (ColorError).
enum class TStatusKind { Neutral, Good, Bad };

// The batch's display at one moment. With one conversion at a time the file
// names, the value lines and the bar follow that conversion; with several,
// the bar, the status line, the caption and the title follow the batch.
struct TBatchDisplay {
    QString Input;
    QString Output;
    QString Status;
    TStatusKind StatusKind = TStatusKind::Neutral;
    QString Time; // "00:01:05.43 / 00:03:20"
    QString Size; // as ffmpeg prints them
    QString Bitrate;
    QString Speed;
    int Position = 0;        // the bar, 0..100; it never goes back within a file
    QString Caption;         // the progress window's caption
    QString Title;           // the application's title (what the task bar shows)
    qint64 SecondsLeft = -1; // the batch's time left, -1 unknown or over
    QString AbortCaption;    // "Abort" while the batch runs, "Close" after it
    bool Running = false;
    // After the batch: the folder its outputs went to (empty: none written).
    QString OutputFolder;
};

// A new line of the one conversion shown: its progress (scanned from its
// log) moves the bar and the value lines; a conversion in several passes
// (pass 0 .. passes - 1) shows the share of all of them. fileNumber among
// fileCount checked rows.
void ShowJobProgress(TBatchDisplay& display, const TProgressInfo& info, const TAppStrings& strings, int durationSec,
                     int fileNumber, int fileCount, int pass = 0, int passes = 1);

// "4 converted, 0 failed, in /home/ann/Music" for a batch that ran its course
// ("Aborted: " before it when it was cut short); empty for one that ended
// before it began (its warning says why) and for a script export.
QString BatchSummaryText(const TAppStrings& strings, const TBatchResult& result);

// The folder that holds all of the given files: their common folder, or the
// deepest folder above all of them; empty for no files.
QString CommonFolder(const QStringList& files);

} // namespace varnello

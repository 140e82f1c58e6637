// The conversion batch: what the Convert command shares with its callers.
//
// A batch walks the file list from top to bottom and converts every checked
// row with one ffmpeg run. Each row is a conversion job
// (convert/conversionjob.h: analysis, naming, ffmpeg line, run, status, tags,
// dates); the batch run (convert/batchrun.h) keeps up to N of them running on
// the event loop, collects them in row order (error-log entries, counters,
// the per-file report) and stops starting new ones on an abort or an early
// end. With N = 1 that is the one-file-at-a-time batch, step for step. After
// the last row it shows the errors and carries out the after-conversion
// choice. The same run, in script-export mode, collects the ffmpeg lines into
// a script instead of running them.
//
// Everything the batch shows goes through small interfaces, so the main
// window, an unattended run on the console and the tests each bring their
// own. Every interface pointer may be null: nothing is shown there.
//
// Rules beyond the naming's own: an output that would be the input file
// itself is never run (the row is refused with an error status and an
// error-log entry), an output that existed before the row and was not to be
// overwritten is never handed to ffmpeg (which always runs with -y), a row
// with no free numbered name fails alone, and a row is only "OK" when its
// output exists, is not empty and ffmpeg reported no write error (a full disk
// can strike after ffmpeg's last progress line and still end with 0).
//
// Several rows at once: names are decided in row order, and a chosen name
// counts as taken at once, so the collision policies hold as if the rows ran
// one after the other; a row whose output (or input) is the output of a row
// still running waits for it. An abort reaches every running ffmpeg.
#pragma once

#include "convert/encodingparams.h"
#include "convert/enginestate.h"
#include "convert/listrow.h"
#include "convert/script.h"
#include "convert/tagging.h"
#include "process/monitor.h"
#include "services/errorlog.h"
#include "settings/settingsfile.h"
#include "support/shell.h"

#include <QString>

#include <optional>

namespace varnello {

class TFileListModel;

// One finished row, for a view that reports each file (the console).
struct TBatchRowReport {
    int Row = -1;       // index in the list
    int FileNumber = 0; // among the checked rows
    int FileCount = 0;  // checked rows of the batch
    // Which of the row's outputs this is (0-based), of how many: one per
    // audio stream with "All audio tracks", else 0 of 1.
    int OutputNumber = 0;
    int OutputCount = 1;
    QString Input;
    QString Output;
    QString Status; // the row's status text ("" when converted without event)
    bool Failed = false;
    bool Aborted = false;
    bool Skipped = false;
    qint64 ElapsedMs = -1; // wall time of the conversion; -1 when ffmpeg did not run
};

// The settings a batch reads; the main window's models.
struct TBatchSettings {
    const TEncoderSettings& Encoder; // format, bitrate, ..., cbAfterConversion
    const TOutputSettings& Output;   // output folder, collision policy, chKeepDates
    const TTagSettings& Tags;
    const TTagFields& TagFields;
};

// How a batch ended.
enum TBatchEnd {
    beCompleted,     // every checked row was visited
    beAborted,       // the user aborted; the loop stopped after the current row
    beNoCheckedRows, // early end: nothing checked
    beToolsMissing,  // early end: ffmpeg does not exist
    beNamingError,   // early end: the output could not be named or its folder not created
    beParamsError,   // early end: a setting is not a number
    beStartFailed,   // early end: ffmpeg could not be started
    beScriptNotSaved // early end: the exported script could not be saved
};

// What follows a batch, from its result and the settings alone; the slot
// connected to the batch's end carries it out.
struct TBatchFollowUp {
    bool ShowErrors = false;   // the error window with the log
    bool ModalErrors = false;  // ... and the run waits until it is closed
    bool HideProgress = false; // the progress window goes
    bool Close = false;        // the program ends
    bool PowerOff = false;     // the computer is powered off (then Close)
    QString Warning;           // a warning box with this text (caption "Varnello")
};

struct TBatchResult {
    TBatchEnd End = beCompleted;
    int CheckedCount = 0;
    int Converted = 0;           // ffmpeg ended with 0 (or, in script export, lines written)
    int Failed = 0;              // the error counter
    int Skipped = 0;             // passed over by the "skip" policy
    bool CloseRequested = false; // the program is to end (auto close, after-conversion choice, naming)
    QString Message;             // the early end's reason, when it has one
    bool ScriptSaved = false;    // script export: the file was written
    QString OutputFolder;        // where the converted outputs are (their common folder); empty: none
    TBatchFollowUp Next;         // what follows the batch (BatchFollowUp)
};

// A batch ran its course (also one cut by an abort) when it reached its rows;
// an early end stopped it before or between them. After a batch that ran
// its course: errorCount is the rows with an error-log entry, afterConversion
// the after-conversion choice (0 nothing, 1 close, 2 power off), forcedStop
// whether the abort had to stop a tool (no error window then), scriptExport
// whether the batch wrote a script. After an early end: its warning (the
// missing tools, a naming or start failure, a script not saved) and the close
// a naming answer asked for.
bool BatchRanItsCourse(const TBatchResult& result);
TBatchFollowUp BatchFollowUp(const TBatchResult& result, int errorCount, const TRunParams& run, int afterConversion,
                             bool forcedStop, bool scriptExport);

// The unattended run's exit status: 0 every checked file converted (or
// skipped by the policy), 1 some failed, 2 aborted or ended early.
int BatchExitStatus(const TBatchResult& result);

// How many conversions a batch runs side by side: -JOBS= when given, else the
// setting SimultaneousConversions; 0 ("Auto") is the number of cores, at most
// kAutoJobsMax. Never below 1.
inline constexpr int kAutoJobsMax = 4;
inline constexpr int kJobsMax = 32;
int BatchJobCount(const TAppParams& params);

// The row as the conversion sees it.
TListRowInfo RowInfoFromModel(const TFileListModel& list, int row);

// The missing-tools warning's text.
QString ToolsMissingText(const TAppStrings& strings);

// "Error (1)"; the exit code as an unsigned decimal (-1 is 4294967295).
QString ErrorStatusText(const TAppStrings& strings, quint32 exitCode);

} // namespace varnello

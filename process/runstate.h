// The state a running tool and its watchers share: the parameters, the string
// table, the child process, its output and the batch flags and counters.
// It is one part of the program-wide context (appcore/appcontext.h); the
// monitor and the file list take only this part, so they need nothing from
// the conversion code above them.
#pragma once

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "support/mediainforeadings.h"
#include "process/conrun.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace varnello {

// Whether a batch runs and where its abort stands. Only the batch run
// (Begin, End) and the Abort command (RequestAbort, and ForceAbort when the
// grace time is over) change it; everyone else asks.
class TBatchRunState {
public:
    bool Running() const { return running_; }
    bool ScriptExport() const { return scriptExport_; }
    bool AbortRequested() const { return abortRequested_; }
    bool AbortForced() const { return abortForced_; }
    // Either of the two: the batch is being stopped.
    bool Aborting() const { return abortRequested_ || abortForced_; }

    void Begin(bool scriptExport = false)
    {
        running_ = true;
        scriptExport_ = scriptExport;
        abortRequested_ = abortForced_ = false;
    }
    void RequestAbort() { abortRequested_ = true; }
    void ForceAbort() { abortForced_ = true; }
    // The batch is over (however it ended): nothing runs, nothing is aborting.
    void End() { running_ = scriptExport_ = abortRequested_ = abortForced_ = false; }

private:
    bool running_ = false;
    bool scriptExport_ = false;
    bool abortRequested_ = false;
    bool abortForced_ = false;
};

struct TRunState {
    TAppParams AppParams;      // filled by InitAppParams at start-up
    TAppStrings Strings;       // the string table (English until a language file is loaded)
    TProcessState Process;     // CurrentChild and the line handler of the running tool
    QStringList EncoderOutput; // output lines of the running conversion or preview

    // The batch's state: running, aborting.
    TBatchRunState Batch;
    int CurrentFileNumber = 0;
    int CheckedFileCount = 0;
    int ProgressDurationSec = 0;

    // The output files this session's conversions wrote; a folder added
    // later does not take them back in as inputs.
    QSet<QString> SessionOutputs;
    // MediaInfo's readings of the files this session has read; a file read
    // again unchanged (a row about to be converted) is not read twice.
    std::shared_ptr<TMediaInfoReadings> MediaInfoReadings = std::make_shared<TMediaInfoReadings>();
};

} // namespace varnello

// The state a running tool and its watchers share: the parameters, the string
// table, the previewed tool's process and output, and whether a batch runs.
// It is one part of the program-wide context (appcore/appcontext.h); the
// monitor and the file list take only this part, so they need nothing from
// the conversion code above them.
#pragma once

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "process/conrun.h"
#include "support/mediainforeadings.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace varnello {

// Whether a batch runs. Only the batch run (Begin, End) changes it; the
// windows ask, to keep their commands out of its way.
class TBatchRunState {
public:
    bool Running() const { return running_; }
    bool ScriptExport() const { return scriptExport_; }

    void Begin(bool scriptExport = false)
    {
        running_ = true;
        scriptExport_ = scriptExport;
    }
    // The batch is over (however it ended).
    void End() { running_ = scriptExport_ = false; }

private:
    bool running_ = false;
    bool scriptExport_ = false;
};

struct TRunState {
    TAppParams AppParams;      // filled by InitAppParams at start-up
    TAppStrings Strings;       // the string table (English until a language file is loaded)
    TProcessState Process;     // the previewed tool (CurrentChild) and a synchronous run's line handler
    QStringList EncoderOutput; // output lines of the preview

    // Whether a batch runs.
    TBatchRunState Batch;

    // The output files this session's conversions wrote; a folder added
    // later does not take them back in as inputs.
    QSet<QString> SessionOutputs;
    // MediaInfo's readings of the files this session has read; a file read
    // again unchanged (a row about to be converted) is not read twice.
    std::shared_ptr<TMediaInfoReadings> MediaInfoReadings = std::make_shared<TMediaInfoReadings>();
};

} // namespace varnello

// The state a running tool and its watchers share: the parameters, the string
// table, the child process, its output and the batch flags and counters.
// It is one part of the program-wide context (appcore/appcontext.h); the
// monitor and the file list take only this part, so they need nothing from
// the conversion code above them.
#pragma once

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "process/conrun.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace varnello {

struct TRunState {
    TAppParams AppParams;      // filled by InitAppParams at start-up
    TAppStrings Strings;       // the string table (English until a language file is loaded)
    TProcessState Process;     // CurrentChild and the line handler of the running tool
    QStringList EncoderOutput; // output lines of the running conversion or preview

    // Batch state, set and cleared by the batch driver and the abort protocol.
    bool ConversionRunning = false;
    bool AbortRequested = false;
    bool AbortForced = false;
    bool ScriptExportMode = false;
    int CurrentFileNumber = 0;
    int CheckedFileCount = 0;
    int ProgressDurationSec = 0;

    // Set when a window that owns a long operation (adding a folder, a batch)
    // is closing, so the operation stops at its next check.
    bool StopRequested = false;
    // The output files this session's conversions wrote; a folder added
    // later does not take them back in as inputs.
    QSet<QString> SessionOutputs;
};

} // namespace varnello

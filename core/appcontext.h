// The program-wide state that several parts of the program share, gathered in
// one object that is passed by reference instead of living in free globals:
// the program builds one, every test builds its own.
#pragma once

#include "convert/encodingparams.h"
#include "convert/tagging.h"
#include "core/appparams.h"
#include "lang/appstrings.h"
#include "media/videoinfo.h"
#include "process/conrun.h"

#include <QStringList>

namespace varnello {

struct TAppContext {
    TAppParams AppParams;      // filled by InitAppParams at start-up
    TAppStrings Strings;       // the string table (English until a language file is loaded)
    TProcessState Process;     // CurrentChild and the line handler of the running tool
    QStringList EncoderOutput; // output lines of the running conversion or preview

    // Refilled for every file, script line, command-line display and preview.
    TEncodingParams CurrentEncodingParams;
    TVideoFileInfo CurrentFileInfo;

    // Batch state, set and cleared by the batch driver and the abort protocol.
    bool ConversionRunning = false;
    bool AbortRequested = false;
    bool AbortForced = false;
    bool ScriptExportMode = false;
    bool PreviewFromPercent = false; // a preview from a percentage is being prepared
    int PreviewPercent = 0;          // that percentage, 0..100
    int CurrentFileNumber = 0;
    int CheckedFileCount = 0;
    int ProgressDurationSec = 0;

    // Set when a window that owns a long operation (adding a folder, a batch)
    // is closing, so the operation stops at its next check.
    bool StopRequested = false;

    // The metadata panel's clipboard (Copy / Paste metadata).
    TTagClipboard TagClipboard;
};

} // namespace varnello

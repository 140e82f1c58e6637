// What the conversion code shares beyond the running tool's state: the
// parameters and facts of the file being converted or previewed.
#pragma once

#include "convert/encodingparams.h"
#include "media/videoinfo.h"
#include "process/runstate.h"

namespace varnello {

struct TEngineState : TRunState {
    // Refilled for every file, script line, command-line display and preview.
    TEncodingParams CurrentEncodingParams;
    TVideoFileInfo CurrentFileInfo;

    bool PreviewFromPercent = false; // a preview from a percentage is being prepared
    int PreviewPercent = 0;          // that percentage, 0..100
};

} // namespace varnello

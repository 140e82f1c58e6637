// The program-wide state that several parts of the program share, gathered in
// one object that is passed by reference instead of living in free globals:
// the program builds one, every test builds its own. The engine below sees
// only its own part of it (TEngineState, TRunState).
#pragma once

#include "convert/enginestate.h"
#include "convert/tagging.h"

namespace varnello {

struct TAppContext : TEngineState {
    // The metadata panel's clipboard (Copy / Paste metadata).
    TTagClipboard TagClipboard;
};

} // namespace varnello

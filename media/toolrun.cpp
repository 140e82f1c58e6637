#include "media/toolrun.h"

#include "process/conrun.h"

namespace varnello {

TToolOutputReader ConsoleToolReader(TProcessState& state)
{
    return [&state](const QString& exePath, const QString& params) {
        QStringList lines;
        RunConsoleProcess(state, exePath, params, &lines);
        return lines;
    };
}

} // namespace varnello

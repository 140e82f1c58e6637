// The program's command line: any arguments are applied without harm; files
// and lists go only to the callbacks.
#include "core/appparams.h"
#include "appcore/runparams.h"
#include "fuzzinput.h"
#include "settings/encodersettings.h"

#include <QDir>

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    QStringList args;
    // At most 64 arguments are taken, one per newline-separated part; any bytes left over after
    // that are ignored.
    while (!in.empty() && args.size() < 64)
        args << in.text('\n');

    // This is static, so the path is built once per process and reused for every input.
    static const QString programDir = QDir::tempPath() + QStringLiteral("/varnello-fuzz-none");
    TAppParams ap;
    InitAppParams(ap, programDir);
    TEncoderSettings encoder;
    int added = 0;
    // Both callbacks increment the same counter, so added is their combined call count; the last
    // member is null.
    TRunParamsTarget target{ap,
                            encoder,
                            QStringLiteral("Auto"),
                            [&added](const QString&) { ++added; },
                            [&added](const QString&) { ++added; },
                            nullptr};
    ParseRunParams(args, target);
    // The property is that no argument leads to more than one callback call in total.
    fuzz::Check(added <= args.size(), "at most one file per argument");
    return 0;
}

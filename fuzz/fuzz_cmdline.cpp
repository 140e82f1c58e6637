// The command-line splitter: any text splits; a file name quoted by
// QuoteFileName comes back as exactly that one argument, whatever it holds,
// also between other arguments.
#include "fuzzinput.h"
#include "process/conrun.h"

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const QString name = in.text();
    const QString line = QString::fromUtf8(in.rest());
    (void)SplitCommandLine(line);

    const QString quoted = QuoteFileName(name);
    const QStringList alone = SplitCommandLine(quoted);
    fuzz::Check(alone == QStringList{name}, "a quoted name splits back to itself", name + " -> " + quoted);
    const QStringList among = SplitCommandLine(QStringLiteral("-i ") + quoted + QStringLiteral(" -y"));
    fuzz::Check(among == QStringList({QStringLiteral("-i"), name, QStringLiteral("-y")}),
                "a quoted name among other arguments", name + " -> " + quoted);
    return 0;
}

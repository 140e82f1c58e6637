// ffmpeg's input listing (what "ffmpeg -i file" prints): the listing, stream
// line and chapter line parsers over any lines.
#include "fuzzinput.h"
#include "media/analysis.h"
#include "media/videoinfo.h"

#include <memory>

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const QStringList lines = QString::fromUtf8(in.rest()).split(u'\n');
    auto info = std::make_unique<TVideoFileInfo>();
    ParseInputListingLines(lines, *info);
    ParseStreamLines(*info);
    return 0;
}

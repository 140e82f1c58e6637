// ffprobe's INI reports: the unescaper, the report reader and the format,
// stream and chapter parsers over any text.
#include "fuzzinput.h"
#include "media/analysis.h"
#include "media/ffprobe.h"
#include "media/videoinfo.h"

#include <memory>

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const QString text = QString::fromUtf8(in.rest());
    (void)UnescapeFFprobeIni(text);
    // The prepared report, not the raw text, is what the reader and all three parsers below
    // receive, so they all work from the same input.
    const QString report = PrepareFFprobeReport(text.split(u'\n'));

    TFFIniReader reader;
    reader.LoadText(report);
    // Both upper-case section names and dotted ones are probed, including a numbered stream
    // section; every result is discarded, since only a crash or a failed check matters here.
    for (const char* s : {"FORMAT", "STREAM", "CHAPTER", "format.tags", "streams.stream.0"}) {
        const QString section = QString::fromLatin1(s);
        (void)reader.SectionExists(section);
        (void)reader.ReadString(section, QStringLiteral("duration"));
        (void)reader.SectionPairs(section);
    }
    TFFFormat format;
    format.ParseIniString(report);
    (void)format.AsText(QStringLiteral("\r\n"));
    TFFStreams streams;
    streams.ParseIniString(report);
    (void)streams.AsText(QStringLiteral("\r\n"));
    TFFChapters chapters;
    chapters.ParseIniString(report);
    (void)chapters.AsText(QStringLiteral("\r\n"));

    auto info = std::make_unique<TVideoFileInfo>();
    // This reads through the reader loaded above, so it sees the same prepared report as the
    // parsers.
    ParseChapterReport(reader, *info);
    return 0;
}

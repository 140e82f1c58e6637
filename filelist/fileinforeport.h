// The file information report: everything a fresh analysis knows about one
// media file as plain text (general facts with the file's CRC-32, each audio
// stream, ffmpeg's stream lines, MediaInfo's own text, ffprobe's reports and
// the tools report), for the clipboard, a saved "_info.txt" and
// `varnello --info`. The texts the file information window shows for the
// same facts come from here as well, so window and report always agree.
#pragma once

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "media/videoinfo.h"
#include "services/toolsreport.h"

#include <QString>
#include <QVector>

namespace varnello {

struct TProcessState;

// The product page named in the report's second line.
inline const QString kProductPageAddress = QStringLiteral("https://varnello.example.org/products/varnello/");
// Files up to 300 MiB get a CRC32 line; bigger ones would take too long to read.
inline constexpr qint64 kReportCrcSizeLimit = 314572800;

// The general block's value texts.
struct TGeneralInfoValues {
    QString FileSize; // "1.50 MB (1 572 864 bytes)"
    QString Duration;
    QString OverallBitrate;
    QString Format;
    QString EncodedApplication;
    QString NumberOfDataStreams;
    QString NumberOfAudioStreams;
};
TGeneralInfoValues GeneralInfoValues(const TVideoFileInfo& info);

// One audio stream's value texts; all empty for an index without a stream.
struct TAudioStreamValues {
    QString Codec; // with " (ID: ...)" when there is an ID
    QString CodecName; // the codec alone, as the report prints it
    QString Profile;
    QString Bitrate;
    QString Channels;
    QString SamplingRate;
    QString BitsPerSample;
    QString Samples; // "~ 1 234"
    QString VideoDelay;
    QString Language;
    QString StreamSize;
    QString EncodedLibrary;
    QString StreamIndex;
};
TAudioStreamValues AudioStreamValues(const TVideoFileInfo& info, int index);

// A row of the data-stream table: "Stream #0:1(eng)" and what follows it.
struct TDataStreamRow {
    QString Stream;
    QString Details;
};
QVector<TDataStreamRow> DataStreamRows(const TVideoFileInfo& info);

// 71 hyphens.
QString FileInfoReportSeparator();

// The report over an analysis already made. ffprobeText is ffprobe's text
// rendering (two blanks of indent), toolsReport the tools report at width 20.
// Lines end with CR LF, the last one too.
QString BuildFileInfoReport(const TVideoFileInfo& info, const QString& ffprobeText, const QString& toolsReport,
                            const TFileInfoModuleStrings& strings);

// "MediaInfoLib - v23.04": the Info_Version text of the MediaInfo library
// at dllPath (loaded if need be); empty when it cannot be loaded.
QString MediaInfoVersionText(const QString& dllPath);
// The tools report context of the program: tools run by the console runner
// over state (which must outlive it), MediaInfo asked through the library.
TToolsReportContext ProgramToolsContext(TProcessState& state);

// The report of a fresh analysis of fileName with the tools of params (the
// paths are refreshed by the tools report). ctx.Run runs ffmpeg and ffprobe.
QString GetInfoAsText(const QString& fileName, TAppParams& params, const TFileInfoModuleStrings& strings,
                      const TToolsReportContext& ctx);

} // namespace varnello

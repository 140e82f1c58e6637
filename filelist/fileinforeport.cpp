/*
 * Turns a TVideoFileInfo into display strings and a plain-text report. GeneralInfoValues,
 * AudioStreamValues and DataStreamRows format single parts; BuildFileInfoReport joins them with a
 * CRC, the MediaInfo text, the FFprobe text and a tools report into CR LF lines. GetInfoAsText is
 * the entry point: it resolves tool paths through the context's optional locators or the
 * parameters, analyses the file, runs FFprobe and builds the report.
 */
#include "filelist/fileinforeport.h"

#include "core/identity.h"
#include "media/analysis.h"
#include "media/ffprobe.h"
#include "media/mediainfo.h"
#include "media/toolrun.h"
#include "services/exeinfo.h"
#include "support/textutil.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <string>

namespace varnello {

namespace {

const QChar kBlank = QLatin1Char(' ');

QString Grouped(qint64 v)
{
    return GroupThousands(v, kBlank);
}

} // namespace

TGeneralInfoValues GeneralInfoValues(const TVideoFileInfo& info)
{
    TGeneralInfoValues v;
    v.FileSize = FileSizeToTextUnit(info.FileSize, QStringLiteral(" bytes")) + QStringLiteral(" (") +
                 Grouped(info.FileSize) + QStringLiteral(" bytes)");
    v.Duration = info.DurationStr;
    v.OverallBitrate = Grouped(info.OverallBitrate) + QStringLiteral(" kbit/s");
    // The format details are appended in parentheses only when present.
    v.Format = info.FormatInfo.isEmpty() ? info.Format : info.Format + QStringLiteral(" (") + info.FormatInfo + QLatin1Char(')');
    v.EncodedApplication = info.EncodedApplication;
    v.NumberOfDataStreams = QString::number(info.NumberOfDataStreams);
    v.NumberOfAudioStreams = QString::number(info.NumberOfAudioStreams);
    return v;
}

TAudioStreamValues AudioStreamValues(const TVideoFileInfo& info, int index)
{
    TAudioStreamValues v;
    // An index outside the filled slots returns every field empty; the bound is FilledAudioSlots,
    // not the array's size.
    if (index < 0 || index >= FilledAudioSlots(info))
        return v;
    const TAudioStreamInfo& a = info.AudioStreams[static_cast<size_t>(index)];
    v.CodecName = a.Codec;
    v.Codec = a.CodecID.isEmpty() ? a.Codec : a.Codec + QStringLiteral(" (ID: ") + a.CodecID + QLatin1Char(')');
    v.Profile = a.Profile;
    const QString bitrate = Grouped(a.Bitrate);
    // A zero rate leaves the field empty, tested on the grouped text; the mode follows two blanks.
    if (bitrate != QLatin1String("0"))
        v.Bitrate = bitrate + QStringLiteral(" kbit/s  ") + a.BitrateMode;
    v.Channels = QString::number(a.Channels);
    const QString sampling = Grouped(a.SamplingRate);
    if (sampling != QLatin1String("0"))
        v.SamplingRate = sampling + QStringLiteral(" Hz");
    if (a.BitsPerSample != 0)
        v.BitsPerSample = QString::number(a.BitsPerSample);
    // Always filled, even for zero frames.
    v.Samples = QStringLiteral("~ ") + Grouped(a.Frames);
    v.VideoDelay = QString::number(a.VideoDelay) + QStringLiteral(" ms");
    v.Language = a.Language;
    // Left empty when the size text is empty or "0".
    if (!a.StreamSizeStr.isEmpty() && a.StreamSizeStr != QLatin1String("0"))
        v.StreamSize = a.StreamSizeStr + QStringLiteral(" (") + QString::number(a.StreamSizeInPercent) + QStringLiteral("%)");
    v.EncodedLibrary = a.EncodedLibrary;
    v.StreamIndex = QString::number(a.StreamIndex);
    return v;
}

QVector<TDataStreamRow> DataStreamRows(const TVideoFileInfo& info)
{
    QVector<TDataStreamRow> rows;
    for (const TSTreamInfoStr& slot : info.StreamsStr) {
        if (!slot.StreamExists)
            continue;
        // Split at the second colon: "Stream #0:1: Audio: aac" gives "Stream #0:1" and "Audio:
        // aac"; a line with fewer than two colons becomes details with an empty stream.
        const QString& line = slot.Str1;
        const qsizetype first = line.indexOf(QLatin1Char(':'));
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(':'), first + 1);
        if (second < 0)
            rows.append({QString(), line});
        else
            rows.append({TrimText(line.left(second)), TrimText(line.mid(second + 1))});
    }
    return rows;
}

QString FileInfoReportSeparator()
{
    return QString(71, QLatin1Char('-'));
}

QString BuildFileInfoReport(const TVideoFileInfo& info, const QString& ffprobeText, const QString& toolsReport,
                            const TFileInfoModuleStrings& s)
{
    const QString sep = FileInfoReportSeparator();
    const QString fileName = VideoFileName(info);
    QStringList l;
    // Label and value are joined by one blank even when the value is empty; each section starts
    // with an empty line and the separator.
    auto item = [&l](const QString& label, const QString& value) { l << label + kBlank + value; };
    auto section = [&l, &sep](const QString& heading) { l << QString() << sep << heading; };

    l << ExpandLangText(s.Report_Info, kAppTitle) << kProductPageAddress << QString();
    item(s.Report_File, fileName);
    section(s.Report_GeneralInfo);
    l << QString();
    item(s.lblFileSize, Grouped(info.FileSize) + QStringLiteral(" bytes (") +
                            FileSizeToTextUnit(info.FileSize, QStringLiteral(" bytes")) + QLatin1Char(')'));
    // The CRC is computed only for files at or below kReportCrcSizeLimit; a file that cannot be
    // read gets a message line instead.
    if (info.FileSize <= kReportCrcSizeLimit) {
        const std::optional<quint32> crc = FileCrc32(fileName);
        l << (crc ? QStringLiteral("CRC32: $") + Crc32Text(*crc) : QStringLiteral("CRC32: (the file cannot be read)"));
    }
    const TGeneralInfoValues g = GeneralInfoValues(info);
    item(s.lblDuration, g.Duration);
    item(s.lblOverallBitrate, g.OverallBitrate);
    item(s.lblFormat, g.Format);
    item(s.lblEncodedApplication, g.EncodedApplication);
    item(s.lblNumberOfDataStreams, g.NumberOfDataStreams);
    item(s.lblNumberOfAudioStreams, g.NumberOfAudioStreams);

    for (int i = 0; i < FilledAudioSlots(info); ++i) {
        const TAudioStreamValues a = AudioStreamValues(info, i);
        section(s.Report_AudioStream + kBlank + QString::number(i + 1));
        item(s.lblAudioCodec, a.CodecName);
        item(s.lblAudioProfile, a.Profile);
        item(s.lblAudioBitrate, a.Bitrate);
        item(s.lblChannels, a.Channels);
        item(s.lblSamplingRate, a.SamplingRate);
        item(s.lblBitsPerSample, a.BitsPerSample);
        // The frames line is concatenated without the separating blank that item adds.
        l << s.lblAudioFrames + a.Samples;
        item(s.lblVideoDelay, a.VideoDelay);
        item(s.lblAudioLanguage, a.Language);
        item(s.lblAudioStreamSize, a.StreamSize);
        item(s.lblAudioEncodedLibrary, a.EncodedLibrary);
        item(s.lblAudioStreamIndex, a.StreamIndex);
    }

    const QVector<TDataStreamRow> rows = DataStreamRows(info);
    if (!rows.isEmpty()) {
        section(s.Report_DataStreams + QStringLiteral("   (FFmpeg)"));
        // Rows are numbered from 1, padded to width 2.
        for (int k = 0; k < rows.size(); ++k)
            l << QStringLiteral("  ") + PadLeft(QString::number(k + 1), 2, kBlank) + QStringLiteral(": ") +
                     rows[k].Stream + QStringLiteral(" - ") + rows[k].Details;
    }

    // The memo and the tools report hold their own line breaks; every line
    // of the report ends with CR LF whatever the source used.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    // The MediaInfo and FFprobe sections appear only when their text is not empty; the tools
    // section always does.
    const QString mediaInfo = TrimText(info.MediaInfoFull);
    if (!mediaInfo.isEmpty()) {
        section(QStringLiteral("MediaInfo"));
        l << QString() << mediaInfo.split(breaks);
    }
    if (!ffprobeText.isEmpty()) {
        section(QStringLiteral("FFprobe"));
        l << QString() << ffprobeText.split(breaks);
    }
    section(QStringLiteral("TOOLS INFO"));
    l << QString() << toolsReport.split(breaks);
    // The last line also ends with CR LF.
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString MediaInfoVersionText(const QString& dllPath)
{
    // Empty for an empty path, a path that is not a file or a library that fails to load; the
    // wide-character entry point is preferred over the narrow one.
    if (dllPath.isEmpty() || !QFileInfo(dllPath).isFile() || !LoadMediaInfoLibrary(dllPath))
        return {};
    const TMediaInfoApi& api = MediaInfoApi();
    if (api.MediaInfo_Option) {
        const wchar_t* r = api.MediaInfo_Option(nullptr, L"Info_Version", L"");
        return r ? QString::fromStdWString(std::wstring(r)) : QString();
    }
    if (api.MediaInfoA_Option) {
        const char* r = api.MediaInfoA_Option(nullptr, "Info_Version", "");
        return r ? QString::fromUtf8(r) : QString();
    }
    return {};
}

TToolsReportContext ProgramToolsContext(TProcessState& state)
{
    TToolsReportContext ctx;
    // No locators are set, so GetInfoAsText falls back to the paths in the parameters.
    ctx.Run = ConsoleToolReader(state);
    ctx.MediaInfoVersion = MediaInfoVersionText;
    return ctx;
}

QString GetInfoAsText(const QString& fileName, TAppParams& params, const TFileInfoModuleStrings& strings,
                      const TToolsReportContext& ctx)
{
    // Without a Run the reader returns no lines for any tool, so the analysis and FFprobe see
    // empty output.
    const TToolOutputReader run = ctx.Run ? TToolOutputReader(ctx.Run)
                                          : TToolOutputReader([](const QString&, const QString&) { return QStringList(); });
    const QString ffmpeg = ctx.LocateFFmpeg ? ctx.LocateFFmpeg(params) : params.ffmpeg;
    const QString ffprobe = ctx.LocateFFprobe ? ctx.LocateFFprobe(params) : params.ffprobe;
    const QString mediaInfo = ctx.LocateMediaInfo ? ctx.LocateMediaInfo(params) : params.MediaInfoDll;

    // A record of some 100 KB: on the heap, not the stack.
    auto info = std::make_unique<TVideoFileInfo>();
    AnalyzeMediaFile(*info, fileName, ffmpeg, mediaInfo, run);
    TFFProbe probe(run);
    QString ffprobeText;
    // When FFprobe fails the text stays empty and BuildFileInfoReport omits its section.
    if (probe.ReadFile(ffprobe, fileName))
        ffprobeText = probe.AsText(QStringLiteral("  "));
    return BuildFileInfoReport(*info, ffprobeText, BuildToolsReport(params, kFileInfoLabelWidth, ctx), strings);
}

} // namespace varnello

#include "convert/encodingparams.h"

#include "convert/enginestate.h"
#include "convert/preview.h"
#include "convert/tempoutput.h"
#include "core/identity.h"
#include "media/analysis.h"
#include "media/toolrun.h"
#include "support/shell.h"
#include "support/textutil.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace varnello {

namespace {

// The audio stream the track setting chooses: stream k-1 for item k >= 1,
// the first stream for the automatic item. A slot the file does not fill is a
// cleared record (bitrate 0, no codec).
const TAudioStreamInfo& ChosenAudioStream(const TEncoderSettings& s, const TVideoFileInfo& info)
{
    static const TAudioStreamInfo empty;
    const int item = s.AudioTrack;
    const int index = item >= 1 ? item - 1 : 0;
    return index < kMaxAudioStreams ? info.AudioStreams[size_t(index)] : empty;
}

// libopus takes only Vorbis's channel layouts (5.1 with the surround pair at
// the back, ...) and refuses film sound's 5.1 with the pair at the sides: a
// source of more than two channels kept as it is gets the layout libopus
// takes for its channel count. One layout, no list: a "|" in the line would
// be a pipe in an exported batch file. Empty where nothing is to change.
QString OpusLayout(const TEncoderSettings& s, const TVideoFileInfo& info, const TEncodingParams& ep)
{
    static const char* const kOpusLayouts[] = {"3.0", "quad", "5.0", "5.1", "6.1", "7.1"};
    if (s.OutputFormat != TOutputFormat::Opus || ep.AudioChannels > 0)
        return QString();
    const int channels = ChosenAudioStream(s, info).Channels;
    return channels >= 3 && channels <= 8 ? QLatin1String(kOpusLayouts[channels - 3]) : QString();
}

// The rate an even-loudness output is written at: the chosen one, else the
// source stream's.
qint32 LoudnessRate(const TEncoderSettings& s, const TVideoFileInfo& info, const TEncodingParams& ep)
{
    if (ep.AudioSampling > 0)
        return ep.AudioSampling;
    const qint32 rate = ChosenAudioStream(s, info).SamplingRate;
    return rate > 0 ? rate : 48000;
}

// The limiter's ceiling (dBFS) for the chosen format.
double LoudnessLimit(const TEncoderSettings& s)
{
    const bool lossless = s.OutputFormat == TOutputFormat::FLAC || s.OutputFormat == TOutputFormat::WAV;
    return lossless ? kLoudnessLimit : kLoudnessLimitLossy;
}

// The audio as the encoder takes it: its rate, and its channels where the
// line or the encoder changes their number. Even loudness measures after this
// filter and applies its gain after it too, so what is measured is what is
// encoded (a 5.1 source made stereo for MP3 is as loud as its downmix, not as
// its six channels).
QString EncoderInputFilter(const TEncoderSettings& s, const TVideoFileInfo& info, const TEncodingParams& ep)
{
    QString layout;
    if (ep.AudioChannels > 0)
        layout = QString::number(ep.AudioChannels) + QLatin1Char('c'); // as "-ac" makes it
    else if (s.OutputFormat == TOutputFormat::MP3 && ChosenAudioStream(s, info).Channels > 2)
        layout = QStringLiteral("stereo"); // LAME encodes one or two channels
    else
        layout = OpusLayout(s, info, ep);
    QString filter = QStringLiteral("aformat=sample_rates=") + QString::number(LoudnessRate(s, info, ep));
    if (!layout.isEmpty())
        filter += QStringLiteral(":channel_layouts=") + layout;
    return filter;
}

qint32 OffsetMs(const TTimeOffset& t)
{
    return qint32(t.Duration().count());
}

void Warn(bool show, IWarningBox* warnings, const QString& text, const QString& value)
{
    if (show && warnings)
        warnings->ShowWarningBox(ExpandLangText(text, value), kProductName);
}

// ffmpeg's muxer for an output extension without its dot, in any case;
// empty for one it does not know.
QString MuxerOfExtension(const QString& ext)
{
    static const QHash<QString, QString> muxers{
        {QStringLiteral("mp3"), QStringLiteral("mp3")},   {QStringLiteral("wav"), QStringLiteral("wav")},
        {QStringLiteral("flac"), QStringLiteral("flac")}, {QStringLiteral("opus"), QStringLiteral("opus")},
        {QStringLiteral("ogg"), QStringLiteral("ogg")},   {QStringLiteral("m4a"), QStringLiteral("ipod")},
        {QStringLiteral("aiff"), QStringLiteral("aiff")}, {QStringLiteral("thd"), QStringLiteral("truehd")},
        {QStringLiteral("ac3"), QStringLiteral("ac3")},   {QStringLiteral("wma"), QStringLiteral("asf")},
        {QStringLiteral("mp2"), QStringLiteral("mp2")},   {QStringLiteral("mpa"), QStringLiteral("mp2")},
        {QStringLiteral("dts"), QStringLiteral("dts")},   {QStringLiteral("amr"), QStringLiteral("amr")},
        {QStringLiteral("wv"), QStringLiteral("wv")},
    };
    return muxers.value(ext.toLower());
}

// "-f <muxer> " for an output that is a character device or a pipe (links
// followed); empty for any other.
QString DeviceFormatOption(const QString& outFile, const QString& ext)
{
    // A device or a pipe has no extension ffmpeg could choose the format by.
    const QString muxer = MuxerOfExtension(ext);
    if (muxer.isEmpty() || !IsDeviceOrPipe(outFile))
        return QString();
    return QStringLiteral("-f ") + muxer + QLatin1Char(' ');
}

// ffmpeg's name of the chosen audio stream within the input ("a:0", or the
// stream's own index), empty for a track the file does not have.
QString ChosenStreamSpecifier(const TEncoderSettings& s, const TVideoFileInfo& info)
{
    const int k = s.AudioTrack;
    // Left to itself ffmpeg takes the audio stream it likes best (the one
    // flagged default, or the one with most channels), not the first.
    if (k < 1)
        return QStringLiteral("a:0");
    if (k > info.NumberOfAudioStreams || k > kMaxAudioStreams)
        return QString();
    return QString::number(info.AudioStreams[size_t(k - 1)].StreamIndex);
}

// The tags of the mapped audio stream fill what the file's own tags leave
// empty (the file's win where both have a field); the source's length tag
// is dropped. Empty for a track the file does not have.
QString SourceTagParams(const TEncoderSettings& s, const TVideoFileInfo& info)
{
    // Ogg keeps its comments in each stream, MP4 files of some muxers keep
    // title and artist on the track; MP3, FLAC and M4A outputs carry only
    // the file's tags, so ffmpeg would drop those. The first mapping wins
    // where both have a field. A length tag of the source is the whole
    // file's or stream's, not the output's (Ogg and Opus outputs write the
    // stream's tags too); the creation time goes as with ffmpeg's own copy
    // of the file's tags, and an MP4 track's handler and vendor names are
    // no tags of the audio.
    const QString stream = ChosenStreamSpecifier(s, info);
    if (stream.isEmpty())
        return QString();
    return QStringLiteral("-map_metadata 0 -map_metadata 0:s:") + stream +
           QStringLiteral(" -metadata DURATION= -metadata:s:a DURATION= -metadata creation_time="
                          " -metadata handler_name= -metadata vendor_id=");
}

} // namespace

void ClearEncodingParams(TEncodingParams& ep)
{
    ep = TEncodingParams{};
}

QString GetAudioCodecStr(const TEncoderSettings& s)
{
    switch (s.OutputFormat) {
    case TOutputFormat::MP3:
        return QStringLiteral("libmp3lame");
    case TOutputFormat::Extract:
        return QStringLiteral("copy");
    case TOutputFormat::FLAC:
        return QStringLiteral("flac");
    case TOutputFormat::Opus:
        return QStringLiteral("libopus");
    case TOutputFormat::AAC:
        return QStringLiteral("aac");
    case TOutputFormat::OGG:
        return QStringLiteral("libvorbis");
    case TOutputFormat::WAV:
        break;
    }
    return QString();
}

QString GetMapParams(const TEncoderSettings& s, const TVideoFileInfo& info)
{
    const QString stream = ChosenStreamSpecifier(s, info);
    return stream.isEmpty() ? QString() : QStringLiteral("-map 0:") + stream;
}

int AudioTrackOutputs(const TEncoderSettings& s, const TVideoFileInfo& info)
{
    const int streams = FilledAudioSlots(info);
    return s.AllAudioTracks && streams > 1 ? streams : 0;
}

QString FormatExtension(TOutputFormat f)
{
    switch (f) {
    case TOutputFormat::MP3:
        return QStringLiteral("mp3");
    case TOutputFormat::FLAC:
        return QStringLiteral("flac");
    case TOutputFormat::Opus:
        return QStringLiteral("opus");
    case TOutputFormat::AAC:
        return QStringLiteral("m4a");
    case TOutputFormat::OGG:
        return QStringLiteral("ogg");
    case TOutputFormat::WAV:
    case TOutputFormat::Extract:
        break;
    }
    return QStringLiteral("wav");
}

QString GetExt(const TEncoderSettings& s, const TVideoFileInfo& info, bool bIncludeDot, const QString& Codec)
{
    Q_UNUSED(Codec);
    QString ext = FormatExtension(s.OutputFormat);
    if (s.OutputFormat == TOutputFormat::Extract) {
        const TAudioStreamInfo& stream = ChosenAudioStream(s, info);
        const QString codec = stream.CodecFF.isEmpty() ? stream.Codec : stream.CodecFF;
        ext = CodecToExtension(codec, QStringLiteral("UNSUPPORTED"));
        if (ext == QLatin1String("UNSUPPORTED"))
            ext = QStringLiteral("WAV");
    }
    return bIncludeDot ? QLatin1Char('.') + ext : ext;
}

bool IsUnknownCodecFallback(const TEncoderSettings& s, const QString& Ext)
{
    return s.OutputFormat == TOutputFormat::Extract && Ext == QLatin1String(".WAV");
}

QString WithFallbackNote(const QString& status, const TEncoderSettings& s, const QString& Ext, const QString& note)
{
    if (!IsUnknownCodecFallback(s, Ext))
        return status;
    return status.isEmpty() ? note : status + QStringLiteral(" - ") + note;
}

quint16 FitMp3Bitrate(quint16 Value, quint16 Default, quint8 Min, quint16 Max)
{
    static const quint16 ladder[] = {32,  40,  48,   56,   64,   80,   96,   112,  128,  160, 192,
                                     224, 256, 320,  384,  448,  512,  576,  640,  704,  768, 832,
                                     896, 960, 1024, 1088, 1152, 1216, 1280, 1344, 1408, 1472};
    quint16 fitted = Default;
    for (const quint16 step : ladder) {
        if (step >= Value) {
            fitted = step;
            break;
        }
    }
    if (Value < Min)
        return Min;
    if (Value > Max)
        return Max;
    return fitted;
}

QString GetAudioParamsStr(TEngineState& ctx, const TEncoderSettings& s, TEncodingParams& ep, bool ShowErrors,
                          IWarningBox* warnings)
{
    return GetAudioParamsStr(ctx, ctx.CurrentFileInfo, s, ep, ShowErrors, warnings);
}

namespace {

// The numbers of the audio line (codec, bitrate mode and bitrate, sampling,
// channels, volume) into ep; the count of settings that are not numbers.
int ReadAudioNumbers(const TMainModuleStrings& texts, const TVideoFileInfo& info, const TEncoderSettings& s,
                     TEncodingParams& ep, bool ShowErrors, IWarningBox* warnings)
{
    const TOutputFormat format = s.OutputFormat;
    int errors = 0;
    ep.AudioCodec = GetAudioCodecStr(s);
    ep.MP3BitrateMode = s.BitrateMode == TBitrateMode::CBR   ? bmCbr
                        : s.BitrateMode == TBitrateMode::ABR ? bmAbr
                                                             : bmPreset;
    ep.AudioBitrate = -1;
    ep.LamePreset = -1;
    const bool cbrOrAbr = ep.MP3BitrateMode == bmCbr || ep.MP3BitrateMode == bmAbr;
    if (format == TOutputFormat::MP3 && cbrOrAbr) {
        if (s.AudioBitrate.IsAuto()) {
            qint32 value = ChosenAudioStream(s, info).Bitrate;
            if (value <= 0)
                value = 128;
            if (ep.MP3BitrateMode == bmCbr)
                value = FitMp3Bitrate(quint16(qMin<qint32>(value, 0xFFFF)), 64, 64, 320);
            ep.AudioBitrate = value;
        } else if (s.AudioBitrate.IsValue()) {
            ep.AudioBitrate = s.AudioBitrate.Value;
        } else {
            ++errors;
            Warn(ShowErrors, warnings, texts.AudioBitrateMustBeInteger, QString());
        }
    }
    // Opus is always encoded at 48 kHz, whatever the sampling choice says.
    ep.AudioSampling = -1;
    if (format == TOutputFormat::Opus) {
        ep.AudioSampling = 48000;
    } else if (s.AudioSampling.IsValue()) {
        ep.AudioSampling = s.AudioSampling.Value;
    } else if (s.AudioSampling.IsUnset()) {
        ++errors;
        Warn(ShowErrors, warnings, texts.AudioSamplingMustBeInteger, QString());
    }
    ep.AudioChannels = s.AudioChannels.IsValue() ? s.AudioChannels.Value : -1;
    ep.AudioVolume = s.Volume;
    return errors;
}

// The -af chain (with the rate loudness needs), or nothing.
QString AudioFilterOptions(const TVideoFileInfo& info, const TEncoderSettings& s, TEncodingParams& ep)
{
    QString t;
    QStringList filters;
    ep.Loudness = s.NormalizeLoudness && ep.AudioCodec != QLatin1String("copy");
    if (ep.Loudness) {
        // loudnorm and the limiter work at a higher rate: the output keeps
        // the source's rate unless one is chosen. The volume setting has
        // nothing left to do.
        if (ep.AudioSampling <= 0)
            t += QStringLiteral(" -ar ") + QString::number(LoudnessRate(s, info, ep));
        filters << EncoderInputFilter(s, info, ep)
                << LoudnessFilter(s.LoudnessTarget, ep.LoudnessMeasured, ep.LoudnessLimited, LoudnessRate(s, info, ep),
                                  LoudnessLimit(s));
    } else {
        if (ep.AudioVolume != 100)
            filters << QStringLiteral("volume=") + PercentToFactorText(ep.AudioVolume);
        if (const QString layout = OpusLayout(s, info, ep); !layout.isEmpty())
            filters << QStringLiteral("aformat=channel_layouts=") + layout;
    }
    if (!filters.isEmpty())
        t += QStringLiteral(" -af ") + filters.join(QLatin1Char(','));
    return t;
}

} // namespace

QString GetAudioParamsStr(TEngineState& ctx, const TVideoFileInfo& info, const TEncoderSettings& s, TEncodingParams& ep,
                          bool ShowErrors, IWarningBox* warnings)
{
    const TOutputFormat format = s.OutputFormat;
    const bool mp3 = format == TOutputFormat::MP3;
    const int errors = ReadAudioNumbers(ctx.Strings.Main, info, s, ep, ShowErrors, warnings);
    ep.SettingNotANumber = false;
    const bool cbrOrAbr = ep.MP3BitrateMode == bmCbr || ep.MP3BitrateMode == bmAbr;
    QString t;
    if (mp3 || format == TOutputFormat::WAV || format == TOutputFormat::Extract) {
        if (ep.AudioBitrate > 0 && cbrOrAbr) {
            t += QStringLiteral(" -b:a ") + QString::number(ep.AudioBitrate) + QLatin1Char('k');
            if (ep.MP3BitrateMode == bmAbr)
                t += QStringLiteral(" -abr 1");
        }
        if (mp3 && ep.MP3BitrateMode == bmPreset) {
            const int preset = s.LamePreset;
            if (preset == 0)
                t += QStringLiteral(" -b:a 320k");
            else if (preset >= 1)
                t += QStringLiteral(" -q:a ") + QString::number(preset - 1);
        }
    } else {
        t += FormatOptionsText(s, ep);
    }
    if (ep.AudioSampling > 0)
        t += QStringLiteral(" -ar ") + QString::number(ep.AudioSampling);
    if (ep.AudioChannels > 0)
        t += QStringLiteral(" -ac ") + QString::number(ep.AudioChannels);
    t += AudioFilterOptions(info, s, ep);

    if (!ep.AudioCodec.isEmpty())
        t = QStringLiteral("-c:a ") + ep.AudioCodec + t;

    if (ep.AudioCodec == QLatin1String("copy"))
        t = QStringLiteral("-c:a copy");
    else if (errors > 0) {
        ep.SettingNotANumber = true;
        return kParamsError;
    }

    if (const QString map = GetMapParams(s, info); !map.isEmpty())
        t += QLatin1Char(' ') + map;

    return TrimText(QStringLiteral("-vn -sn ") + t);
}

QString FormatOptionsText(const TEncoderSettings& s, TEncodingParams& ep)
{
    switch (s.OutputFormat) {
    case TOutputFormat::FLAC:
        return QStringLiteral(" -compression_level ") +
               QString::number(qBound(0, s.FlacCompression, kFlacCompressionMax));
    case TOutputFormat::Opus:
        ep.AudioBitrate = s.OpusBitrate;
        return QStringLiteral(" -b:a ") + QString::number(s.OpusBitrate) + QStringLiteral("k -vbr ") +
               (s.OpusVbr ? QStringLiteral("on") : QStringLiteral("off"));
    case TOutputFormat::AAC:
        ep.AudioBitrate = s.AacBitrate;
        return QStringLiteral(" -b:a ") + QString::number(s.AacBitrate) + QLatin1Char('k');
    case TOutputFormat::OGG:
        return QStringLiteral(" -q:a ") + QString::number(qBound(0, s.VorbisQuality, kVorbisQualityMax));
    case TOutputFormat::MP3:
    case TOutputFormat::WAV:
    case TOutputFormat::Extract:
        break;
    }
    return QString();
}

QString GetAdditionalParamsStr(TEngineState& ctx, const TEncoderSettings& s, TEncodingParams& ep, bool ShowErrors,
                               const TListRowInfo* row)
{
    Q_UNUSED(ShowErrors);
    QString result;
    if (row && row->IsValid() && row->IsChapterRow) {
        const qint64 start = row->ChapterStartMs;
        const qint64 end = row->ChapterEndMs;
        // Always this row's own range: a chapter of no length must not inherit
        // the previous row's range (it would export another chapter's audio
        // under its name).
        ep.StartOffsetMs = qint32(start);
        ep.EndOffsetMs = qint32(end);
        ep.DurationMs = qint32(qMax<qint64>(0, end - start));
        if (ep.DurationMs >= 0)
            result = QStringLiteral(" -t ") + MsToSecondsText(ep.DurationMs, 0);
        // The output holds one chapter: the film's chapter table would mark
        // chapters it does not have, past its own end.
        result += QStringLiteral(" -map_chapters -1");
        // Nor the length a Matroska stream carries as a tag: it is the whole
        // stream's.
        result += QStringLiteral(" -metadata:s:a DURATION=");
    } else if (ctx.PreviewFromPercent) {
        // The preview has put its start into the record and plays this file
        // to its end: nothing of an earlier preview's range stays.
        ep.EndOffsetMs = -1;
        ep.DurationMs = -1;
    } else {
        ep.DurationMs = -1;
        ep.StartOffsetMs = -1;
        if (s.TimeStart.Checked) {
            const qint32 start = OffsetMs(s.TimeStart);
            if (start > 0)
                ep.StartOffsetMs = start;
        }
        ep.EndOffsetMs = -1;
        if (s.TimeEnd.Checked) {
            ep.EndOffsetMs = OffsetMs(s.TimeEnd);
            if (ep.StartOffsetMs > 0 && ep.EndOffsetMs < ep.StartOffsetMs)
                ep.EndOffsetMs = 0;
        }
        if (ep.EndOffsetMs >= 0) {
            ep.DurationMs = ep.EndOffsetMs - ep.StartOffsetMs;
            if (ep.StartOffsetMs < 0)
                ep.DurationMs -= 1; // no start: the length is the end offset itself
            if (ep.DurationMs < 0)
                ep.DurationMs = 0;
        }
        if (ep.DurationMs >= 0)
            result = QStringLiteral(" -t ") + MsToSecondsText(ep.DurationMs, 0);
    }
    return TrimText(result);
}

void GetEncodingParams(TEngineState& ctx, const TEncoderSettings& s, TEncodingParams& ep, bool ShowErrors,
                       const TListRowInfo* row, IWarningBox* warnings)
{
    GetEncodingParams(ctx, ctx.CurrentFileInfo, s, ep, ShowErrors, row, warnings);
}

void GetEncodingParams(TEngineState& ctx, const TVideoFileInfo& info, const TEncoderSettings& s, TEncodingParams& ep,
                       bool ShowErrors, const TListRowInfo* row, IWarningBox* warnings)
{
    ep.DisableSubtitles = true;
    ep.ffmpeg = GetFFmpegExe(ctx.AppParams);

    ep.StartOffsetQuickMs = -1;
    ep.StartOffsetSlowMs = -1;
    QString seekBefore;
    QString seekAfter;

    ep.ParamsAudio = GetAudioParamsStr(ctx, info, s, ep, ShowErrors, warnings);
    ep.ParamsAdditional = GetAdditionalParamsStr(ctx, s, ep, ShowErrors, row);

    // Open the input 40 s before the wanted start (fast) and decode the rest
    // of the way (exact).
    if (ep.StartOffsetMs > 0) {
        const qint32 quick = ep.StartOffsetMs - 40000;
        ep.StartOffsetQuickMs = quick;
        if (quick > 0) {
            seekBefore = QStringLiteral("-ss ") + MsToSecondsText(quick, 0);
            ep.StartOffsetSlowMs = 40000;
            seekAfter = QStringLiteral("-ss 40.000 ");
        } else {
            seekAfter = QStringLiteral("-ss ") + MsToSecondsText(ep.StartOffsetMs, 0) + QLatin1Char(' ');
            ep.StartOffsetSlowMs = ep.StartOffsetMs;
        }
    }

    if (ep.StartOffsetMs <= 0 && ep.EndOffsetMs <= 0)
        ep.DurationMs = qint32(qint64(info.Seconds) * 1000);

    ep.ParamsALL = ep.ParamsAudio + QLatin1Char(' ') + ep.ParamsAdditional;
    const QString tags = SourceTagParams(s, info);
    ep.Params_OnePass = QStringLiteral("-y ") + seekBefore + QStringLiteral(" -i ") + QuoteFileName(ep.fIn) +
                        QLatin1Char(' ') + seekAfter + ep.ParamsAudio + QLatin1Char(' ') + ep.ParamsAdditional +
                        QLatin1Char(' ') + (tags.isEmpty() ? QString() : tags + QLatin1Char(' ')) +
                        DeviceFormatOption(ep.fOut, GetExt(s, info, false)) + QuoteFileName(OutputArgument(ep.fOut));
    // The measurements read the same range of the same track, as the encoder
    // takes it, and write nothing: the first the audio itself, the second
    // (where the limiter is wanted) the audio through the gain and limiter.
    ep.Params_LoudnessMeasure.clear();
    if (ep.Loudness && !ep.SettingNotANumber) {
        QString chain;
        if (!ep.LoudnessMeasured)
            chain = EncoderInputFilter(s, info, ep);
        else if (!ep.LoudnessLimited && LoudnessNeedsLimiter(s.LoudnessTarget, *ep.LoudnessMeasured))
            chain = EncoderInputFilter(s, info, ep) + QLatin1Char(',') +
                    LoudnessFilter(s.LoudnessTarget, ep.LoudnessMeasured, std::nullopt, LoudnessRate(s, info, ep),
                                   LoudnessLimit(s));
        if (!chain.isEmpty())
            ep.Params_LoudnessMeasure = QStringLiteral("-y ") + seekBefore + QStringLiteral(" -i ") +
                                        QuoteFileName(ep.fIn) + QLatin1Char(' ') + seekAfter +
                                        QStringLiteral("-vn -sn ") + GetMapParams(s, info) + QStringLiteral(" -af ") +
                                        chain + QLatin1Char(',') + LoudnessMeasureFilter() + QLatin1Char(' ') +
                                        ep.ParamsAdditional + QStringLiteral(" -f null -");
    }
}

QString CoverPictureParams(const TEncoderSettings& s, const QString& input, qint64 durationMs,
                           const QString& pictureFile)
{
    // Scaled down, never up, keeping its shape; the size a JPEG encoder takes.
    const QString side = QString::number(kCoverMaxSide);
    const QString scale = QStringLiteral(" -vf scale=w='min(") + side + QStringLiteral(",iw)':h='min(") + side +
                          QStringLiteral(",ih)':force_original_aspect_ratio=decrease:force_divisible_by=2");
    const QString out =
        QStringLiteral(" -frames:v 1 -c:v mjpeg -q:v 3 -f image2 ") + QuoteFileName(OutputArgument(pictureFile));
    switch (s.CoverArt) {
    case TCoverArt::FromSource:
    case TCoverArt::SourceOrFrame: // the frame only where this finds nothing
        // Attached pictures only (a Matroska cover attachment is one too):
        // every video stream, less the ones that are not pictures.
        return QStringLiteral("-y -i ") + QuoteFileName(input) + QStringLiteral(" -map 0:v -map -0:V") + scale + out;
    case TCoverArt::VideoFrame: {
        const qint64 at = durationMs > 0 ? durationMs * qBound(0, s.CoverFramePercent, 100) / 100 : 0;
        // A frame right at the end may not be there: stay a little before it.
        const qint64 seek = durationMs > 0 ? qMin(at, qMax<qint64>(0, durationMs - 500)) : 0;
        return QStringLiteral("-y -ss ") + MsToSecondsText(qint32(seek), 0) + QStringLiteral(" -i ") +
               QuoteFileName(input) + QStringLiteral(" -map 0:V:0") + scale + out;
    }
    case TCoverArt::None:
        break;
    }
    return QString();
}

bool LoudnessNeedsLimiter(int targetLufs, const TLoudnessMeasure& measured)
{
    const double gain = qBound(kLoudnessMin, targetLufs, kLoudnessMax) - measured.InputI;
    return measured.InputPeak + gain > kLoudnessTruePeak - kSamplePeakHeadroom;
}

QString LoudnessFilter(int targetLufs, const std::optional<TLoudnessMeasure>& measured,
                       const std::optional<TLoudnessMeasure>& limited, int sampleRate, double limitDb)
{
    const int target = qBound(kLoudnessMin, targetLufs, kLoudnessMax);
    if (!measured)
        return QStringLiteral("loudnorm=I=") + QString::number(target) + QStringLiteral(":TP=") +
               QString::number(kLoudnessTruePeak) + QStringLiteral(":LRA=11");
    const auto n = [](double v) { return QString::number(v, 'f', 2); };
    // The same gain for the whole file keeps its dynamics as they are; it
    // needs only the volume filter, as cheap as no filter.
    double gain = target - measured->InputI;
    if (!LoudnessNeedsLimiter(target, *measured))
        return QStringLiteral("volume=") + n(gain) + QStringLiteral("dB");
    // Peaks in the way: the same gain, and a limiter that holds only the
    // peaks down. It runs at four times the rate, so that it sees the peaks
    // between the samples too (the true peak), and at the output's rate the
    // limited audio is back; its look-ahead is made up for, so the output
    // starts in time. Holding the peaks takes a little loudness away: what
    // the measurement through the limiter found missing is added before it.
    if (limited)
        gain += target - limited->InputI;
    const qint64 rate = qMax(1, sampleRate);
    return QStringLiteral("volume=") + n(gain) + QStringLiteral("dB,aformat=sample_rates=") +
           QString::number(rate * 4) + QStringLiteral(",alimiter=limit=") +
           QString::number(std::pow(10.0, limitDb / 20), 'f', 4) +
           QStringLiteral(":attack=1:release=30:level=false:latency=true,aformat=sample_rates=") +
           QString::number(rate);
}

QString LoudnessMeasureFilter()
{
    return QStringLiteral("ebur128=peak=sample:framelog=verbose");
}

std::optional<TLoudnessMeasure> ParseLoudnessMeasure(const QStringList& log)
{
    // The meter's summary comes last:
    //   Integrated loudness:  I: -21.8 LUFS  Threshold: -31.8 LUFS
    //   Loudness range:       LRA: 0.0 LU  Threshold: ...  LRA low: ...
    //   Sample peak:          Peak: -21.1 dBFS
    // The first value of each name after "Summary:" counts.
    qsizetype from = -1;
    for (qsizetype i = log.size() - 1; i >= 0 && from < 0; --i)
        if (log[i].contains(QLatin1String("ebur128")) && log[i].trimmed().endsWith(QLatin1String("Summary:")))
            from = i;
    if (from < 0)
        return std::nullopt;
    static const QRegularExpression value(
        QStringLiteral("^\\s*(I|Threshold|LRA|Peak):\\s*(\\S+)\\s+(LUFS|LU|dBFS)\\s*$"));
    QHash<QString, double> values;
    for (qsizetype i = from + 1; i < log.size(); ++i) {
        const QRegularExpressionMatch m = value.match(log[i]);
        if (!m.hasMatch() || values.contains(m.captured(1)))
            continue;
        bool ok = false;
        const double v = m.captured(2).toDouble(&ok);
        values.insert(m.captured(1), ok && std::isfinite(v) ? v : -HUGE_VAL);
    }
    for (const char* k : {"I", "Threshold", "LRA", "Peak"})
        if (!values.contains(QLatin1String(k)))
            return std::nullopt;
    TLoudnessMeasure m;
    m.InputI = values.value(QStringLiteral("I"));
    m.InputThresh = values.value(QStringLiteral("Threshold"));
    m.InputLRA = values.value(QStringLiteral("LRA"));
    m.InputPeak = values.value(QStringLiteral("Peak"));
    // Silence: the meter's floor (-70 LUFS) or no sample above zero.
    if (m.InputI <= -70 || !std::isfinite(m.InputPeak) || !std::isfinite(m.InputI))
        return std::nullopt;
    return m;
}

QString OutputArgument(const QString& fileName)
{
    return fileName.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + fileName : fileName;
}

bool HasParamsError(const TEncodingParams& ep)
{
    return ep.SettingNotANumber;
}

void ApplyUnknownCodecFallback(const TEncoderSettings& s, const QString& Ext, TEncodingParams& ep)
{
    if (!IsUnknownCodecFallback(s, Ext))
        return;
    // Searched after the input argument, so an input whose name holds the
    // same letters keeps its name.
    const QString input = QuoteFileName(ep.fIn);
    const qsizetype inputAt = ep.Params_OnePass.indexOf(input);
    const qsizetype from = inputAt >= 0 ? inputAt + input.size() : 0;
    const QString copy = QStringLiteral("-c:a copy");
    const qsizetype at = ep.Params_OnePass.indexOf(copy, from);
    if (at >= 0)
        ep.Params_OnePass.remove(at, copy.size());
}

int ProgressDurationSecOf(const TEncodingParams& ep, const TVideoFileInfo& info)
{
    if (ep.StartOffsetMs > 0 && ep.EndOffsetMs < 0)
        return int(qint64(info.Seconds) - ep.StartOffsetMs / 1000);
    return ep.DurationMs / 1000;
}

TFileAnalyzer MediaFileAnalyzer(TEngineState& ctx)
{
    return MediaFileAnalyzer(ctx, ConsoleToolReader(ctx.Process));
}

TFileAnalyzer WorkerFileAnalyzer(TEngineState& ctx, std::shared_ptr<std::atomic<bool>> cancel)
{
    TAppParams lookup = ctx.AppParams;
    const QString ffmpeg = GetFFmpegExe(lookup);
    const QString mediaInfo = GetMediaInfoDll(lookup);
    return [ffmpeg, mediaInfo, cancel = std::move(cancel), readings = ctx.MediaInfoReadings](TVideoFileInfo& info,
                                                                                             const QString& file) {
        AnalyzeMediaFile(info, file, ffmpeg, mediaInfo, CancellableToolReader(*cancel), false, readings.get());
    };
}

TFileAnalyzer MediaFileAnalyzer(TEngineState& ctx, TToolOutputReader run)
{
    return [&ctx, run = std::move(run)](TVideoFileInfo& info, const QString& fileName) {
        AnalyzeMediaFile(info, fileName, GetFFmpegExe(ctx.AppParams), GetMediaInfoDll(ctx.AppParams), run, true,
                         ctx.MediaInfoReadings.get());
    };
}

} // namespace varnello

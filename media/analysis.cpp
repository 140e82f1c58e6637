/*
 * Gathers what ffmpeg, MediaInfo and ffprobe report about one media file into a TVideoFileInfo,
 * and holds the tables that classify files and codecs. AnalyzeMediaFile runs ffmpeg's listing of
 * the input; ParseInputListingLines keeps the duration, start and stream lines, and
 * ParseStreamLines turns the stored lines into video and audio records. The duration line must be
 * read first, because frame counts use its Seconds. AnalyzeAddedFile uses the analysis mode to
 * decide which of MediaInfo, ffmpeg and the chapter reading run, in that order.
 */
#include "media/analysis.h"

#include "media/mediainfo.h"
#include "media/mediatext.h"
#include "process/conrun.h"
#include "support/fileutil.h"
#include "support/textutil.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace varnello {

namespace mt = mediatext;
using mt::ClampTo;

namespace {

// An empty path is rejected without touching the file system.
bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The stream number after the colon of "Stream #0:12(eng): ...", read up to
// the first character that is not a digit. Looks at the 20 characters after "#".
std::optional<int32_t> StreamNumber(const QString& line)
{
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return std::nullopt;
    // Only the 20 characters after '#' are searched, so the ':' must follow the file index
    // closely. With "#0:12(eng)" the text after it is "12(eng)...", and the number read is 12.
    QString t = line.mid(hash + 1, 20);
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    t = t.mid(colon + 1);
    const int p = FirstNonDigitPos(t);
    if (p > 0)
        t = t.left(p - 1);
    return StrToIntStrict(t);
}

void SetStreamIndex(uint8_t& field, const QString& line)
{
    // Numbers outside 0..255, or no number at all, leave the field as it was.
    if (const auto n = StreamNumber(line); n && *n >= 0 && *n <= 255)
        field = static_cast<uint8_t>(*n);
}

// "Stream #0:1(deu): Audio: ..." -> "deu"; "und" (undefined) and a missing
// code give an empty text.
QString StreamLanguageCode(const QString& line)
{
    const qsizetype colon = line.indexOf(QStringLiteral(": "));
    // Only the head before the first ": " is searched, e.g. "Stream #0:1(deu)". The ':' inside it
    // has no space after it, so it does not cut there.
    const QString head = colon < 0 ? line : line.left(colon);
    const qsizetype open = head.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !head.endsWith(QLatin1Char(')')))
        return QString();
    const QString code = head.mid(open + 1, head.size() - open - 2);
    // The code must be one to eight ASCII letters, so a parenthesised value containing digits
    // gives no code.
    const bool plain = !code.isEmpty() && code.size() <= 8 &&
                       std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetter() && c.unicode() < 128; });
    return plain && code != QLatin1String("und") ? code : QString();
}

// "Stream #0:0: Video: mpeg4 (...)" -> "mpeg4 (...)"
QString CodecItem(const QString& item, const QString& kind)
{
    const qsizetype p = item.indexOf(kind);
    // The offset 7 skips the six characters of "Video:" or "Audio:" and the space after them. An
    // item without the kind comes back unchanged.
    return p < 0 ? item : TrimText(item.mid(p + 7));
}

void ReadFrameRate(const QString& item, TVideoStreamInfo& V)
{
    // Keeps the text in front of the fps or tbr unit, so "29.97 fps" gives 29.97. FPS changes only
    // when that text reads as a number.
    const QString t = TrimText(mt::CutBefore(mt::CutBefore(item, QStringLiteral("fps")), QStringLiteral("tbr")));
    if (ParseFloatAny(t))
        V.FPS = ParseFloatAnySeparator(t, -1);
}

void ParseVideoLine(const QString& S, TVideoStreamInfo& V, uint32_t seconds)
{
    SetStreamIndex(V.StreamIndex, S);
    QStringList items;
    SplitToList(S, &items, QStringLiteral(","));
    // Fields are taken by comma position: 0 codec, 1 pixel format, 2 frame size, 3 bitrate or a
    // rate, then 4 and 5 rates. Field 5 is used only while FPS is still 0.
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QString& item = items.at(k);
        switch (k) {
        case 0:
            V.Exists = true;
            V.Codec = CodecItem(item, QStringLiteral("Video:"));
            break;
        case 1:
            V.PixelFormat = item;
            break;
        case 2:
            // Width is the text before the first 'x'; height is the text after it, up to any "["
            // aspect note. So "720x576 [SAR 16:15 DAR 4:3]" gives 720 and 576. Values outside
            // 0..65535 are ignored.
            if (const qsizetype x = item.indexOf(QLatin1Char('x')); x >= 0) {
                if (const auto w = StrToIntStrict(item.left(x)); w && *w >= 0 && *w <= 65535)
                    V.Width = static_cast<uint16_t>(*w);
                const QString h = TrimText(mt::CutBefore(item.mid(x + 1), QStringLiteral("[")));
                if (const auto hv = StrToIntStrict(h); hv && *hv >= 0 && *hv <= 65535)
                    V.Height = static_cast<uint16_t>(*hv);
            }
            break;
        case 3:
            if (item.contains(QStringLiteral("kb/s"))) {
                const auto b = StrToIntStrict(TrimText(mt::CutBefore(item, QStringLiteral("kb/s"))));
                // Zero or negative rates are ignored, and so is any mpeg1video rate above 9999
                // kb/s.
                if (b && *b > 0 && !(V.Codec == QStringLiteral("mpeg1video") && *b > 9999))
                    V.Bitrate = *b;
            }
            if (item.contains(QStringLiteral("tbr")) || item.contains(QStringLiteral("fps")))
                ReadFrameRate(item, V);
            break;
        case 4:
            ReadFrameRate(item, V);
            break;
        case 5:
            if (V.FPS == 0)
                ReadFrameRate(item, V);
            break;
        default:
            break;
        }
    }
    const double pixelsPerSecond = double(V.Width) * double(V.Height) * V.FPS;
    // When the stream line has no kb/s field, Bitrate may still hold the estimate
    // ParseDurationLine wrote. Example: 2000 kb/s at 640x480 and 25 fps gives 2,000,000 /
    // 7,680,000, about 0.26 bits per pixel.
    if (V.Bitrate > 0 && V.Width > 0 && V.Height > 0 && V.FPS > 0 && pixelsPerSecond != 0)
        V.BitsPerPixel = V.Bitrate * 1000.0 / pixelsPerSecond;
    // Frames is the rounded product of duration and rate, e.g. 60 s at 25 fps gives 1500; with no
    // rate it is 0.
    V.Frames = ClampTo<uint32_t>(RoundHalfEven(seconds * V.FPS));
}

void ParseAudioLine(const QString& S, TAudioStreamInfo& A)
{
    SetStreamIndex(A.StreamIndex, S);
    A.LanguageCode = StreamLanguageCode(S);
    QStringList items;
    SplitToList(S, &items, QStringLiteral(","));
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QString& item = items.at(k);
        if (k == 0) {
            A.Exists = true;
            // Item 0 gives the codec, and CodecFF is its first word, so "aac (LC)" gives "aac".
            A.Codec = CodecItem(item, QStringLiteral("Audio:"));
            A.CodecFF = TrimText(mt::CutBefore(A.Codec, QStringLiteral(" ")));
        }
        // Any item holding kb/s sets the bitrate, so a later one overrides an earlier one.
        if (item.contains(QStringLiteral("kb/s"))) {
            if (const auto b = StrToIntStrict(TrimText(mt::CutBefore(item, QStringLiteral("kb/s")))); b && *b >= 0)
                A.Bitrate = *b;
        }
        if (k == 3) {
            // Item 3 is the sample format: a leading 's' is dropped and any parenthesised note is
            // cut. "s32 (24 bit)" gives 32, while "fltp" reads as no number and leaves
            // BitsPerSample unchanged.
            QString t = TrimText(mt::CutBefore(item, QStringLiteral("(")));
            if (t.startsWith(QLatin1Char('s')))
                t.remove(0, 1);
            if (const auto bits = StrToIntStrict(t); bits && *bits >= 0 && *bits <= 255)
                A.BitsPerSample = static_cast<uint8_t>(*bits);
        }
        // Only the exact items "stereo" and "mono" set channels, and only the first one found
        // counts. Other layouts such as "5.1" leave Channels unchanged.
        if (A.Channels == 0) {
            if (item == QStringLiteral("stereo"))
                A.Channels = 2;
            else if (item == QStringLiteral("mono"))
                A.Channels = 1;
        }
    }
}

void ParseDurationLine(const QString& line, TVideoFileInfo& Info)
{
    // The 9 skips "Duration:". The duration ends at the next comma; without a comma nothing is
    // read.
    const QString afterKey = line.mid(line.indexOf(QStringLiteral("Duration:")) + 9);
    const qsizetype comma = afterKey.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    Info.DurationStr = TrimText(afterKey.left(comma));
    // Duration keeps milliseconds and Seconds a rounded count, so "00:01:30.40" gives 90400 and
    // 90.
    double s = ClockTextToSeconds(Info.DurationStr);
    Info.Duration = s * 1000;
    Info.Seconds = ClampTo<uint32_t>(RoundHalfEven(s));

    QString rest = afterKey.mid(comma + 1);
    const qsizetype st = rest.indexOf(QStringLiteral("start:"));
    // A start time is subtracted from the playable seconds, floored at zero. 90.4 s with "start:
    // 1.2" gives Start 1 and Seconds 89.
    if (st >= 0) {
        rest = rest.mid(st + 6);
        const qsizetype c = rest.indexOf(QLatin1Char(','));
        const QString startText = TrimText(c >= 0 ? rest.left(c) : rest);
        rest = c >= 0 ? rest.mid(c + 1) : QString();
        if (const auto t = ParseFloatAny(startText)) {
            Info.Start = ClampTo<uint32_t>(RoundHalfEven(*t));
            s -= *t;
            if (s < 0)
                s = 0;
            Info.Seconds = ClampTo<uint32_t>(RoundHalfEven(s));
        }
    }
    const qsizetype br = rest.indexOf(QStringLiteral("bitrate:"));
    if (br >= 0) {
        const QString n = TrimText(mt::CutBefore(rest.mid(br + 8), QStringLiteral("kb/s")));
        if (auto v = StrToIntStrict(n)) {
            int32_t N = *v;
            // Listed rates above 100 kb/s lose 60, so 1500 becomes 1440. The result goes to the
            // first video stream as an estimate that its own stream line can replace.
            if (N > 100)
                N -= 60;
            if (N < 0)
                N = 0;
            Info.VideoStreams[0].Bitrate = N;
        }
    }
}

} // namespace

const QStringList& MediaExtensions()
{
    // Built once on first call. contains() on it is case-sensitive, so callers pass upper-case
    // extensions.
    static const QStringList list =
        QStringLiteral("WEBM,AVI,DIVX,XVID,MPG,MPEG,MPE,MP4V,WMV,ASF,MP4,M4V,MOV,QT,3GP,3GPP,3G2,3GP2,"
                       "3GA,MKV,MKA,FLV,SWF,F4V,F4P,F4A,F4B,VOB,DAT,RM,RMVB,OGM,OGV,AMV,DVR-MS,DAV,"
                       "M2TS,MTS,WTV,TS,VIDEO,HEVC,WAV,MP3,AC3,EAC3,AAC,MPC,MPA,MP1,MP2,M4A,M4B,M4P,"
                       "WMA,FLAC,SHN,APE,OGG,OGA,OPUS,WV,AMR,AIFF,DTS,GSM,QCP,RA,VQF,THD,TRUEHD,"
                       "TRUE-HD,DTSHD,DTS-HD,AVS,M4R,TTA")
            .split(QLatin1Char(','));
    return list;
}

void ParseInputListingLines(const QStringList& lines, TVideoFileInfo& Info)
{
    int k = 0;
    for (const QString& line : lines) {
        // Each Duration line overwrites what an earlier one set.
        if (line.contains(QStringLiteral("Duration:")))
            ParseDurationLine(line, Info);
        // Every stream line counts towards k, but only the first kMaxStreamLines are stored. Lines
        // starting with "Guess" are not treated as stream lines.
        if (line.contains(QStringLiteral("Stream #")) && !line.startsWith(QStringLiteral("Guess"))) {
            ++k;
            if (k <= kMaxStreamLines)
                Info.StreamsStr[static_cast<size_t>(k - 1)] = TSTreamInfoStr{true, TrimText(line)};
        }
    }
}

void ParseStreamLines(TVideoFileInfo& Info)
{
    // The counters grow from their current values, so counts from an earlier call add up, and
    // Seconds must already be set for frame counts. Counts stop at 255, and streams beyond the
    // record arrays are counted but not parsed. A line with both "Video:" and "Audio:" counts as
    // both.
    for (const TSTreamInfoStr& slot : Info.StreamsStr) {
        if (!slot.StreamExists)
            continue;
        const QString& S = slot.Str1;
        if (S.contains(QStringLiteral("Video:"))) {
            if (Info.NumberOfVideoStreams < 255)
                ++Info.NumberOfVideoStreams;
            if (Info.NumberOfVideoStreams <= kMaxVideoStreams)
                ParseVideoLine(S, Info.VideoStreams[Info.NumberOfVideoStreams - 1u], Info.Seconds);
        }
        if (S.contains(QStringLiteral("Audio:"))) {
            if (Info.NumberOfAudioStreams < 255)
                ++Info.NumberOfAudioStreams;
            if (Info.NumberOfAudioStreams <= kMaxAudioStreams)
                ParseAudioLine(S, Info.AudioStreams[Info.NumberOfAudioStreams - 1u]);
        }
    }
}

QString InputListingParams(const QString& FileName)
{
    return QStringLiteral("-i ") + QuoteFileName(FileName);
}

void AnalyzeMediaFile(TVideoFileInfo& Info, const QString& FileName, const QString& FFmpegExe,
                      const QString& MediaInfoDll, const TToolOutputReader& Run, bool MediaInfoReport,
                      TMediaInfoReadings* Readings)
{
    // Everything is built in the fresh L and copied to Info at the end. Info first receives just
    // the name and size, so an early return leaves only those.
    TVideoFileInfo L;
    SetVideoFileName(L, FileName);
    L.FileSize = GetFileSizeSafe(FileName);
    Info = L;
    if (!IsFile(FileName) || !IsFile(FFmpegExe) || !Run)
        return;

    ParseInputListingLines(Run(FFmpegExe, InputListingParams(FileName)), L);
    ParseStreamLines(L);
    ReadMediaInfo(FileName, MediaInfoDll, L, MediaInfoReport, Readings);

    TVideoStreamInfo& V = L.VideoStreams[0];
    // With exactly one video stream and no size for it, the video size is the file size minus all
    // audio sizes. For example, 100 MB with 10 MB of audio gives 90 MB and 90%.
    if (L.NumberOfVideoStreams == 1 && V.StreamSize < 1) {
        int64_t sum = 0;
        for (int i = 0; i < FilledAudioSlots(L); ++i)
            sum += L.AudioStreams[static_cast<size_t>(i)].StreamSize;
        if (sum > 0) {
            // A cut file holds less than its audio streams claim: no size
            // then, rather than a negative one.
            const int64_t videoSize = std::max<int64_t>(0, L.FileSize - sum);
            V.StreamSize = videoSize;
            V.StreamSizeStr = videoSize > 0 ? FileSizeToText(videoSize) : QString();
            const int64_t pct = RoundHalfEven(PercentageOf(double(videoSize), double(L.FileSize)));
            // The percentage is capped at 100 before it is narrowed to a byte.
            V.StreamSizeInPercent = static_cast<uint8_t>(pct > 100 ? 100 : pct);
        }
    }
    ApplyAudioOnlyBitrate(L);
    Info = L;
}

void ParseChapterReport(const TFFIniReader& Report, TVideoFileInfo& Info)
{
    // Slots are filled from the first one, so the count starts there too.
    Info.ChapterCount = 0;
    // Seconds text becomes milliseconds, so "12.345" gives 12345. The out-of-range result is
    // negative, so the check below treats it like an unreadable time.
    auto readMs = [](const QString& text) -> int32_t {
        const double ms = ParseFloatAnySeparator(text, -1) * 1000;
        const int64_t r = RoundHalfEven(ms);
        // A time beyond the field's range is as unreadable as a missing one.
        if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
            return -1000;
        return static_cast<int32_t>(r);
    };
    // Reading stops at the first missing section or unreadable time, and only that slot is marked
    // absent. Later slots keep their old contents, and when all kMaxChapters exist, none is marked
    // absent.
    for (int i = 0; i < kMaxChapters; ++i) {
        TMediaChapter& C = Info.Chapters[static_cast<size_t>(i)];
        const QString section = QStringLiteral("chapters.chapter.") + QString::number(i);
        if (!Report.SectionExists(section)) {
            C.Exists = false;
            return;
        }
        C.IDStr = Report.ReadString(section, QStringLiteral("id"));
        C.StartTimeStr = Report.ReadString(section, QStringLiteral("start_time"));
        C.StartTimeMs = readMs(C.StartTimeStr);
        C.EndTimeStr = Report.ReadString(section, QStringLiteral("end_time"));
        C.EndTimeMs = readMs(C.EndTimeStr);
        if (C.StartTimeMs < 0 || C.EndTimeMs < 0) {
            C.Exists = false;
            return;
        }
        C.DurationMs = C.EndTimeMs - C.StartTimeMs;
        C.Exists = true;
        ++Info.ChapterCount;
        const QString tags = section + QStringLiteral(".tags");
        if (Report.SectionExists(tags)) {
            // Title is set only when a tags section exists. An empty title becomes "Chapter N",
            // with N the 1-based count so far.
            C.Title = Report.ReadString(tags, QStringLiteral("title"));
            if (C.Title.isEmpty())
                C.Title = QStringLiteral("Chapter ") + QString::number(Info.ChapterCount);
        }
    }
}

void ReadFileChapters(const QString& FileName, const QString& FFprobeExe, TVideoFileInfo& Info,
                      const TToolOutputReader& Run)
{
    if (!IsFile(FileName) || !IsFile(FFprobeExe) || !Run)
        return;
    const QStringList out =
        Run(FFprobeExe, QStringLiteral("-show_chapters -print_format ini -i ") + QuoteFileName(FileName));
    TFFIniReader report;
    report.LoadText(PrepareFFprobeReport(out));
    ParseChapterReport(report, Info);
}

void AnalyzeAddedFile(TVideoFileInfo& Info, const QString& FileName, TFileAnalysis Mode, const TMediaTools& Tools,
                      bool SplitChapters, const TReadTagsHook& ReadTags)
{
    // Info is cleared first, so any mode other than faQuick and faFull leaves just the name and
    // size.
    ClearVideoFileInfo(Info);
    SetVideoFileName(Info, FileName);
    Info.FileSize = GetFileSizeSafe(FileName);
    if (Mode == faQuick || Mode == faFull) {
        ReadMediaInfo(FileName, Tools.MediaInfoDll, Info, Tools.MediaInfoReport, Tools.Readings.get());
        if (ReadTags)
            ReadTags(FileName);
    }
    if (Mode == faFull) {
        const TVideoStreamInfo& V = Info.VideoStreams[0];
        // ffmpeg runs only when MediaInfo gave no duration, or the video has no usable bitrate or
        // rate. AnalyzeMediaFile then overwrites Info completely, including what MediaInfo gave
        // here.
        if (Info.Duration == 0 || (Info.NumberOfVideoStreams > 0 && (V.Bitrate <= 0 || V.FPS <= 0)))
            AnalyzeMediaFile(Info, FileName, Tools.FFmpegExe, Tools.MediaInfoDll, Tools.Run, Tools.MediaInfoReport,
                             Tools.Readings.get());
    }
    // MenuExists is read after the analysis above, so in full mode it comes from the last
    // MediaInfo reading.
    if (Info.MenuExists && SplitChapters)
        ReadFileChapters(FileName, Tools.FFprobeExe, Info, Tools.Run);
}

TMediaTools MediaToolsOf(TAppParams& Params, TProcessState& State)
{
    TMediaTools tools;
    tools.FFmpegExe = GetFFmpegExe(Params);
    tools.FFprobeExe = GetFFprobeExe(Params);
    tools.MediaInfoDll = GetMediaInfoDll(Params);
    tools.Run = ConsoleToolReader(State);
    return tools;
}

void AnalyzeAddedFile(TVideoFileInfo& Info, const QString& FileName, const TAppParams& Params, const TMediaTools& Tools,
                      const TReadTagsHook& ReadTags)
{
    AnalyzeAddedFile(Info, FileName, Params.FileAnalysis, Tools, Params.SplitChapters, ReadTags);
}

bool IsAviFileExt(const QString& Ext)
{
    // The extension is trimmed, upper-cased and stripped of a leading dot, so ".avi " matches
    // "AVI".
    QString e = UpperTrim(Ext);
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    if (e.isEmpty())
        return false;
    // Asked once per added file: the table is split once.
    static const QStringList list = [] {
        QStringList l;
        SplitToList(QString::fromLatin1(kAviExtensions), &l, QStringLiteral(","));
        for (QString& item : l)
            item = UpperTrim(item);
        return l;
    }();
    return list.contains(e);
}

bool IsMediaFile(const QString& FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    // The extension follows the last dot: "clip.part.mkv" gives "MKV". "clip." or a name without a
    // dot is no media file.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = UpperTrim(name.mid(dot + 1));
    return !ext.isEmpty() && MediaExtensions().contains(ext);
}

QString CodecToExtension(const QString& Codec, const QString& Default)
{
    const QString c = TrimText(Codec).toLower();
    auto is = [&](const char* s) { return c == QLatin1String(s); };
    auto has = [&](const char* s) { return c.contains(QLatin1String(s)); };
    auto starts = [&](const char* s) { return c.startsWith(QLatin1String(s)); };
    // Order matters: "pcm_s16be" is checked before the general PCM rule, which would otherwise
    // give "wav". Matching is on the trimmed lower-case codec, so "AAC" gives "m4a".
    if (is("pcm_s16be"))
        return QStringLiteral("aiff");
    if (has("pcm_s") || has("pcm_u"))
        return QStringLiteral("wav");
    // Substring rules catch variants such as "mp3float".
    if (has("mp3"))
        return QStringLiteral("mp3");
    if (has("truehd"))
        return QStringLiteral("thd");
    if (is("liba52") || is("ac3") || has("ac-3"))
        return QStringLiteral("ac3");
    if (has("wma")) // covers "wmav"
        return QStringLiteral("wma");
    if (is("mpeg4aac") || is("aac") || is("libfaad") || is("libfaac") || is("libfdk_aac") || is("mp4a"))
        return QStringLiteral("m4a");
    if (is("mp2"))
        return QStringLiteral("mp2");
    if (is("mp1"))
        return QStringLiteral("mpa");
    if (is("flac"))
        return QStringLiteral("flac");
    if (is("vorbis"))
        return QStringLiteral("ogg");
    if (is("opus"))
        return QStringLiteral("opus");
    if (is("alac"))
        return QStringLiteral("m4a");
    // Prefix rules catch names such as "dts-hd". A codec matched by no rule returns Default.
    if (starts("dts"))
        return QStringLiteral("dts");
    if (starts("amr"))
        return QStringLiteral("amr");
    if (starts("pcm"))
        return QStringLiteral("wav");
    if (is("wavpack"))
        return QStringLiteral("wv");
    return Default;
}

} // namespace varnello

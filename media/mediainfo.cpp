/*
 * Binds the MediaInfo shared library at run time and translates its per-stream text answers into
 * the numeric and text fields of a TVideoFileInfo. LoadMediaInfoLibrary fills the process-wide
 * entry point table once. ReadMediaInfo then opens the file through the library and hands an
 * IMediaInfoSource to ApplyMediaInfo. ApplyMediaInfo asks for stream counts, then container
 * fields, then each video and audio stream, and finally applies the audio-only bitrate rule. With
 * a readings store, a TRecordingSource copies every answer into a kept reading, and a later read
 * of the same file replays it through TKeptReadingSource without creating a library handle.
 */
#include "media/mediainfo.h"

#include "media/mediatext.h"
#include "support/fileutil.h"
#include "support/mediainforeadings.h"
#include "support/textutil.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <clocale>
#include <dlfcn.h>
#include <locale.h>

#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace varnello {

namespace mt = mediatext;
using mt::ClampTo;

namespace {

// MediaInfo reports durations in milliseconds; current libraries write some
// of them with decimals ("6000.000000" for Matroska). Whole milliseconds are
// what the records hold, so a decimal text is rounded instead of being taken
// for "not numeric" (which left such files without a duration).
std::optional<int32_t> ParseDurationMs(const QString& text)
{
    // An integer text is taken as it is; the decimal form is tried only when StrToIntStrict
    // rejects the text.
    if (const auto whole = StrToIntStrict(text))
        return whole;
    const QString t = text.trimmed();
    // Digits are required on both sides of the point, so "6000.", ".5", signs and exponents still
    // count as not numeric. Trace: "6000.000000" gives 6000.0 and then 6000.
    static const QRegularExpression decimal(QStringLiteral("^\\d+\\.\\d+$"));
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    const double value = t.toDouble();
    // A value beyond the int32 range counts as not numeric rather than being clamped.
    if (value > double(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(RoundHalfEven(value));
}

// The process-wide entry point table; g_apiMutex is held only while LoadMediaInfoLibrary fills it.
TMediaInfoApi g_api;
std::mutex g_apiMutex;

template <typename Fn> void Resolve(void* handle, Fn& slot, const char* name)
{
    // dlsym yields null for a symbol the library lacks, so that slot stays null.
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
}

// Sets an integer field from a 32-bit number text; a value outside the
// field's range leaves the field as it is, like any text that is not a number.
template <typename T> bool SetIfNumeric(T& field, const QString& text)
{
    const auto v = StrToIntStrict(text);
    if (!v)
        return false;
    // Both sides are widened to int64 so the comparison is exact for signed and unsigned T alike.
    // For example, "300" into a uint8_t field, or "-1" into an unsigned one, returns false and
    // leaves the field unchanged.
    if (static_cast<int64_t>(*v) < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        static_cast<int64_t>(*v) > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
    field = static_cast<T>(*v);
    return true;
}

QString LocaleDecimalText(const QString& s)
{
    QString t = s;
    const QChar sep = LocaleDecimalSeparator();
    // Both '.' and ',' become the locale's separator: under a comma locale "1.778" is shown as
    // "1,778".
    t.replace(QLatin1Char('.'), sep);
    t.replace(QLatin1Char(','), sep);
    return t;
}

// "12.3 MiB (45%)" -> size text "12.3 MiB" and percent 45; MediaInfo's
// units are 1024-based and keep their names.
void ReadStreamSizeText(const QString& t, QString& sizeStr, uint8_t& percent)
{
    const qsizetype p = t.indexOf(QLatin1Char('('));
    // Without a parenthesis the whole text is the size, and percent keeps its previous value.
    if (p < 0) {
        sizeStr = t;
        return;
    }
    sizeStr = TrimText(t.left(p));
    QString rest = t.mid(p + 1);
    // Only the "%)" ending is removed. Trace "12.3 MiB (45%)": p is 9, rest "45%)" becomes "45",
    // and percent becomes 45.
    const qsizetype q = rest.indexOf(QStringLiteral("%)"));
    if (q >= 0)
        rest.remove(q, 2);
    // A negative or non-numeric percentage leaves percent unchanged; values above 100 are capped
    // at 100.
    if (const auto v = StrToIntStrict(rest); v && *v >= 0)
        percent = static_cast<uint8_t>(*v > 100 ? 100 : *v);
}

QString OrWhenEmpty(const QString& first, const QString& second)
{
    return first.isEmpty() ? second : first;
}

void ReadVideoStream(IMediaInfoSource& src, int i, TVideoFileInfo& Info)
{
    // The caller keeps i below kMaxVideoStreams, which bounds this index.
    TVideoStreamInfo& V = Info.VideoStreams[static_cast<size_t>(i)];
    auto get = [&](const char* name) { return src.Get(mskVideo, i, QString::fromLatin1(name)); };

    const QString F = get("Format");
    const QString Ver = get("Format_Version");
    // The codec hint is preferred; the raw CodecID stands in when the library gives no hint.
    const QString H = OrWhenEmpty(get("CodecID/Hint"), get("CodecID"));
    V.CodecID = H;
    V.Codec = Ver.isEmpty() ? F : F + QStringLiteral(" - ") + Ver;
    V.Profile = get("Format_Profile");

    // Converts bits per second into kbit/s, truncated: 4999999 becomes 4999.
    if (const auto b = StrToIntStrict(get("BitRate")))
        V.Bitrate = *b / 1000;
    if (V.Bitrate < 0)
        V.Bitrate = 0;
    SetIfNumeric(V.Width, get("Width"));
    SetIfNumeric(V.Height, get("Height"));
    if (const auto d = ParseFloatAny(get("DisplayAspectRatio")))
        V.DAR = *d;
    V.DARStr = LocaleDecimalText(get("DisplayAspectRatio/String"));
    const QString fr = get("FrameRate");
    // The value is parsed only after ParseFloatAny accepts the text, so a non-numeric frame rate
    // leaves FPS as it was.
    if (ParseFloatAny(fr))
        V.FPS = ParseFloatAnySeparator(fr, -1);
    // A negative frame count is not stored. Instead, the count is derived from FPS and the
    // container duration: 25 fps over 10000 ms gives 250 frames. A non-numeric count leaves Frames
    // unchanged.
    if (const auto f = StrToIntStrict(get("FrameCount"))) {
        if (*f >= 0)
            V.Frames = static_cast<uint32_t>(*f);
        else if (Info.Duration > 0)
            V.Frames = ClampTo<uint32_t>(RoundHalfEven(V.FPS * Info.Duration / 1000));
    }
    const double pixelsPerSecond = double(V.Width) * double(V.Height) * V.FPS;
    // The bitrate is scaled from kbit/s back to bits: 5000 kbit/s at 1920x1080 and 25 fps gives
    // 5000000 / 51840000, about 0.096. A numeric value from the library replaces this below.
    if (V.Bitrate > 0 && V.Width > 0 && V.Height > 0 && V.FPS > 0 && pixelsPerSecond != 0)
        V.BitsPerPixel = V.Bitrate * 1000.0 / pixelsPerSecond;
    const QString bpp = get("Bits-(Pixel*Frame)");
    if (ParseFloatAny(bpp))
        V.BitsPerPixel = ParseFloatAnySeparator(bpp, -1);
    V.ScanType = get("ScanType/String");
    if (const auto s = StrToIntStrict(get("StreamSize")))
        V.StreamSize = *s;
    ReadStreamSizeText(get("StreamSize/String"), V.StreamSizeStr, V.StreamSizeInPercent);
    // The encoding application is preferred to the library string.
    V.EncodedLibrary = OrWhenEmpty(get("Encoded_Application"), get("Encoded_Library/String"));
}

// MediaInfo gives some bitrates as two values, "first / second": their mean.
int64_t ReadBitrateText(const QString& b)
{
    // Trace: "128000 / 96000" gives (128000 + 96000) / 2 = 112000. If either side is not an
    // integer the result is 0. A text without '/' is read as one integer, or 0 when it is not
    // numeric.
    const qsizetype slash = b.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return StrToIntStrict(b).value_or(0);
    const auto first = StrToIntStrict(TrimText(b.left(slash)));
    const auto second = StrToIntStrict(TrimText(b.mid(slash + 1)));
    if (!first || !second)
        return 0;
    // The sum is taken in 64 bits so two large 32-bit values cannot overflow before the halving.
    return (int64_t(*first) + int64_t(*second)) / 2;
}

void ReadAudioStream(IMediaInfoSource& src, int i, TVideoFileInfo& Info)
{
    TAudioStreamInfo& A = Info.AudioStreams[static_cast<size_t>(i)];
    auto get = [&](const char* name) { return src.Get(mskAudio, i, QString::fromLatin1(name)); };

    const QString F = get("Format");
    const QString Ver = get("Format_Version");
    QString H = get("CodecID/Hint");
    // A numeric or empty hint is replaced by the CodecID/Info description.
    if (IsIntegerText(H) || H.isEmpty())
        H = get("CodecID/Info");
    A.CodecID = get("CodecID");
    // A hint equal to the format name is dropped so it is not repeated. Example: Format "MPEG
    // Audio", version "Version 1" and hint "MP3" give "MPEG Audio - Version 1 (MP3)".
    if (H == F)
        H.clear();
    A.Codec = F;
    if (!Ver.isEmpty())
        A.Codec += QStringLiteral(" - ") + Ver;
    if (!H.isEmpty())
        A.Codec += QStringLiteral(" (") + H + QLatin1Char(')');

    // Reset so a stream without a usable duration does not keep an earlier value.
    A.DurationMs = 0;
    if (const auto d = ParseDurationMs(get("Duration"))) {
        // Only an audio stream read while the container duration is still unset fills it in; later
        // streams keep only their own DurationMs.
        if (Info.Duration <= 0) {
            Info.Duration = *d;
            Info.DurationStr = MsToClockText(*d, false);
        }
        A.DurationMs = *d;
    }
    A.Profile = get("Format_Profile");

    const int64_t v = ReadBitrateText(get("BitRate"));
    // Only a positive bitrate replaces the field, cut to kbit/s; a missing or unparsable value
    // keeps the previous one.
    if (v > 0)
        A.Bitrate = static_cast<int32_t>(v / 1000);
    if (A.Bitrate < 0)
        A.Bitrate = 0;
    A.BitrateMode = get("BitRate_Mode");
    // A constant-bitrate stream with an odd kbit/s value is raised to the next even number: 127
    // becomes 128.
    if (A.BitrateMode.compare(QStringLiteral("CBR"), Qt::CaseInsensitive) == 0 && A.Bitrate % 2 != 0)
        A.Bitrate += 1;

    // The original channel count is preferred; Channel(s) is asked for only when the field is
    // still 0 afterwards.
    SetIfNumeric(A.Channels, get("Channel(s)_Original"));
    if (A.Channels == 0)
        SetIfNumeric(A.Channels, get("Channel(s)"));
    A.ChannelsStr = get("Channel(s)/String");
    SetIfNumeric(A.SamplingRate, get("SamplingRate"));
    SetIfNumeric(A.BitsPerSample, get("BitDepth"));
    SetIfNumeric(A.Frames, get("SamplingCount"));
    SetIfNumeric(A.VideoDelay, get("Video_Delay"));
    A.Language = get("Language/String");
    A.Title = get("Title");
    if (const auto s = StrToIntStrict(get("StreamSize")))
        A.StreamSize = *s;
    ReadStreamSizeText(get("StreamSize/String"), A.StreamSizeStr, A.StreamSizeInPercent);
    A.EncodedLibrary = OrWhenEmpty(get("Encoded_Library"), get("Encoded_Library/String"));
    A.EncodedLibrary.remove(QChar(0x015E));
}

QString WithCrLf(const QString& text)
{
    QString t = text;
    // The order matters. CR LF pairs collapse to LF first, so the final pass does not turn them
    // into CR CR LF, and lone CRs become LF in between. Trace: "a\r\nb\rc" gives "a\r\nb\r\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

QString FromWide(const wchar_t* s)
{
    // A null result from the library becomes an empty string.
    return s ? QString::fromWCharArray(s) : QString();
}

class TLibraryMediaInfoSource : public IMediaInfoSource {
public:
    TLibraryMediaInfoSource(const TMediaInfoApi& api, void* handle, bool withReport)
        : api_(api), handle_(handle), withReport_(withReport)
    {
    }

    QString Get(int StreamKind, int StreamNumber, const QString& Parameter) override
    {
        // A missing Get entry point or a negative stream number answers empty without calling the
        // library.
        if (!api_.MediaInfo_Get || StreamNumber < 0)
            return {};
        const std::wstring p = Parameter.toStdWString();
        return FromWide(api_.MediaInfo_Get(handle_, StreamKind, static_cast<size_t>(StreamNumber), p.c_str(), 1, 0));
    }

    QString Inform() override
    {
        // Without withReport_ the library is not asked for a report at all.
        if (!withReport_)
            return {};
        if (api_.MediaInfo_Option)
            api_.MediaInfo_Option(nullptr, L"Complete", L"0");
        if (!api_.MediaInfo_Inform)
            return {};
        return FromWide(api_.MediaInfo_Inform(handle_, 0));
    }

private:
    // api_ and handle_ are not owned here; ReadMediaInfo closes and deletes the handle after its
    // last use of this source.
    const TMediaInfoApi& api_;
    void* handle_;
    bool withReport_;
};

// The library turns wide file names into bytes with the C library's
// multibyte conversion, which follows LC_CTYPE. Under the "C" locale (a bare
// environment, a service, a script) any non-ASCII name would be lost, while
// Linux file names are UTF-8 to the rest of the program. So the library works
// under a UTF-8 character type on this thread while it reads a file.
class TUtf8CTypeScope {
public:
    TUtf8CTypeScope()
    {
        utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        // If the UTF-8 locale cannot be created, nothing changes. Otherwise uselocale switches
        // only the calling thread and returns the previous locale for the destructor.
        if (utf8_)
            previous_ = uselocale(utf8_);
    }
    ~TUtf8CTypeScope()
    {
        if (utf8_) {
            // The previous locale is restored before freeing, because POSIX leaves freeing a
            // locale that a thread still uses undefined.
            uselocale(previous_);
            freelocale(utf8_);
        }
    }
    // Copying is deleted so the same locale object is never restored or freed twice.
    TUtf8CTypeScope(const TUtf8CTypeScope&) = delete;
    TUtf8CTypeScope& operator=(const TUtf8CTypeScope&) = delete;

private:
    locale_t utf8_ = static_cast<locale_t>(nullptr);
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// Asks another source and writes down every question and answer.
class TRecordingSource : public IMediaInfoSource {
public:
    TRecordingSource(IMediaInfoSource& inner, TMediaInfoReading& reading, bool withReport)
        : inner_(inner), reading_(reading), withReport_(withReport)
    {
    }

    QString Get(int StreamKind, int StreamNumber, const QString& Parameter) override
    {
        // Every answer is recorded, empty ones included, under its (kind, stream number,
        // parameter) question.
        QString answer = inner_.Get(StreamKind, StreamNumber, Parameter);
        reading_.Answers.insert(TMediaInfoReading::Question(StreamKind, StreamNumber, Parameter), answer);
        return answer;
    }

    QString Inform() override
    {
        reading_.Report = inner_.Inform();
        // HasReport follows withReport_, not whether the report text is empty.
        reading_.HasReport = withReport_;
        return reading_.Report;
    }

private:
    IMediaInfoSource& inner_;
    TMediaInfoReading& reading_;
    bool withReport_;
};

// Answers from a kept reading.
class TKeptReadingSource : public IMediaInfoSource {
public:
    TKeptReadingSource(const TMediaInfoReading& reading, bool withReport) : reading_(reading), withReport_(withReport)
    {
    }

    QString Get(int StreamKind, int StreamNumber, const QString& Parameter) override
    {
        return reading_.Answers.value(TMediaInfoReading::Question(StreamKind, StreamNumber, Parameter));
    }

    // The report is given only when this read asked for it.
    QString Inform() override { return withReport_ ? reading_.Report : QString(); }

private:
    const TMediaInfoReading& reading_;
    bool withReport_;
};

} // namespace

TMediaInfoApi ResolveMediaInfoEntryPoints(void* LibraryHandle)
{
    // Both the wide and the narrow (A-suffixed) entry points are looked up; each one that is
    // missing leaves its slot null.
    TMediaInfoApi api;
    api.Handle = LibraryHandle;
    Resolve(LibraryHandle, api.MediaInfo_New, "MediaInfo_New");
    Resolve(LibraryHandle, api.MediaInfo_Delete, "MediaInfo_Delete");
    Resolve(LibraryHandle, api.MediaInfo_Open, "MediaInfo_Open");
    Resolve(LibraryHandle, api.MediaInfo_Close, "MediaInfo_Close");
    Resolve(LibraryHandle, api.MediaInfo_Inform, "MediaInfo_Inform");
    Resolve(LibraryHandle, api.MediaInfo_GetI, "MediaInfo_GetI");
    Resolve(LibraryHandle, api.MediaInfo_Get, "MediaInfo_Get");
    Resolve(LibraryHandle, api.MediaInfo_Option, "MediaInfo_Option");
    Resolve(LibraryHandle, api.MediaInfo_State_Get, "MediaInfo_State_Get");
    Resolve(LibraryHandle, api.MediaInfo_Count_Get, "MediaInfo_Count_Get");
    Resolve(LibraryHandle, api.MediaInfoA_New, "MediaInfoA_New");
    Resolve(LibraryHandle, api.MediaInfoA_Delete, "MediaInfoA_Delete");
    Resolve(LibraryHandle, api.MediaInfoA_Open, "MediaInfoA_Open");
    Resolve(LibraryHandle, api.MediaInfoA_Close, "MediaInfoA_Close");
    Resolve(LibraryHandle, api.MediaInfoA_Inform, "MediaInfoA_Inform");
    Resolve(LibraryHandle, api.MediaInfoA_GetI, "MediaInfoA_GetI");
    Resolve(LibraryHandle, api.MediaInfoA_Get, "MediaInfoA_Get");
    Resolve(LibraryHandle, api.MediaInfoA_Option, "MediaInfoA_Option");
    Resolve(LibraryHandle, api.MediaInfoA_State_Get, "MediaInfoA_State_Get");
    Resolve(LibraryHandle, api.MediaInfoA_Count_Get, "MediaInfoA_Count_Get");
    return api;
}

bool LoadMediaInfoLibrary(const QString& DllPath)
{
    std::lock_guard<std::mutex> lock(g_apiMutex);
    // Once the library is loaded, later calls succeed without looking at DllPath.
    if (g_api.Handle)
        return true;
    // RTLD_NOW resolves the library's references at load time, so a library with unresolved
    // dependencies fails here rather than at a later call. RTLD_LOCAL keeps its symbols from
    // resolving references in other libraries.
    void* h = dlopen(QFile::encodeName(DllPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return false;
    // Only a successful dlopen sets Handle, which is why a failed load is retried on the next
    // call.
    g_api = ResolveMediaInfoEntryPoints(h);
    return true;
}

const TMediaInfoApi& MediaInfoApi()
{
    return g_api;
}

void ApplyAudioOnlyBitrate(TVideoFileInfo& Info)
{
    // NumberOfDataStreams excludes the general stream: a file with one general stream and one
    // audio stream has 1.
    if (Info.NumberOfAudioStreams == 1 && Info.NumberOfDataStreams == 1 &&
        Info.OverallBitrate >= Info.AudioStreams[0].Bitrate)
        Info.AudioStreams[0].Bitrate = Info.OverallBitrate;
}

void ApplyMediaInfo(IMediaInfoSource& src, TVideoFileInfo& Info)
{
    // The report is asked for first, so a recording source stores it before any Get.
    Info.MediaInfoFull = WithCrLf(src.Inform());

    // Each kind's StreamCount is asked for on stream 0; a kind whose answer is not an integer,
    // such as an empty one, adds nothing.
    const int kinds[] = {mskGeneral, mskVideo, mskAudio, mskText, mskOther, mskImage, mskMenu};
    // Counting starts from the count Info already holds.
    int64_t dataStreams = Info.NumberOfDataStreams;
    // -1 means the kind was not reported, so the per-stream loops below do not run for it.
    int videoCount = -1, audioCount = -1;
    for (int kind : kinds) {
        const auto n = StrToIntStrict(src.Get(kind, 0, QStringLiteral("StreamCount")));
        if (!n)
            continue;
        dataStreams += *n;
        if (kind == mskVideo) {
            videoCount = *n;
            Info.NumberOfVideoStreams = ClampTo<uint8_t>(*n);
        } else if (kind == mskAudio) {
            audioCount = *n;
            Info.NumberOfAudioStreams = ClampTo<uint8_t>(*n);
        }
    }
    // The general stream is part of the total and is taken off here: general 1, video 1 and audio
    // 2 give 3.
    if (dataStreams > 0)
        dataStreams -= 1;
    Info.NumberOfDataStreams = ClampTo<uint16_t>(dataStreams);

    // Any positive menu count marks the file as having a menu.
    if (const auto m = StrToIntStrict(src.Get(mskMenu, 0, QStringLiteral("StreamCount"))); m && *m > 0)
        Info.MenuExists = true;

    // Container fields are read only when the general stream is reported.
    if (const auto g = StrToIntStrict(src.Get(mskGeneral, 0, QStringLiteral("StreamCount"))); g && *g > 0) {
        Info.Format = src.Get(mskGeneral, 0, QStringLiteral("Format"));
        Info.FormatInfo = src.Get(mskGeneral, 0, QStringLiteral("Format/Info"));
        // Bits per second into kbit/s, truncated.
        if (const auto b = StrToIntStrict(src.Get(mskGeneral, 0, QStringLiteral("OverallBitRate"))))
            Info.OverallBitrate = *b / 1000;
        Info.EncodedApplication = OrWhenEmpty(src.Get(mskGeneral, 0, QStringLiteral("Encoded_Application")),
                                              src.Get(mskGeneral, 0, QStringLiteral("Encoded_Library")));
    }

    // Streams beyond kMaxVideoStreams or kMaxAudioStreams are counted but not read. Video streams
    // are read before audio streams.
    for (int i = 0; i < videoCount && i < kMaxVideoStreams; ++i)
        ReadVideoStream(src, i, Info);
    for (int i = 0; i < audioCount && i < kMaxAudioStreams; ++i)
        ReadAudioStream(src, i, Info);

    // Runs last, after OverallBitrate and the audio bitrates have been set.
    ApplyAudioOnlyBitrate(Info);
}

void ReadMediaInfo(const QString& FileName, const QString& DllPath, TVideoFileInfo& Info, bool WithReport,
                   TMediaInfoReadings* Readings)
{
    // An unusable library path or an empty file leaves Info untouched. The library is loaded even
    // when a kept reading exists.
    if (DllPath.isEmpty() || !QFileInfo(DllPath).isFile() || GetFileSizeSafe(FileName) == 0 ||
        !LoadMediaInfoLibrary(DllPath))
        return;
    if (Readings) {
        // A kept reading is looked up by file name and by whether it was made with the report; it
        // is replayed without creating a library handle.
        if (const auto kept = Readings->Find(FileName, WithReport)) {
            TKeptReadingSource src(*kept, WithReport);
            ApplyMediaInfo(src, Info);
            return;
        }
    }
    const TMediaInfoApi& api = MediaInfoApi();
    // All five entry points needed to open and release a handle must exist.
    if (!api.MediaInfo_New || !api.MediaInfo_Open || !api.MediaInfo_Get || !api.MediaInfo_Close ||
        !api.MediaInfo_Delete)
        return;
    // Lives until the end of the function, so Open, the reading, Close and Delete all run under
    // the UTF-8 character type.
    TUtf8CTypeScope utf8Names;
    void* handle = api.MediaInfo_New();
    if (!handle)
        return;
    const std::wstring name = FileName.toStdWString();
    // Open returning 0 means the library could not open the file; the handle is still closed and
    // deleted.
    if (api.MediaInfo_Open(handle, name.c_str()) == 0) {
        api.MediaInfo_Close(handle);
        api.MediaInfo_Delete(handle);
        return;
    }
    // The file's identity is taken before it is read: a file that changes
    // while it is read is read again next time.
    const std::optional<TFileIdentity> identity = Readings ? FileIdentityOf(FileName) : std::nullopt;
    TLibraryMediaInfoSource library(api, handle, WithReport);
    // Without Readings, or when the file's identity cannot be taken, the library is read directly
    // and nothing is kept.
    if (identity) {
        auto reading = std::make_shared<TMediaInfoReading>();
        reading->File = *identity;
        TRecordingSource src(library, *reading, WithReport);
        ApplyMediaInfo(src, Info);
        // The reading is kept only after ApplyMediaInfo has asked all its questions, so it holds
        // the full set of answers.
        Readings->Keep(FileName, std::move(reading));
    } else {
        ApplyMediaInfo(library, Info);
    }
    // Released after the source's last use; the source refers to the handle but does not own it.
    api.MediaInfo_Close(handle);
    api.MediaInfo_Delete(handle);
}

} // namespace varnello

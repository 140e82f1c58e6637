/*
 * Reads one run's command line into the application parameters and the encoder settings.
 * ParseRunParams first scans for -ACCEPTALL. It then hands each trimmed, upper-cased argument to
 * the tool, encoder and run switch parsers in turn, handles the remaining flags and -PROFILE=
 * itself, and passes anything else to TakeFileArgument. Encoder switches are only recorded while
 * reading; ApplyEncoderSwitches applies them at the end, format first, over whatever settings the
 * profiles left. A bad value goes to SwitchError and the earlier value stays.
 */
#include "appcore/runparams.h"

#include "settings/profiles.h"
#include "support/fileutil.h"
#include "support/textutil.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <utility>

namespace varnello {

namespace {

// The empty path is refused before QFileInfo is asked; isFile follows symbolic links, so a link to
// a regular file counts as a file.
bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The part after the first "=", every double quote removed.
QString ValueOf(const QString& arg)
{
    // Without "=", indexOf gives -1 and the whole argument is returned; quotes are removed
    // anywhere, so -OUTFILE="my file.mp3" gives my file.mp3.
    QString value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
    value.remove(QLatin1Char('"'));
    return value;
}

// An exact, case-sensitive match; callers pass the upper-cased argument, so every spelling is
// written in upper case.
bool IsOneOf(const QString& u, std::initializer_list<const char*> spellings)
{
    for (const char* s : spellings)
        if (u == QLatin1String(s))
            return true;
    return false;
}

QString UpperExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    // The dot must come after the last "/", so "dir.v2/file" has no extension while "a/list.lst"
    // gives ".LST".
    return dot > slash ? fileName.mid(dot).toUpper() : QString();
}

// The encoder switches as given (the whole argument, for a message) and
// their values upper-cased.
struct TGivenSwitch {
    QString Argument;
    QString Value;
};
struct TEncoderSwitches {
    // Each holds only the last occurrence of its switch, because ParseEncoderSwitch overwrites the
    // field on every match.
    std::optional<TGivenSwitch> Format, Bitrate, Loudness, Cover, Tracks;
};

// {32, 64} becomes "32, 64" for the error messages.
QString ListText(const QList<int>& values)
{
    QStringList l;
    for (const int v : values)
        l << QString::number(v);
    return l.join(QStringLiteral(", "));
}

// Each returns why its value cannot be used, or nothing once applied.
std::optional<QString> ApplyFormat(const QString& v, TEncoderSettings& s)
{
    const TOutputFormat f = OutputFormatOfName(v);
    // The value is mapped to a format and back, and only a value equal to that format's
    // upper-cased name is taken, so any name the mapping does not know is refused.
    if (OutputFormatName(f).toUpper() != v)
        return QStringLiteral("MP3, WAV, EXTRACT, FLAC, OPUS, AAC or OGG is expected");
    s.OutputFormat = f;
    return std::nullopt;
}

std::optional<QString> ApplyBitrate(const QString& v, TEncoderSettings& s)
{
    const std::optional<int> n = StrToIntStrict(v);
    // oneOf accepts only when n holds a number listed in values; otherwise it builds the message
    // naming the allowed bitrates and the format.
    const auto oneOf = [&](const QList<int>& values, const QString& format) -> std::optional<QString> {
        if (n && values.contains(*n))
            return std::nullopt;
        return QStringLiteral("one of ") + ListText(values) + QStringLiteral(" (kbit/s) is expected for ") + format;
    };
    // The bitrate goes to the field of the format already set; since -FORMAT= is applied first,
    // "-BITRATE=96 -FORMAT=OPUS" sets OpusBitrate.
    switch (s.OutputFormat) {
    case TOutputFormat::MP3:
        // AUTO is accepted for MP3 only; for Opus or AAC it fails the number check.
        if (v == QLatin1String("AUTO")) {
            s.AudioBitrate = TAutoNumber::Automatic();
        } else if (const auto why = oneOf(AudioBitrateValues(), QStringLiteral("MP3"))) {
            return *why + QStringLiteral(", or AUTO");
        } else {
            s.AudioBitrate = TAutoNumber::Of(*n);
        }
        // A LAME preset has no bitrate of its own: a bitrate asked for means CBR.
        if (s.BitrateMode == TBitrateMode::Preset)
            s.BitrateMode = TBitrateMode::CBR;
        return std::nullopt;
    case TOutputFormat::Opus:
        if (auto why = oneOf(OpusBitrateValues(), QStringLiteral("Opus")))
            return why;
        s.OpusBitrate = *n;
        return std::nullopt;
    case TOutputFormat::AAC:
        if (auto why = oneOf(AacBitrateValues(), QStringLiteral("AAC")))
            return why;
        s.AacBitrate = *n;
        return std::nullopt;
    // Every other format is refused with a message that names it, and no bitrate field is changed.
    default:
        return QStringLiteral("the output format ") + OutputFormatName(s.OutputFormat) +
               QStringLiteral(" has no bitrate to choose (MP3, OPUS and AAC have)");
    }
}

std::optional<QString> ApplyLoudness(const QString& v, TEncoderSettings& s)
{
    // OFF only turns normalizing off; LoudnessTarget keeps its value for a later run that turns it
    // on.
    if (v == QLatin1String("OFF")) {
        s.NormalizeLoudness = false;
        return std::nullopt;
    }
    const std::optional<int> lufs = StrToIntStrict(v);
    // -LOUDNESS=-16 turns normalizing on with target -16; a number outside kLoudnessMin to
    // kLoudnessMax changes nothing.
    if (!lufs || *lufs < kLoudnessMin || *lufs > kLoudnessMax)
        return QStringLiteral("OFF or a loudness from %1 to %2 (LUFS) is expected").arg(kLoudnessMin).arg(kLoudnessMax);
    s.NormalizeLoudness = true;
    s.LoudnessTarget = *lufs;
    return std::nullopt;
}

std::optional<QString> ApplyCover(const QString& v, TEncoderSettings& s)
{
    // "SOURCE,FRAME:N": the source's picture, else the frame.
    const QLatin1String sourceFirst("SOURCE,");
    // Removing "SOURCE," lets the same FRAME checks serve both forms, and frameMode records which
    // mode a match sets: "SOURCE,FRAME:30" gives frame "FRAME:30", SourceOrFrame and 30 %.
    const bool orFrame = v.startsWith(sourceFirst);
    const QString frame = orFrame ? v.mid(sourceFirst.size()) : v;
    const TCoverArt frameMode = orFrame ? TCoverArt::SourceOrFrame : TCoverArt::VideoFrame;
    if (v == QLatin1String("NONE")) {
        s.CoverArt = TCoverArt::None;
    } else if (v == QLatin1String("SOURCE")) {
        s.CoverArt = TCoverArt::FromSource;
    } else if (frame == QLatin1String("FRAME")) {
        s.CoverArt = frameMode;
    } else if (const std::optional<int> percent =
                   frame.startsWith(QLatin1String("FRAME:")) ? StrToIntStrict(frame.mid(6)) : std::nullopt;
               percent && *percent >= 0 && *percent <= 100) {
        s.CoverArt = frameMode;
        s.CoverFramePercent = *percent;
    } else {
        return QStringLiteral(
            "NONE, SOURCE, FRAME:N or SOURCE,FRAME:N (N from 0 to 100, in % of the video) is expected");
    }
    return std::nullopt;
}

std::optional<QString> ApplyTracks(const QString& v, TEncoderSettings& s)
{
    // ALL keeps AudioTrack as it was; AUTO stores 0 and a number from 1 stores itself, and both
    // leave the all-tracks mode.
    if (v == QLatin1String("ALL")) {
        s.AllAudioTracks = true;
    } else if (v == QLatin1String("AUTO")) {
        s.AllAudioTracks = false;
        s.AudioTrack = 0;
    } else if (const std::optional<int> n = StrToIntStrict(v); n && *n >= 1) {
        s.AllAudioTracks = false;
        s.AudioTrack = *n;
    } else {
        return QStringLiteral("AUTO, ALL or an audio track number from 1 is expected");
    }
    return std::nullopt;
}

// The encoder switches go over the settings in force (the last session's, or
// a profile's from -PROFILE=) once the whole command line is read, the format
// first: -BITRATE= is the bitrate of the format chosen wherever it stands.
void ApplyEncoderSwitches(const TEncoderSwitches& given, TRunParamsTarget& target)
{
    using TApply = std::optional<QString> (*)(const QString&, TEncoderSettings&);
    // Format must come first, because ApplyBitrate reads the format to choose which bitrate field
    // it sets.
    const std::pair<const std::optional<TGivenSwitch>*, TApply> steps[] = {
        {&given.Format, ApplyFormat}, {&given.Bitrate, ApplyBitrate}, {&given.Loudness, ApplyLoudness},
        {&given.Cover, ApplyCover},   {&given.Tracks, ApplyTracks},
    };
    for (const auto& [sw, apply] : steps) {
        if (!*sw)
            continue;
        // An error is reported with the whole argument as typed, and the remaining steps still
        // run.
        if (const std::optional<QString> why = apply((*sw)->Value, target.Encoder); why && target.SwitchError)
            target.SwitchError((*sw)->Argument, *why);
    }
}

} // namespace

// The folder test comes first, then any other existing entry such as a pipe or device; the switch
// hint is only given for a name that does not exist.
QString WhyNotAFile(const QString& arg)
{
    const QFileInfo fi(arg);
    if (fi.isDir())
        return QStringLiteral("it is a folder, not a file");
    if (fi.exists())
        return QStringLiteral("it is not a regular file");
    if (arg.startsWith(QLatin1Char('-')))
        return QStringLiteral("no such switch (see --help) and no such file");
    return QStringLiteral("no such file");
}

bool SelectProfile(const QString& value, TRunParamsTarget& target)
{
    // DEFAULT matches in any case; the callback, when set, is used instead of SetDefaultParams.
    if (value.toUpper() == QLatin1String("DEFAULT")) {
        if (target.SetDefaultEncoderSettings)
            target.SetDefaultEncoderSettings();
        else
            SetDefaultParams(target.Encoder, target.AutoText);
        return true;
    }
    QString name = value;
    // ".ini" is added unless the extension is already .INI in any case: "rock" becomes "rock.ini",
    // "Rock.INI" stays.
    if (UpperExtension(name) != QLatin1String(".INI"))
        name += QStringLiteral(".ini");
    // A name not found as given (relative to the current directory) and without "/" is looked up
    // in ProfilesDir; "sub/rock" never is.
    if (!IsFile(name) && !name.contains(QLatin1Char('/')))
        name = target.AppParams.ProfilesDir + QLatin1Char('/') + name;
    if (!IsFile(name))
        return false;
    // The loader's result decides, so a file that exists but cannot be loaded also returns false.
    return LoadProfile(name, target.Encoder, target.AutoText);
}

namespace {

using TReject = std::function<void(const QString& reason)>;

// -FFMPEG=, -FFPLAY=, -MEDIAINFO=, -TOOLS=; false when u is none of them.
bool ParseToolSwitch(const QString& u, const QString& a, TAppParams& ap, const TReject& reject)
{
    // A value that is no existing file leaves the field unchanged and passes RegularFileProblem's
    // text to reject.
    const auto toolFile = [&](QString& field) {
        const QString v = ValueOf(a);
        if (IsFile(v))
            field = v;
        else
            reject(RegularFileProblem(v));
    };
    // The match uses the upper-cased u, but the path comes from a, so its letter case is kept.
    if (u.startsWith(QLatin1String("-FFMPEG="))) {
        toolFile(ap.ffmpeg);
    } else if (u.startsWith(QLatin1String("-FFPLAY="))) {
        toolFile(ap.ffplay);
    } else if (u.startsWith(QLatin1String("-MEDIAINFO="))) {
        toolFile(ap.MediaInfoDll);
    } else if (u.startsWith(QLatin1String("-TOOLS="))) {
        // ToolsDir is set and then only those of the three tools found under it; a missing one
        // keeps its earlier path.
        const QString v = NormalizeDirName(ValueOf(a));
        if (v.isEmpty() || !IsExistingDir(v)) {
            reject(QStringLiteral("no such folder"));
            // True even when refused, since the argument was a tool switch and must not fall
            // through to the file handling.
            return true;
        }
        ap.ToolsDir = v;
        const QString ffmpeg = v + QStringLiteral("/FFmpeg/ffmpeg");
        const QString ffplay = v + QStringLiteral("/FFmpeg/ffplay");
        const QString mediaInfo = v + QStringLiteral("/MediaInfo/libmediainfo.so.0");
        if (IsFile(ffmpeg))
            ap.ffmpeg = ffmpeg;
        if (IsFile(ffplay))
            ap.ffplay = ffplay;
        if (IsFile(mediaInfo))
            ap.MediaInfoDll = mediaInfo;
    } else {
        return false;
    }
    return true;
}

// The encoder switches, collected to be applied after the whole line.
bool ParseEncoderSwitch(const QString& u, const QString& a, TEncoderSwitches& encoder)
{
    // Matched by prefix on u; Value is taken from u, so it is upper-cased, unquoted and trimmed,
    // while Argument keeps a for messages.
    const std::pair<const char*, std::optional<TGivenSwitch>*> switches[] = {
        {"-FORMAT=", &encoder.Format}, {"-BITRATE=", &encoder.Bitrate}, {"-LOUDNESS=", &encoder.Loudness},
        {"-COVER=", &encoder.Cover},   {"-TRACKS=", &encoder.Tracks},
    };
    for (const auto& [name, field] : switches)
        if (u.startsWith(QLatin1String(name))) {
            *field = TGivenSwitch{a, ValueOf(u).trimmed()};
            return true;
        }
    return false;
}

// -OVERWRITE=, -SILENT, -OUTDIR=, -OUTFILE=, -JOBS=; false when u is none of them.
bool ParseRunSwitch(const QString& u, const QString& a, TRunParams& rp, const TReject& reject)
{
    // The exact spellings are tested before the prefix branches, so only a value such as
    // "-OVERWRITE=MAYBE" reaches the rejecting branch; bOverwriteParams records that the line
    // chose the overwrite mode.
    if (IsOneOf(u, {"-OVERWRITE=0", "-OVERWRITE=FALSE", "-OVERWRITE=RENAME"})) {
        rp.bOverwriteParams = true;
        rp.Overwrite = opRename;
    } else if (IsOneOf(u, {"-OVERWRITE=1", "-OVERWRITE=TRUE", "-OVERWRITE=OVERWRITE"})) {
        rp.bOverwriteParams = true;
        rp.Overwrite = opOverwrite;
    } else if (IsOneOf(u, {"-OVERWRITE=2", "-OVERWRITE=SKIP"})) {
        rp.bOverwriteParams = true;
        rp.Overwrite = opSkip;
    } else if (IsOneOf(u, {"-SILENT=0", "-SILENT=FALSE"})) {
        rp.Silent = 0;
    } else if (IsOneOf(u, {"-SILENT", "-SILENT=1", "-SILENT=TRUE"})) {
        rp.Silent = 1;
    } else if (IsOneOf(u, {"-SILENT=2", "-SILENT=NOERRORS"})) {
        rp.Silent = 2;
    } else if (u.startsWith(QLatin1String("-OVERWRITE="))) {
        reject(QStringLiteral("0, 1 or 2 (FALSE, TRUE, RENAME, OVERWRITE or SKIP) is expected"));
    } else if (u.startsWith(QLatin1String("-SILENT="))) {
        reject(QStringLiteral("0, 1 or 2 (FALSE, TRUE or NOERRORS) is expected"));
    } else if (u.startsWith(QLatin1String("-OUTDIR="))) {
        // A folder given is never "no folder": "/" (or "/.") is the root
        // folder and "." the current one.
        const QString dir = ValueOf(a);
        rp.OutDir = NormalizeDirName(dir);
        if (rp.OutDir.isEmpty() && !dir.isEmpty())
            rp.OutDir = dir.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QDir::currentPath();
    } else if (u.startsWith(QLatin1String("-OUTFILE="))) {
        // The file name is kept as given, quotes removed, with no normalizing.
        rp.OutFile = ValueOf(a);
    } else if (u.startsWith(QLatin1String("-JOBS="))) {
        // Conversions side by side: a whole number from 1, or AUTO.
        const QString v = ValueOf(u).trimmed();
        // Read from u, so "auto" also matches and is stored as 0; -JOBS=0 or a non-number is
        // refused and Jobs keeps its value.
        if (v == QLatin1String("AUTO")) {
            rp.Jobs = 0;
        } else if (const auto n = StrToIntStrict(v); n && *n >= 1) {
            rp.Jobs = *n;
        } else {
            reject(QStringLiteral("a whole number from 1, or AUTO, is expected"));
        }
    } else {
        return false;
    }
    return true;
}

// An argument that is no switch: a media file or a file list, else dropped.
void TakeFileArgument(const QString& raw, const QString& a, TRunParamsTarget& target)
{
    // A blank may begin or end a file name on Linux: an argument that
    // names a file as given is taken as given.
    const QString name = IsFile(raw) ? raw : a;
    if (IsFile(name)) {
        // A .lst extension in any letter case goes to LoadFileList; any other existing file goes
        // to AddFile, and either is skipped when its callback is not set.
        if (UpperExtension(name) == QLatin1String(".LST")) {
            if (target.LoadFileList)
                target.LoadFileList(name);
        } else if (target.AddFile) {
            target.AddFile(name);
        }
    } else if (!a.isEmpty() && target.Dropped) {
        target.Dropped(raw, WhyNotAFile(a));
    }
}

} // namespace

void ParseRunParams(const QStringList& args, TRunParamsTarget& target)
{
    TAppParams& ap = target.AppParams;
    TRunParams& rp = ap.RunParams;
    // -ACCEPTALL admits every file of the command line, wherever it stands.
    for (const QString& raw : args)
        if (TrimText(raw).toUpper() == QLatin1String("-ACCEPTALL"))
            rp.bAcceptAll = true;
    TEncoderSwitches encoder;
    for (const QString& raw : args) {
        const QString a = TrimText(raw);
        const QString u = a.toUpper(); // full Unicode case mapping
        // The message shows the trimmed argument in its original case, not the upper-cased copy.
        const TReject reject = [&target, &a](const QString& reason) {
            if (target.SwitchError)
                target.SwitchError(a, reason);
        };
        // The first parser that claims the argument ends its handling; each returns false only for
        // a switch that is not its own.
        if (ParseToolSwitch(u, a, ap, reject) || ParseEncoderSwitch(u, a, encoder) || ParseRunSwitch(u, a, rp, reject))
            continue;
        if (u == QLatin1String("-AUTOCONVERT")) {
            rp.bAutoConvert = true;
        } else if (u == QLatin1String("-AUTOCLOSE")) {
            rp.bAutoClose = true;
        } else if (u == QLatin1String("-ACCEPTALL")) {
            // Taken before the loop.
        } else if (u.startsWith(QLatin1String("-PROFILE="))) {
            // A profile is loaded at once, in line order, so a later -PROFILE= is applied over an
            // earlier one, and the encoder switches go over both.
            if (!SelectProfile(ValueOf(a), target))
                reject(QStringLiteral("no such profile here nor in ") + ap.ProfilesDir +
                       QStringLiteral(", or it cannot be read"));
        } else {
            // The raw argument is passed as well, so a file name with leading or trailing blanks
            // can still be found.
            TakeFileArgument(raw, a, target);
        }
    }
    // Runs after the loop, so an encoder switch counts wherever it stands, even before a
    // -PROFILE=.
    ApplyEncoderSwitches(encoder, target);
}

QString RunParamsHelpText()
{
    // The exit statuses listed here are those of the unattended run, not values returned by these
    // parsers.
    return QStringLiteral("Usage: varnello [switches] [media files] [file lists .lst]\n"
                          "\n"
                          "Switches (any letter case; values may be quoted):\n"
                          "  -AUTOCONVERT            convert every checked file right after start-up\n"
                          "  -AUTOCLOSE              end the program after that batch; only the output\n"
                          "                          directory list is saved\n"
                          "  -PROFILE=NAME           load encoder profile NAME(.ini), looked up in the current\n"
                          "                          directory, then in the profiles folder; DEFAULT restores\n"
                          "                          the default encoder settings. A setting the profile lacks\n"
                          "                          keeps the value in force (the last session's);\n"
                          "                          -PROFILE=DEFAULT -PROFILE=NAME applies NAME over the defaults\n"
                          "  -FORMAT=MP3|WAV|EXTRACT|FLAC|OPUS|AAC|OGG   the output format (EXTRACT copies\n"
                          "                          the original audio stream)\n"
                          "  -BITRATE=N              the bitrate in kbit/s of MP3 (or AUTO), Opus or AAC\n"
                          "  -LOUDNESS=LUFS|OFF      bring every output to LUFS (-70 to -5, e.g. -16), or not\n"
                          "  -COVER=NONE|SOURCE|FRAME:N|SOURCE,FRAME:N\n"
                          "                          no cover, the source's picture, a video frame at N %\n"
                          "                          (0 to 100), or the source's picture and a video frame\n"
                          "                          at N % where the source has none\n"
                          "  -TRACKS=AUTO|N|ALL      the first audio track, track N, or one output per track\n"
                          "                          These five go over the profile, wherever they stand.\n"
                          "  -ACCEPTALL              take every media file named, not only AVI files, for\n"
                          "                          this run\n"
                          "  -OUTDIR=DIR             write the outputs into DIR (created when missing)\n"
                          "  -OUTFILE=FILE           write every output to FILE (in -OUTDIR or the input's\n"
                          "                          folder when FILE has no folder)\n"
                          "  -OVERWRITE=0|FALSE|RENAME   existing output: a numbered name\n"
                          "  -OVERWRITE=1|TRUE|OVERWRITE existing output: replaced\n"
                          "  -OVERWRITE=2|SKIP           existing output: the file is skipped\n"
                          "  -SILENT[=1|TRUE]        no progress output\n"
                          "  -SILENT=2|NOERRORS      no progress output and no error report at the end\n"
                          "  -SILENT=0|FALSE         progress output, one line per file\n"
                          "  -JOBS=N|AUTO            convert N files at a time (AUTO: one per core, at most\n"
                          "                          4); 1 converts one after the other\n"
                          "  -FFMPEG=PATH  -FFPLAY=PATH  -MEDIAINFO=PATH   tool paths\n"
                          "  -TOOLS=DIR              tools in DIR/FFmpeg/ and DIR/MediaInfo/\n"
                          "  --tools-report          print the tools report (paths, sizes, checksums and\n"
                          "                          versions of ffmpeg, ffplay, ffprobe, MediaInfo and the\n"
                          "                          FFmpeg libraries) and end\n"
                          "  --info FILE...          print the file information report of each FILE and end\n"
                          "  --version               print the version and end\n"
                          "  --help                  this text\n"
                          "\n"
                          "Exit status of an unattended run: 0 every checked file converted (or skipped\n"
                          "by -OVERWRITE=SKIP), 1 some file failed, 2 aborted or ended early (no checked\n"
                          "file, ffmpeg missing, output folder not creatable, ...).\n");
}

} // namespace varnello

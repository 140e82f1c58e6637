/*
 * Reads and writes encoder profiles as INI files and builds the profile list that the main
 * window's combo box shows. SaveProfile and LoadProfile map TEncoderSettings onto the AUDIO,
 * ADDITIONAL and FORMATS sections: formats are stored by name, list choices as values or item
 * indexes, and every read falls back or clamps. GetProfiles collects the *.ini files whose MAIN
 * AppName and AppVer equal the ones SaveProfile writes, then orders them by SortIndex with
 * SortProfiles. The combo box puts two fixed items before the profiles, so ProfileComboItems,
 * SelectionAfterSave and ProfileForComboItem all treat profile entry k as item k + 2.
 * ProfileItemColors and ProfileItemLook decide how each item is drawn from the style name, the
 * profile's colours and the selection.
 */
#include "settings/profiles.h"

#include "core/identity.h"
#include "settings/readini_p.h"
#include "support/fileutil.h"
#include "support/ini.h"
#include "support/textutil.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace varnello {

namespace {
const QString kMain = QStringLiteral("MAIN");
const QString kAudio = QStringLiteral("AUDIO");
const QString kAdditional = QStringLiteral("ADDITIONAL");
// White doubles as the value for no colour set: AP_AddProfile falls back to it, and
// ProfileItemColors uses a profile's own colours only when one of them differs from it.
constexpr TColor kWhite = 0xFFFFFF;

// Section for the options of the later formats; LoadProfile reads each of these keys with the
// current value as default, so a profile without them keeps the current settings.
const QString kFormats = QStringLiteral("FORMATS");

// One offset becomes five ADDITIONAL keys: the prefix itself holds the check box, and prefix + H,
// M, S and Ms hold the parts, e.g. TimeStart, TimeStartH, TimeStartM, TimeStartS, TimeStartMs.
void WriteOffset(TIniFile& ini, const QString& prefix, const TTimeOffset& t)
{
    ini.WriteBool(kAdditional, prefix, t.Checked);
    ini.WriteInteger(kAdditional, prefix + "H", t.H);
    ini.WriteInteger(kAdditional, prefix + "M", t.M);
    ini.WriteInteger(kAdditional, prefix + "S", t.S);
    ini.WriteInteger(kAdditional, prefix + "Ms", t.Ms);
}

// Each missing key defaults to the offset's current part, and all four parts go through Set
// together, so a profile with only some keys mixes stored and current parts.
void ReadOffset(const TIniFile& ini, const QString& prefix, TTimeOffset& t)
{
    t.Checked = ini.ReadBool(kAdditional, prefix, t.Checked);
    t.Set(ini.ReadInteger(kAdditional, prefix + "H", t.H), ini.ReadInteger(kAdditional, prefix + "M", t.M),
          ini.ReadInteger(kAdditional, prefix + "S", t.S), ini.ReadInteger(kAdditional, prefix + "Ms", t.Ms));
}

// One table serves both directions, so a name written by OutputFormatName is found again by
// OutputFormatOfName.
struct TFormatName {
    TOutputFormat Format;
    const char* Name;
};
// The stored names; "extract" keeps its historic spelling.
constexpr TFormatName kFormatNames[] = {
    {TOutputFormat::MP3, "MP3"},   {TOutputFormat::WAV, "WAV"},   {TOutputFormat::Extract, "extract"},
    {TOutputFormat::FLAC, "FLAC"}, {TOutputFormat::Opus, "OPUS"}, {TOutputFormat::AAC, "AAC"},
    {TOutputFormat::OGG, "OGG"},
};

// A stored value chosen from a list of values: kept when the list offers
// it, else the fallback.
int ListValueOr(const QList<int>& values, int value, int fallback)
{
    // For example, a stored OpusBitrate that the list does not offer becomes the fallback
    // LoadProfile passes, 128.
    return values.contains(value) ? value : fallback;
}

bool SameDir(const QString& a, const QString& b)
{
    // Both sides are cleaned and brought into NormalizeDirName's form, then compared as exact
    // strings: '..' segments and doubled separators that cleanPath removes do not matter, but
    // letter case does.
    return NormalizeDirName(QDir::cleanPath(a)) == NormalizeDirName(QDir::cleanPath(b));
}
} // namespace

// ---- file ----

QString OutputFormatName(TOutputFormat f)
{
    // A format that is not in the table gets the MP3 name, so the result is always one of the
    // stored names.
    for (const TFormatName& n : kFormatNames)
        if (n.Format == f)
            return QString::fromLatin1(n.Name);
    return QStringLiteral("MP3");
}

TOutputFormat OutputFormatOfName(const QString& name)
{
    // Both sides are trimmed and lowered, so ' flac ' and 'Extract' both match. Anything else,
    // including empty text, gives MP3.
    const QString f = name.trimmed().toLower();
    for (const TFormatName& n : kFormatNames)
        if (f == QLatin1String(n.Name).toString().toLower())
            return n.Format;
    return TOutputFormat::MP3;
}

void SaveProfile(TIniFile& ini, const TEncoderSettings& s)
{
    // AppName and AppVer are the marks AP_AddProfile checks, so only profiles written by this
    // product and version appear in the profile list.
    ini.WriteString(kMain, "AppName", kProductName);
    ini.WriteString(kMain, "AppVer", kProductVersion);
    ini.WriteString(kAudio, "OutputFormat", OutputFormatName(s.OutputFormat));
    // The automatic (or no) bitrate is stored empty, the automatic (or no)
    // sampling rate as "0", the channels as their list item.
    ini.WriteString(kAudio, "AudioBitrate", s.AudioBitrate.IsValue() ? QString::number(s.AudioBitrate.Value) : QString());
    // The mode is stored as its enum number; LoadProfile turns a number outside the enum into
    // Preset.
    ini.WriteInteger(kAudio, "AudioBitrateMode", int(s.BitrateMode));
    ini.WriteInteger(kAudio, "LamePreset", s.LamePreset);
    ini.WriteString(kAudio, "AudioSampling",
                    s.AudioSampling.IsValue() ? QString::number(s.AudioSampling.Value) : QStringLiteral("0"));
    ini.WriteInteger(kAudio, "AudioChannels", ItemOfAutoNumber(AudioChannelValues(), s.AudioChannels));
    ini.WriteInteger(kAudio, "Volume", s.Volume);
    WriteOffset(ini, "TimeStart", s.TimeStart);
    WriteOffset(ini, "TimeEnd", s.TimeEnd);
    // The options of the later formats have a section of their own, so the
    // historic sections hold exactly what they always held.
    ini.WriteInteger(kFormats, "FlacCompression", s.FlacCompression);
    ini.WriteInteger(kFormats, "OpusBitrate", s.OpusBitrate);
    ini.WriteBool(kFormats, "OpusVBR", s.OpusVbr);
    ini.WriteInteger(kFormats, "AacBitrate", s.AacBitrate);
    ini.WriteInteger(kFormats, "VorbisQuality", s.VorbisQuality);
    ini.WriteBool(kFormats, "NormalizeLoudness", s.NormalizeLoudness);
    ini.WriteInteger(kFormats, "LoudnessTarget", s.LoudnessTarget);
    ini.WriteInteger(kFormats, "CoverArt", int(s.CoverArt));
    ini.WriteInteger(kFormats, "CoverFramePercent", s.CoverFramePercent);
    ini.WriteBool(kFormats, "AllAudioTracks", s.AllAudioTracks);
}

bool SaveProfile(const QString& fileName, const TEncoderSettings& s, const QString& profileType,
                 const QString& sortIndex)
{
    Q_UNUSED(profileType);
    Q_UNUSED(sortIndex);
    TIniFile ini;
    // Never replace a file we could not read (or would not read at start-up:
    // the loader's size limit) with our keys alone.
    if (QFileInfo::exists(fileName) && !LoadSmallIniFile(ini, fileName))
        return false;
    // Only the program's keys are overwritten in the loaded document, and the caller gets
    // SaveToFile's result.
    SaveProfile(ini, s);
    return ini.SaveToFile(fileName);
}

void LoadProfile(const TIniFile& ini, TEncoderSettings& s, const QString& autoText)
{
    Q_UNUSED(autoText);
    // A profile without OutputFormat keeps the current format; a name this
    // build does not know is MP3.
    if (const auto format = ini.Value(kAudio, "OutputFormat"))
        s.OutputFormat = OutputFormatOfName(*format);

    // An integer the list does not offer selects nothing; anything else is
    // the automatic entry.
    if (const auto bitrate = ini.Value(kAudio, "AudioBitrate")) {
        // Parsing is strict. Empty text (the automatic bitrate as stored) or text such as '128k'
        // is no integer and gives Automatic, while '128' goes through AutoNumberOfValue.
        const auto v = StrToIntStrict(bitrate->trimmed());
        s.AudioBitrate = v ? AutoNumberOfValue(AudioBitrateValues(), *v) : TAutoNumber::Automatic();
    }

    const int mode = ini.ReadInteger(kAudio, "AudioBitrateMode", int(s.BitrateMode));
    // A number outside 0..Preset, e.g. a stored -1, gives Preset.
    s.BitrateMode = mode >= 0 && mode <= int(TBitrateMode::Preset) ? TBitrateMode(mode) : TBitrateMode::Preset;
    const int preset = ini.ReadInteger(kAudio, "LamePreset", s.LamePreset);
    // A preset index outside PresetItems falls back to item 3.
    s.LamePreset = preset >= 0 && preset < PresetItems().size() ? preset : 3;

    // "Auto" is stored as "0", so "0" selects it again.
    if (const auto sampling = ini.Value(kAudio, "AudioSampling")) {
        const auto rate = StrToIntStrict(sampling->trimmed());
        // For example, '44100' looks up that rate, while '0', 'x' or an empty value give
        // Automatic.
        s.AudioSampling =
            rate && *rate != 0 ? AutoNumberOfValue(AudioSamplingValues(), *rate) : TAutoNumber::Automatic();
    }

    // The stored item index is mapped back through the same channel list SaveProfile used; the
    // index of the current choice is the default.
    s.AudioChannels = AutoNumberOfItem(
        AudioChannelValues(),
        ini.ReadInteger(kAudio, "AudioChannels", ItemOfAutoNumber(AudioChannelValues(), s.AudioChannels)));

    s.SetVolume(ini.ReadInteger(kAudio, "Volume", s.Volume));

    ReadOffset(ini, "TimeStart", s.TimeStart);
    ReadOffset(ini, "TimeEnd", s.TimeEnd);

    // Numeric options are clamped into their ranges, so a FlacCompression of 99 becomes
    // kFlacCompressionMax. The list-based bitrates below fall back to 128 (Opus) or 192 (AAC)
    // instead.
    s.FlacCompression = qBound(0, ini.ReadInteger(kFormats, "FlacCompression", s.FlacCompression), kFlacCompressionMax);
    s.OpusBitrate = ListValueOr(OpusBitrateValues(), ini.ReadInteger(kFormats, "OpusBitrate", s.OpusBitrate), 128);
    s.OpusVbr = ini.ReadBool(kFormats, "OpusVBR", s.OpusVbr);
    s.AacBitrate = ListValueOr(AacBitrateValues(), ini.ReadInteger(kFormats, "AacBitrate", s.AacBitrate), 192);
    s.VorbisQuality = qBound(0, ini.ReadInteger(kFormats, "VorbisQuality", s.VorbisQuality), kVorbisQualityMax);
    s.NormalizeLoudness = ini.ReadBool(kFormats, "NormalizeLoudness", s.NormalizeLoudness);
    s.LoudnessTarget =
        qBound(kLoudnessMin, ini.ReadInteger(kFormats, "LoudnessTarget", s.LoudnessTarget), kLoudnessMax);
    const int cover = ini.ReadInteger(kFormats, "CoverArt", int(s.CoverArt));
    // A cover mode outside 0..kCoverArtLast gives None, while a missing key keeps the current
    // mode.
    s.CoverArt = cover >= 0 && cover <= kCoverArtLast ? TCoverArt(cover) : TCoverArt::None;
    s.CoverFramePercent = qBound(0, ini.ReadInteger(kFormats, "CoverFramePercent", s.CoverFramePercent), 100);
    s.AllAudioTracks = ini.ReadBool(kFormats, "AllAudioTracks", s.AllAudioTracks);
}

bool LoadProfile(const QString& fileName, TEncoderSettings& s, const QString& autoText)
{
    // Only a path that is missing or is not a file returns false, and then the settings stay
    // untouched.
    if (!QFileInfo(fileName).isFile())
        return false;
    TIniFile ini;
    // The load result is not checked. An unreadable or oversized file leaves an empty document, so
    // every key keeps its current value and the call still returns true.
    LoadSmallIniFile(ini, fileName);
    LoadProfile(ini, s, autoText);
    return true;
}

// ---- list ----

bool AP_AddProfile(const QString& fileName, std::vector<TProfileInfo>& list)
{
    const QFileInfo fi(fileName);
    if (!fi.isFile())
        return false;
    TIniFile ini;
    if (!LoadSmallIniFile(ini, fileName))
        return false;
    const QString ver = ini.ReadString(kMain, "AppVer", QString());
    const QString name = ini.ReadString(kMain, "AppName", QString());
    // Names and versions compare case-insensitively. A file from another product or version, or
    // one with no MAIN keys, is skipped and nothing is appended.
    if (ver.compare(kProductVersion, Qt::CaseInsensitive) != 0 || name.compare(kProductName, Qt::CaseInsensitive) != 0)
        return false;

    TProfileInfo p;
    p.ShortFileName = fi.fileName();
    p.DisplayName = ini.ReadString(kMain, "DisplayName", QString());
    // Without a DisplayName the file name minus its last extension is shown, e.g. 'Fast.MP3.ini'
    // lists as 'Fast.MP3'.
    if (p.DisplayName.isEmpty())
        p.DisplayName = fi.completeBaseName();

    // "." is the decimal point whatever the locale.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // For example, '2.5' gives 2.5, while '2,5' or '1,000' fail to parse. Those, a missing key
    // (default '-1') and infinite or NaN values all give -1, which sorts before every larger
    // index.
    const double sortIndex = c.toDouble(ini.ReadString(kMain, "SortIndex", "-1").trimmed(), &ok);
    p.SortIndex = ok && std::isfinite(sortIndex) ? sortIndex : -1;

    // Colour text that does not parse becomes white, which counts as no colour.
    p.BgColor = TryParseColorText(ini.ReadString(kMain, "BgColor", "#FFFFFF")).value_or(kWhite);
    p.FontColor = TryParseColorText(ini.ReadString(kMain, "FontColor", "#FFFFFF")).value_or(kWhite);
    list.push_back(p);
    return true;
}

namespace {
// Hoare-style quicksort on SortIndex over a[lo..hi]. The middle element's value is the pivot; i
// and j move toward each other and swap pairs on the wrong side, and because the pivot value lies
// in the range each scan stops inside it. Example [3, -1, 2]: the pivot is -1, so 3 and -1 swap to
// give [-1, 3, 2]; then range 1..2 with pivot 3 swaps to [-1, 2, 3]. Equal keys can change order.
void QuickSortProfiles(std::vector<TProfileInfo>& a, int lo, int hi)
{
    int i = lo;
    int j = hi;
    const double p = a[(lo + hi) / 2].SortIndex;
    do {
        while (a[i].SortIndex < p)
            ++i;
        while (a[j].SortIndex > p)
            --j;
        if (i <= j) {
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    // Recursion happens only on parts of two or more elements; after the loop j < i, so the two
    // parts never overlap.
    if (lo < j)
        QuickSortProfiles(a, lo, j);
    if (i < hi)
        QuickSortProfiles(a, i, hi);
}
} // namespace

void SortProfiles(std::vector<TProfileInfo>& list)
{
    // An empty list is skipped because the pivot read needs at least one element.
    if (!list.empty())
        QuickSortProfiles(list, 0, int(list.size()) - 1);
}

std::vector<TProfileInfo> GetProfiles(const QString& profilesDir, const QString& lastProfileFile)
{
    std::vector<TProfileInfo> list;
    // An empty directory setting gives an empty list without searching.
    if (profilesDir.isEmpty())
        return list;
    QStringList files;
    FindFilesRecursive(QStringLiteral("*.ini"), NormalizeDirName(profilesDir), files, 0);
    // Files are added in case-insensitive name order, which is the starting order the quicksort
    // works from when SortIndex values are equal.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& f : files)
        if (f != lastProfileFile)
            AP_AddProfile(f, list);
    SortProfiles(list);
    return list;
}

QString ExpandProfileDisplayName(const QString& displayName)
{
    QString t = displayName;
    // Only the literal two-character sequences are replaced: 'Fast\nMP3' typed with a backslash
    // and n becomes two lines joined by CR LF. Other backslashes stay.
    t.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    t.replace(QLatin1String("\\t"), QLatin1String("\t"));
    return t;
}

QStringList ProfileComboItems(const std::vector<TProfileInfo>& list, const QString& lastSessionText,
                              const QString& defaultSettingsText)
{
    // Items 0 and 1 are the fixed entries, so profile k is item k + 2.
    QStringList items{lastSessionText, defaultSettingsText};
    for (const TProfileInfo& p : list)
        items.append(ExpandProfileDisplayName(p.DisplayName));
    return items;
}

int SelectionAfterSave(const QString& savedFileName, const QString& profilesDir,
                       const std::vector<TProfileInfo>& rebuiltList)
{
    const QFileInfo fi(savedFileName);
    // A file saved outside profilesDir is not in the rebuilt list, so -1 tells the caller that
    // nothing changes.
    if (!SameDir(fi.absolutePath(), QFileInfo(profilesDir).absoluteFilePath()))
        return -1;
    // Matching is by exact file name, and entry k is combo item k + 2, so the third profile gives
    // 4. A file in the folder that is not listed, such as one AP_AddProfile rejected, gives 0.
    for (size_t i = 0; i < rebuiltList.size(); ++i)
        if (rebuiltList[i].ShortFileName == fi.fileName()) // file names are case-sensitive
            return int(i) + 2;
    return 0;
}

TProfileChoice ProfileForComboItem(int itemIndex, const std::vector<TProfileInfo>& list, const QString& profilesDir,
                                   const QString& lastProfileFile)
{
    TProfileChoice c;
    if (itemIndex == 0) {
        c.kind = TProfileChoice::LastSession;
        c.FileName = lastProfileFile;
    } else if (itemIndex == 1) {
        c.kind = TProfileChoice::Defaults;
    } else if (itemIndex >= 2 && !list.empty()) {
        // An index past the end loads entry 0. Negative indexes, and an index of 2 or more with an
        // empty list, leave kind Nothing.
        size_t k = size_t(itemIndex - 2);
        if (k >= list.size())
            k = 0;
        c.kind = TProfileChoice::ProfileFile;
        // The path is rebuilt from the normalized folder and the entry's short name.
        c.FileName = NormalizeDirName(profilesDir) + "/" + list[k].ShortFileName;
    }
    return c;
}

// ---- drawing colours ----

TProfileItemColors ProfileItemColors(const QString& styleName, int itemIndex, const TProfileInfo* profile,
                                     bool selected, TColor windowTextColor)
{
    // Only the first word of the upper-cased, trimmed style name chooses the palette.
    const QString key = FirstWord(UpperTrim(styleName));
    const TColor light = RgbToColor(220, 220, 220);
    TProfileItemColors c;
    // The named dark styles get a dark background with light or white text, the four light styles
    // white with the window text colour, and every other style a grey with white text.
    if (key == QLatin1String("AURIC"))
        c = {RgbToColor(63, 63, 63), light};
    else if (key == QLatin1String("CARBON"))
        c = {RgbToColor(25, 25, 25), light};
    else if (key == QLatin1String("CHARCOAL"))
        c = {RgbToColor(35, 35, 35), light};
    else if (key == QLatin1String("ICEBERG") || key == QLatin1String("LUNA") || key == QLatin1String("SILVER") ||
             key == QLatin1String("SLATE"))
        c = {kWhite, windowTextColor};
    else if (key == QLatin1String("TABLETDARK"))
        c = {RgbToColor(44, 50, 78), light};
    else if (key == QLatin1String("COBALT"))
        c = {RgbToColor(4, 7, 14), kWhite};
    else
        c = {RgbToColor(91, 91, 91), kWhite};

    // Only profile entries (item 2 on) use their own colours, and only when at least one of the
    // two is not white, since white on white means no colours set.
    if (itemIndex >= 2 && profile && (profile->BgColor != kWhite || profile->FontColor != kWhite))
        c = {profile->BgColor, profile->FontColor};
    // This catches unreadable pairs, e.g. a profile whose background and font colour are the same,
    // or a light style whose window text colour is white.
    if (c.Background == c.Text)
        c = {RgbToColor(51, 51, 51), RgbToColor(230, 230, 230)};
    // The selection colours replace everything chosen before, but they still go through the
    // brightness step below.
    if (selected)
        c = {RgbToColor(39, 126, 222), kWhite};

    // GLOSSY, GLOW, ONYX and JET have no palette above, so they keep the grey default and only get
    // the 10-step change.
    static const QStringList darkKeys = {"AURIC",  "CARBON", "CHARCOAL", "TABLETDARK", "COBALT",
                                         "GLOSSY", "GLOW",   "ONYX",     "JET"};
    // COBALT and TABLETDARK change by 26 and the other dark keys by 10. This runs after the
    // selection step, so a selected item's blue changes too.
    if (key == QLatin1String("COBALT") || key == QLatin1String("TABLETDARK"))
        c.Background = ChangeColorBrightness(c.Background, 26, false);
    else if (darkKeys.contains(key))
        c.Background = ChangeColorBrightness(c.Background, 10, false);
    return c;
}

TProfileItemLook ProfileItemLook(const QString& styleName, int itemIndex, const TProfileInfo* profile, bool selected,
                                 TColor windowTextColor)
{
    TProfileItemLook look;
    look.Colors = ProfileItemColors(styleName, itemIndex, profile, selected, windowTextColor);
    const TColor bg = look.Colors.Background;
    // An unselected entry runs from a top changed by 4 down to the plain colour; a selected one
    // runs from the plain colour down to a bottom changed by 15.
    look.GradientTop = selected ? bg : ChangeColorBrightness(bg, 4, true);
    look.GradientBottom = selected ? ChangeColorBrightness(bg, 15, false) : bg;
    look.Separator = ChangeColorBrightness(bg, 6, false);
    // Item 1 is the fixed defaults entry, the only one drawn bold.
    look.Bold = itemIndex == 1;
    return look;
}

} // namespace varnello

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
constexpr TColor kWhite = 0xFFFFFF;

QString IntegerTextOr(const QString& text, const QString& otherwise)
{
    const QString t = text.trimmed();
    return IsIntegerText(t) ? t : otherwise;
}

void WriteOffset(TIniFile& ini, const QString& prefix, const TTimeOffsetState& t)
{
    ini.WriteBool(kAdditional, prefix, t.Checked);
    ini.WriteInteger(kAdditional, prefix + "H", t.H.Position);
    ini.WriteInteger(kAdditional, prefix + "M", t.M.Position);
    ini.WriteInteger(kAdditional, prefix + "S", t.S.Position);
    ini.WriteInteger(kAdditional, prefix + "Ms", t.Ms.Position);
}

void ReadOffset(const TIniFile& ini, const QString& prefix, TTimeOffsetState& t)
{
    t.Checked = ini.ReadBool(kAdditional, prefix, t.Checked);
    t.H.SetPosition(ini.ReadInteger(kAdditional, prefix + "H", t.H.Position));
    t.M.SetPosition(ini.ReadInteger(kAdditional, prefix + "M", t.M.Position));
    t.S.SetPosition(ini.ReadInteger(kAdditional, prefix + "S", t.S.Position));
    t.Ms.SetPosition(ini.ReadInteger(kAdditional, prefix + "Ms", t.Ms.Position));
}

void SetFirstItemText(TComboBoxState& c, const QString& text)
{
    if (c.Items.isEmpty())
        c.Items.append(text);
    else
        c.Items[0] = text;
}

bool SameDir(const QString& a, const QString& b)
{
    return NormalizeDirName(QDir::cleanPath(a)) == NormalizeDirName(QDir::cleanPath(b));
}
} // namespace

// ---- file ----

void SaveProfile(TIniFile& ini, const TEncoderSettings& s)
{
    ini.WriteString(kMain, "AppName", kProductName);
    ini.WriteString(kMain, "AppVer", kProductVersion);
    const int format = s.cbOutputFormat.ItemIndex;
    ini.WriteString(kAudio, "OutputFormat", format == 0 ? "MP3" : (format == 1 ? "WAV" : "extract"));
    ini.WriteString(kAudio, "AudioBitrate", IntegerTextOr(s.cbAudioBitrate.Text(), QString()));
    ini.WriteInteger(kAudio, "AudioBitrateMode", s.cbBitrateMode.ItemIndex);
    ini.WriteInteger(kAudio, "LamePreset", s.cbPresets.ItemIndex);
    ini.WriteString(kAudio, "AudioSampling", IntegerTextOr(s.cbAudioSampling.Text(), QStringLiteral("0")));
    ini.WriteInteger(kAudio, "AudioChannels", s.cbAudioChannels.ItemIndex);
    ini.WriteInteger(kAudio, "Volume", s.tbAudioVolume.Position);
    WriteOffset(ini, "TimeStart", s.TimeStart);
    WriteOffset(ini, "TimeEnd", s.TimeEnd);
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
    SaveProfile(ini, s);
    return ini.SaveToFile(fileName);
}

void LoadProfile(const TIniFile& ini, TEncoderSettings& s, const QString& autoText)
{
    // A profile without OutputFormat keeps the current format.
    if (const auto format = ini.Value(kAudio, "OutputFormat")) {
        const QString f = format->toLower().trimmed();
        s.cbOutputFormat.SetItemIndex(f == QLatin1String("wav") ? 1 : (f == QLatin1String("extract") ? 2 : 0));
    }

    const QString bitrate = ini.ReadString(kAudio, "AudioBitrate", s.cbAudioBitrate.Text()).trimmed();
    if (IsIntegerText(bitrate)) {
        s.cbAudioBitrate.SetItemIndex(s.cbAudioBitrate.IndexOf(bitrate));
    } else {
        SetFirstItemText(s.cbAudioBitrate, autoText);
        s.cbAudioBitrate.SetItemIndex(0);
    }

    const int mode = ini.ReadInteger(kAudio, "AudioBitrateMode", s.cbBitrateMode.ItemIndex);
    s.cbBitrateMode.SetItemIndex(mode >= 0 && mode < s.cbBitrateMode.Count() ? mode : 2);
    const int preset = ini.ReadInteger(kAudio, "LamePreset", s.cbPresets.ItemIndex);
    s.cbPresets.SetItemIndex(preset >= 0 && preset < s.cbPresets.Count() ? preset : 3);

    // "Auto" is stored as "0", so "0" selects it again.
    const QString sampling = ini.ReadString(kAudio, "AudioSampling", s.cbAudioSampling.Text()).trimmed();
    const auto rate = StrToIntStrict(sampling);
    if (rate && *rate != 0) {
        s.cbAudioSampling.SetItemIndex(s.cbAudioSampling.IndexOf(sampling));
    } else {
        SetFirstItemText(s.cbAudioSampling, autoText);
        s.cbAudioSampling.SetItemIndex(0);
    }

    s.cbAudioChannels.SetItemIndex(ini.ReadInteger(kAudio, "AudioChannels", s.cbAudioChannels.ItemIndex));

    const int volume = ini.ReadInteger(kAudio, "Volume", s.tbAudioVolume.Position);
    s.tbAudioVolume.SetPosition(volume > kVolumeMax ? kVolumeMax : volume);

    ReadOffset(ini, "TimeStart", s.TimeStart);
    ReadOffset(ini, "TimeEnd", s.TimeEnd);
}

bool LoadProfile(const QString& fileName, TEncoderSettings& s, const QString& autoText)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    TIniFile ini;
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
    if (ver.compare(kProductVersion, Qt::CaseInsensitive) != 0 || name.compare(kProductName, Qt::CaseInsensitive) != 0)
        return false;

    TProfileInfo p;
    p.ShortFileName = fi.fileName();
    p.DisplayName = ini.ReadString(kMain, "DisplayName", QString());
    if (p.DisplayName.isEmpty())
        p.DisplayName = fi.completeBaseName();

    // "." is the decimal point whatever the locale.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double sortIndex = c.toDouble(ini.ReadString(kMain, "SortIndex", "-1").trimmed(), &ok);
    p.SortIndex = ok && std::isfinite(sortIndex) ? sortIndex : -1;

    p.BgColor = TryParseColorText(ini.ReadString(kMain, "BgColor", "#FFFFFF")).value_or(kWhite);
    p.FontColor = TryParseColorText(ini.ReadString(kMain, "FontColor", "#FFFFFF")).value_or(kWhite);
    list.push_back(p);
    return true;
}

namespace {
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
    if (lo < j)
        QuickSortProfiles(a, lo, j);
    if (i < hi)
        QuickSortProfiles(a, i, hi);
}
} // namespace

void SortProfiles(std::vector<TProfileInfo>& list)
{
    if (!list.empty())
        QuickSortProfiles(list, 0, int(list.size()) - 1);
}

std::vector<TProfileInfo> GetProfiles(const QString& profilesDir, const QString& lastProfileFile)
{
    std::vector<TProfileInfo> list;
    if (profilesDir.isEmpty())
        return list;
    QStringList files;
    FindFilesRecursive(QStringLiteral("*.ini"), NormalizeDirName(profilesDir), files, 0);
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
    t.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    t.replace(QLatin1String("\\t"), QLatin1String("\t"));
    return t;
}

QStringList ProfileComboItems(const std::vector<TProfileInfo>& list, const QString& lastSessionText,
                              const QString& defaultSettingsText)
{
    QStringList items{lastSessionText, defaultSettingsText};
    for (const TProfileInfo& p : list)
        items.append(ExpandProfileDisplayName(p.DisplayName));
    return items;
}

int SelectionAfterSave(const QString& savedFileName, const QString& profilesDir,
                       const std::vector<TProfileInfo>& rebuiltList)
{
    const QFileInfo fi(savedFileName);
    if (!SameDir(fi.absolutePath(), QFileInfo(profilesDir).absoluteFilePath()))
        return -1;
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
        size_t k = size_t(itemIndex - 2);
        if (k >= list.size())
            k = 0;
        c.kind = TProfileChoice::ProfileFile;
        c.FileName = NormalizeDirName(profilesDir) + "/" + list[k].ShortFileName;
    }
    return c;
}

// ---- drawing colours ----

TProfileItemColors ProfileItemColors(const QString& styleName, int itemIndex, const TProfileInfo* profile,
                                     bool selected, TColor windowTextColor)
{
    const QString key = FirstWord(UpperTrim(styleName));
    const TColor light = RgbToColor(220, 220, 220);
    TProfileItemColors c;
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

    if (itemIndex >= 2 && profile && (profile->BgColor != kWhite || profile->FontColor != kWhite))
        c = {profile->BgColor, profile->FontColor};
    if (c.Background == c.Text)
        c = {RgbToColor(51, 51, 51), RgbToColor(230, 230, 230)};
    if (selected)
        c = {RgbToColor(39, 126, 222), kWhite};

    static const QStringList darkKeys = {"AURIC",  "CARBON", "CHARCOAL", "TABLETDARK", "COBALT",
                                         "GLOSSY", "GLOW",   "ONYX",     "JET"};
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
    look.GradientTop = selected ? bg : ChangeColorBrightness(bg, 4, true);
    look.GradientBottom = selected ? ChangeColorBrightness(bg, 15, false) : bg;
    look.Separator = ChangeColorBrightness(bg, 6, false);
    look.Bold = itemIndex == 1;
    return look;
}

} // namespace varnello

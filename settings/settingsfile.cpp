/*
 * Loads and saves the main window's settings INI. The MAIN section holds most keys, BATCH the
 * batch options and PROGRESS the progress window. DefaultMainSettings and DefaultListColumns build
 * the starting state; LoadSettingsFromIni then lays each stored key over it with the current value
 * as default, clamping it or mapping it through the word converters, so a missing or bad key keeps
 * the default. Saving reloads the existing file so that keys not written here survive. A save is
 * refused when the file could not be read at load time, which LoadSettingsFromIni records in
 * IniUnreadable.
 */
#include "settings/settingsfile.h"

#include "settings/readini_p.h"
#include "support/fileutil.h"
#include "support/ini.h"
#include "support/shell.h"
#include "support/textutil.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <functional>

namespace varnello {

namespace {
const QString kMain = QStringLiteral("MAIN");
const QString kProgress = QStringLiteral("PROGRESS");
const QString kBatch = QStringLiteral("BATCH");

bool IsFile(const QString& path)
{
    // Empty text is never a file, so an empty tool path always leads to the locator.
    return !path.isEmpty() && QFileInfo(path).isFile();
}
QString MakeAbsolute(const QString& path)
{
    // Relative paths resolve against the process's current directory, e.g. 'tools/ffmpeg.exe' with
    // current directory C:/App gives C:/App/tools/ffmpeg.exe.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// A configured tool path is taken when it names a file; otherwise the
// locator decides (and may clear the field).
void ReadToolPath(const TIniFile& ini, const QString& key, QString& field,
                  const std::function<QString(TAppParams&)>& locate, TAppParams& ap)
{
    // The field's current value is the default, so a missing or blank key keeps it; only a
    // non-empty value replaces it, made absolute.
    const QString value = ini.ReadString(kMain, key, field).trimmed();
    if (!value.isEmpty())
        field = MakeAbsolute(value);
    // The locator is called when the resulting path names no file, and it receives the whole
    // TAppParams rather than the field.
    if (!IsFile(field) && locate)
        locate(ap);
}

QString ReadUpperTrim(const TIniFile& ini, const QString& key, const QString& def)
{
    return UpperTrim(ini.ReadString(kMain, key, def));
}
} // namespace

std::vector<TColumnInfo> DefaultListColumns()
{
    struct Def {
        const char* name;
        int width;
        bool visible;
    };
    // Table order fixes each column's Index and default Position, 0 to 31. A width of -1 stands
    // for kGridDefaultColumnWidth.
    static const Def defs[] = {
        {"colNo", 40, true},
        {"colActive", 34, true},
        {"colIcon", 24, true},
        {"colFullFileName", 280, false},
        {"colFileName", 220, true},
        {"colDirectory", 180, true},
        {"colSize", 70, true},
        {"colDuration", 70, true},
        {"colMenu", 60, false},
        {"colChapterCount", -1, false},
        {"colChapterNo", 60, false},
        {"colChapterTitle", 140, false},
        {"colChapterStart", -1, false},
        {"colChapterEnd", -1, false},
        {"colTagArtist", -1, false},
        {"colTagTrackNo", 60, false},
        {"colTagTitle", -1, false},
        {"colTagAlbum", -1, false},
        {"colTagYear", 50, false},
        {"colTagGenre", -1, false},
        {"colAudio", 200, false},
        {"colAudioCodec", -1, true},
        {"colAudioCodecID", -1, false},
        {"colAudioProfile", -1, false},
        {"colAudioBitrate", -1, true},
        {"colAudioChannels", -1, true},
        {"colAudioSampling", -1, false},
        {"colAudioStreamSize", -1, false},
        {"colVideo", 120, false},
        {"colStatus", 90, true},
        {"colStatusInt", -1, false},
        {"colFileType", -1, false},
    };
    std::vector<TColumnInfo> cols;
    int i = 0;
    for (const Def& d : defs) {
        TColumnInfo c;
        c.Name = QString::fromLatin1(d.name);
        c.Index = i;
        c.Position = i;
        c.Width = d.width < 0 ? kGridDefaultColumnWidth : d.width;
        c.Visible = d.visible;
        // colStatusInt and colFileType are marked internal, so the load and save loops skip their
        // keys.
        c.Tag = (c.Name == QLatin1String("colStatusInt") || c.Name == QLatin1String("colFileType")) ? kColumnTagInternal
                                                                                                    : 0;
        cols.push_back(c);
        ++i;
    }
    return cols;
}

TMainSettings DefaultMainSettings(const TControlTexts& texts)
{
    TMainSettings s;
    // Encoder controls are prepared and given their default params before anything is read from a
    // file.
    PrepareEncoderControls(s.Encoder, texts);
    SetDefaultParams(s.Encoder, texts.Auto);
    // Each box gets its items before SetItemIndex(0), so index 0 names the first of those items.
    s.Output.cbOutputExists.Items = texts.OutputExists;
    s.Output.cbOutputExists.SetItemIndex(0);
    s.Output.cbOutDirMode.Items = texts.OutDirModes;
    s.Output.cbOutDirMode.SetItemIndex(0);
    // The custom output directory starts as the music folder.
    s.Output.cbOutDir.Text = MusicDir();
    s.Tags.cbTagSettings.Items = texts.TagSettings;
    s.Tags.cbTagSettings.SetItemIndex(0);
    s.Tags.cbMP3TagsToWrite.Items = MP3TagsToWriteItems();
    s.Tags.cbMP3TagsToWrite.SetItemIndex(0);
    s.Tags.cbAACTagsToWrite.Items = AACTagsToWriteItems();
    s.Tags.cbAACTagsToWrite.SetItemIndex(0);
    return s;
}

bool ngTryIniStrToColumnInfo(const QString& iniValue, TColumnInfo& column)
{
    QString v = iniValue;
    // Spaces are removed first, so '3, 120, 1' parses like '3,120,1': Position 3, Width 120,
    // visible.
    v.remove(u' ');
    const QStringList parts = v.split(u',');
    // There must be exactly three parts, so '3,120' and '3,120,1,0' both fail.
    if (parts.size() != 3)
        return false;
    const auto pos = StrToIntStrict(parts[0]);
    const auto width = StrToIntStrict(parts[1]);
    const auto visible = StrToIntStrict(parts[2]);
    // All three parts are parsed before any is assigned, so on failure the column keeps all its
    // values.
    if (!pos || !width || !visible)
        return false;
    column.Position = *pos;
    column.Width = *width;
    // Any non-zero number counts as visible.
    column.Visible = *visible != 0;
    return true;
}

QString ColumnInfoToIniStr(const TColumnInfo& column)
{
    // The inverse form, e.g. '3,120,1', which ngTryIniStrToColumnInfo reads back.
    return QString::number(column.Position) + "," + QString::number(column.Width) + "," + (column.Visible ? "1" : "0");
}

// ---- enumerated texts ----

QString OutDirModeToText(int itemIndex)
{
    static const char* names[] = {"THESAME", "DESKTOP", "MYMUSIC", "MYDOCUMENTS", "CUSTOM"};
    // The index order matches TextToOutDirMode's numbers; an index outside 0..4 is stored as
    // THESAME.
    return QString::fromLatin1(itemIndex >= 0 && itemIndex < 5 ? names[itemIndex] : names[0]);
}

int TextToOutDirMode(const QString& text)
{
    // Compared upper-cased and trimmed, so ' custom ' gives 4, while 'THESAME', an unknown word or
    // empty text give 0.
    const QString t = UpperTrim(text);
    if (t == QLatin1String("DESKTOP"))
        return 1;
    if (t == QLatin1String("MYMUSIC"))
        return 2;
    if (t == QLatin1String("MYDOCUMENTS"))
        return 3;
    if (t == QLatin1String("CUSTOM"))
        return 4;
    return 0;
}

QString FileAnalysisToText(TFileAnalysis fa)
{
    // Any value other than faNone and faQuick is stored as Full.
    switch (fa) {
    case faNone:
        return QStringLiteral("None");
    case faQuick:
        return QStringLiteral("Quick");
    default:
        return QStringLiteral("Full");
    }
}

TFileAnalysis TextToFileAnalysis(const QString& text)
{
    // Unknown or empty text reads as faFull, matching the save side's default branch.
    const QString t = UpperTrim(text);
    if (t == QLatin1String("NONE"))
        return faNone;
    if (t == QLatin1String("QUICK"))
        return faQuick;
    return faFull;
}

QString TagSettingsToText(int itemIndex)
{
    // Index 0 and any out-of-range index are stored as Copy, the value the read side returns for
    // unknown text.
    if (itemIndex == 1)
        return QStringLiteral("Add");
    if (itemIndex == 2)
        return QStringLiteral("None");
    return QStringLiteral("Copy");
}

int TextToTagSettings(const QString& text)
{
    const QString t = UpperTrim(text);
    if (t == QLatin1String("NONE"))
        return 2;
    if (t == QLatin1String("ADD"))
        return 1;
    return 0;
}

QString MP3TagsToWriteToText(int itemIndex)
{
    if (itemIndex == 1)
        return QStringLiteral("ID3v2");
    if (itemIndex == 2)
        return QStringLiteral("ID3v1");
    return QStringLiteral("ID3v1+ID3v2");
}

int TextToMP3TagsToWrite(const QString& text)
{
    const QString t = UpperTrim(text);
    // 'ID3v1' upper-cases to 'ID3V1'. The combined 'ID3V1+ID3V2', which is the load default,
    // matches neither test and gives 0.
    if (t == QLatin1String("ID3V1"))
        return 2;
    if (t == QLatin1String("ID3V2"))
        return 1;
    return 0;
}

QString AACTagsToWriteToText(int itemIndex)
{
    if (itemIndex == 1)
        return QStringLiteral("ID3");
    if (itemIndex == 2)
        return QStringLiteral("APE+ID3");
    return QStringLiteral("APE");
}

int TextToAACTagsToWrite(const QString& text)
{
    // APE, unknown text and empty text all give 0.
    const QString t = UpperTrim(text);
    if (t == QLatin1String("ID3"))
        return 1;
    if (t == QLatin1String("APE+ID3"))
        return 2;
    return 0;
}

// ---- placement and list clamps ----

int ResetWindowLeft(int left, int screenWidth)
{
    // Left may go negative down to minus the screen width, which keeps a window on a monitor to
    // the left. With width 1920, 2000 and -2500 give 0, while -1500 stays.
    return left > screenWidth || left < -screenWidth ? 0 : left;
}
int ResetWindowTop(int top, int screenHeight)
{
    // Top only allows 0 to the screen height; any negative value gives 0.
    return top < 0 || top > screenHeight ? 0 : top;
}
QRect FitToScreen(const QRect& saved, const QRect& available)
{
    // An invalid area, such as one with no screen information, leaves the saved rectangle as it
    // is.
    if (!available.isValid())
        return saved;
    // Size is clamped first. A valid area has width and height of at least 1, so these bounds stay
    // ordered, and the position ranges below cannot invert either.
    const int width = std::clamp(saved.width(), 1, available.width());
    const int height = std::clamp(saved.height(), 1, available.height());
    // For example, with area 0,0 1920x1040 and saved 1800,100 400x300, the width stays 400 and
    // left is clamped to 1520 so the right edge stays on screen.
    const int left = std::clamp(saved.x(), available.x(), available.x() + available.width() - width);
    const int top = std::clamp(saved.y(), available.y(), available.y() + available.height() - height);
    return QRect(left, top, width, height);
}
int ClampRowHeight(int rowHeight)
{
    return rowHeight < 12 ? 12 : (rowHeight > 50 ? 50 : rowHeight);
}
int ClampListFontSize(int size)
{
    return size < 6 ? 6 : (size > 20 ? 20 : size);
}
int HeaderHeightForFontSize(int size)
{
    // Header height is derived from the font size and never stored: 14 points and above give 34,
    // smaller sizes 22.
    return size >= 14 ? 34 : 22;
}

// ---- loading ----

void LoadSettingsFromIni(const TIniFile& ini, TMainSettings& s, TAppParams& ap, const TSettingsLoadContext& ctx)
{
    s.EscExit = ini.ReadBool(kMain, "EscExit", false, false);
    ap.AcceptAllMediaFiles = ini.ReadBool(kMain, "AcceptAllMediaFiles", false, false);
    // Batch keys beyond the classic set live in a section of their own.
    const int jobs = ini.ReadInteger(kBatch, "SimultaneousConversions", ap.SimultaneousConversions);
    // A count outside 0..kSimultaneousConversionsMax, e.g. -3, resets to 1 instead of being
    // clamped.
    ap.SimultaneousConversions = jobs >= 0 && jobs <= kSimultaneousConversionsMax ? jobs : 1;
    ap.NotifyWhenDone = ini.ReadBool(kBatch, "NotifyWhenDone", ap.NotifyWhenDone);

    // Tool paths before ToolsDir: a locator fallback here still uses the
    // previous tools directory.
    ReadToolPath(ini, "ffmpeg", ap.ffmpeg, ctx.LocateFFmpeg, ap);
    ReadToolPath(ini, "ffplay", ap.ffplay, ctx.LocateFFplay, ap);
    ReadToolPath(ini, "ffprobe", ap.ffprobe, ctx.LocateFFprobe, ap);
    ReadToolPath(ini, "MediaInfoDll", ap.MediaInfoDll, ctx.LocateMediaInfo, ap);

    // An empty path names nothing, so it never replaces a directory.
    const QString toolsDir = ini.ReadString(kMain, "ToolsDir", ap.ToolsDir).trimmed();
    // The directory is taken only when it exists after being made absolute and normalized;
    // otherwise the previous ToolsDir stays.
    if (!toolsDir.isEmpty()) {
        const QString dir = NormalizeDirName(MakeAbsolute(toolsDir));
        if (IsExistingDir(dir))
            ap.ToolsDir = dir;
    }
    const QString stylesDir = ini.ReadString(kMain, "StylesDir", ap.StylesDir);
    // StylesDir is taken as stored, neither trimmed nor made absolute, and only when it exists.
    if (IsExistingDir(stylesDir))
        ap.StylesDir = stylesDir;

    TPanelStates& p = s.Panels;
    p.fpOutputExpanded = ini.ReadBool(kMain, "fpOutputExpanded", p.fpOutputExpanded);
    p.fpProfileExpanded = ini.ReadBool(kMain, "fpProfileExpanded", p.fpProfileExpanded);
    p.fpAudioExpanded = ini.ReadBool(kMain, "fpAudioExpanded", p.fpAudioExpanded);
    p.fpAdditionalExpanded = ini.ReadBool(kMain, "fpAdditionalExpanded", p.fpAdditionalExpanded);
    p.fpTagExpanded = ini.ReadBool(kMain, "fpTagExpanded", p.fpTagExpanded);

    TTagSettings& t = s.Tags;
    // Tag choices are stored as words; a missing key reads as the word of item 0.
    t.cbTagSettings.SetItemIndex(TextToTagSettings(ReadUpperTrim(ini, "TagSettings", "COPY")));
    t.chTagAddEncoderInfo = ini.ReadBool(kMain, "TagAddEncoderInfo", t.chTagAddEncoderInfo);
    t.chTagAutoNumbering = ini.ReadBool(kMain, "TagAutoNumbering", t.chTagAutoNumbering);
    t.cbMP3TagsToWrite.SetItemIndex(TextToMP3TagsToWrite(ReadUpperTrim(ini, "MP3TagsToWrite", "ID3V1+ID3V2")));
    t.cbAACTagsToWrite.SetItemIndex(TextToAACTagsToWrite(ReadUpperTrim(ini, "AACTagsToWrite", "APE")));

    ap.LanguageIni = ini.ReadString(kMain, "LanguageIni", ap.LanguageIni);
    // The language callback runs right after the name is read, whether or not the name changed.
    if (ctx.LanguageChanged)
        ctx.LanguageChanged(ap.LanguageIni);

    TWindowPlacement& w = s.Window;
    w.Left = ResetWindowLeft(ini.ReadInteger(kMain, "Left", w.Left), ctx.ScreenWidth);
    w.Top = ResetWindowTop(ini.ReadInteger(kMain, "Top", w.Top), ctx.ScreenHeight);
    // No bigger than the screen's available area: a window buffer for a size
    // from a damaged or hand-edited file could take gigabytes.
    const auto fit = [](qint64 value, int minimum, int screen) {
        // The screen bound never drops below the minimum size, and a screen size of 0 or less
        // leaves only the minimum as bound. For example, on a 1920 screen a stored Width of 50000
        // becomes 1920.
        const qint64 upper = screen > 0 ? std::max(screen, minimum) : std::numeric_limits<int>::max();
        return int(std::clamp<qint64>(value, minimum, upper));
    };
    w.Width = fit(ini.ReadInteger(kMain, "Width", w.Width), kMainWindowMinWidth, ctx.ScreenWidth);
    w.Height = fit(ini.ReadInteger(kMain, "Height", w.Height), kMainWindowMinHeight, ctx.ScreenHeight);
    w.Maximized = ini.ReadBool(kMain, "Maximized", w.Maximized);
    p.RightPanelCollapsed = ini.ReadBool(kMain, "RightPanelCollapsed", false, false);

    TOutputSettings& o = s.Output;
    // The stored index is passed on as it is; SetItemIndex decides what an out-of-range index
    // does.
    o.cbOutputExists.SetItemIndex(ini.ReadInteger(kMain, "cbOutputExists", o.cbOutputExists.ItemIndex));
    s.Encoder.cbAfterConversion.SetItemIndex(
        ini.ReadInteger(kMain, "cbAfterConversion", s.Encoder.cbAfterConversion.ItemIndex));
    {
        // The mode is stored as a word, so a missing key gives empty text and thus item 0.
        int mode = TextToOutDirMode(ini.ReadString(kMain, "OutDirMode", QString()));
        const int last = o.cbOutDirMode.Count() - 1;
        // The mode is clamped to the box's last item. With an empty box, last is -1, and the next
        // line turns that into 0.
        mode = mode > last ? last : mode;
        o.cbOutDirMode.SetItemIndex(mode < 0 ? 0 : mode);
    }
    o.cbOutDir.Text = ini.ReadString(kMain, "OutDir", o.cbOutDir.Text);
    o.chKeepDates = ini.ReadBool(kMain, "KeepFileDates", o.chKeepDates);

    ap.FileAnalysis = TextToFileAnalysis(ini.ReadString(kMain, "FileAnalysis", "FULL"));
    ap.SplitChapters = ini.ReadBool(kMain, "SplitChapters", ap.SplitChapters);

    TListAppearance& l = s.List;
    // Internal columns are skipped and only keys that exist are parsed, so a missing or malformed
    // value keeps the default from DefaultListColumns.
    for (TColumnInfo& c : l.Columns) {
        if (c.Tag == kColumnTagInternal)
            continue;
        if (const auto v = ini.Value(kMain, c.Name))
            ngTryIniStrToColumnInfo(*v, c);
    }
    l.RowHeight = ClampRowHeight(ini.ReadInteger(kMain, "RowHeight", l.RowHeight));
    l.ListFontName = ini.ReadString(kMain, "ListFontName", l.ListFontName);
    l.ListFontSize = ClampListFontSize(ini.ReadInteger(kMain, "ListFontSize", l.ListFontSize));
    // The header height follows the clamped font size instead of being read.
    l.HeaderHeight = HeaderHeightForFontSize(l.ListFontSize);
    l.GridLines = ini.ReadBool(kMain, "GridLines", true, true);
    l.RowIndicator = ini.ReadBool(kMain, "RowIndicator", l.RowIndicator);
    l.GridFooter = ini.ReadBool(kMain, "GridFooter", l.GridFooter);
    l.AllowRowMoving = ini.ReadBool(kMain, "AllowRowMoving", l.AllowRowMoving);
    l.AllowColumnMoving = ini.ReadBool(kMain, "AllowColumnMoving", l.AllowColumnMoving);

    ap.OpenFileAfterIconClick = ini.ReadBool(kMain, "OpenFileAfterIconClick", ap.OpenFileAfterIconClick);
    // LastDir is taken only when that directory still exists.
    const QString lastDir = ini.ReadString(kMain, "LastDir", s.LastDir);
    if (IsExistingDir(lastDir))
        s.LastDir = lastDir;
    // File names joined by "/", which no file name holds.
    if (const auto shipped = ini.Value(kMain, "ShippedProfiles"))
        s.ShippedProfiles = shipped->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    ap.DragAcceptDirectories = ini.ReadBool(kMain, "DragAcceptDirectories", ap.DragAcceptDirectories);
    ap.StyleName = ini.ReadString(kMain, "StyleName", ap.StyleName);
    // The style callback runs last, once every other key is in place.
    if (ctx.StyleChanged)
        ctx.StyleChanged(ap.StyleName);
}

bool LoadSettingsFromIni(TMainSettings& s, TAppParams& ap, const TSettingsLoadContext& ctx)
{
    // A missing file returns false and leaves every setting, IniUnreadable included, untouched.
    if (!QFileInfo(ap.IniName).isFile())
        return false;
    TIniFile ini;
    // Unreadable or oversized content: every default stays.
    s.IniUnreadable = !LoadSmallIniFile(ini, ap.IniName);
    // Runs even when loading failed, over an empty document, so every key keeps its current value.
    LoadSettingsFromIni(ini, s, ap, ctx);
    return true;
}

// ---- saving ----

void SaveSettingsToIni(TIniFile& ini, const TMainSettings& s, const TAppParams& ap,
                       const std::optional<QString>& activeStyleName, const TProgressSettings* progress)
{
    const TWindowPlacement& w = s.Window;
    const TPanelStates& p = s.Panels;
    const TOutputSettings& o = s.Output;
    const TTagSettings& t = s.Tags;
    const TListAppearance& l = s.List;

    ini.WriteString(kMain, "LanguageIni", ap.LanguageIni);
    ini.WriteBool(kMain, "Maximized", w.Maximized);
    // A maximized window writes no placement keys, so the file keeps the last restored position
    // and size from the loaded document.
    if (!w.Maximized) {
        ini.WriteInteger(kMain, "Left", w.Left);
        ini.WriteInteger(kMain, "Top", w.Top);
        ini.WriteInteger(kMain, "Width", w.Width);
        ini.WriteInteger(kMain, "Height", w.Height);
    }
    ini.WriteBool(kMain, "RightPanelCollapsed", p.RightPanelCollapsed);
    ini.WriteInteger(kMain, "cbOutputExists", o.cbOutputExists.ItemIndex);
    ini.WriteInteger(kMain, "cbAfterConversion", s.Encoder.cbAfterConversion.ItemIndex);
    ini.WriteString(kMain, "OutDirMode", OutDirModeToText(o.cbOutDirMode.ItemIndex));
    ini.WriteString(kMain, "OutDir", o.cbOutDir.Text);
    ini.WriteBool(kMain, "KeepFileDates", o.chKeepDates);
    ini.WriteBool(kMain, "GridLines", l.GridLines);
    ini.WriteBool(kMain, "RowIndicator", l.RowIndicator);
    ini.WriteBool(kMain, "GridFooter", l.GridFooter);
    ini.WriteInteger(kMain, "RowHeight", l.RowHeight);
    ini.WriteBool(kMain, "AllowRowMoving", l.AllowRowMoving);
    ini.WriteBool(kMain, "AllowColumnMoving", l.AllowColumnMoving);
    ini.WriteString(kMain, "ListFontName", l.ListFontName);
    ini.WriteInteger(kMain, "ListFontSize", l.ListFontSize);
    ini.WriteString(kMain, "FileAnalysis", FileAnalysisToText(ap.FileAnalysis));
    ini.WriteBool(kMain, "OpenFileAfterIconClick", ap.OpenFileAfterIconClick);
    ini.WriteString(kMain, "LastDir", s.LastDir);
    // Written when there are names, or when the key already exists, so emptying the list stores an
    // empty value instead of keeping the old names. For example, {a.ini, b.ini} is stored as
    // 'a.ini/b.ini'.
    if (!s.ShippedProfiles.isEmpty() || ini.ValueExists(kMain, "ShippedProfiles"))
        ini.WriteString(kMain, "ShippedProfiles", s.ShippedProfiles.join(QLatin1Char('/')));
    ini.WriteBool(kMain, "DragAcceptDirectories", ap.DragAcceptDirectories);
    // Written once the option has been used, so a file that never had the
    // key keeps its set of keys.
    if (ap.AcceptAllMediaFiles || ini.ValueExists(kMain, "AcceptAllMediaFiles"))
        ini.WriteBool(kMain, "AcceptAllMediaFiles", ap.AcceptAllMediaFiles);
    ini.WriteString(kMain, "StylesDir", ap.StylesDir);
    // Without an active style name, the stored StyleName stays as it was.
    if (activeStyleName)
        ini.WriteString(kMain, "StyleName", *activeStyleName);
    ini.WriteBool(kMain, "fpOutputExpanded", p.fpOutputExpanded);
    ini.WriteBool(kMain, "fpProfileExpanded", p.fpProfileExpanded);
    ini.WriteBool(kMain, "fpAudioExpanded", p.fpAudioExpanded);
    ini.WriteBool(kMain, "fpAdditionalExpanded", p.fpAdditionalExpanded);
    ini.WriteBool(kMain, "fpTagExpanded", p.fpTagExpanded);
    ini.WriteString(kMain, "TagSettings", TagSettingsToText(t.cbTagSettings.ItemIndex));
    ini.WriteBool(kMain, "TagAddEncoderInfo", t.chTagAddEncoderInfo);
    ini.WriteBool(kMain, "TagAutoNumbering", t.chTagAutoNumbering);
    ini.WriteString(kMain, "MP3TagsToWrite", MP3TagsToWriteToText(t.cbMP3TagsToWrite.ItemIndex));
    ini.WriteString(kMain, "AACTagsToWrite", AACTagsToWriteToText(t.cbAACTagsToWrite.ItemIndex));
    ini.WriteBool(kMain, "SplitChapters", ap.SplitChapters);
    // Internal columns are never written, matching the load loop.
    for (const TColumnInfo& c : l.Columns)
        if (c.Tag != kColumnTagInternal)
            ini.WriteString(kMain, c.Name, ColumnInfoToIniStr(c));

    ini.WriteInteger(kBatch, "SimultaneousConversions", ap.SimultaneousConversions);
    ini.WriteBool(kBatch, "NotifyWhenDone", ap.NotifyWhenDone);

    // The PROGRESS section is touched only when the caller passes the progress window's state.
    if (progress) {
        ini.WriteBool(kProgress, "CloseAfterConversion", progress->CloseAfterConversion);
        ini.WriteInteger(kProgress, "Left", progress->Left);
        ini.WriteInteger(kProgress, "Top", progress->Top);
        ini.WriteInteger(kProgress, "Width", progress->Width);
        ini.WriteInteger(kProgress, "Height", progress->Height);
    }
}

bool SaveSettingsToIni(const TMainSettings& s, const TAppParams& ap, const std::optional<QString>& activeStyleName,
                       const TProgressSettings* progress)
{
    // A file that could not be read at start-up is never saved over, even if it has become
    // readable since.
    if (s.IniUnreadable)
        return false;
    TIniFile ini;
    // An existing file we cannot read is not overwritten with our keys alone.
    // The size limit is the loader's, so a save never keeps less than was read.
    if (QFileInfo::exists(ap.IniName) && !LoadSmallIniFile(ini, ap.IniName))
        return false;
    // Only the keys written here change; all other keys of the loaded document go back out as they
    // were.
    SaveSettingsToIni(ini, s, ap, activeStyleName, progress);
    return ini.SaveToFile(ap.IniName);
}

bool CheckIniFile(const QString& iniName)
{
    // A missing file counts as fine.
    if (!QFileInfo(iniName).isFile())
        return true;
    TIniFile ini;
    LoadSmallIniFile(ini, iniName);
    // Reads the MAIN Left key as a boolean with true as its default. A file that cannot be loaded
    // leaves an empty document, so the default decides.
    return ini.ReadBool(kMain, "Left", true, true);
}

void LoadProgressSettings(const QString& iniName, TProgressSettings& p)
{
    // A missing file leaves the progress settings as they are.
    if (!QFileInfo(iniName).isFile())
        return;
    TIniFile ini;
    LoadSmallIniFile(ini, iniName);
    // Of the PROGRESS keys SaveSettingsToIni writes, only Width and CloseAfterConversion are read
    // here; an unreadable file keeps both current values.
    p.Width = ini.ReadInteger(kProgress, "Width", p.Width);
    p.CloseAfterConversion = ini.ReadBool(kProgress, "CloseAfterConversion", p.CloseAfterConversion);
}

} // namespace varnello

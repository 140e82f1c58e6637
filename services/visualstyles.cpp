/*
 * Reads style files from a folder into a list whose entry 0 is the native look, switches the look
 * through an optional engine, and holds the rules that depend on a style's name. Every name rule
 * goes through StyleKey, so "carbon blue" and "Carbon" get the same dark flag and colour scheme.
 * The scheme table is built by MakeScheme from nine base colours per scheme, and Auric and Windows
 * then overwrite some slots with fixed values. FVSList and definitions_ are filled together by
 * GetStyles with an offset of one, and Find, SetStyle and Definition all depend on that offset.
 */
#include "services/visualstyles.h"

#include "support/fileutil.h"
#include "support/ini.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnello {

// ---- name rules ------------------------------------------------------------------

QString StyleKey(const QString& name)
{
    return FirstWord(UpperTrim(name));
}

bool IsWindowsStyle(const QString& name)
{
    // A blank name gives an empty key, so a missing setting falls back to the native look.
    const QString key = StyleKey(name);
    return key.isEmpty() || key == QLatin1String("SYSTEM") || key == QLatin1String("WINDOWS");
}

bool IsDarkStyle(const QString& name)
{
    // Only the first word is compared, so "Onyx Blue" counts as dark. GLOW and ONYX are dark here
    // but have no entry in ColorSchemeIndex, so they take the Windows scheme.
    static const QStringList dark{QStringLiteral("AURIC"),  QStringLiteral("CARBON"), QStringLiteral("CHARCOAL"),
                                  QStringLiteral("TABLETDARK"), QStringLiteral("COBALT"), QStringLiteral("GLOSSY"),
                                  QStringLiteral("GLOW"),   QStringLiteral("ONYX"),   QStringLiteral("JET")};
    return dark.contains(StyleKey(name));
}

// ---- colour schemes ----------------------------------------------------------------

quint32 SchemeSlot(const TColorScheme& scheme, int byteOffset)
{
    // The offset must be a multiple of 4 that leaves four bytes inside the 248-byte struct, so 244
    // is the last one accepted. 246, 248 and -4 all return 0. Because the bytes are copied raw,
    // the percent slot at 112 returns its two's-complement bits, so -20 comes back as 0xFFFFFFEC.
    if (byteOffset < 0 || byteOffset > int(sizeof(TColorScheme)) - 4 || byteOffset % 4 != 0)
        return 0;
    quint32 v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(&scheme) + byteOffset, 4);
    return v;
}

namespace {

TColor Hex(quint32 rgb)
{
    // Takes 0xRRGGBB apart. For example, 0xFF8000 gives red 255, green 128 and blue 0.
    return RgbToColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The few colours a scheme is made from; every slot derives from them.
struct TSchemeBase {
    bool Dark;
    quint32 Background, Surface, Header, Text, Lines, Accent, AccentText, Link, Visited;
};

TColorScheme MakeScheme(const TSchemeBase& b)
{
    // Each derived slot multiplies its step by toward, so one set of steps serves both dark and
    // light schemes. A -toward step moves the opposite way. For example, UncheckedRowBackground
    // moves 10 steps against the direction of SelectionUnfocused's 28.
    const int toward = b.Dark ? 1 : -1; // "more prominent": lighter on dark, darker on light
    const TColor bg = Hex(b.Background), surface = Hex(b.Surface), header = Hex(b.Header), text = Hex(b.Text),
                 lines = Hex(b.Lines), accent = Hex(b.Accent), accentText = Hex(b.AccentText), link = Hex(b.Link),
                 visited = Hex(b.Visited);
    // Zero-initialised, so Unused40 and Unused44, which MakeScheme never assigns, stay 0.
    TColorScheme s{};
    s.GridBackground = bg;
    s.HeaderBackground = header;
    s.HeaderGridLines = lines;
    s.HeaderFont = text;
    s.CellBackground = surface;
    s.GridLines = lines;
    s.CellFont = text;
    s.SelectedText = accentText;
    s.Selection = accent;
    s.SelectionUnfocused = ShiftColor(surface, toward * 28);
    s.UncheckedRowBackground = ShiftColor(surface, -toward * 10);
    s.FooterBackground = header;
    s.FooterSplitter = lines;
    s.TotalsFooterBackground = surface;
    s.FooterBorder = lines;
    s.IndicatorBackground = header;
    s.IndicatorGridLines = lines;
    s.IndicatorGridLinesSelected = accent;
    s.IndicatorHotBackground = ShiftColor(header, toward * 20);
    s.IndicatorHotTriangle = text;
    s.SortedColumn = ShiftColor(surface, toward * 8);
    s.FlipPanelBackground = bg;
    s.FlipPanelHeaderStart = header;
    s.FlipPanelHeaderEnd = ShiftColor(header, -toward * 10);
    s.FlipPanelBorder = lines;
    s.FlipPanelHeaderBorderHot = accent;
    s.FlipPanelHotLightenPercent = b.Dark ? -20 : 20;
    s.FlipPanelHeaderFont = text;
    s.FlipPanelHeaderHot = ShiftColor(header, toward * 8);
    s.ToggleTriangle = text;
    s.ToggleTriangleHot = link;
    s.HeaderPanelBackground = bg;
    s.HeaderPanelHeader = header;
    s.HeaderPanelBorder = lines;
    s.Splitter = bg;
    s.SplitterHot = ShiftColor(bg, toward * 20);
    s.SplitterGrip = lines;
    s.LinkNormal = link;
    s.LinkHot = ShiftColor(link, toward * 30);
    s.LinkDisabled = b.Dark ? GrayColor(128) : GrayColor(120);
    s.LinkVisited = visited;
    s.LinkVisitedHot = ShiftColor(visited, toward * 30);
    s.ProgressBackground = surface;
    s.ProgressBorder = lines;
    s.ProgressText = text;
    // The three progress gradients are fixed and ignore the base colours, so they are the same in
    // every scheme built here.
    s.ProgressLevel0Start = Hex(0x3E8E41);
    s.ProgressLevel0End = Hex(0x66BB6A);
    s.ProgressLevel1Start = Hex(0xC79100);
    s.ProgressLevel1End = Hex(0xFFCA28);
    s.ProgressLevel2Start = Hex(0xC62828);
    s.ProgressLevel2End = Hex(0xEF5350);
    s.TrackFilled = accent;
    s.Track = header;
    s.TrackBorder = lines;
    s.Thumb = ShiftColor(header, toward * 30);
    s.ThumbBorder = lines;
    s.ThumbHot = accent;
    s.ThumbHotBorder = lines;
    s.TickMarks = lines;
    s.ScaleText = text;
    return s;
}

// The Windows scheme: the look the controls were designed with. The grid
// values are fixed; the windows copy their own controls' design colours
// into the header panel, link label and progress bar slots as they start.
TColorScheme WindowsScheme()
{
    // The MakeScheme call supplies the slots that are not overwritten below. The grid slots are
    // then replaced with fixed design values.
    TColorScheme s = MakeScheme({false, 0xFFFFFF, 0xFFFFFF, 0xF0F0F0, 0x000000, 0xD2D2D2, 0x5784B0, 0xFFFFFF,
                                 0x0066CC, 0x5A3696});
    const TColor headerDesign = GrayColor(240);
    s.GridBackground = GrayColor(255);
    s.CellBackground = GrayColor(255);
    s.SelectedText = GrayColor(255);
    s.HeaderBackground = headerDesign;
    s.FooterBackground = headerDesign;
    s.HeaderGridLines = GrayColor(210);
    s.FooterBorder = GrayColor(210);
    s.HeaderFont = GrayColor(0);
    s.CellFont = GrayColor(0);
    s.GridLines = GrayColor(240);
    s.UncheckedRowBackground = GrayColor(240);
    s.Selection = RgbToColor(87, 132, 176);
    s.SelectionUnfocused = GrayColor(229);
    s.FooterSplitter = GrayColor(230);
    s.SortedColumn = clSysBtnFace;
    s.TotalsFooterBackground = GrayColor(255);
    s.IndicatorBackground = headerDesign;
    s.IndicatorGridLines = GrayColor(210);
    s.IndicatorHotBackground = RgbToColor(205, 230, 247);
    // Derived from IndicatorHotBackground, so it must come after that slot is set. Swapping the
    // two lines would brighten the value MakeScheme left there instead.
    s.IndicatorGridLinesSelected = ChangeColorBrightness(s.IndicatorHotBackground, 40, true);
    s.IndicatorHotTriangle = RgbToColor(0, 84, 153);
    s.Unused40 = 0;
    s.Unused44 = 0;
    s.FlipPanelHeaderBorderHot = 0;
    s.FlipPanelHotLightenPercent = 0;
    s.ProgressText = 0;
    return s;
}

} // namespace

TColorSchemeTable DefaultColorSchemes()
{
    // Every index from 0 to 9 is assigned below, so no scheme is left zero-filled.
    TColorSchemeTable t{};
    // Auric: dark grey with a golden selection.
    t[csAuric] = MakeScheme({true, 0x484848, 0x424242, 0x5E5E5E, 0xE6E6E6, 0x323232, 0xF5D889, 0x141414, 0xF5D889,
                             0xE8C27A});
    // Only the slots listed below are replaced. The rest, such as links, splitter and track bar,
    // keep what MakeScheme derived from Auric's base colours.
    TColorScheme& a = t[csAuric];
    a.GridBackground = GrayColor(72);
    a.HeaderBackground = GrayColor(94);
    a.HeaderGridLines = GrayColor(50);
    a.GridLines = GrayColor(50);
    a.HeaderFont = GrayColor(200);
    a.CellBackground = GrayColor(66);
    a.CellFont = GrayColor(230);
    a.SelectedText = GrayColor(20);
    a.Selection = RgbToColor(245, 216, 137);
    a.SelectionUnfocused = GrayColor(40);
    a.FooterBackground = GrayColor(72); // the header's grey 200 text reads better on the grid's grey
    a.FlipPanelHotLightenPercent = -20;

    t[csCarbon] = MakeScheme({true, 0x262626, 0x1C1C1C, 0x333333, 0xE0E0E0, 0x3C3C3C, 0x2F6DB5, 0xFFFFFF, 0x6CB4FF,
                              0xC49BFF});
    t[csCharcoal] = MakeScheme({true, 0x2F3438, 0x25292C, 0x3A4045, 0xE3E6E8, 0x454C52, 0x3F6A86, 0xFFFFFF,
                                0x7DBBE8, 0xC2A5E8});
    t[csIceberg] = MakeScheme({false, 0xE4EBF1, 0xFFFFFF, 0xD3DFE9, 0x1B2733, 0xC2CFDA, 0x3E78A8, 0xFFFFFF,
                               0x1F5E99, 0x6B3FA0});
    t[csLuna] = MakeScheme({false, 0xECE9D8, 0xFFFFFF, 0xE3E8F4, 0x000000, 0xC9D3E6, 0x316AC5, 0xFFFFFF, 0x0645AD,
                            0x5A3696});
    t[csSilver] = MakeScheme({false, 0xE6E6E6, 0xFFFFFF, 0xD4D4D4, 0x000000, 0xC8C8C8, 0x5A6E87, 0xFFFFFF, 0x0B4F9C,
                              0x66339A});
    t[csSlate] = MakeScheme({false, 0xD8DCE0, 0xF7F8F9, 0xC5CBD1, 0x1E2226, 0xB5BCC3, 0x4A5D70, 0xFFFFFF, 0x244F7A,
                             0x5E3C80});
    t[csTabletDark] = MakeScheme({true, 0x2C324E, 0x232841, 0x3A4166, 0xDCDCDC, 0x444B70, 0x8FB0F5, 0x0F1220,
                                  0x8FB6FF, 0xC9A8FF});
    t[csWindows] = WindowsScheme();
    t[csCobalt] = MakeScheme({true, 0x0E1526, 0x04070E, 0x1A2640, 0xFFFFFF, 0x24324F, 0x1E5AA8, 0xFFFFFF, 0x6FB2FF,
                              0xB99CFF});
    return t;
}

int ColorSchemeIndex(const QString& styleName)
{
    const QString key = StyleKey(styleName);
    // GLOSSY and JET share Charcoal. Any other key, including SYSTEM, WINDOWS, an empty key, GLOW
    // and ONYX, falls through to csWindows.
    static const std::pair<const char*, int> table[] = {
        {"AURIC", csAuric},   {"CARBON", csCarbon},         {"CHARCOAL", csCharcoal}, {"ICEBERG", csIceberg},
        {"LUNA", csLuna},     {"SILVER", csSilver},         {"SLATE", csSlate},       {"TABLETDARK", csTabletDark},
        {"COBALT", csCobalt}, {"GLOSSY", csCharcoal},       {"JET", csCharcoal},
    };
    for (const auto& [k, index] : table)
        if (key == QLatin1String(k))
            return index;
    return csWindows;
}

TColorScheme GetStyleColorScheme(const TColorSchemeTable& table, const QString& styleName)
{
    // ColorSchemeIndex only returns indexes listed in its table or csWindows, all below
    // kColorSchemeCount, so the lookup stays inside the array.
    return table[static_cast<size_t>(ColorSchemeIndex(styleName))];
}

// ---- contrast -------------------------------------------------------------------------

double RelativeLuminance(TColor color)
{
    // The colour is resolved first so that a system colour is measured by its actual RGB value.
    const TRgb rgb = ColorToRgb(ResolveColor(color));
    auto channel = [](int v) {
        const double c = v / 255.0;
        // This is sRGB linearisation. A channel of 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about
        // 0.214. Values at or below 0.03928 use the linear segment.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb.Red) + 0.7152 * channel(rgb.Green) + 0.0722 * channel(rgb.Blue);
}

double ContrastRatio(TColor a, TColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Adding 0.05 to both sides keeps the ratio finite for black. White on black gives 1.05 / 0.05
    // = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const std::vector<std::pair<QString, QString>>& StyleContrastPairs()
{
    // Built once and returned by reference, so callers can keep the reference for the life of the
    // program.
    static const std::vector<std::pair<QString, QString>> pairs{
        {QStringLiteral("WindowText"), QStringLiteral("Window")},
        {QStringLiteral("Text"), QStringLiteral("Base")},
        {QStringLiteral("Text"), QStringLiteral("AlternateBase")},
        {QStringLiteral("Text"), QStringLiteral("Window")},
        {QStringLiteral("ButtonText"), QStringLiteral("Button")},
        {QStringLiteral("HighlightedText"), QStringLiteral("Highlight")},
        {QStringLiteral("ToolTipText"), QStringLiteral("ToolTipBase")},
        {QStringLiteral("PlaceholderText"), QStringLiteral("Base")},
        {QStringLiteral("Link"), QStringLiteral("Base")},
        {QStringLiteral("Link"), QStringLiteral("Window")},
        {QStringLiteral("LinkVisited"), QStringLiteral("Base")},
    };
    return pairs;
}

// ---- style files ------------------------------------------------------------------------

std::optional<TColor> TStyleDefinition::Color(const QString& role) const
{
    // A linear search in file order. LoadStyleFile reads each role only once, so there is at most
    // one match.
    for (const auto& [name, color] : Colors)
        if (name == role)
            return color;
    return std::nullopt;
}

std::optional<TStyleDefinition> LoadStyleFile(const QString& fileName)
{
    const QFileInfo fi(fileName);
    // The size is checked before parsing, so an oversized file is never loaded. A directory or a
    // missing path fails isFile.
    if (!fi.isFile() || fi.size() > kMaxStyleFileSize)
        return std::nullopt;
    TIniFile ini;
    if (!ini.LoadFromFile(fileName))
        return std::nullopt;
    TStyleDefinition def;
    def.Name = TrimText(ini.ReadString(QStringLiteral("Style"), QStringLiteral("Name"), QString()));
    def.FileName = fileName;
    // The name is checked after trimming, so a name made only of spaces rejects the file.
    if (def.Name.isEmpty())
        return std::nullopt;
    for (const QString& role : kPaletteRoles) {
        // Only roles in kPaletteRoles are looked up, so any other key in [Palette] is ignored
        // without a check of its own.
        const std::optional<QString> text = ini.Value(QStringLiteral("Palette"), role);
        if (!text)
            continue;
        // Only web notation: a digits-only text would be read as hexadecimal
        // with red in the low byte, which nobody writing a style means.
        if (!TrimText(*text).startsWith(QLatin1Char('#')))
            continue;
        if (const std::optional<TColor> c = TryParseColorText(*text))
            def.Colors.emplace_back(role, *c);
    }
    // This runs after filtering, so a required colour without '#' or one that fails to parse
    // rejects the whole file.
    for (const QString& role : kRequiredPaletteRoles)
        if (!def.Color(role))
            return std::nullopt;
    // The section's lines are joined with '\n'. A missing section gives an empty style sheet.
    def.StyleSheet = ini.SectionLines(QStringLiteral("StyleSheet")).join(QLatin1Char('\n'));
    return def;
}

// ---- the style list ------------------------------------------------------------------------

TVisualStyles::TVisualStyles(const QString& directory, IStyleEngine* engine) : FDirectory(directory), engine_(engine)
{
    // The folder is scanned at construction, but the engine is not called until SetStyle.
    GetStyles();
}

void TVisualStyles::GetStyles()
{
    // A rescan resets the active entry to System without calling the engine.
    FVSList.clear();
    definitions_.clear();
    FActiveStyleIndex = 0;
    QStringList files;
    if (!FDirectory.isEmpty())
        FindFilesRecursive(kStyleFileMask, FDirectory, files, 0);
    // Sorting by path makes duplicate handling deterministic: of two files with the same name, the
    // one whose path sorts first is kept.
    std::sort(files.begin(), files.end());
    // System must be listed before the loop. Find then rejects any file named System, and its
    // fallback rejects one named Windows, in any letter case.
    FVSList.append({kSystemStyleName, QString(), 0});
    for (const QString& f : files) {
        std::optional<TStyleDefinition> def = LoadStyleFile(f);
        if (!def || Find(def->Name) >= 0)
            continue;
        // Index is the position this entry takes. definitions_ grows in step with FVSList, so
        // FVSList[i] pairs with definitions_[i - 1].
        FVSList.append({def->Name, QString(), int(FVSList.size())});
        definitions_.push_back(std::move(*def));
    }
    FActiveStyle = FVSList.first();
}

int TVisualStyles::Find(const QString& name) const
{
    // The comparison ignores letter case, so "carbon" finds "Carbon". The first match wins.
    for (int i = 0; i < FVSList.size(); ++i)
        if (FVSList[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // A stored "Windows" is the native look, unless a style file took the name.
    if (name.compare(kWindowsStyleName, Qt::CaseInsensitive) == 0)
        return 0;
    return -1;
}

bool TVisualStyles::SetStyle(const QString& name)
{
    const int i = Find(name);
    if (i < 0)
        return false;
    // FChangingStyle is true only while ApplyStyle runs, so code reached from the engine can tell
    // that a switch is in progress.
    FChangingStyle = true;
    if (engine_)
        engine_->ApplyStyle(i == 0 ? nullptr : &definitions_[static_cast<size_t>(i - 1)]);
    FActiveStyle = FVSList[i];
    FActiveStyleIndex = i;
    FChangingStyle = false;
    return true;
}

QStringList TVisualStyles::StyleNames() const
{
    QStringList names;
    for (const TVisualStyle& s : FVSList)
        names << s.Name;
    return names;
}

const TStyleDefinition* TVisualStyles::Definition(const QString& name) const
{
    const int i = Find(name);
    // i > 0 excludes both the native entry (0) and an unknown name (-1).
    return i > 0 ? &definitions_[static_cast<size_t>(i - 1)] : nullptr;
}

} // namespace varnello

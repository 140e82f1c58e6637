/*
 * Maps each file-list column to its settings key, alignment, boldness and header or menu caption,
 * turns a cell's number into the text drawn for it, and picks a cell's background and text colour.
 * ColumnName and ColumnByName are inverse lookups over one key array indexed by the column enum,
 * and the visibility commands build their action names from those keys. Colours are chosen in two
 * steps: ngCellColoring and ngCellFormating turn row state into symbolic choices, then
 * CellBackgroundColor and CellTextColor resolve them against a TListColors. FitColumnWidths stands
 * apart and works on plain width vectors.
 */
#include "filelist/columns.h"

#include "lang/appstrings.h"

#include <algorithm>
#include <cmath>

namespace varnello {

namespace {

// Indexed by TFileListColumn, so the entries must follow the enum's order, one per column; these
// strings are the keys the settings file stores.
const char* const kColumnNames[colCount] = {
    "colNo",           "colActive",        "colIcon",          "colFullFileName",
    "colFileName",     "colDirectory",     "colSize",          "colDuration",
    "colMenu",         "colChapterCount",  "colChapterNo",     "colChapterTitle",
    "colChapterStart", "colChapterEnd",    "colTagArtist",     "colTagTrackNo",
    "colTagTitle",     "colTagAlbum",      "colTagYear",       "colTagGenre",
    "colAudio",        "colAudioCodec",    "colAudioCodecID",  "colAudioProfile",
    "colAudioBitrate", "colAudioChannels", "colAudioSampling", "colAudioStreamSize",
    "colVideo",        "colStatus",        "colStatusInt",     "colFileType",
};

// Guards every index into kColumnNames: an int cast to the enum can be negative or reach colCount.
bool ValidColumn(TFileListColumn c)
{
    return c >= 0 && c < colCount;
}

} // namespace

QString ColumnName(TFileListColumn column)
{
    // An out-of-range column gives an empty string instead of an index past the array.
    return ValidColumn(column) ? QString::fromLatin1(kColumnNames[column]) : QString();
}

// Exact, case-sensitive match over all keys: "colSize" gives colSize, while "colsize" or an empty
// name gives nullopt.
std::optional<TFileListColumn> ColumnByName(const QString& name)
{
    for (int c = 0; c < colCount; ++c)
        if (name == QLatin1String(kColumnNames[c]))
            return static_cast<TFileListColumn>(c);
    return std::nullopt;
}

bool IsInternalColumn(TFileListColumn column)
{
    // Only these two columns count as internal; ToggleColumnVisible refuses them.
    return column == colStatusInt || column == colFileType;
}

Qt::Alignment ColumnAlignment(TFileListColumn column)
{
    switch (column) {
    case colFullFileName:
    case colFileName:
    case colDirectory:
    case colChapterTitle:
    case colTagArtist:
    case colTagTitle:
    case colTagAlbum:
    case colAudio:
    case colVideo:
        // The nine text columns read from the left; every other column falls to the default below.
        return Qt::AlignLeft | Qt::AlignVCenter;
    default:
        // numbers, the check box, the icon and the short text columns
        return Qt::AlignCenter;
    }
}

bool IsBoldColumn(TFileListColumn column)
{
    return column == colFullFileName || column == colFileName;
}

// colActive, colStatusInt and colFileType reach the default and give an empty text; some entries
// differ from the key, e.g. colFileName uses colFile and the tag columns drop "Tag".
QString ColumnCaptionEntry(TFileListColumn column, const TAppStrings& S)
{
    const TMainModuleStrings& M = S.Main;
    switch (column) {
    case colNo:
        return M.colNo;
    case colIcon:
        return M.colIcon;
    case colFullFileName:
        return M.colFullFileName;
    case colFileName:
        return M.colFile;
    case colDirectory:
        return M.colDirectory;
    case colSize:
        return M.colSize;
    case colDuration:
        return M.colDuration;
    case colMenu:
        return M.colMenu;
    case colChapterCount:
        return M.colChapterCount;
    case colChapterNo:
        return M.colChapterNo;
    case colChapterTitle:
        return M.colChapterTitle;
    case colChapterStart:
        return M.colChapterStart;
    case colChapterEnd:
        return M.colChapterEnd;
    case colTagArtist:
        return M.colArtist;
    case colTagTrackNo:
        return M.colTrackNo;
    case colTagTitle:
        return M.colTitle;
    case colTagAlbum:
        return M.colAlbum;
    case colTagYear:
        return M.colYear;
    case colTagGenre:
        return M.colGenre;
    case colAudio:
        return M.colAudio;
    case colAudioCodec:
        return M.colAudioCodec;
    case colAudioCodecID:
        return M.colAudioCodecID;
    case colAudioProfile:
        return M.colAudioProfile;
    case colAudioBitrate:
        return M.colAudioBitrate;
    case colAudioChannels:
        return M.colAudioChannels;
    case colAudioSampling:
        return M.colAudioSampling;
    case colAudioStreamSize:
        return M.colAudioStreamSize;
    case colVideo:
        return M.colVideo;
    case colStatus:
        return M.colStatus;
    default:
        return {};
    }
}

// The four columns without a caption return empty before any lookup; for the rest the entry is
// decorated, so an entry X for colAudioSampling becomes "X [Hz]" and for colFileName " X".
QString ColumnCaption(TFileListColumn column, const TAppStrings& S)
{
    switch (column) {
    case colActive:
    case colIcon:
    case colStatusInt:
    case colFileType:
        return {};
    case colFileName:
    case colDirectory:
        return QLatin1Char(' ') + ColumnCaptionEntry(column, S);
    case colAudioBitrate:
        return ColumnCaptionEntry(column, S) + QStringLiteral(" [kbit/s]");
    case colAudioSampling:
        return ColumnCaptionEntry(column, S) + QStringLiteral(" [Hz]");
    default:
        return ColumnCaptionEntry(column, S);
    }
}

// Compared element by element in order, so the same columns in another order count as arranged;
// fields other than Name, Position, Visible and Width are not compared.
bool IsDefaultColumnLayout(const std::vector<TColumnInfo>& columns)
{
    const std::vector<TColumnInfo> defaults = DefaultListColumns();
    if (columns.size() != defaults.size())
        return false;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TColumnInfo& c = columns[i];
        const TColumnInfo& d = defaults[i];
        if (c.Name != d.Name || c.Position != d.Position || c.Visible != d.Visible || c.Width != d.Width)
            return false;
    }
    return true;
}

// Two regimes: a shared cap on the widest columns when the floors fit, otherwise a per-mille scale
// of every width.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& minimums, int available)
{
    const size_t n = widths.size();
    std::vector<int> floors(n);
    qint64 total = 0, floorTotal = 0;
    int widest = 0;
    for (size_t i = 0; i < n; ++i) {
        // A column with no entry in minimums has floor 0, and a floor never exceeds the column's
        // own width.
        floors[i] = std::min(widths[i], i < minimums.size() ? minimums[i] : 0);
        // Sums are qint64 so many wide columns cannot overflow int before the comparison with
        // available.
        total += widths[i];
        floorTotal += floors[i];
        widest = std::max(widest, widths[i]);
    }
    // Also covers an empty vector whenever available is not negative.
    if (total <= available)
        return widths;
    std::vector<int> fitted(n);
    // Example: widths {300,100,20}, minimums {200,80,20}, available 200 give floors summing to
    // 300, so this branch runs; narrow is {32,32,20} and the search below ends at 453 per mille,
    // giving {135,45,20}, exactly 200.
    if (floorTotal >= available) {
        // Every column in proportion to its width, so the wide ones (names)
        // stay the widest; a narrow one keeps what its content needs least.
        std::vector<int> narrow(n);
        for (size_t i = 0; i < n; ++i)
            narrow[i] = std::min({widths[i], floors[i], kNarrowColumnWidth});
        const auto widthAt = [&](size_t i, int perMille) {
            // A column never drops below its narrow width however small the scale; the integer
            // division rounds each scaled width down.
            return std::max(narrow[i], int(qint64(widths[i]) * perMille / 1000));
        };
        // The sum only grows with perMille, so a binary search finds the largest fitting value;
        // mid rounds up so that lo = mid always makes progress.
        int lo = 0, hi = 1000;
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            qint64 s = 0;
            for (size_t i = 0; i < n; ++i)
                s += widthAt(i, mid);
            if (s <= available)
                lo = mid;
            else
                hi = mid - 1;
        }
        // When the narrow widths alone exceed available, lo stays 0 and the result is those narrow
        // widths, which is more than available; the kMinFittedColumnWidth floor can add to it as
        // well.
        for (size_t i = 0; i < n; ++i)
            fitted[i] = std::max(kMinFittedColumnWidth, widthAt(i, lo));
        return fitted;
    }
    // The highest cap that fits: each column min(width, cap), not below its floor.
    const auto sumAt = [&](int cap) {
        qint64 s = 0;
        for (size_t i = 0; i < n; ++i)
            s += std::max(floors[i], std::min(widths[i], cap));
        return s;
    };
    // Example: widths {200,100,50}, minimums {80,40,40}, available 250: cap 101 sums to 251, cap
    // 100 to exactly 250, so the result is {100,100,50} and only the widest column gives way.
    int lo = 0, hi = widest;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (sumAt(mid) <= available)
            lo = mid;
        else
            hi = mid - 1;
    }
    for (size_t i = 0; i < n; ++i)
        fitted[i] = std::max(floors[i], std::min(widths[i], lo));
    return fitted;
}

// The first entry with the column's key wins; info is left untouched when the function returns
// false.
bool ngGetColumnInfo(const std::vector<TColumnInfo>& columns, TFileListColumn column, TColumnInfo& info)
{
    const QString name = ColumnName(column);
    for (const TColumnInfo& c : columns)
        if (c.Name == name) {
            info = c;
            return true;
        }
    return false;
}

// ---- visibility commands ----------------------------------------------------------------

const std::vector<TColumnVisibilityAction>& ColumnVisibilityActions()
{
    // Built once on first call (a function-local static) and then shared; the order is the menu
    // order, not the enum's, and leaves out colActive, colStatusInt and colFileType.
    static const std::vector<TColumnVisibilityAction> actions = [] {
        const TFileListColumn order[] = {
            colNo,           colIcon,         colFullFileName,  colFileName,      colDirectory,
            colSize,         colDuration,     colAudio,         colAudioCodec,    colAudioCodecID,
            colAudioProfile, colAudioBitrate, colAudioChannels, colAudioSampling, colAudioStreamSize,
            colVideo,        colMenu,         colChapterCount,  colChapterTitle,  colChapterStart,
            colChapterEnd,   colChapterNo,    colTagArtist,     colTagTitle,      colTagAlbum,
            colTagYear,      colTagTrackNo,   colTagGenre,      colStatus,
        };
        std::vector<TColumnVisibilityAction> v;
        for (TFileListColumn c : order) {
            // "colTagArtist" -> "actColTagArtistVisible"
            QString n = ColumnName(c);
            // Capitalises the leading "c" of "col" that every key starts with.
            n[0] = QLatin1Char('C');
            v.push_back({QStringLiteral("act") + n + QStringLiteral("Visible"), c});
        }
        return v;
    }();
    return actions;
}

QString ColumnVisibilityActionCaption(TFileListColumn column, const TAppStrings& S)
{
    // The bare entry without the header's blank prefix or unit suffix.
    return ColumnCaptionEntry(column, S);
}

// One flag per action in ColumnVisibilityActions order; a column missing from columns counts as
// unchecked.
std::vector<bool> InitColVisibleActions(const std::vector<TColumnInfo>& columns)
{
    std::vector<bool> checks;
    for (const TColumnVisibilityAction& a : ColumnVisibilityActions()) {
        TColumnInfo info;
        checks.push_back(ngGetColumnInfo(columns, a.Column, info) && info.Visible);
    }
    return checks;
}

// Only the first entry with the key is flipped, and an entry tagged kColumnTagInternal is skipped
// even if its name is a visible column's.
bool ToggleColumnVisible(std::vector<TColumnInfo>& columns, TFileListColumn column)
{
    if (!ValidColumn(column) || IsInternalColumn(column))
        return false;
    const QString name = ColumnName(column);
    for (TColumnInfo& c : columns)
        if (c.Name == name && c.Tag != kColumnTagInternal) {
            c.Visible = !c.Visible;
            return true;
        }
    return false;
}

// ---- display text ------------------------------------------------------------------------

QString NumberCellDrawText(TFileListColumn column, double value, const TAppStrings& S)
{
    // NaN and infinities draw nothing in every column.
    if (!std::isfinite(value))
        return {};
    switch (column) {
    case colNo:
        // The row number is the only column that also shows zero and negatives, grouped with a
        // blank.
        return GroupThousands(RoundHalfEven(value), QLatin1Char(' '));
    case colSize:
    case colAudioStreamSize:
        return value <= 0 ? QString() : FileSizeToText(RoundHalfEven(value));
    case colDuration:
        return value <= 0 ? QString() : MsToClockText(RoundHalfEven(value), true);
    case colChapterStart:
    case colChapterEnd:
        // A chapter may start at zero, so only negative times mean "none" here, unlike
        // colDuration.
        return value < 0 ? QString() : MsToClockText(RoundHalfEven(value), true);
    case colMenu:
        // Any positive value shows the language's "Yes" entry rather than the number.
        return value <= 0 ? QString() : S.Main.Yes;
    case colChapterCount:
    case colChapterNo:
    case colAudioBitrate:
    case colAudioChannels:
    case colAudioSampling:
        return value <= 0 ? QString() : GroupThousands(RoundHalfEven(value), QLatin1Char(' '));
    default:
        // Remaining columns show the rounded number without grouping.
        return QString::number(RoundHalfEven(value));
    }
}

QString NumberCellDrawText(TFileListColumn column, const QString& valueText, const TAppStrings& S)
{
    const QString t = valueText.trimmed();
    bool ok = false;
    double value = 0;
    // Only durations are parsed as floats; every other column takes an integer, so "12.5" in a
    // size column fails and comes back unchanged.
    if (column == colDuration) {
        // A float; written with "." by the program, or in the locale's notation.
        value = t.toDouble(&ok);
        if (!ok) {
            if (const auto v = ParseLocaleFloat(t)) {
                value = *v;
                ok = true;
            }
        }
    } else {
        value = static_cast<double>(t.toLongLong(&ok));
    }
    // The text returned is the caller's original, untrimmed one.
    if (!ok || t.isEmpty())
        return valueText;
    return NumberCellDrawText(column, value, S);
}

// ---- colours and fonts ----------------------------------------------------------------------

TCellColoring ngCellColoring(bool selected, bool checked, bool gridActive, int selectedRowCount, bool darkStyle)
{
    // The darkening applies only to the inactive and multi-selection backgrounds; dark styles
    // darken more.
    const int p = darkStyle ? 26 : 10;
    // Selection is tested before focus and count: five selected rows in an unfocused grid get
    // cbInactiveSelection, not cbMultiSelection.
    if (selected) {
        if (!gridActive)
            return {cbInactiveSelection, p};
        if (selectedRowCount >= 2)
            return {cbMultiSelection, p};
        return {cbSelection, 0};
    }
    // A checked, unselected row keeps the grid's colours.
    if (!checked)
        return {cbUncheckedRow, 0};
    return {cbGrid, 0};
}

std::optional<TColor> CellBackgroundColor(const TCellColoring& c, const TListColors& colors)
{
    // cbGrid gives nullopt so the grid paints its own background.
    switch (c.Background) {
    case cbSelection:
        return colors.Selection;
    case cbMultiSelection:
        return ChangeColorBrightness(colors.MultiSelection, c.DarkenPercent, false);
    case cbInactiveSelection:
        return ChangeColorBrightness(colors.InactiveSelection, c.DarkenPercent, false);
    case cbUncheckedRow:
        return colors.UncheckedRow;
    case cbGrid:
        break;
    }
    return std::nullopt;
}

TCellFormat ngCellFormating(TFileListColumn column, bool selected, bool checked, bool chapterRow, bool darkStyle)
{
    TCellFormat f;
    // Selection wins over the unchecked state; an unchecked row is greyed differently in dark and
    // light styles.
    if (selected)
        f.TextColor = tcSelectedText;
    else if (!checked)
        f.TextColor = darkStyle ? tcGrey : tcInactiveCaption;
    else
        f.TextColor = tcGridFont;
    // Chapter rows never use bold, even in the name columns.
    f.Bold = IsBoldColumn(column) && !chapterRow;
    return f;
}

TColor CellTextColor(TCellTextColor c, TColor gridFont, const TListColors& colors)
{
    switch (c) {
    case tcSelectedText:
        return colors.SelectedText;
    case tcGrey:
        // Fixed and independent of colors, unlike the other choices.
        return RgbToColor(130, 130, 130);
    case tcInactiveCaption:
        return colors.InactiveCaptionText;
    case tcGridFont:
        break;
    }
    return gridFont;
}

} // namespace varnello

// How the file list looks: the columns with their captions, alignment and
// font, the text a number cell shows, which colour a cell gets and the column
// visibility commands. The grid calls these functions; the positions, widths
// and visibility themselves are the settings file's list appearance
// (DefaultListColumns, ngTryIniStrToColumnInfo, ColumnInfoToIniStr), so there
// is one column table only.
#pragma once

#include "filelist/filelistmodel.h"
#include "settings/settingsfile.h"
#include "support/textutil.h"

#include <QString>

#include <optional>
#include <vector>

namespace varnello {

struct TAppStrings;

// ---- the columns ---------------------------------------------------------------------

// "colNo" ... "colFileType"; the name the settings file uses as the key.
QString ColumnName(TFileListColumn column);
// The column of a name, nullopt for an unknown one.
std::optional<TFileListColumn> ColumnByName(const QString& name);
// The internal columns (never shown, never persisted, never in a column menu).
bool IsInternalColumn(TFileListColumn column);
// Left or centred, vertically centred.
Qt::Alignment ColumnAlignment(TFileListColumn column);
// The name columns are bold (except on chapter rows, see ngCellFormating).
bool IsBoldColumn(TFileListColumn column);
// Header caption: the language entry with the " " prefix of the name columns
// and the unit suffix of bitrate and sampling; empty for the check box, icon
// and internal columns.
QString ColumnCaption(TFileListColumn column, const TAppStrings& S);
// The language entry alone (no prefix, no suffix); "Icon" for colIcon, empty
// for colActive and the internal columns.
QString ColumnCaptionEntry(TFileListColumn column, const TAppStrings& S);

// The column of the given id in a list appearance's columns (matched by name);
// false when the list lacks it.
bool ngGetColumnInfo(const std::vector<TColumnInfo>& columns, TFileListColumn column, TColumnInfo& info);

// ---- widths for the first start --------------------------------------------------

// True while the columns are as DefaultListColumns gives them (names, order,
// visibility, widths): the user has not arranged the list yet.
bool IsDefaultColumnLayout(const std::vector<TColumnInfo>& columns);
// Widths (pixels, visible columns) that fit into available: unchanged when
// they fit; otherwise the widest give way first, none below its minimum;
// when even the minimums do not fit, all shrink in proportion to their
// widths, a column keeping at least the least of its width, its minimum and
// kNarrowColumnWidth (a check box, an icon), and none below
// kMinFittedColumnWidth.
inline constexpr int kMinFittedColumnWidth = 16;
inline constexpr int kNarrowColumnWidth = 32;
std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& minimums, int available);

// ---- visibility commands -----------------------------------------------------------------

struct TColumnVisibilityAction {
    QString Name; // "actColNoVisible"
    TFileListColumn Column;
};

// The 29 commands in menu order (colActive and the internal columns have none).
const std::vector<TColumnVisibilityAction>& ColumnVisibilityActions();
QString ColumnVisibilityActionCaption(TFileListColumn column, const TAppStrings& S);
// The check mark of each command, in ColumnVisibilityActions order (InitColVisibleActions).
std::vector<bool> InitColVisibleActions(const std::vector<TColumnInfo>& columns);
// Inverts a column's visibility; internal columns are left alone. False when
// nothing changed.
bool ToggleColumnVisible(std::vector<TColumnInfo>& columns, TFileListColumn column);

// ---- display text of number cells ----------------------------------------------------------

// The text a number cell shows for its value (an empty text where the value
// means "nothing": sizes and durations of 0, chapter times of -1, ...).
QString NumberCellDrawText(TFileListColumn column, double value, const TAppStrings& S);
// The same from the cell's value as text; a text that is not a number of the
// column's kind is shown unchanged.
QString NumberCellDrawText(TFileListColumn column, const QString& valueText, const TAppStrings& S);

// ---- colours and fonts ----------------------------------------------------------------------

// The colours the list uses; the visual style supplies the scheme's three,
// a build without styles keeps these fixed ones.
struct TListColors {
    TColor Selection = RgbToColor(255, 128, 64);
    TColor SelectionUnfocused = RgbToColor(255, 128, 0);
    TColor SelectedText = RgbToColor(0, 0, 0);
    TColor MultiSelection = RgbToColor(255, 176, 120);    // scheme slot
    TColor InactiveSelection = RgbToColor(200, 200, 200); // scheme slot
    TColor UncheckedRow = RgbToColor(236, 236, 236);      // scheme slot
    TColor InactiveCaptionText = SystemColor(19);         // a system colour: the window resolves it
};

enum TCellBackground {
    cbGrid,              // the grid's own colours
    cbSelection,         // the grid's selection colour
    cbMultiSelection,    // the scheme's multi-selection colour, darkened
    cbInactiveSelection, // the scheme's inactive-selection colour, darkened
    cbUncheckedRow       // the scheme's unchecked-row colour
};

struct TCellColoring {
    TCellBackground Background = cbGrid;
    int DarkenPercent = 0;
};

// gridActive: the grid has the focus and is the window's active control.
TCellColoring ngCellColoring(bool selected, bool checked, bool gridActive, int selectedRowCount, bool darkStyle);
// The background colour of a decision; nullopt keeps the grid's colour.
std::optional<TColor> CellBackgroundColor(const TCellColoring& c, const TListColors& colors);

enum TCellTextColor {
    tcGridFont,       // the grid's font colour
    tcSelectedText,   // the selection's text colour
    tcGrey,           // red, green and blue 130 (dark styles)
    tcInactiveCaption // the system's inactive caption text colour
};

struct TCellFormat {
    TCellTextColor TextColor = tcGridFont;
    bool Bold = false;
};

TCellFormat ngCellFormating(TFileListColumn column, bool selected, bool checked, bool chapterRow, bool darkStyle);
TColor CellTextColor(TCellTextColor c, TColor gridFont, const TListColors& colors);

} // namespace varnello

// Visual styles: the look the windows wear. "System" is the desktop's own
// look (settings of older versions call it "Windows", which still names it); every other style is a small INI file in the styles folder naming
// the style, its palette colours and an optional style sheet:
//
//   [Style]
//   Name=Carbon
//   [Palette]
//   Window=#262626          (role=colour; roles as in QPalette, see kPaletteRoles)
//   WindowText=#E0E0E0
//   [StyleSheet]
//   QToolTip { border: 1px solid #2F6DB5; }
//
// The window layer turns a definition into a palette (ui/style); this module
// only reads the files, keeps the list, and holds the rules that depend on
// a style's name: its key, whether it is the native look, whether it is
// dark, and which colour scheme the program's own controls (file-list grid,
// flip panels, splitter, progress and track bars, link labels) take.
#pragma once

#include "support/textutil.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace varnello {

inline const QString kSystemStyleName = QStringLiteral("System");
// The native look's name in settings written by older versions.
inline const QString kWindowsStyleName = QStringLiteral("Windows");
inline const QString kStyleFileMask = QStringLiteral("*.ini");
// Style files are a few hundred bytes; anything far bigger is not one.
inline constexpr qint64 kMaxStyleFileSize = 256 * 1024;

// ---- name rules ----------------------------------------------------------------------

// FirstWord(UpperTrim(name)): "Charcoal Dark Slate" -> CHARCOAL.
QString StyleKey(const QString& name);
// The native look: the key is empty, SYSTEM or WINDOWS.
bool IsWindowsStyle(const QString& name);
// AURIC, CARBON, CHARCOAL, TABLETDARK, COBALT, GLOSSY, GLOW, ONYX or JET.
bool IsDarkStyle(const QString& name);

// ---- colour schemes of the program's own controls -------------------------------------

// 62 slots of 32 bits, in this order (byte offsets in the comments).
struct TColorScheme {
    TColor GridBackground;             // 0
    TColor HeaderBackground;           // 4 (also the grid's corner boxes)
    TColor HeaderGridLines;            // 8 (also the top corner box border)
    TColor HeaderFont;                 // 12
    TColor CellBackground;             // 16
    TColor GridLines;                  // 20
    TColor CellFont;                   // 24
    TColor SelectedText;               // 28
    TColor Selection;                  // 32
    TColor SelectionUnfocused;         // 36
    TColor Unused40;                   // 40
    TColor Unused44;                   // 44
    TColor UncheckedRowBackground;     // 48
    TColor FooterBackground;           // 52
    TColor FooterSplitter;             // 56
    TColor TotalsFooterBackground;     // 60
    TColor FooterBorder;               // 64 (also the bottom corner box border)
    TColor IndicatorBackground;        // 68
    TColor IndicatorGridLines;         // 72
    TColor IndicatorGridLinesSelected; // 76
    TColor IndicatorHotBackground;     // 80
    TColor IndicatorHotTriangle;       // 84
    TColor SortedColumn;               // 88
    TColor FlipPanelBackground;        // 92
    TColor FlipPanelHeaderStart;       // 96
    TColor FlipPanelHeaderEnd;         // 100
    TColor FlipPanelBorder;            // 104
    TColor FlipPanelHeaderBorderHot;   // 108
    qint32 FlipPanelHotLightenPercent; // 112: not a colour; negative darkens
    TColor FlipPanelHeaderFont;        // 116
    TColor FlipPanelHeaderHot;         // 120
    TColor ToggleTriangle;             // 124
    TColor ToggleTriangleHot;          // 128
    TColor HeaderPanelBackground;      // 132
    TColor HeaderPanelHeader;          // 136
    TColor HeaderPanelBorder;          // 140
    TColor Splitter;                   // 144
    TColor SplitterHot;                // 148
    TColor SplitterGrip;               // 152
    TColor LinkNormal;                 // 156
    TColor LinkHot;                    // 160
    TColor LinkDisabled;               // 164
    TColor LinkVisited;                // 168
    TColor LinkVisitedHot;             // 172
    TColor ProgressBackground;         // 176
    TColor ProgressBorder;             // 180
    TColor ProgressText;               // 184
    TColor ProgressLevel0Start;        // 188
    TColor ProgressLevel0End;          // 192
    TColor ProgressLevel1Start;        // 196
    TColor ProgressLevel1End;          // 200
    TColor ProgressLevel2Start;        // 204
    TColor ProgressLevel2End;          // 208
    TColor TrackFilled;                // 212
    TColor Track;                      // 216
    TColor TrackBorder;                // 220
    TColor Thumb;                      // 224
    TColor ThumbBorder;                // 228
    TColor ThumbHot;                   // 232
    TColor ThumbHotBorder;             // 236
    TColor TickMarks;                  // 240
    TColor ScaleText;                  // 244
};
static_assert(sizeof(TColorScheme) == 248, "62 slots of 32 bits");

// The slot at a byte offset (0, 4, ..., 244); 0 for any other offset.
quint32 SchemeSlot(const TColorScheme& scheme, int byteOffset);

enum TColorSchemeIndex {
    csAuric = 0,
    csCarbon = 1,
    csCharcoal = 2,
    csIceberg = 3,
    csLuna = 4,
    csSilver = 5,
    csSlate = 6,
    csTabletDark = 7,
    csWindows = 8,
    csCobalt = 9,
};
inline constexpr int kColorSchemeCount = 10;

// The ten schemes, filled with their start-up values. The windows copy a
// few design colours of their own controls into the Windows scheme as they
// are created (header panel, link labels, progress bar), so the table is a
// value the application keeps, not a constant.
using TColorSchemeTable = std::array<TColorScheme, kColorSchemeCount>;
TColorSchemeTable DefaultColorSchemes();

// Which scheme a style name selects.
int ColorSchemeIndex(const QString& styleName);
TColorScheme GetStyleColorScheme(const TColorSchemeTable& table, const QString& styleName);

// ---- style files ------------------------------------------------------------------------

// The palette roles a style file may set, in the order the files list them.
inline const QStringList kPaletteRoles{
    QStringLiteral("Window"),        QStringLiteral("WindowText"),      QStringLiteral("Base"),
    QStringLiteral("AlternateBase"), QStringLiteral("Text"),            QStringLiteral("Button"),
    QStringLiteral("ButtonText"),    QStringLiteral("Highlight"),       QStringLiteral("HighlightedText"),
    QStringLiteral("ToolTipBase"),   QStringLiteral("ToolTipText"),     QStringLiteral("PlaceholderText"),
    QStringLiteral("Link"),          QStringLiteral("LinkVisited"),     QStringLiteral("BrightText"),
    QStringLiteral("Light"),         QStringLiteral("Midlight"),        QStringLiteral("Mid"),
    QStringLiteral("Dark"),          QStringLiteral("Shadow"),
};
// Without these a style cannot be drawn; a file lacking one is not a style.
inline const QStringList kRequiredPaletteRoles{
    QStringLiteral("Window"), QStringLiteral("WindowText"), QStringLiteral("Base"),
    QStringLiteral("Text"),   QStringLiteral("Button"),     QStringLiteral("ButtonText"),
    QStringLiteral("Highlight"), QStringLiteral("HighlightedText"),
};
// Text roles and the background each is drawn on: these pairs keep a
// contrast ratio of at least 4.5:1 in every shipped style.
const std::vector<std::pair<QString, QString>>& StyleContrastPairs();

struct TStyleDefinition {
    QString Name;
    QString FileName;
    std::vector<std::pair<QString, TColor>> Colors; // known roles only, in file order
    QString StyleSheet;                             // empty: none

    std::optional<TColor> Color(const QString& role) const;
};

// Reads a style file; nullopt when it is missing, too big, has no name or
// lacks a required colour. Unknown keys, junk lines and colours that do not
// parse are skipped (a junk colour counts as missing).
std::optional<TStyleDefinition> LoadStyleFile(const QString& fileName);

// WCAG contrast ratio of two colours (1 to 21); system colours are resolved.
double ContrastRatio(TColor a, TColor b);
// WCAG relative luminance (0 black to 1 white).
double RelativeLuminance(TColor color);

// ---- the style list ------------------------------------------------------------------------

struct TVisualStyle {
    QString Name;
    QString FileName; // never filled: the engine knows the file
    int Index = 0;    // position in the list
};

// What switching the look takes; the window layer implements it. A null
// definition means the native look.
class IStyleEngine {
public:
    virtual ~IStyleEngine() = default;
    virtual void ApplyStyle(const TStyleDefinition* definition) = 0;
};

class TVisualStyles {
public:
    // Loads the style files of directory (GetStyles). engine may be null.
    explicit TVisualStyles(const QString& directory, IStyleEngine* engine = nullptr);

    // "Windows" first, then every valid style file of the folder (sorted by
    // path; a name already listed, in any letter case, is skipped, so no
    // file can replace the native look).
    void GetStyles();
    // Switches to the style of that name (letter case ignored); false, and
    // nothing changes, for a name not in the list.
    bool SetStyle(const QString& name);

    // The names the Options window offers, in list order.
    QStringList StyleNames() const;
    // The definition of a listed style; null for "Windows" and unknown names.
    const TStyleDefinition* Definition(const QString& name) const;

    QVector<TVisualStyle> FVSList;
    int FActiveStyleIndex = 0;
    bool FWindowsStyleFirst = true;
    QString FDirectory;
    TVisualStyle FActiveStyle;
    bool FChangingStyle = false;

private:
    int Find(const QString& name) const;
    IStyleEngine* engine_;
    std::vector<TStyleDefinition> definitions_; // FVSList[i + 1] is definitions_[i]
};

} // namespace varnello

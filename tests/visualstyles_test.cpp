// Visual styles: the name rules, the scheme table, the style list over a
// folder of good and broken files, and the shipped styles (every text colour
// readable on its background).
#include "services/visualstyles.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace varnello;

// GoogleTest prints a value in a failure message through a PrintTo overload for its type; this one
// shows a QString as quoted text.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The path is built by string-literal concatenation, so VARNELLO_SOURCE_DIR must expand to a
// string literal.
const QString kShippedStyles = QStringLiteral(VARNELLO_SOURCE_DIR "/styles");

QByteArray StyleFile(const QByteArray& name, const QByteArray& extra = {})
{
    // Every file gets a [Style] name and all eight palette roles. extra is appended inside
    // [Palette], so plain "Key=value" lines become palette entries unless extra opens its own
    // section, as Carbon's [StyleSheet] does.
    return "[Style]\nName=" + name +
           "\n[Palette]\nWindow=#202020\nWindowText=#FFFFFF\nBase=#101010\nText=#FFFFFF\nButton=#303030\n"
           "ButtonText=#FFFFFF\nHighlight=#2060C0\nHighlightedText=#FFFFFF\n" +
           extra;
}

class RecordingEngine : public IStyleEngine {
public:
    // A null definition is recorded as "(native)", so the test can check the order in which styles
    // reached the engine.
    void ApplyStyle(const TStyleDefinition* d) override { applied << (d ? d->Name : QStringLiteral("(native)")); }
    QStringList applied;
};

} // namespace

TEST(VisualStyles, NameRules)
{
    // Each row gives the key, the native flag, the dark flag and the scheme index expected for one
    // style name.
    struct Case {
        const char* Name;
        const char* Key;
        bool Windows;
        bool Dark;
        int Scheme;
    } const cases[] = {
        {"System", "SYSTEM", true, false, csWindows},
        {"Windows", "WINDOWS", true, false, csWindows},
        {"", "", true, false, csWindows},
        {"Charcoal Dark Slate", "CHARCOAL", false, true, csCharcoal},
        {"Glossy", "GLOSSY", false, true, csCharcoal},
        {"Jet", "JET", false, true, csCharcoal},
        {"Glow", "GLOW", false, true, csWindows},
        {"Onyx Blue", "ONYX", false, true, csWindows},
        {"Tablet Dark", "TABLET", false, false, csWindows},
        {"TabletDark", "TABLETDARK", false, true, csTabletDark},
        {" auric ", "AURIC", false, true, csAuric},
        {"Carbon", "CARBON", false, true, csCarbon},
        {"Iceberg Classico", "ICEBERG", false, false, csIceberg},
        {"Luna", "LUNA", false, false, csLuna},
        {"Silver", "SILVER", false, false, csSilver},
        {"Slate Classico", "SLATE", false, false, csSlate},
        {"Cobalt XEMedia", "COBALT", false, true, csCobalt},
        {"Amakrits", "AMAKRITS", false, false, csWindows},
        {"Luna.Mod", "LUNA", false, false, csLuna},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with the name being tested.
        SCOPED_TRACE(c.Name);
        // The rows show the key rules. " auric " is trimmed and upper-cased to AURIC. Only the
        // first word counts, so "Tablet Dark" keys as TABLET, is not dark and gets the Windows
        // scheme. "Luna.Mod" stops at the dot and keys as LUNA.
        EXPECT_EQ(StyleKey(c.Name), c.Key);
        EXPECT_EQ(IsWindowsStyle(c.Name), c.Windows);
        EXPECT_EQ(IsDarkStyle(c.Name), c.Dark);
        EXPECT_EQ(ColorSchemeIndex(c.Name), c.Scheme);
    }
}

TEST(VisualStyles, SchemeTable)
{
    // The table is taken by value; the schemes below are references into this copy.
    const TColorSchemeTable t = DefaultColorSchemes();
    // Auric's listed values, read through the byte offsets of the layout.
    const TColorScheme& a = t[csAuric];
    // Each pair is a byte offset into the scheme and the value expected there, read through
    // SchemeSlot and not through field names.
    const std::pair<int, TColor> auric[] = {
        {0, GrayColor(72)},   {4, GrayColor(94)},   {8, GrayColor(50)},  {12, GrayColor(200)},
        {16, GrayColor(66)},  {20, GrayColor(50)},  {24, GrayColor(230)}, {28, GrayColor(20)},
        {32, RgbToColor(245, 216, 137)},            {36, GrayColor(40)},  {112, quint32(-20)},
    };
    for (const auto& [offset, value] : auric)
        EXPECT_EQ(SchemeSlot(a, offset), value) << "offset " << offset;
    // Both offsets are expected to read 0 in Auric's scheme.
    EXPECT_EQ(SchemeSlot(a, 246), 0u);
    EXPECT_EQ(SchemeSlot(a, 248), 0u);

    const TColorScheme& w = t[csWindows];
    EXPECT_EQ(w.Selection, RgbToColor(87, 132, 176));
    EXPECT_EQ(w.SortedColumn, clSysBtnFace);
    // These offsets are expected to be 0 in the Windows scheme.
    for (int offset : {40, 44, 108, 112, 184})
        EXPECT_EQ(SchemeSlot(w, offset), 0u) << offset;
    // This colour is expected to come from ChangeColorBrightness applied to the hot background
    // with 40 and true.
    EXPECT_EQ(w.IndicatorGridLinesSelected, ChangeColorBrightness(w.IndicatorHotBackground, 40, true));

    // "Glossy" uses the Charcoal scheme, as the name table above says.
    EXPECT_EQ(GetStyleColorScheme(t, "Glossy").CellBackground, t[csCharcoal].CellBackground);
    // An unknown name falls back to the Windows scheme.
    EXPECT_EQ(GetStyleColorScheme(t, "Unknown").Selection, w.Selection);
}

// The texts of the program's own controls stay readable in every scheme:
// 4.5:1, except two pairs whose colours are fixed by design (Auric's grey
// 200 header text, the Windows grid's white on steel-blue selection), which
// keep 3:1, the mark for such bold and short texts.
TEST(VisualStyles, SchemeTextsAreReadable)
{
    const TColorSchemeTable t = DefaultColorSchemes();
    // Pointers to members let one list of text and background fields be checked against every
    // scheme in the loop below.
    struct Pair {
        const char* Name;
        TColor TColorScheme::*Text;
        TColor TColorScheme::*Background;
    } const pairs[] = {
        {"cell", &TColorScheme::CellFont, &TColorScheme::CellBackground},
        {"cell on grid", &TColorScheme::CellFont, &TColorScheme::GridBackground},
        {"header", &TColorScheme::HeaderFont, &TColorScheme::HeaderBackground},
        {"footer", &TColorScheme::HeaderFont, &TColorScheme::FooterBackground},
        {"totals", &TColorScheme::CellFont, &TColorScheme::TotalsFooterBackground},
        {"selection", &TColorScheme::SelectedText, &TColorScheme::Selection},
        {"unfocused selection", &TColorScheme::CellFont, &TColorScheme::SelectionUnfocused},
        {"unchecked row", &TColorScheme::CellFont, &TColorScheme::UncheckedRowBackground},
        {"flip header", &TColorScheme::FlipPanelHeaderFont, &TColorScheme::FlipPanelHeaderStart},
        {"flip header end", &TColorScheme::FlipPanelHeaderFont, &TColorScheme::FlipPanelHeaderEnd},
        {"flip header hot", &TColorScheme::FlipPanelHeaderFont, &TColorScheme::FlipPanelHeaderHot},
        {"link", &TColorScheme::LinkNormal, &TColorScheme::FlipPanelBackground},
        {"visited link", &TColorScheme::LinkVisited, &TColorScheme::FlipPanelBackground},
        {"scale", &TColorScheme::ScaleText, &TColorScheme::FlipPanelBackground},
    };
    // Every scheme index from 0 up to kColorSchemeCount is checked.
    for (int i = 0; i < kColorSchemeCount; ++i) {
        for (const Pair& p : pairs) {
            // Only the two pairs named in the comment above get the 3.0 limit, picked by scheme
            // index and pair name.
            const bool fixed = (i == csAuric && std::string(p.Name) == "header") ||
                               (i == csWindows && std::string(p.Name) == "selection");
            // The ".*" operator reads the chosen field from scheme i.
            const double ratio = ContrastRatio(t[i].*p.Text, t[i].*p.Background);
            EXPECT_GE(ratio, fixed ? 3.0 : 4.5) << "scheme " << i << ", " << p.Name;
        }
    }
}

TEST(VisualStyles, ContrastRatio)
{
    // Black on white gives 21, the largest ratio expected.
    EXPECT_NEAR(ContrastRatio(GrayColor(0), GrayColor(255)), 21.0, 1e-9);
    // Grey 119 on white gives about 4.48, just below the 4.5 limit the other tests use.
    EXPECT_NEAR(ContrastRatio(GrayColor(119), GrayColor(255)), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(RgbToColor(255, 0, 0), GrayColor(255)), 4.0, 0.01);
    // clSysWindow against grey 255 is expected to give a ratio of exactly 1.
    EXPECT_DOUBLE_EQ(ContrastRatio(clSysWindow, GrayColor(255)), 1.0);
}

TEST(VisualStyles, StyleListFromAFolder)
{
    testenv::TempDir dir;
    // Carbon's extra opens a [StyleSheet] section, whose text becomes its StyleSheet.
    dir.write("b_carbon.ini", StyleFile("Carbon", "[StyleSheet]\nQToolTip { border: 1px solid #2060C0; }\n"));
    // The upper-case ".INI" still loads. A bad colour value, an unknown role and a junk line do
    // not reject the file; they only leave those roles unset.
    dir.write("a_luna.INI", StyleFile("Luna", "Link=#6AB0FF\nBrightText=junk\nNoSuchRole=#123456\nthis is junk\n"));
    dir.write("c_dup.ini", StyleFile("CARBON"));             // a name already listed
    dir.write("d_windows.ini", StyleFile("windows"));        // cannot replace the native look
    dir.write("e_noname.ini", StyleFile(""));                // no name
    // Only one palette role is given here, and the file is expected to be rejected.
    dir.write("f_missing.ini", "[Style]\nName=Half\n[Palette]\nWindow=#000000\n");
    dir.write("g_badcolour.ini", StyleFile("Bad").replace("Highlight=#2060C0", "Highlight=#zzz"));
    // A colour written without the leading "#" is expected to be rejected.
    dir.write("h_digits.ini", StyleFile("Digits").replace("Highlight=#2060C0", "Highlight=2060C0"));
    dir.write("i_binary.ini", QByteArray("\x00\xFF\xFE[Style]\x01\x02", 10));
    // 300 KiB of ';' padding is expected to keep this otherwise valid file out of the list.
    dir.write("j_huge.ini", StyleFile("Huge") + QByteArray(300 * 1024, ';'));
    // Files with another extension are ignored, and so is a folder whose name ends in ".ini".
    dir.write("k_notini.vsf", StyleFile("Vcl"));
    dir.mkdir("l_folder.ini");

    RecordingEngine engine;
    TVisualStyles styles(dir.path(), &engine);
    // Only Luna and Carbon load, after the built-in System, with Luna first to match the a_/b_
    // file-name order. The duplicate, the native-name, unnamed, incomplete, bad-colour, binary,
    // huge, other-extension and folder entries are all left out.
    EXPECT_EQ(styles.StyleNames(), QStringList({"System", "Luna", "Carbon"}));
    EXPECT_EQ(styles.FActiveStyle.Name, "System");
    EXPECT_EQ(styles.FVSList[2].Index, 2);
    EXPECT_EQ(styles.FVSList[2].FileName, "");

    // Definition lookup ignores letter case.
    const TStyleDefinition* luna = styles.Definition("luna");
    ASSERT_NE(luna, nullptr);
    EXPECT_EQ(luna->Color("Link"), RgbToColor(0x6A, 0xB0, 0xFF));
    EXPECT_EQ(luna->Color("BrightText"), std::nullopt);
    EXPECT_EQ(luna->Color("NoSuchRole"), std::nullopt);
    // With no [StyleSheet] section the style sheet is empty.
    EXPECT_EQ(luna->StyleSheet, "");
    // The style-sheet text is expected without its trailing newline.
    EXPECT_EQ(styles.Definition("Carbon")->StyleSheet, "QToolTip { border: 1px solid #2060C0; }");
    // The native look has no definition.
    EXPECT_EQ(styles.Definition("System"), nullptr);

    // Letter case is ignored; an unknown name changes nothing.
    EXPECT_TRUE(styles.SetStyle("carbon"));
    EXPECT_EQ(styles.FActiveStyle.Name, "Carbon");
    EXPECT_EQ(styles.FActiveStyleIndex, 2);
    // Amakrits is not in this folder, so the call fails and leaves both the active style and the
    // engine untouched.
    EXPECT_FALSE(styles.SetStyle("Amakrits"));
    EXPECT_EQ(styles.FActiveStyle.Name, "Carbon");
    // The name older settings give the native look still brings it back.
    EXPECT_TRUE(styles.SetStyle("WINDOWS"));
    EXPECT_EQ(styles.FActiveStyle.Name, "System");
    EXPECT_TRUE(styles.SetStyle("system"));
    // Selecting System while it is already active still applies the native look again. The failed
    // Amakrits call records nothing.
    EXPECT_EQ(engine.applied, QStringList({"Carbon", "(native)", "(native)"}));
    // The flag is expected to be clear once every SetStyle call has returned.
    EXPECT_FALSE(styles.FChangingStyle);

    // No folder: only the native look.
    TVisualStyles none(dir.file("missing"));
    EXPECT_EQ(none.StyleNames(), QStringList({"System"}));
}

// The shipped styles: all named ones load, dark exactly when their name says
// so, and every text colour keeps 4.5:1 against its background.
TEST(VisualStyles, ShippedStylesAreComplete)
{
    TVisualStyles styles(kShippedStyles);
    const QStringList expected{"System",         "Auric",  "Carbon",          "Charcoal Dark Slate",
                               "Cobalt XEMedia", "Glossy", "Iceberg Classico", "Luna",
                               "Silver",         "Slate Classico", "TabletDark"};
    EXPECT_EQ(styles.StyleNames(), expected);
    // System is skipped because it has no definition.
    for (const QString& name : styles.StyleNames().mid(1)) {
        SCOPED_TRACE(name.toStdString());
        const TStyleDefinition* d = styles.Definition(name);
        ASSERT_NE(d, nullptr);
        // Every shipped style is expected to set exactly 15 colour roles.
        EXPECT_EQ(d->Colors.size(), 15u); // every role but the derived bevel shades
        for (const auto& [text, background] : StyleContrastPairs()) {
            const auto t = d->Color(text), b = d->Color(background);
            // Both colours of each pair must exist before the ratio is taken, because
            // dereferencing an empty optional is undefined behaviour.
            ASSERT_TRUE(t && b) << text.toStdString() << " / " << background.toStdString();
            EXPECT_GE(ContrastRatio(*t, *b), 4.5) << text.toStdString() << " on " << background.toStdString();
        }
        // A style counts as dark exactly when its Window colour's luminance is below 0.2.
        EXPECT_EQ(IsDarkStyle(name), RelativeLuminance(*d->Color("Window")) < 0.2);
    }
}

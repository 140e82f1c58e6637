// The settings file: what a hand-edited or damaged Varnello.ini does to the
// models, and that saving never loses a line the program does not own.
#include "settings/listfile.h"
#include "settings/profiles.h"
#include "settings/settingsfile.h"
#include "support/ini.h"
#include "support/shell.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

// Each test builds its own Fixture, so every case gets a fresh temporary folder, a model filled by
// DefaultMainSettings and a load context with a 1920 by 1080 screen. No state passes from one case
// to the next.
struct Fixture {
    testenv::TempDir dir;
    TAppParams ap;
    TMainSettings s = DefaultMainSettings();
    TSettingsLoadContext ctx;
    Fixture()
    {
        // The settings file lives inside the temporary folder. Load writes it there and
        // LoadSettingsFromIni reads it through ap.IniName.
        ap.IniName = dir.file("Varnello.ini");
        ap.ToolsDir = dir.mkdir("tools");
        ap.StylesDir = dir.file("styles");
        // The position and size tests derive their limits from these numbers. For example, Left is
        // accepted up to 1920 and Width is clamped to 1920.
        ctx.ScreenWidth = 1920;
        ctx.ScreenHeight = 1080;
        // Locators that find nothing, so tests never depend on the machine.
        auto none = [](QString& f) {
            f.clear();
            return QString();
        };
        ctx.LocateFFmpeg = [none](TAppParams& a) { return none(a.ffmpeg); };
        ctx.LocateFFplay = [none](TAppParams& a) { return none(a.ffplay); };
        ctx.LocateFFprobe = [none](TAppParams& a) { return none(a.ffprobe); };
        ctx.LocateMediaInfo = [none](TAppParams& a) { return none(a.MediaInfoDll); };
    }
    // Loads a body that sits under a [MAIN] header. Because ASSERT_TRUE sits in a void helper, a
    // failed load ends only this helper and not the calling test, which goes on to check the
    // model.
    void Load(const QByteArray& mainBody)
    {
        dir.write("Varnello.ini", "[MAIN]\r\n" + mainBody);
        ASSERT_TRUE(LoadSettingsFromIni(s, ap, ctx));
    }
};

// An unopenable or missing file reads as an empty array, so a comparison against earlier contents
// still runs instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Left is kept only within -1920..1920, one screen width either side of zero. For example, 1921
// and -2000 both reset to 0. Top is kept within 0..1080, so -1 and 1081 reset to 0.
TEST(SettingsFile, WindowPositionIsResetAgainstTheScreen)
{
    // Hex text such as 0x10 reads as 16, while text that is not a number ("abc") gives 0, as an
    // out-of-range value does.
    struct Case {
        const char* key;
        const char* value;
        int expected;
    } cases[] = {
        {"Left", "99999", 0},     {"Left", "1920", 1920}, {"Left", "1921", 0},  {"Left", "-1900", -1900},
        {"Left", "-1920", -1920}, {"Left", "-2000", 0},   {"Left", "0x10", 16}, {"Left", "abc", 0},
        {"Top", "-1", 0},         {"Top", "1080", 1080},  {"Top", "1081", 0},   {"Top", "500", 500},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Both fields start at 0, so the expected 0 of a reset case does not depend on what
        // DefaultMainSettings puts there.
        f.s.Window.Left = 0;
        f.s.Window.Top = 0;
        f.Load(QByteArray(c.key) + "=" + c.value + "\r\n");
        // One table covers both keys, so the checked field is chosen from the case's key name.
        const int got = QByteArray(c.key) == "Left" ? f.s.Window.Left : f.s.Window.Top;
        EXPECT_EQ(got, c.expected) << c.key << "=" << c.value;
    }
}

// The stored size never exceeds the screen's available area (nor falls
// below the window's minimum).
TEST(SettingsFile, WindowSizeIsClampedToTheScreen)
{
    // The largest int (2147483647) must clamp to the screen like 100000 does. Values below the
    // minimum, even negative ones such as -5, rise to kMainWindowMinWidth and
    // kMainWindowMinHeight.
    struct Case {
        const char* body;
        int width, height;
    } cases[] = {
        {"Width=100000\r\nHeight=100000", 1920, 1080},
        {"Width=2147483647\r\nHeight=2147483647", 1920, 1080},
        {"Width=1500\r\nHeight=900", 1500, 900},
        {"Width=1921\r\nHeight=1081", 1920, 1080},
        {"Width=-5\r\nHeight=1", kMainWindowMinWidth, kMainWindowMinHeight},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Load(QByteArray(c.body) + "\r\n");
        EXPECT_EQ(f.s.Window.Width, c.width) << c.body;
        EXPECT_EQ(f.s.Window.Height, c.height) << c.body;
    }
}

// A restored window lies wholly on the screen's available area: a second
// screen to the right of the first (its area starting at x 1920, a panel of
// 40 pixels at its top) is where these windows are placed.
TEST(SettingsFile, RestoredWindowIsFittedToTheAvailableArea)
{
    // The area spans x 1920..3520 and y 40..900. A window that hangs over an edge is shifted back
    // inside: 5000 or 3400 with width 600 ends at 3520-600 = 2920, and y 2000 with height 200 ends
    // at 900-200 = 700. A window wider or taller than the area is cut to 1600 or 860 and aligned
    // with that edge. A zero size becomes 1 by 1.
    const QRect area(1920, 40, 1600, 860);
    struct Case {
        const char* name;
        QRect saved, expected;
    } cases[] = {
        {"inside stays", QRect(2000, 100, 800, 600), QRect(2000, 100, 800, 600)},
        {"whole area", area, area},
        {"too wide, moved to the left edge", QRect(1920, 100, 100000, 200), QRect(1920, 100, 1600, 200)},
        {"too tall", QRect(2000, 100, 600, 5000), QRect(2000, 40, 600, 860)},
        {"off to the right", QRect(5000, 100, 600, 200), QRect(2920, 100, 600, 200)},
        {"hanging over the right edge", QRect(3400, 100, 600, 200), QRect(2920, 100, 600, 200)},
        {"on the first screen", QRect(0, 0, 600, 200), QRect(1920, 40, 600, 200)},
        {"below the area", QRect(2000, 2000, 600, 200), QRect(2000, 700, 600, 200)},
        {"under the panel", QRect(2000, 0, 600, 200), QRect(2000, 40, 600, 200)},
        {"no size", QRect(2000, 100, 0, 0), QRect(2000, 100, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE adds the case name to any failure inside this iteration.
        EXPECT_EQ(FitToScreen(c.saved, area), c.expected);
    }
    // No screen known: what was saved stays.
    EXPECT_EQ(FitToScreen(QRect(5000, 100, 600, 200), QRect()), QRect(5000, 100, 600, 200));
}

// RowHeight is held within 12..50 and ListFontSize within 6..20. Text that is not a number leaves
// the defaults of 22 and 8. HeaderHeight is not read; it follows the font size: 22 below 14 and 34
// from 14 up. For example, 30 clamps to 20 and gives 34, while 13 gives 22.
TEST(SettingsFile, ListAppearanceIsClamped)
{
    struct Case {
        const char* body;
        int rowHeight, fontSize, headerHeight;
    } cases[] = {
        {"RowHeight=5", 12, 8, 22},      {"RowHeight=80", 50, 8, 22},     {"RowHeight=30", 30, 8, 22},
        {"ListFontSize=30", 22, 20, 34}, {"ListFontSize=2", 22, 6, 22},   {"ListFontSize=14", 22, 14, 34},
        {"ListFontSize=13", 22, 13, 22}, {"ListFontSize=big", 22, 8, 22}, {"Width=100\r\nHeight=100", 22, 8, 22},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Load(QByteArray(c.body) + "\r\n");
        EXPECT_EQ(f.s.List.RowHeight, c.rowHeight) << c.body;
        EXPECT_EQ(f.s.List.ListFontSize, c.fontSize) << c.body;
        EXPECT_EQ(f.s.List.HeaderHeight, c.headerHeight) << c.body;
        // Every case also checks the window minimums. The last case sets only a 100 by 100 window
        // and must leave the list values at their defaults.
        EXPECT_GE(f.s.Window.Width, kMainWindowMinWidth);
        EXPECT_GE(f.s.Window.Height, kMainWindowMinHeight);
    }
}

// Texts match whatever their case ("mymusic", "NONE") and ignoring surrounding spaces (" Custom "
// is item 4). Empty, unknown or missing texts select item 0, or faFull for FileAnalysis.
TEST(SettingsFile, EnumeratedTextsMapOntoItems)
{
    struct Case {
        const char* body;
        int outDirMode, tagSettings, mp3Tags, aacTags;
        TFileAnalysis analysis;
    } cases[] = {
        {"", 0, 0, 0, 0, faFull},
        {"OutDirMode=mymusic\r\nFileAnalysis=quick", 2, 0, 0, 0, faQuick},
        {"OutDirMode= Custom \r\nFileAnalysis=NONE", 4, 0, 0, 0, faNone},
        {"OutDirMode=\r\nFileAnalysis=fast", 0, 0, 0, 0, faFull},
        {"OutDirMode=elsewhere\r\nTagSettings=add\r\nMP3TagsToWrite=id3v2\r\nAACTagsToWrite=ape+id3", 0, 1, 1, 2,
         faFull},
        {"TagSettings=None\r\nMP3TagsToWrite=ID3v1\r\nAACTagsToWrite=ID3", 0, 2, 2, 1, faFull},
        {"TagSettings=nothing\r\nMP3TagsToWrite=ID3v1+ID3v2\r\nAACTagsToWrite=APE+ID3v2", 0, 0, 0, 0, faFull},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Presetting item 2 shows that a missing TagSettings key falls back to item 0 and not to
        // the model's current index.
        f.s.Tags.cbTagSettings.SetItemIndex(2); // missing keys give the first item, not the current one
        // Likewise, FileAnalysis starts as faNone, yet a body without the key must end at faFull.
        f.ap.FileAnalysis = faNone;
        f.Load(QByteArray(c.body) + "\r\n");
        EXPECT_EQ(f.s.Output.cbOutDirMode.ItemIndex, c.outDirMode) << c.body;
        EXPECT_EQ(f.s.Tags.cbTagSettings.ItemIndex, c.tagSettings) << c.body;
        EXPECT_EQ(f.s.Tags.cbMP3TagsToWrite.ItemIndex, c.mp3Tags) << c.body;
        EXPECT_EQ(f.s.Tags.cbAACTagsToWrite.ItemIndex, c.aacTags) << c.body;
        EXPECT_EQ(f.ap.FileAnalysis, c.analysis) << c.body;
    }
    // Written texts, including indexes the lists do not have.
    EXPECT_EQ(OutDirModeToText(3), "MYDOCUMENTS");
    EXPECT_EQ(OutDirModeToText(-1), "THESAME");
    EXPECT_EQ(OutDirModeToText(7), "THESAME");
    EXPECT_EQ(TagSettingsToText(5), "Copy");
    EXPECT_EQ(MP3TagsToWriteToText(-1), "ID3v1+ID3v2");
    EXPECT_EQ(AACTagsToWriteToText(2), "APE+ID3");
    EXPECT_EQ(FileAnalysisToText(faQuick), "Quick");
}

// Items is cut to three entries, so CUSTOM, which is item 4 in the full list, is clamped to the
// last index, 2.
TEST(SettingsFile, OutDirModeIsClampedToTheList)
{
    Fixture f;
    f.s.Output.cbOutDirMode.Items = QStringList{"a", "b", "c"};
    f.Load("OutDirMode=CUSTOM\r\n");
    EXPECT_EQ(f.s.Output.cbOutDirMode.ItemIndex, 2);
}

// A column value must be exactly three integer fields: position, width and visible. Spaces may
// surround each field, hex and negative numbers are accepted, and any non-zero visible field
// counts as true.
TEST(SettingsFile, ColumnValues)
{
    struct Case {
        const char* value;
        bool accepted;
        int position, width;
        bool visible;
    } cases[] = {
        {"4,220,1", true, 4, 220, true}, {"3, 150 ,0", true, 3, 150, false}, {" 5 , 90 , 7 ", true, 5, 90, true},
        {"3,150", false, 9, 99, true},   {"3,150,0,1", false, 9, 99, true},  {"a,150,0", false, 9, 99, true},
        {"", false, 9, 99, true},        {"1.5,150,0", false, 9, 99, true},  {"-1,0x10,0", true, -1, 16, false},
        {"3,,0", false, 9, 99, true},
    };
    for (const Case& c : cases) {
        TColumnInfo col;
        // The values 9, 99 and true are sentinels. A rejected text must leave all three exactly as
        // they were, so a partial parse such as "3,150" never updates Position alone.
        col.Position = 9;
        col.Width = 99;
        col.Visible = true;
        EXPECT_EQ(ngTryIniStrToColumnInfo(c.value, col), c.accepted) << c.value;
        EXPECT_EQ(col.Position, c.position) << c.value;
        EXPECT_EQ(col.Width, c.width) << c.value;
        EXPECT_EQ(col.Visible, c.visible) << c.value;
    }
    TColumnInfo col;
    col.Position = 4;
    col.Width = 220;
    // Visible is left at its default here, and the expected trailing 1 requires that default to be
    // true.
    EXPECT_EQ(ColumnInfoToIniStr(col), "4,220,1");

    // Through the file: only persisted columns with a key change.
    Fixture f;
    // colSize parses with spaces. colStatus has only two fields and keeps its starting width of
    // 90. colStatusInt has a valid key but is not a persisted column, so it keeps
    // kGridDefaultColumnWidth.
    f.Load("colSize=3, 150 ,0\r\ncolStatus=1,2\r\ncolStatusInt=0,5,1\r\n");
    for (const TColumnInfo& c : f.s.List.Columns) {
        if (c.Name == "colSize") {
            EXPECT_EQ(c.Position, 3);
            EXPECT_FALSE(c.Visible);
        } else if (c.Name == "colStatus") {
            EXPECT_EQ(c.Width, 90);
        } else if (c.Name == "colStatusInt") {
            EXPECT_EQ(c.Width, kGridDefaultColumnWidth);
        }
    }
}

// Every model field is set away from its default, saved, and loaded into a fresh model and a fresh
// TAppParams. Each value seen after the load must therefore have come from the file.
TEST(SettingsFile, RoundTripOfEveryModel)
{
    Fixture f;
    TMainSettings& s = f.s;
    s.Window = {false, 120, 80, 900, 700};
    s.Panels = {true, false, false, false, true, true};
    s.Output.cbOutputExists.SetItemIndex(2);
    s.Output.cbOutDirMode.SetItemIndex(4);
    // The leading and trailing spaces are stored on purpose; the check after loading expects them
    // trimmed away.
    s.Output.cbOutDir.Text = " /music/out dir ";
    s.Output.chKeepDates = true;
    s.Encoder.cbAfterConversion.SetItemIndex(1);
    s.Tags.cbTagSettings.SetItemIndex(1);
    s.Tags.chTagAddEncoderInfo = false;
    s.Tags.chTagAutoNumbering = false;
    s.Tags.cbMP3TagsToWrite.SetItemIndex(2);
    s.Tags.cbAACTagsToWrite.SetItemIndex(1);
    s.List.GridLines = false;
    s.List.RowIndicator = false;
    s.List.GridFooter = false;
    s.List.RowHeight = 30;
    s.List.AllowRowMoving = false;
    s.List.AllowColumnMoving = false;
    s.List.ListFontName = "DejaVu Sans";
    s.List.ListFontSize = 15;
    s.List.Columns[4].Position = 7;
    s.List.Columns[4].Width = 333;
    s.List.Columns[5].Visible = false;
    s.LastDir = f.dir.mkdir("last");
    f.ap.LanguageIni = "German.ini";
    f.ap.FileAnalysis = faQuick;
    f.ap.OpenFileAfterIconClick = false;
    f.ap.DragAcceptDirectories = false;
    f.ap.SplitChapters = false;
    f.ap.StylesDir = f.dir.mkdir("mystyles");
    TProgressSettings progress{false, 10, 20, 640, 300};
    // The style name and the progress window settings are passed separately from the model.
    // Passing them is what makes StyleName and the PROGRESS section appear in the file.
    ASSERT_TRUE(SaveSettingsToIni(s, f.ap, QString("Carbon"), &progress));

    TMainSettings back = DefaultMainSettings();
    TAppParams ap2;
    // Only IniName is copied, so StyleName, StylesDir and the flags checked below must come back
    // from the file and not from ap2's own values.
    ap2.IniName = f.ap.IniName;
    QString language, style;
    // The load reports the language and the style through these callbacks. The captured strings
    // show that both callbacks were called with the saved values.
    f.ctx.LanguageChanged = [&](const QString& l) { language = l; };
    f.ctx.StyleChanged = [&](const QString& st) { style = st; };
    ASSERT_TRUE(LoadSettingsFromIni(back, ap2, f.ctx));
    EXPECT_EQ(language, "German.ini");
    EXPECT_EQ(style, "Carbon");
    EXPECT_EQ(ap2.StyleName, "Carbon");
    EXPECT_EQ(ap2.StylesDir, f.ap.StylesDir);
    EXPECT_EQ(ap2.FileAnalysis, faQuick);
    EXPECT_FALSE(ap2.OpenFileAfterIconClick);
    EXPECT_FALSE(ap2.DragAcceptDirectories);
    EXPECT_FALSE(ap2.SplitChapters);
    EXPECT_EQ(back.Window.Left, 120);
    EXPECT_EQ(back.Window.Top, 80);
    EXPECT_EQ(back.Window.Width, 900);
    EXPECT_EQ(back.Window.Height, 700);
    EXPECT_FALSE(back.Window.Maximized);
    EXPECT_TRUE(back.Panels.RightPanelCollapsed);
    EXPECT_FALSE(back.Panels.fpOutputExpanded);
    EXPECT_FALSE(back.Panels.fpProfileExpanded);
    EXPECT_FALSE(back.Panels.fpAudioExpanded);
    EXPECT_TRUE(back.Panels.fpAdditionalExpanded);
    EXPECT_TRUE(back.Panels.fpTagExpanded);
    EXPECT_EQ(back.Output.cbOutputExists.ItemIndex, 2);
    EXPECT_EQ(back.Output.cbOutDirMode.ItemIndex, 4);
    EXPECT_EQ(back.Output.cbOutDir.Text, "/music/out dir"); // INI values are trimmed
    EXPECT_TRUE(back.Output.chKeepDates);
    EXPECT_EQ(back.Encoder.cbAfterConversion.ItemIndex, 1);
    EXPECT_EQ(back.Tags.cbTagSettings.ItemIndex, 1);
    EXPECT_FALSE(back.Tags.chTagAddEncoderInfo);
    EXPECT_FALSE(back.Tags.chTagAutoNumbering);
    EXPECT_EQ(back.Tags.cbMP3TagsToWrite.ItemIndex, 2);
    EXPECT_EQ(back.Tags.cbAACTagsToWrite.ItemIndex, 1);
    EXPECT_FALSE(back.List.GridLines);
    EXPECT_FALSE(back.List.RowIndicator);
    EXPECT_FALSE(back.List.GridFooter);
    EXPECT_EQ(back.List.RowHeight, 30);
    EXPECT_FALSE(back.List.AllowRowMoving);
    EXPECT_FALSE(back.List.AllowColumnMoving);
    EXPECT_EQ(back.List.ListFontName, "DejaVu Sans");
    EXPECT_EQ(back.List.ListFontSize, 15);
    // 34 was never set directly; it follows from ListFontSize 15 being at least 14.
    EXPECT_EQ(back.List.HeaderHeight, 34);
    EXPECT_EQ(back.List.Columns[4].Position, 7);
    EXPECT_EQ(back.List.Columns[4].Width, 333);
    EXPECT_FALSE(back.List.Columns[5].Visible);
    EXPECT_EQ(back.LastDir, s.LastDir);

    TProgressSettings p2;
    // The progress window settings come back through their own loader from the same file.
    LoadProgressSettings(f.ap.IniName, p2);
    EXPECT_EQ(p2.Width, 640);
    EXPECT_FALSE(p2.CloseAfterConversion);
    EXPECT_EQ(p2.Left, TProgressSettings().Left); // position is written, never read

    // Key order of a fresh file, and no key for internal columns.
    TIniFile ini;
    // The file is read raw to check the writer's layout, which the round trip alone cannot show.
    ASSERT_TRUE(ini.LoadFromFile(f.ap.IniName));
    const QStringList keys = ini.Keys("MAIN");
    const QStringList expected = {"LanguageIni",
                                  "Maximized",
                                  "Left",
                                  "Top",
                                  "Width",
                                  "Height",
                                  "RightPanelCollapsed",
                                  "cbOutputExists",
                                  "cbAfterConversion",
                                  "OutDirMode",
                                  "OutDir",
                                  "KeepFileDates",
                                  "GridLines",
                                  "RowIndicator",
                                  "GridFooter",
                                  "RowHeight",
                                  "AllowRowMoving",
                                  "AllowColumnMoving",
                                  "ListFontName",
                                  "ListFontSize",
                                  "FileAnalysis",
                                  "OpenFileAfterIconClick",
                                  "LastDir",
                                  "DragAcceptDirectories",
                                  "StylesDir",
                                  "StyleName",
                                  "fpOutputExpanded",
                                  "fpProfileExpanded",
                                  "fpAudioExpanded",
                                  "fpAdditionalExpanded",
                                  "fpTagExpanded",
                                  "TagSettings",
                                  "TagAddEncoderInfo",
                                  "TagAutoNumbering",
                                  "MP3TagsToWrite",
                                  "AACTagsToWrite",
                                  "SplitChapters"};
    // A file created by the save holds the fixed keys in exactly this order, followed by the
    // column keys.
    EXPECT_EQ(keys.mid(0, expected.size()), expected);
    // 30 keys follow the fixed ones, from colNo to colStatus. The internal columns colStatusInt
    // and colFileType get no key.
    EXPECT_EQ(keys.mid(expected.size()).size(), 30); // one per persisted column
    EXPECT_EQ(keys.mid(expected.size()).first(), "colNo");
    EXPECT_EQ(keys.last(), "colStatus");
    EXPECT_FALSE(keys.contains("colStatusInt"));
    EXPECT_FALSE(keys.contains("colFileType"));
    // Enumerations are written as text: index 4 of OutDirMode becomes CUSTOM.
    EXPECT_EQ(ini.ReadString("MAIN", "OutDirMode", ""), "CUSTOM");
    // Columns[4] is colFileName, and its value uses the same position,width,visible form that
    // ngTryIniStrToColumnInfo reads.
    EXPECT_EQ(ini.ReadString("MAIN", "colFileName", ""), "7,333,1");

    // Saving again changes nothing: every key is replaced in place.
    const QByteArray first = ReadAll(f.ap.IniName);
    ASSERT_TRUE(SaveSettingsToIni(s, f.ap, QString("Carbon"), &progress));
    EXPECT_EQ(ReadAll(f.ap.IniName), first);
    // ini still holds the text read before the second save. This therefore checks the PROGRESS key
    // order written by the first save.
    EXPECT_EQ(ini.Keys("PROGRESS"), (QStringList{"CloseAfterConversion", "Left", "Top", "Width", "Height"}));
}

TEST(SettingsFile, SaveKeepsEveryLineItDoesNotWrite)
{
    Fixture f;
    // The text includes a comment line, keys the program only reads (EscExit, ffmpeg), a key it
    // never uses (Custom) and a second section. All of them must survive the save.
    const QByteArray before = "; my notes\r\n[MAIN]\r\nEscExit=1\r\nffmpeg=/opt/ff/ffmpeg\r\nLeft=5\r\n"
                              "Custom=keep me\r\n[OTHER]\r\nx=1\r\n";
    f.dir.write("Varnello.ini", before);
    // With Maximized set, the new Left of 300 must not reach the file.
    f.s.Window.Maximized = true;
    f.s.Window.Left = 300;
    ASSERT_TRUE(SaveSettingsToIni(f.s, f.ap, std::nullopt, nullptr));
    TIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(f.ap.IniName));
    EXPECT_EQ(ini.ReadString("MAIN", "EscExit", ""), "1");
    EXPECT_EQ(ini.ReadString("MAIN", "ffmpeg", ""), "/opt/ff/ffmpeg");
    EXPECT_EQ(ini.ReadString("MAIN", "Custom", ""), "keep me");
    EXPECT_EQ(ini.ReadString("OTHER", "x", ""), "1");
    EXPECT_EQ(ini.ReadString("MAIN", "Maximized", ""), "1");
    // Maximized: the earlier placement stays untouched, and nothing else of it is written.
    EXPECT_EQ(ini.ReadString("MAIN", "Left", ""), "5");
    EXPECT_FALSE(ini.ValueExists("MAIN", "Top"));
    // No style manager, no progress window: neither is written.
    EXPECT_FALSE(ini.ValueExists("MAIN", "StyleName"));
    EXPECT_FALSE(ini.SectionExists("PROGRESS"));
    // The comment line and the untouched keys keep their place, their order and their CRLF endings
    // at the top of the file.
    EXPECT_TRUE(ini.ToText().startsWith("; my notes\r\n[MAIN]\r\nEscExit=1\r\nffmpeg=/opt/ff/ffmpeg\r\n"));
}

TEST(SettingsFile, ReadOnlyKeysAndToolPaths)
{
    Fixture f;
    // A real file, so a path pointing to it counts as existing. The ffmpeg key instead names a
    // file that does not exist.
    const QString realTool = f.dir.write("bin/ffprobe", "x");
    const QString toolsDir = f.dir.mkdir("othertools");
    f.ap.ffmpeg = "/previous/ffmpeg";
    f.ap.ffplay = realTool; // an existing current path and no key: kept
    QStringList located;
    // This locator records the ToolsDir it sees and answers with a fixed path. It runs because the
    // ffmpeg key points to a missing file.
    f.ctx.LocateFFmpeg = [&](TAppParams& a) {
        located << a.ToolsDir;
        a.ffmpeg = "/located/ffmpeg";
        return a.ffmpeg;
    };
    // The ToolsDir value has a trailing slash, which the expected ToolsDir lacks. StylesDir names
    // a folder that does not exist and must leave the current one in place.
    f.Load("EscExit=1\r\nAcceptAllMediaFiles=-1\r\nffmpeg=" + f.dir.file("missing").toUtf8() +
           "\r\nffprobe=" + realTool.toUtf8() + "\r\nToolsDir=" + toolsDir.toUtf8() + "/\r\nStylesDir=/no/such\r\n");
    EXPECT_TRUE(f.s.EscExit);
    // AcceptAllMediaFiles=-1 reads as true, since any non-zero integer counts.
    EXPECT_TRUE(f.ap.AcceptAllMediaFiles);
    EXPECT_EQ(f.ap.ffmpeg, "/located/ffmpeg");
    // The locator saw the fixture's tools folder, not othertools. The tool paths are therefore
    // resolved before the ToolsDir key is applied.
    EXPECT_EQ(located, QStringList{f.dir.file("tools")}); // the locator ran before ToolsDir changed
    EXPECT_EQ(f.ap.ffplay, realTool);
    EXPECT_EQ(f.ap.ffprobe, realTool);
    EXPECT_EQ(f.ap.MediaInfoDll, ""); // nothing configured, nothing found
    EXPECT_EQ(f.ap.ToolsDir, toolsDir);
    EXPECT_EQ(f.ap.StylesDir, f.dir.file("styles"));

    // The second fixture presets both flags to true. This shows that a malformed or missing key
    // yields false and does not keep the current value.
    Fixture g;
    g.s.EscExit = true;
    g.ap.AcceptAllMediaFiles = true;
    g.Load("EscExit=yes\r\nToolsDir=\r\n");
    EXPECT_FALSE(g.s.EscExit);              // malformed gives the default, false
    EXPECT_FALSE(g.ap.AcceptAllMediaFiles); // missing gives false too
    // An empty ToolsDir value leaves the fixture's tools folder unchanged.
    EXPECT_EQ(g.ap.ToolsDir, g.dir.file("tools"));
}

// The options window's "Accept all media files" is saved once it was used:
// ticked, or present in the file before; a file that never had the key keeps
// its set of keys.
TEST(SettingsFile, AcceptAllMediaFilesIsSavedOnceUsed)
{
    // The four cases cover: key absent and not ticked, key absent and ticked, key present then
    // unticked, and key present then ticked. Only the first must leave the key out.
    const struct {
        const char* stored; // the key's line before saving, "" for none
        bool accept;
        const char* written; // "" for not written
    } cases[] = {{"", false, ""}, {"", true, "1"}, {"AcceptAllMediaFiles=1\r\n", false, "0"},
                 {"AcceptAllMediaFiles=0\r\n", true, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.accept ? " accept" : ""));
        Fixture f;
        // stored is appended right after the header, so an empty stored gives a [MAIN] section
        // with no keys.
        f.dir.write("Varnello.ini", QByteArray("[MAIN]\r\n") + c.stored);
        f.ap.AcceptAllMediaFiles = c.accept;
        ASSERT_TRUE(SaveSettingsToIni(f.s, f.ap, std::nullopt, nullptr));
        TIniFile ini;
        ASSERT_TRUE(ini.LoadFromFile(f.ap.IniName));
        EXPECT_EQ(ini.ReadString("MAIN", "AcceptAllMediaFiles", ""), c.written);
        // Reloading the saved bytes in a second fixture checks that the value read back matches
        // the option, including when the key was left out and false comes from its absence.
        Fixture g;
        g.dir.write("Varnello.ini", ReadAll(f.ap.IniName));
        ASSERT_TRUE(LoadSettingsFromIni(g.s, g.ap, g.ctx));
        EXPECT_EQ(g.ap.AcceptAllMediaFiles, c.accept);
    }
}

// Some missing keys reset a value to a fixed default: GridLines to true, RightPanelCollapsed to
// false and cbOutputExists to item 0. Others keep the model's current value: OutDir, LastDir and
// StyleName. LastDir is taken only when it names an existing folder.
TEST(SettingsFile, FixedAndCurrentDefaults)
{
    Fixture f;
    f.s.List.GridLines = false;
    f.s.Panels.RightPanelCollapsed = true;
    f.s.List.RowIndicator = false;
    f.s.Output.cbOutDir.Text = "/keep";
    f.s.LastDir = "/previous";
    f.ap.StyleName = "Luna";
    f.Load("LastDir=/no/such/dir\r\nRowIndicator=2\r\n");
    EXPECT_TRUE(f.s.List.GridLines);              // default true
    EXPECT_FALSE(f.s.Panels.RightPanelCollapsed); // default false
    EXPECT_TRUE(f.s.List.RowIndicator);           // any non-zero integer
    EXPECT_EQ(f.s.Output.cbOutDir.Text, "/keep"); // current
    EXPECT_EQ(DefaultMainSettings().Output.cbOutDir.Text, MusicDir()); // the box starts there
    EXPECT_EQ(f.s.LastDir, "/previous");          // only existing directories
    EXPECT_EQ(f.ap.StyleName, "Luna");
    EXPECT_EQ(f.s.Output.cbOutputExists.ItemIndex, 0);

    Fixture g;
    // 7 is beyond cbOutputExists's items and gives -1, which selects nothing. 2 is a valid item of
    // cbAfterConversion and is kept.
    g.Load("cbOutputExists=7\r\ncbAfterConversion=2\r\n");
    EXPECT_EQ(g.s.Output.cbOutputExists.ItemIndex, -1); // an index the list lacks selects nothing
    EXPECT_EQ(g.s.Encoder.cbAfterConversion.ItemIndex, 2);
}

TEST(SettingsFile, CheckIniFile)
{
    // CheckIniFile returns true for a first run. Of these cases only a readable Left=0 counts as
    // not a first run. A missing file, an empty one, a non-zero Left, a missing Left and an
    // unparsable Left all give true.
    struct Case {
        const char* content; // nullptr: no file
        bool firstRun;
    } cases[] = {
        {nullptr, true},
        {"[MAIN]\r\nLeft=0\r\n", false},
        {"[MAIN]\r\nLeft=100\r\n", true},
        {"[MAIN]\r\nTop=0\r\n", true},
        {"[MAIN]\r\nLeft=x\r\n", true},
        {"", true},
    };
    for (const Case& c : cases) {
        testenv::TempDir dir;
        if (c.content)
            dir.write("Varnello.ini", c.content);
        EXPECT_EQ(CheckIniFile(dir.file("Varnello.ini")), c.firstRun) << (c.content ? c.content : "(none)");
    }
}

TEST(SettingsFile, BadFilesKeepTheDefaults)
{
    QByteArray binary;
    // 4096 bytes built from a formula, to give content that is not INI text.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 37) % 256));
    const QString utf16Text = "[MAIN]\r\nRowHeight=40\r\nListFontName=Łódź\r\n";
    // The FF FE byte order mark is followed by the raw UTF-16 code units of the text. The
    // non-ASCII font name shows whether the file was decoded as UTF-16.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    struct Case {
        const char* name;
        QByteArray bytes;
        int rowHeight;
    } cases[] = {
        {"empty", QByteArray(), 22},
        {"binary", binary, 22},
        {"utf16", utf16, 40},
        {"duplicates", "[MAIN]\r\nRowHeight=30\r\nRowHeight=40\r\n[main]\r\nRowHeight=45\r\n", 30},
        {"no sections", "RowHeight=40\r\n", 22},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.dir.write("Varnello.ini", c.bytes);
        // A file that exists still loads as true even when nothing in it can be used. Width stays
        // at its default of 1024 in every case.
        EXPECT_TRUE(LoadSettingsFromIni(f.s, f.ap, f.ctx)) << c.name;
        EXPECT_EQ(f.s.List.RowHeight, c.rowHeight) << c.name;
        EXPECT_EQ(f.s.Window.Width, 1024) << c.name;
    }
    // The font name is checked apart from the table because the table compares only RowHeight and
    // Width.
    Fixture u;
    u.dir.write("Varnello.ini", utf16);
    LoadSettingsFromIni(u.s, u.ap, u.ctx);
    EXPECT_EQ(u.s.List.ListFontName, QString("Łódź"));
}

TEST(SettingsFile, MissingFileChangesNothing)
{
    Fixture f;
    f.s.Window.Left = 77;
    // Without a file, the load reports false and leaves the model as it was: Left stays 77.
    EXPECT_FALSE(LoadSettingsFromIni(f.s, f.ap, f.ctx));
    EXPECT_EQ(f.s.Window.Left, 77);
}

TEST(SettingsFile, EnormousFileIsNotParsed)
{
    // A file far beyond anything the program writes reads as unreadable:
    // start-up does not stall on it and the defaults stay.
    Fixture f;
    QByteArray big = "[MAIN]\r\nRowHeight=33\r\nLeft=0\r\n[JUNK]\r\n";
    const QByteArray line = "SomeKeyThatNobodyReads=0123456789012345678901234567890123456789\r\n";
    // Reserving the full 50 MiB up front avoids repeated reallocation while about 800,000 lines
    // are appended.
    big.reserve(50 * 1024 * 1024 + 100);
    while (big.size() < 50 * 1024 * 1024)
        big.append(line);
    f.dir.write("Varnello.ini", big);
    // Clearing frees the 50 MiB buffer before the load runs.
    big.clear();
    // The load still returns true, but RowHeight stays 22 even though the file starts with
    // RowHeight=33. CheckIniFile reports a first run despite the Left=0 line, so the contents were
    // not parsed.
    EXPECT_TRUE(LoadSettingsFromIni(f.s, f.ap, f.ctx));
    EXPECT_EQ(f.s.List.RowHeight, 22);
    EXPECT_TRUE(CheckIniFile(f.ap.IniName));
    // What could not be read is not saved over with the defaults.
    const qint64 sizeBefore = QFileInfo(f.ap.IniName).size();
    // The save refuses, so the unread file keeps its size and its first lines.
    EXPECT_FALSE(SaveSettingsToIni(f.s, f.ap, std::nullopt, nullptr));
    EXPECT_EQ(QFileInfo(f.ap.IniName).size(), sizeBefore);
    EXPECT_TRUE(ReadAll(f.ap.IniName).startsWith("[MAIN]\r\nRowHeight=33\r\n"));

    // A file of a few megabytes, as users with many keys have, is read whole
    // and saved with the user's values.
    Fixture g;
    // The [MAIN] section is placed after 3 MiB of other lines, so RowHeight 33 is seen only if the
    // whole file is read.
    QByteArray large = "[JUNK]\r\n";
    while (large.size() < 3 * 1024 * 1024)
        large.append(line);
    g.dir.write("Varnello.ini", large + "[MAIN]\r\nRowHeight=33\r\n");
    EXPECT_TRUE(LoadSettingsFromIni(g.s, g.ap, g.ctx));
    EXPECT_EQ(g.s.List.RowHeight, 33);
    // The test folder exists, so LastDir is a value the save writes and a later load would accept.
    g.s.LastDir = g.dir.path();
    ASSERT_TRUE(SaveSettingsToIni(g.s, g.ap, std::nullopt, nullptr));
    TIniFile saved;
    ASSERT_TRUE(saved.LoadFromFile(g.ap.IniName));
    EXPECT_EQ(saved.ReadString("MAIN", "RowHeight", ""), "33");
    EXPECT_EQ(saved.ReadString("MAIN", "LastDir", ""), g.dir.path());
    // The save keeps the large foreign section along with the user's own values.
    EXPECT_TRUE(saved.ValueExists("JUNK", "SomeKeyThatNobodyReads"));
}

TEST(SettingsFile, FailedSaveLeavesTheOldFileWhole)
{
    Fixture f;
    const QByteArray before = "[MAIN]\r\nLeft=5\r\nCustom=1\r\n";
    f.dir.write("Varnello.ini", before);
    {
        // The guard leaves the folder read-only only inside this block. The checks after the block
        // therefore run on a folder that is writable again.
        testenv::ReadOnlyFolder readOnly(f.dir.path());
        TESTENV_REQUIRE_GUARD(readOnly);
        f.s.Window.Left = 400;
        EXPECT_FALSE(SaveSettingsToIni(f.s, f.ap, QString("Carbon"), nullptr));
    }
    EXPECT_EQ(ReadAll(f.ap.IniName), before);
    // The only file in the folder is the settings file, so the failed save left no other file
    // behind.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"Varnello.ini"});
}

TEST(SettingsFile, SavesOnAFullDiskKeepTheOldFilesWhole)
{
    // Settings, directory list and last-session profile each replace their
    // file as a whole; on a full disk the replacement fails and the old file
    // stays byte for byte, with no temporary file left beside it.
    Fixture f;
    const QString disk = f.dir.file("disk");
    // A small disk of 256 KiB. The test is skipped with the reason given when one cannot be set up
    // here.
    testenv::SmallDisk small(disk, 256 * 1024);
    if (!small.ok())
        GTEST_SKIP() << qPrintable(small.why());
    // The settings file, the directory list and the profile all go onto the small disk, so each
    // save below meets the full disk.
    f.ap.IniName = disk + "/Varnello.ini";
    f.ap.DataDir = disk;
    f.ap.ListFile_Directories = disk + "/directories.ini";
    const QString profile = disk + "/__Last.ini";
    // What was saved before the disk filled up.
    f.s.List.RowHeight = 33;
    f.ap.ArrListOutputDirectories = {{true, "/music/"}};
    ASSERT_TRUE(SaveSettingsToIni(f.s, f.ap, std::nullopt, nullptr));
    ASSERT_TRUE(SaveListFiles(f.ap));
    ASSERT_TRUE(SaveProfile(profile, f.s.Encoder, "last"));
    const QStringList names{"Varnello.ini", "directories.ini", "__Last.ini"};
    QList<QByteArray> before;
    for (const QString& n : names)
        before << ReadAll(disk + "/" + n);

    ASSERT_GT(small.Fill(), 0);
    f.s.List.RowHeight = 40;
    // Values of 4000 characters make each new file larger than the old one, so a replacement needs
    // free space the disk no longer has.
    f.s.LastDir = QString(4000, u'x');
    f.ap.ArrListOutputDirectories.append({true, "/" + QString(4000, u'y') + "/"});
    EXPECT_FALSE(SaveSettingsToIni(f.s, f.ap, std::nullopt, nullptr));
    EXPECT_FALSE(SaveListFiles(f.ap));
    EXPECT_FALSE(SaveProfile(profile, f.s.Encoder, "last"));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(ReadAll(disk + "/" + names[i]), before[i]) << qPrintable(names[i]);
    // Sorting by QDir::Name puts Varnello.ini before __Last.ini and directories.ini, because 'V'
    // comes before '_' and '_' comes before 'd'. Apart from the three files, the listing expects
    // only filler.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files, QDir::Name),
              (QStringList{"Varnello.ini", "__Last.ini", "directories.ini", "filler"}));
}

TEST(SettingsFile, SaveIntoMissingFolderFailsQuietly)
{
    Fixture f;
    // Three folder levels below the temporary folder do not exist. The save must fail and must not
    // create any of them.
    f.ap.IniName = f.dir.file("no/such/dir/Varnello.ini");
    EXPECT_FALSE(SaveSettingsToIni(f.s, f.ap, std::nullopt, nullptr));
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("no")));
}

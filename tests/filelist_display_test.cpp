// How the file list shows its rows: the texts made from an analysis, the
// display texts of number cells, captions and column commands, the persisted
// column form, colours and fonts, footer totals, command availability and the
// audio track selector.
#include "filelist/columns.h"
#include "filelist/filelistops.h"

#include "appcore/appcontext.h"
#include "media/analysis.h"
#include "testenv.h"

#include <QSet>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <optional>

using namespace varnello;

namespace {

// The MediaInfo library path that AudioTrackItems below passes to AnalyzeMediaFile, together with
// ffmpeg found on the path.
const QString kMediaInfoLib = QStringLiteral("/usr/lib/x86_64-linux-gnu/libmediainfo.so.0");

TEST(FileListDisplay, RowTextsFromAnAnalysis)
{
    // TAppStrings supplies the fixed words, such as "Channels", that the summaries use.
    TAppStrings S;
    struct AudioCase {
        const char* codec;
        const char* profile;
        int bitrate;
        const char* mode;
        int channels;
        const char* codecText;
        const char* summary;
    };
    // Each case pairs stream facts with the expected codec text and summary. "MPEG Audio" with
    // "Layer 3", or with "(MP3)", becomes "MP3". A bracketed long name and its trailing blank are
    // cut, leaving "WMA". Layer 2 keeps the full codec name. A zero bitrate, an empty mode or zero
    // channels drop their part of the summary. Thousands are grouped with a space, so 1411 becomes
    // "1 411".
    const AudioCase audio[] = {
        {"MPEG Audio - Version 1", "Layer 3", 128, "CBR", 2, "MP3", "MP3, 128 kbit/s CBR, Channels: 2"},
        {"MPEG Audio - Version 1", "Layer 2", 192, "", 2, "MPEG Audio - Version 1",
         "MPEG Audio - Version 1, 192 kbit/s, Channels: 2"},
        {"MPEG Audio (MP3)", "", 1411, "", 0, "MP3", "MP3, 1 411 kbit/s"},
        {"WMA (Windows Media Audio) ", "", 0, "VBR", 6, "WMA", "WMA, Channels: 6"},
        {"", "", 64, "", 1, "", "64 kbit/s, Channels: 1"},
        {"", "", 0, "", 0, "", ""},
    };
    for (const AudioCase& c : audio) {
        SCOPED_TRACE(c.codec);
        TAudioStreamInfo A;
        A.Codec = c.codec;
        A.Profile = c.profile;
        A.Bitrate = c.bitrate;
        A.BitrateMode = c.mode;
        // Channels is a uint8_t field, so the int from the table is narrowed explicitly.
        A.Channels = static_cast<uint8_t>(c.channels);
        EXPECT_EQ(AudioCodecText(A), c.codecText);
        EXPECT_EQ(AudioSummaryText(A, S), c.summary);
    }

    struct VideoCase {
        const char* codec;
        int bitrate;
        int width, height;
        const char* summary;
    };
    // A bitrate at or below zero, or a zero height, drops that part of the video summary. An empty
    // codec still leaves the ", " before the frame size, as the third case shows.
    const VideoCase video[] = {
        {"MPEG-4 Visual", 1500, 1920, 1080, "MPEG-4 Visual, 1 500 kbit/s, 1 920 x 1 080"},
        {"AVC", -5, 640, 0, "AVC"},
        {"", 0, 320, 240, ", 320 x 240"},
    };
    for (const VideoCase& c : video) {
        TVideoFileInfo Info;
        // Only the first video stream is filled in, and the stream count is set to match it.
        Info.NumberOfVideoStreams = 1;
        Info.VideoStreams[0].Codec = c.codec;
        Info.VideoStreams[0].Bitrate = c.bitrate;
        Info.VideoStreams[0].Width = static_cast<uint16_t>(c.width);
        Info.VideoStreams[0].Height = static_cast<uint16_t>(c.height);
        EXPECT_EQ(VideoSummaryText(Info), c.summary);
    }

    TTagRec tags;
    tags.TrackNo = "3";
    // The track number is shown alone until a track count is set, then as "number / count".
    // Without a number nothing is shown, even when a count is set.
    EXPECT_EQ(TagTrackNoText(tags), "3");
    tags.TrackCount = "12";
    EXPECT_EQ(TagTrackNoText(tags), "3 / 12");
    tags.TrackNo.clear();
    EXPECT_EQ(TagTrackNoText(tags), "");

    // Chapter shares: halves go to the even neighbour; no estimate without facts.
    EXPECT_EQ(ChapterSizeEstimate(4000, 1000, 10), 2); // 2.5
    EXPECT_EQ(ChapterSizeEstimate(4000, 3000, 10), 8); // 7.5
    EXPECT_EQ(ChapterSizeEstimate(3000, 1000, 1000), 333);
    // There is no estimate (0) when the first argument is zero, when the second equals the first,
    // or when the second or third is negative.
    EXPECT_EQ(ChapterSizeEstimate(0, 1000, 1000), 0);
    EXPECT_EQ(ChapterSizeEstimate(1000, 1000, 1000), 0);
    EXPECT_EQ(ChapterSizeEstimate(1000, -1, 1000), 0);
    EXPECT_EQ(ChapterSizeEstimate(1000, 500, -1), 0);
}

TEST(FileListDisplay, NumberCellTexts)
{
    TAppStrings S;
    struct Case {
        TFileListColumn col;
        double value;
        const char* text;
    };
    // Sizes, durations, bitrates and the menu flag show empty for zero, and a size of -1 is empty
    // too. colNo shows 0 as "0", and colChapterStart shows 0 as "00:00:00"; only -1 blanks a
    // chapter time or number. Sizes use binary units with two decimals and stop at GiB, so 5 TiB
    // reads "5120.00 GiB". Durations are milliseconds shown as hh:mm:ss: 3723400.4 ms is 3723 s,
    // which is 01:02:03.
    const Case cases[] = {
        {colNo, 1234, "1 234"},
        {colNo, 0, "0"},
        {colSize, 0, ""},
        {colSize, -1, ""},
        {colSize, 1536, "1.50 KiB"},
        {colAudioStreamSize, 5 * 1024.0 * 1024 * 1024 * 1024, "5120.00 GiB"},
        {colDuration, 0, ""},
        {colDuration, 3723400.4, "01:02:03"},
        {colDuration, 1500, "00:00:02"},
        {colChapterStart, -1, ""},
        {colChapterStart, 0, "00:00:00"},
        {colChapterEnd, 61000, "00:01:01"},
        {colMenu, 0, ""},
        {colMenu, 1, "Yes"},
        {colChapterCount, 3, "3"},
        {colChapterNo, -1, ""},
        {colAudioBitrate, 0, ""},
        {colAudioBitrate, 128, "128"},
        {colAudioChannels, 6, "6"},
        {colAudioSampling, 44100, "44 100"},
    };
    for (const Case& c : cases) {
        // The trace names the column and the value, so a failing case in the loop can be told
        // apart.
        SCOPED_TRACE(ColumnName(c.col).toStdString() + " " + std::to_string(c.value));
        EXPECT_EQ(NumberCellDrawText(c.col, c.value, S), c.text);
    }
    // From the cell text: a text of the wrong kind is shown as it is.
    EXPECT_EQ(NumberCellDrawText(colSize, QString("2048"), S), "2.00 KiB");
    EXPECT_EQ(NumberCellDrawText(colSize, QString("12.5"), S), "12.5");
    EXPECT_EQ(NumberCellDrawText(colAudioBitrate, QString("abc"), S), "abc");
    EXPECT_EQ(NumberCellDrawText(colDuration, QString("2500.6"), S), "00:00:03");
    EXPECT_EQ(NumberCellDrawText(colChapterStart, QString("-1"), S), "");
    EXPECT_EQ(NumberCellDrawText(colNo, QString(""), S), "");
}

TEST(FileListDisplay, RowWithoutAnalysisShowsOnlyItsSize)
{
    TAppContext ctx;
    testenv::TempDir tmp;
    TFileListModel m(ctx);
    // The file is added checked and without analysis, so only the cells known from the file system
    // are filled.
    m.AddToList(tmp.write("a.avi", QByteArray(2048, 'a')), true);
    ASSERT_EQ(m.RowCount(), 1);
    // Reads the display text of row 0 in the given column through the Qt model interface.
    auto shown = [&](TFileListColumn c) { return m.data(m.index(0, c)).toString(); };
    EXPECT_EQ(shown(colSize), "2.00 KiB");
    EXPECT_EQ(shown(colDuration), "");
    EXPECT_EQ(shown(colAudioBitrate), "");
    EXPECT_EQ(shown(colAudioChannels), "");
    EXPECT_EQ(shown(colChapterStart), "");
    EXPECT_EQ(shown(colChapterEnd), "");
    EXPECT_EQ(shown(colNo), "1");
    EXPECT_EQ(shown(colFileName), "a.avi");
    // The check mark lives in colActive under Qt::CheckStateRole, and setData there changes the
    // row's checked state.
    EXPECT_EQ(m.data(m.index(0, colActive), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_TRUE(m.setData(m.index(0, colActive), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(m.IsChecked(0));
    // The header text carries the unit, unlike the caption of the column command.
    EXPECT_EQ(m.headerData(colAudioBitrate, Qt::Horizontal).toString(), "Audio bitrate [kbit/s]");

    // A click on the icon opens the file only when asked for and while it exists.
    EXPECT_TRUE(FileToOpenAfterIconClick(m, ctx.AppParams, colIcon, 0).isEmpty());
    ctx.AppParams.OpenFileAfterIconClick = true;
    EXPECT_EQ(FileToOpenAfterIconClick(m, ctx.AppParams, colIcon, 0), tmp.file("a.avi"));
    // Only the icon column opens a file, and row 1 does not exist, so both calls give an empty
    // name.
    EXPECT_TRUE(FileToOpenAfterIconClick(m, ctx.AppParams, colFileName, 0).isEmpty());
    EXPECT_TRUE(FileToOpenAfterIconClick(m, ctx.AppParams, colIcon, 1).isEmpty());
    // A file in the root folder keeps one delimiter.
    m.SetCell(0, colDirectory, "/");
    EXPECT_EQ(m.GetNgFullFileName(0), "/a.avi");
    EXPECT_TRUE(FileToOpenAfterIconClick(m, ctx.AppParams, colIcon, 0).isEmpty());
}

TEST(FileListDisplay, ColumnTableAndCommands)
{
    TAppStrings S;
    // One column table: the settings file's appearance, in the model's order.
    const std::vector<TColumnInfo> cols = DefaultListColumns();
    ASSERT_EQ(int(cols.size()), int(colCount));
    for (int c = 0; c < colCount; ++c) {
        const auto col = static_cast<TFileListColumn>(c);
        EXPECT_EQ(cols[c].Name, ColumnName(col));
        // ColumnByName reverses ColumnName for every column, and an unknown name gives an empty
        // optional.
        EXPECT_EQ(ColumnByName(cols[c].Name), col);
        // A column is internal exactly when its tag is kColumnTagInternal.
        EXPECT_EQ(cols[c].Tag == kColumnTagInternal, IsInternalColumn(col));
    }
    EXPECT_FALSE(ColumnByName("colNothing").has_value());

    struct Caption {
        TFileListColumn col;
        const char* header;
        const char* command;
    };
    // Header captions and command captions differ. colActive and colStatusInt have neither, and
    // colIcon has only a command caption. The file and directory headers start with a blank, and
    // units in brackets appear only in headers.
    const Caption captions[] = {
        {colNo, "No", "No"},
        {colActive, "", ""},
        {colIcon, "", "Icon"},
        {colFileName, " File", "File"},
        {colDirectory, " Directory", "Directory"},
        {colAudioBitrate, "Audio bitrate [kbit/s]", "Audio bitrate"},
        {colAudioSampling, "Sampling [Hz]", "Sampling"},
        {colTagTrackNo, "Track No", "Track No"},
        {colStatusInt, "", ""},
    };
    for (const Caption& c : captions) {
        EXPECT_EQ(ColumnCaption(c.col, S), c.header) << c.header;
        EXPECT_EQ(ColumnVisibilityActionCaption(c.col, S), c.command) << c.command;
    }

    const auto& actions = ColumnVisibilityActions();
    // There are 29 commands with no repeated name or column. Internal columns and colActive have
    // no command, and every command has a caption.
    ASSERT_EQ(actions.size(), 29u);
    QSet<QString> names;
    QSet<int> columns;
    for (const auto& a : actions) {
        names.insert(a.Name);
        columns.insert(a.Column);
        EXPECT_FALSE(IsInternalColumn(a.Column));
        EXPECT_NE(a.Column, colActive);
        EXPECT_FALSE(ColumnVisibilityActionCaption(a.Column, S).isEmpty());
    }
    EXPECT_EQ(names.size(), 29);
    EXPECT_EQ(columns.size(), 29);
    EXPECT_EQ(actions.front().Name, "actColNoVisible");
    EXPECT_TRUE(names.contains("actColTagArtistVisible"));

    std::vector<TColumnInfo> shown = cols;
    // InitColVisibleActions gives one check state per command, in command order, taken from the
    // columns' Visible flags. Index 0 is colNo; index 2 is colFullFileName, which is hidden by
    // default.
    std::vector<bool> checks = InitColVisibleActions(shown);
    EXPECT_TRUE(checks[0]);  // No
    EXPECT_FALSE(checks[2]); // Full file name
    // ToggleColumnVisible flips the column and returns its new visibility. colFullFileName becomes
    // shown (true), while colFileType, shown before, becomes hidden (false).
    EXPECT_TRUE(ToggleColumnVisible(shown, colFullFileName));
    EXPECT_TRUE(InitColVisibleActions(shown)[2]);
    EXPECT_FALSE(ToggleColumnVisible(shown, colFileType));
    TColumnInfo info;
    // ngGetColumnInfo finds the column by its id and fills info. colFileName defaults to width 220
    // at position 4.
    ASSERT_TRUE(ngGetColumnInfo(shown, colFileName, info));
    EXPECT_EQ(info.Width, 220);
    EXPECT_EQ(info.Position, 4);

    // Sizes and years are centred, and directories are left-aligned and vertically centred.
    EXPECT_EQ(ColumnAlignment(colSize), Qt::AlignCenter);
    EXPECT_EQ(ColumnAlignment(colTagYear), Qt::AlignCenter);
    EXPECT_EQ(ColumnAlignment(colDirectory), Qt::AlignLeft | Qt::AlignVCenter);
}

TEST(FileListDisplay, PersistedColumnForm)
{
    struct Case {
        const char* text;
        bool ok;
        int pos, width;
        bool visible;
    };
    // The form is "position,width,visible", with blanks allowed around each number and 0 or 1 for
    // visibility. A missing or extra field, a non-number or an empty text fails the parse. A
    // failed parse leaves the column as it was, here 9, 99 and shown.
    const Case cases[] = {
        {"3, 150 ,0", true, 3, 150, false}, {"4,220,1", true, 4, 220, true}, {"3,150", false, 9, 99, true},
        {"3,x,1", false, 9, 99, true},      {"1,2,3,4", false, 9, 99, true}, {"", false, 9, 99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TColumnInfo col;
        // Preset values that a failed parse must leave untouched.
        col.Position = 9;
        col.Width = 99;
        col.Visible = true;
        EXPECT_EQ(ngTryIniStrToColumnInfo(c.text, col), c.ok);
        EXPECT_EQ(col.Position, c.pos);
        EXPECT_EQ(col.Width, c.width);
        EXPECT_EQ(col.Visible, c.visible);
    }
    // Visible is left at its default, which the expected text shows as the trailing 1.
    TColumnInfo col;
    col.Position = 4;
    col.Width = 220;
    EXPECT_EQ(ColumnInfoToIniStr(col), "4,220,1");
}

TEST(FileListDisplay, CellColoursAndFonts)
{
    struct Case {
        bool selected, checked, active;
        int selectedRows;
        bool dark;
        TCellBackground bg;
        int darken;
    };
    // A selected row gets the plain selection colour when one row is selected in an active list.
    // It gets the multi-selection colour when several rows are selected, and the
    // inactive-selection colour when the list is not active. The darkening is 10 percent for the
    // light multi-selection and 26 for both dark cases. Unselected rows use the unchecked-row
    // colour when unchecked, and otherwise the plain grid.
    const Case cases[] = {
        {true, true, true, 1, false, cbSelection, 0},      {true, false, true, 3, false, cbMultiSelection, 10},
        {true, true, true, 2, true, cbMultiSelection, 26}, {true, true, false, 1, true, cbInactiveSelection, 26},
        {false, false, true, 1, false, cbUncheckedRow, 0}, {false, true, false, 0, false, cbGrid, 0},
    };
    for (const Case& c : cases) {
        const TCellColoring got = ngCellColoring(c.selected, c.checked, c.active, c.selectedRows, c.dark);
        EXPECT_EQ(got.Background, c.bg);
        EXPECT_EQ(got.DarkenPercent, c.darken);
    }
    TListColors colors;
    colors.MultiSelection = RgbToColor(200, 100, 50);
    // Each channel keeps 90 percent of its value, so 200, 100 and 50 become 180, 90 and 45.
    EXPECT_EQ(CellBackgroundColor({cbMultiSelection, 10}, colors), RgbToColor(180, 90, 45));
    EXPECT_EQ(CellBackgroundColor({cbUncheckedRow, 0}, colors), colors.UncheckedRow);
    // No colour is returned for the grid background.
    EXPECT_FALSE(CellBackgroundColor({cbGrid, 0}, colors).has_value());

    // Unchecking a row turns its text grey at once; chapter rows lose the bold.
    EXPECT_EQ(ngCellFormating(colSize, false, false, false, true).TextColor, tcGrey);
    EXPECT_EQ(ngCellFormating(colSize, false, false, false, false).TextColor, tcInactiveCaption);
    EXPECT_EQ(ngCellFormating(colSize, false, true, false, false).TextColor, tcGridFont);
    // Bold applies to the file name columns when the third argument is set, and the fourth
    // argument removes it. The directory column stays plain.
    EXPECT_TRUE(ngCellFormating(colFileName, false, true, false, false).Bold);
    EXPECT_TRUE(ngCellFormating(colFullFileName, true, true, false, false).Bold);
    EXPECT_FALSE(ngCellFormating(colFileName, false, true, true, false).Bold);
    EXPECT_FALSE(ngCellFormating(colDirectory, false, true, false, false).Bold);
    // tcGrey resolves to a fixed grey of 130, 130, 130.
    EXPECT_EQ(CellTextColor(tcGrey, 0, colors), RgbToColor(130, 130, 130));
}

TEST(FileListDisplay, FooterTotals)
{
    TAppContext ctx;
    testenv::TempDir tmp;
    TFileListModel m(ctx);
    for (int i = 0; i < 3; ++i)
        m.AddToList(tmp.write(QString("f%1.avi").arg(i), QByteArray(1024, 'x')), false);
    // No row checked: the counts, nothing else.
    TFooterTexts f = CalcFooter(m, ctx.Strings);
    EXPECT_EQ(f[colNo], "3");
    EXPECT_EQ(f[colActive], "0");
    for (TFileListColumn c : {colSize, colDuration, colAudioBitrate, colAudioStreamSize})
        EXPECT_TRUE(f[c].isEmpty());

    m.SetCell(0, colDuration, 1500.4);
    m.SetCell(1, colDuration, 1000.2);
    m.SetCell(0, colAudioBitrate, 128);
    // A zero bitrate counts as missing, so the mean is (128 + 193) / 2 = 160.5. It is shown with
    // two decimals, after "AVG" and two blanks.
    m.SetCell(1, colAudioBitrate, 0); // not counted in the mean
    m.SetCell(2, colAudioBitrate, 193);
    m.SetCell(0, colAudioStreamSize, 2048);
    // A size of -1 counts as unknown and is left out, so the stream total is 2048 bytes.
    m.SetCell(1, colAudioStreamSize, -1);
    m.actCheckAll();
    f = CalcFooter(m, ctx.Strings);
    EXPECT_EQ(f[colActive], "3");
    // Three 1024-byte files total 3 KiB, and 1500.4 + 1000.2 = 2500.6 ms rounds to 00:00:03.
    EXPECT_EQ(f[colSize], "3.00 KiB");
    EXPECT_EQ(f[colDuration], "00:00:03");
    EXPECT_EQ(f[colAudioStreamSize], "2.00 KiB");
    EXPECT_EQ(f[colAudioBitrate], "AVG  160.50");

    m.actClearFileList();
    // An empty list leaves every footer text empty, the counts included.
    for (const QString& t : CalcFooter(m, ctx.Strings))
        EXPECT_TRUE(t.isEmpty());
}

TEST(FileListDisplay, CommandAvailability)
{
    struct Case {
        // Each case gives the grid counts and the seven expected flags, in the order named beside
        // the field.
        TGridInfo gi;
        std::vector<bool> expected; // save, convert, checkAll, uncheckAll, checkSel, uncheckSel, explore
    };
    // With no rows nothing is enabled. With rows but none checked, saving and checking all are
    // enabled. Once rows are checked, converting is enabled. Exploring the directory is enabled in
    // the last two cases only.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, {false, false, false, false, false, false, false}},
        {{3, 0, 3, 0, 0, 0}, {true, false, true, false, false, false, false}},
        {{3, 3, 0, 1, 1, 0}, {true, true, false, true, false, true, true}},
        {{3, 1, 2, 2, 1, 1}, {true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        // The checked count is also passed again as a separate argument.
        const TListActionState a = ListActionAvailability(c.gi, c.gi.CheckedCount);
        const std::vector<bool> got{a.actSaveFileList,  a.actConvert,         a.actCheckAll,        a.actUncheckAll,
                                    a.actCheckSelected, a.actUncheckSelected, a.actExploreDirectory};
        EXPECT_EQ(got, c.expected) << c.gi.RowCount << " " << c.gi.CheckedCount;
        // Four more commands have no cases of their own. Removing checked rows and saving the
        // batch follow conversion; playing and clearing follow saving the list.
        EXPECT_EQ(a.actRemoveChecked, a.actConvert);
        EXPECT_EQ(a.actSaveBAT, a.actConvert);
        EXPECT_EQ(a.actPlay, a.actSaveFileList);
        EXPECT_EQ(a.actClearFileList, a.actSaveFileList);
    }
    TAppStrings S;
    // The ampersand marks the keyboard accelerator of the Qt caption, and the directory is quoted.
    EXPECT_EQ(ExploreDirectoryCaption(S, "/home/me/films"), "&Open directory \"/home/me/films\"");
}

TEST(FileListDisplay, ReadyStatusFollowsTheLanguage)
{
    TAppContext ctx;
    testenv::TempDir tmp;
    TFileListModel m(ctx);
    for (int i = 0; i < 3; ++i)
        m.AddToList(tmp.write(QString("r%1.avi").arg(i), "x"), true);
    ASSERT_EQ(m.Text(0, colStatus), "Ready");
    // Row 1 gets a status other than "Ready", which the retranslation must keep.
    m.SetStatus(1, "OK (00:00:02)");
    // Only cells whose status equals the old word are replaced with the new one.
    RetranslateReadyStatus(m, "Ready", "Bereit");
    EXPECT_EQ(m.Text(0, colStatus), "Bereit");
    EXPECT_EQ(m.Text(1, colStatus), "OK (00:00:02)");
    EXPECT_EQ(m.Text(2, colStatus), "Bereit");
}

TEST(FileListDisplay, AudioTrackItems)
{
    TAppStrings S;
    TVideoFileInfo Info;
    // With no streams the list holds only the automatic item.
    EXPECT_EQ(AudioTrackItems(Info, S), QStringList({"Auto (first audio track)"}));
    Info.NumberOfAudioStreams = 2;
    Info.AudioStreams[0].Codec = "MPEG Audio (MP3)";
    Info.AudioStreams[0].Bitrate = 128;
    Info.AudioStreams[0].Channels = 2;
    Info.AudioStreams[1].Codec = "AC-3";
    Info.AudioStreams[1].Bitrate = 0;
    Info.AudioStreams[1].Channels = 6;
    Info.AudioStreams[1].Language = "ger";
    // Streams are numbered from 1 after the automatic item. A zero bitrate is left out, the codec
    // is shortened as by AudioCodecText, and an empty language shows "(undefined)".
    EXPECT_EQ(AudioTrackItems(Info, S),
              QStringList({"Auto (first audio track)", "1: MP3 - 128 kbit/s - Channels: 2 - Language: (undefined)",
                           "2: AC-3 - Channels: 6 - Language: ger"}));
    // A stored index is kept only while it is below the item count. An index past the end, or a
    // negative one, falls back to 0, the automatic item.
    EXPECT_EQ(RestoredAudioTrackIndex(2, 3), 2);
    EXPECT_EQ(RestoredAudioTrackIndex(3, 2), 0);
    EXPECT_EQ(RestoredAudioTrackIndex(-1, 2), 0);

    // The choice keeps the second stream while the next file has one, and
    // falls back to the automatic item for a file with a single stream.
    TComboBoxState choice;
    choice.Items = QStringList{"Auto (first audio track)"};
    choice.SetItemIndex(0);
    // Refilling from a file with two streams gives three items.
    UpdateAudioTrackChoice(choice, Info, S);
    ASSERT_EQ(choice.Count(), 3);
    choice.SetItemIndex(2);
    // With the same items, index 2 is kept.
    UpdateAudioTrackChoice(choice, Info, S);
    EXPECT_EQ(choice.ItemIndex, 2);
    TVideoFileInfo single = Info;
    single.NumberOfAudioStreams = 1;
    // With one stream there are only two items, so index 2 no longer exists and the choice returns
    // to the automatic item.
    UpdateAudioTrackChoice(choice, single, S);
    EXPECT_EQ(choice.Items.size(), 2);
    EXPECT_EQ(choice.ItemIndex, 0);

    // On a real file with two audio streams.
    TAppContext ctx;
    TVideoFileInfo real;
    // The shared MP4 with two audio tracks is analysed with ffmpeg from the path and the MediaInfo
    // library. Its language codes come out as language names.
    AnalyzeMediaFile(real, testenv::SharedMedia("mp4_two_audio"), testenv::ToolOnPath("ffmpeg"), kMediaInfoLib,
                     ConsoleToolReader(ctx.Process));
    const QStringList items = AudioTrackItems(real, S);
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[1].startsWith("1: ")) << items[1].toStdString();
    EXPECT_TRUE(items[1].endsWith("Language: English")) << items[1].toStdString();
    EXPECT_TRUE(items[2].endsWith("Language: German")) << items[2].toStdString();
}

// Moving through the list: each file selected again shows the track chosen
// for it, whatever the files between had; a file nothing was chosen for takes
// over the choice shown before it, where it has that stream.
TEST(FileListDisplay, AudioTrackChoicePerFile)
{
    // The object holds one remembered choice per exact file name.
    TAudioTrackChoices choices;
    TAudioTrackChoice shown; // what the selector shows
    const struct {
        const char* file;
        int items;                             // the automatic item and one per stream
        std::optional<TAudioTrackChoice> pick; // what the user then chooses
        TAudioTrackChoice expected;            // shown when selected, before the pick
    } steps[] = {
        {"/v/two.mkv", 3, TAudioTrackChoice{2, false}, {0, false}},
        {"/v/one.avi", 2, std::nullopt, {0, false}}, // no second stream here
        {"/v/two.mkv", 3, std::nullopt, {2, false}}, // its own choice is back
        {"/v/three.mkv", 4, std::nullopt, {2, false}}, // carried over
        {"/v/one.avi", 2, TAudioTrackChoice{0, true}, {0, false}},
        {"/v/two.mkv", 3, std::nullopt, {2, false}},
        {"/v/one.avi", 2, std::nullopt, {0, true}},
        {"/v/Two.mkv", 3, std::nullopt, {0, true}}, // another file: names compare exactly
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.file);
        // ChoiceFor returns the file's remembered choice when it has one. Otherwise it returns the
        // shown choice when that index fits the item count, and otherwise the default. So step
        // two, with two items, cannot show index 2 and gets {0, false}, while the four-item file
        // in step four takes index 2 over.
        shown = choices.ChoiceFor(step.file, shown, step.items);
        EXPECT_EQ(shown, step.expected);
        if (step.pick) {
            shown = *step.pick;
            // The test remembers only the user's explicit picks.
            choices.Remember(step.file, shown);
        }
    }
    // A file that left the list leaves its choice behind.
    choices.KeepOnly([](const QString& file) { return file != "/v/two.mkv"; });
    EXPECT_EQ(choices.ChoiceFor("/v/two.mkv", {}, 3), TAudioTrackChoice{});
    EXPECT_EQ(choices.ChoiceFor("/v/one.avi", {}, 2), (TAudioTrackChoice{0, true}));
}

// A list shown for the first time fits the window: the widest columns give
// way first and none below its caption while that is possible.
TEST(FileListDisplay, ColumnWidthsFitTheRoomGiven)
{
    const struct {
        const char* what;
        std::vector<int> widths, minimums;
        int available;
        std::vector<int> fitted;
    } cases[] = {
        {"fits as it is", {100, 50}, {40, 40}, 150, {100, 50}},
        {"the widest gives way", {220, 180, 70}, {60, 60, 60}, 400, {165, 165, 70}},
        {"down to its minimum", {220, 40, 70}, {200, 40, 10}, 260, {200, 40, 20}},
        {"a minimum above the width", {30, 300}, {80, 50}, 200, {30, 170}},
        // Then all in proportion to their widths; a narrow column keeps what
        // it needs least.
        {"minimums do not fit: in proportion", {200, 100}, {100, 50}, 75, {43, kNarrowColumnWidth}},
        {"in proportion, a small minimum", {300, 100}, {200, 10}, 200, {150, 50}},
        {"never below the floor", {200, 100}, {100, 4}, 40, {32, kMinFittedColumnWidth}},
        {"no room", {200}, {10}, -5, {kMinFittedColumnWidth}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> fitted = FitColumnWidths(c.widths, c.minimums, c.available);
        EXPECT_EQ(fitted, c.fitted);
        // When a column ends at the floor, the result may exceed the room, so the sum is checked
        // only in the other cases. A negative room counts as zero.
        if (c.fitted.front() != kMinFittedColumnWidth && c.fitted.back() != kMinFittedColumnWidth) {
            int sum = 0;
            for (int w : fitted)
                sum += w;
            EXPECT_LE(sum, std::max(c.available, 0));
        }
    }

    // Changing the width, visibility or position of one column, here index 4, makes the layout
    // differ from the default.
    std::vector<TColumnInfo> columns = DefaultListColumns();
    EXPECT_TRUE(IsDefaultColumnLayout(columns));
    for (const auto& change : std::vector<std::function<void(TColumnInfo&)>>{
             [](TColumnInfo& c) { c.Width += 1; }, [](TColumnInfo& c) { c.Visible = !c.Visible; },
             [](TColumnInfo& c) { c.Position += 1; }}) {
        std::vector<TColumnInfo> arranged = columns;
        change(arranged[4]);
        EXPECT_FALSE(IsDefaultColumnLayout(arranged));
    }
}

} // namespace

// The main window's enable rules, one table row per situation.
#include "appcore/controlrules.h"

#include <gtest/gtest.h>

using namespace varnello;

namespace {

struct RuleCase {
    const char* Name;
    TControlRuleInput In;
    bool Convert, CheckAll, UncheckAll, CheckSelected, UncheckSelected;
    bool CustomOutDir, Bitrate, BitrateMode, Presets, Sampling, TagSettings, TagFields, TrackNo, Paste, TagPanel;
};

// Builds grid counts from the total and checked rows. The unchecked count is derived as rows minus
// checked, and the selected count is the sum of the two selected counts. For example, Grid(3, 1,
// 1, 1) gives 3 rows, 1 checked, 2 unchecked and 2 selected. Callers keep checked within rows and
// each selected count within its checked or unchecked total.
TGridInfo Grid(int rows, int checked, int selChecked = 0, int selUnchecked = 0)
{
    TGridInfo g;
    g.RowCount = rows;
    g.CheckedCount = checked;
    g.UncheckedCount = rows - checked;
    g.SelectedCheckedCount = selChecked;
    g.SelectedUncheckedCount = selUnchecked;
    g.SelectedCount = selChecked + selUnchecked;
    return g;
}

// Sets only these fields, so everything else stays at the TControlRuleInput defaults, including
// both time check boxes. By default the output-folder mode and tag mode are 0, auto-numbering is
// on and no tags are copied.
TControlRuleInput In(TGridInfo g, int format, int mode, int outDir = 0, int tagMode = 0, bool autoNo = true,
                     bool copied = false)
{
    TControlRuleInput in;
    in.Grid = g;
    in.OutputFormat = format;
    in.BitrateMode = mode;
    in.OutDirMode = outDir;
    in.TagMode = tagMode;
    in.TagAutoNumbering = autoNo;
    in.TagsCopied = copied;
    return in;
}

// clang-format off
const RuleCase kCases[] = {
    // name                      input                                   conv  chkA  unchA chkS  unchS  cust  brate bmode prst  samp  tagS  tagF  trNo  paste panel
    {"empty list, MP3 CBR",      In(Grid(0, 0), 0, 0),                   false,false,false,false,false, false,true, true, false,true, true, false,false,false,true},
    {"all checked, ABR",         In(Grid(3, 3, 1, 0), 0, 1),             true, false,true, false,true,  false,true, true, false,true, true, false,false,false,true},
    {"none checked, preset",     In(Grid(2, 0, 0, 2), 0, 2),             false,true, false,true, false, false,false,true, true, true, true, false,false,false,true},
    {"some checked, custom dir", In(Grid(3, 1, 1, 1), 0, 0, 4),          true, true, true, true, true,  true, true, true, false,true, true, false,false,false,true},
    {"WAV hides the metadata",   In(Grid(1, 1), 1, 0, 0, 1),             true, false,true, false,false, false,false,false,false,true, false,false,false,false,false},
    {"extract: no sampling",     In(Grid(1, 1), 2, 0, 0, 1, false),      true, false,true, false,false, false,false,false,false,false,true, true, true, false,true},
    {"custom tags, copied",      In(Grid(1, 1), 0, 0, 0, 1, true, true), true, false,true, false,false, false,true, true, false,true, true, true, false,true, true},
    {"copy mode: no fields",     In(Grid(1, 1), 0, 0, 0, 0, false, true),true, false,true, false,false, false,true, true, false,true, true, false,false,false,true},
};
// clang-format on

TEST(ControlRules, Table)
{
    // SCOPED_TRACE adds the row's name to each failure below, so a broken expectation points at
    // its table row.
    for (const RuleCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const TControlRules r = InitControlsRules(c.In);
        EXPECT_EQ(r.List.actConvert, c.Convert);
        // The batch-file action has no column of its own; it is expected to follow the convert
        // flag.
        EXPECT_EQ(r.List.actSaveBAT, c.Convert);
        EXPECT_EQ(r.List.actCheckAll, c.CheckAll);
        EXPECT_EQ(r.List.actUncheckAll, c.UncheckAll);
        EXPECT_EQ(r.List.actCheckSelected, c.CheckSelected);
        EXPECT_EQ(r.List.actUncheckSelected, c.UncheckSelected);
        // Play is expected whenever the list has any row, whatever is checked or selected, so it
        // is derived from the input rather than stored per row.
        EXPECT_EQ(r.List.actPlay, c.In.Grid.RowCount > 0);
        EXPECT_EQ(r.CustomOutDir, c.CustomOutDir);
        EXPECT_EQ(r.AudioBitrate, c.Bitrate);
        EXPECT_EQ(r.BitrateMode, c.BitrateMode);
        EXPECT_EQ(r.Presets, c.Presets);
        EXPECT_EQ(r.SamplingChannelsVolume, c.Sampling);
        EXPECT_EQ(r.TagSettings, c.TagSettings);
        EXPECT_EQ(r.TagFields, c.TagFields);
        EXPECT_EQ(r.TagTrackNo, c.TrackNo);
        EXPECT_EQ(r.TagPaste, c.Paste);
        EXPECT_EQ(r.TagPanelVisible, c.TagPanel);
    }
}

TEST(ControlRules, TimeFieldsFollowTheirCheckBoxes)
{
    // Tries all four combinations of the two check boxes on an otherwise default input; each field
    // group should follow only its own box.
    for (bool start : {false, true})
        for (bool end : {false, true}) {
            TControlRuleInput in;
            in.TimeStartChecked = start;
            in.TimeEndChecked = end;
            const TControlRules r = InitControlsRules(in);
            EXPECT_EQ(r.TimeStartFields, start);
            EXPECT_EQ(r.TimeEndFields, end);
        }
    // The caption is the two parts joined by " - ".
    EXPECT_EQ(TagPanelCaption("Metadata", "Add custom metadata"), "Metadata - Add custom metadata");
}

// Each format shows its own controls; the MP3 ones stay for WAV and extract
// (disabled there). Opus takes no sampling choice; every encoding format takes
// channels and volume and has a metadata panel.
TEST(ControlRules, FormatControls)
{
    // Formats are plain indices. Index 2 drops both the sampling choice and channels/volume, while
    // index 4 drops only the sampling choice.
    const struct {
        int format;
        bool mp3, flac, opus, aac, vorbis, sampling, channels;
    } cases[] = {
        {0, true, false, false, false, false, true, true},   {1, true, false, false, false, false, true, true},
        {2, true, false, false, false, false, false, false}, {3, false, true, false, false, false, true, true},
        {4, false, false, true, false, false, false, true},  {5, false, false, false, true, false, true, true},
        {6, false, false, false, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // Every format is tried with one checked row and bitrate mode 0, so only the format varies
        // between cases.
        const TControlRules r = InitControlsRules(In(Grid(1, 1), c.format, 0));
        EXPECT_EQ(r.Mp3ControlsVisible, c.mp3);
        EXPECT_EQ(r.FlacControlsVisible, c.flac);
        EXPECT_EQ(r.OpusControlsVisible, c.opus);
        EXPECT_EQ(r.AacControlsVisible, c.aac);
        EXPECT_EQ(r.VorbisControlsVisible, c.vorbis);
        EXPECT_EQ(r.Sampling, c.sampling);
        EXPECT_EQ(r.SamplingChannelsVolume, c.channels);
        // The bitrate-mode choice is expected only for format 0.
        EXPECT_EQ(r.BitrateMode, c.format == 0);
        // Format 1 is the one format expected to hide the tag panel, which matches the "WAV hides
        // the metadata" row of the table.
        EXPECT_EQ(r.TagPanelVisible, c.format != 1);
    }
}

} // namespace

// "Explore..." in every output mode: a mode with a folder of its own opens
// it; beside each input, the selected row's folder (none selected: nothing).
TEST(ControlRules, ExploreOutDirWhereverTheOutputsHaveAFolder)
{
    // Mode 0 depends on the selection: two checked rows with nothing selected give false, and one
    // selected checked row gives true. Modes 1 to 4 give true even on an empty grid.
    const struct {
        int mode;
        TGridInfo grid;
        bool explore;
    } cases[] = {
        {0, Grid(2, 2), false}, {0, Grid(2, 2, 1), true}, {1, Grid(0, 0), true},
        {2, Grid(0, 0), true},  {3, Grid(1, 1), true},    {4, Grid(0, 0), true},
    };
    // Streaming the mode into the message names the failing case, because this loop has no
    // SCOPED_TRACE.
    for (const auto& c : cases)
        EXPECT_EQ(InitControlsRules(In(c.grid, 0, 0, c.mode)).ExploreOutDir, c.explore) << c.mode;
}

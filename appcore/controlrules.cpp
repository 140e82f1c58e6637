/*
 * Maps one snapshot of the list and settings state to the enable and visibility flags of the main
 * window's controls, reading nothing but its input; TagPanelCaption builds the metadata panel's
 * title from the panel name and the tag mode's text.
 */
#include "appcore/controlrules.h"

#include "settings/encodersettings.h"

namespace varnello {

TControlRules InitControlsRules(const TControlRuleInput& in)
{
    const bool mp3 = in.OutputFormat == 0;
    const bool wav = in.OutputFormat == 1;
    const bool extract = in.OutputFormat == 2;

    TControlRules r;
    r.List = ListActionAvailability(in.Grid, in.Grid.CheckedCount);
    r.CustomOutDir = in.OutDirMode == 4;
    r.ExploreOutDir = in.OutDirMode != 0 || in.Grid.SelectedCount > 0;
    r.AudioBitrate = mp3 && (in.BitrateMode == 0 || in.BitrateMode == 1);
    r.BitrateMode = mp3;
    r.Presets = mp3 && in.BitrateMode == 2;
    r.SamplingChannelsVolume = !extract;
    // Sampling also needs the shared flag and excludes format 4 (Opus), so extract turns both off
    // while Opus keeps only channels and volume.
    r.Sampling = r.SamplingChannelsVolume && in.OutputFormat != 4;
    r.Loudness = !extract;
    r.LoudnessTarget = r.Loudness && in.NormalizeLoudness;
    r.CoverArt = !wav;
    r.CoverFramePercent =
        r.CoverArt && (in.CoverArt == int(TCoverArt::VideoFrame) || in.CoverArt == int(TCoverArt::SourceOrFrame));
    // Formats 0 to 2 share the MP3 controls; AudioBitrate and BitrateMode keep them disabled for
    // WAV and extract.
    r.Mp3ControlsVisible = in.OutputFormat <= 2;
    r.FlacControlsVisible = in.OutputFormat == 3;
    r.OpusControlsVisible = in.OutputFormat == 4;
    r.AacControlsVisible = in.OutputFormat == 5;
    r.VorbisControlsVisible = in.OutputFormat == 6;
    r.TimeStartFields = in.TimeStartChecked;
    r.TimeEndFields = in.TimeEndChecked;
    r.TagSettings = !wav;
    r.TagFields = !wav && in.TagMode == 1;
    r.TagTrackNo = r.TagFields && !in.TagAutoNumbering;
    r.TagPaste = r.TagFields && in.TagsCopied;
    r.TagPanelVisible = !wav;
    return r;
}

QString TagPanelCaption(const QString& panelCaption, const QString& tagModeText)
{
    return panelCaption + QStringLiteral(" - ") + tagModeText;
}

} // namespace varnello

// Which controls of the main window are usable for a given state of the
// list and the settings (the window's InitControls). The window only applies
// the answer, so every rule is tested here without a window. The list
// commands' part is the file list's own ListActionAvailability.
#pragma once

#include "filelist/filelistops.h"

#include <QString>

namespace varnello {

struct TControlRuleInput {
    TGridInfo Grid;       // rows, checked, selected-checked ...
    int OutputFormat = 0; // TOutputFormat: 0 MP3, 1 WAV, 2 extract, 3 FLAC, 4 Opus, 5 AAC, 6 Ogg Vorbis
    int BitrateMode = 0;  // 0 CBR, 1 ABR, 2 preset
    int OutDirMode = 0;   // 4 custom
    int TagMode = 0;      // 0 copy, 1 add custom, 2 none
    bool TagAutoNumbering = true;
    bool TimeStartChecked = false;
    bool TimeEndChecked = false;
    bool TagsCopied = false; // the metadata clipboard has been filled
    bool NormalizeLoudness = false;
    int CoverArt = 0; // TCoverArt
};

struct TControlRules {
    TListActionState List;
    bool CustomOutDir = false; // browse, directory box, list editor
    // "Explore..." opens the folder the outputs go to: the mode's folder, or
    // beside each input the selected row's folder.
    bool ExploreOutDir = false;
    bool AudioBitrate = false;
    bool BitrateMode = false;
    bool Presets = false;
    bool SamplingChannelsVolume = false;
    bool Sampling = false; // Opus is always 48 kHz
    // Even loudness: offered for every encoding format, not for a copy; its
    // target once it is ticked.
    bool Loudness = false;
    bool LoudnessTarget = false;
    // Cover art: for every output that carries tags; its percentage where a
    // video frame may be taken.
    bool CoverArt = false;
    bool CoverFramePercent = false;
    // Which format's own controls are shown: the MP3 ones (also for WAV and
    // extract, where they are disabled as always), FLAC, Opus, AAC, Vorbis.
    bool Mp3ControlsVisible = true;
    bool FlacControlsVisible = false;
    bool OpusControlsVisible = false;
    bool AacControlsVisible = false;
    bool VorbisControlsVisible = false;
    bool TimeStartFields = false;
    bool TimeEndFields = false;
    bool TagSettings = false; // cbTagSettings
    bool TagFields = false;   // the custom metadata fields and their commands
    bool TagTrackNo = false;
    bool TagPaste = false;
    bool TagPanelVisible = false; // fpTag
};

TControlRules InitControlsRules(const TControlRuleInput& in);

// Caption of the metadata panel: "Metadata - Add custom metadata".
QString TagPanelCaption(const QString& panelCaption, const QString& tagModeText);

} // namespace varnello

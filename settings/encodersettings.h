// The encoder settings of the main window (format, bitrate, preset,
// sampling, channels, volume, audio track, time range) and the fixed item
// lists of its choice controls. The command builder reads this model; the
// last-session profile and the profile list write it.
#pragma once

#include "settings/controlstate.h"

#include <QString>
#include <QStringList>

namespace varnello {

// Texts of list items that come from the string table. The English texts
// are the defaults; the window passes the current language's texts.
struct TControlTexts {
    QString Auto = QStringLiteral("Auto");                           // Main.Auto
    QString FirstAudioTrack = QStringLiteral("(first audio track)"); // Main.FirstAudioTrack
    QString ExtractAudioStream = QStringLiteral("Try extract original audio stream");
    QStringList OutDirModes = {QStringLiteral("The same as input file"), QStringLiteral("System folder: Desktop"),
                               QStringLiteral("System folder: Music"), QStringLiteral("System folder: Documents"),
                               QStringLiteral("Custom")};
    QStringList AfterConversion = {QStringLiteral("Do nothing"), QStringLiteral("Close application"),
                                   QStringLiteral("Shut down the computer")};
    QStringList OutputExists = {QStringLiteral("Rename file"), QStringLiteral("Overwrite it"),
                                QStringLiteral("Skip file")};
    QStringList TagSettings = {QStringLiteral("Copy from source"), QStringLiteral("Add custom metadata"),
                               QStringLiteral("No metadata")};
};

// Fixed item lists, in order. Lists whose first item is the automatic entry
// take its text as an argument.
QStringList OutputFormatItems(const TControlTexts& texts);
QStringList AudioBitrateItems(const QString& autoText);
QStringList BitrateModeItems();
QStringList PresetItems();
QStringList AudioSamplingItems(const QString& autoText);
QStringList AudioChannelsItems(const QString& autoText);
QString AudioTrackAutoItem(const TControlTexts& texts); // Auto + " " + (first audio track)
QStringList MP3TagsToWriteItems();
QStringList AACTagsToWriteItems();
QStringList GenreItems(); // "Audiobook", then the 148 ID3v1 genres

// Ranges of the volume track bar and the time-offset up-down buttons.
inline constexpr int kVolumeMin = 1;
inline constexpr int kVolumeMax = 300;
inline constexpr int kVolumeDefault = 100;

// One time offset: the check box and its hours, minutes, seconds and
// milliseconds up-downs (0..10, 0..60, 0..60, 0..999).
struct TTimeOffsetState {
    bool Checked = false;
    TRangeState H{0, 10, 0};
    TRangeState M{0, 60, 0};
    TRangeState S{0, 60, 0};
    TRangeState Ms{0, 999, 0};
};

struct TEncoderSettings {
    TComboBoxState cbOutputFormat;
    TComboBoxState cbBitrateMode;
    TComboBoxState cbPresets;
    TComboBoxState cbAudioBitrate;
    TComboBoxState cbAudioSampling;
    TComboBoxState cbAudioChannels;
    TRangeState tbAudioVolume{kVolumeMin, kVolumeMax, kVolumeDefault};
    TComboBoxState cbAudioTrackNo;
    TComboBoxState cbAfterConversion;
    TTimeOffsetState TimeStart; // chTimeStart, udTimeStartH ... udTimeStartMs
    TTimeOffsetState TimeEnd;   // chTimeEnd, udTimeEndH ... udTimeEndMs
};

// Fills the item lists (as the window does when it prepares its controls)
// and selects the first item of each list, preset 3.
void PrepareEncoderControls(TEncoderSettings& s, const TControlTexts& texts);

// Puts the encoder controls to their defaults: first items (the automatic
// entries take texts.Auto), preset 3, volume 100, no time range.
void SetDefaultParams(TEncoderSettings& s, const QString& autoText);

// Applies language texts to the lists that carry them, keeping the
// selections (the language switch does the same to the window).
void ApplyControlTexts(TEncoderSettings& s, const TControlTexts& texts);

} // namespace varnello

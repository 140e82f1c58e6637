// The encoder settings of the main window (format, bitrate, preset,
// sampling, channels, volume, audio track, time range) and the fixed item
// lists of its choice controls. The command builder reads this model; the
// last-session profile and the profile list write it. The item lists are
// what the window shows for each choice.
#pragma once

#include "settings/controlstate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace varnello {

// Texts of list items that come from the string table. The English texts
// are the defaults; the window passes the current language's texts.
struct TControlTexts {
    QString Auto = QStringLiteral("Auto");                           // Main.Auto
    QString FirstAudioTrack = QStringLiteral("(first audio track)"); // Main.FirstAudioTrack
    QString AllAudioTracks = QStringLiteral("All audio tracks");     // Main.AllAudioTracks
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

// The output formats, in the order of the format list. The first three are
// the historic ones; new formats are only ever appended, so a stored index or
// profile value keeps its meaning.
enum class TOutputFormat : int { MP3 = 0, WAV = 1, Extract = 2, FLAC = 3, Opus = 4, AAC = 5, OGG = 6 };
inline constexpr int kOutputFormatCount = 7;

// True for the formats ffmpeg encodes (everything but a stream copy).
inline bool IsEncodingFormat(TOutputFormat f)
{
    return f != TOutputFormat::Extract;
}

enum class TBitrateMode : int { CBR = 0, ABR = 1, Preset = 2 };

// A number chosen from a list whose first entry is the automatic one: the
// automatic entry, a value the list offers, or nothing selected (a stored
// value the list does not offer; converting with it is an error where the
// setting matters).
struct TAutoNumber {
    enum class TKind : quint8 { Auto, Value, Unset };
    TKind Kind = TKind::Auto;
    int Value = 0;

    static constexpr TAutoNumber Automatic() { return {}; }
    static constexpr TAutoNumber Of(int value) { return {TKind::Value, value}; }
    static constexpr TAutoNumber None() { return {TKind::Unset, 0}; }
    bool IsAuto() const { return Kind == TKind::Auto; }
    bool IsValue() const { return Kind == TKind::Value; }
    bool IsUnset() const { return Kind == TKind::Unset; }
    friend bool operator==(const TAutoNumber&, const TAutoNumber&) = default;
};

// One time offset: its check box and hours, minutes, seconds and
// milliseconds (0..10, 0..60, 0..60, 0..999, as the up-down buttons allow;
// 60 minutes is a valid entry, so the parts are kept as entered).
struct TTimeOffset {
    bool Checked = false;
    int H = 0;
    int M = 0;
    int S = 0;
    int Ms = 0;

    // Puts each part into its range.
    void Set(int h, int m, int s, int ms);
    std::chrono::milliseconds Duration() const;
    friend bool operator==(const TTimeOffset&, const TTimeOffset&) = default;
};

// The values the lists offer, after their automatic entry.
QList<int> AudioBitrateValues();  // kbit/s
QList<int> AudioSamplingValues(); // Hz
QList<int> AudioChannelValues();  // 1, 2
// The same lists' automatic-or-value choice for an item index (0 automatic,
// -1 or beyond the list: nothing), and back.
TAutoNumber AutoNumberOfItem(const QList<int>& values, int itemIndex);
int ItemOfAutoNumber(const QList<int>& values, const TAutoNumber& n);
// A stored number: the value when the list offers it, else nothing selected.
TAutoNumber AutoNumberOfValue(const QList<int>& values, int value);

// Choices of the formats beyond MP3 and WAV.
inline constexpr int kFlacCompressionMax = 12;
inline constexpr int kVorbisQualityMax = 10;
QList<int> OpusBitrateValues(); // kbit/s
QList<int> AacBitrateValues();  // kbit/s

// Even loudness: the integrated loudness every output is brought to, in LUFS.
inline constexpr int kLoudnessListening = -16;
inline constexpr int kLoudnessBroadcast = -23;
inline constexpr int kLoudnessMin = -70;
inline constexpr int kLoudnessMax = -5;
// The target list: listening (0), broadcast (1), a value of one's own (2).
int LoudnessPresetOfTarget(int lufs);
// The target a preset item stands for; nothing for "Custom".
std::optional<int> LoudnessTargetOfPreset(int item);

// Cover art for the outputs that carry tags: none, the picture the source
// carries, a frame of the video, or the source's picture and a frame where
// the source has none; at most kCoverMaxSide pixels a side. Stored as these
// numbers: new choices are appended.
enum class TCoverArt { None = 0, FromSource = 1, VideoFrame = 2, SourceOrFrame = 3 };
inline constexpr int kCoverArtLast = int(TCoverArt::SourceOrFrame);
inline constexpr int kCoverMaxSide = 600;

// The encoder settings as typed values. The audio and additional-settings
// panels bind to this record, profiles read and write it, and the ffmpeg
// command line is built from it alone.
struct TEncoderSettings {
    TOutputFormat OutputFormat = TOutputFormat::MP3;
    TBitrateMode BitrateMode = TBitrateMode::CBR;
    int LamePreset = 3; // item of PresetItems(): 0 is 320 kbit/s CBR, p >= 1 is -V (p - 1)
    TAutoNumber AudioBitrate;  // kbit/s, MP3 CBR and ABR
    TAutoNumber AudioSampling; // Hz
    TAutoNumber AudioChannels; // count
    int Volume = kVolumeDefault; // percent of the source volume, 1..300
    int AudioTrack = 0;          // 0: the first audio stream; k >= 1: the k-th audio stream
    // One output per audio stream of each file instead of the one chosen above.
    bool AllAudioTracks = false;
    TTimeOffset TimeStart;
    TTimeOffset TimeEnd;

    // FLAC: compression level 0..12 (lossless at every level).
    int FlacCompression = 5;
    // Opus (libopus, always 48 kHz): bitrate, variable by default.
    int OpusBitrate = 128;
    bool OpusVbr = true;
    // AAC in .m4a (the native encoder).
    int AacBitrate = 192;
    // Ogg Vorbis (libvorbis): quality 0..10.
    int VorbisQuality = 5;

    // Even loudness for every encoding format (never for a stream copy):
    // measured in a first pass, applied with the measured values in the
    // second. Target in LUFS, kLoudnessMin..kLoudnessMax.
    bool NormalizeLoudness = false;
    int LoudnessTarget = kLoudnessListening;

    // Cover art (off by default); for a video frame, where in the video.
    TCoverArt CoverArt = TCoverArt::None;
    int CoverFramePercent = 10; // 0..100

    TComboBoxState cbAfterConversion; // not an encoder setting; kept here as the window has it

    void SetVolume(int percent) { Volume = percent < kVolumeMin ? kVolumeMin : qMin(percent, kVolumeMax); }
};

// Fills the after-conversion list and puts the encoder settings to their
// defaults, as the window does when it prepares its controls.
void PrepareEncoderControls(TEncoderSettings& s, const TControlTexts& texts);

// Puts the encoder settings to their defaults: MP3, CBR, automatic bitrate,
// sampling and channels, preset 3, volume 100, no time range, the first track
// (autoText is kept for the callers; the automatic entry no longer has a text).
void SetDefaultParams(TEncoderSettings& s, const QString& autoText);

// Applies language texts to the after-conversion list, keeping its selection.
void ApplyControlTexts(TEncoderSettings& s, const TControlTexts& texts);

// The audio track list: the automatic entry, the file's streams, and "All
// audio tracks" last (itemCount items in all). The item the settings choose
// (-1: a stream the list does not hold), and the settings an item stands for.
int AudioTrackItemOf(const TEncoderSettings& s, int itemCount);
void ChooseAudioTrackItem(TEncoderSettings& s, int item, int itemCount);

} // namespace varnello

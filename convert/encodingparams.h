// The ffmpeg command line of one conversion.
//
// Varnello never encodes audio itself: every conversion is one ffmpeg run with
// a parameter line built here from the encoder settings (the main window's
// audio and additional-settings panels, as TEncoderSettings), the analysis of
// the file being converted (CurrentFileInfo of the application context) and,
// for a chapter row, the chapter's range. Everything derived goes into a
// TEncodingParams record whose last field, Params_OnePass, is the complete
// line. The batch driver runs it, the script export and the command-line
// display print it, the preview uses the same record.
//
// The record is refilled, not cleared, by each build: fields a build does not
// set keep their previous values (a chapter row with an empty range keeps the
// offsets of the build before; a percentage preview keeps the start it put in).
//
// File names inside the parameter text are written with QuoteFileName, so the
// runner's command-line split (SplitCommandLine) gives every name back exactly,
// whatever characters it holds, and no name can add an argument. The output
// name is the last argument; one that does not start with "/" but with "-"
// would be read by ffmpeg as an option, so such a name gets "./" in front.
// The output naming always gives absolute paths, so this only guards callers
// that pass something else.
#pragma once

#include "convert/listrow.h"
#include "media/toolrun.h"
#include "media/videoinfo.h"
#include "settings/encodersettings.h"

#include <QString>

#include <optional>

#include <atomic>
#include <functional>
#include <memory>

namespace varnello {

struct TEngineState;
class IWarningBox;

enum TMP3BitrateMode : quint8 { bmCbr = 0, bmAbr = 1, bmPreset = 2 };

// The historic output formats' items, as older code and tests name them.
inline constexpr TOutputFormat ofMP3 = TOutputFormat::MP3;
inline constexpr TOutputFormat ofWAV = TOutputFormat::WAV;
inline constexpr TOutputFormat ofExtract = TOutputFormat::Extract;

// What the first pass of an even-loudness conversion measured (ffmpeg's
// EBU R128 meter): integrated loudness and its gating threshold in LUFS,
// loudness range in LU, the highest sample in dBFS.
struct TLoudnessMeasure {
    double InputI = 0;
    double InputPeak = 0;
    double InputLRA = 0;
    double InputThresh = 0;
};

// The true peak the one-pass loudnorm form keeps under (dBTP), and the room
// left for the peaks between samples when a constant gain is judged by the
// highest sample: with the gain the highest sample stays at or under -2.5
// dBFS.
inline constexpr double kLoudnessTruePeak = -1.5;
inline constexpr double kSamplePeakHeadroom = 1.0;
// Where the limiter holds the peaks of a measured output whose gain would
// push them past that (dBFS at four times the rate, about the true peak). The
// room under the -1 dBTP an output keeps to is the encoder's: a lossy
// format's decoded peaks come out higher than its input's.
inline constexpr double kLoudnessLimit = -2.0;
inline constexpr double kLoudnessLimitLossy = -3.0;

struct TEncodingParams {
    QString AudioCodec;        // "libmp3lame", "copy", or empty for WAV
    qint32 AudioBitrate = -1;  // kbit/s; -1 when none applies
    qint32 AudioSampling = -1; // Hz; -1 automatic
    qint32 AudioChannels = -1; // -1 automatic
    qint32 AudioVolume = 100;  // percent, 1..300
    TMP3BitrateMode MP3BitrateMode = bmCbr;
    qint32 LamePreset = -1;
    QString ParamsAudio;            // the audio part
    bool SettingNotANumber = false; // a setting that must be a number is not: the line cannot run
    QString ParamsAdditional;       // the duration part ("-t ...") or empty
    QString ParamsALL;              // ParamsAudio + " " + ParamsAdditional
    QString ffmpeg;                 // full path of ffmpeg
    QString ffplay;                 // full path of ffplay (set by the preview)
    QString fIn;                    // input file, set by the caller before a build
    QString fOut;                   // output file, set by the caller before a build
    bool DisableSubtitles = false;
    QString Params_OnePass;         // the complete ffmpeg parameter line
    QString ParamsFFplay;           // the preview's ffplay parameter line (set by the preview)
    qint32 StartOffsetMs = -1;      // start of the range; -1 or 0: the beginning
    qint32 EndOffsetMs = -1;        // end of the range; -1: the end of the file
    qint32 DurationMs = -1;         // length of the range; -1: up to the end
    qint32 StartOffsetQuickMs = -1; // skipped before the input is opened (fast seek)
    qint32 StartOffsetSlowMs = -1;  // skipped by decoding (exact seek)
    // Even loudness: the audio is encoded and the settings ask for it. The
    // first pass's line measures; until LoudnessMeasured is there the
    // conversion's line normalises in one pass (as the command-line window
    // and scripts show it), afterwards it applies the measured values.
    // Where the gain would push the peaks past the limit, a second
    // measurement reads the audio through the gain and the limiter, and the
    // conversion makes up for what the limiter took (LoudnessLimited).
    bool Loudness = false;
    std::optional<TLoudnessMeasure> LoudnessMeasured;
    std::optional<TLoudnessMeasure> LoudnessLimited;
    QString Params_LoudnessMeasure;
};

// The ffmpeg line that writes the cover picture of the output into
// pictureFile (JPEG, at most kCoverMaxSide a side): the source's attached
// picture (also first for SourceOrFrame, whose frame the caller asks for as
// VideoFrame when it found none), or the video frame at percent of
// durationMs. Empty for no cover.
QString CoverPictureParams(const TEncoderSettings& s, const QString& input, qint64 durationMs,
                           const QString& pictureFile);

// The filter that brings the audio to the target (LUFS) at sampleRate (Hz).
// Not measured (the command-line window, scripts, a silent input): loudnorm
// in one pass. Measured: a constant gain ("volume=4.00dB") when the highest
// sample stays under kLoudnessTruePeak - kSamplePeakHeadroom with it, else
// the same gain followed by a true-peak limiter at limitDb; with the
// loudness measured through that (limited), the gain makes up for what the
// limiter took.
QString LoudnessFilter(int targetLufs, const std::optional<TLoudnessMeasure>& measured,
                       const std::optional<TLoudnessMeasure>& limited, int sampleRate, double limitDb);
// True when the gain to the target would push the highest sample past
// kLoudnessTruePeak - kSamplePeakHeadroom: the limiter follows the gain.
bool LoudnessNeedsLimiter(int targetLufs, const TLoudnessMeasure& measured);
// The first pass's filter: ffmpeg's EBU R128 meter, which only decodes and
// measures (its per-frame lines below the default log level).
QString LoudnessMeasureFilter();
// The values the meter printed in its summary, or nothing when the log holds
// none or the input is silent.
std::optional<TLoudnessMeasure> ParseLoudnessMeasure(const QStringList& log);

void ClearEncodingParams(TEncodingParams& ep);

// What the audio part reads when a setting is not a number (the line shown in
// the command-line window says so); the verdict itself is
// TEncodingParams::SettingNotANumber, which ends a batch.
inline const QString kParamsError = QStringLiteral("ERROR");

// The ffmpeg encoder of the chosen format: "libmp3lame", "flac", "libopus",
// "aac", "libvorbis", "copy" for extract, empty for WAV.
QString GetAudioCodecStr(const TEncoderSettings& s);

// The options of the formats beyond MP3 and WAV (" -compression_level 5",
// " -b:a 128k -vbr on", " -b:a 192k", " -q:a 5"), each after a blank; sets
// ep.AudioBitrate where the format has one.
QString FormatOptionsText(const TEncoderSettings& s, TEncodingParams& ep);

// The extension of an encoding format, without the dot: "mp3", "wav",
// "flac", "opus", "m4a", "ogg" (extract: "wav", see GetExt).
QString FormatExtension(TOutputFormat f);

// "-map 0:N" for the chosen audio track (N: the file's own stream index),
// "-map 0:a:0" (the first audio stream) for the automatic track, empty for a
// track the file does not have.
QString GetMapParams(const TEncoderSettings& s, const TVideoFileInfo& info);
// "All audio tracks": how many outputs the file gives, one per audio stream
// when it has several; 0 when it gives the usual single output.
int AudioTrackOutputs(const TEncoderSettings& s, const TVideoFileInfo& info);

// True when an extracted stream's codec is unknown, so it is converted to WAV
// rather than copied (the row's status says so).
bool IsUnknownCodecFallback(const TEncoderSettings& s, const QString& Ext);

// The status of a finished row, with note added when the stream was
// converted to WAV instead of copied.
QString WithFallbackNote(const QString& status, const TEncoderSettings& s, const QString& Ext, const QString& note);

// The output extension: FormatExtension of the format, or for extract the extension of the
// chosen source stream's codec ("WAV" when its codec is unknown). Codec is
// not used; it is there for the callers that pass GetAudioCodecStr.
QString GetExt(const TEncoderSettings& s, const TVideoFileInfo& info, bool bIncludeDot,
               const QString& Codec = QString());

// Moves a bitrate onto the MPEG audio bitrate ladder (32 ... 1472 kbit/s),
// then into Min..Max; Default when Value lies above the ladder.
quint16 FitMp3Bitrate(quint16 Value, quint16 Default, quint8 Min, quint16 Max);

// The audio part; sets the audio fields of ep. Reads ctx.CurrentFileInfo (for
// "Auto" bitrates and the track map) and ctx.Strings.Main (the automatic entry
// and the warning texts). With ShowErrors and a warning box, a setting that is
// not a number is also shown to the user.
QString GetAudioParamsStr(TEngineState& ctx, const TEncoderSettings& s, TEncodingParams& ep, bool ShowErrors,
                          IWarningBox* warnings = nullptr);
// The same for the file info given (a batch row's own analysis).
QString GetAudioParamsStr(TEngineState& ctx, const TVideoFileInfo& info, const TEncoderSettings& s, TEncodingParams& ep,
                          bool ShowErrors, IWarningBox* warnings = nullptr);

// The duration part ("-t 83.500" or empty); sets the offsets of ep. row is the
// list row being converted, null for none. With ctx.PreviewFromPercent set
// (and no chapter row) the offsets stay as the preview put them.
QString GetAdditionalParamsStr(TEngineState& ctx, const TEncoderSettings& s, TEncodingParams& ep, bool ShowErrors,
                               const TListRowInfo* row);

// Fills ep from the settings, ending with Params_OnePass (the preview adds its
// ffplay line itself, GetFFplayParamsStr). The
// caller sets fIn and fOut first. The tool paths come from the locators of the
// application parameters (which store them there as well).
void GetEncodingParams(TEngineState& ctx, const TEncoderSettings& s, TEncodingParams& ep, bool ShowErrors,
                       const TListRowInfo* row, IWarningBox* warnings = nullptr);
// The same for the file info given instead of ctx.CurrentFileInfo: a batch
// row's own analysis, so that rows side by side share nothing.
void GetEncodingParams(TEngineState& ctx, const TVideoFileInfo& info, const TEncoderSettings& s, TEncodingParams& ep,
                       bool ShowErrors, const TListRowInfo* row, IWarningBox* warnings = nullptr);

// True when a setting the line needs is not a number (SettingNotANumber).
bool HasParamsError(const TEncodingParams& ep);

// The output name as the parameter line carries it: a relative name starting
// with "-" would be an option to ffmpeg, so it gets "./" in front.
QString OutputArgument(const QString& fileName);

// An extracted stream of an unknown codec is written as WAV (extension
// ".WAV"): then ffmpeg must encode instead of copy, so the first "-c:a copy"
// is taken out of Params_OnePass. Does nothing for any other case. The batch
// driver and the command-line display call it right after GetEncodingParams.
void ApplyUnknownCodecFallback(const TEncoderSettings& s, const QString& Ext, TEncodingParams& ep);

// The length the progress of one file is measured against, in whole seconds:
// the range's length, or for a start without an end the file's length minus
// the start.
int ProgressDurationSecOf(const TEncodingParams& ep, const TVideoFileInfo& info);

// Analyses one input file into a record: the batch driver, the display and the
// preview take it as a parameter so tests can feed prepared records.
using TFileAnalyzer = std::function<void(TVideoFileInfo& Info, const QString& FileName)>;

// The real analysis (AnalyzeMediaFile with the located ffmpeg and MediaInfo,
// the console runner over ctx.Process). ctx must outlive the function.
TFileAnalyzer MediaFileAnalyzer(TEngineState& ctx);
// The same with the tool runs going through run.
TFileAnalyzer MediaFileAnalyzer(TEngineState& ctx, TToolOutputReader run);
// The analysis for a worker thread: the tools are located now, on the
// caller's thread; the function uses only what it holds (its own tool runs,
// stopped when cancel turns true; no MediaInfo text report; the session's
// kept MediaInfo readings).
TFileAnalyzer WorkerFileAnalyzer(TEngineState& ctx, std::shared_ptr<std::atomic<bool>> cancel);

} // namespace varnello

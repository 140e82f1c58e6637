// File analysis: what ffmpeg's input listing, the MediaInfo library and
// ffprobe's chapter report say about one media file, gathered into a
// TVideoFileInfo; plus the small tables that decide which files enter the
// list and which extension a copied audio stream gets.
//
// The parsers are pure functions over the lines the tools print; the
// functions that run a tool take the runner as a parameter.
#pragma once

#include "core/appparams.h"
#include "media/ffprobe.h"
#include "support/mediainforeadings.h"
#include "media/toolrun.h"
#include "media/videoinfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace varnello {

inline constexpr const char* kAviExtensions = "AVI,XVID,DIVX";

// The 77 media extensions, upper case, without dot, in their fixed order.
const QStringList& MediaExtensions();

// ---- ffmpeg's input listing ------------------------------------------------------

// Reads the "Duration:" and "Stream #" lines into Info (fills DurationStr,
// Duration, Seconds, Start, the first video bitrate estimate and StreamsStr).
void ParseInputListingLines(const QStringList& lines, TVideoFileInfo& Info);
// Turns the stored stream lines into video and audio stream records.
void ParseStreamLines(TVideoFileInfo& Info);

// The parameters of ffmpeg's listing of an input ("-i" and the quoted name).
QString InputListingParams(const QString& FileName);

// The full reading: ffmpeg's listing of the input, MediaInfo laid over it,
// and the video size estimate. Info is overwritten completely; with a
// missing file or tool it holds only the name and the size.
// With Readings, MediaInfo's reading of the same unchanged file is reused
// (support/mediainforeadings.h).
void AnalyzeMediaFile(TVideoFileInfo& Info, const QString& FileName, const QString& FFmpegExe,
                      const QString& MediaInfoDll, const TToolOutputReader& Run, bool MediaInfoReport = true,
                      TMediaInfoReadings* Readings = nullptr);

// ---- chapters ---------------------------------------------------------------------

// Fills Chapters and ChapterCount from ffprobe's chapter report.
void ParseChapterReport(const TFFIniReader& Report, TVideoFileInfo& Info);
void ReadFileChapters(const QString& FileName, const QString& FFprobeExe, TVideoFileInfo& Info,
                      const TToolOutputReader& Run);

// ---- adding a file to the list ------------------------------------------------------

struct TMediaTools {
    QString FFmpegExe;
    QString FFprobeExe;
    QString MediaInfoDll;
    TToolOutputReader Run;
    // Whether MediaInfo's text report is built too (the file information
    // window shows it; a list row does not need it).
    bool MediaInfoReport = true;
    // Where MediaInfo's readings are kept for the next reading of the same
    // unchanged file; none: every reading asks the library.
    std::shared_ptr<TMediaInfoReadings> Readings = nullptr;
};

// Called where the file's tags are read (quick and full modes). The tag
// reader lives elsewhere; the caller wires it in.
using TReadTagsHook = std::function<void(const QString& FileName)>;

// The analysis of a file being added to the list, as much as Mode asks for;
// chapters are read when MediaInfo reports a chapter table and SplitChapters is on.
void AnalyzeAddedFile(TVideoFileInfo& Info, const QString& FileName, TFileAnalysis Mode, const TMediaTools& Tools,
                      bool SplitChapters, const TReadTagsHook& ReadTags = {});

// The tools as the tool locator finds them (the paths are stored into Params
// as well) and the console runner over State.
TMediaTools MediaToolsOf(TAppParams& Params, TProcessState& State);

// As above, with the mode and the chapter switch of the application parameters.
void AnalyzeAddedFile(TVideoFileInfo& Info, const QString& FileName, const TAppParams& Params, const TMediaTools& Tools,
                      const TReadTagsHook& ReadTags = {});

// ---- tables -------------------------------------------------------------------------

bool IsAviFileExt(const QString& Ext);
bool IsMediaFile(const QString& FileName);
QString CodecToExtension(const QString& Codec, const QString& Default);

} // namespace varnello

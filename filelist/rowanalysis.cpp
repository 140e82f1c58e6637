/*
 * Runs the analysis of one added file and copies what a list row shows into a TRowAnalysis: the
 * duration, the text tags, a video summary, the first audio stream and, with splitting on, the
 * chapters. The cancellable variant swaps in a tool runner tied to the cancel flag and then takes
 * the same path.
 */
#include "filelist/rowanalysis.h"

#include "filelist/filelistops.h"
#include "process/conrun.h"

#include <cmath>
#include <memory>

namespace varnello {

TRowAnalysis AnalyzeListFile(const QString& fileName, TFileAnalysis mode, bool splitChapters, const TMediaTools& tools)
{
    TRowAnalysis a;
    // Any other mode yields the default value: zero duration, no tags, no streams, no chapters.
    if (mode != faQuick && mode != faFull)
        return a;
    // The record is large: it lives on the heap, one per call, so calls on
    // several threads share nothing.
    const auto info = std::make_unique<TVideoFileInfo>();
    TVideoFileInfo& Info = *info;
    TMediaTools t = tools;
    t.MediaInfoReport = false; // the row never shows MediaInfo's text report
    AnalyzeAddedFile(Info, fileName, mode, t, splitChapters, [&a](const QString& f) { ReadTags(f, a.Tags); });
    // A NaN or infinite duration is stored as 0.
    a.DurationMs = std::isfinite(Info.Duration) ? Info.Duration : 0;
    a.Tags.CoverJpg.clear();
    a.Tags.CoverPng.clear();
    if (Info.NumberOfVideoStreams > 0)
        a.VideoSummary = VideoSummaryText(Info);
    a.HasAudio = Info.NumberOfAudioStreams > 0;
    if (a.HasAudio)
        a.Audio = Info.AudioStreams[0];
    a.MenuExists = Info.MenuExists;
    if (Info.MenuExists && splitChapters)
        for (int i = 0; i < kMaxChapters && Info.Chapters[i].Exists; ++i)
            a.Chapters.push_back(Info.Chapters[i]);
    return a;
}

TRowAnalysis AnalyzeListFileCancellable(const QString& fileName, TFileAnalysis mode, bool splitChapters,
                                        const TMediaTools& tools, const std::atomic<bool>& cancel)
{
    TMediaTools t = tools;
    t.Run = CancellableToolReader(cancel);
    return AnalyzeListFile(fileName, mode, splitChapters, t);
}

} // namespace varnello

// What a list row shows of its file's analysis, gathered in one value so that
// the analysis can run on a worker thread and the row fill in when it ends.
// The texts that depend on the string table are made when the row takes the
// value, on the thread that owns the list.
#pragma once

#include "media/analysis.h"
#include "media/tags.h"
#include "media/videoinfo.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace varnello {

struct TRowAnalysis {
    double DurationMs = 0;
    TTagRec Tags;             // the text fields only
    QString VideoSummary;     // empty without a video stream
    bool HasAudio = false;    // the first audio stream below is real
    TAudioStreamInfo Audio;   // the first audio stream
    bool MenuExists = false;
    // The chapters read when splitting is on; the file is split only when it
    // has more than one.
    std::vector<TMediaChapter> Chapters;
};

// Analyses one file for the list. Called on worker threads: it must only use
// what it was given.
using TRowAnalyzer = std::function<TRowAnalysis(const QString& fileName)>;

// The analysis a file gets when it is added, as much as Mode asks for
// (tags are read in the quick and full modes). Tools.Run runs the tools.
TRowAnalysis AnalyzeListFile(const QString& fileName, TFileAnalysis mode, bool splitChapters, const TMediaTools& tools);

// The same on a worker thread: the tools run on a runner of the call's own,
// and a tool still running when cancel turns true is killed.
TRowAnalysis AnalyzeListFileCancellable(const QString& fileName, TFileAnalysis mode, bool splitChapters,
                                        const TMediaTools& tools, const std::atomic<bool>& cancel);

} // namespace varnello

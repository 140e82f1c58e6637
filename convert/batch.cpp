/*
 * Turns a batch's result and settings into what follows it (warning, error window, close, power
 * off) and into the unattended exit status, picks how many conversions run side by side, and
 * copies a list row into the form the conversion reads. These are plain functions with no shared
 * state, so they can be called in any order.
 */
#include "convert/batch.h"

#include "convert/conversionjob.h"
#include "convert/outputname.h"
#include "convert/preview.h"
#include "core/identity.h"
#include "filelist/filelistmodel.h"
#include "support/fileutil.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace varnello {

int BatchJobCount(const TAppParams& params)
{
    int n = params.RunParams.Jobs >= 0 ? params.RunParams.Jobs : params.SimultaneousConversions;
    // Example: no -JOBS= given (-1) and the setting 0 on an 8-core machine gives min(4, 8) = 4; a
    // setting of 50 is clamped to kJobsMax, 32.
    if (n == 0)
        n = std::min(kAutoJobsMax, std::max(1, QThread::idealThreadCount()));
    return std::clamp(n, 1, kJobsMax);
}

bool BatchRanItsCourse(const TBatchResult& result)
{
    // A batch aborted before any checked row was counted (CheckedCount 0) is treated as an early
    // end, not as one that ran its course.
    return result.CheckedCount > 0 && (result.End == beCompleted || result.End == beAborted);
}

TBatchFollowUp BatchFollowUp(const TBatchResult& result, int errorCount, const TRunParams& run, int afterConversion,
                             bool forcedStop, bool scriptExport)
{
    TBatchFollowUp next;
    if (!BatchRanItsCourse(result)) {
        // Only these four early ends warn; an early end for no checked rows or a bad setting
        // passes silently.
        const bool warn = result.End == beToolsMissing || result.End == beNamingError || result.End == beStartFailed ||
                          result.End == beScriptNotSaved;
        if (warn)
            next.Warning = result.Message;
        next.Close = result.CloseRequested;
        return next;
    }
    if (run.bAutoClose) {
        // Unattended: the errors are shown (and waited for) unless the run is
        // to be fully silent; then the program ends.
        next.ShowErrors = errorCount > 0 && run.Silent != 2 && !forcedStop;
        next.ModalErrors = true;
        next.HideProgress = true;
        next.Close = true;
        return next;
    }
    next.ShowErrors = errorCount > 0 && !forcedStop;
    // The after-conversion choice only follows a batch that converted
    // everything it was given.
    const bool clean = result.CheckedCount > 0 && !scriptExport && result.End != beAborted && errorCount == 0;
    // Choice 0 leaves Close false: the window stays open.
    if (clean && (afterConversion == 1 || afterConversion == 2)) {
        next.PowerOff = afterConversion == 2;
        next.Close = true;
    }
    return next;
}

int BatchExitStatus(const TBatchResult& result)
{
    if (result.End != beCompleted)
        return 2;
    // Example: a completed batch with 2 failed rows gives 1; an aborted batch gives 2 even with
    // none failed.
    return result.Failed > 0 ? 1 : 0;
}

TListRowInfo RowInfoFromModel(const TFileListModel& list, int row)
{
    TListRowInfo info;
    // An invalid row yields a default TListRowInfo, so callers get its RowIndex default rather
    // than the row asked for.
    if (!list.IsValidRowIndex(row))
        return info;
    const TFileListRowFacts facts = list.RowFacts(row);
    info.RowIndex = row;
    info.RowCount = list.RowCount();
    info.FullFileName = facts.FullFileName;
    info.Directory = facts.Directory;
    info.FileName = facts.FileName;
    info.IsChapterRow = facts.IsChapterRow;
    // Chapter fields are copied only for chapter rows; other rows keep their defaults.
    if (info.IsChapterRow) {
        info.ChapterNo = facts.ChapterNo;
        info.ChapterTitle = facts.ChapterTitle;
        info.ChapterStartMs = facts.ChapterStartMs;
        info.ChapterEndMs = facts.ChapterEndMs;
    }
    return info;
}

QString ToolsMissingText(const TAppStrings& strings)
{
    return ExpandLangText(strings.Main.FFmpegNotExists, QStringLiteral("Varnello_PORTABLE.zip"), kProductName);
}

QString ErrorStatusText(const TAppStrings& strings, quint32 exitCode)
{
    return strings.Main.Error + QStringLiteral(" (") + QString::number(exitCode) + QLatin1Char(')');
}

} // namespace varnello

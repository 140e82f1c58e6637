/*
 * Fills a TBatchDisplay from one progress reading of the running conversion, builds the text shown
 * once a batch ends, and finds the folder shared by a list of files. ShowJobProgress turns the
 * pass and the seconds done into a share of all passes, then writes it into the status line, title
 * and caption. The value lines take only what the reading carries. The functions share no state.
 */
#include "convert/batchview.h"

#include "convert/batch.h"
#include "core/identity.h"
#include "lang/appstrings.h"
#include "services/notification.h"
#include "support/textutil.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace varnello {

void ShowJobProgress(TBatchDisplay& display, const TProgressInfo& info, const TAppStrings& strings, int durationSec,
                     int fileNumber, int fileCount, int pass, int passes)
{
    if (info.Stop)
        return;
    // A zero or negative pass count would make the total zero, so it counts as one.
    passes = std::max(1, passes);
    // Example: durationSec 200, pass 1 of 2, 50 seconds in gives 250 of 400 seconds.
    const int percent = ProgressPercent(qint64(pass) * durationSec + info.Seconds, qint64(durationSec) * passes);
    // A reading at zero leaves the bar and the text lines as they were.
    if (percent > 0) {
        // The bar keeps the larger value, so it never moves back.
        display.Position = std::max(display.Position, percent);
        const QString number = QString::number(fileNumber);
        const QString count = QString::number(fileCount);
        const QString pct = QString::number(percent);
        const TProgressModuleStrings& texts = strings.Progress;
        display.Status = texts.ConvertingFile + ' ' + number + " / " + count + "  ::::  " + texts.Conversion_Complete +
                         ' ' + pct + " %";
        display.StatusKind = TStatusKind::Neutral;
        display.Title = number + " / " + count + "  ::::  " + pct + "% " + kAppTitle;
        display.Caption = texts.lblProgress + ' ' + pct + "% (" + number + " / " + count + ')';
    }
    if (info.Time)
        display.Time = *info.Time + " / " + SecondsToClockText(durationSec);
    if (info.Size)
        display.Size = *info.Size;
    if (info.Bitrate)
        display.Bitrate = *info.Bitrate;
    if (info.Speed)
        display.Speed = *info.Speed;
}

QString BatchSummaryText(const TAppStrings& strings, const TBatchResult& result)
{
    // Nothing is shown for a batch that stopped before it began or only exported a script.
    if (!BatchRanItsCourse(result) || result.ScriptSaved)
        return QString();
    QString text = BatchEndNoticeText(strings, result.Converted, result.Failed);
    if (!result.OutputFolder.isEmpty())
        text = ExpandLangText(strings.Main.BatchEndFolder, text, QDir::toNativeSeparators(result.OutputFolder));
    if (result.End == beAborted)
        text = strings.Main.Aborted + QStringLiteral(": ") + text;
    return text;
}

QString CommonFolder(const QStringList& files)
{
    if (files.isEmpty())
        return QString();
    QStringList common = QDir::cleanPath(QFileInfo(files.first()).absolutePath()).split('/');
    for (const QString& file : files) {
        const QStringList parts = QDir::cleanPath(QFileInfo(file).absolutePath()).split('/');
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common[same] == parts[same])
            ++same;
        // Keeps only the leading parts every folder so far shares: "/a/b" and "/a/c" leave "",
        // "a", which joins to "/a".
        common.resize(same);
    }
    // The root's path splits into one empty part.
    const QString folder = common.join('/');
    // "/x" and "/a" share only the empty first part, which joins to "", so the root is returned.
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

} // namespace varnello

/*
 * Builds and runs a preview of one row with ffplay and reports how it ended, all through the
 * shared TEngineState. SetPreviewStart records whether to start from a percentage, and
 * actPlayExecute then runs PreparePreview, which stops any playing child, analyses the input into
 * CurrentFileInfo, fills CurrentEncodingParams and empties EncoderOutput. RunConsoleProcess then
 * collects ffplay's lines into EncoderOutput, and PreviewOutcomeText turns the run's result and
 * the last of those lines into a message. ClosePreview ends whatever child ctx.Process holds.
 */
#include "convert/preview.h"

#include "convert/enginestate.h"
#include "core/identity.h"
#include "lang/appstrings.h"
#include "support/textutil.h"

#include <QFileInfo>

#include <csignal>

namespace varnello {

QString GetFFplayParamsStr(TEncodingParams& ep, int volumePosition)
{
    // An offset of 0 or less leaves -ss out, so ffplay starts at the beginning; the trailing blank
    // keeps it apart from the next flag.
    const QString ss = ep.StartOffsetMs > 0
                           ? QStringLiteral("-ss ") + MsToSecondsText(ep.StartOffsetMs, 4) + QLatin1Char(' ')
                           : QString();
    const QString t = ep.DurationMs > 0 ? QStringLiteral(" -t ") + MsToSecondsText(ep.DurationMs, 4) : QString();
    // A position of 100 adds no filter, since the sound is played unchanged; any other position
    // becomes a factor through PercentToFactorText.
    const QString af = volumePosition != 100
                           ? QStringLiteral(" -af volume=") + PercentToFactorText(volumePosition) + QLatin1Char(' ')
                           : QString();
    const QString title =
        kProductName + QStringLiteral(" - ") + QFileInfo(ep.fIn).fileName() + QStringLiteral(" - Press Q to exit!");
    ep.ParamsFFplay = QStringLiteral(" -i ") + QuoteFileName(ep.fIn) + QLatin1Char(' ') + ss + t + af +
                      QStringLiteral(" -sn -window_title ") + QuoteFileName(title);
    // The line is also stored in ep, where actPlayExecute takes it from.
    return ep.ParamsFFplay;
}

void ClosePreview(TEngineState& ctx)
{
    // The child record is read once, so the "q" and the kill both go to the same process id.
    const TCurrentChild child = ctx.Process.CurrentChild;
    if (child.ProcessId <= 0)
        return;
    // "q" asks ffplay to quit by itself; the SIGKILL that follows ends it either way.
    SendToChild(child, 'q');
    ::kill(child.ProcessId, SIGKILL);
}

void SetPreviewStart(TEngineState& ctx, bool fromPercent, int percent)
{
    ctx.PreviewFromPercent = fromPercent;
    if (fromPercent)
        ctx.PreviewPercent = percent < 0 || percent > 100 ? 0 : percent;
}

bool PreparePreview(TEngineState& ctx, const TEncoderSettings& s, const TListRowInfo* row, const TFileAnalyzer& analyze,
                    QString* why)
{
    // The playing preview is stopped first, even when the row then turns out invalid.
    ClosePreview(ctx);
    // Plain Play always starts at the beginning, whatever a previous "Start from N%" left behind.
    if (!ctx.PreviewFromPercent)
        ctx.PreviewPercent = 0;
    if (!row || !row->IsValid())
        return false;

    const QString in = RowInputPath(*row);
    // Cleared before the analysis, so nothing from the file analysed last carries over when the
    // analyser is missing or fails.
    ClearVideoFileInfo(ctx.CurrentFileInfo);
    if (analyze)
        analyze(ctx.CurrentFileInfo, in);

    TEncodingParams& ep = ctx.CurrentEncodingParams;
    ep.fIn = in;
    // Example: 25% of a Duration of 200000 gives RoundHalfEven(50000.0) = 50000. Below 1% the
    // offset is 0.
    ep.StartOffsetMs = ctx.PreviewPercent >= 1
                           ? qint32(RoundHalfEven(double(ctx.PreviewPercent) * ctx.CurrentFileInfo.Duration / 100.0))
                           : 0;
    GetEncodingParams(ctx, s, ep, false, row);
    // ffplay plays what the conversion would take: the same range, at the
    // volume of the settings.
    ep.ffplay = GetFFplayExe(ctx.AppParams);
    // The parameter line is built even when ffplay is missing; it lands in ep, so the return value
    // is not needed.
    GetFFplayParamsStr(ep, s.Volume);
    if (ep.ffplay.isEmpty()) {
        if (why)
            *why = QStringLiteral("Cannot play: ffplay was not found (looked for \"%1\", for a tools "
                                  "descriptor beside the program and for \"ffplay\" on the PATH).")
                       .arg(ctx.AppParams.ToolsDir + QStringLiteral("/FFmpeg64/ffplay"));
        return false;
    }
    // PreviewOutcomeText reads the last lines of this buffer, so it must hold only this run's
    // output.
    ctx.EncoderOutput.clear();
    return true;
}

TConsoleRunResult actPlayExecute(TEngineState& ctx, const TEncoderSettings& s, const TListRowInfo* row,
                                 const TFileAnalyzer& analyze)
{
    // A default result counts as not started; PreparePreview fills its ErrorText (left empty for
    // an invalid row).
    TConsoleRunResult notStarted;
    if (!PreparePreview(ctx, s, row, analyze, &notStarted.ErrorText))
        return notStarted;
    // The runner takes the tool's path as it is (no command line to quote it in).
    const TEncodingParams& ep = ctx.CurrentEncodingParams;
    return RunConsoleProcess(ctx.Process, ep.ffplay, ep.ParamsFFplay, &ctx.EncoderOutput, QString(), 5);
}

QString PreviewOutcomeText(const TEngineState& ctx, const TConsoleRunResult& r)
{
    // Here ErrorText is the whole message, and it may be empty.
    if (!r.Started)
        return r.ErrorText;
    // 0: played to the end or closed by the user; SIGKILL: stopped by ClosePreview.
    if (r.ExitCode == 0 || r.ExitCode == 128 + 9)
        return QString();
    QStringList last;
    // The scan runs backwards and skips blank lines until five lines are found. Prepending keeps
    // ffplay's order, so output "a", "", "b" gives "a\nb".
    for (qsizetype i = ctx.EncoderOutput.size() - 1; i >= 0 && last.size() < 5; --i) {
        const QString line = ctx.EncoderOutput.at(i).trimmed();
        if (!line.isEmpty())
            last.prepend(line);
    }
    // What the user needs first is one sentence; ffplay's own lines (ALSA's,
    // or the demuxer's) follow for whoever wants the details.
    QString text = ExpandLangText(ctx.Strings.Main.PreviewFailed, QString::number(r.ExitCode));
    if (!last.isEmpty())
        text += QStringLiteral("\n\n") + last.join(QLatin1Char('\n'));
    return text;
}

} // namespace varnello

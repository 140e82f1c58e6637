#include "convert/batch.h"

#include "convert/outputname.h"
#include "convert/preview.h"
#include "core/identity.h"
#include "filelist/filelistmodel.h"
#include "support/fileutil.h"

#include <QFileInfo>
#include <QThread>

#include <memory>

namespace varnello {

namespace {

// Restores the runner's line handler when the batch ends, however it ends.
class TLineHandlerScope {
public:
    TLineHandlerScope(TProcessState& state, IConsoleLineHandler* handler) : state_(state), old_(state.LineHandler)
    {
        state_.LineHandler = handler;
    }
    ~TLineHandlerScope() { state_.LineHandler = old_; }

private:
    TProcessState& state_;
    IConsoleLineHandler* old_;
};

void Wait(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

} // namespace

int BatchExitStatus(const TBatchResult& result)
{
    if (result.End != beCompleted)
        return 2;
    return result.Failed > 0 ? 1 : 0;
}

TListRowInfo RowInfoFromModel(const TFileListModel& list, int row)
{
    TListRowInfo info;
    if (!list.IsValidRowIndex(row))
        return info;
    info.RowIndex = row;
    info.RowCount = list.RowCount();
    info.FullFileName = list.GetNgFullFileName(row);
    info.Directory = list.Text(row, colDirectory);
    info.FileName = list.Text(row, colFileName);
    info.IsChapterRow = list.IsChapterRow(row);
    if (info.IsChapterRow) {
        info.ChapterNo = int(list.Int(row, colChapterNo));
        info.ChapterTitle = list.Text(row, colChapterTitle);
        info.ChapterStartMs = list.Int(row, colChapterStart);
        info.ChapterEndMs = list.Int(row, colChapterEnd);
    }
    return info;
}

QString ToolsMissingText(const TAppStrings& strings)
{
    return ExpandLangText(strings.Main.FFmpegNotExists, QStringLiteral("Varnello_PORTABLE.zip"), kProductName);
}

void ShowToolsMissingWarning(const TAppStrings& strings, IWarningBox* warnings)
{
    if (warnings)
        warnings->ShowWarningBox(ToolsMissingText(strings), kProductName);
}

QString ErrorStatusText(const TAppStrings& strings, quint32 exitCode)
{
    return strings.Main.Error + QStringLiteral(" (") + QString::number(exitCode) + QLatin1Char(')');
}

TBatchDriver::TBatchDriver(TEngineState& context, TFileListModel& list, TEncoderMonitor& monitor, TErrorLog& errorLog,
                           const TBatchScreen& screen)
    : Analyzer(MediaFileAnalyzer(context)), ctx_(context), list_(list), monitor_(monitor), errorLog_(errorLog),
      screen_(screen)
{
}

TBatchResult TBatchDriver::actConvertExecute(const TBatchSettings& settings)
{
    if (ctx_.ConversionRunning)
        return TBatchResult{};
    return Run(settings, QString());
}

TBatchResult TBatchDriver::ExportScript(const TBatchSettings& settings, const QString& fileName)
{
    if (ctx_.ConversionRunning)
        return TBatchResult{};
    ctx_.ScriptExportMode = true;
    TBatchResult result = Run(settings, fileName);
    ctx_.ScriptExportMode = false;
    return result;
}

void TBatchDriver::ShowStatus(const QString& text, TColor color)
{
    if (screen_.Controls)
        screen_.Controls->SetStatusColor(color);
    if (screen_.Progress)
        screen_.Progress->SetStatusText(text);
}

void TBatchDriver::EarlyEnd(TBatchResult& result, TBatchEnd end, const QString& message)
{
    result.End = end;
    result.Message = message;
    monitor_.RemoveKnownMessages();
    ctx_.ConversionRunning = false;
    if (screen_.Controls)
        screen_.Controls->EnableAll();
    if (IProgressView* view = screen_.Progress) {
        view->SetApplicationTitle(kAppTitle);
        view->SetWindowCaption(ctx_.Strings.Progress.Caption);
        if (monitor_.Settings.CloseAfterConversion)
            view->SetWindowVisible(false);
    }
    ctx_.AbortRequested = false;
}

TBatchResult TBatchDriver::Run(const TBatchSettings& settings, const QString& scriptFile)
{
    TBatchResult result;
    const TAppStrings& S = ctx_.Strings;
    const TRunParams& run = ctx_.AppParams.RunParams;
    TEncodingParams& ep = ctx_.CurrentEncodingParams;
    IProgressView* view = screen_.Progress;
    const bool scriptMode = ctx_.ScriptExportMode;
    TLineHandlerScope handlerScope(ctx_.Process, &monitor_);

    // Start of the batch.
    ctx_.AbortForced = false;
    ctx_.AbortRequested = false;
    ctx_.ConversionRunning = true;
    errorLog_.ClearErrorLog();
    int errorCount = 0;

    ClosePreview(ctx_);
    ctx_.PreviewFromPercent = false;
    ctx_.PreviewPercent = 0;
    ep.StartOffsetMs = 0;

    ctx_.AppParams.KeepFileDates = settings.Output.chKeepDates;
    if (screen_.Errors)
        screen_.Errors->SetErrorWindowCaption(S.Errors.Caption);

    GetEncodingParams(ctx_, settings.Encoder, ep, false, nullptr);
    if (screen_.Controls)
        screen_.Controls->DisableAll();

    script_.Clear();
    script_.AddHeader();

    if (ep.ffmpeg.isEmpty() || !QFileInfo(ep.ffmpeg).isFile()) {
        ShowToolsMissingWarning(S, screen_.Warnings);
        EarlyEnd(result, beToolsMissing, ToolsMissingText(S));
        return result;
    }
    script_.AddFFmpegPath(ep.ffmpeg);

    if (view) {
        view->SetProgressPosition(0);
        view->SetAbortCaption(S.Main.Abort);
    }

    ctx_.CheckedFileCount = list_.GetNgCheckedCount();
    result.CheckedCount = ctx_.CheckedFileCount;
    int fileNumber = 0;
    if (ctx_.CheckedFileCount == 0) {
        EarlyEnd(result, beNoCheckedRows);
        return result;
    }

    if (view && !scriptMode && !(run.bAutoConvert && run.Silent >= 1))
        view->SetWindowVisible(true);

    const TNamingContext naming{settings.Output, run, S};
    const int outputFormat = settings.Encoder.cbOutputFormat.ItemIndex;
    bool aborted = false;

    for (int row = 0; row < list_.RowCount(); ++row) {
        if (!list_.IsChecked(row))
            continue;

        Wait(RowWaitMs);
        ++fileNumber;
        ctx_.CurrentFileNumber = fileNumber;
        QString sStatus;

        const TListRowInfo rowInfo = RowInfoFromModel(list_, row);
        const QString in = RowInputPath(rowInfo);

        {
            // The record is large; it is built off the stack and then copied in.
            ClearVideoFileInfo(ctx_.CurrentFileInfo);
            auto fresh = std::make_unique<TVideoFileInfo>();
            ClearVideoFileInfo(*fresh);
            if (Analyzer)
                Analyzer(*fresh, in);
            ctx_.CurrentFileInfo = *fresh;
        }
        const bool isChapter = list_.IsChapterRow(row);

        Wait(RowWaitMs);
        if (view)
            view->SetInputFileText(in);
        if (screen_.Controls)
            screen_.Controls->SetStatusColor(clSysWindowText);

        const QString ext = GetExt(settings.Encoder, ctx_.CurrentFileInfo, true, GetAudioCodecStr(settings.Encoder));

        QString sErr;
        bool closeProgram = false;
        const QString out = GetOutputFileName(rowInfo, ext, isChapter, naming, sStatus, sErr, &closeProgram);

        TBatchRowReport report;
        report.Row = row;
        report.FileNumber = fileNumber;
        report.FileCount = ctx_.CheckedFileCount;
        report.Input = in;
        report.Output = out;

        if (sErr == kSkipVerdict) {
            ++result.Skipped;
            if (!scriptMode)
                list_.SetStatus(row, sStatus);
            if (view)
                view->SetOutputFileText(out);
            ShowStatus(sStatus, ctx_.AppParams.ColorOK);
            report.Status = sStatus;
            report.Skipped = true;
            if (screen_.RowReport)
                screen_.RowReport->RowFinished(report);
            continue;
        }
        if (!sErr.isEmpty() || out.isEmpty()) {
            if (sErr.isEmpty()) // every numbered name is taken
                sErr = QStringLiteral("No free output file name for \"%1\".").arg(in);
            if (screen_.Warnings)
                screen_.Warnings->ShowWarningBox(sErr, kProductName);
            EarlyEnd(result, beNamingError, sErr);
            if (closeProgram) {
                result.CloseRequested = true;
                if (screen_.Close)
                    screen_.Close->RequestClose();
            }
            return result;
        }
        QString dirMessage;
        if (!ForceOutputDirectory(out, S, dirMessage)) {
            if (screen_.Warnings)
                screen_.Warnings->ShowWarningBox(dirMessage, kProductName);
            EarlyEnd(result, beNamingError, dirMessage);
            return result;
        }

        // ffmpeg runs with -y: it must never be handed the input itself, nor a
        // file that exists and was not meant to be overwritten.
        const bool replacesInput = IsSameFile(out, in);
        const bool replacesUnasked = OutputNameTaken(out) && sStatus != S.Main.OK_Overwritten;
        if (replacesInput || replacesUnasked) {
            ++errorCount;
            ++result.Failed;
            sStatus = S.Main.Error;
            const QString why = replacesInput ? QStringLiteral("The output file would replace the input file.")
                                              : QStringLiteral("The output file exists and is not to be overwritten.");
            errorLog_.AddErrorLogEntry(QStringLiteral("File no ") + QString::number(row + 1) + QStringLiteral(" \"") +
                                           in + QStringLiteral("\" was not converted: ") + why +
                                           QStringLiteral("\r\nOutput: ") + out,
                                       errorCount);
            if (!scriptMode)
                list_.SetStatus(row, sStatus);
            ShowStatus(sStatus, ctx_.AppParams.ColorError);
            report.Status = sStatus;
            report.Failed = true;
            if (screen_.RowReport)
                screen_.RowReport->RowFinished(report);
            continue;
        }

        if (view) {
            view->SetProgressPosition(0);
            view->SetOutputFileText(out);
        }
        ctx_.EncoderOutput.clear();
        if (view)
            view->SetStatusText(S.Main.PleaseWait);
        monitor_.Idle(); // pending window messages

        ep.fIn = in;
        ep.fOut = out;
        GetEncodingParams(ctx_, settings.Encoder, ep, false, &rowInfo);
        ApplyUnknownCodecFallback(settings.Encoder, ext, ep);

        ctx_.ProgressDurationSec = ep.DurationMs / 1000;
        if (ep.StartOffsetMs > 0 && ep.EndOffsetMs < 0)
            ctx_.ProgressDurationSec = int(ctx_.CurrentFileInfo.Seconds) - ep.StartOffsetMs / 1000;

        script_.AddFileHeader(fileNumber);
        if (HasParamsError(ep)) {
            EarlyEnd(result, beParamsError);
            return result;
        }

        quint32 exitCode = 0;
        script_.AddFileCommand(ep.Params_OnePass);

        TFileTimes times;
        bool timesRead = false;
        if (!scriptMode) {
            ctx_.EncoderOutput.clear();
            if (view) {
                view->SetTimeText(QString());
                view->SetSizeText(QString());
                view->SetBitrateText(QString());
                view->SetSpeedText(QString());
            }
            if (ctx_.AppParams.KeepFileDates)
                timesRead = GetFileTimes(in, times);
            if (!ctx_.AbortForced && !ctx_.AbortRequested) {
                const TConsoleRunResult r =
                    RunConsoleProcess(ctx_.Process, ep.ffmpeg, ep.Params_OnePass, &ctx_.EncoderOutput, QString(), 0);
                if (!r.Started) {
                    if (screen_.Warnings)
                        screen_.Warnings->ShowWarningBox(r.ErrorText, kProductName);
                    EarlyEnd(result, beStartFailed, r.ErrorText);
                    return result;
                }
                exitCode = r.ExitCode;
            }
            if (exitCode != 0) {
                sStatus = ErrorStatusText(S, exitCode);
                ++errorCount;
                ++result.Failed;
                monitor_.RemoveKnownMessagesOfFailedRun();
                errorLog_.AddErrorLogEntry(ErrorLogEntryText(row, in, exitCode, ctx_.EncoderOutput), errorCount);
                report.Failed = true;
            }
        }

        const bool rowAborted = ctx_.AbortForced || ctx_.AbortRequested;
        if (!rowAborted) {
            if (view)
                view->SetProgressPosition(100);
        } else {
            sStatus = S.Main.Aborted;
            aborted = true;
        }
        ShowStatus(sStatus, (rowAborted || exitCode != 0) ? ctx_.AppParams.ColorError : ctx_.AppParams.ColorOK);
        if (!scriptMode)
            list_.SetStatus(row, sStatus);

        // Only a regular file is deleted, tagged or given dates: an output
        // named by the user may be a device such as /dev/null, which is
        // always "empty" and must stay what it is.
        const bool regularOutput = QFileInfo(out).isFile();
        if (regularOutput && GetFileSizeSafe(out) == 0)
            ForceDeleteFile(out);

        if (!scriptMode && (outputFormat == ofMP3 || outputFormat == ofExtract) && QFileInfo(out).isFile()) {
            const TAddTagContext tc{settings.Tags, settings.TagFields, ep.ParamsAudio, ctx_.AppParams.MP3TagsToWrite,
                                    ctx_.AppParams.AACTagsToWrite};
            TagConvertedFile(in, out, &rowInfo, tc);
        }

        if (ctx_.AppParams.KeepFileDates && timesRead && !scriptMode && QFileInfo(out).isFile())
            SetFileTimes(out, times);

        if (exitCode == 0 && !rowAborted)
            ++result.Converted;
        report.Status = sStatus;
        report.Aborted = rowAborted;
        if (screen_.RowReport)
            screen_.RowReport->RowFinished(report);

        if (rowAborted)
            break;
    }

    // Normal end of the batch.
    script_.AddEnd();
    if (scriptMode) {
        QString saveError;
        result.ScriptSaved = script_.Save(scriptFile, &saveError);
        if (!result.ScriptSaved && screen_.Warnings)
            screen_.Warnings->ShowWarningBox(saveError, kProductName);
    }
    monitor_.RemoveKnownMessages();
    ctx_.ConversionRunning = false;
    if (screen_.Controls)
        screen_.Controls->EnableAll();
    monitor_.EndBatchView(); // Close caption, title, caption, hidden when asked

    if (aborted)
        result.End = beAborted;

    const QString errorsCaption = ErrorWindowCaption(S.Main.Errors, errorCount);
    if (run.bAutoClose) {
        if (errorCount > 0 && run.Silent != 2 && screen_.Errors) {
            screen_.Errors->SetErrorWindowCaption(errorsCaption);
            if (!ctx_.AbortForced)
                screen_.Errors->ShowErrorWindow(errorLog_, true);
        }
        if (view)
            view->SetWindowVisible(false);
        result.CloseRequested = true;
        if (screen_.Close)
            screen_.Close->RequestClose();
    } else {
        if (errorCount > 0 && screen_.Errors) {
            screen_.Errors->SetErrorWindowCaption(errorsCaption);
            if (!ctx_.AbortForced)
                screen_.Errors->ShowErrorWindow(errorLog_, false);
        }
        if (ctx_.CheckedFileCount > 0 && !scriptMode && !aborted && errorCount == 0) {
            const int choice = settings.Encoder.cbAfterConversion.ItemIndex;
            if (choice == 2 && screen_.PowerOff)
                result.PoweredOff = ShutdownComputer(*screen_.PowerOff);
            if (choice == 1 || choice == 2) {
                result.CloseRequested = true;
                if (screen_.Close)
                    screen_.Close->RequestClose();
            }
        }
    }

    ctx_.AbortRequested = false;
    ctx_.AbortForced = false;
    return result;
}

} // namespace varnello

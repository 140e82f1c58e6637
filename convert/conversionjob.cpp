#include "convert/conversionjob.h"

#include "convert/outputname.h"
#include "core/identity.h"
#include "filelist/filelistmodel.h"
#include "support/fileutil.h"
#include "support/textutil.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace varnello {

bool IsReportLine(const QString& line)
{
    if (line.isEmpty() || line.at(0).isSpace())
        return false;
    return !line.startsWith(QLatin1String("Input #")) && !line.startsWith(QLatin1String("Output #"));
}

namespace {

// How often the finished output tries another name when each it is given
// is taken before it gets there.
constexpr int kCommitAttempts = 20;

// The parts of the names after each of their line breaks. ffmpeg echoes a
// name as it is, so such a name goes on at the start of a line of its own
// (and after a carriage return its next part takes the line over).
QStringList NameContinuations(const QStringList& fileNames)
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    QStringList parts;
    for (const QString& name : fileNames) {
        const QStringList pieces = name.split(breaks);
        for (qsizetype i = 1; i < pieces.size(); ++i)
            if (!pieces[i].isEmpty())
                parts << pieces[i];
    }
    return parts;
}

// A line that is the rest of a name ffmpeg echoed: the whole line, or the
// name's last part closing the listing's "from '...':" / "to '...':".
bool IsNameContinuation(const QString& line, const QStringList& continuations)
{
    return std::any_of(continuations.begin(), continuations.end(), [&line](const QString& part) {
        return line == part ||
               (line.size() == part.size() + 2 && line.startsWith(part) && line.endsWith(QLatin1String("':")));
    });
}

bool HasWriteError(const QString& reportLine)
{
    static const char* const kWriteErrors[] = {"Error writing trailer", "Error closing file", "No space left on device",
                                               "Disk quota exceeded"};
    return std::any_of(std::begin(kWriteErrors), std::end(kWriteErrors),
                       [&reportLine](const char* e) { return reportLine.contains(QLatin1String(e)); });
}

bool SaysNothingWasWritten(const QString& reportLine)
{
    // ffmpeg says so itself only when not even a header's codec data was
    // made: an encoder that has such data (FLAC, Opus, AAC, Vorbis) leaves
    // it unsaid. Its closing statistics say it for every format: no bytes of
    // audio, and no overhead to work out because no stream's data at all
    // was written ("kB" before ffmpeg 6.1, "KiB" since).
    static const QRegularExpression noAudio(QStringLiteral("(^|[\\s\\]])audio:0(kB|KiB) .*muxing overhead: unknown"));
    return reportLine.contains(QLatin1String("Output file is empty, nothing was encoded")) ||
           noAudio.match(reportLine).hasMatch();
}

// ffmpeg listed the file's streams and none of them is audio. A file it
// could not read lists none: that one goes to ffmpeg, whose words then say
// what is wrong with it.
bool ListsNoAudioStream(const TVideoFileInfo& info)
{
    const bool listed = std::any_of(info.StreamsStr.begin(), info.StreamsStr.end(),
                                    [](const TSTreamInfoStr& slot) { return slot.StreamExists; });
    return listed && info.NumberOfAudioStreams == 0;
}

} // namespace

QStringList ReportLines(const QStringList& log, const QStringList& fileNames)
{
    const QStringList continuations = NameContinuations(fileNames);
    QStringList lines;
    for (const QString& line : log) {
        if (!IsReportLine(line) || IsNameContinuation(line, continuations))
            continue;
        QString text = line;
        for (const QString& name : fileNames)
            if (!name.isEmpty())
                text.replace(name, QStringLiteral("\x01"));
        lines << text;
    }
    return lines;
}

bool IsWriteErrorLine(const QString& line, const QStringList& fileNames)
{
    const QStringList lines = ReportLines(QStringList{line}, fileNames);
    return !lines.isEmpty() && HasWriteError(lines.first());
}

bool IsEmptyOutputLog(const QStringList& log, const QStringList& fileNames)
{
    const QStringList lines = ReportLines(log, fileNames);
    return std::any_of(lines.begin(), lines.end(), SaysNothingWasWritten);
}

QString EmptyRangeReason(const TEncodingParams& ep, const TVideoFileInfo& info, bool chapter,
                         const TAppStrings& strings)
{
    const qint64 fileMs = qint64(info.Duration);
    if (ep.StartOffsetMs > 0 && fileMs > 0 && ep.StartOffsetMs >= fileMs)
        return ExpandLangText(strings.Main.StartPastEnd, MsToClockText(ep.StartOffsetMs, false),
                              MsToClockText(fileMs, false));
    // Any end makes the line carry "-t" with the range's length, an end of
    // zero without a start too ("-t 0.000").
    const bool hasEnd = chapter || ep.EndOffsetMs >= 0;
    if (hasEnd && ep.EndOffsetMs <= std::max(0, ep.StartOffsetMs))
        return ExpandLangText(strings.Main.EndNotAfterStart);
    return QString();
}

TConversionJob::TConversionJob(TBatchShared& batch, int row, int fileNumber)
    : Row(row), FileNumber(fileNumber), b_(batch), ctx_(batch.Ctx), encoder_(batch.Settings.Encoder), log_(&ownLog_),
      temp_(batch.TemporaryJournal), cover_(batch.TemporaryJournal)
{
}

TConversionJob::~TConversionJob() = default;

void TConversionJob::Refuse(const QString& why, const QString& status)
{
    Failed = true;
    Status = status.isEmpty() ? ctx_.Strings.Main.Error : status;
    ErrorLogEntry = NotConvertedEntryText(Row, In, Out, why);
    finished_ = true;
}

void TConversionJob::BeginPrepare()
{
    rowInfo_ = RowInfoFromModel(b_.List, Row);
    In = RowInputPath(rowInfo_);
    IsChapter = b_.List.IsChapterRow(Row);
    // The record is large; it lives on the heap.
    info_ = std::make_unique<TVideoFileInfo>();
    ClearVideoFileInfo(*info_);
}

std::vector<std::unique_ptr<TConversionJob>> TConversionJob::SplitByAudioTrack()
{
    std::vector<std::unique_ptr<TConversionJob>> parts;
    const int streams = AudioTrackOutputs(encoder_, *info_);
    if (streams == 0 || rowInfo_.AudioTrack >= 0)
        return parts;
    for (int track = 1; track < streams; ++track) {
        auto part = std::make_unique<TConversionJob>(b_, Row, FileNumber);
        part->In = In;
        part->IsChapter = IsChapter;
        part->rowInfo_ = rowInfo_;
        part->info_ = std::make_unique<TVideoFileInfo>(*info_);
        part->TakeAudioTrack(track, streams);
        parts.push_back(std::move(part));
    }
    TakeAudioTrack(0, streams);
    return parts;
}

void TConversionJob::TakeAudioTrack(int track, int tracks)
{
    TrackPart = track;
    TrackParts = tracks;
    const TAudioStreamInfo& a = info_->AudioStreams[size_t(track)];
    rowInfo_.AudioTrack = track;
    rowInfo_.AudioTrackLabel = a.LanguageCode.isEmpty() ? a.Title : a.LanguageCode;
    encoder_.AudioTrack = track + 1;
}

TPrepareVerdict TConversionJob::CompletePrepare()
{
    const TAppStrings& S = ctx_.Strings;

    ext_ = GetExt(encoder_, *info_, true, GetAudioCodecStr(encoder_));

    const TOutputName name = GetOutputFileName(rowInfo_, ext_, IsChapter, b_.Naming);
    Out = name.Path;
    if (!name.Status.isEmpty())
        Status = name.Status;
    switch (name.Verdict) {
    case TNamingVerdict::Skip:
        Skipped = true;
        finished_ = true;
        return pvSkipped;
    case TNamingVerdict::Stop:
        EarlyEnd = beNamingError;
        EarlyEndMessage = name.Message;
        CloseProgram = name.CloseProgram;
        return pvEarlyEnd;
    case TNamingVerdict::NoFreeName:
        // Every numbered name is taken: this row fails, the others go on.
        Refuse(QStringLiteral("Every numbered output file name is taken."));
        return pvRefused;
    case TNamingVerdict::Named:
        break;
    }
    if (!ForceOutputDirectory(Out, S, EarlyEndMessage)) {
        EarlyEnd = beNamingError;
        return pvEarlyEnd;
    }
    if (!b_.ScriptMode)
        b_.Sweep.Sweep(Out);

    // ffmpeg runs with -y: it must never be handed the input itself, nor a
    // file that exists and was not meant to be overwritten.
    const bool replacesInput = IsSameFile(Out, In);
    const bool replacesUnasked = OutputNameTaken(Out) && Status != S.Main.OK_Overwritten &&
                                 !WritesInPlace(Out, OutputNamedByUser(b_.Naming.Run));
    if (replacesInput || replacesUnasked) {
        Refuse(replacesInput ? QStringLiteral("The output file would replace the input file.")
                             : QStringLiteral("The output file exists and is not to be overwritten."));
        return pvRefused;
    }

    log_->clear();

    // Every row starts from the batch's parameters and its own analysis.
    ep_ = b_.BaseParams;
    ep_.fIn = In;
    ep_.fOut = Out;
    BuildParams();
    DurationSec = ProgressDurationSecOf(ep_, *info_);

    if (!HasParamsError(ep_)) {
        if (ListsNoAudioStream(*info_)) {
            Refuse(S.Main.NoAudioStreamReason, S.Main.NoAudioStream);
            return pvRefused;
        }
        // A range without audio would give a file with a header and nothing else.
        const QString emptyRange = EmptyRangeReason(ep_, *info_, IsChapter, S);
        if (!emptyRange.isEmpty()) {
            Refuse(emptyRange, S.Main.NothingToConvert);
            return pvRefused;
        }
    }

    b_.Script.AddFileHeader(FileNumber);
    if (HasParamsError(ep_)) {
        EarlyEnd = beParamsError;
        return pvEarlyEnd;
    }
    b_.Script.AddFileCommand(ep_.Params_OnePass);
    return pvReady;
}

void TConversionJob::ReserveOutput()
{
    // A name counts as taken from the moment it is chosen, not only once the
    // file is there: the next row is named as if this one had already run
    // (with several rows at once, and in an exported script, which runs none).
    if (reserved_ || !b_.Naming.Reserved || Out.isEmpty())
        return;
    b_.Naming.Reserved->Reserve(Out);
    reserved_ = true;
}

void TConversionJob::ReleaseOutput()
{
    if (reserved_ && b_.Naming.Reserved)
        b_.Naming.Reserved->Release(Out);
    reserved_ = false;
}

void TConversionJob::Discard()
{
    ReleaseOutput();
    temp_.Discard();
    finished_ = true;
}

void TConversionJob::BuildParams()
{
    GetEncodingParams(ctx_, *info_, encoder_, ep_, false, &rowInfo_);
    ApplyUnknownCodecFallback(encoder_, ext_, ep_);
}

void TConversionJob::RetireProcess()
{
    // Called inside the process object's own signals: it goes later.
    if (!process_)
        return;
    process_->disconnect();
    process_.release()->deleteLater();
}

void TConversionJob::AbortReached()
{
    if (running_)
        abortReached_ = true;
}

void TConversionJob::AbortBeforeStart()
{
    started_ = true;
    abortReached_ = true;
    Finish();
}

bool TConversionJob::Start()
{
    started_ = true;
    if (b_.ScriptMode) {
        Finish();
        return true;
    }
    log_->clear();
    if (b_.Settings.Output.chKeepDates)
        timesRead_ = GetFileTimes(In, times_);
    if (b_.Aborting) {
        AbortBeforeStart();
        return true;
    }
    // Even loudness measures first; the conversion follows with the values.
    if (!ep_.Params_LoudnessMeasure.isEmpty()) {
        measuring_ = true;
        return Launch(ep_.Params_LoudnessMeasure);
    }
    return StartConversion();
}

bool TConversionJob::StartConversion()
{
    // ffmpeg writes into a temporary file; the parameter line the user sees
    // keeps the output's own name.
    QString params = ep_.Params_OnePass;
    if (temp_.Create(Out, OutputNamedByUser(b_.Naming.Run))) {
        params = WithOutputPath(ep_.Params_OnePass, Out, temp_.Path());
        if (params.isEmpty()) {
            temp_.Discard();
            Refuse(QStringLiteral("The output file name is not where it was expected in the parameters."));
            ReleaseOutput();
            return true;
        }
    } else {
        // Never written in place: over an existing file it may be a link,
        // and a folder that takes no new file takes no output either. Said
        // now, in the system's words, not after a run of ffmpeg.
        Refuse(temp_.Error);
        ReleaseOutput();
        return true;
    }
    return Launch(params);
}

bool TConversionJob::Launch(const QString& params)
{
    process_ = std::make_unique<TToolProcess>(log_);
    const TConsoleRunResult r = process_->Start(ep_.ffmpeg, params);
    if (!r.Started) {
        StartError = r.ErrorText;
        process_.reset();
        temp_.Discard();
        ReleaseOutput();
        running_ = false;
        finished_ = true;
        return false;
    }
    if (!clock_.isValid())
        clock_.start();
    running_ = true;
    child_ = process_->Child();
    return true;
}

bool TConversionJob::ContinueAfterMeasure(quint32 exitCode)
{
    measuring_ = false;
    // A failed measurement fails the row with its own code and lines; an
    // abort ends it here.
    if (exitCode != 0 || abortReached_)
        return false;
    const bool first = !ep_.LoudnessMeasured;
    (first ? ep_.LoudnessMeasured : ep_.LoudnessLimited) = ParseLoudnessMeasure(*log_);
    // A silent input has no loudness to measure: it is converted with the
    // one-pass filter, which leaves it as it is. Peaks in the way of the
    // gain: a second measurement through the limiter comes first.
    BuildParams();
    RetireProcess();
    log_->clear();
    ++pass_;
    running_ = false;
    const bool again = first && ep_.LoudnessMeasured && !ep_.Params_LoudnessMeasure.isEmpty();
    if (again)
        measuring_ = limitedPass_ = true;
    else
        ep_.Params_LoudnessMeasure.clear();
    if (!(again ? Launch(ep_.Params_LoudnessMeasure) : StartConversion())) {
        Failed = true;
        Status = ctx_.Strings.Main.Error;
        ErrorLogEntry = NotConvertedEntryText(Row, In, Out, StartError);
        return false;
    }
    return running_;
}

bool TConversionJob::StartCoverPass(quint32 exitCode)
{
    const TEncoderSettings& e = encoder_;
    if (conversionExit_) {
        // The pass that read the source's own picture has ended.
        if (!coverFromSource_ || abortReached_)
            return false;
        coverFromSource_ = false;
        if (CoverWritten(exitCode))
            return false;
        noSourceCover_ = true;
        if (e.CoverArt != TCoverArt::SourceOrFrame)
            return false;
        TEncoderSettings frame = e;
        frame.CoverArt = TCoverArt::VideoFrame;
        return LaunchCoverPass(CoverPictureParams(frame, In, qint64(info_->Duration), cover_.Path()));
    }
    const quint32 conversionExitCode = exitCode;
    if (e.CoverArt == TCoverArt::None || conversionExitCode != 0 || abortReached_ || b_.ScriptMode ||
        e.OutputFormat == TOutputFormat::WAV || !process_)
        return false;
    // An output written in place (a device) takes no tags, so no picture.
    if (temp_.InPlace())
        return false;
    // A temporary file beside the output, removed by Finish, and by the
    // cleanup of a later batch when the program was killed meanwhile.
    if (!cover_.CreateBeside(ChangeFileExt(Out, QStringLiteral(".jpg"))))
        return false;
    const QString params = CoverPictureParams(e, In, qint64(info_->Duration), cover_.Path());
    if (params.isEmpty())
        return false;
    conversionExit_ = conversionExitCode;
    coverFromSource_ = e.CoverArt == TCoverArt::FromSource || e.CoverArt == TCoverArt::SourceOrFrame;
    return LaunchCoverPass(params);
}

bool TConversionJob::LaunchCoverPass(const QString& params)
{
    RetireProcess();
    coverLog_.clear();
    process_ = std::make_unique<TToolProcess>(&coverLog_);
    if (!process_->Start(ep_.ffmpeg, params).Started) {
        process_.reset();
        coverFromSource_ = false;
        return false;
    }
    child_ = process_->Child();
    return true;
}

bool TConversionJob::CoverWritten(quint32 exitCode) const
{
    return exitCode == 0 && cover_.Active() && GetFileSizeSafe(cover_.Path()) > 0;
}

void TConversionJob::OnLine(const QString& line, qint64 nowMs)
{
    if (!line.contains(QLatin1String("time=")))
        return;
    const TProgressInfo info = ScanProgress(QStringList{line});
    if (!info.Found)
        return;
    if (info.Time) {
        Time = *info.Time;
        DoneSec = std::max(0.0, ClockTextToSeconds(*info.Time));
    }
    if (info.Speed)
        Speed = *info.Speed;
    // With a measuring pass first, both passes make up the row's progress.
    const int passes = Passes();
    const double done = double(pass_) * DurationSec + DoneSec;
    Percent = std::max(Percent, ProgressPercent(qint64(done), qint64(DurationSec) * passes));
    Estimate.Update(done, DurationSec * passes, info.Speed ? SpeedFactor(*info.Speed) : std::nullopt, nowMs);
}

TJobProgressLine TConversionJob::ProgressLine() const
{
    TJobProgressLine line;
    line.FileNumber = FileNumber;
    line.Input = In;
    line.Output = Out;
    line.Percent = Percent;
    if (!Time.isEmpty())
        line.Time = Time + QStringLiteral(" / ") + SecondsToClockText(DurationSec);
    line.Speed = Speed;
    line.SecondsLeft = Estimate.SecondsLeft();
    return line;
}

QString TConversionJob::OutputProblem() const
{
    // An output named by the user may be a device such as /dev/null: only a
    // regular file is expected to hold the conversion.
    const QString written = temp_.Active() ? temp_.Path() : Out;
    const QFileInfo fi(written);
    if (!fi.exists() && !fi.isSymLink())
        return QStringLiteral("The output file was not written.");
    if (fi.isFile() && GetFileSizeSafe(written) == 0)
        return QStringLiteral("The output file is empty.");
    const QStringList names{In, Out, written};
    // The lines that say why go with the reason.
    QStringList writeErrors;
    for (const QString& line : *log_)
        if (IsWriteErrorLine(line, names))
            writeErrors << line;
    if (!writeErrors.isEmpty())
        return QStringLiteral("The output file could not be written completely.\r\n") +
               writeErrors.join(QStringLiteral("\r\n"));
    if (IsEmptyOutputLog(*log_, names))
        return QStringLiteral("The output file holds no audio.");
    return QString();
}

bool TConversionJob::SettleOutput(bool keep)
{
    if (!keep) {
        temp_.Discard();
        // An exported script holds every row's command: its names stay taken.
        if (!b_.ScriptMode)
            ReleaseOutput();
        return true;
    }
    if (!temp_.Active())
        return true;
    // A name that appeared while ffmpeg ran is replaced only when Overwrite
    // was asked; otherwise the row takes the next free name, or is skipped.
    const TAppStrings& S = ctx_.Strings;
    const TOverwriteParams policy = OutputPolicy(b_.Naming);
    for (int attempt = 0; attempt < kCommitAttempts; ++attempt) {
        const TTemporaryOutput::TCommit result = temp_.Commit(policy == opOverwrite);
        if (result == TTemporaryOutput::TCommit::Done)
            return true;
        if (result == TTemporaryOutput::TCommit::Failed)
            break;
        if (policy == opSkip) {
            temp_.Discard();
            ReleaseOutput();
            Status = S.Main.Skipped;
            Skipped = true;
            return true;
        }
        // Named again as the naming would now: the taken name counts.
        ReleaseOutput();
        const TOutputName again = GetOutputFileName(rowInfo_, ext_, IsChapter, b_.Naming);
        const QString next = again.Path;
        if (next.isEmpty() || again.Verdict != TNamingVerdict::Named) {
            temp_.Discard();
            temp_.Error = QStringLiteral("Every numbered output file name is taken.");
            break;
        }
        Out = next;
        ReserveOutput();
        Status = S.Main.OK_Renamed;
        RenamedAtEnd = true;
        temp_.SetFinalName(Out);
    }
    if (temp_.Error.isEmpty())
        temp_.Error = QStringLiteral("The output file name was taken again each time.");
    temp_.Discard();
    Status = S.Main.Error;
    Failed = true;
    ErrorLogEntry = NotConvertedEntryText(Row, In, Out, temp_.Error);
    ReleaseOutput();
    return false;
}

void TConversionJob::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    const TAppStrings& S = ctx_.Strings;
    const TBatchSettings& settings = b_.Settings;
    const bool ran = process_ != nullptr || conversionExit_.has_value();

    if (ran) {
        ExitCode = conversionExit_                    ? *conversionExit_
                   : process_ && !process_->Running() ? process_->ExitCode()
                                                      : kStillActiveExitCode;
        // A child still running (the batch gives up on it) is reaped in the background.
        RetireProcess();
        ElapsedMs = clock_.elapsed();
        running_ = false;
        // The log names the file the user knows, not the temporary one.
        if (temp_.Active() && !temp_.InPlace())
            for (QString& line : *log_)
                line.replace(temp_.Path(), Out);
    }
    // Only an abort that reached the running ffmpeg (or came before it
    // started) makes the row aborted: a row that had already finished keeps
    // its own status.
    const bool rowAborted = abortReached_;

    if (ExitCode != 0) {
        Status = ErrorStatusText(S, ExitCode);
        Failed = true;
        RemoveKnownMessagesOfFailedRun(*log_);
        ErrorLogEntry = ErrorLogEntryText(Row, In, ExitCode, *log_);
    } else if (ran && !rowAborted) {
        // ffmpeg may end with 0 when the disk fills while it finishes the file.
        const QString problem = OutputProblem();
        if (!problem.isEmpty()) {
            // ffmpeg found nothing wrong with the input: the entry says what
            // became of the output.
            Status = S.Main.Error;
            Failed = true;
            ErrorLogEntry = NotConvertedEntryText(Row, In, Out, problem);
        }
    }

    // Tags and dates go onto the finished file before it takes its name. Only
    // a regular file is tagged or given dates: an output named by the user
    // may be a device such as /dev/null.
    const bool keep = ran && !Failed && !rowAborted && !b_.ScriptMode;
    const QString written = temp_.Active() ? temp_.Path() : Out;
    if (keep && QFileInfo(written).isFile()) {
        if (encoder_.OutputFormat != TOutputFormat::WAV) {
            const TAddTagContext tc{settings.Tags, settings.TagFields, ep_.ParamsAudio, ctx_.AppParams.MP3TagsToWrite,
                                    ctx_.AppParams.AACTagsToWrite};
            TagConvertedFile(In, written, &rowInfo_, tc);
            // The cover the cover pass wrote, whatever the tag choice; a source
            // without a picture (or video) simply gives none.
            if (cover_.Active()) {
                QFile picture(cover_.Path());
                if (picture.open(QIODevice::ReadOnly) && picture.size() > 0)
                    AddCoverPicture(written, picture.readAll());
            }
        }
        if (b_.Settings.Output.chKeepDates && timesRead_)
            SetFileTimes(written, times_);
    }
    cover_.Discard();
    SettleOutput(keep);

    if (rowAborted) {
        Status = S.Main.Aborted;
        Aborted = true;
    }
    if (!Failed && !rowAborted && !Skipped)
        Status = WithFallbackNote(Status, encoder_, ext_, S.Main.ConvertedNotCopied);
    // A cover was asked of the source alone and it had none: the row says so,
    // since nothing else would show why the output has no picture.
    if (!Failed && !rowAborted && !Skipped && noSourceCover_ && encoder_.CoverArt == TCoverArt::FromSource)
        Status = (Status.isEmpty() ? QStringLiteral("OK") : Status) + QStringLiteral(" - ") + S.Main.NoCoverInSource;
    Converted = !Failed && !rowAborted && !Skipped;
}

TBatchRowReport TConversionJob::Report(int fileCount) const
{
    TBatchRowReport report;
    report.Row = Row;
    report.FileNumber = FileNumber;
    report.FileCount = fileCount;
    report.OutputNumber = TrackPart;
    report.OutputCount = TrackParts;
    report.Input = In;
    report.Output = Out;
    report.Status = Status;
    report.Failed = Failed;
    report.Aborted = Aborted;
    report.Skipped = Skipped;
    report.ElapsedMs = ElapsedMs;
    return report;
}

} // namespace varnello

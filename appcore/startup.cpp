#include "appcore/startup.h"

#include "appcore/appcontext.h"
#include "appcore/runparams.h"
#include "appcore/terminationsignals.h"
#include "convert/batch.h"
#include "convert/batchrun.h"
#include "convert/estimate.h"
#include "core/identity.h"
#include "filelist/filelistmodel.h"
#include "filelist/sources.h"
#include "lang/langinilist.h"
#include "media/toolrun.h"
#include "settings/listfile.h"
#include "settings/profiles.h"
#include "settings/settingsfile.h"
#include "support/fileutil.h"
#include "support/shell.h"
#include "support/textutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace varnello {

namespace {

void Print(std::FILE* f, const QString& text)
{
    if (!f)
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

bool IsValidUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Length of the UTF-8 sequence a lead byte begins; 0 for a byte that begins none.
int Utf8SequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 0;
}

// The bytes as text, each byte that is not part of valid UTF-8 as "\xFF".
QString EscapedUtf8(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes[i]);
        const int length = Utf8SequenceLength(lead);
        const QByteArray sequence = bytes.mid(i, length);
        if (length > 0 && sequence.size() == length && IsValidUtf8(sequence)) {
            text += QString::fromUtf8(sequence);
            i += length;
        } else {
            text += QStringLiteral("\\x") + QString::number(lead, 16).toUpper(); // lead >= 0x80 here
            ++i;
        }
    }
    return text;
}

// Standard error's line for an argument that adds nothing to the list.
QString DroppedArgumentLine(const QString& argument, const QString& reason)
{
    return kProductName + QStringLiteral(": ignored \"") + EscapeControlChars(argument) + QStringLiteral("\": ") +
           EscapeControlChars(reason) + QLatin1Char('\n');
}

QString WhyNotAdded(TAddResult result, const TAppParams& ap, TTypeFilter filter = TTypeFilter::Setting)
{
    switch (result) {
    case arNotAccepted:
        if (filter == TTypeFilter::AnyMedia || AcceptsAllMediaFiles(ap))
            return QStringLiteral("not a media file Varnello converts");
        return QStringLiteral("only AVI files (.avi, .xvid, .divx) are taken; AcceptAllMediaFiles=1 in section MAIN "
                              "of ") +
               ap.IniName + QStringLiteral(" admits every media file");
    case arAlreadyListed:
        return QStringLiteral("it is in the list already");
    case arNoFile:
        return QStringLiteral("no such file");
    case arAdded:
        break;
    }
    return QString();
}

// The list's screen on the console: only a list file that cannot be read
// has something to say.
class TConsoleListScreen : public IFileListScreen {
public:
    TConsoleListScreen(QStringList& lines, const TAppParams& ap) : lines_(lines), ap_(ap) {}
    void ListFileNotRead(const QString& lstFile, const QString& reason) override
    {
        lines_ << DroppedArgumentLine(lstFile,
                                      QStringLiteral("the file list cannot be read (") + reason + QLatin1Char(')'));
    }
    void ListFileLinesLeftOut(const QString& lstFile, const QList<qint64>& lineNumbers) override
    {
        lines_ << kProductName + QStringLiteral(": ") + EscapeControlChars(ListLinesLeftOutText(lstFile, lineNumbers)) +
                      QLatin1Char('\n');
    }

    // Named as an argument would be, with the line it came from.
    void ListFileLineNotAdded(const QString& lstFile, qint64 lineNumber, const QString& path,
                              TAddResult result) override
    {
        const QString why = RegularFileProblem(path).isEmpty() ? WhyNotAdded(result, ap_) : WhyNotAFile(path);
        lines_ << DroppedArgumentLine(path, why + QStringLiteral(" (line %1 of \"%2\")").arg(lineNumber).arg(lstFile));
    }

private:
    QStringList& lines_;
    const TAppParams& ap_;
};

// The user's own runtime folder, $XDG_RUNTIME_DIR when it names one; else a
// folder of the user's own in the temporary folder (created by whoever
// writes there first, mode 0700).
QString PrivateRuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && IsExistingDir(runtime))
        return NormalizeDirName(runtime);
    return TempDir(QStringLiteral("/tmp/")) + kProductName.toLower() + QLatin1Char('-') + QString::number(::getuid());
}

} // namespace

QString SwitchErrorLine(const QString& argument, const QString& reason)
{
    return kProductName + QStringLiteral(": cannot use \"") + EscapeControlChars(argument) + QStringLiteral("\": ") +
           EscapeControlChars(reason) + QLatin1Char('\n');
}

QString SwitchErrorsEndLine(bool conversionAsked)
{
    if (!conversionAsked)
        return kProductName + QStringLiteral(": the switch values above were not used (see --help).\n");
    return kProductName + QStringLiteral(": nothing was converted (see --help).\n");
}

bool WantsHelp(const QStringList& args)
{
    for (const QString& a : args) {
        const QString t = TrimText(a);
        if (t == QLatin1String("--help") || t == QLatin1String("-h") || t == QLatin1String("-?"))
            return true;
    }
    return false;
}

bool WantsVersion(const QStringList& args)
{
    for (const QString& a : args)
        if (TrimText(a) == QLatin1String("--version"))
            return true;
    return false;
}

QString TConsoleBatchView::RowLine(const TBatchRowReport& r)
{
    // One line per file, whatever the names hold.
    // A file with several outputs (one per audio stream) has a line for each,
    // counted among its own.
    const QString outputOf =
        r.OutputCount > 1 ? QStringLiteral(", output %1/%2").arg(r.OutputNumber + 1).arg(r.OutputCount) : QString();
    QString line =
        QStringLiteral("[%1/%2%3] %4").arg(r.FileNumber).arg(r.FileCount).arg(outputOf, EscapeControlChars(r.Input));
    if (!r.Output.isEmpty())
        line += QStringLiteral(" -> ") + EscapeControlChars(r.Output);
    line += QStringLiteral(": ") + (r.Status.isEmpty() ? QStringLiteral("OK") : EscapeControlChars(r.Status));
    if (r.ElapsedMs >= 0)
        line += QStringLiteral(" (") + TimeLeftText((r.ElapsedMs + 500) / 1000) + QLatin1Char(')');
    return line;
}

QString TConsoleBatchView::LiveLine(int percent, qint64 secondsLeft)
{
    QString line = QString::number(percent) + QStringLiteral(" %");
    if (secondsLeft >= 0)
        line += QStringLiteral(", ") + TimeLeftText(secondsLeft) + QStringLiteral(" left");
    return line;
}

void TConsoleBatchView::ClearLiveLine()
{
    if (!liveShown_)
        return;
    Print(err_, QStringLiteral("\r\033[K"));
    liveShown_ = false;
}

void TConsoleBatchView::SetOverallProgress(int percent, qint64 secondsLeft)
{
    if (!live_)
        return;
    // A few updates a second are plenty for a person and cheap for a terminal.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.elapsed();
    if (liveShown_ && now - lastLiveMs_ < 250)
        return;
    lastLiveMs_ = now;
    Print(err_, QStringLiteral("\r") + LiveLine(percent, secondsLeft) + QStringLiteral("\033[K"));
    liveShown_ = true;
}

void TConsoleBatchView::RowFinished(const TBatchRowReport& report)
{
    ClearLiveLine();
    Print(out_, RowLine(report) + QLatin1Char('\n'));
}

void TConsoleBatchView::Watch(TBatchRun& batch)
{
    QObject::connect(&batch, &TBatchRun::rowFinished, &batch,
                     [this](const TBatchRowReport& report) { RowFinished(report); });
    QObject::connect(&batch, &TBatchRun::progressChanged, &batch,
                     [this](const TBatchProgress& p) { SetOverallProgress(p.Percent, p.SecondsLeft); });
}

void TConsoleErrorWindow::ShowErrorWindow(const TErrorLog& log)
{
    Print(err_, TerminalText((caption_.isEmpty() ? QString() : caption_ + QLatin1Char('\n')) + log.Text()));
}

void PrepareProgram(TAppContext& ctx, TLangIniList& languages, TMainSettings& settings, const QString& programDirectory,
                    QLocale::Language systemLanguage, const TSettingsLoadContext& loadContext)
{
    TAppParams& ap = ctx.AppParams;
    InitAppParams(ap, ProbeAppLayout(programDirectory.isEmpty() ? ProgramDir() : programDirectory));
    GetFFmpegExe(ap);
    GetFFplayExe(ap);
    GetFFprobeExe(ap);
    GetMediaInfoDll(ap);
    ap.BatPreview = PrivateRuntimeDir() + QStringLiteral("/varnello_preview.bat");

    InitLang(ctx.Strings, languages, ap, systemLanguage);
    LoadListFiles(ap);

    settings = DefaultMainSettings(ControlTextsOf(ctx.Strings));
    SetDefaultParams(settings.Encoder, ctx.Strings.Main.Auto);
    PrepareProfilesDir(ap);
    if (QFileInfo(ap.LastProfileFile).isFile())
        LoadProfile(ap.LastProfileFile, settings.Encoder, ctx.Strings.Main.Auto);
    // The language the settings file names decides in the end; the lists
    // then take its texts, as the window's SetLang does.
    TSettingsLoadContext context = loadContext;
    context.LanguageChanged = [&ctx, &ap, callerHook = loadContext.LanguageChanged](const QString& languageIni) {
        SwitchLanguage(ctx.Strings, ap.LangDir, languageIni);
        if (callerHook)
            callerHook(languageIni);
    };
    LoadSettingsFromIni(settings, ap, context);
    // After the settings file, which says which shipped profiles were given.
    settings.ShippedProfiles = CopyShippedProfiles(ap, settings.ShippedProfiles);
    ApplyControlTexts(settings.Encoder, ControlTextsOf(ctx.Strings));
    // The output folder box offers the directory list from the start.
    LoadComboList(settings.Output.cbOutDir, ap.ArrListOutputDirectories);
}

TControlTexts ControlTextsOf(const TAppStrings& strings)
{
    const TMainModuleStrings& M = strings.Main;
    TControlTexts texts;
    texts.Auto = M.Auto;
    texts.FirstAudioTrack = M.FirstAudioTrack;
    texts.AllAudioTracks = M.AllAudioTracks;
    texts.ExtractAudioStream = M.ExtractAudioStream;
    texts.OutDirModes = {M.OutDirMode_TheSame, M.OutDirMode_Desktop, M.OutDirMode_MyMusic, M.OutDirMode_MyDocuments,
                         M.OutDirMode_Custom};
    texts.AfterConversion = {M.cbAfterConversion_DoNothing, M.cbAfterConversion_CloseApplication,
                             M.cbAfterConversion_CloseWindows};
    texts.OutputExists = {M.cbOutputExists_Rename, M.cbOutputExists_Overwrite, M.cbOutputExists_Skip};
    texts.TagSettings = {M.Tag_Copy, M.Tag_Add, M.Tag_None};
    return texts;
}

void SaveAtClose(const TMainSettings& settings, TAppParams& ap, const std::optional<QString>& activeStyleName,
                 const TProgressSettings* progress)
{
    const bool autoClose = ap.RunParams.bAutoClose;
    if (!autoClose)
        SaveSettingsToIni(settings, ap, activeStyleName, progress);
    SaveListFiles(ap);
    // Only what this run wrote: a fixed name in a shared folder could be
    // another user's file.
    if (ap.BatPreviewWritten && !ap.BatPreview.isEmpty() && QFileInfo::exists(ap.BatPreview))
        QFile::remove(ap.BatPreview);
    if (!autoClose)
        SaveProfile(ap.LastProfileFile, settings.Encoder, QStringLiteral("last"));
}

namespace {

// The command line read into the list and the settings: what it added, the
// arguments that add nothing (each with the reason), and the switch values
// that cannot be used.
struct TConsoleCommandLine {
    QStringList Dropped;
    QStringList SwitchErrors;
};

TConsoleCommandLine ReadConsoleCommandLine(const TUnattendedOptions& options, TAppContext& ctx, TMainSettings& settings,
                                           TFileListModel& list)
{
    TAppParams& ap = ctx.AppParams;
    TConsoleCommandLine read;
    QStringList& dropped = read.Dropped;
    const auto drop = [&dropped](const QString& argument, const QString& reason) {
        dropped << DroppedArgumentLine(argument, reason);
    };
    QStringList args = options.Args;
    if (options.ArgBytes.size() == args.size()) {
        for (qsizetype i = args.size() - 1; i >= 0; --i) {
            if (IsValidUtf8(options.ArgBytes[i]))
                continue;
            drop(EscapedUtf8(options.ArgBytes[i]), QStringLiteral("the name is not valid UTF-8"));
            args.removeAt(i);
        }
        std::reverse(dropped.begin(), dropped.end());
    }
    TConsoleListScreen listScreen(dropped, ap);
    TRunParamsTarget target{ap,
                            settings.Encoder,
                            ctx.Strings.Main.Auto,
                            [&](const QString& f) {
                                // A file named on the command line is taken when it is any media file.
                                const TAddResult added = list.AddToList(f, true, TTypeFilter::AnyMedia);
                                if (added != arAdded)
                                    drop(f, WhyNotAdded(added, ap, TTypeFilter::AnyMedia));
                            },
                            [&list, &ctx, &listScreen](const QString& f) { LoadFileList(list, ctx, f, listScreen); },
                            nullptr,
                            drop};
    // A switch value that cannot be used ends the run before anything is
    // converted: a script's misspelling must not pass for a good run.
    target.SwitchError = [&read](const QString& argument, const QString& reason) {
        read.SwitchErrors << SwitchErrorLine(argument, reason);
    };
    ParseRunParams(args, target);
    return read;
}

// The batch over the list, shown on the console, on the application's event
// loop; a termination signal aborts it, also before it has begun.
TBatchResult RunConsoleBatch(const TUnattendedOptions& options, TAppContext& ctx, const TMainSettings& settings,
                             TFileListModel& list, TTerminationSignals& termination)
{
    const TRunParams& run = ctx.AppParams.RunParams;
    const bool showProgress = run.Silent == 0;
    // The live line only on a terminal: a log or a pipe stays clean.
    const bool live = showProgress && options.Err && ::isatty(::fileno(options.Err)) == 1;
    TConsoleBatchView consoleView(options.Out, options.Err, live);
    TConsoleErrorWindow errorWindow(options.Err);
    TErrorLog errorLog;
    TBatchRun batch(ctx, list, errorLog);
    if (showProgress)
        consoleView.Watch(batch);
    // What follows the batch: its warning and the error log on standard
    // error, the power-off when asked for; the program ends in any case.
    QObject::connect(&batch, &TBatchRun::finished, &batch, [&](const TBatchResult& result) {
        const TBatchFollowUp& next = result.Next;
        if (!next.Warning.isEmpty())
            TConsoleWarningBox().ShowWarningBox(next.Warning, kProductName);
        if (next.ShowErrors && result.Failed > 0) {
            errorWindow.SetErrorWindowCaption(ErrorWindowCaption(ctx.Strings.Main.Errors, result.Failed));
            errorWindow.ShowErrorWindow(errorLog);
        }
        if (next.PowerOff && options.PowerOff)
            ShutdownComputer(*options.PowerOff);
    });
    const TTagFields tagFields; // the metadata panel starts empty
    const TBatchSettings batchSettings{settings.Encoder, settings.Output, settings.Tags, tagFields};
    const QMetaObject::Connection abortOnSignal =
        QObject::connect(&termination, &TTerminationSignals::Received, &termination, [&batch] { batch.Abort(); });
    // The batch runs on the application's event loop, which ends with it.
    QObject::connect(&batch, &TBatchRun::finished, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    batch.Start(batchSettings);
    QCoreApplication::exec();
    QObject::disconnect(abortOnSignal);
    return batch.Result();
}

void PrintBatchEnd(std::FILE* err, const TBatchResult& result)
{
    switch (result.End) {
    case beNoCheckedRows:
        Print(err, kProductName + QStringLiteral(": no file to convert: no media file from the command line "
                                                 "was added as a checked row.\n"));
        break;
    case beAborted:
        Print(err, kProductName + QStringLiteral(": the conversion was aborted.\n"));
        break;
    case beParamsError:
        Print(err, kProductName + QStringLiteral(": the encoder settings are not valid (a value that must "
                                                 "be a number is not).\n"));
        break;
    default:
        break;
    }
}

} // namespace

int RunUnattended(const TUnattendedOptions& options)
{
    if (WantsHelp(options.Args)) {
        Print(options.Out, RunParamsHelpText());
        return kExitConverted;
    }
    if (WantsVersion(options.Args)) {
        Print(options.Out, kProductName + QLatin1Char(' ') + kProductVersion + QLatin1Char('\n'));
        return kExitConverted;
    }

    // From the start: Ctrl+C, a kill or a closed terminal at any point ends
    // the run as an abort does, never with a half-written file or an ffmpeg
    // left running. One that comes before the batch runs aborts it at its start.
    TTerminationSignals termination;

    auto ctxHolder = std::make_unique<TAppContext>();
    TAppContext& ctx = *ctxHolder;
    TAppParams& ap = ctx.AppParams;
    TLangIniList languages;
    TMainSettings settings;
    PrepareProgram(ctx, languages, settings, options.ProgramDirectory, options.SystemLanguage);

    TFileListModel list(ctx);
    // Files are analysed on all cores while the command line is read; the
    // batch waits for the last of them.
    list.SetBackgroundAnalysis(true);
    // Arguments that add nothing are named on standard error, each with the
    // reason, once the command line has said how quiet the run is.
    const TConsoleCommandLine read = ReadConsoleCommandLine(options, ctx, settings, list);
    const TRunParams& run = ap.RunParams;
    if (run.Silent < 2)
        for (const QString& line : read.Dropped)
            Print(options.Err, line);
    if (!read.SwitchErrors.isEmpty()) {
        for (const QString& line : read.SwitchErrors)
            Print(options.Err, line);
        Print(options.Err, SwitchErrorsEndLine());
        return kExitNotDone;
    }
    if (!run.bAutoConvert) {
        Print(options.Err, kProductName + QStringLiteral(": there is no window yet, so there is nothing to do without "
                                                         "-AUTOCONVERT (see --help).\n"));
        return kExitNotDone;
    }

    const TBatchResult result = RunConsoleBatch(options, ctx, settings, list, termination);
    PrintBatchEnd(options.Err, result);

    // Close. A close asked for by the naming while the batch ran ends the
    // program without saving anything.
    const bool closedDuringBatch = result.End == beNamingError && result.CloseRequested;
    if (!closedDuringBatch)
        SaveAtClose(settings, ap, std::nullopt, nullptr);
    return BatchExitStatus(result);
}

} // namespace varnello

/*
 * Runs a conversion without a window, driven by the command line. RunUnattended follows the main
 * window's start-up order on a fresh TAppContext: tools, language, lists, defaults, last-session
 * profile, settings file, then the command line. It then drives TBatchDriver with console
 * implementations of the batch screen: result rows on the output stream, a throttled progress line
 * and errors on the error stream. TInterruptScope turns SIGINT and SIGTERM into a flag that
 * TConsolePump converts into an abort of the monitor. Afterwards settings, lists and the last
 * profile are saved unless the command line or the batch result says otherwise, and the result
 * becomes the exit status.
 */
#include "core/startup.h"

#include "core/appcontext.h"
#include "core/identity.h"
#include "convert/estimate.h"
#include "core/runparams.h"
#include "filelist/filelistmodel.h"
#include "filelist/sources.h"
#include "lang/langinilist.h"
#include "settings/listfile.h"
#include "settings/profiles.h"
#include "settings/settingsfile.h"
#include "support/fileutil.h"
#include "support/shell.h"
#include "support/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QElapsedTimer>

#include <csignal>
#include <memory>

#include <unistd.h>

namespace varnello {

namespace {

// The only state the signal handler touches; volatile sig_atomic_t keeps that write valid inside a
// handler.
volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int)
{
    gInterrupted = 1;
}

// Ctrl+C during the run asks for an abort instead of killing the program
// (and its ffmpeg with a half-written file).
class TInterruptScope {
public:
    // Clears the flag so an interrupt from before this scope cannot abort the batch, and keeps the
    // previous handlers for the destructor. sa_flags stays zero from the empty initialiser.
    TInterruptScope()
    {
        gInterrupted = 0;
        struct sigaction sa {};
        sa.sa_handler = OnInterrupt;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, &oldInt_);
        ::sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~TInterruptScope()
    {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
    }

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// The console's message pump: the only message it knows is the interrupt.
class TConsolePump : public IMessagePump {
public:
    TEncoderMonitor* Monitor = nullptr;
    // Clearing the flag before actAbort makes one interrupt give one abort request; a further
    // Ctrl+C sets it again.
    void ProcessMessages() override
    {
        if (gInterrupted && Monitor) {
            gInterrupted = 0;
            Monitor->actAbort();
        }
    }
};

class TCloseFlag : public ICloseRequest {
public:
    bool Requested = false;
    void RequestClose() override { Requested = true; }
};

// A null stream prints nothing. Flushing after each write shows every piece at once, which the
// carriage-return redraw of the live line depends on.
void Print(std::FILE* f, const QString& text)
{
    if (!f)
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

} // namespace

// Any argument counts, after trimming, but only as an exact match: "--HELP" is not a help request.
bool WantsHelp(const QStringList& args)
{
    for (const QString& a : args) {
        const QString t = TrimText(a);
        if (t == QLatin1String("--help") || t == QLatin1String("-h") || t == QLatin1String("-?"))
            return true;
    }
    return false;
}

// Example: file 2 of 5, "a.avi" to "a.mp4", empty Status and ElapsedMs 61500 give "[2/5] a.avi ->
// a.mp4: OK (" plus TimeLeftText(62) plus ")", since adding 500 rounds to the nearest second. A
// negative ElapsedMs leaves the time out.
QString TConsoleBatchView::RowLine(const TBatchRowReport& r)
{
    QString line = QStringLiteral("[%1/%2] %3").arg(r.FileNumber).arg(r.FileCount).arg(r.Input);
    if (!r.Output.isEmpty())
        line += QStringLiteral(" -> ") + r.Output;
    line += QStringLiteral(": ") + (r.Status.isEmpty() ? QStringLiteral("OK") : r.Status);
    if (r.ElapsedMs >= 0)
        line += QStringLiteral(" (") + TimeLeftText((r.ElapsedMs + 500) / 1000) + QLatin1Char(')');
    return line;
}

// A negative secondsLeft leaves the remaining time out, giving for example just "37 %".
QString TConsoleBatchView::LiveLine(int percent, qint64 secondsLeft)
{
    QString line = QString::number(percent) + QStringLiteral(" %");
    if (secondsLeft >= 0)
        line += QStringLiteral(", ") + TimeLeftText(secondsLeft) + QStringLiteral(" left");
    return line;
}

// "\r" returns to the start of the line and ESC [K erases to its end, so the next output begins on
// a clean line.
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

// The live line is erased first because a row line on the output stream would otherwise land after
// the progress text when both streams share one terminal.
void TConsoleBatchView::RowFinished(const TBatchRowReport& report)
{
    ClearLiveLine();
    Print(out_, RowLine(report) + QLatin1Char('\n'));
}

// modal is ignored; the caption, when set, goes on its own line before the log, with CRLF line
// ends turned into LF.
void TConsoleErrorWindow::ShowErrorWindow(const TErrorLog& log, bool /*modal*/)
{
    QString text = log.Text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Print(err_, (caption_.isEmpty() ? QString() : caption_ + QLatin1Char('\n')) + text);
}

int RunUnattended(const TUnattendedOptions& options)
{
    // Help is answered before any start-up work, so it needs no tools, settings or files.
    if (WantsHelp(options.Args)) {
        Print(options.Out, RunParamsHelpText());
        return kExitConverted;
    }

    auto ctxHolder = std::make_unique<TAppContext>();
    TAppContext& ctx = *ctxHolder;
    TAppParams& ap = ctx.AppParams;

    // Start-up, in the order the main window's creation follows.
    if (options.ProgramDirectory.isEmpty())
        InitAppParams(ap);
    else
        InitAppParams(ap, options.ProgramDirectory);
    GetFFmpegExe(ap);
    GetFFplayExe(ap);
    GetFFprobeExe(ap);
    GetMediaInfoDll(ap);
    ap.BatPreview = TempDir() + QStringLiteral("varnello_preview.bat");

    TLangIniList languages;
    InitLang(ctx.Strings, languages, ap, options.SystemLanguage);
    LoadListFiles(ap);

    TControlTexts texts;
    texts.Auto = ctx.Strings.Main.Auto;
    texts.FirstAudioTrack = ctx.Strings.Main.FirstAudioTrack;
    TMainSettings settings = DefaultMainSettings(texts);
    SetDefaultParams(settings.Encoder, ctx.Strings.Main.Auto);
    // The profiles folder is created before the last-session profile is read; defaults, that
    // profile and the settings file are then applied in this order.
    if (!IsExistingDir(ap.ProfilesDir))
        QDir().mkpath(ap.ProfilesDir);
    if (QFileInfo(ap.LastProfileFile).isFile())
        LoadProfile(ap.LastProfileFile, settings.Encoder, ctx.Strings.Main.Auto);
    LoadSettingsFromIni(settings, ap);

    TFileListModel list(ctx);
    IFileListScreen listScreen; // no window: nothing to repaint
    TRunParamsTarget target{ap,
                            settings.Encoder,
                            ctx.Strings.Main.Auto,
                            [&list](const QString& f) { list.AddToList(f, true); },
                            [&list, &ctx, &listScreen](const QString& f) { LoadFileList(list, ctx, f, listScreen); },
                            nullptr};
    ParseRunParams(options.Args, target);

    const TRunParams& run = ap.RunParams;
    // Without -AUTOCONVERT nothing is converted and nothing is saved.
    if (!run.bAutoConvert) {
        Print(options.Err, kProductName + QStringLiteral(": there is no window yet, so there is nothing to do without "
                                                         "-AUTOCONVERT (see --help).\n"));
        return kExitNotDone;
    }

    // The console screen.
    const bool showProgress = run.Silent == 0;
    // The live line only on a terminal: a log or a pipe stays clean.
    const bool live = showProgress && options.Err && ::isatty(::fileno(options.Err)) == 1;
    TConsoleBatchView consoleView(options.Out, options.Err, live);
    TConsoleErrorWindow errorWindow(options.Err);
    TConsoleWarningBox warnings;
    TConsolePump pump;
    TCloseFlag close;
    TErrorLog errorLog;
    TEncoderMonitor monitor(ctx, nullptr, &pump);
    pump.Monitor = &monitor;
    // The monitor is set to close after the conversion, since no window remains to show the
    // result.
    monitor.Settings.CloseAfterConversion = true;

    TBatchScreen screen;
    screen.RowReport = showProgress ? &consoleView : nullptr;
    screen.Progress = showProgress ? &consoleView : nullptr;
    screen.Warnings = &warnings;
    screen.Errors = &errorWindow;
    screen.Close = &close;
    screen.PowerOff = options.PowerOff;

    TBatchDriver driver(ctx, list, monitor, errorLog, screen);
    const TTagFields tagFields; // the metadata panel starts empty
    const TBatchSettings batchSettings{settings.Encoder, settings.Output, settings.Tags, tagFields};

    TBatchResult result;
    {
        // The handlers are installed only for the batch and restored when this block ends, so the
        // saving steps below run with the previous handlers.
        TInterruptScope interrupts;
        result = driver.actConvertExecute(batchSettings);
    }

    switch (result.End) {
    case beNoCheckedRows:
        Print(options.Err, kProductName + QStringLiteral(": no file to convert: no media file from the command line "
                                                         "was added as a checked row.\n"));
        break;
    case beAborted:
        Print(options.Err, kProductName + QStringLiteral(": the conversion was aborted.\n"));
        break;
    case beParamsError:
        Print(options.Err, kProductName + QStringLiteral(": the encoder settings are not valid (a value that must "
                                                         "be a number is not).\n"));
        break;
    default:
        break;
    }

    // Close. A close asked for by the naming while the batch ran ends the
    // program without saving anything.
    const bool closedDuringBatch = result.End == beNamingError && result.CloseRequested;
    if (!closedDuringBatch) {
        // -AUTOCLOSE skips the settings file and the last-session profile, but the list files are
        // still saved and the preview file still removed.
        if (!run.bAutoClose)
            SaveSettingsToIni(settings, ap, std::nullopt, nullptr);
        SaveListFiles(ap);
        if (!ap.BatPreview.isEmpty() && QFileInfo::exists(ap.BatPreview))
            QFile::remove(ap.BatPreview);
        if (!run.bAutoClose)
            SaveProfile(ap.LastProfileFile, settings.Encoder, QStringLiteral("last"));
    }
    // The exit status is derived from the whole result, not only from which message was printed
    // above.
    return BatchExitStatus(result);
}

} // namespace varnello

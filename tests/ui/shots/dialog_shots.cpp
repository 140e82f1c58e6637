// Renders every secondary window with sample content into PNG files, once in
// a light and once in a dark palette, for docs/ (scripts/screenshots.sh runs
// it under Xvfb). Usage: varnello_dialog_shots <output folder>
#include "appcore/appcontext.h"
#include "convert/batch.h"
#include "convert/batchview.h"
#include "lang/langinilist.h"
#include "ui/dialogs/about/formabout.h"
#include "ui/dialogs/cmdline/formcmdline.h"
#include "ui/dialogs/dirlist/formlistfileedit.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/fileinfo/formfileinfo.h"
#include "ui/dialogs/options/formoptions.h"
#include "ui/dialogs/progress/formprogress.h"
#include "ui/dialogs/toolsinfo/formtoolsinfo.h"
#include "ui/dialogs/update/formcheckupdate.h"
#include "ui/filelist/filelistview.h"
#include "ui/mainwindow/actions.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/windowsession.h"
#include "ui/panels/metadatapanel.h"
#include "ui/panels/settingspanel.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <utility>
#include <tuple>

using namespace varnello;

namespace {

// Builds the dark palette from scratch rather than from the style's own palette. Base is darker
// than Window, so edits and lists sit darker than the window around them. Roles that are not set
// here keep the defaults of a fresh QPalette.
QPalette DarkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2d, 0x30), base(0x1e, 0x1f, 0x22), text(0xe6, 0xe6, 0xe6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // Alternate rows take the window colour, so they differ from the darker base rows.
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3c, 0x3f, 0x41));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    // setColor without a group, as above, fills all colour groups. These three lines then override
    // only the Disabled group with one grey, so disabled labels, texts and buttons read dimmer
    // than the light active text.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

// Shows the widget and runs the event loop five times, 20 ms apart (about 100 ms), so layout and
// pending paints finish. Then it writes the widget's own rendering to folder/name.png. A failed
// write is reported on stderr and the run goes on. The widget is hidden again, so every shot
// starts from a hidden window.
void Save(QWidget* w, const QString& folder, const QString& name)
{
    w->show();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    const QString file = folder + "/" + name + ".png";
    // grab() renders only the widget itself, without its frame and without popups above it;
    // SaveScreenOf covers those cases.
    if (!w->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    w->hide();
}

// Waits longer than Save does (ten rounds of 30 ms, about 300 ms), so a screen capture sees
// drawing that has already reached the display.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(30);
    }
}

// The whole screen area of a window, with anything open over it (a list
// that drops down).
void SaveScreenOf(QWidget* w, const QString& folder, const QString& name)
{
    // Settles first so an open popup is painted on screen before the capture.
    Settle();
    // frameGeometry is in screen coordinates and includes the title bar, so the shot shows the
    // window as placed on the desktop.
    const QRect r = w->frameGeometry();
    // Window id 0 grabs that rectangle of the whole screen, not one window, which is why a
    // drop-down list drawn over the window appears in the picture.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    const QString file = folder + "/" + name + ".png";
    if (!shot.save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// A program folder with the shipped languages and styles and two media
// files: one with two audio streams, one plain.
struct TShotProgram {
    // Members are initialised in declaration order, so Tmp must stay first: the paths below call
    // Tmp.filePath. The folder and everything in it go away with the object.
    QTemporaryDir Tmp;
    QString Prog = Tmp.filePath("prog");
    QString TwoTracks = Tmp.filePath("Film with two languages.mkv");
    QString Plain = Tmp.filePath("Holiday at the sea 2024.avi");

    // The settings bytes are appended right after the [MAIN] lines, so they must be whole lines
    // ending in CR LF, e.g. "Left=0\r\nLanguageIni=German.ini\r\n". An empty array leaves only
    // AcceptAllMediaFiles.
    TShotProgram(const QString& sourceDir, const QByteArray& settings)
    {
        // Copies only the top-level *.ini files of sourceDir/lang and sourceDir/styles into the
        // program folder.
        for (const char* folder : {"lang", "styles"}) {
            QDir().mkpath(Prog + "/" + folder);
            const QDir from(sourceDir + "/" + folder);
            for (const QString& name : from.entryList({"*.ini"}, QDir::Files))
                QFile::copy(from.filePath(name), Prog + "/" + folder + "/" + name);
        }
        QFile ini(Prog + "/Varnello.ini");
        // If the file cannot be opened nothing is written; close() on an unopened file does
        // nothing.
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[MAIN]\r\nAcceptAllMediaFiles=1\r\n" + settings);
        ini.close();
        // execute blocks until ffmpeg exits and its exit code is ignored. Inputs 1 and 2 become
        // two audio streams: the first MP3 tagged eng, the second stereo AC3 tagged ger. -shortest
        // ends the file at 3 s.
        QProcess::execute("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "testsrc=duration=3:size=320x240:rate=25", "-f", "lavfi", "-i",
                                     "sine=frequency=440:duration=3", "-f", "lavfi", "-i",
                                     "sine=frequency=660:duration=3", "-map", "0:v", "-map", "1:a", "-map", "2:a",
                                     "-c:v", "mpeg4", "-c:a:0", "libmp3lame", "-b:a:0", "192k", "-c:a:1", "ac3",
                                     "-ac:a:1", "2", "-b:a:1", "384k", "-metadata:s:a:0", "language=eng",
                                     "-metadata:s:a:1", "language=ger", "-shortest", TwoTracks});
        // A 4 s file with the default mapping: one video and one MP3 audio stream.
        QProcess::execute("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "testsrc=duration=4:size=320x240:rate=25", "-f", "lavfi", "-i",
                                     "sine=frequency=330:duration=4", "-c:v", "mpeg4", "-c:a", "libmp3lame",
                                     "-shortest", Plain});
    }
};

// The main window as a person sees it: a file with two audio streams
// selected and the audio track list open, the settings panel folded, the
// metadata panel open at the default size.
void MainWindowShots(const QString& out, const QString& sourceDir)
{
    TShotProgram program(sourceDir, {});
    // Keeps hiding or closing the main window from ending the application while later shots still
    // need it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ui::TWindowSession session;
    // Passes the plain file first and the two-stream file second, with the program folder whose
    // Varnello.ini was just written.
    session.Start({{program.Plain, program.TwoTracks}, program.Prog, QLocale::English});
    ui::TMainWindow& w = session.Window();
    // Fixed position and size keep the frameGeometry rectangle on the primary screen and make the
    // shots the same size on every run.
    w.move(0, 0);
    w.resize(1024, 722);
    Settle();
    w.View().selectRow(1);
    w.Actions().actPanels_ShowAudio->trigger();
    // The shot relies on a combo box named cbAudioTrackNo existing once the audio panel has been
    // shown; the result is used without a check.
    auto* tracks = w.findChild<QComboBox*>("cbAudioTrackNo");
    Settle();
    tracks->setCurrentIndex(tracks->count() - 1); // "All audio tracks"
    // The list opens as a separate popup window, which is why SaveScreenOf is used here rather
    // than Save.
    tracks->showPopup();
    SaveScreenOf(&w, out, "mainwindow-audiotracks");
    tracks->hidePopup();

    // Triggered twice: the first folds the panel for the shot, the second unfolds it so the next
    // shot starts from the normal layout.
    w.Actions().actShowHideSettingsPanel->trigger();
    SaveScreenOf(&w, out, "mainwindow-collapsed");
    w.Actions().actShowHideSettingsPanel->trigger();

    w.Actions().actPanels_ShowOutput->trigger();
    w.MetadataPanel().SetExpanded(true);
    SaveScreenOf(&w, out, "mainwindow-metadata");
    // Folds the metadata panel back before hiding; the session ends when the function returns.
    w.MetadataPanel().SetExpanded(false);
    w.hide();
}

// The German main window at the default size with the output and metadata
// panels open, the language named in the settings file as after a restart;
// once in the light palette and once in the dark one.
void GermanMainWindowShots(const QString& out, const QString& sourceDir, const QPalette& dark)
{
    // The language comes from LanguageIni in the settings file, even though Start below is still
    // given the English locale.
    TShotProgram program(sourceDir, "Left=0\r\nLanguageIni=German.ini\r\n");
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const std::pair<QPalette, const char*> looks[] = {{QApplication::style()->standardPalette(), "light"},
                                                      {dark, "dark"}};
    // Each pass sets the palette first and then builds a new session, so the window is created
    // under that palette. The session is destroyed at the end of the pass.
    for (const auto& [palette, look] : looks) {
        QApplication::setPalette(palette);
        ui::TWindowSession session;
        session.Start({{program.Plain, program.TwoTracks}, program.Prog, QLocale::English});
        ui::TMainWindow& w = session.Window();
        w.move(0, 0);
        w.resize(1024, 722);
        w.View().selectRow(0);
        w.Actions().actPanels_ShowOutput->trigger();
        w.MetadataPanel().SetExpanded(true);
        // Gives e.g. "mainwindow-metadata-de-dark".
        SaveScreenOf(&w, out, QStringLiteral("mainwindow-metadata-de-") + look);
        w.hide();
    }
    // Puts the style's standard palette back, so the dark palette does not outlast these shots.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace

int main(int argc, char** argv)
{
    // The QApplication must exist before any widget, palette or screen is used.
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Without an output folder, prints the usage and exits with code 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [language file, e.g. German.ini]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders; a failure shows up only later, as "cannot write"
    // messages.
    QDir().mkpath(out);
    QTemporaryDir tmp;

    TAppContext ctx;
    InitAppParams(ctx.AppParams, tmp.path());
    // The language files are taken from the lang folder next to the executable.
    ctx.AppParams.LangDir = QCoreApplication::applicationDirPath() + "/lang";
    // Another language shows whether longer texts still fit.
    ctx.AppParams.LanguageIni = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("English.ini");
    // Loads the strings before any window is built, so every form is constructed with the chosen
    // language.
    SwitchLanguage(ctx.Strings, ctx.AppParams.LangDir, ctx.AppParams.LanguageIni);
    ctx.AppParams.StylesDir = tmp.path();
    // The language list and list appearance exist only for the options window.
    TLangIniList languages = PrepareLangIniList(ctx.AppParams.LangDir);
    TListAppearance list;

    TErrorLog log;
    log.AddErrorLogEntry("File no 2 \"/home/user/Videos/holiday clip.avi\" is probably damaged!\nExitCode: 1\n"
                         "[mp3 @ 0x55d0c] Header missing\n/home/user/Videos/holiday clip.avi: Invalid data found",
                         1);

    // A fixed command line; the command-line window shows whatever its provider returns, so no
    // conversion is prepared.
    const QString cmd = "'/usr/bin/ffmpeg' '-y' '-i' '/home/user/Videos/holiday clip.avi' '-vn' '-sn' '-c:a' "
                        "'libmp3lame' '-q:a' '2' 'output_file.mp3'";
    // "All audio tracks" on a file with two: a line per stream.
    const QString cmdTracks =
        "'/usr/bin/ffmpeg' '-y' '-i' '/home/user/Videos/film.mkv' '-vn' '-sn' '-c:a' 'libmp3lame' '-q:a' '2' "
        "'-map' '0:1' 'output_file - 1.mp3'\n"
        "'/usr/bin/ffmpeg' '-y' '-i' '/home/user/Videos/film.mkv' '-vn' '-sn' '-c:a' 'libmp3lame' '-q:a' '2' "
        "'-map' '0:2' 'output_file - 2.mp3'";

    // A short clip for the file information window, made by ffmpeg.
    const QString clip = tmp.filePath("holiday clip.avi");
    // Same recipe as the plain file, 3 s long; the exit code is ignored.
    QProcess::execute("ffmpeg",
                      {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25", "-f",
                       "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "mpeg4", "-c:a", "libmp3lame",
                       "-shortest", clip});

    // The main window shots use their own program folders and run before any dialog shot.
    MainWindowShots(out, QCoreApplication::applicationDirPath());
    GermanMainWindowShots(out, QCoreApplication::applicationDirPath(), DarkPalette());
    // Sets Fusion again after the main window sessions, so the dialog shots start from the same
    // style whatever those sessions changed.
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    // The light look is a light style's, the dark one Carbon's (bar colours included).
    const std::tuple<const char*, QPalette, const char*> looks[] = {
        {"light", QApplication::style()->standardPalette(), "Luna"}, {"dark", DarkPalette(), "Carbon"}};
    // Two passes. The palette and StyleName are set before any form of the pass is built, and the
    // suffix ("-light" or "-dark") goes at the end of every file name.
    for (const auto& [look, palette, style] : looks) {
        QApplication::setPalette(palette);
        ctx.AppParams.StyleName = style;
        const QString suffix = QStringLiteral("-") + look;

        // Built anew in each pass and destroyed at its end, so no state carries over between
        // looks.
        TFormProgress progress(ctx);
        progress.SetInputFileText("/home/user/Videos/holiday clip.avi");
        progress.SetOutputFileText("/home/user/Music/holiday clip.mp3");
        progress.SetStatusText("Converting file: 2 / 5  ::::  Complete: 37 %");
        progress.SetTimeText("00:01:05.43 / 00:03:20");
        progress.SetSizeText("1.00 MiB");
        progress.SetBitrateText("128.0 kbits/s");
        progress.SetSpeedText("42.1x");
        progress.SetProgressPosition(37);
        progress.SetAbortCaption(ctx.Strings.Main.Abort);
        progress.SetWindowCaption("Progress: 37% (2 / 5)");
        progress.SetStyleColors();
        Save(&progress, out, "window-progress" + suffix);
        // A file done, its status in the OK colour; a long path shortened in the middle.
        progress.SetInputFileText("/home/user/Videos/Family/2024/Summer holiday at the sea with grandparents/"
                                  "Day three - boat trip.avi");
        progress.SetStatusText("OK (00:00:04)");
        // Each status colour comes from the application parameters, so the shot shows the colours
        // the program itself uses.
        progress.SetStatusColor(ctx.AppParams.ColorOK);
        progress.SetProgressPosition(100);
        Save(&progress, out, "window-progress-status" + suffix);
        progress.SetStatusText("Error (1)");
        progress.SetStatusColor(ctx.AppParams.ColorError);
        Save(&progress, out, "window-progress-error" + suffix);
        // Resets the colour and the input path so the two-job shot does not keep the error state
        // of the previous one.
        progress.SetStatusColor(clSysWindowText);
        progress.SetInputFileText("/home/user/Videos/holiday clip.avi");
        // Two conversions at once.
        progress.SetJobLine(0, {2, "/home/user/Videos/holiday clip.avi", "/home/user/Music/holiday clip.mp3", 37,
                                "00:01:05.43 / 00:03:20", "42.1x", 4});
        progress.SetJobLine(1, {3, "/home/user/Videos/party.mkv", "/home/user/Music/party.mp3", 12,
                                "00:00:31.02 / 00:04:10", "40.7x", 6});
        progress.SetOverallProgress(41, 18);
        Save(&progress, out, "window-progress-jobs" + suffix);
        // After a finished batch: its summary, the bar full, "Close" where
        // "Abort" was, and the button that opens the outputs' folder; in
        // English and in German.
        const auto finished = [&](TAppContext& c, const QString& input, const QString& output, const QString& name) {
            TBatchResult r;
            // Both counts are 4, and the output folder is the output file's directory, e.g.
            // "/home/user/Music".
            r.CheckedCount = r.Converted = 4;
            r.OutputFolder = QFileInfo(output).path();
            TBatchDisplay d;
            d.Input = input;
            d.Output = output;
            d.Status = BatchSummaryText(c.Strings, r);
            d.StatusKind = TStatusKind::Good;
            d.Time = "00:03:20.00 / 00:03:20";
            d.Size = "3.05 MiB";
            d.Bitrate = "128.0 kbits/s";
            d.Speed = "41.7x";
            d.Position = 100;
            d.Caption = c.Strings.Progress.Caption;
            // The abort button's caption is the Close string, and the display carries the output
            // folder as well.
            d.AbortCaption = c.Strings.Main.Close;
            d.OutputFolder = r.OutputFolder;
            // A fresh form for each call, built with c, so its texts come from that context's
            // language.
            TFormProgress done(c);
            done.ShowDisplay(d);
            done.SetOverallProgress(100, 0);
            done.SetStyleColors();
            Save(&done, out, name + suffix);
        };
        finished(ctx, "/home/user/Videos/Family/2024/Summer holiday at the sea/Day three - boat trip.avi",
                 "/home/user/Music/Day three - boat trip.mp3", "window-progress-finished");
        {
            // Copies the parameters but loads German strings only into this context; ctx stays
            // English. The block ends its lifetime after the shot.
            TAppContext de;
            de.AppParams = ctx.AppParams;
            SwitchLanguage(de.Strings, de.AppParams.LangDir, QStringLiteral("German.ini"));
            finished(de,
                     "/home/user/Videos/Familie/2024/Sommerferien am Meer mit den Großeltern/Tag drei - Bootsfahrt.avi",
                     "/home/user/Musik/Tag drei - Bootsfahrt.mp3", "window-progress-finished-de");
        }

        TFormErrors errors(ctx);
        errors.ShowLog(log);
        // The count 1 in the caption matches the single log entry.
        errors.SetErrorWindowCaption(ErrorWindowCaption(ctx.Strings.Main.Errors, 1));
        Save(&errors, out, "window-errors" + suffix);

        // The provider lambdas capture cmd and cmdTracks by reference; both outlive these forms.
        TFormCmdLine cmdline(ctx, [&] { return cmd; });
        // Shows the window and fills it from the provider. A second call would hide it again.
        cmdline.actShowCmdLineExecute();
        Save(&cmdline, out, "window-cmdline" + suffix);
        TFormCmdLine cmdlineTracks(ctx, [&] { return cmdTracks; });
        cmdlineTracks.actShowCmdLineExecute();
        Save(&cmdlineTracks, out, "window-cmdline-tracks" + suffix);

        TOptionsHooks hooks;
        // A fixed list of style names; the options window shows these without looking at any
        // folder.
        hooks.StyleNames = [] { return QStringList{"System", "Carbon"}; };
        TFormOptions options(ctx, list, languages, hooks);
        Save(&options, out, "window-options" + suffix);

        TFormListFileEdit dirs(ctx);
        dirs.LoadGridData({{true, "/home/user/Music"}, {false, "/media/usb/Audio"}, {true, "/srv/share/Podcasts"}},
                          QString());
        // Row 1 is selected, so the shot shows a selection on the entry whose check mark is off.
        dirs.Grid()->selectRow(1);
        Save(&dirs, out, "window-dirlist" + suffix);

        // A fixed report with CR LF line ends stands in for examining the installed tools.
        TFormToolsInfo tools(ctx, [] {
            return QStringLiteral("FFmpeg\r\n        File name: /usr/bin/ffmpeg\r\n        File size: 297 856 bytes "
                                  "(290.88 KiB)\r\n       File CRC32: $1A2B3C4D\r\n      Binary type: 64-bit "
                                  "Executable / ELF64 / x86-64\r\n  Product version: ffmpeg version 5.1.6\r\n");
        });
        tools.actToolsInfoExecute();
        // Resized after the report is shown, so every look has the same picture size.
        tools.resize(640, 300);
        Save(&tools, out, "window-toolsinfo" + suffix);

        TFormFileInfo info(ctx);
        // Reads the clip made earlier by ffmpeg.
        info.ShowFile(clip);
        Save(&info, out, "window-fileinfo" + suffix);

        TFormCheckUpdate update(ctx);
        update.Checker().SetServer(QStringLiteral("http://127.0.0.1:9")); // never leaves the machine
        Save(&update, out, "window-update" + suffix);

        TFormAbout about(ctx);
        Save(&about, out, "window-about" + suffix);
    }
    // Ends with 0 even if some pictures could not be written; those were only reported on stderr.
    return 0;
}

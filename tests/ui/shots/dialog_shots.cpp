// Renders every secondary window with sample content into PNG files, once in
// a light and once in a dark palette, for docs/ (scripts/screenshots.sh runs
// it under Xvfb). Usage: varnello_dialog_shots <output folder>
#include "appcore/appcontext.h"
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

#include <QApplication>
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

using namespace varnello;

namespace {

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2d, 0x30), base(0x1e, 0x1f, 0x22), text(0xe6, 0xe6, 0xe6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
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
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

void Save(QWidget* w, const QString& folder, const QString& name)
{
    w->show();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    const QString file = folder + "/" + name + ".png";
    if (!w->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    w->hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [language file, e.g. German.ini]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir tmp;

    TAppContext ctx;
    InitAppParams(ctx.AppParams, tmp.path());
    ctx.AppParams.LangDir = QCoreApplication::applicationDirPath() + "/lang";
    // Another language shows whether longer texts still fit.
    ctx.AppParams.LanguageIni = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("English.ini");
    SwitchLanguage(ctx.Strings, ctx.AppParams.LangDir, ctx.AppParams.LanguageIni);
    ctx.AppParams.StylesDir = tmp.path();
    ctx.AppParams.StyleName = "Carbon";
    TLangIniList languages = PrepareLangIniList(ctx.AppParams.LangDir);
    TListAppearance list;

    TErrorLog log;
    log.AddErrorLogEntry("File no 2 \"/home/user/Videos/holiday clip.avi\" is probably damaged!\nExitCode: 1\n"
                         "[mp3 @ 0x55d0c] Header missing\n/home/user/Videos/holiday clip.avi: Invalid data found",
                         1);

    const QString cmd = "'/usr/bin/ffmpeg' '-y' '-i' '/home/user/Videos/holiday clip.avi' '-vn' '-sn' '-c:a' "
                        "'libmp3lame' '-q:a' '2' 'output_file.mp3'";

    // A short clip for the file information window, made by ffmpeg.
    const QString clip = tmp.filePath("holiday clip.avi");
    QProcess::execute("ffmpeg",
                      {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25", "-f",
                       "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "mpeg4", "-c:a", "libmp3lame",
                       "-shortest", clip});

    const std::pair<const char*, QPalette> looks[] = {{"light", QApplication::style()->standardPalette()},
                                                      {"dark", DarkPalette()}};
    for (const auto& [look, palette] : looks) {
        QApplication::setPalette(palette);
        const QString suffix = QStringLiteral("-") + look;

        TFormProgress progress(ctx);
        progress.SetInputFileText("/home/user/Videos/holiday clip.avi");
        progress.SetOutputFileText("/home/user/Music/holiday clip.mp3");
        progress.SetStatusText("Converting file: 2 / 5  ::::  Complete: 37 %");
        progress.SetTimeText("00:01:05.43 / 00:03:20");
        progress.SetSizeText("1.00 MB");
        progress.SetBitrateText("128.0 kbits/s");
        progress.SetSpeedText("42.1x");
        progress.SetProgressPosition(37);
        progress.SetAbortCaption(ctx.Strings.Main.Abort);
        progress.SetWindowCaption("Progress: 37% (2 / 5)");
        Save(&progress, out, "window-progress" + suffix);
        // Two conversions at once.
        progress.SetJobLine(0, {2, "/home/user/Videos/holiday clip.avi", "/home/user/Music/holiday clip.mp3", 37,
                                "00:01:05.43 / 00:03:20", "42.1x", 4});
        progress.SetJobLine(1, {3, "/home/user/Videos/party.mkv", "/home/user/Music/party.mp3", 12,
                                "00:00:31.02 / 00:04:10", "40.7x", 6});
        progress.SetOverallProgress(41, 18);
        Save(&progress, out, "window-progress-jobs" + suffix);

        TFormErrors errors(ctx);
        errors.ShowLog(log);
        errors.SetErrorWindowCaption(ErrorWindowCaption(ctx.Strings.Main.Errors, 1));
        Save(&errors, out, "window-errors" + suffix);

        TFormCmdLine cmdline(ctx, [&] { return cmd; });
        cmdline.actShowCmdLineExecute();
        Save(&cmdline, out, "window-cmdline" + suffix);

        TOptionsHooks hooks;
        hooks.StyleNames = [] { return QStringList{"Windows", "Carbon"}; };
        TFormOptions options(ctx, list, languages, hooks);
        Save(&options, out, "window-options" + suffix);

        TFormListFileEdit dirs(ctx);
        dirs.LoadGridData({{true, "/home/user/Music"}, {false, "/media/usb/Audio"}, {true, "/srv/share/Podcasts"}},
                          QString());
        dirs.Grid()->selectRow(1);
        Save(&dirs, out, "window-dirlist" + suffix);

        TFormToolsInfo tools(ctx, [] {
            return QStringLiteral("FFmpeg\r\n        File name: /usr/bin/ffmpeg\r\n        File size: 297 856 bytes "
                                  "(290.88 KB)\r\n       File CRC32: $1A2B3C4D\r\n      Binary type: 64-bit "
                                  "Executable / ELF64 / x86-64\r\n  Product version: ffmpeg version 5.1.6\r\n");
        });
        tools.actToolsInfoExecute();
        tools.resize(640, 300);
        Save(&tools, out, "window-toolsinfo" + suffix);

        TFormFileInfo info(ctx);
        info.ShowFile(clip);
        Save(&info, out, "window-fileinfo" + suffix);

        TFormCheckUpdate update(ctx);
        update.Checker().SetServer(QStringLiteral("http://127.0.0.1:9")); // never leaves the machine
        Save(&update, out, "window-update" + suffix);

        TFormAbout about(ctx);
        Save(&about, out, "window-about" + suffix);
    }
    return 0;
}

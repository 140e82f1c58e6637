// Program entry. With a display Varnello opens its window (and runs an
// -AUTOCONVERT batch inside it); without one it runs unattended on the
// console (appcore/startup.h), so scripts on a server work the same way.
#include "appcore/reportcli.h"
#include "appcore/startup.h"
#include "core/identity.h"
#include "support/shell.h"
#include "ui/mainwindow/windowsession.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QCoreApplication>
#include <QLocale>

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QStringList Arguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

// The reports print to the console whether or not there is a display.
bool WantsReport(const QStringList& args)
{
    return args.contains(varnello::kToolsReportSwitch) || args.contains(varnello::kInfoSwitch);
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = Arguments(argc, argv);
    if (!HasDisplay() || varnello::WantsHelp(args) || varnello::WantsVersion(args) || WantsReport(args)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(varnello::kProductName);
        QCoreApplication::setApplicationVersion(varnello::kProductVersion);
        // --tools-report and --info print their report and end; no display needed.
        if (const int report = varnello::RunReportCommand(args, stdout, stderr); report >= 0)
            return report;
        varnello::TLogindPowerOff powerOff;
        varnello::TUnattendedOptions options;
        options.Args = args;
        for (int i = 1; i < argc; ++i)
            options.ArgBytes.append(QByteArray(argv[i]));
        options.SystemLanguage = QLocale::system().language();
        options.PowerOff = &powerOff;
        return varnello::RunUnattended(options);
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(varnello::kProductName);
    QCoreApplication::setApplicationVersion(varnello::kProductVersion);
    // The program's icon for every window and the tray, from the sizes rendered at build time.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        if (const QString file = QStringLiteral(":/icons/varnello-%1.png").arg(size); QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(varnello::kDesktopAppId);
    varnello::ui::TWindowOptions options;
    options.Args = args;
    options.SystemLanguage = QLocale::system().language();
    return varnello::ui::RunWithWindow(options);
}

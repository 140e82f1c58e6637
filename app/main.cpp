// Program entry. The windows come with a later part of the program; until
// then, and whenever there is no display, Varnello runs unattended on the
// console (appcore/startup.h).
#include "core/identity.h"
#include "appcore/reportcli.h"
#include "appcore/startup.h"
#include "support/shell.h"

#include <QCoreApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(varnello::kProductName);
    QCoreApplication::setApplicationVersion(varnello::kProductVersion);

    // --tools-report and --info print their report and end; no display needed.
    if (const int report = varnello::RunReportCommand(QCoreApplication::arguments().mid(1), stdout, stderr);
        report >= 0)
        return report;

    varnello::TLogindPowerOff powerOff;
    varnello::TUnattendedOptions options;
    options.Args = QCoreApplication::arguments().mid(1);
    options.SystemLanguage = QLocale::system().language();
    options.PowerOff = &powerOff;
    return varnello::RunUnattended(options);
}

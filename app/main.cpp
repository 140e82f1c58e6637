// Program entry. For now it starts, fills the application parameters, locates
// the tools, reads its command line and exits cleanly; the windows and the
// unattended conversion are attached as they land.
#include "core/appparams.h"
#include "core/identity.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(varnello::kProductName);
    QCoreApplication::setApplicationVersion(varnello::kProductVersion);

    varnello::TAppParams params;
    varnello::InitAppParams(params);
    varnello::GetFFmpegExe(params);
    varnello::GetFFplayExe(params);
    varnello::GetFFprobeExe(params);
    varnello::GetMediaInfoDll(params);

    QTextStream out(stdout);
    const auto show = [&out](const char* name, const QString& path) {
        out << "  " << name << ": " << (path.isEmpty() ? QStringLiteral("(not found)") : path) << "\n";
    };
    out << varnello::kAppTitle << "\n";
    show("ffmpeg", params.ffmpeg);
    show("ffplay", params.ffplay);
    show("ffprobe", params.ffprobe);
    show("MediaInfo", params.MediaInfoDll);
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString& arg : args)
        out << "  argument: " << arg << "\n";
    out << "The conversion engine is not attached yet; nothing to do.\n";
    return 0;
}

// The application parameters the settings code reads and writes. Until the
// shared record exists this header carries a minimal copy of the fields the
// settings, profiles and directory lists use; once core/appparams.h is there
// it is used instead.
#pragma once

#if __has_include("core/appparams.h")
#include "core/appparams.h"
#else

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace varnello {

enum TFileAnalysis { faNone, faQuick, faFull };

// An entry of a persisted list: offered when active.
struct TListFileRec {
    bool Active = false;
    QString ItemValue;
};

struct TAppParams {
    QString LanguageIni;
    bool AcceptAllMediaFiles = false;
    QString ffmpeg;
    QString ffplay;
    QString ffprobe;
    QString MediaInfoDll;
    QString ToolsDir;
    QString LangDir;
    QString DataDir;
    QString StylesDir;
    QString IniName;
    QString ProfilesDir;
    QString LastProfileFile;
    bool DragAcceptDirectories = true;
    bool OpenFileAfterIconClick = true;
    TFileAnalysis FileAnalysis = faFull;
    QString StyleName = QStringLiteral("Windows");
    bool SplitChapters = true;
    QString ListFile_Directories;
    std::vector<TListFileRec> ArrListOutputDirectories;
};

namespace settings_detail {
// Steps 1 and 2 of the tool locator: the configured file, then the default
// place below ToolsDir.
inline QString LocateTool(QString& field, const QString& toolsDir, const QString& subPath)
{
    QString result;
    if (!field.isEmpty() && QFileInfo(QDir::current().absoluteFilePath(field)).isFile())
        result = QDir::current().absoluteFilePath(field);
    else if (QFileInfo(toolsDir + subPath).isFile())
        result = toolsDir + subPath;
    field = result;
    return result;
}
} // namespace settings_detail

inline QString GetFFmpegExe(TAppParams& ap)
{
    return settings_detail::LocateTool(ap.ffmpeg, ap.ToolsDir, QStringLiteral("/FFmpeg64/ffmpeg"));
}
inline QString GetFFplayExe(TAppParams& ap)
{
    return settings_detail::LocateTool(ap.ffplay, ap.ToolsDir, QStringLiteral("/FFmpeg64/ffplay"));
}
inline QString GetFFprobeExe(TAppParams& ap)
{
    return settings_detail::LocateTool(ap.ffprobe, ap.ToolsDir, QStringLiteral("/FFmpeg64/ffprobe"));
}
inline QString GetMediaInfoDll(TAppParams& ap)
{
    return settings_detail::LocateTool(ap.MediaInfoDll, ap.ToolsDir, QStringLiteral("/MediaInfo64/libmediainfo.so.0"));
}

} // namespace varnello

#endif

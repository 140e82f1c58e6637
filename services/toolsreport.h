// The tools information report: which ffmpeg, ffplay, ffprobe, MediaInfo
// library and FFmpeg libraries the program really uses, with path, size,
// checksum, binary type and version of each, so that a user can tell which
// build is in use (the Tools info window and the file information report
// show it; `varnello --tools-report` prints it).
//
// Linux tools carry no version resource. Their version lines come from the
// tools themselves: the first line of `ffmpeg -version` (and of ffplay and
// ffprobe), the library versions ffmpeg lists there, and MediaInfo's
// "Info_Version". The FFmpeg libraries are the ones the ffmpeg program loads
// (its ELF DT_NEEDED entries, found the way the dynamic loader finds them)
// plus any lying next to it in a self-contained build.
//
// Running the tools and asking the MediaInfo library are left to the caller
// (TToolsReportContext), so the report itself is plain text work over files;
// filelist/fileinforeport.h has the context the program uses.
#pragma once

#include "core/appparams.h"
#include "services/exeinfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace varnello {

inline constexpr int kToolsInfoLabelWidth = 18;  // the Tools info window
inline constexpr int kFileInfoLabelWidth = 20;   // the file information report

// CR LF and 83 hyphens.
QString ToolsReportSeparator();

// The three version texts of a file.
struct TFileVersionInfo {
    QString ProductVersion;
    QString FileVersion;
    QString FileDescription;
};

// The block of one file: name, size, checksum, the binary type when the file
// is a PE or ELF file, and the version lines when version is set. The empty
// text when fileName is not an existing file (a folder and a dangling link
// count as missing). A file that cannot be read gets a CRC32 line saying so.
QString BuildToolFileBlock(const QString& fileName, int width, const std::optional<TFileVersionInfo>& version);

// What the report asks of the system; tests replace any part.
struct TToolsReportContext {
    std::function<QString(TAppParams&)> LocateFFmpeg = GetFFmpegExe;
    std::function<QString(TAppParams&)> LocateFFplay = GetFFplayExe;
    std::function<QString(TAppParams&)> LocateFFprobe = GetFFprobeExe;
    std::function<QString(TAppParams&)> LocateMediaInfo = GetMediaInfoDll;
    // Runs a tool with a parameter text and returns the lines it printed
    // (used for "-version"); none: no version lines for the FFmpeg tools.
    std::function<QStringList(const QString& exePath, const QString& params)> Run;
    // The "Info_Version" text of the MediaInfo library at a path, empty when
    // unknown; none: no version lines for MediaInfo.
    std::function<QString(const QString& dllPath)> MediaInfoVersion;
};

// The whole report; the four tool paths of params are refreshed first.
QString BuildToolsReport(TAppParams& params, int width, const TToolsReportContext& ctx);

// ---- pieces, for the windows and the tests ---------------------------------------

// The version texts of a tool from its "-version" output: the version word of
// the first line ("ffmpeg version 5.1.6-0+deb12u1 Copyright ...") and the
// line itself as the description. nullopt without such a line.
std::optional<TFileVersionInfo> ToolVersionFromOutput(const QStringList& lines);
// The version of an FFmpeg library ("libavcodec.so.59" -> "59.37.100") as the
// "libavcodec     59. 37.100 / 59. 37.100" line of ffmpeg's "-version"
// output gives it (the version loaded at run time, after the "/").
std::optional<TFileVersionInfo> LibraryVersionFromOutput(const QString& libraryFile, const QStringList& lines);
// "MediaInfoLib - v23.04" -> version 23.04, that text as the description.
std::optional<TFileVersionInfo> MediaInfoVersionFromText(const QString& infoVersion);

// Where the dynamic loader finds a library the program needs: DT_RPATH (when
// there is no DT_RUNPATH), ldLibraryPath, DT_RUNPATH, then systemDirs;
// "$ORIGIN" is the program's folder. A candidate of another class or machine
// is passed over, as the loader does. Empty when nowhere.
QString ResolveNeededLibrary(const QString& name, const TElfInfo& program, const QString& programDir,
                             const QStringList& ldLibraryPath, const QStringList& systemDirs);

// The FFmpeg library files of a program, in report order: for each of the
// families libav*, libsw*, libpostproc* the libraries it needs (resolved as
// above, with the process's LD_LIBRARY_PATH and system directories) together
// with the files of that family next to it, sorted by path without regard
// to case; a file reached under two names is listed once.
QStringList FFmpegLibraryFiles(const QString& ffmpegPath);

} // namespace varnello

/*
 * Builds the plain-text tools report out of one block per file, with lines joined by CR LF.
 * BuildToolsReport locates the four tools through the context and runs each FFmpeg tool with
 * "-version". It passes the parsed version to BuildToolFileBlock, which adds size, CRC32 and
 * binary type from the exeinfo readers. ffmpeg's own output is kept and used again to give a
 * version to each library that FFmpegLibraryFiles finds, through ResolveNeededLibrary and a folder
 * search.
 */
#include "services/toolsreport.h"

#include "support/fileutil.h"
#include "support/textutil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>


namespace varnello {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Line(const QString& label, int width, const QString& value)
{
    return PadLeft(label, width, QLatin1Char(' ')) + QLatin1Char(' ') + value;
}

// The empty path is tested first. Folders and dangling links fail isFile, so they count as
// missing.
bool IsRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

QString ToolsReportSeparator()
{
    return kCrLf + QString(83, QLatin1Char('-'));
}

QString BuildToolFileBlock(const QString& fileName, int width, const std::optional<TFileVersionInfo>& version)
{
    if (!IsRegularFile(fileName))
        return {};
    // The size is shown twice: as digit groups split by spaces, and in FileSizeToText's short
    // form.
    const qint64 size = GetFileSizeSafe(fileName);
    QString r = Line(QStringLiteral("File name:"), width, fileName);
    r += kCrLf + Line(QStringLiteral("File size:"), width,
                      GroupThousands(size, QLatin1Char(' ')) + QStringLiteral(" bytes (") + FileSizeToText(size) +
                          QLatin1Char(')'));
    const std::optional<quint32> crc = FileCrc32(fileName);
    // The checksum is written as "$" plus 8 hex digits. A file that cannot be read keeps its
    // block, with a note in place of the number.
    r += kCrLf + Line(QStringLiteral("File CRC32:"), width,
                      crc ? QLatin1Char('$') + Crc32Text(*crc) : QStringLiteral("(the file cannot be read)"));
    const TBinaryType type = InspectBinaryFile(fileName);
    // The line is left out when neither a PE nor an ELF header was recognised.
    if (type.Valid)
        r += kCrLf + Line(QStringLiteral("Binary type:"), width,
                          QString::number(type.Bits) + QStringLiteral("-bit ") + type.InfoStr);
    if (version) {
        r += kCrLf + Line(QStringLiteral("Product version:"), width, version->ProductVersion);
        r += kCrLf + Line(QStringLiteral("File version:"), width, version->FileVersion);
        r += kCrLf + Line(QStringLiteral("File description:"), width, version->FileDescription);
    }
    return r;
}

std::optional<TFileVersionInfo> ToolVersionFromOutput(const QStringList& lines)
{
    // Matches the first word, then " version ", then the version word.
    static const QRegularExpression re(QStringLiteral("^\\S+ version (\\S+)"));
    for (const QString& raw : lines) {
        const QString line = TrimText(raw);
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            return std::nullopt;
        return TFileVersionInfo{m.captured(1), m.captured(1), line};
    }
    return std::nullopt;
}

std::optional<TFileVersionInfo> LibraryVersionFromOutput(const QString& libraryFile, const QStringList& lines)
{
    // "libavcodec.so.59.37.100" -> "libavcodec"
    const QString name = QFileInfo(libraryFile).fileName().section(QLatin1Char('.'), 0, 0);
    // A file name that starts with a dot leaves nothing before the first dot.
    if (name.isEmpty())
        return std::nullopt;
    // Library name, the compile-time version, "/", then the run-time version in three captures.
    // "libavcodec     59. 37.100 / 59. 37.100" gives "59.37.100".
    static const QRegularExpression re(
        QStringLiteral("^(lib\\w+)\\s+\\d+\\.\\s*\\d+\\.\\s*\\d+\\s*/\\s*(\\d+)\\.\\s*(\\d+)\\.\\s*(\\d+)\\s*$"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = re.match(TrimText(line));
        // The name must match exactly, so a libavcodec line is never taken for libavformat.
        if (!m.hasMatch() || m.captured(1) != name)
            continue;
        const QString v = m.captured(2) + QLatin1Char('.') + m.captured(3) + QLatin1Char('.') + m.captured(4);
        return TFileVersionInfo{v, v, QStringLiteral("FFmpeg library ") + name};
    }
    return std::nullopt;
}

std::optional<TFileVersionInfo> MediaInfoVersionFromText(const QString& infoVersion)
{
    const QString text = TrimText(infoVersion);
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral("v(\\d[\\w.]*)\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    const QString v = m.hasMatch() ? m.captured(1) : QString();
    return TFileVersionInfo{v, v, text};
}

QString ResolveNeededLibrary(const QString& name, const TElfInfo& program, const QString& programDir,
                             const QStringList& ldLibraryPath, const QStringList& systemDirs)
{
    // A name that contains a slash is used as a path as it stands, with no search.
    if (name.contains(QLatin1Char('/')))
        return IsRegularFile(name) ? name : QString();
    QStringList dirs;
    // DT_RPATH is searched only when the program has no DT_RUNPATH, and then ahead of
    // ldLibraryPath.
    if (program.RunPath.isEmpty())
        dirs += program.RPath;
    dirs += ldLibraryPath;
    dirs += program.RunPath;
    dirs += systemDirs;
    for (QString dir : dirs) {
        // Both spellings of the origin token expand to the program's folder.
        dir.replace(QStringLiteral("${ORIGIN}"), programDir).replace(QStringLiteral("$ORIGIN"), programDir);
        if (!dir.startsWith(QLatin1Char('/')))
            continue; // relative entries would depend on the current folder
        const QString candidate = NormalizeDirName(dir) + QLatin1Char('/') + name;
        if (!IsRegularFile(candidate))
            continue;
        const TElfInfo lib = ReadElfFile(candidate);
        // The class and machine test applies only when both headers were read. A candidate whose
        // header cannot be read is still accepted.
        if (program.Valid && lib.Valid && (lib.Bits != program.Bits || lib.Machine != program.Machine))
            continue;
        return candidate;
    }
    return {};
}

QStringList FFmpegLibraryFiles(const QString& ffmpegPath)
{
    const QString dir = QFileInfo(ffmpegPath).absolutePath();
    const TElfInfo program = ReadElfFile(ffmpegPath);
    QStringList ldPath;
    // Only absolute LD_LIBRARY_PATH entries are kept, in their order.
    for (const QString& d : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (d.startsWith(QLatin1Char('/')))
            ldPath << d;
    // Skips the first ldPath.size() entries of SystemLibraryDirs(). With two absolute
    // LD_LIBRARY_PATH folders, the search starts at its third entry.
    const QStringList systemDirs = SystemLibraryDirs().mid(ldPath.size());

    QStringList result;
    QSet<QString> seen;
    // The order of these masks is the order of the families in the report.
    for (const char* family : {"libav*", "libsw*", "libpostproc*"}) {
        QStringList files;
        for (const QString& needed : program.Needed) {
            if (!MatchesFileMask(needed, family))
                continue;
            const QString path = ResolveNeededLibrary(needed, program, dir, ldPath, systemDirs);
            if (!path.isEmpty())
                files << path;
        }
        // Files of the family inside ffmpeg's folder join the resolved ones before sorting.
        FindFilesRecursive(family + QStringLiteral(".so*"), dir, files, 0);
        std::sort(files.begin(), files.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (const QString& f : files) {
            // canonicalFilePath resolves links, so a versioned name and its target give one entry.
            // The first in sorted order is the one listed.
            const QString real = QFileInfo(f).canonicalFilePath();
            if (seen.contains(real))
                continue;
            seen.insert(real);
            result << f;
        }
    }
    return result;
}

QString BuildToolsReport(TAppParams& params, int width, const TToolsReportContext& ctx)
{
    // An empty context function leaves the path stored in params.
    const QString ffmpeg = ctx.LocateFFmpeg ? ctx.LocateFFmpeg(params) : params.ffmpeg;
    const QString ffplay = ctx.LocateFFplay ? ctx.LocateFFplay(params) : params.ffplay;
    const QString ffprobe = ctx.LocateFFprobe ? ctx.LocateFFprobe(params) : params.ffprobe;
    const QString mediaInfo = ctx.LocateMediaInfo ? ctx.LocateMediaInfo(params) : params.MediaInfoDll;

    QStringList ffmpegVersionLines;
    // Without a Run function or an existing file there are no version lines. keep receives
    // ffmpeg's raw output for the library versions later on.
    auto toolVersion = [&](const QString& tool, QStringList* keep) -> std::optional<TFileVersionInfo> {
        if (!ctx.Run || !IsRegularFile(tool))
            return std::nullopt;
        const QStringList lines = ctx.Run(tool, QStringLiteral("-version"));
        if (keep)
            *keep = lines;
        return ToolVersionFromOutput(lines);
    };

    // The descriptors the search did not trust, after the block of the tool
    // that was taken instead.
    const auto passedOver = [&](const QString& toolName, QString block) {
        // One "Passed over:" line is added per descriptor. When the tool's block is empty, the
        // first of these lines starts without a line break.
        for (const QString& line : params.ToolsPassedOver.value(toolName))
            block += (block.isEmpty() ? QString() : kCrLf) + Line(QStringLiteral("Passed over:"), width, line);
        return block;
    };
    const QString sep = ToolsReportSeparator();
    QString r = QStringLiteral("FFmpeg") + kCrLf +
                passedOver(QStringLiteral("ffmpeg"),
                           BuildToolFileBlock(ffmpeg, width, toolVersion(ffmpeg, &ffmpegVersionLines))) +
                sep;
    r += kCrLf + QStringLiteral("FFplay") + kCrLf +
         passedOver(QStringLiteral("ffplay"), BuildToolFileBlock(ffplay, width, toolVersion(ffplay, nullptr))) + sep;
    r += kCrLf + QStringLiteral("FFprobe") + kCrLf +
         passedOver(QStringLiteral("ffprobe"), BuildToolFileBlock(ffprobe, width, toolVersion(ffprobe, nullptr))) +
         sep;
    // MediaInfo gets version lines only when the context can ask the library and the library file
    // exists.
    const std::optional<TFileVersionInfo> miVersion =
        ctx.MediaInfoVersion && IsRegularFile(mediaInfo) ? MediaInfoVersionFromText(ctx.MediaInfoVersion(mediaInfo))
                                                         : std::nullopt;
    r += kCrLf + QStringLiteral("MediaInfo") + kCrLf +
         passedOver(QStringLiteral("MediaInfo"), BuildToolFileBlock(mediaInfo, width, miVersion)) + sep;

    // The library section appears only when ffmpeg's folder exists.
    if (!ffmpeg.isEmpty() && IsExistingDir(QFileInfo(ffmpeg).absolutePath())) {
        r += kCrLf + QStringLiteral("FFMPEG LIBRARIES") + kCrLf;
        for (const QString& lib : FFmpegLibraryFiles(ffmpeg))
            r += kCrLf + BuildToolFileBlock(lib, width, LibraryVersionFromOutput(lib, ffmpegVersionLines)) + sep;
    }
    return r;
}

} // namespace varnello

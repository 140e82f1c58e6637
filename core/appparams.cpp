/*
 * Decides where the program's files live and finds its four outside tools. ProbeAppLayout gathers
 * facts from the file system and the environment, DecideAppLayout turns them into a TAppLayout,
 * and InitAppParams resets a TAppParams and builds every default path from that layout. Each Get*
 * locator then runs LocateTool, which tries the configured path, the default below ToolsDir, the
 * descriptor search of FindToolByDescriptor and last the system, and writes its answer back into
 * params. The descriptor search accepts a .ver file only after UntrustedPathReason has checked its
 * ownership and permissions up to the search root.
 */
#include "core/appparams.h"

#include "core/identity.h"

#include "support/fileutil.h"
#include "support/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace varnello {

namespace {

constexpr quint32 Rgb(quint32 r, quint32 g, quint32 b)
{
    return r | (g << 8) | (b << 16);
}

// Each is compared, upper-cased, with the "ver" entry of a descriptor; kBits is compared with its
// "bits" entry.
const QString kFFmpegVersion = QStringLiteral("N-90709-ga56580b117");
const QString kMediaInfoVersion = QStringLiteral("18.05.0.0");
const QString kBits = QStringLiteral("64");
const QString kMediaInfoLibrary = QStringLiteral("libmediainfo.so.0");

// One outside tool: where it lies below the tools directory, what its
// descriptor asks for, and how the system would provide it.
struct ToolSpec {
    // The TAppParams member that LocateTool reads as the configured path and then overwrites with
    // its result.
    QString TAppParams::*Field;
    QString SubPath;  // below ToolsDir
    QString ToolName; // as descriptors name it
    QString Version;
    bool IsLibrary; // found in library directories instead of on PATH
    QString SystemName;
};

// No normalisation happens here: an empty dir gives "/name", which the empty search root relies
// on.
QString Join(const QString& dir, const QString& name)
{
    return dir + QLatin1Char('/') + name;
}

// isFile follows links, so a link to a file counts; an empty path is rejected before QFileInfo
// sees it.
bool IsExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The multiarch directory name of the platform this was built for.
QString MultiarchTriplet()
{
#if defined(__x86_64__)
    return QStringLiteral("x86_64-linux-gnu");
#elif defined(__aarch64__)
    return QStringLiteral("aarch64-linux-gnu");
#elif defined(__i386__)
    return QStringLiteral("i386-linux-gnu");
#elif defined(__arm__)
    return QStringLiteral("arm-linux-gnueabihf");
#else
    // Chosen at compile time; on any other architecture the multiarch library folders are left out
    // of SystemLibraryDirs.
    return QString();
#endif
}

// Descriptor name and the tool file beside it, by upper-cased tool name.
bool DescriptorFor(const QString& upperTool, QString& descriptor, QString& toolFile)
{
    if (upperTool == QLatin1String("FFMPEG")) {
        descriptor = QStringLiteral("ffmpeg.ver");
        toolFile = QStringLiteral("ffmpeg");
    } else if (upperTool == QLatin1String("MEDIAINFO")) {
        descriptor = QStringLiteral("MediaInfo.ver");
        toolFile = kMediaInfoLibrary;
    } else if (upperTool == QLatin1String("FFPLAY")) {
        descriptor = QStringLiteral("ffplay.ver");
        toolFile = QStringLiteral("ffplay");
    } else if (upperTool == QLatin1String("FFPROBE")) {
        descriptor = QStringLiteral("ffprobe.ver");
        toolFile = QStringLiteral("ffprobe");
    } else {
        return false;
    }
    return true;
}

// Searches one tree: the first trusted descriptor that matches decides,
// whether or not its tool file is there. root bounds the trust check.
QString SearchDescriptorTree(const QString& dir, const QString& root, const QString& descriptor,
                             const QString& toolFile, const QString& tool, const QString& bits,
                             const QString& version, QStringList* passedOver)
{
    QStringList found;
    FindFilesRecursive(descriptor, dir, found, 3);
    const QString main = QStringLiteral("MAIN");
    for (const QString& path : std::as_const(found)) {
        TIniFile ini;
        if (!ini.LoadFromFile(path) || !ini.SectionExists(main))
            continue;
        // The tool, bits and ver entries must all match after upper-casing; the wanted values
        // arrive already upper-cased.
        if (ini.ReadString(main, QStringLiteral("tool"), QString()).toUpper() != tool ||
            ini.ReadString(main, QStringLiteral("bits"), QString()).toUpper() != bits ||
            ini.ReadString(main, QStringLiteral("ver"), QString()).toUpper() != version)
            continue;
        const QString candidate = Join(QFileInfo(path).path(), toolFile);
        // The descriptor is judged first; the tool file is judged only when it exists, since a
        // missing file has no owner or mode to check.
        QString why = UntrustedPathReason(path, root);
        if (why.isEmpty() && IsExistingFile(candidate))
            why = UntrustedPathReason(candidate, root);
        if (!why.isEmpty()) {
            if (passedOver)
                passedOver->append(path + QStringLiteral(" (") + why + QLatin1Char(')'));
            continue;
        }
        // A trusted match ends the search even when its tool file is missing: the result is then
        // empty and later descriptors in found are not tried.
        return IsExistingFile(candidate) ? candidate : QString();
    }
    return QString();
}

// Why one file or folder may not be trusted, or empty.
QString UntrustedEntryReason(const QString& path, bool folder)
{
    // stat follows symbolic links, so the target's owner and mode are judged. The empty path
    // stands for "/". Example: a folder of the user's with mode 0775 fails on S_IWGRP, while 0755
    // passes.
    struct stat st;
    const QByteArray native = QFile::encodeName(path.isEmpty() ? QStringLiteral("/") : path);
    if (::stat(native.constData(), &st) != 0)
        return (folder ? QStringLiteral("the folder ") : QString()) + path + QStringLiteral(" cannot be examined");
    const QString what = (folder ? QStringLiteral("the folder ") : QString()) + (path.isEmpty() ? QStringLiteral("/") : path);
    // Both the running user's uid and uid 0 are accepted as owners.
    if (st.st_uid != ::getuid() && st.st_uid != 0)
        return what + QStringLiteral(" belongs to another user (uid ") + QString::number(st.st_uid) + QLatin1Char(')');
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return what + QStringLiteral(" may be written by other users");
    return {};
}

QString LocateTool(TAppParams& params, const ToolSpec& tool)
{
    // A reference into params, so the assignment at the end changes the caller's TAppParams.
    QString& field = params.*(tool.Field);
    QString result;
    // A configured path counts only when it names an existing file; a relative one is first made
    // absolute against the current directory.
    if (!field.isEmpty()) {
        const QString absolute = QFileInfo(field).absoluteFilePath();
        if (IsExistingFile(absolute))
            result = absolute;
    }
    if (result.isEmpty()) {
        const QString atDefault = params.ToolsDir + tool.SubPath;
        if (IsExistingFile(atDefault))
            result = atDefault;
    }
    // An installed tree skips the descriptor search. ToolsPassedOver keeps only the latest
    // search's list for each tool: a search that passes nothing over removes the old entry. The
    // result is checked again because the search may return a path that is not an existing file.
    if (result.isEmpty() && !params.Installed) {
        QStringList passedOver;
        result = FindToolByDescriptor(params.ProgramDirectory, tool.ToolName, kBits, tool.Version, &passedOver);
        if (passedOver.isEmpty())
            params.ToolsPassedOver.remove(tool.ToolName);
        else
            params.ToolsPassedOver.insert(tool.ToolName, passedOver);
        if (!IsExistingFile(result))
            result.clear();
    }
    // Libraries are looked up in the SystemLibraryDirs order, executables as the first match on
    // PATH.
    if (result.isEmpty()) {
        result = tool.IsLibrary ? FindLibraryIn(tool.SystemName, SystemLibraryDirs())
                                : QStandardPaths::findExecutable(tool.SystemName);
    }
    // Stored even when empty, so a configured path that no longer exists is replaced and not
    // offered again.
    field = result;
    return result;
}

} // namespace

// Example: programDir "/opt/v/bin" with installedShare gives SharedDir "/opt/v/share/varnello" and
// Portable false; with xdgConfigHome "" and home "/home/u" the ConfigDir becomes
// "/home/u/.config/Varnello". A writable unpacked copy at "/home/u/v" gets "/home/u/v" for all
// three folders.
TAppLayout DecideAppLayout(const QString& programDir, bool installedShare, bool programDirWritable,
                           const QString& xdgConfigHome, const QString& home)
{
    TAppLayout layout;
    layout.ProgramDir = NormalizeDirName(programDir);
    layout.Installed = installedShare;
    layout.SharedDir = installedShare ? QDir::cleanPath(layout.ProgramDir + QStringLiteral("/../share/varnello"))
                                      : layout.ProgramDir;
    // An installed tree is never written to, even when its owner runs it.
    layout.Portable = !installedShare && programDirWritable;
    if (layout.Portable) {
        layout.ConfigDir = layout.ProgramDir;
    } else {
        const QString configHome = xdgConfigHome.startsWith(QLatin1Char('/'))
                                       ? NormalizeDirName(xdgConfigHome)
                                       : NormalizeDirName(home) + QStringLiteral("/.config");
        layout.ConfigDir = configHome + QLatin1Char('/') + kProductName;
    }
    return layout;
}

TAppLayout ProbeAppLayout(const QString& programDir)
{
    const QString dir = NormalizeDirName(programDir);
    const bool installedShare = IsExistingDir(QDir::cleanPath(dir + QStringLiteral("/../share/varnello")));
    // access() asks the kernel, so permissions, read-only mounts and ACLs all count.
    const QByteArray native = QFile::encodeName(dir.isEmpty() ? QStringLiteral("/") : dir);
    // Creating a file in a folder needs both write and search permission, so both bits are asked
    // for.
    const bool writable = ::access(native.constData(), W_OK | X_OK) == 0;
    return DecideAppLayout(dir, installedShare, writable, qEnvironmentVariable("XDG_CONFIG_HOME"),
                           QDir::homePath());
}

// Starting from a fresh TAppParams means every field not set below, such as RunParams and
// ToolsPassedOver, returns to the struct's initialisers. Paths go three ways: tools and LastDir
// below ProgramDir, shipped read-only files below SharedDir, written files below ConfigDir. The
// tool paths set here are only defaults that the Get* locators replace.
void InitAppParams(TAppParams& params, const TAppLayout& layout)
{
    params = TAppParams();
    const QString dir = NormalizeDirName(layout.ProgramDir);
    const QString shared = NormalizeDirName(layout.SharedDir);
    const QString config = NormalizeDirName(layout.ConfigDir);
    params.ProgramDirectory = dir;
    params.SharedDirectory = shared;
    params.ConfigDirectory = config;
    params.Installed = layout.Installed;

    params.ToolsDir = dir + QStringLiteral("/tools");
    params.ffmpeg = params.ToolsDir + QStringLiteral("/FFmpeg64/ffmpeg");
    params.ffplay = params.ToolsDir + QStringLiteral("/FFmpeg64/ffplay");
    params.ffprobe = params.ToolsDir + QStringLiteral("/FFmpeg64/ffprobe");
    params.MediaInfoDll = params.ToolsDir + QStringLiteral("/MediaInfo64/") + kMediaInfoLibrary;
    params.LangDir = shared + QStringLiteral("/lang");
    // The data folder holds the directory list the program writes; the
    // shipped data files are read from the shared folder.
    params.DataDir = config + QStringLiteral("/data");
    params.StylesDir = shared + QStringLiteral("/styles");
    params.DirListFile = config + QStringLiteral("/directories.txt");
    params.LastDir = dir;
    params.IniName = config + QStringLiteral("/Varnello.ini");
    params.AudioBitratesFile = shared + QStringLiteral("/data/audio_bitrates.txt");
    params.ProfilesDir = config + QStringLiteral("/profiles");
    params.LastProfileFile = params.ProfilesDir + QStringLiteral("/__Last.ini");
    params.ColorProgressDark = RgbToColor(45, 63, 104);
    params.ColorProgressLight = RgbToColor(0, 0, 255);
    params.ColorOK = RgbToColor(31, 108, 224);
    params.ColorError = RgbToColor(226, 53, 29);
    params.DragAcceptDirectories = true;
    params.RunParams = TRunParams();
    params.OpenFileAfterIconClick = true;
    params.FileAnalysis = faFull;
    params.StyleName = QStringLiteral("System"); // the desktop's own look
    params.MP3TagsToWrite = mttwBoth;
    params.AACTagsToWrite = attwAPE;
    params.SplitChapters = true;
    params.ListFile_Directories = params.DataDir + QStringLiteral("/directories.ini");
}

// Installed stays false, so the descriptor search of the locators stays enabled for this layout.
void InitAppParams(TAppParams& params, const QString& programDir)
{
    TAppLayout layout;
    layout.ProgramDir = layout.SharedDir = layout.ConfigDir = NormalizeDirName(programDir);
    layout.Portable = true;
    InitAppParams(params, layout);
}

void InitAppParams(TAppParams& params)
{
    InitAppParams(params, ProbeAppLayout(ProgramDir()));
}

QString ManualFile(const TAppParams& params)
{
    const QString file = params.SharedDirectory + QStringLiteral("/doc/manual.html");
    return QFileInfo(file).isFile() ? file : QString();
}

// An empty ProfilesDir gives false without any attempt to create a folder.
bool PrepareProfilesDir(const TAppParams& params)
{
    if (IsExistingDir(params.ProfilesDir))
        return true;
    return !params.ProfilesDir.isEmpty() && QDir().mkpath(params.ProfilesDir);
}

QStringList CopyShippedProfiles(const TAppParams& params, const QStringList& given)
{
    const QString shipped = params.SharedDirectory + QStringLiteral("/profiles");
    // given comes back unchanged when there is no shared folder, when either folder is missing, or
    // when both resolve to the same canonical folder, as in a portable copy whose SharedDir and
    // ConfigDir are one.
    if (params.SharedDirectory.isEmpty() || !IsExistingDir(shipped) || !IsExistingDir(params.ProfilesDir) ||
        QFileInfo(shipped).canonicalFilePath() == QFileInfo(params.ProfilesDir).canonicalFilePath())
        return given;
    QStringList result = given;
    QStringList files;
    FindFilesRecursive(QStringLiteral("*.ini"), shipped, files, 0);
    // Sorted so names are appended to the result in a fixed order from run to run.
    files.sort();
    const QString last = QFileInfo(params.LastProfileFile).fileName();
    for (const QString& file : std::as_const(files)) {
        const QString name = QFileInfo(file).fileName();
        // Matching is by file name alone, both against given and against the target folder.
        if (name == last || result.contains(name))
            continue;
        const QString target = params.ProfilesDir + QLatin1Char('/') + name;
        // A copy is only a convenience: one that fails is tried again at
        // the next start, and leaves the profile out of the list meanwhile.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            // QFileInfo::exists follows links and is false for a dangling link, so isSymLink also
            // counts a link whose target is gone: either way the user's entry is kept, not
            // overwritten, and counts as given.
            result.append(name);
        } else if (QFile::copy(file, target)) {
            // The installed file is read-only; the user's copy is theirs to change.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            result.append(name);
        }
    }
    return result;
}

// Each locator passes its default below ToolsDir, its descriptor tool name, the expected version,
// whether it is a library, and the name the system would know it by.
QString GetFFmpegExe(TAppParams& params)
{
    return LocateTool(params, {&TAppParams::ffmpeg, QStringLiteral("/FFmpeg64/ffmpeg"), QStringLiteral("ffmpeg"),
                               kFFmpegVersion, false, QStringLiteral("ffmpeg")});
}

QString GetFFplayExe(TAppParams& params)
{
    return LocateTool(params, {&TAppParams::ffplay, QStringLiteral("/FFmpeg64/ffplay"), QStringLiteral("ffplay"),
                               kFFmpegVersion, false, QStringLiteral("ffplay")});
}

QString GetFFprobeExe(TAppParams& params)
{
    return LocateTool(params, {&TAppParams::ffprobe, QStringLiteral("/FFmpeg64/ffprobe"), QStringLiteral("ffprobe"),
                               kFFmpegVersion, false, QStringLiteral("ffprobe")});
}

QString GetMediaInfoDll(TAppParams& params)
{
    return LocateTool(params, {&TAppParams::MediaInfoDll, QStringLiteral("/MediaInfo64/") + kMediaInfoLibrary,
                               QStringLiteral("MediaInfo"), kMediaInfoVersion, true, kMediaInfoLibrary});
}

// Example: root "/home/u/tools" and path "/home/u/tools/_common/ff/ffmpeg" check the file, then
// "/home/u/tools/_common/ff", "/home/u/tools/_common" and "/home/u/tools", and stop there. The
// first entry that fails gives the reason.
QString UntrustedPathReason(const QString& path, const QString& root)
{
    const QString top = NormalizeDirName(root);
    if (const QString why = UntrustedEntryReason(QFileInfo(path).absoluteFilePath(), false); !why.isEmpty())
        return why;
    QString dir = NormalizeDirName(QFileInfo(path).absolutePath());
    for (;;) {
        if (const QString why = UntrustedEntryReason(dir, true); !why.isEmpty())
            return why;
        if (dir == top || dir.isEmpty())
            return {};
        const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return {};
        // Cutting at the last slash turns "/a/b" into "/a" and then "", which UntrustedEntryReason
        // checks as "/"; the next round then ends at dir.isEmpty().
        dir.truncate(slash);
        // A path outside root stops at "/".
    }
}

// Example: baseDir "/home/u/tools/varnello" gives root "/home/u/tools"; "/home/u/tools/_common" is
// searched first and the whole root only when that gives no existing file. Both searches use the
// same root for the trust walk and append to the same passedOver list.
QString FindToolByDescriptor(const QString& baseDir, const QString& toolName, const QString& bits,
                             const QString& version, QStringList* passedOver)
{
    QString descriptor, toolFile;
    const QString tool = toolName.toUpper();
    if (!DescriptorFor(tool, descriptor, toolFile))
        return QString();
    const QString wantedBits = bits.toUpper();
    const QString wantedVersion = version.toUpper();

    // The search root is the parent of baseDir: the tools tree shared with
    // sibling programs. "/" and "/prog" both give the empty root, so the
    // joins below still name "/_common".
    QString root = NormalizeDirName(baseDir);
    const qsizetype slash = root.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        root.truncate(slash);

    const QString common = SearchDescriptorTree(Join(root, QStringLiteral("_common")), root, descriptor, toolFile,
                                                tool, wantedBits, wantedVersion, passedOver);
    if (IsExistingFile(common))
        return common;
    return SearchDescriptorTree(root, root, descriptor, toolFile, tool, wantedBits, wantedVersion, passedOver);
}

// Order matters because FindLibraryIn takes the first hit: absolute LD_LIBRARY_PATH entries in
// their own order come before every system folder.
QStringList SystemLibraryDirs()
{
    QStringList dirs;
    // Empty or relative entries would depend on the current directory: a
    // library is never taken from there.
    for (const QString& d : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (d.startsWith(QLatin1Char('/')))
            dirs.append(d);
    }
    const QString triplet = MultiarchTriplet();
    dirs.append(QStringLiteral("/usr/local/lib"));
    if (!triplet.isEmpty()) {
        dirs.append(QStringLiteral("/usr/local/lib/") + triplet);
        dirs.append(QStringLiteral("/lib/") + triplet);
        dirs.append(QStringLiteral("/usr/lib/") + triplet);
    }
    dirs.append(QStringLiteral("/lib"));
    dirs.append(QStringLiteral("/usr/lib"));
    return dirs;
}

// The first existing file in list order wins, so an earlier folder shadows every later one.
QString FindLibraryIn(const QString& fileName, const QStringList& dirs)
{
    for (const QString& dir : dirs) {
        const QString candidate = Join(NormalizeDirName(dir), fileName);
        if (IsExistingFile(candidate))
            return candidate;
    }
    return QString();
}

} // namespace varnello

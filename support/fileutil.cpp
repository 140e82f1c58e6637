#include "support/fileutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnello {

namespace {

// The directory that an empty name stands for: NormalizeDirName("/") is "".
QByteArray NativeDir(const QString& dir)
{
    return QFile::encodeName(dir.isEmpty() ? QStringLiteral("/") : dir);
}

bool StatFollow(const QString& path, struct stat& st)
{
    if (path.isEmpty())
        return false;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

using DirKey = std::pair<dev_t, ino_t>;

// Lists the subdirectories of dir in listing order and appends the ones not
// seen before to found. The callback sees every entry read: the first one
// before it is examined, every later one after.
void ListSubdirectories(const QString& dir, QStringList& found, std::set<DirKey>& visited,
                        const TFindFilesCallback& callback)
{
    DIR* d = ::opendir(NativeDir(dir).constData());
    if (!d)
        return;
    qint64 count = 0;
    while (const dirent* e = ::readdir(d)) {
        ++count;
        if (count == 1 && callback && !callback(count))
            break;
        const char* name = e->d_name;
        const bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
        if (!dots && e->d_type != DT_REG) {
            struct stat st;
            // Links are followed: a link to a directory counts as one.
            if (::fstatat(::dirfd(d), name, &st, 0) == 0 && S_ISDIR(st.st_mode) &&
                visited.insert({st.st_dev, st.st_ino}).second)
                found.append(dir + QLatin1Char('/') + QFile::decodeName(name));
        }
        if (count > 1 && callback && !callback(count))
            break;
    }
    ::closedir(d);
}

void CollectFiles(const QString& dir, const QString& mask, QStringList& out)
{
    DIR* d = ::opendir(NativeDir(dir).constData());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_type == DT_DIR)
            continue;
        const QString name = QFile::decodeName(e->d_name);
        if (!MatchesFileMask(name, mask))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            out.append(dir + QLatin1Char('/') + name);
    }
    ::closedir(d);
}

bool CaseInsensitiveLess(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return a < b; // "A" and "a" may both exist here: keep the order fixed
}

QDateTime FromTimespec(qint64 sec, qint64 nsec)
{
    return QDateTime::fromMSecsSinceEpoch(sec * 1000 + nsec / 1000000, Qt::UTC);
}

timespec ToTimespec(const QDateTime& t)
{
    const qint64 ms = t.toMSecsSinceEpoch();
    qint64 sec = ms / 1000;
    qint64 rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --sec;
    }
    timespec ts;
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>(rest * 1000000);
    return ts;
}

// The check every time operation makes before touching a file.
bool PathUsable(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(QChar(0)))
        return false;
    return QFile::encodeName(fileName).size() < PATH_MAX;
}

} // namespace

QString NormalizeDirName(const QString& dir)
{
    // Only a "." that stands for the folder itself goes: on Linux a trailing
    // full stop can be part of a real folder name ("Vol."), and dropping it
    // would name another folder.
    QString s = dir;
    if (s == QLatin1String(".") || s.endsWith(QLatin1String("/.")))
        s.chop(1);
    if (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

QString ProgramDir()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return NormalizeDirName(dir);
}

QString WithDefaultExtension(const QString& fileName, const QString& extension)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + extension;
}

QString TempDir(const QString& fallback)
{
    const QString dir = QDir::tempPath();
    if (dir.isEmpty())
        return fallback;
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool IsExistingDir(const QString& path)
{
    struct stat st;
    return StatFollow(path, st) && S_ISDIR(st.st_mode);
}

QString RegularFileProblem(const QString& fileName)
{
    struct stat st;
    if (fileName.isEmpty() || fileName.contains(QChar(0)) || !StatFollow(fileName, st))
        return QStringLiteral("no such file");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
    return {};
}

QString FileNameBytesPrefix(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // A lone surrogate is written as a three-byte replacement.
        const qsizetype size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

qint64 GetFileSizeSafe(const QString& fileName)
{
    struct stat st;
    if (!StatFollow(fileName, st) || S_ISDIR(st.st_mode))
        return 0;
    // Reading the size through an open handle first; a file we may not open
    // (no read permission) still has a size that stat knows.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat fst;
        const int rc = ::fstat(fd, &fst);
        ::close(fd);
        if (rc == 0)
            return fst.st_size;
    }
    if (!StatFollow(fileName, st))
        return -1;
    return st.st_size;
}

bool ForceDeleteFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return true;
    const QByteArray name = QFile::encodeName(fileName);
    if (::unlink(name.constData()) != 0) {
        // The second try mirrors clearing a read-only flag: give the owner
        // write permission (only on a real file, never through a link).
        struct stat st;
        if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::chmod(name.constData(), (st.st_mode & 07777) | S_IWUSR);
        ::unlink(name.constData());
    }
    struct stat st;
    return ::lstat(name.constData(), &st) != 0;
}

bool GetFileTimes(const QString& fileName, TFileTimes& rec)
{
    if (!PathUsable(fileName))
        return false;
    struct statx sx;
    if (::statx(AT_FDCWD, QFile::encodeName(fileName).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    rec.CreationTime =
        (sx.stx_mask & STATX_BTIME) ? FromTimespec(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec) : QDateTime();
    rec.LastAccessTime = FromTimespec(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    rec.LastWriteTime = FromTimespec(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return true;
}

bool SetFileTimes(const QString& fileName, const TFileTimes& rec)
{
    if (!PathUsable(fileName))
        return false;
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return false;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (rec.LastAccessTime.isValid())
        times[0] = ToTimespec(rec.LastAccessTime);
    if (rec.LastWriteTime.isValid())
        times[1] = ToTimespec(rec.LastWriteTime);
    if (times[0].tv_nsec == UTIME_OMIT && times[1].tv_nsec == UTIME_OMIT)
        return true;
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

void FindFilesRecursive(const QString& mask, const QString& start, QStringList& out, int depth,
                        const TFindFilesCallback& callback)
{
    QString root = start;
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);

    std::set<DirKey> visited;
    struct stat st;
    if (::stat(NativeDir(root).constData(), &st) == 0)
        visited.insert({st.st_dev, st.st_ino});

    QStringList dirs{root};
    if (depth > 0) {
        QStringList level;
        ListSubdirectories(root, level, visited, callback);
        dirs += level;
        for (int i = 1; i < depth && !level.isEmpty(); ++i) {
            QStringList next;
            for (const QString& d : std::as_const(level))
                ListSubdirectories(d, next, visited, callback);
            dirs += next;
            level = std::move(next);
        }
    }

    // The start directory stays first; the rest in case-insensitive order.
    std::stable_sort(dirs.begin() + 1, dirs.end(), CaseInsensitiveLess);
    for (const QString& d : std::as_const(dirs))
        CollectFiles(d, mask, out);
}

bool MatchesFileMask(const QString& fileName, const QString& mask)
{
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    // Iterative wildcard match with one backtrack point for the last "*".
    const auto fold = [](QChar c) { return c.toCaseFolded(); };
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    while (n < fileName.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == QLatin1Char('?') || fold(mask[m]) == fold(fileName[n]))) {
            ++m;
            ++n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

} // namespace varnello

#include "convert/tempoutput.h"

#include "convert/encodingparams.h"
#include "process/conrun.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnello {

namespace {

constexpr int kRandomLength = 6;
constexpr int kCreateAttempts = 100;
// Room for the dot, the marker, the random part and the extension within the
// 255 bytes a file name may have.
constexpr qsizetype kMaxBaseBytes = 180;

const QLatin1String kMarker(".varnello-");

QString RandomPart()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < kRandomLength; ++i)
        s += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return s;
}

// The name without its extension, cut (on a character boundary) so that the
// temporary name stays a valid file name.
QString ShortBase(const QString& base)
{
    QString s = base;
    while (QFile::encodeName(s).size() > kMaxBaseBytes)
        s.chop(s.size() >= 2 && s.at(s.size() - 1).isLowSurrogate() ? 2 : 1);
    return s;
}

// Renames from to to unless to exists: 0, or the error number (EEXIST when
// the name is taken).
int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename so: a hard link fails on a taken name
    // just the same.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // Nor hard links: look, then rename. Only a name that appears in the
    // moment between is replaced.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// What Overwrite keeps of a regular file it replaces: the permission bits
// and, where the user may give it, the group. A link is replaced by the new
// file and tells nothing about it.
void TakeOverModeOf(const QByteArray& replaced, const QByteArray& path)
{
    struct stat old {};
    if (::lstat(replaced.constData(), &old) != 0 || !S_ISREG(old.st_mode))
        return;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // A group the user is not in is refused (EPERM): the file keeps the user's.
    struct stat own {};
    if (::fstat(fd, &own) == 0 && own.st_gid != old.st_gid) {
        [[maybe_unused]] const int refused = ::fchown(fd, uid_t(-1), old.st_gid);
    }
    ::fchmod(fd, old.st_mode & 0777);
    ::close(fd);
}

} // namespace

TTemporaryOutput::~TTemporaryOutput()
{
    Discard();
}

bool TTemporaryOutput::Create(const QString& finalName, bool namedByUser)
{
    Discard();
    Error.clear();
    final_ = finalName;
    inPlace_ = false;

    // A device or a pipe is what the user asked to write to; it is never
    // replaced.
    if (WritesInPlace(finalName, namedByUser)) {
        inPlace_ = true;
        path_ = finalName;
        return true;
    }

    const qsizetype slash = finalName.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash >= 0 ? finalName.left(slash + 1) : QString();
    const QString name = finalName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension is what ffmpeg chooses the format by, even for a name
    // that is nothing but an extension (".mp3").
    const QString base = dot >= 0 ? name.left(dot) : name;
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    int error = 0;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const QString candidate = dir + QLatin1Char('.') + ShortBase(base) + kMarker + RandomPart() + ext;
        // Created new, with the mode every new file gets (the umask applies).
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            path_ = candidate;
            return true;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    Error = QStringLiteral("Cannot create a temporary file in \"%1\": %2").arg(dir, qt_error_string(error));
    return false;
}

TTemporaryOutput::TCommit TTemporaryOutput::Commit(bool replaceExisting)
{
    if (path_.isEmpty())
        return TCommit::Failed;
    if (inPlace_) {
        path_.clear();
        return TCommit::Done;
    }
    const QByteArray from = QFile::encodeName(path_);
    const QByteArray to = QFile::encodeName(final_);
    int error = 0;
    if (replaceExisting) {
        TakeOverModeOf(to, from);
        if (::rename(from.constData(), to.constData()) != 0)
            error = errno;
    } else {
        error = RenameNoReplace(from, to);
        if (error == EEXIST)
            return TCommit::NameTaken;
    }
    if (error != 0) {
        Error = QStringLiteral("Cannot rename \"%1\" to \"%2\": %3").arg(path_, final_, qt_error_string(error));
        Discard();
        return TCommit::Failed;
    }
    path_.clear();
    return TCommit::Done;
}

void TTemporaryOutput::Discard()
{
    if (!path_.isEmpty() && !inPlace_)
        ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
}

bool IsDeviceOrPipe(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

bool WritesInPlace(const QString& finalName, bool namedByUser)
{
    if (!IsDeviceOrPipe(finalName))
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(finalName).constData(), &st) != 0)
        return false;
    if (!S_ISLNK(st.st_mode))
        return namedByUser;
    // Someone else's link (to their pipe, say) is not the user's choice of
    // where the output goes.
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

bool IsTemporaryOutputName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..*\\.varnello-[A-Za-z0-9]{6}(\\.[^./]*)?$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).hasMatch();
}

int RemoveStaleTemporaryOutputs(const QString& dir, const QDateTime& notAfter)
{
    const QByteArray dirBytes = QFile::encodeName(dir.isEmpty() ? QStringLiteral("/") : dir);
    DIR* d = ::opendir(dirBytes.constData());
    if (!d)
        return 0;
    const qint64 limit = notAfter.toSecsSinceEpoch();
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (!IsTemporaryOutputName(name))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (st.st_uid != ::geteuid() || qint64(st.st_mtime) >= limit)
            continue;
        if (::unlinkat(::dirfd(d), e->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

void TTemporaryOutputSweep::Sweep(const QString& finalName)
{
    const qsizetype slash = finalName.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash > 0 ? finalName.left(slash) : (slash == 0 ? QStringLiteral("/") : QStringLiteral("."));
    if (swept_.contains(dir))
        return;
    swept_.insert(dir);
    RemoveStaleTemporaryOutputs(dir, startedAt_);
}

QString WithOutputPath(const QString& params, const QString& finalName, const QString& path)
{
    const QString finalArgument = QuoteFileName(OutputArgument(finalName));
    if (!params.endsWith(finalArgument))
        return QString();
    return params.left(params.size() - finalArgument.size()) + QuoteFileName(OutputArgument(path));
}

} // namespace varnello

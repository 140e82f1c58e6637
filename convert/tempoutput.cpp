#include "convert/tempoutput.h"

#include "convert/encodingparams.h"
#include "process/conrun.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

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

} // namespace

TTemporaryOutput::~TTemporaryOutput()
{
    Discard();
}

bool TTemporaryOutput::Create(const QString& finalName)
{
    Discard();
    Error.clear();
    final_ = finalName;
    inPlace_ = false;

    // A device or a pipe under the final name (or behind a link there) is
    // what the user asked to write to; it is never replaced.
    struct stat st {};
    if (::stat(QFile::encodeName(finalName).constData(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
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

bool TTemporaryOutput::Commit()
{
    if (path_.isEmpty())
        return false;
    if (inPlace_) {
        path_.clear();
        return true;
    }
    if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(final_).constData()) != 0) {
        Error = QStringLiteral("Cannot rename \"%1\" to \"%2\": %3").arg(path_, final_, qt_error_string(errno));
        Discard();
        return false;
    }
    path_.clear();
    return true;
}

void TTemporaryOutput::Discard()
{
    if (!path_.isEmpty() && !inPlace_)
        ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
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

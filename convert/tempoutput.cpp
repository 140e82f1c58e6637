#include "convert/tempoutput.h"

#include "convert/encodingparams.h"
#include "process/conrun.h"
#include "support/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// A journal entry is one short line; the journal is outside input, read
// within these bounds.
constexpr qint64 kMaxEntryBytes = 1024;
constexpr int kMaxEntries = 10000;
// An entry for a folder no batch has written into for this long is dropped
// (its leftover, if any, then stays).
constexpr qint64 kEntryDays = 60;

// The kinds of file a conversion writes: the output formats', the streams
// taken out as they are (CodecToExtension), and the cover picture.
bool IsWrittenKind(const QString& ext)
{
    static const QSet<QString> kinds{"mp3", "flac", "opus", "m4a", "ogg", "wav", "aiff", "thd",
                                     "ac3", "wma",  "mp2",  "mpa", "dts", "amr", "wv",   "jpg"};
    return kinds.contains(ext.toLower());
}

// A file's device and inode as the journal names them.
QString FileKey(const struct stat& st)
{
    return QString::number(quint64(st.st_dev)) + QLatin1Char('-') + QString::number(quint64(st.st_ino));
}

QByteArray FolderOf(const QString& dir)
{
    return QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir);
}

// The journal's folder, open; -1 when there is none, or when it is not the
// user's own and private (only its owner may write there).
int OpenJournal(const QString& journalDir, bool create)
{
    if (journalDir.isEmpty())
        return -1;
    const QByteArray path = QFile::encodeName(journalDir);
    if (create) {
        QDir().mkpath(QFileInfo(journalDir).path());
        ::mkdir(path.constData(), 0700);
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes the entry for the file file named name in the folder folder; its
// name, empty when it could not be written.
QString Record(const QString& journalDir, const struct stat& file, const struct stat& folder, const QString& name)
{
    const int journal = OpenJournal(journalDir, true);
    if (journal < 0)
        return QString();
    const QString entry = FileKey(file);
    const QByteArray line = QByteArray::number(quint64(folder.st_dev)) + ' ' +
                            QByteArray::number(quint64(folder.st_ino)) + ' ' + QFile::encodeName(name).toHex() + '\n';
    const int fd = ::openat(journal, QFile::encodeName(entry).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
    if (fd >= 0)
        ::close(fd);
    if (!written)
        ::unlinkat(journal, QFile::encodeName(entry).constData(), 0);
    ::close(journal);
    return written ? entry : QString();
}

void Forget(const QString& journalDir, const QString& entry)
{
    const int journal = OpenJournal(journalDir, false);
    if (journal < 0)
        return;
    ::unlinkat(journal, QFile::encodeName(entry).constData(), 0);
    ::close(journal);
}

// One entry of the journal, read back.
struct TJournalEntry {
    QString Folder; // the folder's device and inode, as FileKey gives them
    QByteArray Name;
    qint64 ChangedAt = 0;
};

// The entry named entry; nothing when it is not one this program wrote (it
// is then garbage to drop).
std::optional<TJournalEntry> ReadEntry(int journal, const char* entry)
{
    static const QRegularExpression entryName(QStringLiteral("^[0-9]{1,20}-[0-9]{1,20}$"));
    static const QRegularExpression line(QStringLiteral("^([0-9]{1,20}) ([0-9]{1,20}) ((?:[0-9a-f]{2}){1,255})\n$"));
    if (!entryName.match(QString::fromLatin1(entry)).hasMatch())
        return std::nullopt;
    const int fd = ::openat(journal, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QByteArray text(kMaxEntryBytes + 1, '\0');
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        got = ::read(fd, text.data(), size_t(text.size()));
    ::close(fd);
    if (got <= 0 || got > kMaxEntryBytes)
        return std::nullopt;
    text.truncate(got);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return std::nullopt;
    TJournalEntry e;
    e.Folder = m.captured(1) + QLatin1Char('-') + m.captured(2);
    e.Name = QByteArray::fromHex(m.captured(3).toLatin1());
    e.ChangedAt = qint64(st.st_mtime);
    if (!IsTemporaryOutputName(QFile::decodeName(e.Name)) || e.Name.contains('/') || e.Name.contains('\0'))
        return std::nullopt;
    return e;
}

// Removes the leftover the entry names from the open folder folder when
// everything says it is one; true when the entry is done with (the file
// went, or it is no longer what the entry recorded), false when it stays
// (held, newer, an input).
bool RemoveRecorded(int folder, const QString& entry, const QByteArray& name, qint64 limit, const QSet<QString>& keep,
                    int* removed)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP;
    struct stat st {};
    bool done = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || FileKey(st) != entry || st.st_uid != ::geteuid();
    // Whoever still holds the lock is writing it; the lock taken here is held
    // until the very file it was taken on is gone.
    if (!done && !keep.contains(entry) && qint64(st.st_mtime) < limit && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat now {};
        if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && FileKey(now) == entry &&
            ::unlinkat(folder, name.constData(), 0) == 0)
            ++*removed;
        done = true;
    }
    ::close(fd);
    return done;
}

QString RandomPart()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < kRandomLength; ++i)
        s += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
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

QString TemporaryOutputJournalDir(const QString& dataDir)
{
    return dataDir.isEmpty() ? QString() : dataDir + QStringLiteral("/temporary-outputs");
}

void TTemporaryOutput::Reset(const QString& finalName)
{
    Discard();
    Error.clear();
    final_ = finalName;
    inPlace_ = false;
}

bool TTemporaryOutput::CreateBeside(const QString& name)
{
    Reset(name);
    return CreateNew(name);
}

bool TTemporaryOutput::Create(const QString& finalName, bool namedByUser)
{
    Reset(finalName);

    // A device or a pipe is what the user asked to write to; it is never
    // replaced.
    if (WritesInPlace(finalName, namedByUser)) {
        inPlace_ = true;
        path_ = finalName;
        return true;
    }
    return CreateNew(finalName);
}

bool TTemporaryOutput::CreateNew(const QString& finalName)
{
    const qsizetype slash = finalName.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash >= 0 ? finalName.left(slash + 1) : QString();
    const QString name = finalName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension is what ffmpeg chooses the format by, even for a name
    // that is nothing but an extension (".mp3").
    const QString base = dot >= 0 ? name.left(dot) : name;
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    // The base is cut (between characters) so that the temporary name stays
    // a valid file name.
    const QString shortBase = FileNameBytesPrefix(base, kMaxBaseBytes);
    int error = 0;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const QString tempName = QLatin1Char('.') + shortBase + kMarker + RandomPart() + ext;
        const QString candidate = dir + tempName;
        // Created new, with the mode every new file gets (the umask applies).
        // Kept open (not by the children: close-on-exec) for its lock.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            path_ = candidate;
            Hold(fd, dir, tempName);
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
    Release();
    path_.clear();
    return TCommit::Done;
}

void TTemporaryOutput::Discard()
{
    if (!path_.isEmpty() && !inPlace_)
        ::unlink(QFile::encodeName(path_).constData());
    Release();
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

void TTemporaryOutput::Hold(int fd, const QString& dir, const QString& name)
{
    // Locked while this program may still write it, so that the cleanup of
    // another run passes over it. ffmpeg opens the same name again, which
    // keeps the file and so the lock. Recorded only once it is locked: a
    // file in the journal is never one being created.
    fd_ = fd;
    struct stat file {};
    struct stat folder {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &file) == 0 &&
        ::stat(FolderOf(dir).constData(), &folder) == 0)
        entry_ = Record(journal_, file, folder, name);
}

void TTemporaryOutput::Release()
{
    if (!entry_.isEmpty())
        Forget(journal_, entry_);
    entry_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool IsTemporaryOutputName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..*\\.varnello-[A-Za-z0-9]{6}\\.([A-Za-z0-9]{1,8})$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(fileName);
    return m.hasMatch() && IsWrittenKind(m.captured(1));
}

int RemoveStaleTemporaryOutputs(const QString& dir, const QString& journalDir, const QDateTime& notAfter,
                                const QSet<QString>& keep)
{
    const int journal = OpenJournal(journalDir, false);
    if (journal < 0)
        return 0;
    const int folder = ::open(FolderOf(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folderStat {};
    DIR* d = folder >= 0 && ::fstat(folder, &folderStat) == 0 ? ::fdopendir(::dup(journal)) : nullptr;
    QList<QByteArray> entries;
    if (d) {
        while (const dirent* e = ::readdir(d)) {
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                entries << QByteArray(e->d_name);
            if (entries.size() >= kMaxEntries)
                break;
        }
        ::closedir(d);
    }
    const QString folderKey = FileKey(folderStat);
    const qint64 limit = notAfter.toSecsSinceEpoch();
    const qint64 expired = QDateTime::currentSecsSinceEpoch() - kEntryDays * 24 * 3600;
    int removed = 0;
    for (const QByteArray& entry : entries) {
        const std::optional<TJournalEntry> e = ReadEntry(journal, entry.constData());
        bool done = !e;
        if (e && e->Folder == folderKey)
            done = RemoveRecorded(folder, QString::fromLatin1(entry), e->Name, limit, keep, &removed);
        else if (e)
            done = e->ChangedAt < expired;
        if (done)
            ::unlinkat(journal, entry.constData(), 0);
    }
    if (folder >= 0)
        ::close(folder);
    ::close(journal);
    return removed;
}

void TTemporaryOutputSweep::Sweep(const QString& finalName)
{
    const qsizetype slash = finalName.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash > 0 ? finalName.left(slash) : (slash == 0 ? QStringLiteral("/") : QStringLiteral("."));
    if (swept_.contains(dir))
        return;
    swept_.insert(dir);
    if (!inputKeys_) {
        inputKeys_.emplace();
        for (const QString& input : inputs_) {
            struct stat st {};
            if (::stat(QFile::encodeName(input).constData(), &st) == 0)
                inputKeys_->insert(FileKey(st));
        }
    }
    RemoveStaleTemporaryOutputs(dir, journal_, startedAt_, *inputKeys_);
}

QString WithOutputPath(const QString& params, const QString& finalName, const QString& path)
{
    const QString finalArgument = QuoteFileName(OutputArgument(finalName));
    if (!params.endsWith(finalArgument))
        return QString();
    return params.left(params.size() - finalArgument.size()) + QuoteFileName(OutputArgument(path));
}

} // namespace varnello

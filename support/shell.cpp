/*
 * Implements the desktop operations behind the interfaces of shell.h: xdg-open and the freedesktop
 * file manager over the session bus for opening and selecting, logind over the system bus for
 * powering off, and standard error for warnings. The free functions take these interfaces as
 * parameters, so the caller picks the implementation. Special folders map Windows shell folder
 * numbers and registry names onto Qt's standard locations. Launchers are written as desktop
 * entries whose string values are escaped so that no value can add a line, key or argument.
 */
#include "support/shell.h"

#include "support/textutil.h"

#include "support/fileutil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace varnello {

namespace {

// Each blocking D-Bus call waits at most five seconds, so a hung file manager or logind stalls the
// caller only that long.
constexpr int kDBusTimeoutMs = 5000;

// The XDG location that stands for a Windows shell folder, or -1.
int LocationForCsidl(int csidl)
{
    // Only the four numbers the header lists map; every other number gives -1 and ShellFolderPath
    // returns its fallback.
    switch (csidl) {
    case 16:
        return QStandardPaths::DesktopLocation;
    case 13:
        return QStandardPaths::MusicLocation;
    case 5:
        return QStandardPaths::DocumentsLocation;
    case 14:
        return QStandardPaths::MoviesLocation;
    default:
        return -1;
    }
}

// Matched case-insensitively, so "desktop" works too; any other name gives -1 and ConfiguredFolder
// returns empty.
int LocationForFolderName(const QString& folderName)
{
    if (folderName.compare(QLatin1String("Desktop"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::DesktopLocation;
    if (folderName.compare(QLatin1String("My Music"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::MusicLocation;
    if (folderName.compare(QLatin1String("Personal"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::DocumentsLocation;
    return -1;
}

// The folder as the user configured it, whether it exists or not.
QString ConfiguredFolder(const QString& folderName)
{
    const int loc = LocationForFolderName(folderName);
    if (loc < 0)
        return QString();
    // writableLocation may name a folder that does not exist yet; CreateShortcut creates it one
    // level deep.
    return QStandardPaths::writableLocation(static_cast<QStandardPaths::StandardLocation>(loc));
}

// Escapes for a desktop entry's string values: no line break may start a new key.
QString EscapeDesktopString(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        // Each backslash is doubled and each line break, carriage return or tab becomes a
        // backslash sequence, so a value with a real line break stays on its own line.
        switch (c.unicode()) {
        case '\\':
            r += QLatin1String("\\\\");
            break;
        case '\n':
            r += QLatin1String("\\n");
            break;
        case '\r':
            r += QLatin1String("\\r");
            break;
        case '\t':
            r += QLatin1String("\\t");
            break;
        default:
            r += c;
        }
    }
    return r;
}

} // namespace

bool TXdgDesktopShell::OpenUrl(const QString& fileOrAddress)
{
    if (fileOrAddress.isEmpty())
        return false;
    // A local name becomes absolute, so it can never be read as an option.
    const QUrl url(fileOrAddress);
    // A scheme longer than one letter marks an address; a plain name, or a one-letter scheme as in
    // "c:/film.mkv", is treated as a local file, so "-x" becomes "/current/dir/-x".
    const bool isAddress = url.isValid() && url.scheme().size() > 1;
    const QString target = isAddress ? fileOrAddress : QFileInfo(fileOrAddress).absoluteFilePath();
    // The target is one argument with no shell, so spaces or quotes need no escaping; true only
    // says the process started.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

bool TXdgDesktopShell::ShowFileInFolder(const QString& fileName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, left empty here.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kDBusTimeoutMs);
    // Any error reply, including no file manager owning the name, gives false, and
    // ExploreFileOrDir then opens the folder instead.
    return reply.type() == QDBusMessage::ReplyMessage;
}

void TConsoleWarningBox::ShowWarningBox(const QString& text, const QString& caption)
{
    // TerminalText escapes control characters so caption and text cannot send terminal sequences;
    // the line goes out as UTF-8 and is flushed at once.
    const QByteArray line = (TerminalText(caption + QStringLiteral(": ") + text) + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

bool TLogindPowerOff::CanPowerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("CanPowerOff"));
    const QDBusReply<QString> reply = bus.call(call, QDBus::Block, kDBusTimeoutMs);
    // logind answers "yes", "no", "challenge" or "na"; only "yes" counts, so a power-off that
    // would need authentication reports false.
    return reply.isValid() && reply.value() == QLatin1String("yes");
}

bool TLogindPowerOff::PowerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false; // not interactive
    const QDBusMessage reply = bus.call(call, QDBus::Block, kDBusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void OpenWithShell(const QString& fileOrAddress, IDesktopShell& shell)
{
    shell.OpenUrl(fileOrAddress);
}

void ExploreFileOrDir(const QString& dir, const QString& fileName, IDesktopShell& shell, IWarningBox& warnings)
{
    // A missing folder stops here: no selection and no open is tried.
    if (!IsExistingDir(dir)) {
        warnings.ShowWarningBox(QStringLiteral("Directory \"") + dir + QStringLiteral("\" does not exists!"),
                                QStringLiteral("Warning"));
        return;
    }
    // Selection is tried only for an existing regular file; when it fails or fileName names no
    // file, the folder itself is opened.
    if (QFileInfo(fileName).isFile() && shell.ShowFileInFolder(fileName))
        return;
    if (!shell.OpenUrl(dir))
        warnings.ShowWarningBox(NoFolderProgramText(dir), QStringLiteral("Warning"));
}

QString NoFolderProgramText(const QString& dir)
{
    return QStringLiteral("Cannot open directory \"%1\": no program to open folders was found (xdg-open).").arg(dir);
}

QString ShellFolderPath(int csidl, const QString& fallback)
{
    const int loc = LocationForCsidl(csidl);
    // An unknown number returns fallback untouched; a known folder that is unset or missing gives
    // the home directory, and fallback only when even home is empty, e.g. 14 with no videos folder
    // on disk gives the home path.
    if (loc < 0)
        return fallback;
    const QString path = QStandardPaths::writableLocation(static_cast<QStandardPaths::StandardLocation>(loc));
    if (!path.isEmpty() && IsExistingDir(path))
        return path;
    const QString home = QDir::homePath();
    return home.isEmpty() ? fallback : home;
}

QString DesktopDir()
{
    // The empty fallback can only show when the home directory is unknown too.
    return ShellFolderPath(16, QString());
}

QString MusicDir()
{
    return ShellFolderPath(13, QDir::homePath());
}

QString DialogStartDir(const QString& remembered)
{
    // A remembered folder that has since been deleted is skipped rather than handed to the dialog.
    if (!remembered.isEmpty() && IsExistingDir(remembered))
        return remembered;
    return ShellFolderPath(14, QDir::homePath());
}

bool ShortcutExists(const QString& folderName, const QString& linkName)
{
    const QString folder = ConfiguredFolder(folderName);
    if (folder.isEmpty() || linkName.isEmpty())
        return false;
    // Only a regular file counts; a folder or nothing at that path gives false.
    return QFileInfo(folder + QLatin1Char('/') + linkName).isFile();
}

QString DesktopEntryExec(const QString& program)
{
    // Quoting rules of desktop entries: inside double quotes, '"', '`', '$'
    // and '\' take a backslash; '%' is doubled so it is no field code.
    QString quoted = QStringLiteral("\"");
    // Worked example: /a$b%c becomes "/a\$b%%c" here, and EscapeDesktopString below doubles that
    // backslash.
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The value as a whole is a string value: its backslashes are escaped again.
    return EscapeDesktopString(quoted);
}

QString LauncherExec(const QString& program, const QStringList& searchPath)
{
    const QFileInfo info(program);
    const QString name = info.fileName();
    // The bare name is looked up along searchPath only; an empty name, as for a path ending in a
    // slash, skips the lookup.
    const QString found = name.isEmpty() ? QString() : QStandardPaths::findExecutable(name, searchPath);
    const QString real = info.canonicalFilePath();
    // Comparing canonical paths lets a symlink on PATH that resolves to this file count; a
    // different program of the same name, or a program that does not exist, gives the quoted
    // absolute path.
    if (found.isEmpty() || real.isEmpty() || QFileInfo(found).canonicalFilePath() != real)
        return DesktopEntryExec(info.absoluteFilePath());
    // A name of only these characters needs no quoting: "varnello" goes out bare, while a name
    // with a space is quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._+-]+$"));
    return plain.match(name).hasMatch() ? name : DesktopEntryExec(name);
}

QString ShortcutPath(const QString& folderName, const QString& linkName)
{
    const QString folder = ConfiguredFolder(folderName);
    return folder.isEmpty() || linkName.isEmpty() ? QString() : folder + QLatin1Char('/') + linkName;
}

QString DesktopEntryIcon(const QString& program, const QString& themeName)
{
    // The icon file is looked for in icons/ beside the program; the theme name is used unless that
    // file exists now.
    const QString beside = QFileInfo(program).absolutePath() + QStringLiteral("/icons/varnello-256.png");
    return QFileInfo(beside).isFile() ? beside : themeName;
}

bool CreateShortcut(const QString& target, const QString& folderName, const QString& linkName,
                    const QString& description, const QString& icon)
{
    const QString folder = ConfiguredFolder(folderName);
    if (folder.isEmpty() || linkName.isEmpty() || target.isEmpty())
        return false;
    // mkdir creates one level only, so a folder whose parent is missing fails the whole call.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return false;

    const QFileInfo targetInfo(target);
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    // completeBaseName drops the last extension, so "Varnello.desktop" gives the name Varnello.
    entry += QStringLiteral("Name=") + EscapeDesktopString(QFileInfo(linkName).completeBaseName()) + '\n';
    if (!description.isEmpty())
        entry += QStringLiteral("Comment=") + EscapeDesktopString(description) + '\n';
    // PATH is split on ':' with empty entries dropped; these are the folders LauncherExec compares
    // against.
    const QStringList searchPath =
        QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    entry += QStringLiteral("Exec=") + LauncherExec(targetInfo.absoluteFilePath(), searchPath) + '\n';
    entry += QStringLiteral("Path=") + EscapeDesktopString(targetInfo.absolutePath()) + '\n';
    if (!icon.isEmpty())
        entry += QStringLiteral("Icon=") + EscapeDesktopString(icon) + '\n';
    entry += QStringLiteral("Terminal=false\n");

    const QString path = folder + QLatin1Char('/') + linkName;
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves any
    // earlier launcher intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(entry.toUtf8());
    if (!f.commit())
        return false;
    // Mode rwxr-xr-x; if setting it fails the result is false even though the file was written.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

bool ShutdownComputer(IPowerOffService& service)
{
    // Power-off is requested only after the service says it can be done; a false from either step
    // ends the call.
    if (!service.CanPowerOff())
        return false;
    return service.PowerOff();
}

bool PointInRect(const TPoint& p, const TRect& r)
{
    // Both edges count, so a rect from 0 to 10 holds 11 positions per axis, and one with Right
    // below Left holds none.
    return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

} // namespace varnello

#include "convert/outputname.h"

#include "convert/tempoutput.h"
#include "support/fileutil.h"
#include "support/shell.h"
#include "support/textutil.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace varnello {

namespace {

// A track title is a label, not a text: at most this many characters of it.
constexpr qsizetype kMaxTrackLabelChars = 60;
// What a numbered name adds to a name: "_" and up to six digits.
constexpr qsizetype kNumberSuffixBytes = 7;

// Position of the extension's dot in the last path element, -1 when none.
qsizetype ExtensionDot(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? dot : -1;
}

QString WithoutExtension(const QString& fileName)
{
    const qsizetype dot = ExtensionDot(fileName);
    return dot >= 0 ? fileName.left(dot) : fileName;
}

QString FileNameOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.mid(slash + 1) : path;
}

QString DirectoryOf(const TListRowInfo& row, const QString& in)
{
    if (!row.Directory.isEmpty())
        return NormalizeDirName(row.Directory);
    const qsizetype slash = in.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? in.left(slash) : QString();
}

QString Join(const QString& dir, const QString& name)
{
    return dir + QLatin1Char('/') + name;
}

QString Absolute(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return QDir::current().absoluteFilePath(path);
}

} // namespace

TOverwriteParams OutputPolicy(const TNamingContext& nc)
{
    if (nc.Run.bOverwriteParams)
        return nc.Run.Overwrite;
    switch (nc.Output.cbOutputExists.ItemIndex) {
    case 1:
        return opOverwrite;
    case 2:
        return opSkip;
    default:
        return opRename;
    }
}

bool OutputNamedByUser(const TRunParams& run)
{
    return run.bAutoConvert && !run.OutFile.isEmpty();
}

QString ChangeFileExt(const QString& FileName, const QString& Ext)
{
    return WithoutExtension(FileName) + Ext;
}

bool OutputNameTaken(const QString& FileName, const TReservedNames* reserved)
{
    if (FileName.isEmpty())
        return false;
    if (reserved && reserved->Contains(FileName))
        return true;
    struct stat st {};
    return ::lstat(QFile::encodeName(FileName).constData(), &st) == 0;
}

bool IsSameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString UniqueFileName(const QString& FileName, const QString& Separator, int Width, const TReservedNames* reserved)
{
    if (!OutputNameTaken(FileName, reserved))
        return FileName;
    const qsizetype dot = ExtensionDot(FileName);
    const QString base = dot >= 0 ? FileName.left(dot) : FileName;
    const QString ext = dot >= 0 ? FileName.mid(dot) : QString();
    for (int n = 1; n <= 100000; ++n) {
        const QString candidate = base + Separator + PadLeft(QString::number(n), Width, QLatin1Char('0')) + ext;
        if (!OutputNameTaken(candidate, reserved))
            return candidate;
    }
    return QString();
}

QString OutputModeFolder(int mode, const QString& customFolder)
{
    const QString home = QDir::homePath();
    switch (mode) {
    case 1:
        return ShellFolderPath(16, home);
    case 2:
        return ShellFolderPath(13, home);
    case 3:
        return ShellFolderPath(5, home);
    case 4: {
        // An empty box never means the root folder: the box starts as the
        // music folder, so that is what an empty one stands for.
        const QString custom = TrimText(customFolder);
        return custom.isEmpty() ? MusicDir() : custom;
    }
    default:
        return QString();
    }
}

namespace {

// The output's path before chapter, track and collision: -OUTFILE, -OUTDIR,
// or the output folder mode. Empty, with the verdict Stop, when an unattended
// -OUTDIR cannot be created.
QString BaseOutputPath(const TListRowInfo& row, const QString& in, const QString& Ext, const TNamingContext& nc,
                       TOutputName& name)
{
    const TRunParams& run = nc.Run;
    const QString inputName = FileNameOf(in);
    if (OutputNamedByUser(run)) {
        const QString out = run.OutFile;
        if (out.contains(QLatin1Char('/')))
            return out;
        return run.OutDir.isEmpty() ? Join(DirectoryOf(row, in), out) : Join(run.OutDir, out);
    }
    if (run.bAutoConvert && !run.OutDir.isEmpty()) {
        if (!IsExistingDir(run.OutDir))
            QDir().mkpath(run.OutDir);
        if (!IsExistingDir(run.OutDir) && run.Silent < 2) {
            name.Verdict = TNamingVerdict::Stop;
            name.Message = ExpandLangText(nc.Strings.Main.CantCreateDirectory, run.OutDir);
            name.CloseProgram = true;
            return QString();
        }
        return ChangeFileExt(Join(NormalizeDirName(run.OutDir), inputName), Ext);
    }
    const QString folder = OutputModeFolder(nc.Output.cbOutDirMode.ItemIndex, nc.Output.cbOutDir.Text);
    return ChangeFileExt(folder.isEmpty() ? in : Join(NormalizeDirName(folder), inputName), Ext);
}

// "film - 03 - Title.mp3" for a chapter row.
QString WithChapterPart(const QString& out, const TListRowInfo& row, const QString& Ext)
{
    const QString number = PadLeft(QString::number(row.ChapterNo), 2, QLatin1Char('0'));
    QString title = TrimText(row.ChapterTitle);
    if (title.isEmpty())
        title = QStringLiteral("Chapter ") + number;
    title = ReplaceInvalidFileNameChars(title, QStringLiteral("_"), true);
    if (!StartsWithDigit(title))
        title = number + QStringLiteral(" - ") + title;
    return WithoutExtension(out) + QStringLiteral(" - ") + title + Ext;
}

// "film - 2 - deu.mp3": the stream's number among the audio streams, then
// its language or title.
QString WithTrackPart(const QString& out, const TListRowInfo& row, const QString& Ext)
{
    QString named = WithoutExtension(out) + QStringLiteral(" - ") + QString::number(row.AudioTrack + 1);
    // A title is the file's own text: no line breaks or other control
    // characters, and short enough for a file name.
    QString label = row.AudioTrackLabel;
    for (QChar& c : label)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    label = label.simplified();
    if (label.size() > kMaxTrackLabelChars)
        label = label.left(label.at(kMaxTrackLabelChars - 1).isHighSurrogate() ? kMaxTrackLabelChars - 1
                                                                               : kMaxTrackLabelChars);
    label = ReplaceInvalidFileNameChars(label.trimmed(), QStringLiteral("_"), true);
    // The whole name fits a file name, with room for a numbered name's
    // suffix: the label gives way, cut between characters, before
    // anything is converted.
    const QString separator = QStringLiteral(" - ");
    const qsizetype used = QFile::encodeName(FileNameOf(named) + separator + Ext).size() + kNumberSuffixBytes;
    label = FileNameBytesPrefix(label, kMaxFileNameBytes - used).trimmed();
    if (!label.isEmpty())
        named += separator + label;
    return named + Ext;
}

// The collision policy applied to name.Path.
void SettleCollision(TOutputName& name, const QString& in, const TNamingContext& nc)
{
    QString& out = name.Path;
    // A name an earlier row of this batch holds or has written is no file
    // that was there before: whatever the policy, the row gets a name of its own.
    if (nc.Reserved && nc.Reserved->Contains(out)) {
        out = UniqueFileName(out, QStringLiteral("_"), 3, nc.Reserved);
        name.Status = nc.Strings.Main.OK_Renamed;
    } else if (OutputNameTaken(out)) {
        switch (OutputPolicy(nc)) {
        case opSkip:
            name.Status = nc.Strings.Main.Skipped;
            name.Verdict = TNamingVerdict::Skip;
            return;
        case opOverwrite:
            name.Status = nc.Strings.Main.OK_Overwritten;
            // The input itself is never overwritten: the output moves to a
            // numbered name, and the status says what really happened.
            if (IsSameFile(out, in)) {
                out = UniqueFileName(out, QStringLiteral("_"), 3, nc.Reserved);
                name.Status = nc.Strings.Main.OK_Renamed;
            }
            break;
        default:
            out = UniqueFileName(out, QStringLiteral("_"), 3, nc.Reserved);
            name.Status = nc.Strings.Main.OK_Renamed;
            break;
        }
    }
    if (out.isEmpty())
        name.Verdict = TNamingVerdict::NoFreeName;
}

} // namespace

TOutputName GetOutputFileName(const TListRowInfo& row, const QString& Ext, bool bChapter, const TNamingContext& nc)
{
    const QString in = RowInputPath(row);
    TOutputName name;
    QString out = BaseOutputPath(row, in, Ext, nc, name);
    if (name.Verdict == TNamingVerdict::Stop)
        return name;
    if (bChapter)
        out = WithChapterPart(out, row, Ext);
    if (row.AudioTrack >= 0)
        out = WithTrackPart(out, row, Ext);
    out = Absolute(out);
    out.replace(QStringLiteral("//"), QStringLiteral("/"));
    name.Path = out;
    // A device or a pipe named as the output takes every row as it is.
    if (OutputNamedByUser(nc.Run) && WritesInPlace(out, true))
        return name;
    SettleCollision(name, in, nc);
    return name;
}

bool ForceOutputDirectory(const QString& outFile, const TAppStrings& strings, QString& message)
{
    const qsizetype slash = outFile.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash > 0 ? outFile.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
    if (dir.isEmpty() || IsExistingDir(dir))
        return true;
    QDir().mkpath(dir);
    if (IsExistingDir(dir))
        return true;
    message = ExpandLangText(strings.Main.CantCreateDirectory, dir);
    return false;
}

} // namespace varnello

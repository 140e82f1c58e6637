/*
 * Feeds files into the list model from chosen files, recursively searched folders, dropped paths
 * and list files, and writes the list back as a list file. Each add runs inside a TAddBatchScope,
 * so the model's BeginAddBatch and EndAddBatch bracket it, and every name ends in
 * TFileListModel::AddToList. Long loops hand control to the IFileListScreen every ten names to
 * check for a stop, let events run, scroll and refresh the footer, closing any open grid update
 * around that moment. Folder contents come from a search done beforehand (TFolderSearches) when
 * one is given, else from the disk, and are sorted by name within each directory.
 */
#include "filelist/sources.h"

#include "process/runstate.h"
#include "filelist/filelistmodel.h"
#include "lang/appstrings.h"
#include "media/analysis.h"
#include "support/fileutil.h"
#include "support/ini.h"
#include "support/textutil.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace varnello {

namespace {

// Keeps the model's tools located once for a whole run of additions.
class TAddBatchScope {
public:
    // The constructor opens the batch and the destructor closes it, so a break or early return
    // still ends it; copying is deleted so each Begin gets exactly one End.
    explicit TAddBatchScope(TFileListModel& m) : FModel(m) { FModel.BeginAddBatch(); }
    ~TAddBatchScope() { FModel.EndAddBatch(); }
    TAddBatchScope(const TAddBatchScope&) = delete;
    TAddBatchScope& operator=(const TAddBatchScope&) = delete;

private:
    TFileListModel& FModel;
};

// The folder holding path: "/a/b/c.avi" gives "/a/b".
QString DirectoryOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Adds the names in order; before every tenth name it stops on request or
// lets the window catch up. withUpdate: the loop runs inside a grid update.
void AddNamesInOrder(TFileListModel& model, const QStringList& names, IFileListScreen& screen, bool withUpdate)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The check also runs at i = 0, so a stop is honoured before the first name; a stop raised
        // while names 20 to 29 are added ends the loop at i = 30 with 30 names added.
        if (i % 10 == 0) {
            if (screen.StopRequested())
                break;
            // The grid update is closed around the pause so the scroll and footer see the rows
            // added so far; it is reopened before the next ten names.
            if (withUpdate)
                screen.EndUpdate();
            screen.ProcessMessages();
            screen.ScrollToLastRow();
            screen.CalcFooter();
            if (withUpdate)
                screen.BeginUpdate();
        }
        model.AddToList(names[i], true);
    }
}

} // namespace

void AddChosenFiles(TFileListModel& model, [[maybe_unused]] TRunState& ctx, const QStringList& files,
                    IFileListScreen& screen)
{
    // With no files nothing happens, not even an initial folder change.
    if (files.isEmpty())
        return;
    // Only the first file's folder becomes the dialogs' initial folder.
    screen.UpdateInitialFolders(DirectoryOf(files.first()));
    TAddBatchScope batch(model);
    for (const QString& f : files) {
        if (screen.StopRequested())
            break;
        // Files chosen one by one are what the user asked for: every media
        // file among them is taken, whatever the setting.
        model.AddToList(f, true, TTypeFilter::AnyMedia);
    }
    // The footer is recomputed once, also when the loop stopped early.
    screen.CalcFooter();
}

TFolderSearches SearchFolders(const QStringList& folders, const std::atomic<bool>& cancel)
{
    TFolderSearches searched;
    for (const QString& folder : folders) {
        // Once cancelled, every remaining folder is skipped; a folder named twice is searched only
        // once.
        if (cancel.load() || searched.contains(folder))
            continue;
        QStringList found;
        // The callback's false ends the search early; the partial result is still stored, which is
        // why a cancelled result is not to be used.
        FindFilesRecursive(QStringLiteral("*.*"), folder, found, kAddFolderDepth,
                           [&cancel](qint64) { return !cancel.load(); });
        searched.insert(folder, found);
    }
    return searched;
}

QStringList CollectFolderFiles(const TRunState& ctx, const QString& folder, IFileListScreen& screen, QStringList* refused,
                               const TFolderSearches* searched)
{
    QStringList found;
    // A folder searched beforehand is reused as is; otherwise the disk search lets events run
    // every 30th entry (30, 60, ...) and asks for a stop at every entry.
    if (searched && searched->contains(folder)) {
        found = searched->value(folder);
    } else {
        qint64 entries = 0;
        FindFilesRecursive(QStringLiteral("*.*"), folder, found, kAddFolderDepth, [&](qint64) {
            if (++entries % 30 == 0)
                screen.ProcessMessages();
            return !screen.StopRequested();
        });
    }
    QStringList names;
    names.reserve(found.size());
    for (const QString& f : found) {
        // Outputs written this session are matched by cleaned path, so files the batch produced
        // inside the folder are not added back.
        if (ctx.SessionOutputs.contains(QDir::cleanPath(f)))
            continue;
        if (PassesTypeFilter(ctx.AppParams, f))
            names.append(f);
        else if (refused && IsMediaFile(f))
            *refused << ListedFileName(f);
    }
    // The system lists a folder in no particular order: each folder's files
    // go by name, as the list's columns sort them; the folders keep the
    // search order.
    const QCollator collator = AlphabeticalCollator();
    // Walks runs of consecutive names sharing one directory and sorts each run on its own:
    // "/a/z.avi", "/a/b.avi", "/a/s/c.avi" become "/a/b.avi", "/a/z.avi", "/a/s/c.avi". A
    // directory that shows up in two separate runs is sorted within each run, not merged.
    for (qsizetype first = 0; first < names.size();) {
        const QString dir = DirectoryOf(names.at(first));
        qsizetype end = first + 1;
        while (end < names.size() && DirectoryOf(names.at(end)) == dir)
            ++end;
        std::stable_sort(names.begin() + first, names.begin() + end, [&](const QString& a, const QString& b) {
            // Only the part after the directory is compared, e.g. "/b.avi" against "/z.avi"; the
            // leading slash is the same for the whole run.
            return collator.compare(a.mid(dir.size()), b.mid(dir.size())) < 0;
        });
        first = end;
    }
    return names;
}

void AddFolder(TFileListModel& model, TRunState& ctx, const QString& folder, IFileListScreen& screen,
               const TFolderSearches* searched)
{
    // An empty or missing folder changes nothing, not even the initial folder.
    if (folder.isEmpty() || !IsExistingDir(folder))
        return;
    screen.UpdateInitialFolders(folder);
    screen.BeginUpdate();
    // The batch is opened inside the grid update and closes only on return, after EndUpdate and
    // CalcFooter.
    TAddBatchScope batch(model);
    QStringList refused;
    const QStringList names = CollectFolderFiles(ctx, folder, screen, &refused, searched);
    // The refused files are handed to the model before any name is added.
    model.NoteRefused(refused);
    AddNamesInOrder(model, names, screen, true);
    screen.EndUpdate();
    screen.CalcFooter();
}

QString ListFileLinePath(const QString& line)
{
    // Only the last slash splits directory from name; a line without one, a blank line included,
    // is returned unchanged.
    const qsizetype slash = line.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return line;
    const QString dir = line.left(slash);
    const QString name = line.mid(slash + 1);
    const QString normalized = NormalizeDirName(dir);
    if (normalized.isEmpty())
        // "/x", "/./x": the root; "./x": relative to the current folder.
        return (dir.isEmpty() || dir.startsWith(QLatin1Char('/'))) ? QLatin1Char('/') + name : name;
    return normalized + QLatin1Char('/') + name;
}

QString ListLinesLeftOutText(const QString& lstFile, const QList<qint64>& lineNumbers)
{
    // At most ten numbers are listed; with eleven or more "..." follows the tenth, and exactly one
    // number switches to the singular wording.
    constexpr qsizetype kShown = 10;
    QStringList numbers;
    for (qsizetype i = 0; i < lineNumbers.size() && i < kShown; ++i)
        numbers << QString::number(lineNumbers[i]);
    if (lineNumbers.size() > kShown)
        numbers << QStringLiteral("...");
    const bool one = lineNumbers.size() == 1;
    return (one ? QStringLiteral("line ") : QStringLiteral("lines ")) + numbers.join(QStringLiteral(", ")) +
           QStringLiteral(" of \"") + lstFile + QStringLiteral("\" ") + (one ? QStringLiteral("is") : QStringLiteral("are")) +
           QStringLiteral(" longer than ") + QString::number(kMaxListLineLength) + QStringLiteral(" characters and ") +
           (one ? QStringLiteral("was") : QStringLiteral("were")) + QStringLiteral(" left out");
}

bool LoadChosenFileList(TFileListModel& model, TRunState& ctx, const QString& lstFile, IFileListScreen& screen)
{
    // The initial folder changes even when the list then fails to load.
    screen.UpdateInitialFolders(DirectoryOf(lstFile));
    return LoadFileList(model, ctx, lstFile, screen);
}

bool LoadFileList(TFileListModel& model, [[maybe_unused]] TRunState& ctx, const QString& lstFile,
                  IFileListScreen& screen)
{
    // A FIFO or a device would block the open or never end.
    if (const QString problem = RegularFileProblem(lstFile); !problem.isEmpty() && QFileInfo::exists(lstFile)) {
        // Only a path that exists is refused here; a missing one falls through to the open, whose
        // error text reaches the screen instead.
        screen.ListFileNotRead(lstFile, problem);
        return false;
    }
    QFile f(lstFile);
    if (!f.open(QIODevice::ReadOnly)) {
        screen.ListFileNotRead(lstFile, f.errorString());
        return false;
    }
    // Lines longer than kMaxListLineLength come back as TooLong without being held.
    TTextLineReader reader(f, kMaxListLineLength);
    QList<qint64> leftOut;
    bool ok = true;
    screen.BeginUpdate();
    TAddBatchScope batch(model);
    QString line;
    // A stop is checked before each line; i counts every line read, over-long ones included.
    for (qint64 i = 0; !screen.StopRequested(); ++i) {
        const TTextLineReader::TResult r = reader.ReadLine(line);
        if (r == TTextLineReader::TResult::End)
            break;
        if (r == TTextLineReader::TResult::Error) {
            ok = false;
            break;
        }
        // Every tenth line, the first included, closes the update to let events run and scroll;
        // unlike the folder loop, no footer refresh happens here.
        if (i % 10 == 0) {
            screen.EndUpdate();
            screen.ProcessMessages();
            screen.ScrollToLastRow();
            screen.BeginUpdate();
        }
        if (r == TTextLineReader::TResult::TooLong) {
            leftOut << reader.LineNumber();
        } else {
            const QString path = ListFileLinePath(line);
            const TAddResult added = model.AddToList(path, true);
            // A blank or whitespace-only line that was not added is not reported; any other
            // refused line is, with its 1-based number.
            if (added != arAdded && !line.trimmed().isEmpty())
                screen.ListFileLineNotAdded(lstFile, reader.LineNumber(), path, added);
        }
    }
    // Closes the update whichever way the loop ended: end of file, read error or stop.
    screen.EndUpdate();
    // A read error and over-long lines are both reported when both occurred, the error first.
    if (!ok)
        screen.ListFileNotRead(lstFile, f.errorString());
    if (!leftOut.isEmpty())
        screen.ListFileLinesLeftOut(lstFile, leftOut);
    return ok;
}

QByteArray FileListText(const TFileListModel& model)
{
    // Every line, the last included, ends in CR LF; an empty model gives an empty byte array.
    QString text;
    for (int r = 0; r < model.RowCount(); ++r) {
        const QString name = model.GetNgFullFileName(r);
        // A line break inside a name would turn into lines of its own, which
        // could name other files when the list is read back; such a name has
        // no line form, so it is left out.
        if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
            continue;
        text += name + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

TSaveResult SaveFileList(const TFileListModel& model, const QString& lstFile)
{
    return SaveFileAtomic(lstFile, FileListText(model));
}

namespace {

bool IsListFileName(const QString& path)
{
    // The test ignores case, so "LIST.LST" is a list file too.
    return path.endsWith(QLatin1String(".lst"), Qt::CaseInsensitive);
}

// A dropped path that is searched as a folder.
bool IsDroppedFolder(const TRunState& ctx, const QString& path)
{
    // A directory named like a list file is never searched; with DragAcceptDirectories off every
    // directory falls through to the plain add.
    return ctx.AppParams.DragAcceptDirectories && !IsListFileName(path) && IsExistingDir(path);
}

} // namespace

QStringList DroppedFolders(const TRunState& ctx, const QStringList& paths)
{
    QStringList folders;
    for (const QString& path : paths)
        if (IsDroppedFolder(ctx, path))
            folders << path;
    return folders;
}

void AddDroppedPaths(TFileListModel& model, TRunState& ctx, const QStringList& paths, IFileListScreen& screen,
                     const TFolderSearches* searched)
{
    // The drop order is replaced by collator order; the stable sort keeps paths that compare equal
    // as dropped.
    QStringList sorted = paths;
    const QCollator collator = AlphabeticalCollator();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    // One batch spans the whole drop; LoadFileList opens a batch of its own inside it.
    TAddBatchScope batch(model);
    for (const QString& path : sorted) {
        if (screen.StopRequested())
            break;
        if (IsListFileName(path)) {
            // The result is ignored here; LoadFileList already told the screen what failed.
            LoadFileList(model, ctx, path, screen);
        } else if (IsDroppedFolder(ctx, path)) {
            screen.UpdateInitialFolders(path);
            QStringList refused;
            const QStringList names = CollectFolderFiles(ctx, path, screen, &refused, searched);
            model.NoteRefused(refused);
            // No grid update is open in this loop, so the pauses must not close one.
            AddNamesInOrder(model, names, screen, false);
        } else {
            // A dropped file was picked by hand: every media file is taken. A
            // folder while folders are not accepted fails the type filter here.
            model.AddToList(path, true, TTypeFilter::AnyMedia);
            screen.UpdateInitialFolders(DirectoryOf(path));
        }
    }
    // Renumbered once after all paths, also when stopped early.
    model.RenumNg();
    screen.CalcFooter();
}

QString AddFilesDialogFilter(const TAppStrings& S, bool acceptAllMediaFiles)
{
    QStringList p;
    // One lowercase pattern per media extension, joined by ";" into the media filter.
    for (const QString& ext : MediaExtensions())
        p << QStringLiteral("*.") + ext.toLower();
    const QString avi = S.Main.dlgOpen_Filter1 + QStringLiteral("|*.avi;*.xvid;*.divx");
    const QString media = S.Main.dlgOpen_FilterAllMedia + QLatin1Char('|') + p.join(QLatin1Char(';'));
    const QString all = S.Main.dlgOpen_FilterAllFiles + QStringLiteral("|*");
    // The result reads label|patterns|label|patterns|...; accepting all media puts the media
    // filter first, otherwise AVI comes first, and all files is always last.
    return (acceptAllMediaFiles ? QStringList{media, avi, all} : QStringList{avi, media, all}).join(QLatin1Char('|'));
}

TRefusedNotice RefusedFilesNotice(const TAppStrings& S, const TRefusedFiles& refused)
{
    TRefusedNotice notice;
    QStringList parts;
    // Refused media files set CanAdmit; other refused files only add a count. With neither, the
    // text is empty and CanAdmit stays false.
    if (!refused.Media.isEmpty()) {
        parts << ExpandLangText(S.Main.FilesRefusedAvi, QString::number(refused.Media.size()));
        notice.CanAdmit = true;
    }
    if (refused.Other > 0)
        parts << ExpandLangText(S.Main.FilesRefusedMedia, QString::number(refused.Other));
    notice.Text = parts.join(QLatin1Char(' '));
    return notice;
}

QString FileListDialogFilter(const QString& label)
{
    // "Lists" gives "Lists|*.lst".
    return label + QStringLiteral("|*.lst");
}

} // namespace varnello

// The ways files reach the list besides the command line: chosen files, a
// folder searched recursively, files and folders dropped on the window, and
// list files (".lst", one full path per line); and the writing of a list
// file. Every source ends in AddToList, which filters, refuses duplicates and
// analyses.
//
// The loops offer IFileListScreen a moment every ten files and ask it whether
// to stop (the loops then end and keep what they added). With the analysis in
// the background, adding even tens of thousands of names is quick; the slow
// part, searching folders, can run beforehand on a worker thread
// (SearchFolders), so the window never waits for the disk.
#pragma once

#include "filelist/filelistmodel.h"
#include "support/ini.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace varnello {

class TFileListModel;
struct TRunState;
struct TAppStrings;

// What the sources ask of the window. Every call may do nothing.
class IFileListScreen {
public:
    virtual ~IFileListScreen() = default;
    // A point between the steps of a long add (every 10 names, every 30
    // entries of a folder search). Nothing waits here: the window, on the
    // event loop, has no use for it.
    virtual void ProcessMessages() {}
    // True once the add is to stop (the user aborted it, the window is
    // closing); asked at those points and before every name.
    virtual bool StopRequested() { return false; }
    // A grid update: the grid need not repaint between Begin and End.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    virtual void ScrollToLastRow() {}
    // The footer totals are due again (the window calls CalcFooter).
    virtual void CalcFooter() {}
    // The folder becomes the initial folder of the file dialogs.
    virtual void UpdateInitialFolders(const QString& dir) { (void)dir; }
    // A list file could not be read (reason: the system's text); the user
    // is told, whether the list was chosen, dropped or named on the command
    // line.
    virtual void ListFileNotRead(const QString& lstFile, const QString& reason)
    {
        (void)lstFile;
        (void)reason;
    }
    // Lines of a list file longer than kMaxListLineLength were left out
    // (their 1-based numbers); the rest of the list was read. The text to
    // show is ListLinesLeftOutText().
    virtual void ListFileLinesLeftOut(const QString& lstFile, const QList<qint64>& lineNumbers)
    {
        (void)lstFile;
        (void)lineNumbers;
    }
    // Line lineNumber (1-based) of a list file named path, which the list
    // did not take (result says why: no such file, a folder, a pipe or a
    // device among them); the rest of the list was read. Blank lines name
    // nothing and are not reported.
    virtual void ListFileLineNotAdded(const QString& lstFile, qint64 lineNumber, const QString& path, TAddResult result)
    {
        (void)lstFile;
        (void)lineNumber;
        (void)path;
        (void)result;
    }
};

// No path is anywhere near this long; a list line beyond it is left out
// without being held in memory.
inline constexpr qsizetype kMaxListLineLength = 32768;

// "line 3 of "/a/b.lst" is longer than 32768 characters and was left out",
// or "lines 3, 9 of ..." for several (the first ten numbers, then "...").
QString ListLinesLeftOutText(const QString& lstFile, const QList<qint64>& lineNumbers);

// Depth of the folder search below the chosen folder.
inline constexpr int kAddFolderDepth = 20;

// The chosen files of the add-files dialog, in its order. Each was picked by
// hand, so every media file among them is taken (TTypeFilter::AnyMedia), as
// are dropped files and files named on the command line; folders and list
// files keep the setting's filter.
void AddChosenFiles(TFileListModel& model, TRunState& ctx, const QStringList& files, IFileListScreen& screen);

// Folders searched beforehand: each folder's files (depth 20) in search
// order, as FindFilesRecursive gives them.
using TFolderSearches = QHash<QString, QStringList>;
// Searches the folders; called on a worker thread, it uses nothing else.
// When cancel turns true the search ends early and what it returns is not
// to be used.
TFolderSearches SearchFolders(const QStringList& folders, const std::atomic<bool>& cancel);

// Every supported file below folder (depth 20), in search order; a folder in
// searched is taken from there instead of the disk.
void AddFolder(TFileListModel& model, TRunState& ctx, const QString& folder, IFileListScreen& screen,
               const TFolderSearches* searched = nullptr);

// The names FindFilesRecursive finds below folder that pass the type filter,
// in search order, leaving out the outputs this session wrote; the search
// passes ProcessMessages every 30 entries and ends early on StopRequested. refused,
// when given, receives the media files the filter left out (only AVI files
// taken); other files in a folder are not worth a word.
QStringList CollectFolderFiles(const TRunState& ctx, const QString& folder, IFileListScreen& screen,
                               QStringList* refused = nullptr, const TFolderSearches* searched = nullptr);

// Adds a list file's paths, read line by line. False when the file cannot be
// opened or is not a regular file (nothing is added then), or a read fails
// part way (the lines before stay); the screen hears why. Over-long lines are
// left out and reported; the rest still loads.
bool LoadFileList(TFileListModel& model, TRunState& ctx, const QString& lstFile, IFileListScreen& screen);
// The list file chosen in the open dialog: its folder becomes the dialogs'
// initial folder, then its paths are added as LoadFileList does.
bool LoadChosenFileList(TFileListModel& model, TRunState& ctx, const QString& lstFile, IFileListScreen& screen);
// The path a list file line names, "." directory steps normalised.
QString ListFileLinePath(const QString& line);

// Every row's full name in display order (chapter rows included), CR LF
// after each line, UTF-8 without byte-order mark. A name holding a line
// break cannot be written as one line and is left out.
QByteArray FileListText(const TFileListModel& model);
// Writes FileListText atomically; on failure the old file stays whole and
// the result says why.
TSaveResult SaveFileList(const TFileListModel& model, const QString& lstFile);

// Files and folders dropped on the window: sorted, ".lst" files loaded,
// folders searched when DragAcceptDirectories is on (or taken from
// searched), the rest added; then the list is renumbered.
void AddDroppedPaths(TFileListModel& model, TRunState& ctx, const QStringList& paths, IFileListScreen& screen,
                     const TFolderSearches* searched = nullptr);
// The dropped paths that AddDroppedPaths would search as folders.
QStringList DroppedFolders(const TRunState& ctx, const QStringList& paths);

// The add-files dialog's filters, each a label, "|", the patterns, joined by
// "|": the AVI files, all video and audio files, all files. With every media
// file accepted, the media filter comes first.
QString AddFilesDialogFilter(const TAppStrings& S, bool acceptAllMediaFiles);

// The notice for files the type filter refused (an empty text for none): how
// many, why, and how to admit them. CanAdmit: some of them are media files
// that accepting every media file would take (TRefusedFiles::Media, added
// as chosen files).
struct TRefusedNotice {
    QString Text;
    bool CanAdmit = false;
};
TRefusedNotice RefusedFilesNotice(const TAppStrings& S, const TRefusedFiles& refused);
// The list file dialogs' filter.
QString FileListDialogFilter(const QString& label);

} // namespace varnello

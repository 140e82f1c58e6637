// The ways files reach the list besides the command line: chosen files, a
// folder searched recursively, files and folders dropped on the window, and
// list files (".lst", one full path per line); and the writing of a list
// file. Every source ends in AddToList, which filters, refuses duplicates and
// analyses.
//
// Adding thousands of files takes a while, so the loops keep the window alive
// through IFileListScreen (its message processing may close the window, which
// sets the context's StopRequested; the loops then end and keep what they
// added).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace varnello {

class TFileListModel;
struct TRunState;
struct TAppStrings;

// What the sources ask of the window. Every call may do nothing.
class IFileListScreen {
public:
    virtual ~IFileListScreen() = default;
    // Lets the window process its pending messages (repaint, input, close).
    virtual void ProcessMessages() {}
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
};

// Depth of the folder search below the chosen folder.
inline constexpr int kAddFolderDepth = 20;

// The chosen files of the add-files dialog, in its order.
void AddChosenFiles(TFileListModel& model, TRunState& ctx, const QStringList& files, IFileListScreen& screen);

// Every supported file below folder (depth 20), in search order.
void AddFolder(TFileListModel& model, TRunState& ctx, const QString& folder, IFileListScreen& screen);

// The names FindFilesRecursive finds below folder that pass the type filter,
// in search order; the search pumps messages every 30 entries and ends early
// on StopRequested.
QStringList CollectFolderFiles(const TRunState& ctx, const QString& folder, IFileListScreen& screen);

// Adds a list file's paths. False when the file cannot be read (nothing is
// added then, and the screen hears why). Does not clear StopRequested.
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
// Writes FileListText atomically; false when it could not be written.
bool SaveFileList(const TFileListModel& model, const QString& lstFile);

// Files and folders dropped on the window: sorted, ".lst" files loaded,
// folders searched when DragAcceptDirectories is on, the rest added; then
// the list is renumbered.
void AddDroppedPaths(TFileListModel& model, TRunState& ctx, const QStringList& paths, IFileListScreen& screen);

// The add-files dialog's filter: label, "|", the patterns.
QString AddFilesDialogFilter(const TAppStrings& S, bool acceptAllMediaFiles);
// The list file dialogs' filter.
QString FileListDialogFilter(const QString& label);

} // namespace varnello

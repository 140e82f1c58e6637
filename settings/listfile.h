// The output directory list: the directories the custom output box offers,
// kept in "directories.ini" in the data folder and exchanged as ".dirlist"
// files of the same form. Entries can be switched off without being deleted.
// The list editor's data operations live here too, over a small row model
// the editor window shows.
#pragma once

#include "core/appparams.h"
#include "settings/controlstate.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace varnello {

using TListFileRecs = QVector<TListFileRec>; // as ArrListOutputDirectories holds it

inline const QString kDirectoryListComment = QStringLiteral("List of directories");

// Appends the entries of a list file (any section names, in file order);
// entries whose path is empty are skipped. False when the file cannot be read.
bool ReadListFile(const QString& fileName, TListFileRecs& list, bool normalize = true);
// Parses list file text (the same rules, for callers that hold the bytes).
void ReadListFileBytes(const QByteArray& bytes, TListFileRecs& list, bool normalize = true);

// The list file text: UTF-8 with BOM, CR LF, optional ";Encoding: UTF-8" line,
// optional comment block, then "[Item_NN]" sections with Active and the path
// in square brackets.
QByteArray ListFileBytes(const TListFileRecs& list, bool encodingLine, const QString& comment, bool normalize = true);
bool WriteListFile(const QString& fileName, const TListFileRecs& list, bool encodingLine, const QString& comment,
                   bool normalize = true);

// Drops repeated directories (compared trimmed, case-insensitively, with a
// trailing delimiter); the last of each group survives with its own flag.
// Lists of more than 1000 entries stay unchanged.
void RemoveDuplicateDirs(TListFileRecs& list, bool ignoreCase = true);

// Start-up: read the program's list into ap.ArrListOutputDirectories; a list
// file that exists but cannot be read sets ap.ListFileUnreadable.
void LoadListFiles(TAppParams& ap);
// Close: write the program's list into the data folder (created when
// missing). False when it could not be written, or when the file could not be
// read at start-up (it is then left as it is).
bool SaveListFiles(TAppParams& ap);

// The items of the output directory box: the active entries' paths.
QStringList ComboListItems(const TListFileRecs& list);

// Fills the box with the active entries; its text survives when it was not
// empty.
void LoadComboList(TEditComboBoxState& box, const TListFileRecs& list);

// The list editor's rows.
struct TListEditRow {
    int No = 0; // row number; 0 (shown empty) for rows added by hand
    bool Active = true;
    QString ItemValue;
    bool Selected = false;
};

class TListFileEditModel {
public:
    std::vector<TListEditRow> Rows;

    // Replaces the rows with the list; a current value not yet listed is
    // added as one more active row (with a trailing delimiter).
    void LoadGridData(const TListFileRecs& list, const QString& currentValue);
    // The rows in their order, without rows whose value is empty.
    void SaveGridData(TListFileRecs& list) const;
    // Adds the directory unless a row already names it; true when added.
    bool AddDirectoryToList(const QString& directory);
    void AddNewRow(); // active, no number
    void RemoveSelected();
    void SelectAll(bool selected);

    // Command states.
    int SelectedCount() const;
    bool CanRemoveSelected() const { return SelectedCount() > 0; }
    bool CanSelectAll() const { return SelectedCount() < int(Rows.size()); }
    bool CanUnselectAll() const { return !Rows.empty() && SelectedCount() > 0; }
};

} // namespace varnello

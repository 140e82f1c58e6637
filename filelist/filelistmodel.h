// The file list is the batch: one row per media file, plus one row per
// chapter of a file that is split by chapters. Every fact about a row lives in
// its cells, addressed by column id whatever order a view shows the columns
// in; the conversion, script export, preview, file report and persistence all
// read rows through this model. Display order is the only order there is, so
// sorting and moving rows really reorder them.
//
// This header fixes the interface the rest of the program relies on; the
// model's internals are its own business.
#pragma once

#include "media/analysis.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace varnello {

struct TRunState;
struct TAppStrings;
class TFileIcons;

// The columns in their default display order. colStatusInt and colFileType
// are internal and never shown.
enum TFileListColumn : int {
    colNo = 0,
    colActive,
    colIcon,
    colFullFileName,
    colFileName,
    colDirectory,
    colSize,
    colDuration,
    colMenu,
    colChapterCount,
    colChapterNo,
    colChapterTitle,
    colChapterStart,
    colChapterEnd,
    colTagArtist,
    colTagTrackNo,
    colTagTitle,
    colTagAlbum,
    colTagYear,
    colTagGenre,
    colAudio,
    colAudioCodec,
    colAudioCodecID,
    colAudioProfile,
    colAudioBitrate,
    colAudioChannels,
    colAudioSampling,
    colAudioStreamSize,
    colVideo,
    colStatus,
    colStatusInt,
    colFileType,
    colCount // number of columns, not a column
};

// What a cell holds: text, a whole number, a number with a fraction, or the
// check mark.
enum TCellKind { ckText, ckInt, ckFloat, ckBool };

// What became of a file given to AddToList.
enum TAddResult {
    arAdded,
    arNotAccepted,   // the type filter refused it (see AcceptAllMediaFiles)
    arAlreadyListed, // the same path is on the list
    arNoFile,        // no such file (or not a regular file)
};
// The name a file added to the list goes by: absolute, without "." and "..".
QString ListedFileName(const QString& fileName);
TCellKind CellKindOf(TFileListColumn column);

// The indent of a chapter row's name cells.
inline constexpr int kChapterIndent = 8;

// Counts of the list at one moment.
struct TGridInfo {
    int RowCount = 0;
    int CheckedCount = 0;
    int UncheckedCount = 0;
    int SelectedCount = 0;
    int SelectedCheckedCount = 0;
    int SelectedUncheckedCount = 0;
};

class TFileListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TFileListModel(TRunState& context, QObject* parent = nullptr);
    ~TFileListModel() override;

    // ---- cells --------------------------------------------------------------
    int RowCount() const;
    // Text cells give their text, number cells their value; a number cell that
    // was never written reads as 0.
    QVariant Cell(int row, TFileListColumn column) const;
    QString Text(int row, TFileListColumn column) const;
    qint64 Int(int row, TFileListColumn column) const;
    double Number(int row, TFileListColumn column) const;
    void SetCell(int row, TFileListColumn column, const QVariant& value);

    bool IsValidRowIndex(int row) const;
    bool IsChapterRow(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void SetStatus(int row, const QString& status);

    // Full path (a chapter row gives its file's path), directory, and the name
    // cell as stored (with a chapter row's indent). Empty for an invalid row.
    QString GetNgFullFileName(int row) const;
    QString GetNgDirectory(int row) const;
    QString GetNgShortFileName(int row) const;

    int GetNgCheckedCount() const;

    // ---- adding and removing ---------------------------------------------------
    // Adds a file (and its chapter rows) when it passes the type filter, is not
    // listed yet and exists; analyses it according to FileAnalysis. The
    // result says which of these kept it out.
    TAddResult AddToList(const QString& fileName, bool checked);
    bool IsFileOnList(const QString& fileName) const;

    // The check actions; each is one batched change of the check column.
    void actCheckAll();
    void actUncheckAll();
    void actInvertSelection();
    void actCheckSelected(const QList<int>& selectedRows);
    void actUncheckSelected(const QList<int>& selectedRows);
    // Removes the checked rows and renumbers the rest.
    void actRemoveChecked();
    void actClearFileList();
    // colNo := 1, 2, 3 ... in display order.
    void RenumNg();
    // Removes the given rows (any order, duplicates and invalid ones ignored).
    void RemoveRowList(const QList<int>& rows);
    // Moves the given rows, in their current order, in front of the row that
    // is now at destRow (RowCount() moves them to the end).
    void MoveRowList(const QList<int>& rows, int destRow);

    // Counts of the list; the selection belongs to the view and is passed in.
    TGridInfo GetGridInfo(const QList<int>& selectedRows = {}) const;

    // The tools used for analysis. By default they are located afresh for
    // each added file; inside a batch scope (BeginAddBatch/EndAddBatch, as
    // the folder search and list loading use) they are located once.
    using TMediaToolsProvider = std::function<TMediaTools()>;
    void SetMediaToolsProvider(TMediaToolsProvider provider);
    void BeginAddBatch();
    void EndAddBatch();

    // The icon registry of the window, or none (icons stay -1).
    void SetFileIcons(TFileIcons* icons);

    // Headers follow the string table; call after the language changed.
    void LanguageChanged();

    // ---- Qt model ------------------------------------------------------------
    // Model column index = column id. Qt::DisplayRole gives the display text
    // of a cell, Qt::EditRole its stored value, Qt::CheckStateRole the check
    // mark of colActive.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Files the type filter refused since the count was last reset (by
    // AddToList, or noted by a source that filters before adding).
    int RefusedCount() const { return FRefused; }
    void ResetRefusedCount() { FRefused = 0; }
    void NoteRefused(int count) { FRefused += count; }

signals:
    // After every change of rows or check marks (the window's InitControls).
    void ListChanged();

private:
    struct TPendingRow;

    TRunState& FContext;
    TFileIcons* FIcons = nullptr;
    TMediaToolsProvider FToolsProvider;
    int FBatchDepth = 0;
    int FRefused = 0;
    std::unique_ptr<TMediaTools> FBatchTools;
    std::unique_ptr<TVideoFileInfo> FInfo; // reused: the record is large

    // Column-major cells: one vector per text column, one per number column.
    int FRows = 0;
    std::array<std::vector<QString>, colCount> FText;
    std::array<std::vector<double>, colCount> FNum;
    std::vector<char> FActive;
    int FCheckedCount = 0;
    // Full path -> number of rows (file and chapter rows) with it. Paths
    // compare exactly: "Movie.avi" and "movie.avi" are two files.
    QHash<QString, int> FIndex;

    QString FullNameOf(int row) const;
    void IndexAdd(int row);
    void IndexRemove(int row);
    void RebuildIndex();
    void AppendRows(std::vector<TPendingRow>& rows);
    void ApplyPermutation(const std::vector<int>& order); // order[new] = old
    void KeepRows(const std::vector<char>& keep);
    void SetCheckedRows(const std::vector<int>& rows, int mode); // 0 off, 1 on, 2 invert
    TMediaTools CurrentTools();
};

} // namespace varnello

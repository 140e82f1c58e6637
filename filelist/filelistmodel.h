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

#include "filelist/rowanalysis.h"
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

struct TAppParams;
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
// Which files AddToList takes.
enum class TTypeFilter {
    Setting,  // as AcceptAllMediaFiles says: AVI files only, or every media file
    AnyMedia, // every media file: a file the user named one by one
};

// The files the type filter kept out: the media files it could admit (full
// names, in the order they came) and how many others (not media at all).
struct TRefusedFiles {
    QStringList Media;
    int Other = 0;
    int Count() const { return int(Media.size()) + Other; }
};

// The type filter of AddToList.
bool PassesTypeFilter(const TAppParams& ap, const QString& fileName, TTypeFilter filter = TTypeFilter::Setting);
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

// The facts of one row as typed values, for the code that works with rows
// (conversion, script export, preview): never read back from display texts.
struct TFileListRowFacts {
    QString FullFileName; // a chapter row gives its file's path
    QString Directory;    // colDirectory
    QString FileName;     // colFileName as stored (a chapter row's indent included)
    bool Checked = false;
    bool IsChapterRow = false;
    // False while the file's analysis has not ended (see EnsureAnalysed).
    bool Analysed = true;
    qint64 SizeBytes = 0;
    double DurationMs = 0;
    int ChapterNo = -1; // 1-based on a chapter row
    QString ChapterTitle;
    qint64 ChapterStartMs = -1;
    qint64 ChapterEndMs = -1;
    QString AudioCodec;
    int AudioBitrateKbps = 0;
    int AudioChannels = 0;
    int AudioSamplingHz = 0;
    qint64 AudioStreamSizeBytes = 0;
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

    // The typed facts of a row (default values for an invalid row).
    TFileListRowFacts RowFacts(int row) const;
    double DurationMs(int row) const;

    // ---- adding and removing ---------------------------------------------------
    // Adds a file (and its chapter rows) when it passes the type filter, is not
    // listed yet and exists; analyses it according to FileAnalysis. The
    // result says which of these kept it out.
    TAddResult AddToList(const QString& fileName, bool checked, TTypeFilter filter = TTypeFilter::Setting);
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
    // Inside a batch scope the list also says ListChanged once, at its end,
    // however many rows were added.
    void BeginAddBatch();
    void EndAddBatch();

    // ---- analysis in the background ------------------------------------------------
    // With background analysis on, AddToList lists the file at once (name,
    // size, icon; the status says it waits) and its analysis runs on worker
    // threads, up to one per core; rows fill in, in whatever order their
    // analyses end, a few times a second. Off (the default), AddToList
    // analyses before it returns.
    void SetBackgroundAnalysis(bool on);
    bool BackgroundAnalysis() const { return FBackground; }
    // Replaces the media analysis (tests). Called on worker threads.
    void SetRowAnalyzer(TRowAnalyzer analyzer);
    // Worker threads for the analyses; 0 (the default): one per core.
    void SetAnalysisThreads(int count);
    // Rows whose analysis has not ended yet.
    int PendingAnalysisCount() const;
    bool IsAnalysisPending(int row) const;
    // Waits for every analysis still running or queued and fills the rows in,
    // so that the rows, their check marks and chapter rows are final. The
    // batch calls it before it takes the checked rows.
    void EnsureAnalysed();
    // Drops the queued analyses and waits for the running ones (their tools
    // are stopped); the rows keep what they have. For closing.
    void StopAnalysis();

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
    // AddToList, or noted by a source that filters before adding); a file
    // on the list already counts as listed, not as refused.
    const TRefusedFiles& RefusedFiles() const { return FRefused; }
    int RefusedCount() const { return FRefused.Count(); }
    void ResetRefusedCount() { FRefused = {}; }
    // Notes media files a source's filter kept out; those on the list
    // already are not.
    void NoteRefused(const QStringList& media);

    // Some added file's analysis has not ended yet.
    bool AnalysisPending() const;

signals:
    // After every change of rows or check marks (the window's InitControls).
    void ListChanged();
    // Background analysis: done of total files analysed since the list last
    // had nothing to analyse; done == total when it is over.
    void AnalysisProgress(int done, int total);

private:
    struct TPendingRow;
    struct TAnalysisQueue;

    TRunState& FContext;
    TFileIcons* FIcons = nullptr;
    TMediaToolsProvider FToolsProvider;
    int FBatchDepth = 0;
    TRefusedFiles FRefused;
    std::unique_ptr<TMediaTools> FBatchTools;

    // Column-major cells: one vector per text column, one per number column.
    int FRows = 0;
    std::array<std::vector<QString>, colCount> FText;
    std::array<std::vector<double>, colCount> FNum;
    std::vector<char> FActive;
    std::vector<quint64> FRowId;  // never reused; finds a row whose analysis ends
    std::vector<char> FPending;   // the row's analysis has not ended
    quint64 FNextRowId = 1;
    int FPendingCount = 0;
    int FCheckedCount = 0;
    bool FListChangedDue = false; // said at the end of the batch scope

    bool FBackground = false;
    TRowAnalyzer FAnalyzer;
    int FAnalysisThreads = 0;
    std::unique_ptr<TAnalysisQueue> FQueue;
    int FAnalysisTotal = 0;
    int FAnalysisDone = 0;
    // Full path -> number of rows (file and chapter rows) with it. Paths
    // compare exactly: "Movie.avi" and "movie.avi" are two files.
    QHash<QString, int> FIndex;

    QString FullNameOf(int row) const;
    void IndexAdd(int row);
    void IndexRemove(int row);
    void RebuildIndex();
    void AppendRows(std::vector<TPendingRow>& rows);
    void InsertRows(int at, std::vector<TPendingRow>& rows);
    void FillFromAnalysis(std::vector<TPendingRow>& rows, const TRowAnalysis& a, qint64 size, int firstNo) const;
    void Enqueue(quint64 id, const QString& fileName);
    void ApplyFinishedAnalyses();
    void EmitListChanged();
    void ApplyPermutation(const std::vector<int>& order); // order[new] = old
    void KeepRows(const std::vector<char>& keep);
    void SetCheckedRows(const std::vector<int>& rows, int mode); // 0 off, 1 on, 2 invert
    TMediaTools CurrentTools();
};

} // namespace varnello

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

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

namespace varnello {

struct TAppContext;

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
public:
    explicit TFileListModel(TAppContext& context, QObject* parent = nullptr);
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
    // listed yet and exists; analyses it according to FileAnalysis.
    void AddToList(const QString& fileName, bool checked);
    bool IsFileOnList(const QString& fileName) const;
};

} // namespace varnello

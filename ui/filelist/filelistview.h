// The file list grid: a table view over the core's file list model. It keeps
// the column layout of the settings (order, widths, visibility), sorts on a
// header click, moves rows by drag and accepts files, folders and list files
// dragged from the desktop. Everything it does to rows goes through the model.
#pragma once

#include "filelist/filelistmodel.h"
#include "settings/settingsfile.h"

#include <QTableView>

namespace varnello::ui {

class TFileIconList;
class TFileListDelegate;

class TFileListView : public QTableView {
    Q_OBJECT

public:
    TFileListView(TFileListModel& model, const TFileIconList& icons, QWidget* parent = nullptr);

    // Column order, widths and visibility, row and header height, grid lines,
    // row indicator, row and column moving, font.
    void ApplyAppearance(const TListAppearance& a);
    // The column layout as the user left it (order, widths, visibility).
    void StoreColumns(TListAppearance& a) const;
    void SetColumnVisible(TFileListColumn column, bool visible);
    // Widens (never narrows) the columns whose footer texts, or the row
    // numbers up to the row count, would not fit them.
    void FitColumnsToCounts(const std::array<QString, colCount>& footerTexts, const QFontMetrics& footerMetrics);
    // Every visible column at least as wide as its header's caption, so a
    // longer language or a larger font never cuts a caption off.
    void FitColumnsToHeaders();
    // Sets the visible columns' widths from the layout's so that all of them
    // show in the viewport, room for a vertical scroll bar kept free
    // (FitColumnWidths, captions as the minimum while they fit): for a list
    // the user has not arranged yet.
    void FitColumnsToViewport(const TListAppearance& a);

    // Selected rows in ascending order; the first selected row or -1.
    QList<int> SelectedRows() const;
    int SelectedRow() const;
    // True when two or more rows are selected; costs no more than a look at
    // the selection's first ranges, so painting a cell may ask it.
    bool SeveralRowsSelected() const;
    TFileListDelegate* Delegate() const { return delegate_; }

signals:
    // Files or folders dropped from outside the program.
    void PathsDropped(const QStringList& paths);
    // A click on a row's icon (the file is opened).
    void IconClicked(int row);
    // Right button inside the header row (the columns menu).
    void HeaderMenuRequested(const QPoint& globalPos);
    void SelectionChangedRows();

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void HeaderClicked(int section);

    TFileListModel& model_;
    TFileListDelegate* delegate_;
    bool allowRowMoving_ = true;
    // The columns were fitted to the viewport and the user has not resized
    // one since: a count column that widens takes its room from the names.
    bool fitted_ = false;
    bool settingWidths_ = false; // the program, not the user, resizes
    int AvailableWidth() const;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    int sortColumn_ = -1;
    mutable int severalSelected_ = -1; // SeveralRowsSelected, -1 until asked again
};

} // namespace varnello::ui

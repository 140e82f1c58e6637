/*
 * Holds the file list grid's behaviour on top of the core's TFileListModel. Column layout moves
 * between the view and TListAppearance in both directions. The fitted_ and settingWidths_ flags
 * tell the program's width changes apart from the user's, and only the program's keep the fitted
 * layout. SelectedRows and the cached SeveralRowsSelected give the selection to the model commands
 * and to the cell delegate. The cache is reset on every selection change and on any model change
 * that can drop rows. Sorting, check marks and row moves are all passed to the model; the view
 * only fixes the header indicator and works out drop positions.
 */
#include "ui/filelist/filelistview.h"

#include "filelist/columns.h"
#include "ui/filelist/celldelegate.h"

#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QDropEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

namespace varnello::ui {

namespace {

// The column header; the check-box column shows a check box that says
// whether all, some or none of the rows are checked.
class TListHeader : public QHeaderView {
public:
    TListHeader(const TFileListModel& model, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), model_(model) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The standard sections are painted first; the check box is then drawn over the check
        // column, clipped to that section.
        QHeaderView::paintEvent(e);
        if (isSectionHidden(colActive))
            return;
        const QRect section(sectionViewportPosition(colActive), 0, sectionSize(colActive), viewport()->height());
        QStyleOptionButton box;
        box.initFrom(this);
        const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        box.rect = QRect(section.center().x() - size / 2, section.center().y() - size / 2, size, size);
        const int rows = model_.RowCount();
        const int checked = model_.GetNgCheckedCount();
        box.state = QStyle::State_Enabled;
        // The box is on only when every row is checked and the list is not empty. With 5 rows, 5
        // checked gives on, 2 gives the partial mark and 0 gives off; an empty list gives off.
        box.state |= rows > 0 && checked == rows ? QStyle::State_On
                     : checked > 0                ? QStyle::State_NoChange
                                                  : QStyle::State_Off;
        QPainter painter(viewport());
        painter.setClipRect(section);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    }

private:
    const TFileListModel& model_;
};

} // namespace

TFileListView::TFileListView(TFileListModel& model, const TFileIconList& icons, QWidget* parent)
    : QTableView(parent), model_(model)
{
    setObjectName(QStringLiteral("ng"));
    // A column the user resizes ends the fitted layout.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Widths that the program sets inside a settingWidths_ block leave the fitted state alone.
        if (!settingWidths_)
            fitted_ = false;
    });
    // The custom header is installed before the model is set, so the header picks up the model's
    // sections.
    setHorizontalHeader(new TListHeader(model, this));
    setModel(&model);
    connect(&model, &TFileListModel::ListChanged, this,
            [this] { horizontalHeader()->viewport()->update(); });
    delegate_ = new TFileListDelegate(model, icons, this);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    // Tab leaves the list for the next control instead of walking its cells.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionsClickable(true);
    // The sort column and direction show once the list was sorted.
    horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 means no column shows the sort arrow until the first sort.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setMinimumSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TFileListView::HeaderClicked);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& p) { emit HeaderMenuRequested(horizontalHeader()->mapToGlobal(p)); });
    for (int c = 0; c < colCount; ++c)
        setColumnHidden(c, IsInternalColumn(TFileListColumn(c)));
    // Rows going away can change the selection without a selection signal.
    auto forget = [this] { severalSelected_ = -1; };
    connect(&model, &QAbstractItemModel::modelReset, this, forget);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(&model, &QAbstractItemModel::layoutChanged, this, forget);
    // Captions in another language.
    connect(&model, &QAbstractItemModel::headerDataChanged, this, &TFileListView::FitColumnsToHeaders);
}

void TFileListView::ApplyAppearance(const TListAppearance& a)
{
    QHeaderView* h = horizontalHeader();
    std::vector<std::pair<int, TFileListColumn>> order;
    for (const TColumnInfo& info : a.Columns) {
        const auto column = ColumnByName(info.Name);
        // Layout entries whose name matches no column are skipped.
        if (!column)
            continue;
        const bool internal = IsInternalColumn(*column);
        setColumnHidden(*column, internal || !info.Visible);
        // A stored width of zero or less falls back to the default column width.
        setColumnWidth(*column, info.Width > 0 ? info.Width : kGridDefaultColumnWidth);
        order.emplace_back(info.Position, *column);
    }
    // Stable sort, so entries with equal positions keep their stored order.
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (int target = 0; target < int(order.size()); ++target) {
        const int from = h->visualIndex(order[target].second);
        // Each column is moved to its slot in turn. For example, positions {A: 2, B: 0} sort to B,
        // A, so B goes to visual index 0. A negative visual index, meaning no such section, moves
        // nothing.
        if (from != target && from >= 0)
            h->moveSection(from, target);
    }
    h->setSectionsMovable(a.AllowColumnMoving);
    h->setFixedHeight(a.HeaderHeight);
    verticalHeader()->setDefaultSectionSize(a.RowHeight);
    verticalHeader()->setVisible(a.RowIndicator);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setShowGrid(a.GridLines);
    allowRowMoving_ = a.AllowRowMoving;
    setDragEnabled(a.AllowRowMoving);
    // The stored font where the desktop has it, else the desktop's own face.
    QFont f = font();
    if (!a.ListFontName.isEmpty() && QFontDatabase::families().contains(a.ListFontName))
        f.setFamily(a.ListFontName);
    // The point size is always applied, even when the stored family is not installed.
    f.setPointSize(a.ListFontSize);
    setFont(f);
    h->setFont(f);
    // Captions in the new font may be wider, so columns are widened to fit them.
    FitColumnsToHeaders();
}

void TFileListView::FitColumnsToHeaders()
{
    const QHeaderView* h = horizontalHeader();
    for (int c = 0; c < colCount; ++c)
        if (!isColumnHidden(c) && columnWidth(c) < h->sectionSizeHint(c))
            setColumnWidth(c, h->sectionSizeHint(c));
}

void TFileListView::FitColumnsToViewport(const TListAppearance& a)
{
    const QHeaderView* h = horizontalHeader();
    std::vector<int> columns, widths, minimums;
    for (const TColumnInfo& info : a.Columns) {
        const auto c = ColumnByName(info.Name);
        if (!c || isColumnHidden(*c))
            continue;
        columns.push_back(*c);
        widths.push_back(info.Width > 0 ? info.Width : kGridDefaultColumnWidth);
        minimums.push_back(h->sectionSizeHint(*c));
    }
    const std::vector<int> fitted = FitColumnWidths(widths, minimums, AvailableWidth());
    // The guard keeps the resize signals from clearing fitted_, which is then set once all widths
    // are in.
    settingWidths_ = true;
    for (size_t i = 0; i < columns.size(); ++i)
        setColumnWidth(columns[i], fitted[i]);
    settingWidths_ = false;
    fitted_ = true;
}

int TFileListView::AvailableWidth() const
{
    int available = viewport()->width();
    // When no vertical scroll bar shows yet, its width is kept free so that the columns still fit
    // once it appears.
    if (!verticalScrollBar()->isVisible())
        available -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return available;
}

void TFileListView::StoreColumns(TListAppearance& a) const
{
    const QHeaderView* h = horizontalHeader();
    for (TColumnInfo& info : a.Columns) {
        const auto column = ColumnByName(info.Name);
        if (!column || IsInternalColumn(*column))
            continue;
        info.Position = h->visualIndex(*column);
        info.Visible = !isColumnHidden(*column);
        // A hidden column keeps its last stored width, so showing it again restores that width.
        if (info.Visible)
            info.Width = columnWidth(*column);
    }
}

void TFileListView::SetColumnVisible(TFileListColumn column, bool visible)
{
    // Requests for internal columns are ignored.
    if (IsInternalColumn(column))
        return;
    setColumnHidden(column, !visible);
    if (visible)
        FitColumnsToHeaders();
}

void TFileListView::FitColumnsToCounts(const std::array<QString, colCount>& footerTexts,
                                       const QFontMetrics& footerMetrics)
{
    const QFontMetrics cells(font());
    const int padding = 12; // the cell and footer margins on both sides
    for (int c = 0; c < colCount; ++c) {
        if (isColumnHidden(c))
            continue;
        // For example, a footer text 30 pixels wide needs 42; a column 40 wide is widened to 42,
        // and one 50 wide is left as it is.
        int needed = footerTexts[size_t(c)].isEmpty() ? 0
                                                       : footerMetrics.horizontalAdvance(footerTexts[size_t(c)]) + padding;
        // The row numbers go up to the row count, which the footer shows.
        if (c == colNo && !footerTexts[size_t(c)].isEmpty())
            needed = std::max(needed, cells.horizontalAdvance(footerTexts[size_t(c)]) + padding);
        if (needed > columnWidth(c)) {
            settingWidths_ = true;
            // Inside the guard, so widening for the counts does not end the fitted layout.
            setColumnWidth(c, needed);
            settingWidths_ = false;
        }
    }
    if (!fitted_)
        return;
    // Still the fitted layout: the names give the room back, down to a
    // narrow column's width; every other column keeps what it has now.
    std::vector<int> columns, widths, minimums;
    for (int c = 0; c < colCount; ++c) {
        if (isColumnHidden(c))
            continue;
        columns.push_back(c);
        widths.push_back(columnWidth(c));
        const bool name = c == colFileName || c == colDirectory || c == colFullFileName;
        // Only the three name columns may give up width, and none below twice the narrow width or
        // below its current width if that is smaller. Every other column's minimum is its current
        // width, so it cannot shrink.
        minimums.push_back(name ? std::min(columnWidth(c), 2 * kNarrowColumnWidth) : columnWidth(c));
    }
    const int available = AvailableWidth();
    int least = 0;
    for (int m : minimums)
        least += m;
    // If even the minimums do not fit, nothing is shrunk; the widened count columns just push the
    // list wider than the viewport.
    if (least > available)
        return;
    const std::vector<int> fitted = FitColumnWidths(widths, minimums, available);
    settingWidths_ = true;
    for (size_t i = 0; i < columns.size(); ++i)
        setColumnWidth(columns[i], fitted[i]);
    settingWidths_ = false;
}

void TFileListView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The row numbers beside the rows move with them by copying what was
    // painted; at the list's end the offset is no whole number of rows, and
    // rows that had just been added were left drawn half a row off. The
    // narrow column is painted afresh instead.
    if (dy != 0 && verticalHeader()->isVisible())
        verticalHeader()->viewport()->update();
}

QList<int> TFileListView::SelectedRows() const
{
    QList<int> rows;
    const QItemSelectionModel* sm = selectionModel();
    if (!sm)
        return rows;
    // Whole-row ranges (the grid selects rows) give their rows directly, in
    // time proportional to the rows; only a selection of single cells needs
    // the model's own row test.
    const QItemSelection selection = sm->selection();
    const int lastColumn = model_.columnCount() - 1;
    std::vector<std::pair<int, int>> spans;
    spans.reserve(size_t(selection.size()));
    for (const QItemSelectionRange& range : selection) {
        if (range.left() != 0 || range.right() != lastColumn) {
            // The selection model's row list counts only rows whose columns are all selected, so
            // partial rows drop out here.
            for (const QModelIndex& i : sm->selectedRows())
                rows.append(i.row());
            std::sort(rows.begin(), rows.end());
            return rows;
        }
        spans.emplace_back(range.top(), range.bottom());
    }
    // Sorting by top lets one pass drop the overlaps. For example, spans (2,5) and (4,7) give rows
    // 2–5, then 6–7.
    std::sort(spans.begin(), spans.end());
    int next = 0; // the first row not taken yet; overlapping ranges give a row once
    for (const auto& [top, bottom] : spans) {
        for (int r = std::max(top, next); r <= bottom; ++r)
            rows.append(r);
        next = std::max(next, bottom + 1);
    }
    return rows;
}

bool TFileListView::SeveralRowsSelected() const
{
    // The cached answer holds until selectionChanged or a model signal sets it back to -1.
    if (severalSelected_ >= 0)
        return severalSelected_ == 1;
    const QItemSelectionModel* sm = selectionModel();
    bool several = false;
    int first = -1;
    if (sm)
        for (const QItemSelectionRange& range : sm->selection()) {
            // One range spanning more than one row, or a second range on another row, means
            // several rows; ranges that split one row's cells count as one row.
            if (range.bottom() > range.top() || (first >= 0 && range.top() != first)) {
                several = true;
                break;
            }
            first = range.top();
        }
    severalSelected_ = several ? 1 : 0;
    return several;
}

int TFileListView::SelectedRow() const
{
    const QModelIndex current = currentIndex();
    // The current row wins when it is selected, so with several rows selected this can return a
    // row other than the lowest.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), {}))
        return current.row();
    const QList<int> rows = SelectedRows();
    // Falls back to the lowest selected row, or -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first();
}

void TFileListView::HeaderClicked(int section)
{
    if (section == colIcon || IsInternalColumn(TFileListColumn(section))) {
        horizontalHeader()->setSortIndicator(sortColumn_, order_); // the header flipped it
        return;
    }
    // A second click on the ascending column flips it to descending; any other click sorts
    // ascending. Clicking column 3 three times gives ascending, descending, ascending.
    order_ = (section == sortColumn_ && order_ == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = section;
    model_.sort(section, order_);
    horizontalHeader()->setSortIndicator(section, order_);
}

void TFileListView::dragEnterEvent(QDragEnterEvent* e)
{
    // Drags from outside are taken only when they carry addresses; drags inside the list need row
    // moving switched on, and everything else is refused.
    if (e->source() != this && e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return;
    }
    if (e->source() == this && allowRowMoving_) {
        QTableView::dragEnterEvent(e);
        return;
    }
    e->ignore();
}

void TFileListView::dragMoveEvent(QDragMoveEvent* e)
{
    // Outside drags carrying addresses are accepted over every cell; drags within the list go to
    // the table's own handling.
    if (e->source() != this && e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return;
    }
    QTableView::dragMoveEvent(e);
}

void TFileListView::dropEvent(QDropEvent* e)
{
    if (e->source() != this) {
        QStringList paths;
        // Only local files are passed on; other addresses are dropped from the list.
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        // The drop is accepted even when no local path remains; the signal fires only when there
        // is at least one path.
        e->acceptProposedAction();
        if (!paths.isEmpty())
            emit PathsDropped(paths);
        return;
    }
    // A move inside the list: the selected rows go in front of the row under
    // the mouse (after the last row when dropped below it).
    const QList<int> rows = SelectedRows();
    QModelIndex at = indexAt(e->position().toPoint());
    int dest = at.isValid() ? at.row() : model_.RowCount();
    if (at.isValid() && dropIndicatorPosition() == QAbstractItemView::BelowItem)
        ++dest;
    // Because the action is not a move, the view does not also delete the dragged rows once the
    // drag ends.
    e->setDropAction(Qt::IgnoreAction); // the model has moved the rows itself
    e->accept();
    if (!rows.isEmpty())
        model_.MoveRowList(rows, dest);
}

void TFileListView::mouseReleaseEvent(QMouseEvent* e)
{
    // The base release runs first, so selection and current-cell changes are done before the icon
    // signal fires.
    QTableView::mouseReleaseEvent(e);
    const QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && i.isValid() && i.column() == colIcon)
        emit IconClicked(i.row());
}

void TFileListView::keyPressEvent(QKeyEvent* e)
{
    // Space sets the selected rows' check marks to the opposite of the
    // current row's.
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
        const QList<int> rows = SelectedRows();
        if (!rows.isEmpty()) {
            // Without a current index, the first selected row decides the new state.
            const int current = currentIndex().isValid() ? currentIndex().row() : rows.first();
            if (model_.IsChecked(current))
                model_.actUncheckSelected(rows);
            else
                model_.actCheckSelected(rows);
        }
        // Accepted even with nothing selected, so the table's own Space handling never runs.
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TFileListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The cache is cleared before the base call, so any cell painted during the change asks for a
    // fresh answer.
    severalSelected_ = -1;
    QTableView::selectionChanged(selected, deselected);
    emit SelectionChangedRows();
}

} // namespace varnello::ui

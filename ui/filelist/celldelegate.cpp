/*
 * Turns the file list's colouring rules into Qt style options. initStyleOption asks ngCellColoring
 * and ngCellFormating for each cell's background, boldness and text colour, then writes them into
 * the option's palette and brush. paint fills that brush itself and hands the rest to the widget's
 * style. The selection state comes from the view: focus, the active window, and whether
 * TFileListView reports one row or several.
 */
#include "ui/filelist/celldelegate.h"

#include "ui/filelist/filelistview.h"
#include "ui/filelist/iconlist.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPainter>

namespace varnello::ui {

QColor PaletteColor(TColor c, const QPalette& palette)
{
    // Any value with a high byte set is treated as a system colour and resolves to the palette's
    // disabled text colour.
    if (c & 0xFF000000u) // a system colour
        return palette.color(QPalette::Disabled, QPalette::Text);
    // Red is in the low byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF, that is
    // QColor(0, 128, 255).
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool IsDarkPalette(const QPalette& palette)
{
    // A base (cell background) lightness below the midpoint of 0–255 counts as a dark palette.
    return palette.color(QPalette::Base).lightness() < 128;
}

TFileListDelegate::TFileListDelegate(const TFileListModel& model, const TFileIconList& icons, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), icons_(icons)
{
}

void TFileListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int row = index.row();
    const auto column = TFileListColumn(index.column());
    // Rows the model does not know keep the base class's default look.
    if (!model_.IsValidRowIndex(row))
        return;
    const bool selected = option->state & QStyle::State_Selected;
    const bool checked = model_.IsChecked(row);
    const bool dark = IsDarkPalette(option->palette);
    const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
    const bool active = view && view->hasFocus() && view->isActiveWindow();
    // Only "one or several" matters here; a cell never counts the selection.
    int selectedRows = 0;
    if (selected) {
        const auto* list = qobject_cast<const TFileListView*>(view);
        selectedRows = list && list->SeveralRowsSelected() ? 2 : 1;
    }

    const TCellColoring coloring = ngCellColoring(selected, checked, active, selectedRows, dark);
    // An empty result leaves the style's own background. For a selected cell the colour replaces
    // the highlight in both the active and inactive groups, so the selection looks the same
    // without focus; other cells get it as their background brush.
    if (const auto bg = CellBackgroundColor(coloring, Colors)) {
        const QColor c = PaletteColor(*bg, option->palette);
        if (selected) {
            option->palette.setColor(QPalette::Active, QPalette::Highlight, c);
            option->palette.setColor(QPalette::Inactive, QPalette::Highlight, c);
        } else {
            option->backgroundBrush = c;
        }
    }
    const TCellFormat format = ngCellFormating(column, selected, checked, model_.IsChapterRow(row), dark);
    option->font.setBold(format.Bold);
    const QColor gridFont = option->palette.color(QPalette::Text);
    QColor text = gridFont;
    switch (format.TextColor) {
    case tcGrey:
        text = QColor(130, 130, 130);
        break;
    case tcInactiveCaption:
        text = option->palette.color(QPalette::Disabled, QPalette::Text);
        break;
    case tcSelectedText:
        text = PaletteColor(Colors.SelectedText, option->palette);
        break;
    default:
        break;
    }
    // A selected row on any background other than the plain grid's always gets the selected-text
    // colour, whatever the format chose.
    if (selected && coloring.Background != cbGrid)
        text = PaletteColor(Colors.SelectedText, option->palette);
    option->palette.setColor(QPalette::Text, text);
    // Text and highlighted text are set to the same colour, so the style draws the chosen colour
    // whether or not the cell is selected.
    option->palette.setColor(QPalette::HighlightedText, text);

    if (column == colIcon) {
        // The model's icon column holds an index into the icon list; the decoration flag is set
        // only when that index yields an icon.
        option->icon = icons_.Icon(int(model_.Int(row, colIcon)));
        if (!option->icon.isNull())
            option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationAlignment = Qt::AlignCenter;
        option->decorationPosition = QStyleOptionViewItem::Top;
    }
}

void TFileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The brush is filled before the style draws, so the background shows even where the style
    // ignores backgroundBrush.
    if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(opt.rect, opt.backgroundBrush);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

} // namespace varnello::ui

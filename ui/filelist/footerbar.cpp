/*
 * Draws one line of texts under a table view, each text placed under its column wherever that
 * column currently sits on screen. No positions are stored. The constructor turns header resizes,
 * section moves and horizontal scrolling into repaints, and paintEvent reads every column's place
 * from the header again. SetTexts replaces the texts and repaints.
 */
#include "ui/filelist/footerbar.h"

#include "filelist/columns.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QTableView>

namespace varnello::ui {

TFooterBar::TFooterBar(QTableView* view, QWidget* parent) : QWidget(parent), view_(view)
{
    setObjectName(QStringLiteral("ngFooter"));
    QHeaderView* h = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TFooterBar::SetTexts(const TFooterTexts& texts)
{
    texts_ = texts;
    update();
}

QSize TFooterBar::sizeHint() const
{
    // The height follows the font: one text line plus 8 pixels of padding. The width of 100
    // matters little, since the horizontal size policy is Expanding.
    return {100, fontMetrics().height() + 8};
}

void TFooterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
    p.setPen(palette().color(QPalette::ButtonText));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const QHeaderView* h = view_->horizontalHeader();
    // The table's cells start after its frame and after the row header when that is shown, so the
    // header's viewport x positions are shifted by both. Example: frame 1, row header 30 wide,
    // section at viewport position 120 gives a cell at x = 151.
    const int offset = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    const int frame = view_->frameWidth();
    for (int c = 0; c < colCount; ++c) {
        // Empty texts and hidden columns draw nothing. sectionViewportPosition takes the logical
        // column, so moved and scrolled sections are still found.
        if (texts_[c].isEmpty() || view_->isColumnHidden(c))
            continue;
        const QRect cell(frame + offset + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
        // A 4 pixel inset on each side. The horizontal alignment is the column's own, so a total
        // lines up with the cells above it.
        p.drawText(cell.adjusted(4, 0, -4, 0), int(ColumnAlignment(TFileListColumn(c))) | Qt::AlignVCenter,
                   texts_[c]);
    }
}

} // namespace varnello::ui

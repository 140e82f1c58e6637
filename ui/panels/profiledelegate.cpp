/*
 * Paints each entry of the profile list as a vertical gradient with a separator line at its top,
 * using a text colour and weight from the core's ProfileItemLook for the row, the selection state
 * and the current style name. Rows 0 and 1 have no profile; row n from 2 upward is profiles_[n-2].
 * ColourClosedBox gives the closed box the unselected colours of its current row.
 */
#include "ui/panels/profiledelegate.h"

#include "ui/filelist/celldelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLinearGradient>
#include <QPainter>

namespace varnello::ui {

namespace {
constexpr int kProfileItemHeight = 36;
}

TProfileDelegate::TProfileDelegate(const std::vector<TProfileInfo>& profiles, std::function<QString()> styleName,
                                   QObject* parent)
    : QStyledItemDelegate(parent), profiles_(profiles), styleName_(std::move(styleName))
{
}

QSize TProfileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The row is as tall as the style asks, but never under 36 px, so two lines of text fit.
    s.setHeight(qMax(s.height(), kProfileItemHeight));
    return s;
}

void TProfileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int item = index.row();
    const bool selected = option.state & QStyle::State_Selected;
    const TProfileItemLook look = LookOf(item, selected, option.palette);
    const QRect r = option.rect;
    painter->save();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, PaletteColor(look.GradientTop, option.palette));
    fill.setColorAt(1, PaletteColor(look.GradientBottom, option.palette));
    painter->fillRect(r, fill);
    // The line between the entries of the open list.
    painter->setPen(PaletteColor(look.Separator, option.palette));
    painter->drawLine(r.left(), r.top(), r.right(), r.top());
    QFont font = option.font;
    font.setBold(look.Bold);
    painter->setFont(font);
    painter->setPen(PaletteColor(look.Colors.Text, option.palette));
    QString text = index.data(Qt::DisplayRole).toString();
    // Tabs become four spaces before drawing.
    text.replace(QLatin1Char('\t'), QStringLiteral("    "));
    const bool lines = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    // Text is inset 4 px at each side and 2 px below the separator. Text with a line break wraps
    // over the tall row; other text stays on one line, centred vertically.
    painter->drawText(r.adjusted(4, 2, -4, 0),
                      Qt::AlignVCenter | Qt::AlignLeft | (lines ? Qt::TextWordWrap : Qt::TextSingleLine), text);
    painter->restore();
}

TProfileItemLook TProfileDelegate::LookOf(int item, bool selected, const QPalette& palette) const
{
    // Example: row 3 gives profiles_[1]; row 1, or row 2 with an empty vector, gives no profile.
    const TProfileInfo* profile =
        item >= 2 && size_t(item - 2) < profiles_.size() ? &profiles_[size_t(item - 2)] : nullptr;
    const QColor windowText = palette.color(QPalette::Text);
    // The text colour is packed as red in the low byte, then green, then blue: red 255, green 0,
    // blue 0 gives 0x0000FF.
    const TColor systemText = TColor(windowText.red()) | (TColor(windowText.green()) << 8) |
                              (TColor(windowText.blue()) << 16);
    return ProfileItemLook(styleName_(), item, profile, selected, systemText);
}

void TProfileDelegate::ColourClosedBox(QComboBox* box) const
{
    // Closed, the box shows the chosen entry in that entry's colours.
    const TProfileItemLook look = LookOf(box->currentIndex(), false, QApplication::palette(box));
    QPalette p = QApplication::palette(box);
    const QColor background = PaletteColor(look.Colors.Background, p);
    const QColor text = PaletteColor(look.Colors.Text, p);
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
        p.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        p.setColor(role, text);
    box->setPalette(p);
}

} // namespace varnello::ui

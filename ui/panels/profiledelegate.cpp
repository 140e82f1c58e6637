#include "ui/panels/profiledelegate.h"

#include "ui/filelist/celldelegate.h"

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
    s.setHeight(qMax(s.height(), kProfileItemHeight));
    return s;
}

void TProfileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int item = index.row();
    const TProfileInfo* profile =
        item >= 2 && size_t(item - 2) < profiles_.size() ? &profiles_[size_t(item - 2)] : nullptr;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor windowText = option.palette.color(QPalette::Text);
    const TColor systemText = TColor(windowText.red()) | (TColor(windowText.green()) << 8) |
                              (TColor(windowText.blue()) << 16);
    const TProfileItemColors c = ProfileItemColors(styleName_(), item, profile, selected, systemText);
    painter->save();
    painter->fillRect(option.rect, PaletteColor(c.Background, option.palette));
    painter->setPen(PaletteColor(c.Text, option.palette));
    painter->drawText(option.rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace varnello::ui

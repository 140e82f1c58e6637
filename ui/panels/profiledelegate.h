// Draws the entries of the profile list in the colours each profile asks
// for (the core's ProfileItemColors decides, style and selection included),
// two lines high so that a two-line display name fits.
#pragma once

#include "settings/profiles.h"

#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace varnello::ui {

class TProfileDelegate : public QStyledItemDelegate {
public:
    TProfileDelegate(const std::vector<TProfileInfo>& profiles, std::function<QString()> styleName,
                     QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const std::vector<TProfileInfo>& profiles_;
    std::function<QString()> styleName_;
};

} // namespace varnello::ui

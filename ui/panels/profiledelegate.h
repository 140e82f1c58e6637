// Draws the entries of the profile list in the colours each profile asks
// for (the core's ProfileItemLook decides: style, selection, gradient,
// separator, the bold default entry), two lines high so that a two-line
// display name fits.
#pragma once

#include "settings/profiles.h"

#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QComboBox;

namespace varnello::ui {

class TProfileDelegate : public QStyledItemDelegate {
public:
    TProfileDelegate(const std::vector<TProfileInfo>& profiles, std::function<QString()> styleName,
                     QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The closed box takes the colours of the entry it shows.
    void ColourClosedBox(QComboBox* box) const;

private:
    TProfileItemLook LookOf(int item, bool selected, const QPalette& palette) const;

    const std::vector<TProfileInfo>& profiles_;
    std::function<QString()> styleName_;
};

} // namespace varnello::ui

// Paints the file list's cells the way the list's colouring rules decide:
// unchecked rows greyed, name columns bold (chapter rows not), the selection
// colours of the list and the row icons.
#pragma once

#include "filelist/columns.h"

#include <QStyledItemDelegate>

namespace varnello::ui {

class TFileIconList;

class TFileListDelegate : public QStyledItemDelegate {
public:
    TFileListDelegate(const TFileListModel& model, const TFileIconList& icons, QObject* parent = nullptr);
    TListColors Colors;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TFileListModel& model_;
    const TFileIconList& icons_;
};

// A colour value of the program (red in the low byte) as a QColor; system
// colours resolve through the palette.
QColor ToQColor(TColor c, const QPalette& palette);
bool IsDarkPalette(const QPalette& palette);

} // namespace varnello::ui

// The footer line under the file list: the totals of each column, drawn
// under that column wherever the user has moved or sized it.
#pragma once

#include "filelist/filelistops.h"

#include <QWidget>

class QTableView;

namespace varnello::ui {

class TFooterBar : public QWidget {
public:
    explicit TFooterBar(QTableView* view, QWidget* parent = nullptr);
    void SetTexts(const TFooterTexts& texts);
    const TFooterTexts& Texts() const { return texts_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTableView* view_;
    TFooterTexts texts_;
};

} // namespace varnello::ui

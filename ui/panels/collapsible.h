// A panel with a caption bar that folds its content away; the settings
// column and the metadata panel are made of these.
#pragma once

#include <QWidget>

class QToolButton;

namespace varnello::ui {

class TCollapsiblePanel : public QWidget {
    Q_OBJECT

public:
    TCollapsiblePanel(const QString& objectName, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const;
    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded);
    QWidget* Content() const { return content_; }

signals:
    void ExpandedChanged(bool expanded);

private:
    QToolButton* header_;
    QWidget* content_;
    bool expanded_ = true;
};

} // namespace varnello::ui

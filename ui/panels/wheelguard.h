// Choice controls (drop-down lists, number boxes, sliders) take the mouse
// wheel only while they have the keyboard focus. Otherwise the wheel scrolls
// the panel they sit in, so passing over a setting with the wheel never
// changes it.
#pragma once

#include <QObject>

class QWidget;

namespace varnello::ui {

class TWheelGuard : public QObject {
    Q_OBJECT

public:
    // Guards every choice control under root; call it once they are built.
    static void Install(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TWheelGuard(QObject* parent) : QObject(parent) {}
};

} // namespace varnello::ui

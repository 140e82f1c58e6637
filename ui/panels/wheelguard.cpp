/*
 * Stops wheel turns from changing combo boxes, spin boxes and sliders that lack the focus, and
 * passes each such turn to the vertical scroll bar of the nearest enclosing scroll area instead.
 * Install guards only the controls under root at the time of the call.
 */
#include "ui/panels/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace varnello::ui {

void TWheelGuard::Install(QWidget* root)
{
    auto* guard = new TWheelGuard(root);
    const auto guardOne = [guard](QWidget* w) {
        // A wheel turn over the control must not give it the focus either.
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(guard);
    };
    for (QComboBox* w : root->findChildren<QComboBox*>())
        guardOne(w);
    for (QAbstractSpinBox* w : root->findChildren<QAbstractSpinBox*>())
        guardOne(w);
    // Scroll bars are sliders too; they are skipped so they keep scrolling.
    for (QAbstractSlider* w : root->findChildren<QAbstractSlider*>())
        if (!qobject_cast<QScrollBar*>(w))
            guardOne(w);
}

bool TWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // A focused control still takes the wheel as usual.
    if (!w || w->hasFocus())
        return false;
    // The panel scrolls instead, when it can.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            QCoreApplication::sendEvent(area->verticalScrollBar(), event);
            break;
        }
    }
    // The turn is swallowed even when no scroll area encloses the control.
    return true;
}

} // namespace varnello::ui

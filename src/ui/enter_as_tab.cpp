#include "ui/enter_as_tab.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace pendolia::ui {

EnterAsTab::EnterAsTab(QWidget* window, bool tab) : QObject(window), window_(window), tab_(tab)
{
    // Application-wide, so that controls inside controls (the editor of a combo box, the
    // viewport of a list) are seen too; only events of this window's widgets are touched.
    qApp->installEventFilter(this);
}

EnterAsTab* EnterAsTab::install(QWidget* window) { return new EnterAsTab(window, true); }
EnterAsTab* EnterAsTab::installForButtons(QWidget* window) { return new EnterAsTab(window, false); }

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !window_ || widget->window() != window_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window_)
        target = widget;
    // A box that acts on Enter itself (the find box) keeps it.
    if (target->property(kKeepsEnter).toBool())
        return false;
    if (!tab_ && !qobject_cast<QPushButton*>(target))
        return false;
    if (event->type() == QEvent::KeyPress) {
        // Enter on a focused push button presses it, as on any desktop.
        if (auto* button = qobject_cast<QPushButton*>(target)) {
            if (button->isEnabled() && button->isVisible() && !key->isAutoRepeat())
                button->click();
            return true;
        }
        // The Tab stroke goes to the control that has the focus, which passes it on to the
        // window's focus chain exactly as a typed Tab would.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &tab);
    }
    return true;
}

} // namespace pendolia::ui

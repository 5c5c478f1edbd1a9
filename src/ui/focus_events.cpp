/*
 * Attaches at most one filter object per control and finds it again by its object name. The filter
 * runs a stored handler when the control gains or loses focus. A second registration replaces the
 * handler instead of adding one.
 */
#include "ui/focus_events.hpp"

#include <QFocusEvent>
#include <QWidget>

namespace pendolia::ui {

FocusEvents::FocusEvents(QWidget* control) : QObject(control)
{
    setObjectName(QStringLiteral("FocusEvents"));
    control->installEventFilter(this);
}

FocusEvents* FocusEvents::of(QWidget* control)
{
    // Only a direct child is taken, so a filter that belongs to a control nested inside this one
    // is not reused.
    if (auto* existing = control->findChild<FocusEvents*>(QStringLiteral("FocusEvents"), Qt::FindDirectChildrenOnly))
        return existing;
    return new FocusEvents(control);
}

void FocusEvents::onGotFocus(QWidget* control, std::function<void()> handler)
{
    of(control)->gotFocus_ = std::move(handler);
}

void FocusEvents::onLostFocus(QWidget* control, std::function<void()> handler)
{
    of(control)->lostFocus_ = std::move(handler);
}

bool FocusEvents::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus changes caused by switching windows or opening a popup run no handler.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    if (event->type() == QEvent::FocusIn && gotFocus_)
        gotFocus_();
    else if (event->type() == QEvent::FocusOut && lostFocus_)
        lostFocus_();
    // The event is never consumed, so the control still handles its own focus change.
    return false;
}

} // namespace pendolia::ui

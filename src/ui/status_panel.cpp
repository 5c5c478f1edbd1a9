/*
 * Implements a QLabel panel whose text is either set by callers or refreshed each second from the
 * clock, and which emits clicked on a left-button release inside it.
 */
#include "ui/status_panel.hpp"

#include <QDateTime>
#include <QMouseEvent>
#include <QTimer>

namespace pendolia::ui {

StatusPanel::StatusPanel(QString key, Style style, QWidget* parent)
    : QLabel(parent), key_(std::move(key)), style_(style)
{
    setObjectName(key_);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMargin(2);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &StatusPanel::refresh);
    setPanelStyle(style);
}

void StatusPanel::setPanelStyle(Style style)
{
    style_ = style;
    // The timer runs only for Date and Time; Text leaves the text to callers.
    if (style_ == Style::Text)
        clock_->stop();
    else
        clock_->start();
    // Refreshing at once fills a date or time panel without waiting a second for the first tick.
    refresh();
}

void StatusPanel::refresh()
{
    // The platform's short forms: the Spanish short date and hours:minutes.
    const QDateTime now = QDateTime::currentDateTime();
    if (style_ == Style::Date)
        setText(now.toString(QStringLiteral("dd/MM/yyyy")));
    else if (style_ == Style::Time)
        setText(now.toString(QStringLiteral("HH:mm")));
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Requiring the release inside the panel means a press dragged outside it does not count as a
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(this);
}

} // namespace pendolia::ui

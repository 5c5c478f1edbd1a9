/*
 * Sizes and places top-level windows from geometry kept per key in an INI file in the session's
 * data folder, fitting them to the free area of the screen. rememberGeometry restores or uses the
 * preferred size, bounds it to usableScreenSize, clamps the position, and installs a
 * GeometryKeeper that writes the geometry back under the same key whenever the window is hidden or
 * closed.
 */
#include "ui/window_geometry.hpp"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "data/session.hpp"

namespace pendolia::ui {

namespace {

// Room a window manager takes around a window: title bar and borders.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;

QString settingsFile(Session& session)
{
    return QString::fromStdString((session.dataDir() / "ventanas.ini").string());
}

// Event filter owned by the window; it only saves and always returns false, so hide and close
// proceed normally.
class GeometryKeeper : public QObject {
public:
    GeometryKeeper(QWidget* window, QString file, QString key)
        : QObject(window), window_(window), file_(std::move(file)), key_(std::move(key))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
            QSettings settings(file_, QSettings::IniFormat);
            settings.setValue(QStringLiteral("ventanas/") + key_, window_->saveGeometry());
        }
        return false;
    }

private:
    QWidget* window_;
    QString file_;
    QString key_;
};

// A child window is sized by its parent's screen; otherwise its own screen, then the primary one.
const QScreen* screenOf(const QWidget* window)
{
    if (window->parentWidget())
        return window->parentWidget()->screen();
    if (const QScreen* s = window->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

} // namespace

QSize usableScreenSize(const QWidget* window)
{
    const QScreen* screen = screenOf(window);
    // With no screen at all, a 1366x768 screen with a 40-pixel taskbar is assumed.
    if (!screen)
        return {1366 - kFrameWidth, 728 - kFrameHeight};
    const QRect free = screen->availableGeometry();
    return {free.width() - kFrameWidth, free.height() - kFrameHeight};
}

void rememberGeometry(QWidget* window, Session& session, const QString& key, QSize preferred)
{
    const QString file = settingsFile(session);
    bool restored = false;
    {
        QSettings settings(file, QSettings::IniFormat);
        const QByteArray saved = settings.value(QStringLiteral("ventanas/") + key).toByteArray();
        if (!saved.isEmpty())
            restored = window->restoreGeometry(saved);
    }
    const QSize room = usableScreenSize(window);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    QSize size = restored ? window->size() : preferred;
    // The minimum is capped by the room too, so a minimum hint bigger than the screen cannot push
    // the window past it. Preferred 1400x700 with room 1350x688 gives 1350x688.
    size = size.boundedTo(room).expandedTo(least.boundedTo(room));
    window->resize(size);
    if (const QScreen* screen = screenOf(window)) {
        const QRect free = screen->availableGeometry();
        QPoint at = window->pos();
        if (!restored)
            at = free.center() - QPoint(size.width() / 2, (size.height() + kFrameHeight) / 2);
        // std::max keeps the upper bound at least the lower one when the window is as wide as the
        // free area: right 1365, width 1350 gives -1, so x is held at the left edge.
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - size.width() - kFrameWidth)));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - size.height() - kFrameHeight)));
        window->move(at);
    }
    window->installEventFilter(new GeometryKeeper(window, file, key));
}

} // namespace pendolia::ui

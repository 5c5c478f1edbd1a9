#pragma once
// Window sizes: every window opens inside the free area of its screen (a 1366x768 screen with a
// taskbar included), can be resized, and comes back with the size and position it was left at.
// The sizes are kept in "ventanas.ini" in the data folder.
#include <QSize>
#include <QString>

class QWidget;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

// Gives `window` its remembered geometry (else `preferred`, centred on its parent's screen),
// shrunk and moved so that it lies inside the screen's free area with its frame; the geometry is
// saved again whenever the window is hidden or closed.
void rememberGeometry(QWidget* window, Session& session, const QString& key, QSize preferred);

// The free area of the screen `window` is (or will be) shown on, less a title bar and frame.
QSize usableScreenSize(const QWidget* window);

} // namespace pendolia::ui

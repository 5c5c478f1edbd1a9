#pragma once
// Enter works as Tab in a window: the window sees every key press before its controls, swallows
// Enter/Return and moves the focus to the next control of its focus order, as Tab would. Enter on
// a focused push button presses the button instead; a control whose property kKeepsEnter is true
// (a find box) gets Enter itself.
#include <QObject>
#include <QPointer>

class QWidget;

namespace pendolia::ui {

inline constexpr const char* kKeepsEnter = "pendoliaKeepsEnter";

class EnterAsTab : public QObject {
    Q_OBJECT
public:
    // Guards `window` and every control inside it (including controls added later); the filter
    // lives as long as the window.
    static EnterAsTab* install(QWidget* window);
    // Only the part for buttons: Enter on a focused push button presses it; elsewhere Enter is
    // left to the controls (windows whose boxes do not move on with Enter).
    static EnterAsTab* installForButtons(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EnterAsTab(QWidget* window, bool tab);
    QPointer<QWidget> window_;
    bool tab_ = true;
};

} // namespace pendolia::ui

#pragma once
// "Got focus" and "lost focus" handlers of a control, as the operator moves between controls.
// Focus changes caused by the window itself being activated or left (another program, a message
// box, a menu) are not reported, as the controls' handlers only care about moving between fields.
#include <functional>

#include <QObject>

class QWidget;

namespace pendolia::ui {

class FocusEvents : public QObject {
    Q_OBJECT
public:
    static void onGotFocus(QWidget* control, std::function<void()> handler);
    static void onLostFocus(QWidget* control, std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusEvents(QWidget* control);
    static FocusEvents* of(QWidget* control);
    std::function<void()> gotFocus_;
    std::function<void()> lostFocus_;
};

} // namespace pendolia::ui

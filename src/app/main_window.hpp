#pragma once
// The main window `Panta`: the menu that opens the working windows, and the status bar with the
// date/time switch. The only window that is not modal; closing it ends the program.
#include <QMainWindow>

namespace pendolia {
class Session;
}

namespace pendolia::ui {
class StatusPanel;
class WorkRunner;
} // namespace pendolia::ui

namespace pendolia::app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Session& session, QWidget* parent = nullptr);

    bool dateTimeSwitch() const { return dateTimeSwitch_; }
    // True while the demo federation is written on the worker thread.
    bool working() const;

public slots:
    // Each working window is modal and built afresh every time it is shown.
    void openConfiguration();
    void openGrupoC();
    void openGrupoD();
    // On a fresh install (no conditions stored): offers "Configuración" or the demo federation,
    // which is written on the worker thread with the menu off meanwhile. True when there was
    // something to offer.
    bool offerFirstSteps();

private:
    void panelClicked(ui::StatusPanel* panel);
    void installDemo();

    Session& session_;
    ui::StatusPanel* texto_ = nullptr;
    ui::StatusPanel* dia_ = nullptr;
    ui::StatusPanel* hora_ = nullptr;
    ui::WorkRunner* runner_ = nullptr;
    QWidget* noticeRow_ = nullptr; // in the status bar while work runs
    bool dateTimeSwitch_ = false;
};

} // namespace pendolia::app

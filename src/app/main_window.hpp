#pragma once
// The main window `Panta`: the menu that opens the working windows, and the status bar with the
// date/time switch. The only window that is not modal; closing it ends the program.
#include <QMainWindow>

namespace pendolia {
class Session;
}

namespace pendolia::ui {
class StatusPanel;
}

namespace pendolia::app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Session& session, QWidget* parent = nullptr);

    bool dateTimeSwitch() const { return dateTimeSwitch_; }

public slots:
    // Each working window is modal and built afresh every time it is shown.
    void openConfiguration();
    void openGrupoC();
    void openGrupoD();
    // On a fresh install (no conditions stored): offers "Configuración" or the demo federation.
    // True when there was something to offer.
    bool offerFirstSteps();

private:
    void panelClicked(ui::StatusPanel* panel);

    Session& session_;
    ui::StatusPanel* texto_ = nullptr;
    ui::StatusPanel* dia_ = nullptr;
    ui::StatusPanel* hora_ = nullptr;
    bool dateTimeSwitch_ = false;
};

} // namespace pendolia::app

/*
 * Builds the main window: the maintenance menu and two top-level entries open modal working
 * windows, the centre shows the federation name, and the status bar holds three clickable panels
 * plus a notice row that only appears while work runs. The notice row belongs to a WorkRunner that
 * writes the demo federation on a worker; installDemo turns the menu off and shows the row first,
 * and its finish callback undoes both in reverse order. offerFirstSteps is the only path to
 * installDemo, and only when no conditions are stored. The window's size and place are remembered
 * under the key "Panta".
 */
#include "app/main_window.hpp"

#include <exception>
#include <memory>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <QApplication>

#include "common/progress.hpp"
#include "data/session.hpp"
#include "demo/demo_federation.hpp"
#include "ui/dialogs.hpp"
#include "ui/window_geometry.hpp"
#include "ui/config_window.hpp"
#include "ui/grupo_c_window.hpp"
#include "ui/grupo_d_window.hpp"
#include "ui/status_panel.hpp"
#include "ui/work_runner.hpp"

namespace pendolia::app {

using ui::StatusPanel;

// Each object name gives its item a fixed name that findChild lookups can use.
MainWindow::MainWindow(Session& session, QWidget* parent) : QMainWindow(parent), session_(session)
{
    setObjectName(QStringLiteral("Panta"));
    setWindowTitle(QStringLiteral("Programa para las Pendolia"));

    QMenu* mante = menuBar()->addMenu(QStringLiteral("1 Mantenimiento"));
    mante->setObjectName(QStringLiteral("mante"));
    QAction* conf = mante->addAction(QStringLiteral("Configuracion"));
    conf->setObjectName(QStringLiteral("Conf"));
    QAction* imp = mante->addAction(QStringLiteral("Importar"));
    imp->setObjectName(QStringLiteral("Imp"));
    QAction* sp = mante->addSeparator();
    sp->setObjectName(QStringLiteral("sp"));
    QAction* sal = mante->addAction(QStringLiteral("salir"));
    sal->setObjectName(QStringLiteral("sal"));
    // Top-level entries without a menu of their own: choosing them opens the window.
    QAction* grupoc = menuBar()->addAction(QStringLiteral("2 Grupo C"));
    grupoc->setObjectName(QStringLiteral("grupoc"));
    QAction* grupd = menuBar()->addAction(QStringLiteral("3 GrupoD"));
    grupd->setObjectName(QStringLiteral("grupd"));

    connect(conf, &QAction::triggered, this, &MainWindow::openConfiguration);
    connect(sal, &QAction::triggered, this, &QWidget::close);
    connect(grupoc, &QAction::triggered, this, &MainWindow::openGrupoC);
    connect(grupd, &QAction::triggered, this, &MainWindow::openGrupoD);
    // "Importar" does nothing.

    auto* title = new QLabel(this);
    title->setAlignment(Qt::AlignCenter);
    title->setTextFormat(Qt::PlainText);
    // Starts from the default ExtraSettings name, so the caption still shows something when
    // loading the settings throws.
    std::string federation = ExtraSettings{}.federacion;
    try {
        federation = session_.settings().loadExtra().federacion;
    } catch (const std::exception&) {
        // Only a caption; the configuration window reports a damaged settings database.
    }
    title->setText(QString::fromStdString(federation));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    // A disabled label draws in the greyed palette and takes no input; it is only a caption.
    title->setEnabled(false);
    setCentralWidget(title);

    // "texto" takes the stretch of the left side, while "dia" and "hora" are permanent widgets
    // kept at the right end.
    texto_ = new StatusPanel(QStringLiteral("texto"), StatusPanel::Style::Text, this);
    texto_->setText(QStringLiteral("Programa para las Pendolia"));
    dia_ = new StatusPanel(QStringLiteral("dia"), StatusPanel::Style::Date, this);
    hora_ = new StatusPanel(QStringLiteral("hora"), StatusPanel::Style::Time, this);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(texto_, 1);
    statusBar()->addPermanentWidget(dia_);
    statusBar()->addPermanentWidget(hora_);
    // All three panels report to the one slot, which tells them apart by key.
    for (StatusPanel* p : {texto_, dia_, hora_})
        connect(p, &StatusPanel::clicked, this, &MainWindow::panelClicked);
    // The runner's notice layout is moved into noticeRow_, which sits in the status bar with
    // stretch 2 and stays hidden until installDemo shows it.
    runner_ = new ui::WorkRunner(this, QStringLiteral("Detiene la carga; lo ya grabado queda como estaba"));
    noticeRow_ = new QWidget(this);
    runner_->noticeRow()->setContentsMargins(0, 0, 0, 0);
    noticeRow_->setLayout(runner_->noticeRow());
    noticeRow_->setVisible(false);
    statusBar()->addWidget(noticeRow_, 2);
    // 800×560 is the size used when no geometry has been stored yet for "Panta".
    ui::rememberGeometry(this, session_, QStringLiteral("Panta"), QSize(800, 560));
}

// Returns false without asking when conditions are already stored, or when loading them throws.
bool MainWindow::offerFirstSteps()
{
    try {
        if (session_.settings().loadConditions())
            return false;
    } catch (const std::exception&) {
        return false; // the configuration window tells what is wrong with the settings
    }
    const int choice = ui::askChoice(
        this, QStringLiteral("Bienvenido"),
        QStringLiteral("Todavía no hay condiciones grabadas.\n\n"
                       "Abra \"Configuración\" para escribir las de su federación, o cargue la federación de "
                       "demostración para probar el programa."),
        {QStringLiteral("Abrir &Configuración"), QStringLiteral("Cargar la &demostración"), QStringLiteral("&Más tarde")});
    // The answer index follows the order of the buttons: 0 opens Configuración, 1 loads the demo,
    // and 2 ("Más tarde") does nothing but still returns true.
    if (choice == 0) {
        openConfiguration();
    } else if (choice == 1) {
        installDemo();
    }
    return true;
}

bool MainWindow::working() const { return runner_->running(); }

// The demo goes into the folder "demo" under the data folder. failure is shared by the worker
// lambda and the finish lambda, so an exception thrown on the worker is stored and reported
// afterwards instead of escaping its thread.
void MainWindow::installDemo()
{
    const std::filesystem::path folder = session_.dataDir() / "demo";
    auto failure = std::make_shared<std::exception_ptr>();
    // Each setOverrideCursor must be balanced by one restoreOverrideCursor; the finish callback
    // does that exactly once.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Nothing opens a window on the settings while the worker writes them.
    menuBar()->setEnabled(false);
    texto_->setVisible(false);
    noticeRow_->setVisible(true);
    // The worker captures only the Session pointer and the folder, not the window.
    Session* session = &session_;
    runner_->start(
        QStringLiteral("Cargando la demostración... "),
        [session, folder, failure] {
            // catch (...) holds every exception, so the finish callback always runs with failure
            // either empty or set.
            try {
                reportProgress("Escribiendo " + folder.string());
                installDemoFederation(session->settings(), folder);
            } catch (...) {
                *failure = std::current_exception();
            }
        },
        [this, folder, failure] {
            // Undoes the preparation above: the notice row is hidden, the text panel comes back
            // and the menu is enabled again.
            runner_->hideNotice();
            noticeRow_->setVisible(false);
            texto_->setVisible(true);
            menuBar()->setEnabled(true);
            QApplication::restoreOverrideCursor();
            // When showWorkFailure returns true, the success message is skipped.
            if (ui::showWorkFailure(this, QStringLiteral("No se pudo cargar la federación de demostración"),
                                    *failure))
                return;
            // Reached only when no failure was reported.
            ui::showMessage(
                this, QStringLiteral("Aviso"),
                QStringLiteral("Federación de demostración cargada en %1.\nYa puede usar \"2 Grupo C\" y \"3 GrupoD\".")
                    .arg(QString::fromStdString(folder.string())));
        });
}

// With the switch off, a click on "dia" turns it on and shows the date; a second click on "dia"
// turns it off and shows the time. A click on "hora" while the switch is off also turns it on, yet
// shows the time.
void MainWindow::panelClicked(StatusPanel* panel)
{
    // Every click inverts the switch; only a click on "dia" that turns it on shows the date.
    dateTimeSwitch_ = !dateTimeSwitch_;
    if (panel->key() == QLatin1String("dia") && dateTimeSwitch_)
        dia_->setPanelStyle(StatusPanel::Style::Date);
    else
        dia_->setPanelStyle(StatusPanel::Style::Time);
}

void MainWindow::openConfiguration()
{
    // The window is built on the stack; exec blocks until it closes, and it is destroyed when the
    // slot returns.
    ui::ConfigWindow window(session_, this);
    window.exec();
}

void MainWindow::openGrupoC()
{
    ui::GrupoCWindow window(session_, this);
    window.exec();
}

void MainWindow::openGrupoD()
{
    ui::GrupoDWindow window(session_, this);
    window.exec();
}

} // namespace pendolia::app

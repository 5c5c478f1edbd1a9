/*
 * Drives every window through a fixed sequence and saves a PNG of each state into a folder, for
 * use as screenshots. Dialog hooks replace the message boxes: they print title and text to stderr
 * and answer No, or the last choice, so nothing waits for a person. Tour lets events settle before
 * each grab; for work that runs on a worker it holds the worker at a named progress stage through
 * the step hook, so the picture catches the progress row. The sequence is main window,
 * configuration, Grupo D (build, outputs, the other categories, classification), then Grupo C,
 * which is fed the first ring of the Grupo D ranking. The exit code is 1 if any picture failed to
 * save.
 */
#include "app/screen_tour.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include "app/main_window.hpp"
#include "common/progress.hpp"
#include "data/session.hpp"
#include "ui/classification_window.hpp"
#include "ui/config_window.hpp"
#include "ui/dialogs.hpp"
#include "ui/grupo_c_window.hpp"
#include "ui/grupo_d_window.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"

namespace pendolia::app {

namespace {

class Tour {
public:
    explicit Tour(QString folder) : folder_(std::move(folder)) {}

    // Five rounds of event processing, each followed by a 60 ms wait (about 300 ms in all), so
    // that layouts, repaints and zero-delay timers run before the grab.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QEventLoop loop;
            QTimer::singleShot(60, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // Without settling only the layout is activated, so sizes are correct even though pending
    // events have not run.
    void shoot(QWidget* w, const QString& name, bool settleFirst = true)
    {
        if (settleFirst)
            settle();
        else if (w->layout())
            w->layout()->activate();
        const QString file = QDir(folder_).filePath(name + QStringLiteral(".png"));
        // A failed save does not stop the tour; it only makes runScreenTour return 1.
        if (!w->grab().save(file)) {
            std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(file));
            ok_ = false;
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(file));
        }
    }

    // Returns at once when no build is running; otherwise it runs a local loop until the window
    // emits buildFinished.
    template <class Window>
    void waitBuild(Window& w)
    {
        if (!w.busy())
            return;
        QEventLoop loop;
        QObject::connect(&w, &Window::buildFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Starts work with `start` and holds it at its first step whose stage begins with `stage`
    // while `w` is pictured as `name`, so that the picture shows the notice row as long work
    // shows it; then lets the work go and waits until `working` says it has ended.
    void shootWhileHeld(QWidget* w, std::string_view stage, const QString& name, const std::function<void()>& start,
                        const std::function<bool()>& working)
    {
        // reached and shot are atomics shared by the step hook and the loops below; the hook
        // blocks the step that matches until the picture has been taken.
        std::atomic<bool> reached{false}, shot{false};
        ui::setWorkStepHook([&](const ProgressStep& step) {
            // The stage is matched as a prefix, and only the first match is held: "Clasificando
            // las palomas" also matches a step named "Clasificando las palomas 3/10".
            if (reached || step.stage.substr(0, stage.size()) != stage)
                return;
            reached = true;
            while (!shot)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        start();
        QElapsedTimer waited;
        waited.start();
        // Waits at most 10 s for the stage, and stops early when the work has ended, so a stage
        // that is never reached still yields a picture rather than a hang.
        while (!reached && working() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        shoot(w, name);
        // Releases the held step, then waits up to 30 s for the work to end before removing the
        // hook.
        shot = true;
        waited.restart();
        while (working() && waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ui::setWorkStepHook({});
    }

    bool ok() const { return ok_; }

private:
    QString folder_;
    bool ok_ = true;
};

// Returns null when no push button has that name.
QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromUtf8(name)); }

} // namespace

int runScreenTour(Session& session, const QString& folder)
{
    QDir().mkpath(folder);
    // yesNo always answers No, and choice always takes the last answer: with three buttons it
    // returns index 2.
    ui::DialogHooks hooks;
    hooks.message = [](const QString& title, const QString& text, ui::MessageIcon) {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
    };
    hooks.yesNo = [](const QString& title, const QString& text) {
        std::fprintf(stderr, "[%s] %s -> No\n", qPrintable(title), qPrintable(text));
        return false;
    };
    hooks.choice = [](const QString& title, const QString& text, const QStringList& answers) {
        std::fprintf(stderr, "[%s] %s -> %s\n", qPrintable(title), qPrintable(text), qPrintable(answers.last()));
        return static_cast<int>(answers.size()) - 1;
    };
    ui::setDialogHooks(hooks);
    Tour tour(folder);

    MainWindow main(session);
    main.show();
    tour.shoot(&main, QStringLiteral("1-panta"));

    {
        ui::ConfigWindow w(session, &main);
        w.show();
        tour.shoot(&w, QStringLiteral("2-tconfig"));
        w.findChild<QTabWidget*>(QStringLiteral("paginas"))->setCurrentIndex(1);
        tour.shoot(&w, QStringLiteral("3-tconfig-ajustes"));
        // A refused value: its box is marked and nothing is saved.
        w.findChild<QTabWidget*>(QStringLiteral("paginas"))->setCurrentIndex(0);
        button(&w, "Command1")->click();
        w.box(7)->setText(QStringLiteral("12abc"));
        button(&w, "Command2")->click();
        tour.shoot(&w, QStringLiteral("3a-tconfig-rechazo"));
    }

    // The first ranking's ring from column 1, later typed into Grupo C; it stays empty when that
    // ranking has no rows.
    std::string ring;
    {
        ui::GrupoDWindow w(session, &main);
        w.show();
        // Category D is pictured before category A (Option1) is chosen and built.
        w.findChild<QRadioButton*>(QStringLiteral("Option4"))->click();
        tour.shoot(&w, QStringLiteral("4-grupod-categoria-d"));
        w.findChild<QRadioButton*>(QStringLiteral("Option1"))->click();
        // The build is held at one of its steps while the picture is taken, so that the progress
        // row shows what a long build shows.
        tour.shootWhileHeld(
            &w, "Clasificando las palomas", QStringLiteral("5-grupod-elaborando"),
            [&w] { button(&w, "Command3")->click(); }, [&w] { return w.working(); });
        tour.waitBuild(w);
        auto* list = w.findChild<QTreeView*>(QStringLiteral("ListView1"));
        // Row 2 is selected only when the ranking has at least three rows.
        if (w.ranking()->rows() > 2)
            ui::selectRow(list, 2);
        tour.shoot(&w, QStringLiteral("6-grupod-ranking"));
        button(&w, "Command4")->click();
        tour.shoot(&w, QStringLiteral("7-grupod-documento"));
        {
            // The list written, and the message that names the full path, in a real message box.
            ui::DialogHooks answering = hooks;
            answering.message = nullptr;
            answering.yesNo = [](const QString&, const QString&) { return true; }; // replace an earlier list
            ui::setDialogHooks(answering);
            // The list is written by the window's worker: the message box comes when it is done.
            QTimer poll;
            poll.setInterval(20);
            // Every 20 ms the poll checks for a modal QMessageBox, pictures it and closes it with
            // done(0).
            QObject::connect(&poll, &QTimer::timeout, [&tour, &poll] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    poll.stop();
                    tour.shoot(box, QStringLiteral("7c-grupod-grabado"));
                    box->done(0);
                }
            });
            poll.start();
            w.box(8)->setText(QString::fromStdString((session.dataDir() / "listas").string()));
            button(&w, "Command5")->click();
            QElapsedTimer waited;
            waited.start();
            // Waits up to 30 s for the worker, then settles so the poll can catch the box before
            // it is stopped and the plain hooks are restored.
            while (w.working() && waited.elapsed() < 30000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            tour.settle();
            poll.stop();
            ui::setDialogHooks(hooks);
        }
        {
            // The ranking exported as a workbook: the window answers while it is written.
            ui::DialogHooks saving = hooks;
            const QString workbook =
                QString::fromStdString((session.dataDir() / "clasificacion-grupo-d.xlsx").string());
            // The save dialog is skipped: every request for a file name gets the fixed workbook
            // path in the data folder.
            saving.saveFile = [workbook](const QString&, const QString&) { return workbook; };
            ui::setDialogHooks(saving);
            tour.shootWhileHeld(
                &w, "Preparando la lista", QStringLiteral("7d-grupod-exportando"),
                [&w] { w.findChild<QAction*>(QStringLiteral("ExportarClasificacion"))->trigger(); },
                [&w] { return w.working(); });
            tour.shoot(&w, QStringLiteral("7e-grupod-exportado"));
            ui::setDialogHooks(hooks);
        }
        // The print preview of the certificate, as if a printer were installed.
        ui::setPrinterAvailableOverride(true);
        ui::setPreviewHook([&tour](QPrintPreviewDialog& preview) {
            preview.show();
            tour.shoot(&preview, QStringLiteral("7a-grupod-vista-previa"));
        });
        button(&w, "Command2")->click();
        ui::setPreviewHook({});
        ui::setPrinterAvailableOverride(std::nullopt);
        if (w.ranking()->rows() > 0)
            ring = w.ranking()->cell(0, 1);
        // Options 2 to 5 build categories B to E: for option 2, 'A' + 2 - 1 gives 'B'. Only
        // category D (option 4) is pictured.
        for (int option = 2; option <= 5; ++option) {
            w.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(option))->click();
            button(&w, "Command3")->click();
            tour.waitBuild(w);
            std::fprintf(stderr, "Categoria %c: %d palomas\n", 'A' + option - 1, w.ranking()->rows());
            if (option == 4)
                tour.shoot(&w, QStringLiteral("7b-grupod-ranking-d"));
        }
        // A selectedRow of -1 means nothing is selected, so the first ranking row is used.
        if (w.history()->rows() > 0) {
            const int pigeon = ui::selectedRow(w.rankingView());
            ui::ClassificationWindow c(session, w.history()->cell(0, 0), &w,
                                       w.ranking()->cell(pigeon < 0 ? 0 : pigeon, 1));
            c.show();
            tour.shoot(&c, QStringLiteral("8-clasifg"));
            button(&c, "Command4")->click();
            tour.shoot(&c, QStringLiteral("9-clasifg-documento"));
            // The trailing "/" marks the text as a folder.
            c.box(12)->setText(QString::fromStdString((session.dataDir() / "clasificaciones").string() + "/"));
            tour.shootWhileHeld(
                &c, "Grabando el documento", QStringLiteral("9a-clasifg-grabando"),
                [&c] { button(&c, "Command5")->click(); }, [&c] { return c.working(); });
            tour.shoot(&c, QStringLiteral("9c-clasifg-grabado"));
        }
        // Another category after the build: the lists are cleared and the outputs disabled.
        w.findChild<QRadioButton*>(QStringLiteral("Option3"))->click();
        tour.shoot(&w, QStringLiteral("9b-grupod-otra-categoria"));
    }

    {
        ui::GrupoCWindow w(session, &main);
        w.show();
        tour.shoot(&w, QStringLiteral("10-grupoc"));
        w.box(15)->setText(QString::fromStdString(ring));
        button(&w, "Command3")->click();
        tour.waitBuild(w);
        tour.shoot(&w, QStringLiteral("11-grupoc-empezar"));
        button(&w, "Command4")->click();
        tour.shoot(&w, QStringLiteral("12-grupoc-documento"));
        w.box(16)->setText(QString::fromStdString((session.dataDir() / "certificados").string() + "/"));
        tour.shootWhileHeld(
            &w, "Grabando el certificado", QStringLiteral("12a-grupoc-grabando"),
            [&w] { button(&w, "Command7")->click(); }, [&w] { return w.working(); });
        tour.shoot(&w, QStringLiteral("12b-grupoc-grabado"));
        // The other sex after the build: the row and history are cleared.
        w.findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(1);
        tour.shoot(&w, QStringLiteral("13-grupoc-otro-sexo"));
    }
    // Clears the hooks so dialogs after the tour behave normally again.
    ui::setDialogHooks({});
    return tour.ok() ? 0 : 1;
}

} // namespace pendolia::app

/*
 * Base of the Grupo C and Grupo D dialogs: it makes their widgets (buttons, "TextN" boxes, the two
 * lists, the "Ruta" frame, the export menu), runs their long work on a WorkRunner and guards
 * closing while that work is on. runWork sets busy_, the busy cursor and disabled controls, then
 * starts the runner, whose end calls the caller's done and then emits workFinished. Most done
 * callbacks call controlsBack and endBusy, so busy_ ends only on the window's thread.
 * makeNoticeRow must come before any work, and makeLists before anything that reads the lists,
 * because those members are used without checks. clearLists and buildStillCurrent tie every output
 * to the build recorded in shownBuild_.
 */
#include "ui/group_window.hpp"

#include <stdexcept>
#include <string>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include "classification/classification_source.hpp"
#include "common/patterns.hpp"
#include "data/session.hpp"
#include "explain/explanation.hpp"
#include "ui/classification_window.hpp"
#include "ui/dialogs.hpp"
#include "ui/explain_dialog.hpp"
#include "ui/list_tools.hpp"
#include "ui/window_geometry.hpp"

namespace pendolia::ui {

GroupWindow::GroupWindow(Session& session, const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    setSizeGripEnabled(true);
}

GroupWindow::~GroupWindow()
{
    // The work may still use the window's lists: it stops before they go.
    delete runner_;
    runner_ = nullptr;
    if (busy_)
        endBusy();
}

// The parent defaults to the window itself. Default and autoDefault are turned off so that Enter
// in a box never presses a button behind the operator's back.
QPushButton* GroupWindow::makeButton(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent ? parent : this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The box is recorded in boxes_ so that box(n) can find it later; for example, n = 15 gives the
// object name "Text15". Duplicate numbers are not checked, and box() returns the first box made
// with that number.
QLineEdit* GroupWindow::makeBox(int n, int width, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QStringLiteral("Text%1").arg(n));
    b->setFixedWidth(width);
    boxes_.push_back(b);
    return b;
}

// A linear search by object name over the boxes makeBox made. A number that was never made throws,
// so box(99) throws out_of_range with "no box Text99".
QLineEdit* GroupWindow::box(int n) const
{
    const QString name = QStringLiteral("Text%1").arg(n);
    for (QLineEdit* b : boxes_)
        if (b->objectName() == name)
            return b;
    throw std::out_of_range("no box " + name.toStdString());
}

// Taking away focus also takes the boxes out of the Tab chain. The window-coloured background
// marks them as fixed while they still show the stored values.
void GroupWindow::showStoredOnly(std::initializer_list<QLineEdit*> boxes)
{
    for (QLineEdit* b : boxes) {
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QStringLiteral("Condición grabada; se cambia en \"Configuración\"."));
        b->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    }
}

// This creates runner_. runWork, cancelWork, endBusy and the progress accessors all use runner_
// without checking it, so this must run first; only working() checks for null.
QHBoxLayout* GroupWindow::makeNoticeRow()
{
    runner_ = new WorkRunner(
        this, QStringLiteral("Detiene el cálculo; las tablas y la lista anteriores quedan como estaban"));
    return runner_->noticeRow();
}

// Both models are children of the window, so Qt deletes them with it. Views and models must exist
// before makeExportButton's actions, clearLists, controlsBack or any build touch them.
void GroupWindow::makeLists(std::vector<ListColumn> rankingColumns, std::vector<ListColumn> historyColumns)
{
    rankingModel_ = new TextTableModel(std::move(rankingColumns), this);
    rankingView_ = makeListView(rankingModel_, QStringLiteral("ListView1"), this);
    historyModel_ = new TextTableModel(std::move(historyColumns), this);
    historyView_ = makeListView(historyModel_, QStringLiteral("ListView2"), this);
    rankingView_->setMinimumHeight(60);
    historyView_->setMinimumHeight(60);
}

// The box stretches (stretch 1, no maximum width) while the two buttons keep their size. The frame
// starts hidden; the subclass shows it when a file is to be written.
QGroupBox* GroupWindow::makeRoutePrompt(const QString& frameName, int boxNumber, int acceptNumber, int cancelNumber)
{
    routeFrame_ = new QGroupBox(QStringLiteral("Ruta"), this);
    routeFrame_->setObjectName(frameName);
    auto* row = new QHBoxLayout(routeFrame_);
    row->setContentsMargins(6, 2, 6, 2);
    routeBox_ = makeBox(boxNumber, 240, routeFrame_);
    routeBox_->setMinimumWidth(200);
    routeBox_->setMaximumWidth(QWIDGETSIZE_MAX);
    routeAccept_ = makeButton(QStringLiteral("&Aceptar"), QStringLiteral("Command%1").arg(acceptNumber), routeFrame_);
    routeCancel_ = makeButton(QStringLiteral("Ca&ncelar"), QStringLiteral("Command%1").arg(cancelNumber), routeFrame_);
    row->addWidget(routeBox_, 1);
    row->addWidget(routeAccept_);
    row->addWidget(routeCancel_);
    routeFrame_->setVisible(false);
    return routeFrame_;
}

// The history action takes the ring from column 1 of the selected ranking row, or of row 0 when
// nothing is selected. For example, ring " ES123 " gives the title and the file name "Historial
// ES123".
QPushButton* GroupWindow::makeExportButton(const QString& name)
{
    exportButton_ = makeButton(QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
    exportButton_->setToolTip(QStringLiteral("Guarda la clasificación o el historial como hoja de cálculo (.xlsx) o CSV"));
    auto* menu = new QMenu(exportButton_);
    QAction* ranking = menu->addAction(QStringLiteral("&Clasificación..."));
    ranking->setObjectName(QStringLiteral("ExportarClasificacion"));
    QAction* history = menu->addAction(QStringLiteral("&Historial de la paloma..."));
    history->setObjectName(QStringLiteral("ExportarHistorial"));
    connect(ranking, &QAction::triggered, this,
            [this, name] { exportList(this, session_, rankingView_, windowTitle(), name, {}, fileWork()); });
    connect(history, &QAction::triggered, this, [this] {
        const int r = selectedRow(rankingView_);
        const QString ring = QString::fromStdString(rankingModel_->cell(r < 0 ? 0 : r, 1)).trimmed();
        exportList(this, session_, historyView_, QStringLiteral("Historial %1").arg(ring),
                   QStringLiteral("Historial %1").arg(ring), {}, fileWork());
    });
    exportButton_->setMenu(menu);
    return exportButton_;
}

void GroupWindow::placeWindow(const QString& key, QSize preferred) { rememberGeometry(this, session_, key, preferred); }

void GroupWindow::runBuild(std::function<void()> job, std::function<void()> done)
{
    runWork(QStringLiteral("Elaborando Tabla , Espere por Favor. "), std::move(job), std::move(done));
}

// busy_ and the cursor are set before the job starts, so closing the window already has to ask.
// repaint() draws the disabled controls and the notice at once, without waiting for the event
// loop. In the wrapper, done runs before workFinished, so anyone waiting on the signal sees the
// state done left behind.
void GroupWindow::runWork(const QString& notice, std::function<void()> job, std::function<void()> done)
{
    busy_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    setControlsEnabled(false);
    runner_->start(notice, std::move(job), [this, done = std::move(done)] {
        done();
        emit workFinished();
    });
    repaint();
}

// Outcome is shared because the job and done run on different threads at different times. The job
// catches every exception so that it reaches done in error. Controls and busy come back before any
// message, and `written` runs only when showWorkFailure reports no failure.
void GroupWindow::writeOnWorker(const QString& notice, const QString& failure, std::function<WrittenFile()> write,
                                std::function<void(const WrittenFile&)> written)
{
    struct Outcome {
        WrittenFile file;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    runWork(
        notice,
        [outcome, write = std::move(write)] {
            try {
                outcome->file = write();
            } catch (...) {
                outcome->error = std::current_exception();
            }
        },
        [this, outcome, failure, written = std::move(written)] {
            controlsBack();
            endBusy();
            if (showWorkFailure(this, failure, outcome->error))
                return; // the frame stays open for another folder
            written(outcome->file);
        });
}

// Unlike runWork, the end is ordered as controls back, then not busy, then the caller's done. Any
// message that done shows therefore finds the window usable.
WindowWork GroupWindow::fileWork()
{
    return {this, [this](const QString& notice, std::function<void()> job, std::function<void()> done) {
                runWork(notice, std::move(job), [this, done = std::move(done)] {
                    controlsBack();
                    endBusy();
                    done();
                });
            }};
}

void GroupWindow::cancelWork()
{
    runner_->cancel();
}

// When busy but the worker has already ended, its done has not yet run, so the close is refused
// without asking. After stopAndFinish, busy_ tells whether that done has run and released the
// window.
bool GroupWindow::stopWorkToClose()
{
    if (!working())
        return !busy_; // a ranking being put on screen: a moment, not a question
    if (!askYesNo(this, QStringLiteral("Atención"),
                  QStringLiteral("¿Cancelar el cálculo en curso? Las tablas y la lista anteriores quedan como "
                                 "estaban.")))
        return false;
    // The work may have ended while the question was up.
    runner_->stopAndFinish();
    return !busy_;
}

// Outputs come back only when a build is on record and its ranking has at least one row.
void GroupWindow::controlsBack()
{
    setControlsEnabled(true);
    updateStartButton();
    setOutputsEnabled(shownBuild_.has_value() && rankingModel_->rows() > 0);
}

// restoreOverrideCursor undoes the setOverrideCursor of runWork. Qt stacks override cursors, so
// the two calls must pair one to one.
void GroupWindow::endBusy()
{
    runner_->hideNotice();
    QApplication::restoreOverrideCursor();
    busy_ = false;
}

// With signals blocked, clearing the model cannot set off the selection handler that would fetch a
// history. Swapping with empty vectors gives the memory back, which clear() alone would keep. The
// route frame is hidden only if this window made one.
void GroupWindow::clearLists()
{
    {
        // Emptying the ranking must not fetch a history on the way.
        const QSignalBlocker quiet(rankingView_->selectionModel());
        rankingModel_->clear();
    }
    historyModel_->clear();
    historyModel_->setProperty("ring", QString());
    // Let go, not only emptied: a national ranking is large.
    std::vector<scoring::RankingRow>().swap(ranking_);
    std::vector<scoring::HistoryRow>().swap(history_);
    shownBuild_.reset();
    setOutputsEnabled(false);
    if (routeFrame_)
        routeFrame_->setVisible(false);
}

// A window with no shownBuild_ always fails the test, so its lists are cleared and the warning is
// shown. A record that cannot be read shows the failure and returns false, but leaves the lists as
// they are.
bool GroupWindow::buildStillCurrent()
{
    std::optional<BuildRecord> now;
    try {
        now = session_.work().buildRecord();
    } catch (const std::exception& e) {
        showFailure(this, QStringLiteral("No se pudo leer el registro de la elaboración"), e);
        return false;
    }
    if (shownBuild_ && now == shownBuild_)
        return true;
    // Another program (or window) has rebuilt the work tables since this window's build.
    clearLists();
    showMessage(this, QStringLiteral("Aviso"),
                QStringLiteral("Las tablas de trabajo han cambiado desde la última elaboración de esta ventana (") +
                    qtext(now ? "ahora son del " + describeBuild(*now) : std::string("ya no hay ninguna elaboración")) +
                    QStringLiteral("). Pulse \"Empezar\" para elaborarlas de nuevo."),
                MessageIcon::Warning);
    return false;
}

// The race code comes from column 0 of the selected history row, or of row 0. Every code in the
// history is passed along so that one scan fills the cache. raceSources_ is made once and then
// shared by every later load. Only a cancel stops the window from opening; it opens modal and
// blocks until closed.
void GroupWindow::openClassification()
{
    if (historyModel_->rows() == 0 || busy_)
        return;
    if (!buildStillCurrent())
        return;
    int r = selectedRow(historyView_);
    if (r < 0)
        r = 0;
    const std::string code = historyModel_->cell(r, 0);
    if (!askYesNo(this, QStringLiteral("Atención"),
                  QStringLiteral("La Clasificacion  ") + qtext(code) + QStringLiteral(" esta lista ,?Desea Verla?")))
        return;
    // The pigeon whose history opened the race is shown selected there.
    const int pigeon = selectedRow(rankingView_);
    const std::string ring = rankingModel_->cell(pigeon < 0 ? 0 : pigeon, 1);
    // The race is read on the worker thread; the window opens once it is read. The other races of
    // the history come from the same scan, so that opening them next reads nothing.
    std::vector<std::string> alsoRead;
    for (int h = 0; h < historyModel_->rows(); ++h)
        alsoRead.push_back(historyModel_->cell(h, 0));
    if (!raceSources_)
        raceSources_ = sessionRaceSourceCache(session_);
    auto load = std::make_shared<ClassificationLoad>();
    Session* session = &session_;
    runWork(
        QStringLiteral("Leyendo el concurso, espere por favor. "),
        [load, session, code, cache = raceSources_, alsoRead = std::move(alsoRead)] {
            *load = loadClassification(*session, code, cache.get(), alsoRead);
        },
        [this, load, ring] {
            controlsBack();
            endBusy();
            if (isCancel(load->error))
                return;
            ClassificationWindow window(session_, std::move(*load), this, ring);
            window.exec();
        });
}

// A blank ring is refused before any work starts. A failure is shown with the ring; otherwise the
// explanation moves into a modal dialog.
void GroupWindow::showExplanation(const explain::ExplainRequest& request)
{
    if (busy_)
        return;
    if (trimBlanks(request.ring).empty()) {
        showMessage(this, QStringLiteral("Aviso"), QStringLiteral("Escriba la anilla de la paloma"));
        return;
    }
    struct Explained {
        std::optional<explain::Explanation> explanation;
        std::exception_ptr error;
    };
    auto result = std::make_shared<Explained>();
    Session* session = &session_;
    // The chain of "Empezar" runs on the worker thread without writing anything.
    runWork(
        QStringLiteral("Buscando los motivos, espere por favor. "),
        [result, session, request] {
            try {
                result->explanation = explain::explain(*session, request);
            } catch (...) {
                result->error = std::current_exception();
            }
        },
        [this, result, ring = request.ring] {
            controlsBack();
            endBusy();
            if (showWorkFailure(this, QStringLiteral("No se pudieron leer los resultados de ") + qtext(ring),
                                result->error))
                return;
            ExplainDialog dialog(session_, std::move(*result->explanation), this);
            dialog.exec();
        });
}

// While busy, the window closes only if stopWorkToClose agrees; otherwise the event is ignored and
// the dialog stays.
void GroupWindow::closeEvent(QCloseEvent* event)
{
    if (busy_ && !stopWorkToClose()) {
        event->ignore(); // the work goes on
        return;
    }
    QDialog::closeEvent(event);
}

// Salir and other rejects ask only about running work, never about the ranking on screen; that
// question belongs to Esc alone.
void GroupWindow::reject()
{
    if (busy_ && !stopWorkToClose())
        return;
    QDialog::reject();
}

void GroupWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc is handled here instead of being left to QDialog's own handling, which would call
    // reject() and skip the question about a ranking on screen. Esc with a modifier goes on to
    // QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (busy_) {
            if (stopWorkToClose())
                QDialog::reject();
            return;
        }
        // Esc never takes a ranking off the screen without asking.
        if (rankingModel_->rows() > 0 &&
            !askYesNo(this, QStringLiteral("Atención"),
                      QStringLiteral("¿Desea cerrar la ventana? Se perderá la clasificación que está en pantalla."))) {
            event->accept();
            return;
        }
        QDialog::reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace pendolia::ui

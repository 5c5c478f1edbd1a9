#include "ui/group_window.hpp"

#include <atomic>
#include <mutex>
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
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include "classification/classification_source.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "data/session.hpp"
#include "explain/explanation.hpp"
#include "ui/classification_window.hpp"
#include "ui/dialogs.hpp"
#include "ui/explain_dialog.hpp"
#include "ui/list_tools.hpp"
#include "ui/window_geometry.hpp"

namespace pendolia::ui {

// What the worker thread and the window share while work runs: the last step reported, and the
// operator's request to stop.
struct GroupWindow::WorkState {
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::string stage;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool fresh = false; // a step not shown yet
};

namespace {

// How often the window shows the worker's last step.
constexpr int kProgressPaceMs = 100;

std::function<void(const ProgressStep&)>& workStepHook()
{
    static std::function<void(const ProgressStep&)> hook;
    return hook;
}

// The stop request of the work running on this thread, if it is a window's worker thread.
thread_local const std::atomic<bool>* currentCancel = nullptr;

} // namespace

void setWorkStepHook(std::function<void(const ProgressStep&)> hook)
{
    workStepHook() = std::move(hook);
}

bool workCancelRequested()
{
    return currentCancel && currentCancel->load();
}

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
    if (worker_) {
        cancelWork();
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
    if (busy_)
        endBusy();
}

QPushButton* GroupWindow::makeButton(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent ? parent : this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLineEdit* GroupWindow::makeBox(int n, int width, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QStringLiteral("Text%1").arg(n));
    b->setFixedWidth(width);
    boxes_.push_back(b);
    return b;
}

QLineEdit* GroupWindow::box(int n) const
{
    const QString name = QStringLiteral("Text%1").arg(n);
    for (QLineEdit* b : boxes_)
        if (b->objectName() == name)
            return b;
    throw std::out_of_range("no box " + name.toStdString());
}

void GroupWindow::showStoredOnly(std::initializer_list<QLineEdit*> boxes)
{
    for (QLineEdit* b : boxes) {
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QStringLiteral("Condición grabada; se cambia en \"Configuración\"."));
        b->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    }
}

QHBoxLayout* GroupWindow::makeNoticeRow()
{
    auto* row = new QHBoxLayout;
    noticeFrame_ = new QGroupBox(this);
    noticeFrame_->setObjectName(QStringLiteral("Frame2"));
    auto* notice = new QHBoxLayout(noticeFrame_);
    notice->setContentsMargins(6, 2, 6, 2);
    auto* label8 = new QLabel(QStringLiteral("Elaborando Tabla , Espere por Favor. "), noticeFrame_);
    label8->setObjectName(QStringLiteral("Label8"));
    QFont bold = label8->font();
    bold.setBold(true);
    label8->setFont(bold);
    notice->addWidget(label8);
    noticeLabel_ = label8;
    stageLabel_ = new QLabel(noticeFrame_);
    stageLabel_->setObjectName(QStringLiteral("Etapa"));
    // The step takes the room there is, never more: a long path must not widen the window.
    stageLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stageLabel_->setMinimumWidth(180);
    notice->addWidget(stageLabel_, 1);
    noticeFrame_->setVisible(false);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("raya"));
    progressBar_->setVisible(false);
    cancelButton_ = makeButton(QStringLiteral("Cancela&r"), QStringLiteral("Cancelar"));
    cancelButton_->setToolTip(
        QStringLiteral("Detiene el cálculo; las tablas y la lista anteriores quedan como estaban"));
    cancelButton_->setVisible(false);
    connect(cancelButton_, &QPushButton::clicked, this, &GroupWindow::cancelWork);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(kProgressPaceMs);
    connect(progressTimer_, &QTimer::timeout, this, &GroupWindow::showProgress);
    row->addWidget(noticeFrame_, 3);
    row->addWidget(progressBar_, 1);
    row->addWidget(cancelButton_);
    return row;
}

void GroupWindow::makeLists(std::vector<ListColumn> rankingColumns, std::vector<ListColumn> historyColumns)
{
    rankingModel_ = new TextTableModel(std::move(rankingColumns), this);
    rankingView_ = makeListView(rankingModel_, QStringLiteral("ListView1"), this);
    historyModel_ = new TextTableModel(std::move(historyColumns), this);
    historyView_ = makeListView(historyModel_, QStringLiteral("ListView2"), this);
    rankingView_->setMinimumHeight(60);
    historyView_->setMinimumHeight(60);
}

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

QPushButton* GroupWindow::makeExportButton(const QString& name)
{
    exportButton_ = makeButton(QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
    exportButton_->setToolTip(QStringLiteral("Guarda la clasificación o el historial como hoja de cálculo (.xlsx) o CSV"));
    auto* menu = new QMenu(exportButton_);
    QAction* ranking = menu->addAction(QStringLiteral("&Clasificación..."));
    ranking->setObjectName(QStringLiteral("ExportarClasificacion"));
    QAction* history = menu->addAction(QStringLiteral("&Historial de la paloma..."));
    history->setObjectName(QStringLiteral("ExportarHistorial"));
    connect(ranking, &QAction::triggered, this, [this, name] {
        exportList(this, session_, rankingView_, windowTitle(), name);
    });
    connect(history, &QAction::triggered, this, [this, name] {
        const int r = selectedRow(rankingView_);
        const QString ring = QString::fromStdString(rankingModel_->cell(r < 0 ? 0 : r, 1)).trimmed();
        exportList(this, session_, historyView_, QStringLiteral("Historial %1").arg(ring),
                   QStringLiteral("Historial %1").arg(ring));
    });
    exportButton_->setMenu(menu);
    return exportButton_;
}

void GroupWindow::placeWindow(const QString& key, QSize preferred) { rememberGeometry(this, session_, key, preferred); }

void GroupWindow::runBuild(std::function<void()> job, std::function<void()> done)
{
    runWork(QStringLiteral("Elaborando Tabla , Espere por Favor. "), std::move(job), std::move(done));
}

void GroupWindow::runWork(const QString& notice, std::function<void()> job, std::function<void()> done)
{
    busy_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    noticeLabel_->setText(notice);
    stageLabel_->clear();
    noticeFrame_->setVisible(true);
    // Until the first step comes, the bar only says that work runs.
    progressBar_->setRange(0, 0);
    progressBar_->setVisible(true);
    cancelButton_->setEnabled(true);
    cancelButton_->setVisible(true);
    setControlsEnabled(false);
    repaint();
    done_ = std::move(done);
    work_ = std::make_shared<WorkState>();
    std::shared_ptr<WorkState> state = work_;
    worker_ = QThread::create([state, job = std::move(job)] {
        currentCancel = &state->cancel;
        // The steps go to the window through `state`; a cancel stops the job at its next report.
        const ProgressListener listener([state](const ProgressStep& step) {
            if (const auto& hook = workStepHook())
                hook(step);
            if (state->cancel.load())
                throw WorkCancelled();
            if (step.pulse)
                return;
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->stage.assign(step.stage);
            state->done = step.done;
            state->total = step.total;
            state->fresh = true;
        });
        job();
    });
    QThread* thread = worker_;
    connect(worker_, &QThread::finished, this, [this, thread] { workEnded(thread); });
    progressTimer_->start();
    worker_->start();
}

void GroupWindow::cancelWork()
{
    if (!work_ || !worker_)
        return;
    work_->cancel = true;
    cancelButton_->setEnabled(false);
    stageLabel_->setText(QStringLiteral("Cancelando..."));
}

bool GroupWindow::isCancel(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const WorkCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

void GroupWindow::showProgress()
{
    if (!work_ || work_->cancel.load())
        return;
    std::string stage;
    std::uint64_t done = 0, total = 0;
    {
        const std::lock_guard<std::mutex> lock(work_->mutex);
        if (!work_->fresh)
            return;
        work_->fresh = false;
        stage = work_->stage;
        done = work_->done;
        total = work_->total;
    }
    QString text = qtext(stage);
    if (total > 0) {
        // A count the bar can follow.
        progressBar_->setRange(0, 1000);
        progressBar_->setValue(static_cast<int>(std::min<std::uint64_t>(done, total) * 1000 / total));
        text += QStringLiteral(": %1 de %2").arg(done).arg(total);
    } else {
        // Rows read so far: how many there are comes only at the end, so the bar runs on.
        progressBar_->setRange(0, 0);
        if (done > 0)
            text += QStringLiteral(": %L1 filas").arg(done);
    }
    // A long path loses its middle, so that the file name and the count stay in sight.
    stageLabel_->setToolTip(text);
    stageLabel_->setText(stageLabel_->fontMetrics().elidedText(text, Qt::ElideMiddle, stageLabel_->width()));
}

void GroupWindow::workEnded(QThread* thread)
{
    if (worker_ != thread)
        return; // already handled (the window waited for it while closing)
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    progressTimer_->stop();
    work_.reset();
    cancelButton_->setVisible(false);
    stageLabel_->clear();
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    auto done = std::move(done_);
    done_ = nullptr;
    done();
    emit workFinished();
}

bool GroupWindow::stopWorkToClose()
{
    if (!worker_)
        return !busy_; // a ranking being put on screen: a moment, not a question
    if (!askYesNo(this, QStringLiteral("Atención"),
                  QStringLiteral("¿Cancelar el cálculo en curso? Las tablas y la lista anteriores quedan como "
                                 "estaban.")))
        return false;
    // The work may have ended while the question was up.
    if (worker_) {
        QThread* thread = worker_;
        cancelWork();
        thread->wait();
        workEnded(thread);
    }
    return !busy_;
}

void GroupWindow::controlsBack()
{
    setControlsEnabled(true);
    updateStartButton();
    setOutputsEnabled(shownBuild_.has_value() && rankingModel_->rows() > 0);
}

void GroupWindow::endBusy()
{
    noticeFrame_->setVisible(false);
    progressBar_->setVisible(false);
    cancelButton_->setVisible(false);
    QApplication::restoreOverrideCursor();
    busy_ = false;
}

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
            if (isCancel(result->error))
                return;
            if (result->error) {
                try {
                    std::rethrow_exception(result->error);
                } catch (const std::exception& e) {
                    showFailure(this, QStringLiteral("No se pudieron leer los resultados de ") + qtext(ring), e);
                }
                return;
            }
            ExplainDialog dialog(session_, std::move(*result->explanation), this);
            dialog.exec();
        });
}

void GroupWindow::closeEvent(QCloseEvent* event)
{
    if (busy_ && !stopWorkToClose()) {
        event->ignore(); // the work goes on
        return;
    }
    QDialog::closeEvent(event);
}

void GroupWindow::reject()
{
    if (busy_ && !stopWorkToClose())
        return;
    QDialog::reject();
}

void GroupWindow::keyPressEvent(QKeyEvent* event)
{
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

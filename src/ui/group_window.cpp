#include "ui/group_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeView>

#include "data/session.hpp"
#include "ui/classification_window.hpp"
#include "ui/dialogs.hpp"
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
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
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
    text_[n] = b;
    return b;
}

void GroupWindow::showStoredOnly(std::initializer_list<int> boxes)
{
    for (int n : boxes) {
        QLineEdit* b = text_.at(n);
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
    noticeFrame_->setVisible(false);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("raya"));
    progressBar_->setVisible(false);
    row->addWidget(noticeFrame_);
    row->addWidget(progressBar_, 1);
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
    busy_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    noticeFrame_->setVisible(true);
    setControlsEnabled(false);
    repaint();
    done_ = std::move(done);
    worker_ = QThread::create(std::move(job));
    connect(worker_, &QThread::finished, this, [this] {
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
        auto done = std::move(done_);
        done();
    });
    worker_->start();
}

void GroupWindow::endBusy()
{
    noticeFrame_->setVisible(false);
    progressBar_->setVisible(false);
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
    ranking_.clear();
    history_.clear();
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
    if (historyModel_->rows() == 0)
        return;
    if (!buildStillCurrent())
        return;
    int r = selectedRow(historyView_);
    if (r < 0)
        r = 0;
    const std::string code = historyModel_->cell(r, 0);
    session_.selectedRaceCode = code;
    if (!askYesNo(this, QStringLiteral("Atención"),
                  QStringLiteral("La Clasificacion  ") + qtext(code) + QStringLiteral(" esta lista ,?Desea Verla?")))
        return;
    session_.selectedRaceCode = code;
    // The pigeon whose history opened the race is shown selected there.
    const int pigeon = selectedRow(rankingView_);
    ClassificationWindow window(session_, this, rankingModel_->cell(pigeon < 0 ? 0 : pigeon, 1));
    window.exec();
}

void GroupWindow::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        event->ignore(); // the build finishes first
        return;
    }
    QDialog::closeEvent(event);
}

void GroupWindow::reject()
{
    if (busy_)
        return;
    QDialog::reject();
}

void GroupWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (busy_)
            return;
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

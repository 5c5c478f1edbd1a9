#pragma once
// What the Grupo D and Grupo C windows share: the notice and progress row of a build, the ranking
// and history lists (sorting, copying, export), the "Ruta" prompt of the text file, the long work
// (the build, "Motivos", the classification of a race of the history, a document) on a worker
// thread with its progress and "Cancelar", and the guards that keep a build or a ranking from
// being lost by closing the window. One convention for both windows:
// buttons are made by makeButton() with their accelerator in the caption and never take Enter
// as default buttons; boxes are QLineEdits made by makeBox(). Both are held in members named for
// their role (`startButton_`, `season1Box_`, `ringBox_`), the boxes with the field names of the
// struct that fills them (groupd::GroupDBoxes, groupc::GroupCBoxes); their object names
// ("Command3", "Text1") stay those of the form, and are what the tests find.
// Both windows make their outputs (certificate, files, classification) from the build whose
// ranking is on screen, never from the cells of the lists, and check first that the work tables
// still hold that build.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>

#include "common/output_destination.hpp"
#include "data/build_record.hpp"
#include "scoring/listing.hpp"
#include "ui/text_table.hpp"
#include "ui/work_runner.hpp"

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace pendolia {
class RaceSourceCache;
class Session;
} // namespace pendolia
namespace pendolia::explain {
struct ExplainRequest;
} // namespace pendolia::explain

namespace pendolia::ui {

class RingFinder;

class GroupWindow : public QDialog {
    Q_OBJECT
public:
    ~GroupWindow() override;

    // True from "Empezar" until the ranking is on screen (tests wait for it), and while other work
    // runs on the worker thread.
    bool busy() const { return busy_; }
    // True while work runs on the worker thread (until its end is handled on the window's thread).
    bool working() const { return runner_ && runner_->running(); }
    // Asks the work on the worker thread to stop at its next progress report ("Cancelar").
    void cancelWork();
    // The row of a build: notice, stage, progress bar and "Cancelar" (tests and the screen tour).
    QLabel* stageLabel() const { return runner_->stageLabel(); }
    QProgressBar* progressBar() const { return runner_->progressBar(); }
    QPushButton* cancelButton() const { return runner_->cancelButton(); }
    // The box whose object name is "TextN" (tests and the screen tour find boxes by the names of
    // the form), and the lists (tests).
    QLineEdit* box(int n) const;
    TextTableModel* ranking() const { return rankingModel_; }
    TextTableModel* history() const { return historyModel_; }
    QTreeView* rankingView() const { return rankingView_; }
    QTreeView* historyView() const { return historyView_; }
    // The record of the build whose ranking is on screen (none before the first "Empezar").
    const std::optional<BuildRecord>& shownBuild() const { return shownBuild_; }

signals:
    void buildFinished();
    // Any work of the worker thread has ended and its end has been handled.
    void workFinished();

protected:
    GroupWindow(Session& session, const QString& objectName, const QString& title, QWidget* parent);

    // A push button of the window: accelerator in `caption`, never a default button.
    QPushButton* makeButton(const QString& caption, const QString& objectName, QWidget* parent = nullptr);
    // A box of the form, with the object name "TextN".
    QLineEdit* makeBox(int n, int width, QWidget* parent = nullptr);
    // Boxes that show a stored condition the build does not read from the window.
    static void showStoredOnly(std::initializer_list<QLineEdit*> boxes);
    // The row with the notice "Elaborando Tabla , Espere por Favor. " (Frame2), the step of the
    // work (Etapa), the progress bar (raya) and "Cancela&r" (Cancelar), hidden until work runs.
    QHBoxLayout* makeNoticeRow();
    // The two lists (ListView1, ListView2) over models with these columns.
    void makeLists(std::vector<ListColumn> rankingColumns, std::vector<ListColumn> historyColumns);
    // The "Ruta" frame (`frameName`) with its box "TextN", "&Aceptar" and "Ca&ncelar".
    QGroupBox* makeRoutePrompt(const QString& frameName, int boxNumber, int acceptNumber, int cancelNumber);
    // "E&xportar": a menu with the ranking and the history; `name` heads the file name suggested.
    QPushButton* makeExportButton(const QString& name);
    // The window's size, kept between sessions under `key`.
    void placeWindow(const QString& key, QSize preferred);

    // Runs `job` on a worker thread with the window busy (hourglass, `notice`, the steps the job
    // reports in the progress row, "Cancelar", controls off); `done` runs on the window's thread
    // when the job has ended, also when it was cancelled: a job keeps its failure for `done`,
    // and a cancelled one fails with WorkCancelled. "Cancelar", and closing the window when the
    // operator agrees, stop the job at its next progress report.
    void runWork(const QString& notice, std::function<void()> job, std::function<void()> done);
    // runWork for a file: the controls come back when it ends, before its message (printPage).
    WindowWork fileWork();
    // runWork for a file that `write` writes on the worker thread: when it ends the controls come
    // back; a failure is shown ("`failure`" and the reason; the route frame stays open for another
    // folder), and otherwise `written` gets what was written.
    void writeOnWorker(const QString& notice, const QString& failure, std::function<WrittenFile()> write,
                       std::function<void(const WrittenFile&)> written);
    // runWork with the notice of a build.
    void runBuild(std::function<void()> job, std::function<void()> done);
    // True when `error` is the stop that "Cancelar" asked for.
    static bool isCancel(const std::exception_ptr& error) { return isWorkCancel(error); }
    // The end of a build: pointer back, not busy.
    void endBusy();
    // Enables or disables the controls during a build; the subclass names them.
    virtual void setControlsEnabled(bool enabled) = 0;
    // Enables or disables what needs a ranking on screen (print, files, classification, export).
    virtual void setOutputsEnabled(bool enabled) = 0;
    // "Empezar" is enabled when the boxes name the seasons.
    virtual void updateStartButton() = 0;
    // After work that leaves the lists as they were: the controls, "Empezar" and the outputs of
    // the ranking on screen come back.
    void controlsBack();

    // Both lists, and the build they came from, go: nothing can be printed, written or looked up
    // until the next "Empezar".
    void clearLists();
    // True when the work tables still hold the build on screen. Otherwise (another program or
    // window has rebuilt them, or they cannot be read) the lists are cleared and the operator is
    // told to press "Empezar" again.
    bool buildStillCurrent();

    // The race of the selected history row: asks, reads it on the worker thread, then opens the
    // classification window.
    void openClassification();
    // "Motivos": explains the request's ring on the worker thread, then shows the explanation.
    // The lists and work tables stay as they are.
    void showExplanation(const explain::ExplainRequest& request);

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

    Session& session_;
    TextTableModel* rankingModel_ = nullptr;
    TextTableModel* historyModel_ = nullptr;
    QTreeView* rankingView_ = nullptr; // ListView1
    QTreeView* historyView_ = nullptr; // ListView2
    QGroupBox* routeFrame_ = nullptr;
    QLineEdit* routeBox_ = nullptr; // the folder of the "Ruta" frame
    QPushButton* routeAccept_ = nullptr;
    QPushButton* routeCancel_ = nullptr;
    QPushButton* exportButton_ = nullptr;

    // The lists on screen as the build made them (model rows), and the record of that build.
    std::vector<scoring::RankingRow> ranking_;
    std::vector<scoring::HistoryRow> history_;
    std::optional<BuildRecord> shownBuild_;

private:
    // While work runs: asks whether to cancel it; when the operator agrees, cancels it and waits
    // for its end. True when the window may close.
    bool stopWorkToClose();

    std::vector<QLineEdit*> boxes_; // every box makeBox() made, for box()
    WorkRunner* runner_ = nullptr;  // the notice row and the worker thread
    // The races read for "Clasificaciones", kept while their files are unchanged.
    std::shared_ptr<RaceSourceCache> raceSources_;
    bool busy_ = false;
};

} // namespace pendolia::ui

#pragma once
// Long work of a window on a worker thread: the notice row that shows it (the notice, the step
// the work reports, a progress bar and "Cancelar") and the thread itself. The window stays
// responsive while the work runs; what the work leaves (a result, a failure) is handled on the
// window's thread when it ends. The Grupo D and Grupo C windows run their build, "Motivos", the
// reading of a race and their files through it; the classification window its document and
// export.
#include <exception>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class QWidget;

namespace pendolia {
struct ProgressStep;
} // namespace pendolia

namespace pendolia::ui {

// Runs on the worker thread at each step the work reports, before the window may stop it there
// (tests hold the work at a step with it); empty: none.
void setWorkStepHook(std::function<void(const ProgressStep&)> hook);
// On a window's worker thread: true once "Cancelar" (or closing the window) asked its work to stop.
bool workCancelRequested();

// True when `error` is the stop that "Cancelar" asked for.
bool isWorkCancel(const std::exception_ptr& error);
// The end of work that kept its failure: false when there was none. Otherwise true, and the
// failure is shown ("No se pudo ..." `what` and the reason), unless it was the stop that
// "Cancelar" asked for.
bool showWorkFailure(QWidget* parent, const QString& what, const std::exception_ptr& error);

// How a window runs a write on its worker thread (with its controls off and its notice row up
// meanwhile): `run(notice, job, done)` as WorkRunner::start, the controls back before `done`.
// `window` is the window, for the messages of the end. Empty: the caller writes on its own thread.
struct WindowWork {
    QWidget* window = nullptr;
    std::function<void(const QString& notice, std::function<void()> job, std::function<void()> done)> run;
    explicit operator bool() const { return window && run; }
};

class WorkRunner : public QObject {
    Q_OBJECT
public:
    // The notice row goes into `window`; `cancelTip` is the tooltip of "Cancelar".
    WorkRunner(QWidget* window, const QString& cancelTip);
    // Work still running is asked to stop and waited for; its end is not handled.
    ~WorkRunner() override;

    // The row with the notice (Frame2: Label8 and the step, Etapa), the progress bar (raya) and
    // "Cancela&r" (Cancelar), hidden until work runs. The window places it.
    QHBoxLayout* noticeRow() const { return row_; }
    QLabel* stageLabel() const { return stageLabel_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // True while work runs (until its end is handled on the window's thread).
    bool running() const { return worker_ != nullptr; }
    // Shows `notice` and runs `job` on a worker thread, showing the steps it reports; `done` runs
    // on the window's thread when the job has ended, also when it was cancelled: a job keeps its
    // failure for `done`, and a cancelled one fails with WorkCancelled. The notice row stays up
    // until hideNotice().
    void start(const QString& notice, std::function<void()> job, std::function<void()> done);
    // Asks the work to stop at its next progress report.
    void cancel();
    // Cancels the work, waits for it and handles its end now.
    void stopAndFinish();
    void hideNotice();

signals:
    // The work has ended and `done` has run.
    void finished();

private:
    struct State;
    void ended(QThread* thread);
    void showProgress();

    QHBoxLayout* row_ = nullptr;
    QGroupBox* noticeFrame_ = nullptr;    // Frame2
    QLabel* noticeLabel_ = nullptr;       // Label8
    QLabel* stageLabel_ = nullptr;        // Etapa
    QProgressBar* progressBar_ = nullptr; // raya
    QPushButton* cancelButton_ = nullptr; // Cancelar
    QTimer* progressTimer_ = nullptr;
    std::shared_ptr<State> state_;
    QThread* worker_ = nullptr;
    std::function<void()> done_;
};

} // namespace pendolia::ui

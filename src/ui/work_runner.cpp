#include "ui/work_runner.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "common/progress.hpp"
#include "ui/dialogs.hpp"

namespace pendolia::ui {

// What the worker thread and the window share while work runs: the last step reported, and the
// operator's request to stop.
struct WorkRunner::State {
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::string stage;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool fresh = false; // a step not shown yet
};

namespace {

// A count as the operator writes it, whatever the system's language: 2.000.000 (numbers of four
// digits go without a point).
QString count(std::uint64_t n)
{
    QString digits = QString::number(static_cast<qulonglong>(n));
    if (digits.size() > 4)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char('.'));
    return digits;
}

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

bool isWorkCancel(const std::exception_ptr& error)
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

bool showWorkFailure(QWidget* parent, const QString& what, const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const WorkCancelled&) {
        // The operator stopped it: nothing to tell.
    } catch (const std::exception& e) {
        showFailure(parent, what, e);
    } catch (...) {
        showMessage(parent, QStringLiteral("Aviso"), what, MessageIcon::Warning);
    }
    return true;
}

WorkRunner::WorkRunner(QWidget* window, const QString& cancelTip) : QObject(window)
{
    row_ = new QHBoxLayout;
    noticeFrame_ = new QGroupBox(window);
    noticeFrame_->setObjectName(QStringLiteral("Frame2"));
    auto* notice = new QHBoxLayout(noticeFrame_);
    notice->setContentsMargins(6, 2, 6, 2);
    noticeLabel_ = new QLabel(QStringLiteral("Elaborando Tabla , Espere por Favor. "), noticeFrame_);
    noticeLabel_->setObjectName(QStringLiteral("Label8"));
    QFont bold = noticeLabel_->font();
    bold.setBold(true);
    noticeLabel_->setFont(bold);
    notice->addWidget(noticeLabel_);
    stageLabel_ = new QLabel(noticeFrame_);
    stageLabel_->setObjectName(QStringLiteral("Etapa"));
    // The step takes the room there is, never more: a long path must not widen the window.
    stageLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stageLabel_->setMinimumWidth(180);
    notice->addWidget(stageLabel_, 1);
    noticeFrame_->setVisible(false);
    progressBar_ = new QProgressBar(window);
    progressBar_->setObjectName(QStringLiteral("raya"));
    progressBar_->setVisible(false);
    cancelButton_ = new QPushButton(QStringLiteral("Cancela&r"), window);
    cancelButton_->setObjectName(QStringLiteral("Cancelar"));
    cancelButton_->setAutoDefault(false);
    cancelButton_->setDefault(false);
    cancelButton_->setToolTip(cancelTip);
    cancelButton_->setVisible(false);
    connect(cancelButton_, &QPushButton::clicked, this, &WorkRunner::cancel);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(kProgressPaceMs);
    connect(progressTimer_, &QTimer::timeout, this, &WorkRunner::showProgress);
    row_->addWidget(noticeFrame_, 3);
    row_->addWidget(progressBar_, 1);
    row_->addWidget(cancelButton_);
}

WorkRunner::~WorkRunner()
{
    if (worker_) {
        cancel();
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
}

void WorkRunner::start(const QString& notice, std::function<void()> job, std::function<void()> done)
{
    noticeLabel_->setText(notice);
    stageLabel_->clear();
    stageLabel_->setToolTip(QString());
    noticeFrame_->setVisible(true);
    // Until the first step comes, the bar only says that work runs.
    progressBar_->setRange(0, 0);
    progressBar_->setVisible(true);
    cancelButton_->setEnabled(true);
    cancelButton_->setVisible(true);
    done_ = std::move(done);
    state_ = std::make_shared<State>();
    std::shared_ptr<State> state = state_;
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
    connect(worker_, &QThread::finished, this, [this, thread] { ended(thread); });
    progressTimer_->start();
    worker_->start();
}

void WorkRunner::cancel()
{
    if (!state_ || !worker_)
        return;
    state_->cancel = true;
    cancelButton_->setEnabled(false);
    stageLabel_->setText(QStringLiteral("Cancelando..."));
}

void WorkRunner::stopAndFinish()
{
    if (!worker_)
        return;
    QThread* thread = worker_;
    cancel();
    thread->wait();
    ended(thread);
}

void WorkRunner::hideNotice()
{
    noticeFrame_->setVisible(false);
    progressBar_->setVisible(false);
    cancelButton_->setVisible(false);
}

void WorkRunner::showProgress()
{
    if (!state_ || state_->cancel.load())
        return;
    std::string stage;
    std::uint64_t done = 0, total = 0;
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->fresh)
            return;
        state_->fresh = false;
        stage = state_->stage;
        done = state_->done;
        total = state_->total;
    }
    const QString step = qtext(stage);
    QString counted;
    if (total > 0) {
        // A count the bar can follow.
        progressBar_->setRange(0, 1000);
        progressBar_->setValue(static_cast<int>(std::min<std::uint64_t>(done, total) * 1000 / total));
        counted = QStringLiteral(": %1 de %2").arg(count(done), count(total));
    } else {
        // Rows read so far: how many there are comes only at the end, so the bar runs on.
        progressBar_->setRange(0, 0);
        if (done > 0)
            counted = QStringLiteral(": %1 filas").arg(count(done));
    }
    // A long step loses the middle of its text, never a digit of its count: a shortened number
    // would read as another one. A long path keeps its file name in sight.
    const QFontMetrics metrics = stageLabel_->fontMetrics();
    const int room = stageLabel_->width() - metrics.horizontalAdvance(counted);
    stageLabel_->setToolTip(step + counted);
    stageLabel_->setText(room > metrics.averageCharWidth() * 4
                             ? metrics.elidedText(step, Qt::ElideMiddle, room) + counted
                             : metrics.elidedText(step + counted, Qt::ElideMiddle, stageLabel_->width()));
}

void WorkRunner::ended(QThread* thread)
{
    if (worker_ != thread)
        return; // already handled (the window waited for it while closing)
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    progressTimer_->stop();
    state_.reset();
    cancelButton_->setVisible(false);
    stageLabel_->clear();
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    auto done = std::move(done_);
    done_ = nullptr;
    done();
    emit finished();
}

} // namespace pendolia::ui

#pragma once
// The race classification window `Clasifg`: the header and prize list of the race chosen in a
// pigeon's history, its printout and its text document. The document and "Exportar" are written
// on a worker thread, with the notice row along the bottom meanwhile.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace pendolia {
class Session;
struct OpenedClassification;
struct ClassificationForm;
class RaceSourceCache;
}

namespace pendolia::ui {

class TextTableModel;
class WorkRunner;
struct WindowWork;

// A race read for the window: what was read, or why it could not be.
struct ClassificationLoad {
    std::string code;
    std::shared_ptr<OpenedClassification> opened; // none when reading failed
    std::exception_ptr error;
};

// Reads the race `code` from the race databases of the build record of the session's work tables;
// with a cache, through it, keeping the races `alsoRead` from the same scan. Runs on any thread
// while nothing else uses the session; keeps a failure instead of throwing.
ClassificationLoad loadClassification(Session& session, const std::string& code, RaceSourceCache* cache = nullptr,
                                      const std::vector<std::string>& alsoRead = {});

class ClassificationWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the race `load` read (a failure is shown to the operator and the window opens empty);
    // the row of `ring` (the pigeon whose history opened the race), if any, is selected.
    ClassificationWindow(Session& session, ClassificationLoad load, QWidget* parent = nullptr,
                         const std::string& ring = {});
    // The same, reading the race `code` first.
    ClassificationWindow(Session& session, const std::string& code, QWidget* parent = nullptr,
                         const std::string& ring = {});
    ~ClassificationWindow() override;

    // Controls by their names in the form (tests).
    QLineEdit* box(int n) const { return text_.at(n); }
    TextTableModel* list() const { return model_; }
    QTreeView* listView() const { return listView1_; }
    // True while a file is written on the worker thread (until its end is handled).
    bool working() const;

signals:
    // A file written on the worker thread has ended and its end has been handled.
    void workFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void showLoaded(ClassificationLoad load);
    ClassificationForm shownForm() const;
    void printClassification();
    void openDestination();
    void writeDocument();
    // Runs `job` on the worker thread with the controls off and the notice row up; `done` when
    // it has ended, with the controls back.
    void runWork(const QString& notice, std::function<void()> job, std::function<void()> done);
    // runWork for a file (printPage, exportList).
    WindowWork fileWork();
    void setControlsEnabled(bool enabled);
    void fitColumns();

    QLabel* label(const char* name, const QString& caption, int left, int top, int width,
                  Qt::Alignment align = Qt::AlignLeft);
    QLineEdit* textBox(int n, int left, int top, int width, QWidget* parent = nullptr);

    Session& session_;
    std::shared_ptr<OpenedClassification> opened_;
    std::map<int, QLineEdit*> text_;
    std::map<std::string, QLabel*> labels_;
    TextTableModel* model_ = nullptr;
    QTreeView* listView1_ = nullptr;
    QWidget* prompt_ = nullptr; // holds Frame1
    QGroupBox* frame1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command4_ = nullptr;
    QPushButton* command5_ = nullptr;
    QPushButton* command6_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QWidget* finder_ = nullptr;
    WorkRunner* runner_ = nullptr;
    QWidget* noticeRow_ = nullptr; // along the bottom, in the finder's place, while work runs
    bool outputsEnabled_ = false;  // the race read can be printed and written
};

} // namespace pendolia::ui

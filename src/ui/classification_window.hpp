#pragma once
// The race classification window `Clasifg`: the header and prize list of the race chosen in a
// pigeon's history (the session's selected race code), its printout and its text document.
#include <map>
#include <memory>
#include <string>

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
}

namespace pendolia::ui {

class TextTableModel;

class ClassificationWindow : public QDialog {
    Q_OBJECT
public:
    // Loads the race of session.selectedRaceCode from the race databases of the build record;
    // the row of `ring` (the pigeon whose history opened the race), if any, is selected.
    explicit ClassificationWindow(Session& session, QWidget* parent = nullptr, const std::string& ring = {});
    ~ClassificationWindow() override;

    // Controls by their names in the form (tests).
    QLineEdit* box(int n) const { return text_.at(n); }
    TextTableModel* list() const { return model_; }
    QTreeView* listView() const { return listView1_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    ClassificationForm shownForm() const;
    void printClassification();
    void openDestination();
    void writeDocument();
    void fitColumns();

    QLabel* label(const char* name, const QString& caption, int left, int top, int width,
                  Qt::Alignment align = Qt::AlignLeft);
    QLineEdit* textBox(int n, int left, int top, int width, QWidget* parent = nullptr);

    Session& session_;
    std::unique_ptr<OpenedClassification> opened_;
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
};

} // namespace pendolia::ui

#pragma once
// The Grupo C window `GrupoC1`: one pigeon judged over two seasons. Conditions and the derived
// kilometres per sex and season, "Empezar" (scoring table, qualification, ranking row and
// history), the certificate printed or written to a file, and the classification of a race of
// the history. All the work is library code; the build runs on a worker thread.
#include <map>
#include <memory>
#include <optional>

#include <QDialog>

#include "data/build_record.hpp"
#include "groupc/group_c.hpp"
#include "scoring/listing.hpp"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeView;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

class TextTableModel;

class GrupoCWindow : public QDialog {
    Q_OBJECT
public:
    explicit GrupoCWindow(Session& session, QWidget* parent = nullptr);
    ~GrupoCWindow() override;

    bool busy() const { return busy_; }
    QLineEdit* box(int n) const { return text_.at(n); }
    TextTableModel* ranking() const { return rankingModel_; }
    TextTableModel* history() const { return historyModel_; }
    // The record of the build whose ranking is on screen (none before the first "Empezar").
    const std::optional<BuildRecord>& shownBuild() const { return shownBuild_; }

signals:
    void buildFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void updateStartButton();
    void ringBoxEntered();
    void normaliseRing();
    groupc::GroupCInputs boxInputs(const std::string& canilla) const;
    void showReasons();
    void startBuild();
    void buildDone();
    void showRanking(const groupc::GroupCOutcome& outcome);
    void printCertificate();
    void openCertificateFile();
    void writeCertificateFile();
    void closeCertificateFile();
    void otherPigeon();
    void openClassification();
    void setControlsEnabled(bool enabled);
    void clearLists();
    void sexChosen();
    bool buildStillCurrent();
    QLineEdit* makeBox(int n, int width, QWidget* parent);

    Session& session_;
    // `wciento`, `wconcursante`, `wpalomas`: copied at start-up; the build uses these.
    std::int32_t wciento_ = 0, wconcursante_ = 0, wpalomas_ = 0;

    std::map<int, QLineEdit*> text_;
    QLabel* label7_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QGroupBox* frame4_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QProgressBar* raya_ = nullptr;
    TextTableModel* rankingModel_ = nullptr;
    TextTableModel* historyModel_ = nullptr;
    QTreeView* listView1_ = nullptr;
    QTreeView* listView2_ = nullptr;
    QPushButton* command_[9] = {}; // Command1 .. Command8 at their numbers

    // The lists on screen as the build made them, and the record of that build: the outputs are
    // made from these, never from the cells of the lists.
    std::vector<scoring::RankingRow> ranking_;
    std::vector<scoring::HistoryRow> history_;
    std::optional<BuildRecord> shownBuild_;

    struct Build;
    std::shared_ptr<Build> build_;
    QThread* worker_ = nullptr;
    bool busy_ = false;
};

} // namespace pendolia::ui

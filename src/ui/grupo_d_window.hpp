#pragma once
// The Grupo D window `GrupoDTg`: the five SPORT categories, their conditions, "Empezar" (scoring
// table, qualification, ranking), the ranking and history lists, the certificate, the text list
// and the classification of a race of the history. All the work is library code; the build runs
// on a worker thread so the window keeps answering while a big federation is ranked.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>

#include "config/conditions.hpp"
#include "data/build_record.hpp"
#include "groupd/group_d.hpp"
#include "scoring/listing.hpp"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class QTreeView;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

class TextTableModel;

class GrupoDWindow : public QDialog {
    Q_OBJECT
public:
    explicit GrupoDWindow(Session& session, QWidget* parent = nullptr);
    ~GrupoDWindow() override;

    // True from "Empezar" until the ranking is on screen (tests wait for it).
    bool busy() const { return busy_; }
    groupd::Category category() const;

    // The controls by their names in the form (tests).
    QLineEdit* box(int n) const { return text_.at(n); }
    // The scoring formula shown beside the conditions of the chosen category.
    QLabel* formulaLabel() const { return formulaLabel_; }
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
    void showCategory(groupd::Category category);
    void showFormula(groupd::Category category);
    void updateStartButton();
    void normaliseRing();
    groupd::GroupDInputs boxInputs() const;
    void showReasons();
    void startBuild();
    void buildDone();
    void fillRankingChunk();
    void rankingShown();
    void showPigeonHistory();
    void printCertificate();
    void openTextList();
    void writeTextList();
    void closeTextList();
    void openClassification();
    void setControlsEnabled(bool enabled);
    void clearLists();
    void showBuildConditions(const BuildRecord& build);
    bool buildStillCurrent();
    QLineEdit* makeBox(int n, int width);

    Session& session_;
    std::optional<Conditions> conditions_;
    ExtraSettings extra_;
    groupd::CategoryConditions loaded_;
    ScoringFormula formula_ = ScoringFormula::Puntos; // of the category shown

    std::map<int, QLineEdit*> text_;
    QRadioButton* option_[5] = {};
    QGroupBox* frame1_ = nullptr;
    QLabel* formulaLabel_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QGroupBox* frame4_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QGroupBox* frame5_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QProgressBar* raya_ = nullptr;
    TextTableModel* rankingModel_ = nullptr;
    TextTableModel* historyModel_ = nullptr;
    QTreeView* listView1_ = nullptr;
    QTreeView* listView2_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* command4_ = nullptr;
    QPushButton* command5_ = nullptr;
    QPushButton* command6_ = nullptr;
    QPushButton* command7_ = nullptr;
    QPushButton* motivos_ = nullptr;

    // The lists on screen as the build made them, and the record of that build: the outputs are
    // made from these, never from the cells of the lists.
    std::vector<scoring::RankingRow> ranking_;
    std::vector<scoring::HistoryRow> history_;
    std::optional<BuildRecord> shownBuild_;

    // The build in progress.
    struct Build;
    std::shared_ptr<Build> build_;
    QThread* worker_ = nullptr;
    std::size_t filled_ = 0;
    bool busy_ = false;
};

} // namespace pendolia::ui

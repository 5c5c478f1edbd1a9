#pragma once
// The Grupo D window `GrupoDTg`: the five SPORT categories, their conditions, "Empezar" (scoring
// table, qualification, ranking), the ranking and history lists, the certificate, the text list
// and the classification of a race of the history. All the work is library code; the build runs
// on a worker thread so the window keeps answering while a big federation is ranked.
#include <memory>
#include <optional>

#include "config/conditions.hpp"
#include "groupd/group_d.hpp"
#include "ui/group_window.hpp"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace pendolia::ui {

class RingFinder;

class GrupoDWindow : public GroupWindow {
    Q_OBJECT
public:
    explicit GrupoDWindow(Session& session, QWidget* parent = nullptr);
    ~GrupoDWindow() override;

    groupd::Category category() const;
    RingFinder* finder() const { return finder_; }
    // The scoring formula shown beside the conditions of the chosen category.
    QLabel* formulaLabel() const { return formulaLabel_; }

protected:
    void setControlsEnabled(bool enabled) override;
    void setOutputsEnabled(bool enabled) override;
    void updateStartButton() override;

private:
    void showCategory(groupd::Category category);
    void showFormula(groupd::Category category);
    void showBuildConditions(const BuildRecord& build);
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

    std::optional<Conditions> conditions_;
    ExtraSettings extra_;
    groupd::CategoryConditions loaded_;
    ScoringFormula formula_ = ScoringFormula::Puntos; // of the category shown

    QRadioButton* categoryOption_[5] = {}; // Option1 .. Option5
    QGroupBox* categoryFrame_ = nullptr;   // Frame4
    QGroupBox* conditionsFrame_ = nullptr; // Frame1
    QLabel* formulaLabel_ = nullptr;       // LabelFormula
    QGroupBox* pigeonFrame_ = nullptr;     // Frame3
    QLineEdit* ringBox_ = nullptr;         // Text15
    QComboBox* sexCombo_ = nullptr;        // Combo1
    QPushButton* reasonsButton_ = nullptr;       // Motivos
    QPushButton* startButton_ = nullptr;         // Command3
    QPushButton* printButton_ = nullptr;         // Command2
    QPushButton* documentButton_ = nullptr;      // Command4
    QPushButton* classificationButton_ = nullptr; // Command7
    QPushButton* exitButton_ = nullptr;          // Command1
    RingFinder* finder_ = nullptr;

    // The build in progress.
    struct Build;
    std::shared_ptr<Build> build_;
    std::size_t filled_ = 0;
};

} // namespace pendolia::ui

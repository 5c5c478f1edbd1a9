#pragma once
// The Grupo D window `GrupoDTg`: the five SPORT categories, their conditions, "Empezar" (scoring
// table, qualification, ranking), the ranking and history lists, the certificate, the text list
// and the classification of a race of the history. All the work is library code; the build runs
// on a worker thread so the window keeps answering while a big federation is ranked.
#include <array>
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
    // The boxes of tiers 2 and 3, shown for category D only.
    std::array<QLineEdit*, 6> tierBoxes() const;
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
    // The condition boxes, named as the fields of groupd::GroupDBoxes.
    QLineEdit* season1Box_ = nullptr;    // Text1
    QLineEdit* season2Box_ = nullptr;    // Text2
    QLineEdit* kmsBox_ = nullptr;        // Text3
    QLineEdit* percentageBox_ = nullptr; // Text4
    QLineEdit* racesBox_ = nullptr;      // Text5
    QLineEdit* membersBox_ = nullptr;    // Text6
    QLineEdit* pigeons1Box_ = nullptr;   // Text7
    QLineEdit* from1Box_ = nullptr;      // Text9
    QLineEdit* to1Box_ = nullptr;        // Text10
    // Tiers 2 and 3 of category D.
    QLineEdit* pigeons2Box_ = nullptr;     // Text11
    QLineEdit* from2Box_ = nullptr;        // Text12
    QLineEdit* to2Box_ = nullptr;          // Text13
    QLineEdit* pigeons3Box_ = nullptr;     // Text14
    QLineEdit* from3Box_ = nullptr;        // Text16
    QLineEdit* to3Box_ = nullptr;          // Text17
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

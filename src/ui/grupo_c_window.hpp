#pragma once
// The Grupo C window `GrupoC1`: one pigeon judged over two seasons. Conditions and the derived
// kilometres per sex and season, "Empezar" (scoring table, qualification, ranking row and
// history), the certificate printed or written to a file, and the classification of a race of
// the history. All the work is library code; the build runs on a worker thread.
#include <memory>

#include "groupc/group_c.hpp"
#include "ui/group_window.hpp"

class QComboBox;
class QGroupBox;
class QLabel;

namespace pendolia::ui {

class GrupoCWindow : public GroupWindow {
    Q_OBJECT
public:
    explicit GrupoCWindow(Session& session, QWidget* parent = nullptr);
    ~GrupoCWindow() override;

protected:
    void setControlsEnabled(bool enabled) override;
    void setOutputsEnabled(bool enabled) override;
    void updateStartButton() override;

private:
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
    void sexChosen();

    // `wciento`, `wconcursante`, `wpalomas`: copied at start-up; the build uses these.
    std::int32_t wciento_ = 0, wconcursante_ = 0, wpalomas_ = 0;
    bool stored_ = false; // conditions were read

    QLabel* kmHeading_ = nullptr;          // Label7
    QGroupBox* conditionsFrame_ = nullptr; // Frame1
    // The condition boxes, named as the fields of groupc::GroupCBoxes.
    QLineEdit* season1Box_ = nullptr;     // Text1
    QLineEdit* season2Box_ = nullptr;     // Text2
    QLineEdit* membersBox_ = nullptr;     // Text3
    QLineEdit* kmBox_ = nullptr;          // Text4
    QLineEdit* pigeonsBox_ = nullptr;     // Text5
    QLineEdit* percentageBox_ = nullptr;  // Text6
    QLineEdit* shareFirstBox_ = nullptr;  // Text7
    QLineEdit* shareSecondBox_ = nullptr; // Text8
    // The kilometre block: the targets, then the kilometres per sex and season.
    QLineEdit* targetMaleBox_ = nullptr;   // Text9
    QLineEdit* targetFemaleBox_ = nullptr; // Text10
    QLineEdit* maleFirstBox_ = nullptr;    // Text11
    QLineEdit* femaleFirstBox_ = nullptr;  // Text12
    QLineEdit* maleSecondBox_ = nullptr;   // Text13
    QLineEdit* femaleSecondBox_ = nullptr; // Text14
    QGroupBox* pigeonFrame_ = nullptr;     // Frame3
    QLineEdit* ringBox_ = nullptr;         // Text15
    QComboBox* sexCombo_ = nullptr;        // Combo1
    QPushButton* reasonsButton_ = nullptr;        // Motivos
    QPushButton* startButton_ = nullptr;          // Command3
    QPushButton* otherButton_ = nullptr;          // Command6
    QPushButton* printButton_ = nullptr;          // Command2
    QPushButton* documentButton_ = nullptr;       // Command4
    QPushButton* classificationButton_ = nullptr; // Command5
    QPushButton* exitButton_ = nullptr;           // Command1

    struct Build;
    std::shared_ptr<Build> build_;
};

} // namespace pendolia::ui

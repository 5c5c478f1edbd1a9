#pragma once
// The configuration window `tconfig`: views and edits the conditions record (Grupo D condition
// grid, Grupo C conditions and kilometre targets, seasons, folder of the race databases) and,
// on a second page, the extra settings (category D folder, certificate texts, drive map).
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

#include "config/conditions.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QGroupBox;

namespace pendolia {
class Session;
}

namespace pendolia::ui {

class ConfigWindow : public QDialog {
    Q_OBJECT
public:
    explicit ConfigWindow(Session& session, QWidget* parent = nullptr);

    // The box `TextN` (tests and the focus order use the names of the form).
    QLineEdit* box(int n) const { return text_.at(n); }
    // The "Fórmula" choice of a Grupo D category ('A' .. 'E').
    QComboBox* formulaChoice(char category) const { return formula_.at(category); }

public slots:
    // "&Salir", Esc or closing the window: with changes not saved, asks first whether to save
    // them, throw them away or stay.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildConditionsPage(QWidget* page);
    void buildExtraPage(QWidget* page);
    void setFocusOrder();
    void loadConditions();
    void loadExtra();
    void showFormulas(const ExtraSettings& extra);
    void seasonHeadingsAndShares();
    void cocksShares();
    void hensShares();
    void modify();
    // "&Aceptar" saves the conditions and the other settings together, "Guardar ajustes" the
    // other settings alone; false when a value was refused or the store failed (nothing written
    // then).
    bool save(bool conditionsToo);
    // What the boxes hold, as (setting, typed value) pairs; nullopt (after a message) when the
    // drive table is not readable.
    std::optional<std::vector<std::pair<std::string, std::string>>> typedSettings(bool quiet) const;
    QWidget* widgetOf(const std::string& setting) const;
    void clearMarks();
    void reload();

    QLineEdit* makeBox(int n, int width, int maxChars = 0);

    Session& session_;
    std::optional<Conditions> loaded_;
    // What the boxes held after the last load: a difference is an unsaved change.
    std::vector<std::pair<std::string, std::string>> shown_;
    std::vector<char> loadedDrives_;
    std::vector<QWidget*> marked_;
    std::map<int, QLineEdit*> text_;
    std::map<char, QComboBox*> formula_; // per category, saved with "&Aceptar"
    QLabel* label2_ = nullptr;
    QLabel* label12_ = nullptr;
    QLabel* label13_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    // Extra settings.
    QLineEdit* rutad_ = nullptr;
    QLineEdit* presidente_ = nullptr;
    QLineEdit* domicilio_ = nullptr;
    QLineEdit* federacion_ = nullptr;
    QTableWidget* unidades_ = nullptr;
    QPushButton* addDrive_ = nullptr;
    QPushButton* removeDrive_ = nullptr;
    QPushButton* saveExtra_ = nullptr;
};

} // namespace pendolia::ui

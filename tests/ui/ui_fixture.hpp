#pragma once
// What the window tests share: one QApplication on the offscreen platform, message boxes and
// file prompts answered by the test, and a small federation of two seasons in real .mdb files.
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QStringList>

#include "config/conditions.hpp"
#include "data/session.hpp"
#include "support/test_support.hpp"
#include "ui/dialogs.hpp"

class QPushButton;
class QWidget;

namespace pendolia::ui {
class ClassificationWindow;
class GroupWindow;
} // namespace pendolia::ui

namespace pendolia::test {

struct Shown {
    QString title;
    QString text;
    ui::MessageIcon icon;
};

// Records every message box and answers the questions instead of a person.
class Dialogs {
public:
    Dialogs();
    ~Dialogs();
    std::vector<Shown> messages;
    std::vector<Shown> questions;
    std::deque<bool> answers;          // Yes/No answers, in order (No when empty)
    std::optional<QString> saveAnswer; // the file a save prompt returns (cancel when unset)
    int savePrompts = 0;
    std::vector<QStringList> choices; // the answers offered by each question with several
    std::deque<int> choiceAnswers;    // the answer chosen (the last one offered when empty)
};

// Watches for a modal window of type T while a test runs a control that opens one with exec():
// once it is up, `inspect` runs on it and the watcher closes it with `result`. After `patience`
// without one, it closes whatever modal window is up (so that exec() returns and the test fails
// on its checks instead of hanging); it stops watching when it goes out of scope.
class ModalWatcherBase {
public:
    ModalWatcherBase(std::function<bool(QWidget*)> handle, int patienceMs);
    ~ModalWatcherBase();
    ModalWatcherBase(const ModalWatcherBase&) = delete;
    ModalWatcherBase& operator=(const ModalWatcherBase&) = delete;
    bool opened() const { return opened_; }
    bool gaveUp() const { return gaveUp_; }

private:
    void poll();
    std::function<bool(QWidget*)> handle_;
    QTimer timer_;
    int triesLeft_;
    bool opened_ = false;
    bool gaveUp_ = false;
};

template <class T>
class ModalWatcher : public ModalWatcherBase {
public:
    explicit ModalWatcher(std::function<void(T&)> inspect, int result = QDialog::Rejected, int patienceMs = 5000)
        : ModalWatcherBase(
              [inspect = std::move(inspect), result](QWidget* modal) {
                  auto* shown = qobject_cast<T*>(modal);
                  if (!shown)
                      return false;
                  QPointer<T> alive(shown);
                  if (inspect)
                      inspect(*shown);
                  if (alive && alive->isVisible())
                      alive->done(result);
                  return true;
              },
              patienceMs)
    {
    }
};

// A push button of a window by its object name ("Command3") or by its number (3: "Command3").
// Fails the test (and returns nullptr) when there is none.
QPushButton* button(QWidget* window, const QString& name);
QPushButton* button(QWidget* window, int number);

// While a group window builds its table on a worker thread, the work tables are the worker's:
// the window's guard is that every control whose action reads them is disabled. Checks that each
// named control is disabled and that the keys a person would press change nothing: arrows,
// Home/End and Page Down in both lists keep their selection (a new selection reads a history from
// the work tables), Escape and closing leave the window open, and no message comes up.
void expectBusyWindowIgnoresThePerson(QWidget* window, const std::vector<QString>& disabledControls,
                                      const Dialogs& dialogs);

// Holds the work of a group window's worker thread at the first step whose stage begins with
// `stage`, until release() or until the window cancels the work (a minute at most), so that a
// test can act while the work is surely under way. Installed while it lives.
class StepHold {
public:
    explicit StepHold(std::string stage);
    ~StepHold();
    StepHold(const StepHold&) = delete;
    StepHold& operator=(const StepHold&) = delete;
    // True once the worker waits at the step (and after).
    bool reached() const { return reached_; }
    // True when the worker went on because of release() or a cancel, not because time ran out.
    bool letGo() const { return letGo_; }
    void release() { released_ = true; }
    // Waits (running the event loop) until the worker waits at the step; false after a minute.
    bool waitReached();

private:
    std::string stage_;
    std::atomic<bool> reached_{false};
    std::atomic<bool> released_{false};
    std::atomic<bool> letGo_{false};
};

// Waits until the work a window runs on its worker thread has ended and its end has been
// handled (a window it opens has been shown and closed). Fails the test after a minute.
void waitForWork(ui::GroupWindow& window);
void waitForWork(ui::ClassificationWindow& window);

// Shows a window and makes it the active one, so focus moves between its controls as they would
// for a person.
void showActive(QWidget* window);
// Moves the focus to `control` as a click or a Tab would (focus handlers run).
void focusControl(QWidget* control);
// Types `text` into the focused control, as keystrokes.
void typeText(QWidget* control, const QString& text);

// One race of the fixture federation: 100 pigeons basketed, 20 members, three prize-list pigeons
// placed 1, 5 and 10 (the third only when `withThird`), at 350 km.
struct FixtureRace {
    std::string code;
    std::string isoDate;
    std::string name;
    double pigeons = 100;
    bool withRows = true;
};

// Two seasons (2006, 2007) in <dir>/races/pal06.mdb and pal07.mdb, and a settings database whose
// conditions rank the pigeons 06-100, 06-200 (both seasons) and 07-300 (2007 only) in category A,
// and qualify 06-100 (male) for Grupo C.
class Federation {
public:
    Federation();
    std::unique_ptr<Session> session();
    const std::filesystem::path& dataDir() const { return dataDir_; }
    std::filesystem::path racesDir() const { return dir_.path() / "races"; }
    Conditions conditions() const;
    void writeConditions(const Conditions& c);
    // The race folder as `ruta` holds it (with its trailing separator).
    std::string ruta() const;

private:
    TempDir dir_;
    std::filesystem::path dataDir_;
};

// The conditions of the fixture federation.
Conditions fixtureConditions(const std::string& ruta);

} // namespace pendolia::test

/*
 * Sets up the single QApplication of the UI test program and supplies the helpers its tests share.
 * Dialogs swaps the program's message, yes/no, save-file and choice dialogs for hooks that record
 * each call and answer from queues the test fills. ModalWatcherBase polls on a timer for the
 * active modal widget; StepHold blocks background work at a named stage until the test lets it go.
 * Federation builds a temporary folder holding two season databases of races and saved conditions,
 * and hands out Sessions with a fixed today. Dialogs and StepHold install their hook in the
 * constructor and clear it in the destructor, so only one of each should be alive at a time.
 */
#include "ui/ui_fixture.hpp"

#include <chrono>
#include <thread>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTest>
#include <QWidget>

#include "common/number_text.hpp"
#include "common/progress.hpp"
#include "data/settings_store.hpp"
#include "demo/jet_writer.hpp"
#include "ui/classification_window.hpp"
#include "ui/group_window.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"

namespace pendolia::test {

namespace {

// One QApplication for the whole test program, on the offscreen platform unless another one
// was asked for (a screenshot run under Xvfb).
class QtEnvironment : public ::testing::Environment {
public:
    // Runs once, before the first test.
    void SetUp() override
    {
        // Only a missing QT_QPA_PLATFORM is set, so a run that names another platform keeps it.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // Numbers on screen with "." whatever the machine's locale.
        setDecimalSign('.');
        // No test sends a page to a real printer.
        ui::setPrinterAvailableOverride(false);
    }
    // Destroys the QApplication after the last test.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation; Google Test takes ownership of the environment and
// deletes it.
[[maybe_unused]] ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

JetValue text(const std::string& s) { return s; }
JetValue num(double d) { return d; }

// Writes a Jet4 database with the tables concurso, coldeta, socios and club: one concurso row per
// race, and coldeta result rows only for races whose withRows is set.
void writeSeason(const std::filesystem::path& file, int year, const std::vector<FixtureRace>& races)
{
    // The vector is sized once and never grows, so the references taken to its four elements stay
    // valid.
    std::vector<JetTable> tables(4);
    JetTable& concurso = tables[0];
    concurso.name = "concurso";
    concurso.columns = {{"cocodigo", JetType::Text, 10},     {"conombre", JetType::Text, 40},
                        {"cofecha", JetType::DateTime},       {"copalomas", JetType::LongInteger},
                        {"consocios", JetType::LongInteger},  {"coclubreales", JetType::Integer},
                        {"coadujov", JetType::Text, 1},       {"conasofe", JetType::Text, 2},
                        {"cosuelta", JetType::Text, 8},       {"coordenada", JetType::Double},
                        {"coabcisa", JetType::Double},        {"cohuso", JetType::Text, 4},
                        {"cociento", JetType::Double}};
    JetTable& coldeta = tables[1];
    coldeta.name = "coldeta";
    coldeta.columns = {{"codigo", JetType::Text, 10},      {"anilla", JetType::Text, 12},
                       {"socio", JetType::Text, 10},       {"club", JetType::Text, 4},
                       {"distancia", JetType::Double},     {"provi", JetType::LongInteger},
                       {"veinte", JetType::Text, 1},       {"velocidad", JetType::Double},
                       {"comprobacion", JetType::Text, 8}, {"pais", JetType::Text, 3},
                       {"itali", JetType::Text, 1},        {"macom", JetType::Text, 1},
                       {"desid", JetType::Text, 1},        {"dia", JetType::LongInteger},
                       {"nasofe", JetType::Text, 2}};
    JetTable& socios = tables[2];
    socios.name = "socios";
    socios.columns = {{"slicencia", JetType::Text, 10}, {"snombre", JetType::Text, 40}, {"sclub", JetType::Text, 4},
                      {"standen", JetType::Text, 2},    {"snotanden", JetType::Text, 40}};
    // Three members: L1 and L2 in club 01, and L3 in club 02, the only one with "Si" and a loft
    // name.
    socios.rows = {
        {text("L1"), text("Ana Pérez"), text("01"), text("No"), text("")},
        {text("L2"), text("Bruno Gil"), text("01"), text("No"), text("")},
        {text("L3"), text("Carmen Ruiz"), text("02"), text("Si"), text("Palomar Ruiz")},
    };
    JetTable& club = tables[3];
    club.name = "club";
    club.columns = {{"ccodigo", JetType::Text, 4}, {"cnombrea", JetType::Text, 30}};
    club.rows = {{text("01"), text("Alameda")}, {text("02"), text("Pinar")}};

    for (const FixtureRace& r : races) {
        // Apart from code, name, date and pigeon count, every race gets the same fixed values in
        // the remaining columns.
        concurso.rows.push_back({text(r.code), text(r.name), *DateTime::parseIso(r.isoDate), num(r.pigeons), num(20),
                                 num(2), text("A"), text("S"), text("083000"), num(4123.456), num(512.5),
                                 text("30"), num(20)});
        if (!r.withRows)
            continue;
        // Three prize-list pigeons and two more clocked ones, fastest first by place.
        struct Result {
            const char* ring;
            const char* licence;
            int place;
            bool prize;
        };
        std::vector<Result> results = {{"06-100", "L1", 1, true}, {"06-200", "L2", 5, true},
                                       {"99-999", "L2", 30, false}, {"99-998", "L1", 31, false}};
        // The 2007 season adds a third prize pigeon, L3's at place 10, inserted at index 2 so the
        // places still run 1, 5, 10, 30, 31.
        if (year == 2007)
            results.insert(results.begin() + 2, {"07-300", "L3", 10, true});
        for (const Result& res : results) {
            // Speed falls as the place grows: place 1 gives 1490, place 31 gives 1190.
            const double speed = 1500.0 - res.place * 10;
            // The check text is "1015" followed by 10 plus the place, e.g. place 5 gives "101515".
            coldeta.rows.push_back({text(r.code), text(res.ring), text(res.licence), text("01"), num(350000),
                                    num(res.place), text(res.prize ? "S" : ""), num(speed), text("1015" + std::to_string(10 + res.place)),
                                    text("E"), text("I"), text("M"), text("D"), num(1), text("S")});
        }
    }
    writeJetDatabase(file, JetVersion::Jet4, tables);
}

} // namespace

Dialogs::Dialogs()
{
    ui::DialogHooks hooks;
    hooks.message = [this](const QString& title, const QString& text, ui::MessageIcon icon) {
        // Every message is kept with its title, text and icon so tests can assert how many
        // appeared and what they said.
        messages.push_back({title, text, icon});
    };
    hooks.yesNo = [this](const QString& title, const QString& text) {
        // Yes/no questions are logged with an Information icon and answered from the front of the
        // answers queue; an empty queue answers no.
        questions.push_back({title, text, ui::MessageIcon::Information});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    };
    // Save prompts are only counted; the reply is saveAnswer, or an empty string when none was
    // set.
    hooks.saveFile = [this](const QString&, const QString&) {
        ++savePrompts;
        return saveAnswer.value_or(QString());
    };
    // The question and the offered list are both recorded; with no queued answer the last offered
    // index is returned, which is -1 when nothing was offered.
    hooks.choice = [this](const QString& title, const QString& text, const QStringList& offered) {
        questions.push_back({title, text, ui::MessageIcon::Information});
        choices.push_back(offered);
        if (choiceAnswers.empty())
            return static_cast<int>(offered.size()) - 1;
        const int answer = choiceAnswers.front();
        choiceAnswers.pop_front();
        return answer;
    };
    ui::setDialogHooks(std::move(hooks));
}

// Clears the hooks so no later call reaches this destroyed object.
Dialogs::~Dialogs() { ui::setDialogHooks({}); }

// One try per 10 ms tick plus one, e.g. 1000 ms of patience gives 101 polls.
ModalWatcherBase::ModalWatcherBase(std::function<bool(QWidget*)> handle, int patienceMs)
    : handle_(std::move(handle)), triesLeft_(patienceMs / 10 + 1)
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
}

ModalWatcherBase::~ModalWatcherBase() { timer_.stop(); }

// handle_ decides whether the current modal widget is the expected one; returning true ends the
// polling.
void ModalWatcherBase::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && handle_(modal)) {
        timer_.stop();
        opened_ = true;
        return;
    }
    // Keeps polling while tries remain.
    if (--triesLeft_ > 0)
        return;
    timer_.stop();
    gaveUp_ = true;
    // The failure names any other modal window that was up, to tell a wrong window from none at
    // all.
    ADD_FAILURE() << "the expected modal window did not open"
                  << (modal ? " (another one was up: " + modal->objectName().toStdString() + ")" : std::string());
    // Rejecting an unexpected dialog makes its exec return so the test can go on instead of
    // hanging.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}

// Looks a button up by object name; when it is absent the test is marked failed and null is
// returned.
QPushButton* button(QWidget* window, const QString& name)
{
    auto* found = window->findChild<QPushButton*>(name);
    if (!found)
        ADD_FAILURE() << "no button " << name.toStdString();
    return found;
}

// Numbered buttons are named "Command" plus the number, e.g. 3 gives "Command3".
QPushButton* button(QWidget* window, int number) { return button(window, QStringLiteral("Command%1").arg(number)); }

// Checks that a window busy building a table ignores the user: the given controls are disabled,
// navigation keys do not move the selection in ListView1 or ListView2, Escape and close leave it
// visible, and no message appears.
void expectBusyWindowIgnoresThePerson(QWidget* window, const std::vector<QString>& disabledControls,
                                      const Dialogs& dialogs)
{
    for (const QString& name : disabledControls) {
        auto* control = window->findChild<QWidget*>(name);
        // ASSERT in a void helper returns from it at the first missing control.
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_FALSE(control->isEnabled()) << name.toStdString() << " answers while the table is built";
    }
    const std::size_t messages = dialogs.messages.size();
    for (const char* name : {"ListView1", "ListView2"}) {
        auto* list = window->findChild<QTreeView*>(QString::fromLatin1(name));
        ASSERT_NE(list, nullptr) << name;
        const int selected = ui::selectedRow(list);
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown}) {
            QTest::keyClick(list, key);
            EXPECT_EQ(ui::selectedRow(list), selected) << name << " moved on key " << key;
        }
    }
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Escape closed the window while the table is built";
    // A close request must be refused while the work runs.
    window->close();
    EXPECT_TRUE(window->isVisible()) << "the window closed while the table is built";
    EXPECT_EQ(dialogs.messages.size(), messages);
}

// The hook blocks the thread that reports the first non-pulse step whose stage starts with the
// given prefix, until released, cancelled or a minute has passed.
StepHold::StepHold(std::string stage) : stage_(std::move(stage))
{
    ui::setWorkStepHook([this](const ProgressStep& step) {
        // Once reached, later steps pass straight through, so only one step is ever held.
        if (reached_ || step.pulse || step.stage.substr(0, stage_.size()) != stage_)
            return;
        reached_ = true;
        // The one-minute cap keeps a test that never releases from blocking the worker for good.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < until) {
            if (released_ || ui::workCancelRequested()) {
                letGo_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

StepHold::~StepHold()
{
    ui::setWorkStepHook({});
}

// Spins the event loop for up to 60 s until the held step has been reached.
bool StepHold::waitReached()
{
    return QTest::qWaitFor([this] { return reached(); }, 60000);
}

void waitForWork(ui::GroupWindow& window)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.working(); }, 60000)) << "the work did not end";
}

void waitForWork(ui::ClassificationWindow& window)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.working(); }, 60000)) << "the work did not end";
}

// Shows the window and makes it the active one; the ASSERT fails the calling test when activation
// does not happen.
void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void focusControl(QWidget* control)
{
    // Events are processed so the focus change is delivered before any typing.
    control->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void typeText(QWidget* control, const QString& text) { QTest::keyClicks(control, text); }

Conditions fixtureConditions(const std::string& ruta)
{
    Conditions c;
    // Category A: 20 % of 100 pigeons (places 1..19), more than 10 members and 50 pigeons,
    // 100 < km < 1000, at most 10 races, more than 500 km in all.
    c.km1 = 500;
    c.ciento1 = 20;
    c.concurso1 = 10;
    c.concursante1 = 10;
    c.palomas1 = 50;
    c.distancia1 = 100;
    c.distancia11 = 1000;
    // Categories B, C, E alike; D with three tiers.
    c.km2 = c.km3 = c.km4 = 500;
    c.ciento2 = c.ciento3 = c.ciento4 = 20;
    c.concurso2 = c.concurso3 = c.concurso4 = 10;
    c.concursante2 = c.concursante3 = c.concursante4 = 10;
    c.palomas2 = c.palomas3 = c.palomas4 = 50;
    c.distancia2 = c.distancia3 = c.distancia4 = 100;
    c.distancia21 = c.distancia31 = c.distancia41 = 1000;
    c.km6 = 500;
    c.ciento6 = 20;
    c.conc6 = 10;
    c.socio6 = 10;
    c.palomas61 = 50;
    c.palomas62 = 60;
    c.palomas63 = 70;
    c.dist611 = 100;
    c.dist612 = 300;
    c.dist621 = 300;
    c.dist622 = 500;
    c.dist631 = 500;
    c.dist632 = 900;
    // Grupo C.
    c.km = 0;
    c.ciento = 20;
    c.concursante = 10;
    c.palomas = 50;
    c.ckm1 = 1500;
    c.ckm2 = 1200;
    c.km7 = 60;
    c.km30 = 40;
    // The two seasons match the pal06 and pal07 files written by Federation.
    c.ano1 = 2006;
    c.ano2 = 2007;
    c.ruta = ruta;
    return c;
}

// dataDir_ is built from dir_, so it relies on dir_ being constructed first.
Federation::Federation() : dataDir_(dir_.path() / "data")
{
    std::filesystem::create_directories(racesDir());
    std::filesystem::create_directories(dataDir_);
    // The 2006 season has three races with results; 2007 adds to its three a race of 100 pigeons
    // with no result rows and one with no pigeons at all.
    writeSeason(racesDir() / "pal06.mdb", 2006,
                {{"0601", "2006-04-02", "Alcala"}, {"0602", "2006-04-16", "Baeza"}, {"0603", "2006-05-07", "Cazorla"}});
    writeSeason(racesDir() / "pal07.mdb", 2007,
                {{"0701", "2007-04-01", "Daimiel"},
                 {"0702", "2007-04-15", "Ecija"},
                 {"0703", "2007-05-06", "Fuentes"},
                 {"0709", "2007-06-01", "Sin resultados", 100, false},
                 {"0708", "2007-06-08", "Sin palomas", 0, false}});
    // Saved conditions point ruta at the races folder.
    writeConditions(fixtureConditions(ruta()));
}

// The path ends in "/", so file names can be appended straight to it.
std::string Federation::ruta() const { return racesDir().string() + "/"; }

// Each call opens a new Session over the same data folder, with today fixed at 1 October 2007.
std::unique_ptr<Session> Federation::session()
{
    auto s = std::make_unique<Session>(dataDir_);
    s->fixedToday = DateTime{2007, 10, 1};
    return s;
}

// Reads conditions from Pendolia.db, falling back to default Conditions when none are saved.
Conditions Federation::conditions() const
{
    SettingsStore store(dataDir_ / "Pendolia.db");
    return store.loadConditions().value_or(Conditions{});
}

void Federation::writeConditions(const Conditions& c)
{
    SettingsStore store(dataDir_ / "Pendolia.db");
    store.saveConditions(c);
}

} // namespace pendolia::test

// The Grupo D window driven like an operator would, on the two-season fixture federation.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "groupc/group_c.hpp"
#include "ui/classification_window.hpp"
#include "ui/explain_dialog.hpp"
#include "ui/grupo_d_window.hpp"
#include "ui/text_table.hpp"
#include "ui/ui_fixture.hpp"

namespace pendolia::test {
namespace {

using ui::GrupoDWindow;

QRadioButton* option(QWidget* w, int n) { return w->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(n)); }

// Presses "Empezar" and waits until the ranking is on screen (or the build has failed).
void empezar(GrupoDWindow& window)
{
    QSignalSpy finished(&window, &GrupoDWindow::buildFinished);
    QTest::mouseClick(button(&window, "Command3"), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_FALSE(window.busy());
}

std::vector<std::string> column(const ui::TextTableModel* model, int c)
{
    std::vector<std::string> out;
    for (int r = 0; r < model->rows(); ++r)
        out.push_back(model->cell(r, c));
    return out;
}

class GrupoDWindowTest : public ::testing::Test {
protected:
    Federation federation;
    Dialogs dialogs;
};

// A second build while a ranking and a history are on screen: their lists hold rows, and a new
// selection in them would read the work tables the build is writing.
TEST_F(GrupoDWindowTest, ASecondBuildKeepsTheListsStillUntilItEnds)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    auto* listView1 = window.findChild<QTreeView*>(QStringLiteral("ListView1"));
    ui::selectRow(listView1, 1);
    ASSERT_EQ(window.history()->rows(), 6);

    QSignalSpy finished(&window, &GrupoDWindow::buildFinished);
    button(&window, "Command3")->click();
    ASSERT_TRUE(window.busy());
    expectBusyWindowIgnoresThePerson(&window,
                                     {"Command1", "Command2", "Command3", "Command4", "Command7", "ListView1",
                                      "ListView2", "Text15", "Motivos"},
                                     dialogs);
    EXPECT_EQ(ui::selectedRow(listView1), 1);
    EXPECT_EQ(window.history()->rows(), 6);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(window.ranking()->rows(), 3);
    EXPECT_TRUE(dialogs.messages.empty());
}

// "Cancelar" at any step before the work tables are replaced: the build stops, the transaction
// is never committed, and the previous ranking, work tables and build record stay, on screen and
// in the store.
TEST_F(GrupoDWindowTest, CancelarStopsTheBuildAndKeepsThePreviousRankingAndRecord)
{
    for (const char* stage : {"Leyendo", "Clasificando las palomas", "Grabando las tablas de trabajo"}) {
        SCOPED_TRACE(stage);
        auto session = federation.session();
        std::optional<StepHold> held; // outlives the window, whose end waits for its work
        GrupoDWindow window(*session);
        showActive(&window);
        empezar(window);
        ASSERT_EQ(window.ranking()->rows(), 3);
        StepHold& hold = held.emplace(stage);
        const std::optional<BuildRecord> before = session->work().buildRecord();
        ASSERT_TRUE(before);
        const std::size_t scoringBefore = session->work().scoringRows().size();

        // The next build is of one pigeon only: finished, it would leave one row.
        window.box(15)->setText(QStringLiteral("06-100"));
        QSignalSpy finished(&window, &GrupoDWindow::buildFinished);
        button(&window, "Command3")->click();
        ASSERT_TRUE(hold.waitReached());
        EXPECT_TRUE(window.progressBar()->isVisible());
        EXPECT_TRUE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
        ASSERT_TRUE(window.cancelButton()->isVisible());
        ASSERT_TRUE(window.cancelButton()->isEnabled());
        EXPECT_EQ(window.cancelButton()->text(), QStringLiteral("Cancela&r"));
        QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
        EXPECT_TRUE(hold.letGo());

        EXPECT_FALSE(window.busy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(window.cancelButton()->isVisible());
        EXPECT_FALSE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(column(window.ranking(), 1), (std::vector<std::string>{"06-100", "06-200", "07-300"}));
        EXPECT_EQ(window.shownBuild(), before);
        EXPECT_EQ(session->work().buildRecord(), before);
        EXPECT_EQ(session->work().scoringRows().size(), scoringBefore);
        // The window goes on: the outputs of the ranking on screen and "Empezar" answer.
        EXPECT_TRUE(button(&window, "Command3")->isEnabled());
        EXPECT_TRUE(button(&window, "Command2")->isEnabled());
        EXPECT_TRUE(button(&window, "Motivos")->isEnabled());
    }
}

// Closing the window while it builds asks first; "No" lets the build go on, "Sí" cancels it and
// waits for it to stop, and the work tables stay as they were.
TEST_F(GrupoDWindowTest, ClosingDuringABuildAsksThenCancelsIt)
{
    auto session = federation.session();
    StepHold hold("Leyendo");
    GrupoDWindow window(*session);
    showActive(&window);
    button(&window, "Command3")->click();
    ASSERT_TRUE(hold.waitReached());

    dialogs.answers = {false};
    window.close();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(dialogs.questions[0].text.startsWith(QStringLiteral("¿Cancelar el cálculo en curso?")));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.working());

    dialogs.answers = {true};
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.working());
    EXPECT_TRUE(hold.letGo());
    EXPECT_FALSE(session->work().buildRecord());
    EXPECT_TRUE(dialogs.messages.empty());
}

// "Motivos" and "Clasificaciones" read on the worker thread: while the work is held at a step,
// the window's event loop goes on (a timer fires and lets the work go), and the window they open
// comes after.
TEST_F(GrupoDWindowTest, MotivosAndClasificacionesLeaveTheEventLoopRunningWhileTheyRead)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    dialogs.answers = {true};
    // Presses `control` with the work held at its first read until a timer of the window's
    // thread fires; true when the timer fired while the work was held.
    auto pressHeld = [&](const char* control) {
        StepHold hold("Leyendo");
        bool firedWhileHeld = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (hold.reached() && !hold.letGo()) {
                firedWhileHeld = true;
                hold.release();
            }
        });
        timer.start();
        QTest::mouseClick(button(&window, control), Qt::LeftButton);
        EXPECT_TRUE(window.working());
        waitForWork(window);
        return firedWhileHeld;
    };
    {
        SCOPED_TRACE("Motivos");
        ModalWatcher<ui::ExplainDialog> watch(
            [](ui::ExplainDialog& shown) { EXPECT_EQ(shown.windowTitle(), QStringLiteral("Motivos 06-100")); });
        EXPECT_TRUE(pressHeld("Motivos"));
        EXPECT_TRUE(watch.opened());
    }
    {
        SCOPED_TRACE("Clasificaciones");
        ModalWatcher<ui::ClassificationWindow> watch(
            [](ui::ClassificationWindow& shown) { EXPECT_GT(shown.list()->rows(), 0); });
        EXPECT_TRUE(pressHeld("Command7"));
        EXPECT_TRUE(watch.opened());
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window.ranking()->rows(), 3);
}

TEST_F(GrupoDWindowTest, EachCategoryShowsItsConditionsAndTheTierBoxesOnlyForD)
{
    Conditions c = federation.conditions();
    c.km1 = 501;
    c.km2 = 502;
    c.km3 = 503;
    c.km6 = 506;
    c.km4 = 504;
    c.dist632 = 899;
    federation.writeConditions(c);
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);

    EXPECT_TRUE(option(&window, 1)->isChecked());
    const struct {
        int option;
        const char* caption;
        const char* km;
        bool tiers;
    } cases[] = {
        {4, "Condiciones para el Grupo D4 SPORT Internacional", "506", true},
        {1, "Condiciones para el Grupo D1 SPORT Internacional", "501", false},
        {2, "Condiciones para el Grupo D2 SPORT Internacional", "502", false},
        {3, "Condiciones para el Grupo D3 SPORT Internacional", "503", false},
        {5, "Condiciones para el Grupo D5 SPORT Internacional", "504", false}, // the fields numbered 4
    };
    for (const auto& k : cases) {
        QTest::mouseClick(option(&window, k.option), Qt::LeftButton);
        EXPECT_EQ(window.findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), QString::fromUtf8(k.caption));
        EXPECT_EQ(window.box(3)->text(), QString::fromUtf8(k.km)) << "Option" << k.option;
        EXPECT_EQ(window.box(1)->text(), QStringLiteral("2006"));
        EXPECT_EQ(window.box(2)->text(), QStringLiteral("2007"));
        for (int n : {11, 12, 13, 14, 16, 17})
            EXPECT_EQ(window.box(n)->isVisibleTo(&window), k.tiers) << "Option" << k.option << " Text" << n;
    }
    QTest::mouseClick(option(&window, 4), Qt::LeftButton);
    EXPECT_EQ(window.box(17)->text(), QStringLiteral("899"));
    EXPECT_EQ(window.box(14)->text(), QStringLiteral("70"));
}

TEST_F(GrupoDWindowTest, TheFormulaOfTheChosenCategoryShowsAndScoresTheBuild)
{
    auto session = federation.session();
    ExtraSettings extra = session->settings().loadExtra();
    extra.formulas['A'] = ScoringFormula::Coeficiente;
    extra.formulas['E'] = ScoringFormula::CoeficienteSinTope;
    session->settings().saveExtra(extra);
    GrupoDWindow window(*session);
    showActive(&window);

    const std::pair<int, const char*> shown[] = {
        {2, "Fórmula: Puntos (más alto gana)"},        {3, "Fórmula: Coeficiente (más bajo gana)"},
        {4, "Fórmula: Coeficiente (más bajo gana)"},   {5, "Fórmula: Coeficiente sin tope de 5.000"},
        {1, "Fórmula: Coeficiente (más bajo gana)"},
    };
    for (const auto& [n, text] : shown) {
        QTest::mouseClick(option(&window, n), Qt::LeftButton);
        EXPECT_EQ(window.formulaLabel()->text(), QString::fromUtf8(text)) << "Option" << n;
    }

    // Category A under the coefficient: every race of 100 pigeons, 06-100 first in each:
    // 1 x 1000 / 100 = 10 a race, 60 for six races.
    empezar(window);
    ASSERT_EQ(window.ranking()->rows(), 3);
    EXPECT_EQ(window.ranking()->row(0), (std::vector<std::string>{"1", "06-100", "L1", "Ana Pérez", "01", "2100", "6",
                                                                   "60.0000"}));
    EXPECT_EQ(window.history()->row(0),
              (std::vector<std::string>{"0601", "Alcala", "02/04/06", "100", "20", "1", "350", "10.0000", ""}));
}

TEST_F(GrupoDWindowTest, TheRingBoxNormalisesTheRingWhenLeft)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"07-00123", "07-123"}, {"07/123", "07-123"}, {"07123", "07-123"},
                 {"07-123", "07-123"},   {"", ""},             {"   ", "   "}};
    for (const auto& k : cases) {
        window.box(15)->setText(QString::fromUtf8(k.typed));
        focusControl(window.box(15));
        focusControl(window.box(1));
        EXPECT_EQ(window.box(15)->text(), QString::fromUtf8(k.shown)) << k.typed;
    }
}

TEST_F(GrupoDWindowTest, EmpezarNeedsASecondSeason)
{
    Conditions c = federation.conditions();
    c.ano2.reset();
    federation.writeConditions(c);
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    QPushButton* empezarButton = button(&window, "Command3");
    EXPECT_FALSE(empezarButton->isEnabled());

    focusControl(window.box(2));
    QTest::keyClicks(window.box(2), QStringLiteral("2007"));
    focusControl(window.box(3));
    EXPECT_TRUE(empezarButton->isEnabled());

    focusControl(window.box(2));
    window.box(2)->clear();
    focusControl(window.box(3));
    EXPECT_FALSE(empezarButton->isEnabled());
}

TEST_F(GrupoDWindowTest, EnterMovesToTheNextBoxAndInsertsNothing)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    focusControl(window.box(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.box(2));
    EXPECT_EQ(window.box(1)->text(), QStringLiteral("2006"));
    focusControl(window.box(10));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.box(15)); // the tier boxes are hidden in A
}

TEST_F(GrupoDWindowTest, EmpezarShowsTheRankingAndEverySelectionShowsItsHistory)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);

    // While the table is built: hourglass, notice, and the window still answering events.
    QSignalSpy finished(&window, &GrupoDWindow::buildFinished);
    // click() starts the build without running the event loop, so the end of a fast build cannot
    // be handled before the checks below.
    button(&window, "Command3")->click();
    EXPECT_TRUE(window.busy());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_TRUE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label8"))->text(),
              QStringLiteral("Elaborando Tabla , Espere por Favor. "));
    expectBusyWindowIgnoresThePerson(&window,
                                     {"Command1", "Command2", "Command3", "Command4", "Command7", "ListView1",
                                      "ListView2", "Text15", "Motivos"},
                                     dialogs);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    EXPECT_TRUE(dialogs.messages.empty());
    const ui::TextTableModel* ranking = window.ranking();
    ASSERT_EQ(ranking->rows(), 3);
    // Category A: more races first, then the higher coefficient sum.
    EXPECT_EQ(column(ranking, 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(ranking, 1), (std::vector<std::string>{"06-100", "06-200", "07-300"}));
    EXPECT_EQ(ranking->row(0), (std::vector<std::string>{"1", "06-100", "L1", "Ana Pérez", "01", "2100", "6",
                                                         "600.0000"}));
    EXPECT_FALSE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
    EXPECT_FALSE(window.findChild<QProgressBar*>(QStringLiteral("raya"))->isVisible());
    for (const char* name : {"Command2", "Command4", "Command7"})
        EXPECT_TRUE(button(&window, name)->isEnabled()) << name;

    // The first pigeon is selected and its history shows, in date order.
    auto* listView1 = window.findChild<QTreeView*>(QStringLiteral("ListView1"));
    EXPECT_EQ(ui::selectedRow(listView1), 0);
    EXPECT_EQ(column(window.history(), 0), (std::vector<std::string>{"0601", "0602", "0603", "0701", "0702", "0703"}));
    EXPECT_EQ(window.history()->row(0),
              (std::vector<std::string>{"0601", "Alcala", "02/04/06", "100", "20", "1", "350", "100.0000", ""}));

    // Moving the selection with the keyboard refreshes the history.
    listView1->setFocus();
    QTest::keyClick(listView1, Qt::Key_Down);
    QTest::keyClick(listView1, Qt::Key_Down);
    EXPECT_EQ(ui::selectedRow(listView1), 2);
    EXPECT_EQ(column(window.history(), 0), (std::vector<std::string>{"0701", "0702", "0703"}));
    EXPECT_EQ(column(window.history(), 5), (std::vector<std::string>{"10", "10", "10"}));
}

TEST_F(GrupoDWindowTest, NothingQualifyingClearsTheListsAndSaysSo)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    ASSERT_EQ(window.ranking()->rows(), 3);

    window.box(3)->setText(QStringLiteral("99999")); // no pigeon flies that far
    empezar(window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("aviso"));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("No Hay Ningun Registro "));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MessageIcon::Information);
    EXPECT_EQ(window.ranking()->rows(), 0);
    EXPECT_EQ(window.history()->rows(), 0);
    for (const char* name : {"Command2", "Command4", "Command7"})
        EXPECT_FALSE(button(&window, name)->isEnabled()) << name;
    EXPECT_TRUE(button(&window, "Command3")->isEnabled());
    EXPECT_FALSE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
}

TEST_F(GrupoDWindowTest, AMissingRaceDatabaseIsReportedAndTheWindowGoesOn)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    ASSERT_EQ(window.ranking()->rows(), 3);

    std::filesystem::rename(federation.racesDir() / "pal07.mdb", federation.racesDir() / "otro.mdb");
    empezar(window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Aviso"));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("pal07.mdb"))) << dialogs.messages[0].text.toStdString();
    // The earlier ranking and its work tables are still there and usable.
    EXPECT_EQ(window.ranking()->rows(), 3);
    EXPECT_EQ(session->work().totalsRows().size(), 3u);
    EXPECT_TRUE(button(&window, "Command3")->isEnabled());
    EXPECT_TRUE(button(&window, "Command2")->isEnabled());
    EXPECT_FALSE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
}

TEST_F(GrupoDWindowTest, DocumentoWritesTheTextListToTheFolderTyped)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    auto* frame5 = window.findChild<QGroupBox*>(QStringLiteral("Frame5"));
    EXPECT_FALSE(frame5->isVisible());

    QTest::mouseClick(button(&window, "Command4"), Qt::LeftButton);
    EXPECT_TRUE(frame5->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.box(8));

    // A folder whose parent is missing cannot be created: the frame stays for another try.
    const std::filesystem::path bad = federation.dataDir() / "no" / "existe";
    window.box(8)->setText(QString::fromStdString(bad.string() + "/"));
    QTest::mouseClick(button(&window, "Command5"), Qt::LeftButton);
    waitForWork(window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Aviso"));
    EXPECT_TRUE(frame5->isVisible());

    const std::filesystem::path folder = federation.dataDir() / "listas";
    window.box(8)->setText(QString::fromStdString(folder.string() + "/"));
    QTest::mouseClick(button(&window, "Command5"), Qt::LeftButton);
    waitForWork(window);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("Aviso"));
    // The message names the full path written.
    EXPECT_EQ(
        dialogs.messages[1].text,
        QString::fromStdString("EL Archivo " + (folder / "sport DCategoria A.txt").string() + " ha sido Grabado"));
    EXPECT_FALSE(frame5->isVisible());
    const std::string file = readFile(folder / "sport DCategoria A.txt");
    EXPECT_NE(file.find("06-100"), std::string::npos);
    EXPECT_NE(file.find("07-300"), std::string::npos);

    QTest::mouseClick(button(&window, "Command4"), Qt::LeftButton);
    QTest::mouseClick(button(&window, "Command6"), Qt::LeftButton);
    EXPECT_FALSE(frame5->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QTreeView*>(QStringLiteral("ListView1")));
}

TEST_F(GrupoDWindowTest, ImprimirWithoutAPrinterOffersAPdfFile)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);

    // Cancelling the file prompt writes nothing.
    QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    EXPECT_EQ(dialogs.savePrompts, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u); // "no printer" notice only
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("impresora")));

    const std::filesystem::path pdf = federation.dataDir() / "certificado.pdf";
    dialogs.saveAnswer = QString::fromStdString(pdf.string());
    QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    EXPECT_EQ(dialogs.savePrompts, 2);
    waitForWork(window);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
    // The message names the full path written.
    EXPECT_EQ(dialogs.messages.back().text, QString::fromStdString("EL Archivo " + pdf.string() + " ha sido Grabado"));
}

TEST_F(GrupoDWindowTest, ClasificacionesAsksAndOpensTheRaceOfTheSelectedHistoryRow)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);

    // "No": nothing is read and nothing opens.
    auto* listView2 = window.findChild<QTreeView*>(QStringLiteral("ListView2"));
    ui::selectRow(listView2, 1);
    QTest::mouseClick(button(&window, "Command7"), Qt::LeftButton);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, QStringLiteral("Atención"));
    EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("La Clasificacion  0602 esta lista ,?Desea Verla?"));
    EXPECT_FALSE(window.busy());

    // "Yes": the classification of that race opens modally; a race of the first season is
    // found although the second season's database is the current one.
    dialogs.answers.push_back(true);
    ui::selectRow(listView2, 0);
    QString shownRace;
    int shownRows = -1;
    ModalWatcher<ui::ClassificationWindow> watch([&](ui::ClassificationWindow& shown) {
        shownRace = shown.findChild<QLabel*>(QStringLiteral("Label2"))->text();
        shownRows = shown.list()->rows();
    });
    // The race is read on the worker thread; the window opens when it is read.
    QTest::mouseClick(button(&window, "Command7"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.opened() || watch.gaveUp(); }, 10000));
    EXPECT_TRUE(watch.opened());
    EXPECT_EQ(shownRace, QStringLiteral("ALCALA"));
    EXPECT_EQ(shownRows, 4); // every clocked pigeon of the race, within the prize quota
    EXPECT_EQ(window.ranking()->rows(), 3);
    EXPECT_EQ(window.history()->rows(), 6);
}

// After a build, another category is another build: its lists go and nothing can be printed,
// written or looked up until "Empezar" builds it.
TEST_F(GrupoDWindowTest, AnotherCategoryClearsTheListsAndDisablesTheOutputs)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    // An edit of a box the build does not read is put right by the build's values.
    window.box(4)->setText(QStringLiteral("99"));
    empezar(window);
    ASSERT_EQ(window.ranking()->rows(), 3);
    ASSERT_GT(window.history()->rows(), 0);
    EXPECT_EQ(window.box(4)->text(), QString::fromStdString(*window.shownBuild()->condition("porcentaje")));
    EXPECT_NE(window.box(4)->text(), QStringLiteral("99"));

    const struct {
        int option;
        bool listsStay;
    } steps[] = {{1, true}, {3, false}, {1, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.option);
        QTest::mouseClick(option(&window, step.option), Qt::LeftButton);
        EXPECT_EQ(window.ranking()->rows() > 0, step.listsStay);
        EXPECT_EQ(window.history()->rows() > 0, step.listsStay);
        for (const char* name : {"Command2", "Command4", "Command7"})
            EXPECT_EQ(button(&window, name)->isEnabled(), step.listsStay) << name;
    }
    EXPECT_TRUE(button(&window, "Command3")->isEnabled());

    // "Empezar" on category C builds C: the outputs come back, under C.
    QTest::mouseClick(option(&window, 3), Qt::LeftButton);
    empezar(window);
    ASSERT_TRUE(window.shownBuild());
    EXPECT_EQ(window.shownBuild()->category, "C");
    EXPECT_EQ(session->work().buildRecord(), window.shownBuild());
}

// Another program rebuilds the work tables while the window shows its ranking: printing,
// writing and the history are refused with a message, and the lists go.
TEST_F(GrupoDWindowTest, TablesRebuiltElsewhereAreNotPrintedUnderThisWindowsBuild)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    ASSERT_EQ(window.ranking()->rows(), 3);

    const struct {
        const char* what;
        const char* button;
    } outputs[] = {{"Imprimir", "Command2"}, {"Documento", "Command5"}, {"history", nullptr}};
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.what);
        dialogs.messages.clear();
        empezar(window);
        ASSERT_EQ(window.ranking()->rows(), 3);
        {
            auto other = federation.session(); // another pendolia-cli, say
            const auto in = groupc::groupCInputs(groupc::groupCBoxes(federation.conditions()), "Hembra", "06-100");
            groupc::runGroupC(*other, in);
        }
        const std::filesystem::path folder = federation.dataDir() / "listas";
        std::filesystem::remove_all(folder);
        dialogs.saveAnswer = QString::fromStdString((federation.dataDir() / "c.pdf").string());
        if (o.button && std::string(o.button) == "Command5") {
            QTest::mouseClick(button(&window, "Command4"), Qt::LeftButton);
            window.box(8)->setText(QString::fromStdString(folder.string() + "/"));
        }
        if (o.button)
            QTest::mouseClick(button(&window, o.button), Qt::LeftButton);
        else
            ui::selectRow(window.findChild<QTreeView*>(QStringLiteral("ListView1")), 1);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Grupo C (anilla 06-100, Hembra)")))
            << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\"Empezar\"")));
        EXPECT_EQ(dialogs.savePrompts, 0);
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_FALSE(std::filesystem::exists(federation.dataDir() / "c.pdf"));
        EXPECT_EQ(window.ranking()->rows(), 0);
        EXPECT_EQ(window.history()->rows(), 0);
        EXPECT_FALSE(button(&window, "Command2")->isEnabled());
    }
}

} // namespace
} // namespace pendolia::test

// The Grupo C window on the two-season fixture federation.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "groupd/group_d.hpp"
#include "ui/classification_window.hpp"
#include "ui/grupo_c_window.hpp"
#include "ui/text_table.hpp"
#include "ui/ui_fixture.hpp"

namespace pendolia::test {
namespace {

using ui::GrupoCWindow;


// Fixture for every test here. Each test gets a fresh two-season Federation and a Dialogs
// recorder. The window's messages and questions land in `messages` and `questions`, and queued
// `answers` reply to its questions.
class GrupoCWindowTest : public ::testing::Test {
protected:
    // Types the ring as an operator would (entering the box empties it) and presses "Empezar".
    void judge(GrupoCWindow& window, const QString& ring)
    {
        // Focus comes first: entering the box empties it, and keyClicks only appends at the
        // cursor. Without it, a ring typed after an earlier build would be tacked onto the
        // normalised ring already shown.
        focusControl(window.box(15));
        QTest::keyClicks(window.box(15), ring);
        // Returns only once buildFinished has been seen, so the checks that follow see the
        // finished build.
        empezar(window);
    }
    void empezar(GrupoCWindow& window)
    {
        // The spy is made before the click, so a build that ends inside mouseClick's event
        // processing is still counted; that is why the next check tries count() before waiting.
        QSignalSpy finished(&window, &GrupoCWindow::buildFinished);
        // Button 3 is "Empezar"; it is the one command enabled before any pigeon is judged.
        QTest::mouseClick(button(&window, 3), Qt::LeftButton);
        // Waits up to 60 seconds only if the build has not already finished during the click.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    }
    void expectButtons(GrupoCWindow& window, bool enabled)
    {
        // Buttons 2, 4 and 5 need a judged pigeon on screen; 4 opens the Documento frame and 5
        // asks for a race's classification. The streamed text names the failing button.
        for (int n : {2, 4, 5})
            EXPECT_EQ(button(&window, n)->isEnabled(), enabled) << "Command" << n;
    }

    // Each federation.session() opens this same data, so a second session (as at the end of this
    // file) can rewrite the work tables behind the window's back.
    Federation federation;
    Dialogs dialogs;
};

// Nothing is built here: these are the values the window loads on opening, checked straight after
// construction.
TEST_F(GrupoCWindowTest, LoadsTheConditionsAndDerivesTheKilometresPerSexAndSeason)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    EXPECT_EQ(window.box(11)->text(), QStringLiteral("900"));
    EXPECT_EQ(window.box(12)->text(), QStringLiteral("720"));
    EXPECT_EQ(window.box(13)->text(), QStringLiteral("600"));
    EXPECT_EQ(window.box(14)->text(), QStringLiteral("480"));
    // Label7 is a heading padded with exactly 8 spaces before the first season and 12 before the
    // second, so the spacing is part of the expected text.
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label7"))->text(),
              QStringLiteral("Total Km") + QString(8, QLatin1Char(' ')) + QStringLiteral("2006") +
                  QString(12, QLatin1Char(' ')) + QStringLiteral("2007"));
    EXPECT_EQ(window.box(1)->text(), QStringLiteral("2006"));
    EXPECT_EQ(window.box(3)->text(), QStringLiteral("10")); // Socios
    EXPECT_EQ(window.box(5)->text(), QStringLiteral("50")); // Palomas
    EXPECT_EQ(window.box(6)->text(), QStringLiteral("20")); // %
    EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(), QStringLiteral("Macho"));
    // Before any build, Empezar is the only enabled command of those checked.
    EXPECT_TRUE(button(&window, 3)->isEnabled());
    expectButtons(window, false);
}

// "07/00123" comes back as "07-123": the slash becomes a dash and the leading zeros of the number
// go. Enter then moves focus on to the sex combo.
TEST_F(GrupoCWindowTest, EnterInTheRingBoxMovesOnAndNormalisesTheRing)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    showActive(&window);
    focusControl(window.box(15));
    QTest::keyClicks(window.box(15), QStringLiteral("07/00123"));
    QTest::keyClick(window.box(15), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QComboBox*>(QStringLiteral("Combo1")));
    EXPECT_EQ(window.box(15)->text(), QStringLiteral("07-123"));
}

TEST_F(GrupoCWindowTest, BlanksInTheRingBoxBuildNothing)
{
    auto session = federation.session();
    // A row is placed in the work tables first, so the test can prove a blank ring leaves them
    // exactly as they were.
    ScoringRow kept;
    kept.anilla = "05-1";
    kept.codigo = "0501";
    session->work().replace({kept}, {});
    GrupoCWindow window(*session);
    showActive(&window);
    // setText, not typing, so the three blanks reach Empezar without passing through the box's
    // focus handling.
    window.box(15)->setText(QStringLiteral("   "));
    QSignalSpy finished(&window, &GrupoCWindow::buildFinished);
    QTest::mouseClick(button(&window, 3), Qt::LeftButton);
    // Lets any queued start of a build run; a spy count of zero afterwards means none started.
    QApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(QApplication::focusWidget(), window.box(15));
    EXPECT_EQ(window.box(15)->text(), QString()); // entering the box emptied it
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(session->work().scoringRows(), std::vector<ScoringRow>{kept});
}

// Typed as "06-00100", the ring is normalised to "06-100" before judging. The ranking counts 6
// races, matching the 6 history rows.
TEST_F(GrupoCWindowTest, AQualifyingPigeonShowsItsRowAndHistory)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    showActive(&window);
    judge(window, QStringLiteral("06-00100"));

    EXPECT_EQ(window.box(15)->text(), QStringLiteral("06-100"));
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(window.ranking()->rows(), 1);
    EXPECT_EQ(window.ranking()->row(0),
              (std::vector<std::string>{"1", "06-100", "L1", "Ana Pérez", "2100", "6", "60.0000"}));
    ASSERT_EQ(window.history()->rows(), 6);
    EXPECT_EQ(window.history()->row(0),
              (std::vector<std::string>{"0601", "Alcala", "02/04/06", "100", "20", "1", "350", "10.0000"}));
    expectButtons(window, true);
    // After a build, focus lands on the history list and the waiting notice (Frame2) is hidden.
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QTreeView*>(QStringLiteral("ListView2")));
    EXPECT_FALSE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
}

// While the pigeon is judged: hourglass, notice, and nothing that reads the work tables answers,
// whether the lists are empty or hold the previous pigeon's rows.
TEST_F(GrupoCWindowTest, WhileThePigeonIsJudgedTheWindowWaits)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    showActive(&window);
    // The second pass runs with the first build's history still shown. It proves the lists are
    // left untouched during a build, not just empty.
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build == 0 ? "first build" : "second build, over a history on screen");
        window.box(15)->setText(QStringLiteral("06-100"));
        QSignalSpy finished(&window, &GrupoCWindow::buildFinished);
        // click() starts the build without running the event loop, so a fast build cannot end
        // before the checks below.
        button(&window, 3)->click();
        ASSERT_TRUE(window.busy());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        EXPECT_TRUE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
        // Taken before the controls are poked, so the later comparison proves no click or key
        // refreshed the history mid-build.
        const int historyRows = window.history()->rows();
        expectBusyWindowIgnoresThePerson(&window,
                                         {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6",
                                          "ListView1", "ListView2", "Text15", "Motivos"},
                                         dialogs);
        EXPECT_EQ(window.history()->rows(), historyRows);
        // Only after the busy checks is the build allowed to finish.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
        EXPECT_FALSE(window.busy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(window.findChild<QGroupBox*>(QStringLiteral("Frame2"))->isVisible());
        // Both passes judge the same ring, so each ends with the same one ranking row and six
        // history rows.
        EXPECT_EQ(window.ranking()->rows(), 1);
        EXPECT_EQ(window.history()->rows(), 6);
        expectButtons(window, true);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GrupoCWindowTest, APigeonThatDoesNotQualifyIsReported)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    showActive(&window);
    // The failure is reported by a single "aviso" message. Its trailing space belongs to the
    // expected text.
    judge(window, QStringLiteral("07-300")); // flew nothing in the first season
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("aviso"));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("No Hay Ningun Registro "));
    EXPECT_EQ(window.ranking()->rows(), 0);
    expectButtons(window, false);
}

TEST_F(GrupoCWindowTest, ASecondBuildThatNoLongerQualifiesLeavesNoRowBehind)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    showActive(&window);
    judge(window, QStringLiteral("06-100"));
    ASSERT_EQ(window.ranking()->rows(), 1);

    // Same ring, a requirement raised: the earlier row must not pass for this build's result.
    window.box(11)->setText(QStringLiteral("5000"));
    empezar(window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("No Hay Ningun Registro "));
    EXPECT_EQ(window.ranking()->rows(), 0);
    EXPECT_EQ(window.history()->rows(), 0);
    expectButtons(window, false);
    // An empty totals table shows the failed build replaced the work tables instead of leaving the
    // previous pigeon's totals.
    EXPECT_TRUE(session->work().totalsRows().empty());
}

TEST_F(GrupoCWindowTest, OtroEmptiesTheRingAndTheListsAndLeavesTheWorkTables)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    showActive(&window);
    judge(window, QStringLiteral("06-100"));
    const std::vector<ScoringRow> scoring = session->work().scoringRows();
    ASSERT_FALSE(scoring.empty());

    // Button 6 ("Otro") only resets the screen. The work tables are compared with the snapshot
    // taken before it, and the conditions keep their loaded value.
    QTest::mouseClick(button(&window, 6), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), window.box(15));
    EXPECT_EQ(window.box(15)->text(), QString());
    EXPECT_EQ(window.ranking()->rows(), 0);
    EXPECT_EQ(window.history()->rows(), 0);
    expectButtons(window, false);
    EXPECT_EQ(session->work().scoringRows(), scoring);
    EXPECT_EQ(window.box(11)->text(), QStringLiteral("900"));
}

TEST_F(GrupoCWindowTest, DocumentoWritesTheCertificateFileIntoThePresetFolder)
{
    // The drive letter C is mapped to a folder under the fixture's data directory. The preset path
    // "C:\Archivos de Programa\" then resolves there instead of on a real drive.
    const std::filesystem::path driveC = federation.dataDir() / "unidad-c";
    std::filesystem::create_directories(driveC);
    auto session = federation.session();
    ExtraSettings extra = session->settings().loadExtra();
    extra.unidades['C'] = driveC.string();
    session->settings().saveExtra(extra);

    GrupoCWindow window(*session);
    showActive(&window);
    judge(window, QStringLiteral("06-100"));
    // Button 4 shows Frame4 with the preset folder in box 16 and focus on it; button 7 writes the
    // file.
    QTest::mouseClick(button(&window, 4), Qt::LeftButton);
    auto* frame4 = window.findChild<QGroupBox*>(QStringLiteral("Frame4"));
    EXPECT_TRUE(frame4->isVisible());
    EXPECT_EQ(window.box(16)->text(), QStringLiteral("C:\\Archivos de Programa\\"));
    EXPECT_EQ(QApplication::focusWidget(), window.box(16));

    QTest::mouseClick(button(&window, 7), Qt::LeftButton);
    // The message and file are checked only after the window's work has ended.
    waitForWork(window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Aviso"));
    // The message names the full path written.
    EXPECT_EQ(dialogs.messages[0].text,
              QString::fromStdString("EL Archivo " + (driveC / "Archivos de Programa" / "sport C .txt").string() +
                                     " ha sido Grabado"));
    EXPECT_FALSE(frame4->isVisible());
    // The file name carries a space before ".txt"; the content must hold the ring and the
    // scoring-history heading.
    const std::string file = readFile(driveC / "Archivos de Programa" / "sport C .txt");
    EXPECT_NE(file.find("06-100"), std::string::npos);
    EXPECT_NE(file.find("HISTORIAL PUNTUABLE"), std::string::npos);
    // The history's selection ends on its last row.
    EXPECT_EQ(ui::selectedRow(window.findChild<QTreeView*>(QStringLiteral("ListView2"))), 5);
}

TEST_F(GrupoCWindowTest, ClasificacionesOpensTheRaceOfTheHistory)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    showActive(&window);
    judge(window, QStringLiteral("06-100"));
    // Row 4 of the history is race 0702, the race the question names and the classification window
    // shows.
    ui::selectRow(window.findChild<QTreeView*>(QStringLiteral("ListView2")), 4);
    // Queues a yes for the "Desea Verla?" question. The watcher reads box 6 of the classification
    // window while it is open.
    dialogs.answers.push_back(true);
    QString shownCode;
    ModalWatcher<ui::ClassificationWindow> watch([&](ui::ClassificationWindow& shown) { shownCode = shown.box(6)->text(); });
    QTest::mouseClick(button(&window, 5), Qt::LeftButton);
    waitForWork(window);
    EXPECT_TRUE(watch.opened());
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // The double space after "Clasificacion" is part of the expected text.
    EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("La Clasificacion  0702 esta lista ,?Desea Verla?"));
    EXPECT_EQ(shownCode, QStringLiteral("0702"));
}

// "Cancelar" while another pigeon is judged: the judged pigeon's row, history and build record
// stay, on screen and in the work tables.
TEST_F(GrupoCWindowTest, CancelarKeepsTheJudgedPigeon)
{
    auto session = federation.session();
    std::optional<StepHold> held; // outlives the window, whose end waits for its work
    GrupoCWindow window(*session);
    showActive(&window);
    judge(window, QStringLiteral("06-100"));
    // Emplaced only after the first judging, so that build runs freely. The second build stops at
    // the step that writes the work tables.
    StepHold& hold = held.emplace("Grabando las tablas de trabajo");
    ASSERT_EQ(window.ranking()->rows(), 1);
    const int historyRows = window.history()->rows();
    const std::optional<BuildRecord> before = session->work().buildRecord();

    // 07-300 alone would end in "No Hay Ningun Registro". An empty message list afterwards shows
    // the cancelled build reported nothing.
    window.box(15)->setText(QStringLiteral("07-300"));
    QSignalSpy finished(&window, &GrupoCWindow::buildFinished);
    button(&window, 3)->click();
    // Cancel is pressed only once the build is parked at the held step, so it lands before the
    // tables are replaced.
    ASSERT_TRUE(hold.waitReached());
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window.ranking()->cell(0, 1), "06-100");
    EXPECT_EQ(window.history()->rows(), historyRows);
    // Both the window's record and the stored record must equal the snapshot taken before the
    // second build.
    EXPECT_EQ(window.shownBuild(), before);
    EXPECT_EQ(session->work().buildRecord(), before);
    expectButtons(window, true);
}

// The pigeon was judged for one sex: choosing the other clears its row and history and disables
// the outputs until "Empezar" judges it again.
TEST_F(GrupoCWindowTest, AnotherSexClearsTheListsAndDisablesTheOutputs)
{
    auto session = federation.session();
    GrupoCWindow window(*session);
    showActive(&window);
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
    judge(window, QStringLiteral("06-100"));
    ASSERT_EQ(window.ranking()->rows(), 1);
    ASSERT_EQ(window.shownBuild()->sex, "Macho");
    expectButtons(window, true);

    // Index 1 is Hembra. The change alone clears the lists, and going back to Macho does not
    // restore them.
    combo->setCurrentIndex(1); // Hembra
    EXPECT_EQ(window.ranking()->rows(), 0);
    EXPECT_EQ(window.history()->rows(), 0);
    expectButtons(window, false);
    combo->setCurrentIndex(0); // back to Macho: still nothing until the next build
    EXPECT_EQ(window.ranking()->rows(), 0);
    expectButtons(window, false);

    combo->setCurrentIndex(1);
    empezar(window);
    EXPECT_EQ(window.shownBuild()->sex, "Hembra");
    // After the new build, the stored build record is the one the window shows, now for Hembra.
    EXPECT_EQ(session->work().buildRecord(), window.shownBuild());
    ASSERT_EQ(window.ranking()->rows(), 1);
    expectButtons(window, true);
}

TEST_F(GrupoCWindowTest, TablesRebuiltElsewhereAreNotWrittenUnderThisWindowsBuild)
{
    const std::filesystem::path driveC = federation.dataDir() / "unidad-c";
    auto session = federation.session();
    ExtraSettings extra = session->settings().loadExtra();
    extra.unidades['C'] = driveC.string();
    session->settings().saveExtra(extra);
    GrupoCWindow window(*session);
    showActive(&window);
    judge(window, QStringLiteral("06-100"));
    ASSERT_EQ(window.ranking()->rows(), 1);
    {
        auto other = federation.session();
        const groupd::Category a = groupd::Category::A;
        groupd::runGroupD(*other, groupd::groupDInputs(groupd::groupDBoxes(federation.conditions(), a), a, ""));
    }
    // Documento and then write. The refusal is expected right after the click, with no waiting for
    // work: the message names the other build, no file is written, and the lists are cleared.
    QTest::mouseClick(button(&window, 4), Qt::LeftButton);
    QTest::mouseClick(button(&window, 7), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Grupo D, categoria A")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(driveC / "Archivos de Programa" / "sport C .txt"));
    EXPECT_EQ(window.ranking()->rows(), 0);
    expectButtons(window, false);
}

} // namespace
} // namespace pendolia::test

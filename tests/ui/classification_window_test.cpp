// The race classification window on the fixture federation, as the group windows open it after
// a build (current database: the second season's; then the first season's).
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "ui/classification_window.hpp"
#include "ui/text_table.hpp"
#include "ui/ui_fixture.hpp"

namespace pendolia::test {
namespace {

using ui::ClassificationWindow;

// Text of the QLabel child with that object name.
QString caption(QWidget* w, const char* name) { return w->findChild<QLabel*>(QString::fromUtf8(name))->text(); }

class ClassificationWindowTest : public ::testing::Test {
protected:
    // Replaces the work tables with no rows and a build record that names pal07.mdb as file2 and
    // pal06.mdb as file1; the window looks the race up in those two databases. The race code is
    // kept for race().
    std::unique_ptr<Session> openSession(const std::string& race)
    {
        auto s = federation.session();
        // The race is looked up in the seasons of the build that filled the work tables.
        BuildRecord build;
        build.file2 = (federation.racesDir() / "pal07.mdb").string();
        build.file1 = (federation.racesDir() / "pal06.mdb").string();
        s->work().replace({}, {}, build);
        race_ = race;
        return s;
    }
    // The race of the last openSession.
    const std::string& race() const { return race_; }
    Federation federation;
    Dialogs dialogs;

private:
    std::string race_;
};

TEST_F(ClassificationWindowTest, ShowsTheHeaderAndThePrizeListOfTheRace)
{
    auto session = openSession("0701");
    // No Aviso box may appear while the window loads a race that has results.
    ClassificationWindow window(*session, race());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Clasificación General"));
    EXPECT_EQ(caption(&window, "Label1"), QStringLiteral("Federacion Colombofila Marvanza"));
    EXPECT_EQ(caption(&window, "Label2"), QStringLiteral("DAIMIEL"));
    EXPECT_EQ(window.box(1)->text(), QStringLiteral("01/04/2007"));
    EXPECT_EQ(window.box(2)->text(), QStringLiteral("Medio Fondo "));
    EXPECT_EQ(window.box(5)->text(), QStringLiteral("100"));
    EXPECT_EQ(window.box(6)->text(), QStringLiteral("0701"));
    EXPECT_EQ(window.box(11)->text(), QStringLiteral("20"));
    EXPECT_EQ(window.box(8)->text(), QStringLiteral("4123.46"));
    EXPECT_EQ(caption(&window, "Label13"), QStringLiteral("20"));
    EXPECT_EQ(caption(&window, "Label14"), QStringLiteral("%  = "));
    EXPECT_EQ(caption(&window, "Label16"), QStringLiteral("Social"));
    EXPECT_EQ(caption(&window, "Label18"), QStringLiteral("Adultas"));

    // list() is the model behind the classification list; each column carries a heading, a width
    // in pixels and an alignment.
    const ui::TextTableModel* list = window.list();
    ASSERT_EQ(list->columns().size(), 13u);
    EXPECT_EQ(list->columns()[10].heading, QStringLiteral("Distancia   "));
    // Twips are divided by 15 to get pixels: 5292 / 15 = 352.8, which rounds to 353.
    EXPECT_EQ(list->columns()[6].widthPixels, 353); // 5292 twips
    EXPECT_EQ(list->columns()[3].align, Qt::AlignHCenter);
    EXPECT_EQ(list->columns()[12].align, Qt::AlignRight);
    ASSERT_EQ(list->rows(), 5); // every clocked pigeon, within the quota of 20
    EXPECT_EQ(list->cell(0, 0), "1");
    EXPECT_EQ(list->cell(0, 2), "06-100");
    EXPECT_EQ(list->cell(0, 4), "M"); // a race of type "S" shows its two marks
    EXPECT_EQ(list->cell(0, 3), "");
    EXPECT_EQ(list->cell(0, 6), "ANA PÉREZ");
    EXPECT_EQ(list->cell(0, 7), "Alameda");
    EXPECT_EQ(list->cell(0, 8), "10:15:11");
    EXPECT_EQ(list->cell(0, 10), "350000");
    EXPECT_EQ(list->cell(2, 6), "PALOMAR RUIZ"); // the member's loft name
    EXPECT_TRUE(button(&window, 2)->isEnabled());
    EXPECT_TRUE(button(&window, 4)->isEnabled());
    // Frame1, the destination prompt, stays hidden until button 4 is pressed.
    EXPECT_FALSE(window.findChild<QGroupBox*>(QStringLiteral("Frame1"))->isVisibleTo(&window));
    // The positions of the form: twips over 15.
    EXPECT_EQ(window.findChild<QTreeView*>(QStringLiteral("ListView1"))->geometry(), QRect(0, 248, 785, 233));
    EXPECT_EQ(button(&window, 4)->geometry().topLeft(), QPoint(608, 496));
}

TEST_F(ClassificationWindowTest, ARaceOfTheFirstSeasonIsFoundInItsOwnDatabase)
{
    // Race 0602 is found through the first-season file of the build record, pal06.mdb.
    auto session = openSession("0602");
    ClassificationWindow window(*session, race());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(caption(&window, "Label2"), QStringLiteral("BAEZA"));
    EXPECT_EQ(window.list()->rows(), 4);
}

TEST_F(ClassificationWindowTest, OutputsAreDisabledWhenThereIsNothingToShow)
{
    // messages is how many message boxes opening the window must raise; a null message means their
    // text is not compared.
    const struct {
        const char* race;
        int messages;
        const char* message;
    } cases[] = {
        {"0709", 0, ""},                                     // a race without result rows
        {"0708", 1, " El Numero de Palomas enviadas es 0"}, // no pigeons basketed
        {"9999", 1, nullptr},                                // in neither season
    };
    // Each case opens a fresh session and window. Every case must leave buttons 2 and 4 disabled
    // and button 1 enabled, with an empty list and a blank box 1.
    for (const auto& k : cases) {
        dialogs.messages.clear();
        auto session = openSession(k.race);
        ClassificationWindow window(*session, race());
        ASSERT_EQ(static_cast<int>(dialogs.messages.size()), k.messages) << k.race;
        if (k.messages && k.message) {
            EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(k.message));
        }
        if (k.messages) {
            EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Aviso"));
        }
        EXPECT_FALSE(button(&window, 2)->isEnabled()) << k.race;
        EXPECT_FALSE(button(&window, 4)->isEnabled()) << k.race;
        EXPECT_TRUE(button(&window, 1)->isEnabled());
        EXPECT_EQ(window.list()->rows(), 0);
        EXPECT_EQ(window.box(1)->text(), QString());
    }
}

TEST_F(ClassificationWindowTest, TheDestinationBoxOffersTheDiskDriveAndUpperCasesADrivePath)
{
    auto session = openSession("0701");
    ClassificationWindow window(*session, race());
    // The window is shown and made active so that focusWidget can be checked.
    showActive(&window);
    auto* frame1 = window.findChild<QGroupBox*>(QStringLiteral("Frame1"));
    // Button 4 opens Frame1 with box 12 focused and, on first use, filled with "A:".
    QTest::mouseClick(button(&window, 4), Qt::LeftButton);
    EXPECT_TRUE(frame1->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.box(12));
    EXPECT_EQ(window.box(12)->text(), QStringLiteral("A:"));

    window.box(12)->setText(QStringLiteral("c:\\listas\\"));
    // "&No" closes the frame without writing but keeps the typed path, upper-cased because it is a
    // drive path. The next opening shows that kept value instead of "A:".
    QTest::mouseClick(button(&window, 6), Qt::LeftButton); // "&No"
    EXPECT_FALSE(frame1->isVisible());
    EXPECT_EQ(window.box(12)->text(), QStringLiteral("C:\\LISTAS\\"));

    QTest::mouseClick(button(&window, 4), Qt::LeftButton);
    EXPECT_TRUE(frame1->isVisible());
    EXPECT_EQ(window.box(12)->text(), QStringLiteral("C:\\LISTAS\\"));
    EXPECT_TRUE(dialogs.messages.empty());

    // A path of this system keeps its case: /srv/Listas/ and /SRV/LISTAS/ are different folders.
    window.box(12)->setText(QStringLiteral("/srv/Listas/"));
    QTest::mouseClick(button(&window, 6), Qt::LeftButton);
    EXPECT_EQ(window.box(12)->text(), QStringLiteral("/srv/Listas/"));
}

TEST_F(ClassificationWindowTest, SiWritesTheDocumentOfTheListShown)
{
    // Drive A is mapped through the extra settings to a folder inside the data folder, so "&Si"
    // writes there.
    const std::filesystem::path driveA = federation.dataDir() / "disquete";
    std::filesystem::create_directories(driveA);
    auto session = openSession("0701");
    ExtraSettings extra = session->settings().loadExtra();
    extra.unidades['A'] = driveA.string();
    session->settings().saveExtra(extra);

    ClassificationWindow window(*session, race());
    showActive(&window);
    QTest::mouseClick(button(&window, 4), Qt::LeftButton);
    // "&Si" writes Claf<race>.txt, here Claf0701.txt, into the mapped folder. It reports this in
    // one Aviso box, closes the frame and puts focus on the list.
    QTest::mouseClick(button(&window, 5), Qt::LeftButton); // "&Si" with "A:"
    waitForWork(window);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Aviso"));
    // The message names the full path written.
    EXPECT_EQ(dialogs.messages[0].text,
              QString::fromStdString("EL Archivo " + (driveA / "Claf0701.txt").string() + " ha sido Grabado"));
    EXPECT_FALSE(window.findChild<QGroupBox*>(QStringLiteral("Frame1"))->isVisible());
    // The written file holds the race's place and the first pigeon's ring, so it is the list on
    // screen.
    const std::string file = readFile(driveA / "Claf0701.txt");
    EXPECT_NE(file.find("DAIMIEL"), std::string::npos);
    EXPECT_NE(file.find("06-100"), std::string::npos);
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QTreeView*>(QStringLiteral("ListView1")));

    // A destination that cannot be made keeps the prompt open and says why.
    QTest::mouseClick(button(&window, 4), Qt::LeftButton);
    // Neither folder of this path exists.
    window.box(12)->setText(QString::fromStdString((federation.dataDir() / "no" / "hay").string() + "/"));
    QTest::mouseClick(button(&window, 5), Qt::LeftButton);
    waitForWork(window);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("Aviso"));
    EXPECT_TRUE(window.findChild<QGroupBox*>(QStringLiteral("Frame1"))->isVisible());
}

TEST_F(ClassificationWindowTest, ImpresoraWithoutAPrinterWritesAPdf)
{
    auto session = openSession("0701");
    ClassificationWindow window(*session, race());
    const std::filesystem::path pdf = federation.dataDir() / "clasificacion.pdf";
    // saveAnswer is the file name the save dialog answers with. Button 2 writes a PDF there,
    // checked by its "%PDF-" header.
    dialogs.saveAnswer = QString::fromStdString(pdf.string());
    QTest::mouseClick(button(&window, 2), Qt::LeftButton);
    waitForWork(window);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
}

} // namespace
} // namespace pendolia::test

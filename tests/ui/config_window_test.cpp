// The configuration window: loading, the season headings and shares, the save, Enter as Tab and
// the extra settings.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "common/number_text.hpp"
#include "data/settings_store.hpp"
#include "ui/config_window.hpp"
#include "ui/ui_fixture.hpp"
#include "support/guards.hpp"

namespace pendolia::test {
namespace {

using ui::ConfigWindow;

// Looks up a QLabel by its object name among all descendants of w, the same way button() finds
// push buttons.
QLabel* label(QWidget* w, const char* name) { return w->findChild<QLabel*>(QString::fromUtf8(name)); }

TEST(ConfigWindow, LoadsARecordWithNulls)
{
    TempDir dir;
    Session session(dir.path());
    // Only three fields get values; every other optional field of Conditions goes to the store
    // unset, and the checks below read those back.
    Conditions c;
    c.palomas = 7;
    c.concursante1 = 12.5;
    c.ano1 = 2006;
    // km, ciento, km1, km2 and ruta are Null
    session.settings().saveConditions(c);

    // The window reads the stored conditions in its constructor, so its boxes can be checked
    // without showing it.
    ConfigWindow window(session);
    EXPECT_EQ(window.box(2)->text(), QStringLiteral("0"));  // km
    EXPECT_EQ(window.box(3)->text(), QStringLiteral("0"));  // ciento
    EXPECT_EQ(window.box(7)->text(), QStringLiteral("0"));  // km1
    EXPECT_EQ(window.box(12)->text(), QString());           // km2: a Null leaves the box empty
    EXPECT_EQ(window.box(6)->text(), QStringLiteral("7"));  // palomas
    EXPECT_EQ(window.box(10)->text(), QStringLiteral("12.5"));
    EXPECT_EQ(window.box(4)->text(), QStringLiteral("2006"));
    EXPECT_EQ(window.box(32)->text(), QString());
    // With ruta unset, box 56 is filled from the session's program folder text instead of staying
    // empty.
    EXPECT_EQ(window.box(56)->text(), QString::fromStdString(session.programFolderText()));
    // A freshly opened window has Command1 on and Command2 off. Pressing Command1 swaps the two,
    // as the next test shows, so a save through Command2 always comes after a Command1.
    EXPECT_TRUE(button(&window, "Command1")->isEnabled());
    EXPECT_FALSE(button(&window, "Command2")->isEnabled());
}

TEST(ConfigWindow, SavesEveryBoxAndTheFolderAsTypedAndSaysWhere)
{
    TempDir dir;
    Session session(dir.path());
    Dialogs dialogs;
    ConfigWindow window(session); // empty table: every box empty
    // Showing and activating the window gives it a real focus widget, which the focus check after
    // Command1 depends on.
    showActive(&window);
    EXPECT_EQ(window.box(7)->text(), QString());

    // Command1 swaps which of the two buttons is enabled and puts the focus in box 2.
    QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
    EXPECT_FALSE(button(&window, "Command1")->isEnabled());
    EXPECT_TRUE(button(&window, "Command2")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), window.box(2)); // the Grupo C "KMS" box

    window.box(4)->setText(QStringLiteral("2006"));
    window.box(32)->setText(QStringLiteral("2007"));
    // A comma typed as the decimal sign is read as a decimal point, so this box is stored as 12.5.
    window.box(7)->setText(QStringLiteral("12,5"));
    window.box(39)->setText(QStringLiteral("650"));
    window.box(55)->setText(QStringLiteral("900.5"));
    // ruta is stored exactly as typed, trailing backslash included, as checked below.
    window.box(56)->setText(QStringLiteral("C:\\Datos\\"));
    // Command2 writes every box and swaps the buttons back, so Command1 is on again and Command2
    // off.
    QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    EXPECT_TRUE(button(&window, "Command1")->isEnabled());
    EXPECT_FALSE(button(&window, "Command2")->isEnabled());

    // The save gives exactly one message, naming the database file Pendolia.db in the session's
    // folder.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Configuración guardada en ") + QString::fromStdString((dir.path() / "Pendolia.db").string()));

    const std::optional<Conditions> saved = session.settings().loadConditions();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->km1, 12.5);
    EXPECT_EQ(saved->distancia11, 650.0);
    EXPECT_EQ(saved->dist632, 900.5);
    EXPECT_EQ(saved->ano1, 2006.0);
    EXPECT_EQ(saved->ano2, 2007.0);
    EXPECT_EQ(saved->concurso, 2006.0); // the first season, from "Año 1"
    // Empty boxes are stored as 0, not left Null.
    for (auto field : {&Conditions::km, &Conditions::ciento, &Conditions::km2, &Conditions::palomas63,
                       &Conditions::ckm1, &Conditions::km30})
        EXPECT_EQ(saved.value().*field, 0.0);
    // None of the four categoria fields is typed here, yet the save stores them as "1" to "4".
    EXPECT_EQ(saved->categoria1, "1");
    EXPECT_EQ(saved->categoria2, "2");
    EXPECT_EQ(saved->categoria3, "3");
    EXPECT_EQ(saved->categoria4, "4");
    EXPECT_EQ(saved->ruta, "C:\\Datos\\");
}

TEST(ConfigWindow, ShowsTheNumbersItStoresWithoutLosingDecimals)
{
    // A value the window shows must be stored back as the same number, whatever the decimal sign.
    TempDir dir;
    Session session(dir.path());
    Dialogs dialogs;
    Conditions c;
    c.distancia1 = 120.5;
    session.settings().saveConditions(c);
    // Each pass pins one decimal sign and opens a new window on the same stored record. The 120.5
    // therefore goes out as text and comes back twice, once as "120.5" and once as "120,5".
    for (char sign : {'.', ','}) {
        PinnedDecimalSign pinned(sign);
        ConfigWindow window(session);
        EXPECT_EQ(window.box(35)->text(), sign == ',' ? QStringLiteral("120,5") : QStringLiteral("120.5"));
        // Command1 and then Command2 saves the boxes untouched, so any rounding or misreading of
        // the shown text would change the stored 120.5.
        QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
        QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
        EXPECT_EQ(session.settings().loadConditions()->distancia1, 120.5) << sign;
    }
}

TEST(ConfigWindow, SeasonHeadingsAndKilometreShares)
{
    TempDir dir;
    Session session(dir.path());
    Conditions c;
    c.ano1 = 2006;
    c.ano2 = 2007;
    c.ckm1 = 1000;
    c.ckm2 = 1500;
    c.km7 = 33;
    c.km30 = 50;
    session.settings().saveConditions(c);

    ConfigWindow window(session);
    showActive(&window);
    // On activation.
    EXPECT_EQ(label(&window, "Label2")->text(),
              QStringLiteral("Total KM en :    2006") + QString(17, QLatin1Char(' ')) + QStringLiteral("2007"));
    EXPECT_EQ(label(&window, "Label12")->text(), QStringLiteral("2006 :"));
    EXPECT_EQ(label(&window, "Label13")->text(), QStringLiteral("2007 :"));
    // Each share is a season total times a percentage: 1000 x 33 % = 330 into box 1, 1000 x 50 % =
    // 500 into box 33, 1500 x 33 % = 495 into box 13 and 1500 x 50 % = 750 into box 34.
    EXPECT_EQ(window.box(1)->text(), QStringLiteral("330"));
    EXPECT_EQ(window.box(33)->text(), QStringLiteral("500"));
    EXPECT_EQ(window.box(13)->text(), QStringLiteral("495"));
    EXPECT_EQ(window.box(34)->text(), QStringLiteral("750"));

    // Leaving Text16 recomputes the cocks' shares from the boxes as they stand.
    window.box(16)->setText(QStringLiteral("2000"));
    window.box(14)->setText(QStringLiteral("60"));
    window.box(15)->setText(QStringLiteral("40"));
    // Focusing box 16 and then box 5 makes box 16 lose focus, and leaving it is what starts the
    // recomputation.
    focusControl(window.box(16));
    focusControl(window.box(5));
    // Worked from the boxes as they now stand: 2000 x 60 % = 1200 and 2000 x 40 % = 800.
    EXPECT_EQ(window.box(1)->text(), QStringLiteral("1200"));
    EXPECT_EQ(window.box(33)->text(), QStringLiteral("800"));
    EXPECT_EQ(window.box(13)->text(), QStringLiteral("495")); // hens wait for Text17

    focusControl(window.box(17));
    focusControl(window.box(5));
    // Leaving box 17 recomputes the other pair with the same 60 and 40. The expected 900 and 600
    // are those shares of 1500, the ckm2 stored above.
    EXPECT_EQ(window.box(13)->text(), QStringLiteral("900"));
    EXPECT_EQ(window.box(34)->text(), QStringLiteral("600"));

    // Leaving Text32 rewrites the heading in its short form.
    focusControl(window.box(32));
    focusControl(window.box(5));
    EXPECT_EQ(label(&window, "Label2")->text(), QStringLiteral("Total KM en : 2006 - 2007"));
}

TEST(ConfigWindow, EnterMovesOnInTheFocusOrderAndInsertsNothing)
{
    TempDir dir;
    Session session(dir.path());
    ConfigWindow window(session);
    showActive(&window);
    // Each pair is a box and the control that Enter must move the focus to. The order follows the
    // window's focus chain and not the box numbers: Text4 goes to Text32, Text42 goes to Text5,
    // and Text34 goes to the Command1 button, written as 0.
    const struct {
        int from;
        int to;
    } cases[] = {{4, 32}, {32, 7}, {39, 12}, {42, 5}, {3, 14}, {34, 0 /* Command1 */}, {55, 56}};
    for (const auto& c : cases) {
        focusControl(window.box(c.from));
        const QString before = window.box(c.from)->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* expected = c.to ? static_cast<QWidget*>(window.box(c.to)) : button(&window, "Command1");
        EXPECT_EQ(QApplication::focusWidget(), expected) << "Enter in Text" << c.from;
        // The text is compared with what the box held before the key, so Enter must neither clear
        // the box nor add anything to it.
        EXPECT_EQ(window.box(c.from)->text(), before);
    }
    // The keypad's Enter too.
    focusControl(window.box(4));
    // Qt::Key_Enter with KeypadModifier is the keypad key, a different key code from Return, and
    // it must move on in the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.box(32));
}

TEST(ConfigWindow, BoxesOfTheFirstRowsSelectTheirTextOnEntry)
{
    TempDir dir;
    Session session(dir.path());
    Conditions c;
    c.distancia41 = 650;
    c.dist632 = 900;
    session.settings().saveConditions(c);
    ConfigWindow window(session);
    showActive(&window);

    // A click into Text42 selects its whole text, so typing replaces it.
    QTest::mouseClick(window.box(42), Qt::LeftButton, {}, QPoint(5, 5));
    // Events the click queued are handled before the selection is read.
    QApplication::processEvents();
    EXPECT_EQ(window.box(42)->selectedText(), QStringLiteral("650"));
    // Because the whole 650 is selected, the typed 700 replaces it instead of being added to it.
    QTest::keyClicks(window.box(42), QStringLiteral("700"));
    EXPECT_EQ(window.box(42)->text(), QStringLiteral("700"));

    // Row 4 boxes do nothing on entry: a click leaves the cursor where it fell.
    QTest::mouseClick(window.box(55), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(window.box(55)->selectedText(), QString());
}

TEST(ConfigWindow, BoxLimitsStopTypingButKeepLongerStoredValues)
{
    TempDir dir;
    Session session(dir.path());
    Conditions c;
    c.distancia1 = 1200; // four digits in a three-character box
    session.settings().saveConditions(c);
    ConfigWindow window(session);
    showActive(&window);
    // The stored 1200 is shown whole even though the box takes only three typed characters. The
    // limit applies to keystrokes, not to loaded text.
    EXPECT_EQ(window.box(35)->text(), QStringLiteral("1200"));

    // Each pair is a box and its character limit. Typing "123456" must leave only the first limit
    // characters, for example "1234" in Text4 and "123" in Text14.
    const struct {
        int box;
        int limit;
    } limits[] = {{4, 4}, {32, 4}, {7, 4}, {41, 4}, {42, 4}, {14, 3}, {15, 3}, {39, 3}, {40, 3}};
    for (const auto& l : limits) {
        // Clearing first makes the limit count from an empty box, so loaded text cannot use up
        // part of it.
        window.box(l.box)->clear();
        focusControl(window.box(l.box));
        QTest::keyClicks(window.box(l.box), QStringLiteral("123456"));
        EXPECT_EQ(window.box(l.box)->text(), QStringLiteral("123456").left(l.limit)) << "Text" << l.box;
    }
    // Row 4 has no limit.
    focusControl(window.box(50));
    QTest::keyClicks(window.box(50), QStringLiteral("123456"));
    EXPECT_EQ(window.box(50)->text(), QStringLiteral("123456"));
}

TEST(ConfigWindow, ExtraSettingsAreSavedAndABadDriveLetterSavesNothing)
{
    TempDir dir;
    Session session(dir.path());
    Dialogs dialogs;
    {
        ConfigWindow window(session);
        // The extra settings live in named widgets and are written by the guardarAjustes button,
        // separately from the conditions.
        window.findChild<QLineEdit*>(QStringLiteral("rutad"))->setText(QStringLiteral("D:\\Zurita\\"));
        window.findChild<QLineEdit*>(QStringLiteral("presidente"))->setText(QStringLiteral("Doña Pilar Ortega"));
        auto* drives = window.findChild<QTableWidget*>(QStringLiteral("unidades"));
        drives->setRowCount(1);
        // The drive letter is typed in lower case with a colon. It is stored under the key 'A',
        // and a reopened window shows it as "A".
        drives->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a:")));
        drives->setItem(0, 1, new QTableWidgetItem(QString::fromStdString((dir.path() / "usb").string())));
        // The window is destroyed at the closing brace, so the checks below see only what the
        // button wrote to the store.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("guardarAjustes")), Qt::LeftButton);
    }
    ExtraSettings extra = session.settings().loadExtra();
    EXPECT_EQ(extra.rutad, "D:\\Zurita\\");
    EXPECT_EQ(extra.presidente, "Doña Pilar Ortega");
    ASSERT_EQ(extra.unidades.size(), 1u);
    EXPECT_EQ(extra.unidades.at('A'), (dir.path() / "usb").string());
    // Settings the window was not given keep their default values.
    EXPECT_EQ(extra.federacion, ExtraSettings{}.federacion);

    {
        ConfigWindow window(session); // loads what was saved
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("rutad"))->text(), QStringLiteral("D:\\Zurita\\"));
        auto* drives = window.findChild<QTableWidget*>(QStringLiteral("unidades"));
        ASSERT_EQ(drives->rowCount(), 1);
        EXPECT_EQ(drives->item(0, 0)->text(), QStringLiteral("A"));
        window.findChild<QLineEdit*>(QStringLiteral("presidente"))->setText(QStringLiteral("Otro"));
        drives->setRowCount(2);
        // "1" is refused as a drive letter. The save gives one "Aviso" message that quotes the
        // entry, and nothing on that page is written, so the "Otro" typed as presidente is not
        // stored.
        drives->setItem(1, 0, new QTableWidgetItem(QStringLiteral("1")));
        drives->setItem(1, 1, new QTableWidgetItem(QStringLiteral("/tmp")));
        // Cleared so that the count below sees only this save's message.
        dialogs.messages.clear();
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("guardarAjustes")), Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Aviso"));
        EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\"1\""))) << dialogs.messages[0].text.toStdString();
    }
    EXPECT_EQ(session.settings().loadExtra().presidente, "Doña Pilar Ortega");
}

TEST(ConfigWindow, EachCategoryHasItsFormulaSavedWithTheConditions)
{
    TempDir dir;
    Session session(dir.path());
    Dialogs dialogs;
    {
        ConfigWindow window(session);
        // The formula each category shows by default. D offers two choices and the others three;
        // E's third choice is the coefficient without the 5.000 cap.
        const std::pair<char, const char*> usual[] = {{'A', "Puntos (más alto gana)"},
                                                      {'B', "Puntos (más alto gana)"},
                                                      {'C', "Coeficiente (más bajo gana)"},
                                                      {'D', "Coeficiente (más bajo gana)"},
                                                      {'E', "Coeficiente (más bajo gana)"}};
        for (const auto& [category, text] : usual) {
            EXPECT_EQ(window.formulaChoice(category)->currentText(), QString::fromUtf8(text)) << category;
            EXPECT_EQ(window.formulaChoice(category)->count(), category == 'D' ? 2 : 3) << category;
        }
        EXPECT_EQ(window.formulaChoice('E')->itemText(2), QStringLiteral("Coeficiente sin tope de 5.000"));

        // E is moved to its third formula and B to its second. Command1 and Command2 then save
        // them together with the conditions.
        window.formulaChoice('E')->setCurrentIndex(2);
        window.formulaChoice('B')->setCurrentIndex(1);
        QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
        QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    }
    // Only the categories moved off their usual formula keep a setting.
    EXPECT_EQ(session.settings().loadExtra().formulas,
              (std::map<char, ScoringFormula>{{'B', ScoringFormula::Coeficiente},
                                              {'E', ScoringFormula::CoeficienteSinTope}}));
    {
        ConfigWindow window(session); // shows what was saved; the other page's save keeps it
        EXPECT_EQ(window.formulaChoice('E')->currentText(), QStringLiteral("Coeficiente sin tope de 5.000"));
        EXPECT_EQ(window.formulaChoice('A')->currentText(), QStringLiteral("Puntos (más alto gana)"));
        // Saving the other page with guardarAjustes stores the new presidente and keeps both
        // formulas already stored.
        window.findChild<QLineEdit*>(QStringLiteral("presidente"))->setText(QStringLiteral("Otro"));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("guardarAjustes")), Qt::LeftButton);
    }
    EXPECT_EQ(session.settings().loadExtra().presidente, "Otro");
    EXPECT_EQ(session.settings().loadExtra().formulas.size(), 2u);
}

TEST(ConfigWindow, OpeningAgainShowsTheStoredConditionsAfresh)
{
    TempDir dir;
    Session session(dir.path());
    Dialogs dialogs;
    {
        ConfigWindow window(session);
        window.box(7)->setText(QStringLiteral("1500")); // typed but never saved
    }
    {
        // A new window reads the store again, so the 1500 typed but never saved is gone and box 7
        // is empty.
        ConfigWindow window(session);
        EXPECT_EQ(window.box(7)->text(), QString());
        // The typing happens after Command1, and only Command2 writes it.
        QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
        window.box(7)->setText(QStringLiteral("1500"));
        QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    }
    ConfigWindow window(session);
    EXPECT_EQ(window.box(7)->text(), QStringLiteral("1500"));
}

// A refused value is marked in its box and named in a message; nothing of that "Aceptar" is
// written, and the mended value then saves.
TEST(ConfigWindow, ARefusedValueIsMarkedAndNothingIsSaved)
{
    TempDir dir;
    Session session(dir.path());
    Dialogs dialogs;
    ConfigWindow window(session);
    QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
    // A valid value in box 12 and a presidente on the other page are held back by every refused
    // save below. Both are written by the one save that succeeds.
    window.box(12)->setText(QStringLiteral("700"));
    window.findChild<QLineEdit*>(QStringLiteral("presidente"))->setText(QStringLiteral("Otro presidente"));
    struct Case {
        int box;
        const char* typed;
        const char* message;
    };
    // Each case puts one bad value into one box. The expected message names the field, quotes the
    // text and says what kind of value is wanted.
    const Case cases[] = {
        {7, "abc", "km1: «abc» no es un número"},
        {8, "150", "ciento1: «150» no es un porcentaje entre 0 y 100"},
        {4, "19x9", "año1: «19x9» no es un año de cuatro cifras"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The box's earlier text is put back after each case, so every save fails on that one box
        // only.
        const QString before = window.box(c.box)->text();
        window.box(c.box)->setText(QString::fromUtf8(c.typed));
        dialogs.messages.clear();
        // After a refused save the box has a border style and the message as its tooltip, and
        // Command2 stays on. Neither the conditions nor the extra settings reach the store.
        QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromUtf8(c.message))) << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("No se ha guardado nada")));
        EXPECT_TRUE(window.box(c.box)->styleSheet().contains(QStringLiteral("border")));
        EXPECT_TRUE(window.box(c.box)->toolTip().contains(QString::fromUtf8(c.message)));
        EXPECT_TRUE(button(&window, "Command2")->isEnabled()); // the operator can mend it
        EXPECT_FALSE(session.settings().loadConditions());
        EXPECT_EQ(session.settings().loadExtra().presidente, ExtraSettings{}.presidente);
        window.box(c.box)->setText(before);
    }
    // A certificate text too long for its line is marked on the other page.
    auto* domicilio = window.findChild<QLineEdit*>(QStringLiteral("domicilio"));
    // At 100 characters the text is refused as too long. The refusal also switches the "paginas"
    // tab widget to index 1, so the marked box can be seen.
    domicilio->setText(QString(100, QLatin1Char('d')));
    QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    EXPECT_TRUE(domicilio->styleSheet().contains(QStringLiteral("border")));
    EXPECT_EQ(window.findChild<QTabWidget*>(QStringLiteral("paginas"))->currentIndex(), 1); // its page is shown
    EXPECT_FALSE(session.settings().loadConditions());
    domicilio->setText(QStringLiteral("Calle Mayor 1"));

    dialogs.messages.clear();
    // With every value mended, a single save writes both pages and clears the marks.
    QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Configuración guardada en ")));
    EXPECT_TRUE(domicilio->styleSheet().isEmpty()); // the marks go with the next save
    EXPECT_EQ(session.settings().loadConditions()->km2, 700.0);
    // "&Aceptar" saves the other page too.
    EXPECT_EQ(session.settings().loadExtra().presidente, "Otro presidente");
    EXPECT_EQ(session.settings().loadExtra().domicilio, "Calle Mayor 1");
}

// After a save the boxes show what is stored, not what was typed.
TEST(ConfigWindow, TheBoxesShowWhatIsStoredAfterASave)
{
    TempDir dir;
    Session session(dir.path());
    Dialogs dialogs;
    // The comma is pinned as the decimal sign for the whole test, so stored decimals come back
    // with a comma.
    PinnedDecimalSign pinned(',');
    // The folder must exist before the save for a separator to be added to it.
    std::filesystem::create_directories(dir / "carreras");
    ConfigWindow window(session);
    QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
    // The blanks and the trailing zero are dropped and the typed dot is read as a decimal point,
    // so the stored 12.5 comes back as "12,5".
    window.box(7)->setText(QStringLiteral(" 12.50 "));
    // An empty box is stored as 0 and then shown as "0", like box 12, which nobody typed into.
    window.box(4)->setText(QString());
    window.box(56)->setText(QString::fromStdString((dir / "carreras").string()));
    QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    EXPECT_EQ(window.box(7)->text(), QStringLiteral("12,5"));
    EXPECT_EQ(window.box(4)->text(), QStringLiteral("0"));
    EXPECT_EQ(window.box(12)->text(), QStringLiteral("0"));
    // A folder that exists gets its separator, and the confirmation says so.
    EXPECT_EQ(window.box(56)->text(), QString::fromStdString((dir / "carreras").string() + "/"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("es una carpeta; se guarda como")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(session.settings().loadConditions()->ruta, (dir / "carreras").string() + "/");
}

// "&Salir" with changes not saved asks first: Cancelar stays, Descartar leaves without saving,
// Guardar saves and leaves. Without changes it just leaves.
TEST(ConfigWindow, SalirAsksFirstWhenThereAreUnsavedChanges)
{
    TempDir dir;
    Session session(dir.path());
    Dialogs dialogs;
    {
        // Nothing has changed in this window, so Command3 hides it without asking.
        ConfigWindow window(session);
        showActive(&window);
        QTest::mouseClick(button(&window, "Command3"), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(dialogs.questions.empty());
    }
    // The enum follows the order of the choice's buttons, so each value is also the index of the
    // answer given: Guardar 0, Descartar 1, Cancelar 2.
    enum Answer { Guardar, Descartar, Cancelar };
    // All passes share one store. Guardar runs last, so the two earlier passes still find nothing
    // stored when they check.
    for (const int answer : {Cancelar, Descartar, Guardar}) {
        SCOPED_TRACE(answer);
        dialogs.questions.clear();
        dialogs.choices.clear();
        dialogs.choiceAnswers = {answer};
        ConfigWindow window(session);
        showActive(&window);
        window.box(7)->setText(QStringLiteral("1500"));
        QTest::mouseClick(button(&window, "Command3"), Qt::LeftButton);
        ASSERT_EQ(dialogs.choices.size(), 1u);
        EXPECT_EQ(dialogs.choices[0],
                  (QStringList{QStringLiteral("&Guardar"), QStringLiteral("&Descartar"), QStringLiteral("&Cancelar")}));
        // Only Cancelar leaves the window on screen, and only Guardar stores the typed 1500.
        EXPECT_EQ(window.isVisible(), answer == Cancelar);
        const auto stored = session.settings().loadConditions();
        EXPECT_EQ(stored && stored->km1 == 1500.0, answer == Guardar);
    }
}

} // namespace
} // namespace pendolia::test

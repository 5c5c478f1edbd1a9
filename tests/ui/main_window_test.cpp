// The main window: its menu and the date/time switch of the status bar.
#include <set>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/main_window.hpp"
#include "ui/status_panel.hpp"
#include "ui/ui_fixture.hpp"

namespace pendolia::test {
namespace {

using ui::StatusPanel;

// The window title and the "texto" panel both carry the program's name, and the menu bar has
// exactly three top entries, of which only the first opens a submenu.
TEST(MainWindow, MenuHasTheEntriesOfTheProgram)
{
    TempDir dir;
    Session session(dir.path());
    app::MainWindow window(session);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Programa para las Pendolia"));
    EXPECT_EQ(window.findChild<StatusPanel*>(QStringLiteral("texto"))->text(),
              QStringLiteral("Programa para las Pendolia"));

    // Top-level actions come back in the order they were added, so the indexes below check both
    // names and order.
    const QList<QAction*> top = window.menuBar()->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), QStringLiteral("1 Mantenimiento"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("2 Grupo C"));
    EXPECT_EQ(top[2]->text(), QStringLiteral("3 GrupoD"));
    EXPECT_EQ(top[1]->menu(), nullptr); // chosen directly: opens the window
    EXPECT_EQ(top[2]->menu(), nullptr);

    QMenu* mante = top[0]->menu();
    ASSERT_NE(mante, nullptr);
    const QList<QAction*> items = mante->actions();
    // Qt counts the separator as an action, so four items stand for three commands and the line
    // between "Importar" and "salir".
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Configuracion"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Importar"));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("salir"));
}

// Every file and folder under a folder (the databases' contents are compared through the stores:
// SQLite may rewrite their bytes on its own).
std::set<std::string> folderContents(const std::filesystem::path& dir)
{
    // A sorted set of relative paths lets two snapshots of the same folder compare equal
    // regardless of the order the iterator walks it.
    std::set<std::string> names;
    // Recursive, so folders and files at every depth are listed, not only the top level.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        names.insert(e.path().lexically_relative(dir).string());
    return names;
}

// Triggering "Importar" must leave everything as it was: no modal window, no message, the same
// saved conditions, extra settings and work rows, and the same set of files in the data folder.
TEST(MainWindow, ImportarChangesNothing)
{
    Federation fed;
    Dialogs dialogs;
    auto session = fed.session();
    // One default scoring row makes the work table non-empty, so any clearing or rewrite of it
    // would show in the comparison.
    session->work().replace({ScoringRow{}}, {});
    app::MainWindow window(*session);
    showActive(&window);
    // All snapshots are taken after the window is shown and before the trigger, so only the
    // action's effects are measured.
    const auto before = folderContents(fed.dataDir());
    const auto conditions = session->settings().loadConditions();
    const auto extra = session->settings().loadExtra();
    const auto work = session->work().scoringRows();

    window.findChild<QAction*>(QStringLiteral("Imp"))->trigger();
    // Lets any queued work started by the action run before the checks.
    QApplication::processEvents();

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(session->settings().loadConditions(), conditions);
    EXPECT_EQ(session->settings().loadExtra(), extra);
    EXPECT_EQ(session->work().scoringRows(), work);
    EXPECT_EQ(folderContents(fed.dataDir()), before);
}

// Each menu entry opens its window, modal over the main one; "salir" ends the program.
TEST(MainWindow, MenuEntriesOpenTheirWindowsAndSalirCloses)
{
    Federation fed;
    Dialogs dialogs;
    auto session = fed.session();
    app::MainWindow window(*session);
    showActive(&window);
    // Pairs each action's object name with the object name of the dialog it must open.
    const struct {
        const char* action;
        const char* window;
    } entries[] = {{"Conf", "tconfig"}, {"grupoc", "GrupoC1"}, {"grupd", "GrupoDTg"}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.action);
        QString shown;
        bool modal = false;
        // Armed before the trigger so its polling timer is already running when the dialog becomes
        // the active modal widget; the callback only records the dialog's name and modality.
        ModalWatcher<QDialog> watch([&](QDialog& d) {
            shown = d.objectName();
            modal = d.isModal();
        });
        window.findChild<QAction*>(QString::fromLatin1(entry.action))->trigger();
        EXPECT_TRUE(watch.opened());
        EXPECT_EQ(shown, QString::fromLatin1(entry.window));
        EXPECT_TRUE(modal);
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_TRUE(dialogs.messages.empty());
    // "sal" is the object name of "salir"; it must hide the main window.
    window.findChild<QAction*>(QStringLiteral("sal"))->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST(MainWindow, ClicksOnThePanelsSwitchTheDayPanelBetweenDateAndTime)
{
    TempDir dir;
    Session session(dir.path());
    app::MainWindow window(session);
    showActive(&window);
    auto* texto = window.findChild<StatusPanel*>(QStringLiteral("texto"));
    auto* dia = window.findChild<StatusPanel*>(QStringLiteral("dia"));
    ASSERT_TRUE(texto && dia);
    // The day panel starts on the date.
    EXPECT_EQ(dia->panelStyle(), StatusPanel::Style::Date);

    // Each click inverts the switch; "dia" shows the date only when clicked with the switch on.
    const struct {
        StatusPanel* clicked;
        // The style "dia" must show after this click.
        StatusPanel::Style diaShows;
        // The value the window's switch must have after this click.
        bool switchAfter;
    } steps[] = {
        {dia, StatusPanel::Style::Date, true},
        {dia, StatusPanel::Style::Time, false},
        {dia, StatusPanel::Style::Date, true},
        {texto, StatusPanel::Style::Time, false},
        {texto, StatusPanel::Style::Time, true},
        {dia, StatusPanel::Style::Time, false},
        {dia, StatusPanel::Style::Date, true},
    };
    // Worked trace: the switch starts off, so the first click on "dia" turns it on and "dia" shows
    // the date; in step five a click on "texto" turns it on again but leaves "Time", since only a
    // click on "dia" brings the date back.
    int n = 0;
    for (const auto& step : steps) {
        QTest::mouseClick(step.clicked, Qt::LeftButton);
        // n numbers the click in the failure message, starting at 0.
        EXPECT_EQ(dia->panelStyle(), step.diaShows) << "click " << n;
        EXPECT_EQ(window.dateTimeSwitch(), step.switchAfter) << "click " << n;
        ++n;
    }
    // The time panel shows hours and minutes, the date panel the short date.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(dia->text()).hasMatch())
        << dia->text().toStdString();
    // After the last step the switch is on and "dia" shows the date; this click on "texto" turns
    // it off and switches "dia" to the time checked next.
    QTest::mouseClick(texto, Qt::LeftButton);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(dia->text()).hasMatch())
        << dia->text().toStdString();
}

} // namespace
} // namespace pendolia::test

// The main window: its menu and the date/time switch of the status bar.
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

TEST(MainWindow, MenuHasTheEntriesOfTheProgram)
{
    TempDir dir;
    Session session(dir.path());
    app::MainWindow window(session);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Programa para las Pendolia"));
    EXPECT_EQ(window.findChild<StatusPanel*>(QStringLiteral("texto"))->text(),
              QStringLiteral("Programa para las Pendolia"));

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
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Configuracion"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Importar"));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("salir"));
}

TEST(MainWindow, ImportarChangesNothing)
{
    TempDir dir;
    Session session(dir.path());
    app::MainWindow window(session);
    showActive(&window);
    window.findChild<QAction*>(QStringLiteral("Imp"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
    EXPECT_EQ(dia->panelStyle(), StatusPanel::Style::Date);

    // Each click inverts the switch; "dia" shows the date only when clicked with the switch on.
    const struct {
        StatusPanel* clicked;
        StatusPanel::Style diaShows;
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
    int n = 0;
    for (const auto& step : steps) {
        QTest::mouseClick(step.clicked, Qt::LeftButton);
        EXPECT_EQ(dia->panelStyle(), step.diaShows) << "click " << n;
        EXPECT_EQ(window.dateTimeSwitch(), step.switchAfter) << "click " << n;
        ++n;
    }
    // The time panel shows hours and minutes, the date panel the short date.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(dia->text()).hasMatch())
        << dia->text().toStdString();
    QTest::mouseClick(texto, Qt::LeftButton);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(dia->text()).hasMatch())
        << dia->text().toStdString();
}

} // namespace
} // namespace pendolia::test

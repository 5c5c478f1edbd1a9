// What the operator of a desktop program expects of every window: lists that sort, find, copy and
// export; files written while the window goes on answering; Enter on a focused button; one Alt letter per control; Esc that asks before a ranking
// goes; print preview; read-only boxes for stored conditions; windows that fit a 1366x768 screen
// and come back at their size; a first start that offers the next step; Qt's texts in Spanish.
#include <set>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "app/main_window.hpp"
#include "common/number_text.hpp"
#include "common/table_export.hpp"
#include "groupd/group_d.hpp"
#include "support/unwritable.hpp"
#include "ui/classification_window.hpp"
#include "ui/config_window.hpp"
#include "ui/grupo_c_window.hpp"
#include "ui/grupo_d_window.hpp"
#include "ui/list_tools.hpp"
#include "ui/output.hpp"
#include "ui/text_table.hpp"
#include "ui/ui_fixture.hpp"

namespace pendolia::test {
namespace {

namespace fs = std::filesystem;
using ui::GrupoCWindow;
using ui::GrupoDWindow;

// Finds a QPushButton by its object name among all descendants of w.
QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromUtf8(name)); }

// Waits for a window's build to end. The spy is created before busy() is read, so a buildFinished
// emitted just after that check is still caught. A window that is not busy is not waited for, and
// the wait gives up after 60 s.
template <class Window>
void waitBuild(Window& window)
{
    QSignalSpy finished(&window, &Window::buildFinished);
    if (window.busy()) {
        ASSERT_TRUE(finished.wait(60000));
    }
    EXPECT_FALSE(window.busy());
}

// Starts a Grupo D build with Command3 and blocks until it is done, so every test that calls this
// begins with a filled ranking.
void empezar(GrupoDWindow& window)
{
    button(&window, "Command3")->click();
    waitBuild(window);
}

// Column c of every row in the model's own order, whatever sort the view applies.
std::vector<std::string> column(const ui::TextTableModel* model, int c)
{
    std::vector<std::string> out;
    for (int r = 0; r < model->rows(); ++r)
        out.push_back(model->cell(r, c));
    return out;
}

// The rings of the ranking in the order the screen shows them.
std::vector<std::string> shownRings(QTreeView* view)
{
    std::vector<std::string> out;
    // shownRows gives the model row for each row in display order, and column 1 of that model row
    // is the ring.
    for (int r : ui::shownRows(view))
        out.push_back(ui::listModel(view)->cell(r, 1));
    return out;
}

// Clicks the middle of the given heading in the header's viewport, the way a user asks the view to
// sort by that column.
void clickHeading(QTreeView* view, int column)
{
    QHeaderView* header = view->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Clicks the centre of column 1 of a shown row, so shownRow counts rows after any sort.
void clickRow(QTreeView* view, int shownRow)
{
    const QRect rect = view->visualRect(view->model()->index(shownRow, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Each test takes a fresh session from federation. dialogs records the messages, questions and
// choices the windows raise, and it holds the answers given to them.
class DesktopTest : public ::testing::Test {
protected:
    Federation federation;
    Dialogs dialogs;
};

// ---- Lists ----------------------------------------------------------------------------------

TEST_F(DesktopTest, SortingByAHeadingThenChoosingARowKeepsTheHistoryInStep)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    QTreeView* ranking = window.rankingView();
    // Before any sort the view shows the model's order.
    ASSERT_EQ(shownRings(ranking), (std::vector<std::string>{"06-100", "06-200", "07-300"}));

    clickHeading(ranking, 1); // Anilla, up: as it was
    EXPECT_EQ(shownRings(ranking), (std::vector<std::string>{"06-100", "06-200", "07-300"}));
    clickHeading(ranking, 1); // again: reversed
    EXPECT_EQ(shownRings(ranking), (std::vector<std::string>{"07-300", "06-200", "06-100"}));
    // The pigeon selected before the sort is still the one selected, with its history.
    EXPECT_EQ(ui::selectedRow(ranking), 0);
    // selectedRow returns the model row. So 0 is still 06-100 after the reverse, even though it is
    // no longer the row shown first.
    EXPECT_EQ(window.history()->cell(0, 0), "0601");

    // The row shown first is now 07-300: choosing it shows its own history.
    clickRow(ranking, 0);
    EXPECT_EQ(ranking->model()->index(0, 1).data().toString(), QStringLiteral("07-300"));
    // Shown row 0 is model row 2, 07-300, and the history switches to that pigeon's three races.
    EXPECT_EQ(ui::selectedRow(ranking), 2);
    EXPECT_EQ(column(window.history(), 0), (std::vector<std::string>{"0701", "0702", "0703"}));
    // The model keeps the ranking's own order (the certificate and the text list use it).
    EXPECT_EQ(column(window.ranking(), 1), (std::vector<std::string>{"06-100", "06-200", "07-300"}));

    // A new build starts in the ranking's order again.
    empezar(window);
    // A new build clears the view's sort.
    EXPECT_EQ(shownRings(ranking), (std::vector<std::string>{"06-100", "06-200", "07-300"}));
}

TEST(ListSort, NumbersAsNumbersDatesAsDatesTiesInListOrder)
{
    // Four columns of kinds Number, Date, Time and plain text. The view's proxy must order each by
    // its kind and keep equal keys in list order.
    ui::TextTableModel model({{QStringLiteral("N"), 40, Qt::AlignRight, CellKind::Number},
                              {QStringLiteral("Fecha"), 80, Qt::AlignLeft, CellKind::Date},
                              {QStringLiteral("Hora"), 80, Qt::AlignLeft, CellKind::Time},
                              {QStringLiteral("T"), 80}});
    model.setRows({{"10", "01/05/07", "10:00:00", "b"},
                   {"9", "31/12/06", "9:30:00", "a"},
                   {"100", "02/04/06", "", "B"},
                   {"", "", "11:00:00", "b"},
                   {"9", "15/01/07", "09:30:00", "á"}});
    QWidget parent;
    QTreeView* view = ui::makeListView(&model, QStringLiteral("Lista"), &parent);
    // Worked orders: ascending numbers put the empty row 3 first, then the two 9s as rows 1 and 4,
    // then 10 and 100. Dates read as day/month/year, so 02/04/06 comes before 31/12/06 and
    // 15/01/07. The times 9:30:00 and 09:30:00 compare equal and keep rows 1 and then 4. Text
    // compares code points, so "B" < "a" < "b" < "á".
    const struct {
        int column;
        Qt::SortOrder order;
        std::vector<int> rows;
    } cases[] = {
        {0, Qt::AscendingOrder, {3, 1, 4, 0, 2}},  // an empty cell first; 9 twice in list order
        {0, Qt::DescendingOrder, {2, 0, 1, 4, 3}}, // ties still in list order
        {1, Qt::AscendingOrder, {3, 2, 1, 4, 0}},
        {2, Qt::AscendingOrder, {2, 1, 4, 0, 3}},
        {3, Qt::AscendingOrder, {2, 1, 0, 3, 4}}, // code point order
    };
    // The view's model must be the sorting proxy, not the TextTableModel itself.
    auto* proxy = qobject_cast<ui::ListSortProxy*>(view->model());
    ASSERT_NE(proxy, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Calling sort on the proxy directly needs no header click.
        proxy->sort(c.column, c.order);
        EXPECT_EQ(ui::shownRows(view), c.rows);
    }
}

TEST_F(DesktopTest, CtrlFJumpsToTheRingAndEnterFindsTheNext)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    QLineEdit* find = window.finder()->box();

    // Ctrl+F from the list puts the focus in the find box.
    window.rankingView()->setFocus();
    // Ctrl+F is sent to the list view itself, so the shortcut must work while the list has the
    // focus.
    QTest::keyClick(window.rankingView(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), find);

    // Each search starts after the selected row. After "300" picks row 2, "06-" wraps to row 0 and
    // the next "06-" moves on to row 1. The history must follow every find.
    const struct {
        const char* typed;
        int row;
        const char* firstRace;
    } cases[] = {
        {"07-300", 2, "0701"}, // the whole ring
        {"06-200", 1, "0601"},
        {" 06-100 ", 0, "0601"}, // blanks around do not count
        {"300", 2, "0701"},      // a part of it
        {"06-", 0, "0601"},      // the next one after the selected row, from the top again
        {"06-", 1, "0601"},      // and the next
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        find->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(find, Qt::Key_Return);
        EXPECT_EQ(ui::selectedRow(window.rankingView()), c.row);
        EXPECT_EQ(window.history()->cell(0, 0), c.firstRace);
        EXPECT_EQ(QApplication::focusWidget(), find); // Enter stays in the find box
    }
    // No case so far has raised a message.
    EXPECT_TRUE(dialogs.messages.empty());
    // A ring that matches nothing gives one message quoting the text and leaves row 1 selected.
    find->setText(QStringLiteral("09-999"));
    QTest::keyClick(find, Qt::Key_Return);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("09-999")));
    EXPECT_EQ(ui::selectedRow(window.rankingView()), 1); // left where it was
}

TEST_F(DesktopTest, CtrlCCopiesTheSelectedRowsWithTheirHeadings)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    QTreeView* ranking = window.rankingView();
    // Two clicks on Anilla reverse the view.
    clickHeading(ranking, 1);
    clickHeading(ranking, 1); // shown: 07-300, 06-200, 06-100
    clickRow(ranking, 0);
    const QRect second = ranking->visualRect(ranking->model()->index(2, 1));
    // With Ctrl held, the click adds shown row 2, 06-100, to the selection instead of replacing
    // it.
    QTest::mouseClick(ranking->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    ranking->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(ranking, Qt::Key_C, Qt::ControlModifier);
    // SkipEmptyParts drops the empty piece after a trailing newline, so three lines means the
    // heading plus the two rows.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Orden\tAnilla\tLicencia\tSocio\tClub\tKm\tConc\tCoef"));
    // In the order shown; the row chosen last is the one whose history shows.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("3\t07-300\t"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("1\t06-100\tL1\tAna Pérez\t01\t2100\t6\t600.0000"));
    // 06-100, model row 0, was chosen last, so it is the current row.
    EXPECT_EQ(ui::selectedRow(ranking), 0);
}

TEST_F(DesktopTest, ExportWritesTheListShownAsCsvAndWorkbook)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    // Two clicks on Orden sort it downwards, so the export must follow the shown order 3, 2, 1.
    clickHeading(window.rankingView(), 0);
    clickHeading(window.rankingView(), 0); // Orden down: 3, 2, 1
    auto* ranking = window.findChild<QAction*>(QStringLiteral("ExportarClasificacion"));
    auto* history = window.findChild<QAction*>(QStringLiteral("ExportarHistorial"));
    ASSERT_NE(ranking, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(button(&window, "Exportar")->isEnabled());

    // saveAnswer is the path that the save prompt returns.
    const fs::path csv = federation.dataDir() / "lista.csv";
    dialogs.saveAnswer = QString::fromStdString(csv.string());
    ranking->trigger();
    // The file is written on the worker thread, so the test waits for that work before reading it.
    waitForWork(window);
    const std::string bytes = readFile(csv);
    // The CSV starts with the UTF-8 byte order mark, separates fields with ';' and ends lines with
    // CRLF.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("Orden;Anilla;Licencia;Socio;Club;Km;Conc;Coef\r\n3;07-300;"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\r\n1;06-100;L1;Ana Pérez;01;2100;6;600.0000\r\n"), std::string::npos) << bytes;
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromStdString(csv.string())))
        << dialogs.messages[0].text.toStdString();

    // A name without an extension becomes a workbook.
    const fs::path xlsx = federation.dataDir() / "historial.xlsx";
    // The name is given without an extension, and the export adds .xlsx and writes a workbook.
    dialogs.saveAnswer = QString::fromStdString((federation.dataDir() / "historial").string());
    history->trigger();
    waitForWork(window);
    ASSERT_TRUE(fs::exists(xlsx));
    const auto sheet = readXlsx(xlsx);
    // readXlsx yields nothing when python3-openpyxl is missing, and the rest of the test is then
    // skipped.
    if (!sheet)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // There is one heading row plus one row per race of the history. Each cell is tagged with its
    // type, so numbers and dates must be written as such and not as text.
    ASSERT_EQ(sheet->rows.size(), 1u + window.history()->rows());
    EXPECT_EQ(sheet->rows[1], (std::vector<std::string>{"str:0601", "str:Alcala", "datetime:2006-04-02 00:00:00",
                                                        "int:100", "int:20", "int:1", "int:350", "int:100", ""}));

    // Cancelling the prompt writes nothing.
    dialogs.saveAnswer.reset();
    // With no save answer, the prompt counts as cancelled, and the export then writes no file and
    // gives no message.
    const std::size_t shown = dialogs.messages.size();
    ranking->trigger();
    EXPECT_EQ(dialogs.messages.size(), shown);
}

// ---- Files written in the background ---------------------------------------------------------

// A window as a case of the table below: the window, and whether work runs on its worker thread.
struct OpenWindow {
    // The window is owned here, and it is destroyed along with the OpenWindow.
    std::unique_ptr<QWidget> window;
    // The lambda captures the raw window pointer, so it may be called only while window is still
    // alive.
    std::function<bool()> working;
};

// Opens Grupo D on the session, shows it and completes a build, so its lists have rows to write.
OpenWindow openGrupoD(Session& session)
{
    auto* window = new GrupoDWindow(session);
    OpenWindow open{std::unique_ptr<QWidget>(window), [window] { return window->working(); }};
    showActive(window);
    empezar(*window);
    return open;
}

// Opens Grupo C, types ring 06-100 into box 15 and builds, so the certificate and the list have a
// pigeon.
OpenWindow openGrupoC(Session& session)
{
    auto* window = new GrupoCWindow(session);
    OpenWindow open{std::unique_ptr<QWidget>(window), [window] { return window->working(); }};
    showActive(window);
    focusControl(window->box(15));
    QTest::keyClicks(window->box(15), QStringLiteral("06-100"));
    button(window, "Command3")->click();
    waitBuild(*window);
    return open;
}

// Runs Grupo D for category A over the stored conditions before opening the classification of race
// 0702.
OpenWindow openRace(Session& session)
{
    // The race of the history of the pigeon judged by Grupo D.
    groupd::runGroupD(session, groupd::groupDInputs(groupd::groupDBoxes(session.settings().loadConditions().value(),
                                                                        groupd::Category::A),
                                                    groupd::Category::A, ""));
    // The window stays owned by the returned OpenWindow, as in the other openers.
    auto* window = new ui::ClassificationWindow(session, "0702");
    OpenWindow open{std::unique_ptr<QWidget>(window), [window] { return window->working(); }};
    showActive(window);
    return open;
}

// Types `folder` in the route box `box` of the open prompt and presses `accept`.
void writeToFolder(QWidget& window, const char* open, int box, const char* accept, const fs::path& folder)
{
    // Opens the folder prompt, puts the folder with a trailing '/' into box Text<box>, then
    // presses the accept button.
    QTest::mouseClick(button(&window, open), Qt::LeftButton);
    auto* route = window.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(box));
    route->setText(QString::fromStdString(folder.string() + "/"));
    QTest::mouseClick(button(&window, accept), Qt::LeftButton);
}

// Every file a window writes is written on its worker thread. Held at its first step, the click
// has already returned to the event loop: the notice row is up, the controls that could start
// other work are off, nothing is written and nothing said yet. Let go, the file is written as
// before and the message names its full path; the controls come back. "Cancelar" at that step
// writes nothing. A folder that cannot be written gives its Spanish failure, and the prompt of
// the folder stays open for another.
TEST_F(DesktopTest, EveryFileIsWrittenOnTheWorkerThreadWhileTheWindowAnswers)
{
    // The controls of both group windows that must be off while any of their files is written.
    const std::vector<QString> groupControls = {"Command1", "Command2",  "Command3", "Command4",
                                                "Exportar", "ListView1", "ListView2"};
    // Each case gives the first step of the write, which StepHold waits on by its text, and the
    // function that starts the write and returns the file's path. It also lists the controls that
    // must be off meanwhile, a text the file must hold, how a failure message begins, the prompt a
    // failure leaves open and how many notices come first.
    const struct {
        const char* name;
        std::function<OpenWindow(Session&)> open;
        const char* stage; // the first step of the write
        // Starts the write into `folder` (the prompt answered with `dialogs`); the file it writes.
        std::function<fs::path(QWidget&, Dialogs&, const fs::path& folder)> start;
        std::vector<QString> offWhileWriting;
        std::string holds;       // a text the file holds
        QString failure;         // how the message of a failure begins
        const char* promptStays; // the frame left open by a failure, if any
        std::size_t notices = 0; // messages before the write starts ("no printer")
    } cases[] = {
        {"Clasificación: Documento",
         openRace,
         "Grabando el documento",
         [](QWidget& w, Dialogs&, const fs::path& folder) {
             writeToFolder(w, "Command4", 12, "Command5", folder);
             return folder / "Claf0702.txt";
         },
         {"Command1", "Command2", "Command4", "Command5", "Exportar", "ListView1"},
         "06-100",
         "No se pudo grabar el documento",
         "Frame1"},
        {"Clasificación: Exportar",
         openRace,
         "Preparando la lista",
         [](QWidget& w, Dialogs& d, const fs::path& folder) {
             d.saveAnswer = QString::fromStdString((folder / "carrera.csv").string());
             QTest::mouseClick(button(&w, "Exportar"), Qt::LeftButton);
             return folder / "carrera.csv";
         },
         {"Command1", "Command2", "Command4", "Exportar", "ListView1"},
         ";06-100;",
         "No se pudo exportar la lista",
         nullptr},
        {"Grupo C: Documento",
         openGrupoC,
         "Grabando el certificado",
         [](QWidget& w, Dialogs&, const fs::path& folder) {
             writeToFolder(w, "Command4", 16, "Command7", folder);
             return folder / "sport C .txt";
         },
         {"Command1", "Command2", "Command3", "Command4", "Command5", "Command7", "Exportar", "ListView1", "ListView2"},
         "HISTORIAL PUNTUABLE",
         "No se pudo grabar el certificado",
         "Frame4"},
        {"Grupo C: Exportar", openGrupoC, "Preparando la lista",
         [](QWidget& w, Dialogs& d, const fs::path& folder) {
             d.saveAnswer = QString::fromStdString((folder / "grupo-c").string());
             w.findChild<QAction*>(QStringLiteral("ExportarClasificacion"))->trigger();
             return folder / "grupo-c.xlsx";
         },
         groupControls, "PK\x03\x04", "No se pudo exportar la lista", nullptr},
        {"Grupo D: Exportar", openGrupoD, "Preparando la lista",
         [](QWidget& w, Dialogs& d, const fs::path& folder) {
             d.saveAnswer = QString::fromStdString((folder / "historial.csv").string());
             w.findChild<QAction*>(QStringLiteral("ExportarHistorial"))->trigger();
             return folder / "historial.csv";
         },
         groupControls, "0601;Alcala;", "No se pudo exportar la lista", nullptr},
        {"Grupo D: Documento", openGrupoD, "Grabando el listado",
         [](QWidget& w, Dialogs&, const fs::path& folder) {
             writeToFolder(w, "Command4", 8, "Command5", folder);
             return folder / "sport DCategoria A.txt";
         },
         groupControls, "07-300", "No se pudo grabar el listado", "Frame5"},
        // Without a printer, a printout goes to a PDF file.
        {"Clasificación: Impresora",
         openRace,
         "Grabando el PDF",
         [](QWidget& w, Dialogs& d, const fs::path& folder) {
             d.saveAnswer = QString::fromStdString((folder / "carrera.pdf").string());
             QTest::mouseClick(button(&w, "Command2"), Qt::LeftButton);
             return folder / "carrera.pdf";
         },
         {"Command1", "Command2", "Command4", "Exportar", "ListView1"},
         "%PDF-",
         "No se pudo guardar el archivo PDF",
         nullptr,
         1},
        {"Grupo D: Imprimir", openGrupoD, "Grabando el PDF",
         [](QWidget& w, Dialogs& d, const fs::path& folder) {
             d.saveAnswer = QString::fromStdString((folder / "certificado.pdf").string());
             QTest::mouseClick(button(&w, "Command2"), Qt::LeftButton);
             return folder / "certificado.pdf";
         },
         groupControls, "%PDF-", "No se pudo guardar el archivo PDF", nullptr, 1},
        {"Grupo C: Imprimir", openGrupoC, "Grabando el PDF",
         [](QWidget& w, Dialogs& d, const fs::path& folder) {
             d.saveAnswer = QString::fromStdString((folder / "certificado.pdf").string());
             QTest::mouseClick(button(&w, "Command2"), Qt::LeftButton);
             return folder / "certificado.pdf";
         },
         groupControls, "%PDF-", "No se pudo guardar el archivo PDF", nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own session and window.
        auto session = federation.session();
        std::optional<StepHold> held; // outlives the window, whose end waits for its work
        const OpenWindow open = c.open(*session);
        QWidget& window = *open.window;
        auto* notice = window.findChild<QGroupBox*>(QStringLiteral("Frame2"));
        ASSERT_NE(notice, nullptr);
        // before already counts the case's notices, because the no-printer notice appears before
        // the work reaches its held step.
        const std::size_t before = dialogs.messages.size() + c.notices;
        const fs::path folder = federation.dataDir() / "destino";
        // A fresh, empty folder for each case, so the exists() checks see only this case's file.
        fs::remove_all(folder);
        fs::create_directories(folder);

        // Holding the first step stops the worker there. start() returning while the work waits
        // shows that the click went back to the event loop.
        StepHold& hold = held.emplace(c.stage);
        const fs::path file = c.start(window, dialogs, folder);
        // waitReached confirms that the worker got to the held step.
        ASSERT_TRUE(hold.waitReached());
        EXPECT_TRUE(open.working());
        EXPECT_TRUE(notice->isVisible());
        // A busy cursor is set for as long as the write runs.
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        for (const QString& name : c.offWhileWriting) {
            auto* control = window.findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            EXPECT_FALSE(control->isEnabled()) << name.toStdString() << " answers while the file is written";
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(dialogs.messages.size(), before);

        // Once released, the write must finish within 60 s and give exactly one message with the
        // full path. The notice, the cursor and the controls must then be back as they were.
        hold.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open.working(); }, 60000)) << "the work did not end";
        ASSERT_EQ(dialogs.messages.size(), before + 1);
        EXPECT_TRUE(dialogs.messages.back().text.contains(QString::fromStdString(file.string())))
            << dialogs.messages.back().text.toStdString();
        EXPECT_NE(readFile(file).find(c.holds), std::string::npos);
        EXPECT_FALSE(notice->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        for (const QString& name : c.offWhileWriting)
            EXPECT_TRUE(window.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();

        // "Cancelar" at the first step: nothing is written and nothing said.
        const fs::path other = folder / "otra";
        fs::create_directories(other);
        // The first hold is destroyed before a new one is placed on the same step.
        held.reset();
        StepHold& again = held.emplace(c.stage);
        const fs::path cancelled = c.start(window, dialogs, other);
        ASSERT_TRUE(again.waitReached());
        // The Cancelar button is pressed while the worker waits at the held step.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Cancelar")), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open.working(); }, 60000)) << "the work did not end";
        EXPECT_TRUE(again.letGo());
        EXPECT_FALSE(fs::exists(cancelled));
        // Worked count: before + 1 from the first write, plus c.notices from this run. With one
        // notice that is before + 2, and there is still no message for the cancelled write.
        EXPECT_EQ(dialogs.messages.size(), before + c.notices + 1);
        EXPECT_FALSE(notice->isVisible());
        held.reset();

        const fs::path locked = folder / "cerrada";
        fs::create_directories(locked);
        // The locked folder is made unwritable for the rest of this pass.
        MAKE_UNWRITABLE(guard, locked);
        // This time nothing holds the worker, so the write runs straight through to its failure.
        const fs::path refused = c.start(window, dialogs, locked);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open.working(); }, 60000)) << "the work did not end";
        // The third run adds its notices and one failure message, giving before + 2 * c.notices +
        // 2.
        ASSERT_EQ(dialogs.messages.size(), before + 2 * c.notices + 2);
        EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("Aviso"));
        EXPECT_TRUE(dialogs.messages.back().text.startsWith(c.failure)) << dialogs.messages.back().text.toStdString();
        EXPECT_FALSE(fs::exists(refused));
        // For the written documents the folder prompt (Frame1, Frame4 or Frame5) stays open, so
        // another folder can be tried.
        if (c.promptStays) {
            EXPECT_TRUE(window.findChild<QGroupBox*>(QString::fromLatin1(c.promptStays))->isVisible());
        }
        EXPECT_FALSE(notice->isVisible());
    }
}

// ---- Keyboard -------------------------------------------------------------------------------

TEST_F(DesktopTest, EnterOnAFocusedButtonPressesIt)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    // The spy is created before the key so that the end of the build is caught.
    QSignalSpy finished(&window, &GrupoDWindow::buildFinished);
    focusControl(button(&window, "Command3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The build may already have finished by the time the key returns, so the count is checked
    // before waiting.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_EQ(window.ranking()->rows(), 3);

    // Frame5 is the prompt that Command4 opens and Command6 closes. Both buttons are pressed with
    // Enter, the first from the keypad.
    auto* route = window.findChild<QGroupBox*>(QStringLiteral("Frame5"));
    focusControl(button(&window, "Command4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(route->isVisible());
    focusControl(button(&window, "Command6"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(route->isVisible());
    // A box still passes Enter on to the next control.
    focusControl(window.box(1));
    QTest::keyClick(window.box(1), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.box(2));
}

// The Alt letters of the controls of a window (buttons, and labels for their boxes), by letter.
std::multiset<QChar> altLetters(QWidget* window, QStringList* captions)
{
    std::multiset<QChar> letters;
    // Takes the first '&' that is not doubled, since "&&" stands for a literal ampersand. The next
    // character, lowered, is the Alt letter, and the caption is kept for the failure message. The
    // loop stops one short of the end, so a trailing '&' gives nothing.
    auto take = [&](const QString& text) {
        for (int i = 0; i + 1 < text.size(); ++i)
            if (text[i] == QLatin1Char('&')) {
                if (text[i + 1] == QLatin1Char('&')) {
                    ++i;
                    continue;
                }
                letters.insert(text[i + 1].toLower());
                *captions << text;
                return;
            }
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        take(b->text());
    // A label counts only when it has a buddy, because its Alt letter then moves the focus to that
    // box.
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy())
            take(l->text());
    // A multiset keeps duplicates, so a letter used twice shows a count above 1.
    return letters;
}

TEST_F(DesktopTest, EveryWindowHasOneControlPerAltLetter)
{
    auto session = federation.session();
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<GrupoDWindow>(*session));
    windows.push_back(std::make_unique<GrupoCWindow>(*session));
    windows.push_back(std::make_unique<ui::ClassificationWindow>(*session, "0701"));
    windows.push_back(std::make_unique<ui::ConfigWindow>(*session));
    for (auto& w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        QStringList captions;
        const auto letters = altLetters(w.get(), &captions);
        // Every letter must occur exactly once per window. The failure message lists each caption
        // that has a letter.
        for (QChar c : letters)
            EXPECT_EQ(letters.count(c), 1u) << "Alt+" << QString(c).toStdString() << " in "
                                            << captions.join(QStringLiteral(", ")).toStdString();
    }
    // The buttons that had none.
    for (const char* name : {"Command3", "Command2", "Command4", "Command7"})
        EXPECT_TRUE(button(windows[0].get(), name)->text().contains(QLatin1Char('&'))) << name;
}

TEST_F(DesktopTest, EscAsksBeforeARankingLeavesTheScreen)
{
    auto session = federation.session();
    {
        // Nothing on screen: Esc closes without a question.
        GrupoDWindow window(*session);
        showActive(&window);
        // With no ranking built, Esc closes the window at once.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(dialogs.questions.empty());
    }
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    window.rankingView()->setFocus();
    // Answering no to the question keeps the window and its three rows.
    dialogs.answers = {false};
    QTest::keyClick(window.rankingView(), Qt::Key_Escape);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ranking()->rows(), 3);
    // Answering yes closes the window, and it ends as a rejected dialog.
    dialogs.answers = {true};
    QTest::keyClick(window.rankingView(), Qt::Key_Escape);
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

// ---- Printing -------------------------------------------------------------------------------

TEST_F(DesktopTest, ImprimirShowsEveryPageInAPreviewFirst)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    int pages = -1;
    QStringList tools;
    // Pretending that a printer exists makes Command2 open the print preview instead of saving a
    // PDF. The hook is called with the preview while it is open.
    ui::setPrinterAvailableOverride(true);
    ui::setPreviewHook([&](QPrintPreviewDialog& preview) {
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        // updatePreview lays out the pages, so pageCount reads the real document.
        widget->updatePreview();
        pages = widget->pageCount();
        for (QAction* a : preview.findChildren<QAction*>())
            tools << a->text();
    });
    button(&window, "Command2")->click();
    // The certificate fits on one page.
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(tools.contains(QStringLiteral("Guardar PDF"))) << tools.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(dialogs.messages.empty()); // no failure, no "no printer" notice

    // "Guardar PDF" closes the preview; the window writes the file on its worker thread and
    // names it when done.
    const fs::path pdf = federation.dataDir() / "vista.pdf";
    dialogs.saveAnswer = QString::fromStdString(pdf.string());
    bool closed = false;
    // This hook triggers GuardarPDF inside the preview and records whether the preview then counts
    // as accepted.
    ui::setPreviewHook([&](QPrintPreviewDialog& preview) {
        preview.findChild<QAction*>(QStringLiteral("GuardarPDF"))->trigger();
        closed = preview.result() == QDialog::Accepted;
    });
    button(&window, "Command2")->click();
    // The hook and the printer override are reset before any other test opens a preview.
    ui::setPreviewHook({});
    ui::setPrinterAvailableOverride(false);
    EXPECT_TRUE(closed);
    waitForWork(window);
    EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The confirmation has exactly this wording, with the full path.
    EXPECT_EQ(dialogs.messages[0].text, QString::fromStdString("EL Archivo " + pdf.string() + " ha sido Grabado"));
}

// ---- Classification window --------------------------------------------------------------------

TEST_F(DesktopTest, TheClassificationOpensOnThePigeonAndFitsEveryColumnAt1366)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    // Model row 2 is ring 07-300.
    ui::selectRow(window.rankingView(), 2); // 07-300
    // The classification gets the group window as parent and the ring of the chosen pigeon. It
    // must open with that pigeon selected, and column 2 of its list holds the ring.
    ui::ClassificationWindow classification(*session, "0702", &window, window.ranking()->cell(2, 1));
    showActive(&classification);
    QTreeView* list = classification.listView();
    const int row = ui::selectedRow(list);
    ASSERT_GE(row, 0);
    EXPECT_EQ(classification.list()->cell(row, 2), "07-300");
    // The selected row must also be scrolled into view.
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));

    // Resizable, and every column within a 1366 pixel wide screen.
    EXPECT_LT(classification.minimumWidth(), classification.maximumWidth());
    // A minimum width below the maximum lets the window be resized. It is set to the screen width
    // less 16 pixels of borders.
    classification.resize(1366 - 16, 700);
    QApplication::processEvents();
    int total = 0;
    for (int c = 0; c < classification.list()->columnCount(); ++c)
        total += list->columnWidth(c);
    // The column widths together must fit the visible area, so no horizontal scrolling is needed.
    EXPECT_LE(total, list->viewport()->width()) << "columns need " << total;
    // The buttons follow the bottom edge.
    for (const char* name : {"Command1", "Command2", "Command4", "Exportar"}) {
        QPushButton* b = button(&classification, name);
        EXPECT_TRUE(classification.rect().contains(b->geometry())) << name;
        // Each button must lie inside the window and below the bottom edge of the list.
        EXPECT_GT(b->y(), list->geometry().bottom()) << name;
    }
}

// ---- Boxes ----------------------------------------------------------------------------------

TEST_F(DesktopTest, BoxesTheBuildDoesNotReadAreReadOnlyWithAWord)
{
    auto session = federation.session();
    GrupoDWindow d(*session);
    GrupoCWindow c(*session);
    // For each window, the boxes that must be read-only with a tooltip naming "Configuración", and
    // the boxes that must stay editable.
    const struct {
        ui::GroupWindow* window;
        std::set<int> readOnly;
        std::set<int> editable;
    } cases[] = {
        {&d, {4, 6, 7, 11, 14}, {1, 2, 3, 5, 9, 10, 12, 13, 15, 16, 17}},
        {&c, {3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 11, 12, 13, 14, 15}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.window->objectName().toStdString());
        for (int n : k.readOnly) {
            EXPECT_TRUE(k.window->box(n)->isReadOnly()) << "Text" << n;
            EXPECT_TRUE(k.window->box(n)->toolTip().contains(QStringLiteral("\"Configuración\""))) << "Text" << n;
        }
        for (int n : k.editable)
            EXPECT_FALSE(k.window->box(n)->isReadOnly()) << "Text" << n;
    }
}

TEST_F(DesktopTest, ADisabledEmpezarSaysWhy)
{
    Conditions c = federation.conditions();
    // Without a second year stored, Command3 is off in both group windows, and its tooltip says
    // why.
    c.ano2.reset();
    federation.writeConditions(c);
    auto session = federation.session();
    GrupoDWindow d(*session);
    GrupoCWindow g(*session);
    for (QWidget* w : std::initializer_list<QWidget*>{&d, &g}) {
        QPushButton* empezar = button(w, "Command3");
        EXPECT_FALSE(empezar->isEnabled());
        EXPECT_TRUE(empezar->toolTip().contains(QStringLiteral("segundo año"))) << empezar->toolTip().toStdString();
    }
    // No conditions at all: the tooltip points at "Configuración".
    TempDir fresh;
    // A fresh folder has no conditions stored at all.
    Session empty(fresh.path());
    GrupoDWindow e(empty);
    EXPECT_FALSE(button(&e, "Command3")->isEnabled());
    EXPECT_TRUE(button(&e, "Command3")->toolTip().contains(QStringLiteral("Configuración")));
}

TEST_F(DesktopTest, TheGrupoCKilometresShowTheDecimalSignOfTheLocale)
{
    Conditions c = federation.conditions();
    c.ckm1 = 2481; // males, first season: 2481 x 60 % = 1488.6
    federation.writeConditions(c);
    auto session = federation.session();
    // The sign is set before each window is built, because the checks right after construction
    // show that boxes are formatted then.
    setDecimalSign(',');
    {
        GrupoCWindow window(*session);
        EXPECT_EQ(window.box(11)->text(), QStringLiteral("1488,6"));
        // Box 9 shows the stored whole number as it is.
        EXPECT_EQ(window.box(9)->text(), QStringLiteral("2481"));
    }
    setDecimalSign('.');
    GrupoCWindow window(*session);
    EXPECT_EQ(window.box(11)->text(), QStringLiteral("1488.6"));
}

// ---- Files ----------------------------------------------------------------------------------

TEST_F(DesktopTest, TheTextListAsksBeforeReplacingAndNamesTheFullPath)
{
    auto session = federation.session();
    GrupoDWindow window(*session);
    showActive(&window);
    empezar(window);
    const fs::path folder = federation.dataDir() / "listas";
    fs::create_directories(folder);
    // The file that the Grupo D listing for category A is written to.
    const fs::path file = folder / "sport DCategoria A.txt";
    // A file already there makes the write ask before replacing it.
    writeFile(file, "anterior");
    // Opens the folder prompt with Command4, types the folder into box 8, accepts with Command5
    // and waits for the worker.
    auto write = [&] {
        button(&window, "Command4")->click();
        window.box(8)->setText(QString::fromStdString(folder.string() + "/"));
        button(&window, "Command5")->click();
        waitForWork(window);
    };
    // Refusing keeps the old text, raises no message and leaves the prompt open for another
    // folder.
    dialogs.answers = {false};
    write();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(dialogs.questions[0].text.contains(QString::fromStdString(file.string())));
    EXPECT_EQ(readFile(file), "anterior");
    EXPECT_TRUE(window.findChild<QGroupBox*>(QStringLiteral("Frame5"))->isVisible()); // for another folder
    EXPECT_TRUE(dialogs.messages.empty());

    dialogs.answers = {true};
    write();
    EXPECT_NE(readFile(file), "anterior");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromStdString("EL Archivo " + file.string() + " ha sido Grabado"));
}

// ---- Sizes and first start --------------------------------------------------------------------

TEST_F(DesktopTest, EveryWindowFits1366x768WithItsButtons)
{
    auto session = federation.session();
    // A 1366x768 screen less a taskbar, a title bar and borders.
    const QSize room(1366 - 16, 768 - 40 - 40);
    // Room is 1350 x 688 pixels.
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<app::MainWindow>(*session));
    windows.push_back(std::make_unique<GrupoDWindow>(*session));
    windows.push_back(std::make_unique<GrupoCWindow>(*session));
    windows.push_back(std::make_unique<ui::ClassificationWindow>(*session, "0701"));
    windows.push_back(std::make_unique<ui::ConfigWindow>(*session));
    for (auto& w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The larger of the layout's minimum hint and any minimum size that was set, i.e. the
        // least size the window can take.
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(least.width(), room.width());
        EXPECT_LE(least.height(), room.height());
        // A maximum height above the room shows that the window can be resized.
        EXPECT_GT(w->maximumHeight(), room.height()); // resizable
        w->resize(room);
        w->show();
        QApplication::processEvents();
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            // Buttons may sit in nested widgets, so each one's corner is mapped to window
            // coordinates before the comparison.
            const QRect at(b->mapTo(w.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(w->rect().contains(at)) << b->objectName().toStdString() << " at " << at.y();
        }
        w->hide();
    }
}

TEST_F(DesktopTest, AWindowComesBackAtItsSizeAndPlace)
{
    auto session = federation.session();
    QRect left;
    {
        // (A size that fits the small screen of the offscreen platform.)
        app::MainWindow window(*session);
        window.show();
        // A geometry that fits the small screen of the offscreen platform.
        window.setGeometry(40, 30, 610, 430);
        QApplication::processEvents();
        left = window.geometry();
        // Closing records the geometry in ventanas.ini in the data folder.
        window.close();
    }
    app::MainWindow again(*session);
    again.show();
    QApplication::processEvents();
    // Only the size is compared; the place may be moved by the platform.
    EXPECT_EQ(again.size(), left.size());
    EXPECT_TRUE(fs::exists(federation.dataDir() / "ventanas.ini"));
}

TEST_F(DesktopTest, AFreshInstallOffersConfigurationOrTheDemo)
{
    TempDir fresh;
    Session session(fresh.path());
    app::MainWindow main(session);
    // Answer 1 picks the second of three choices; the first one mentions Configuración.
    dialogs.choiceAnswers = {1}; // the demo
    EXPECT_TRUE(main.offerFirstSteps());
    // Written on the worker thread, with the menu off meanwhile.
    EXPECT_TRUE(main.working());
    EXPECT_FALSE(main.menuBar()->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
    // The demo must be written within 60 s, and the menu comes back on when it is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.working(); }, 60000)) << "the demo was not written";
    EXPECT_TRUE(main.menuBar()->isEnabled());
    ASSERT_EQ(dialogs.choices.size(), 1u);
    EXPECT_EQ(dialogs.choices[0].size(), 3);
    EXPECT_TRUE(dialogs.choices[0][0].contains(QStringLiteral("Configuración")));
    const auto stored = session.settings().loadConditions();
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(fs::is_empty(fresh.path() / "demo")); // the seasons' race databases
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromStdString((fresh.path() / "demo").string())));

    // With conditions stored there is nothing to offer.
    EXPECT_FALSE(main.offerFirstSteps());
    // A second call with conditions stored returns false and offers no choice.
    EXPECT_EQ(dialogs.choices.size(), 1u);
}

TEST(QtTexts, StandardButtonsAndDialogsAreSpanish)
{
    // Skipped when Qt's Spanish translation files cannot be loaded.
    if (!ui::installSpanishTranslations())
        GTEST_SKIP() << "Qt's translations are not installed (Debian qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sí"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QStringLiteral("&Copiar"));
}

} // namespace
} // namespace pendolia::test

// The "Motivos" dialog: the reasons of a ring, its verdict, the PDF, and nothing written.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "groupc/group_c.hpp"
#include "groupd/group_d.hpp"
#include "ui/explain_dialog.hpp"
#include "ui/grupo_c_window.hpp"
#include "ui/grupo_d_window.hpp"
#include "ui/text_table.hpp"
#include "ui/ui_fixture.hpp"

namespace pendolia {
namespace {

using test::Dialogs;
using test::Federation;

// The explanation dialog, inspected once it is up and then closed as its "Cerrar" would.
class DialogWatcher : public test::ModalWatcher<ui::ExplainDialog> {
public:
    // The watcher passes the inspect callback to ModalWatcher together with QDialog::Accepted as
    // the result the dialog is closed with.
    explicit DialogWatcher(std::function<void(ui::ExplainDialog&)> inspect)
        : ModalWatcher(std::move(inspect), QDialog::Accepted)
    {
    }
};

// Collects the text of column c in row order, so a whole column can be compared in one assertion.
// An empty model gives an empty vector.
std::vector<std::string> column(const ui::TextTableModel& model, int c)
{
    std::vector<std::string> out;
    for (int r = 0; r < model.rows(); ++r)
        out.push_back(model.cell(r, c));
    return out;
}

// Snapshot of the session's working lists. The defaulted == compares all three fields member by
// member, so any change to the scoring rows, totals or build record makes two snapshots differ.
struct WorkState {
    std::vector<ScoringRow> scoring;
    std::vector<TotalsRow> totals;
    std::optional<BuildRecord> build;
    bool operator==(const WorkState&) const = default;
};

// The vectors and optional are held by value, so the snapshot keeps the lists as they were at this
// call even if the session changes afterwards.
WorkState workState(Session& s)
{
    return {s.work().scoringRows(), s.work().totalsRows(), s.work().buildRecord()};
}

TEST(ExplainDialog, ShowsTheReasonsOfTheRingAndLeavesTheRankingUntouched)
{
    Federation fed;
    Dialogs dialogs;
    auto session = fed.session();
    const Conditions conditions = fed.conditions();
    // The ranking of category A is on screen.
    const auto boxesD = groupd::groupDBoxes(conditions, groupd::Category::A);
    const auto inD = groupd::groupDInputs(boxesD, groupd::Category::A, "");
    // The ranking is run before the snapshot, so the final comparison shows that explaining does
    // not alter an existing ranking.
    groupd::runGroupD(*session, inD);
    const WorkState before = workState(*session);
    // Precondition for the rest of the test: the fixture must rank three rings in category A.
    ASSERT_EQ(before.totals.size(), 3u);

    // 06-200: place 5 of 100 in six races of 350 km, second behind 06-100.
    const QString pdf = QString::fromStdString((fed.dataDir() / "motivos.pdf").string());
    // The watcher is built before the call that opens the dialog, so it is in place when the
    // dialog appears.
    DialogWatcher watchD([&](ui::ExplainDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Motivos 06-200"));
        EXPECT_EQ(column(*d.model(), 2), (std::vector<std::string>{"0601", "0602", "0603", "0701", "0702", "0703"}));
        EXPECT_EQ(column(*d.model(), 0), (std::vector<std::string>{"2006", "2006", "2006", "2007", "2007", "2007"}));
        EXPECT_EQ(column(*d.model(), 5), std::vector<std::string>(6, "Cuenta"));
        EXPECT_EQ(d.model()->cell(0, 6), "Puesto 5 de 100 palomas (límite 20), 350 km, coeficiente 80.0000");
        // The verdict sums the six rows: 6 × 350 km = 2100 km, and 6 × 80.0000 = 480.0000.
        EXPECT_EQ(d.verdictLabel()->text(),
                  QStringLiteral("Clasificada en el puesto 2: 6 concursos, 2100 km, coeficiente 480.0000 (más de "
                                 "500 km)"));
        // The save answer is set before the click, so the file prompt returns this path. The
        // prompt counter must then read exactly 1.
        dialogs.saveAnswer = pdf;
        d.pdfButton()->click();
    });
    ui::showExplanationDialog(nullptr, *session, explain::ExplainRequest::groupD(inD, "06-200"));
    EXPECT_TRUE(watchD.opened());
    EXPECT_EQ(dialogs.savePrompts, 1);
    ASSERT_TRUE(std::filesystem::exists(pdf.toStdString()));
    // Only the first five bytes are checked, to confirm that a PDF header was written.
    EXPECT_EQ(test::readFile(pdf.toStdString()).substr(0, 5), "%PDF-");
    // Exactly one message is expected from this whole explanation, titled "Aviso".
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Aviso"));

    // Grupo C for 07-300 (2007 only): its races count but the first season has no kilometres.
    const auto inC = groupc::groupCInputs(groupc::groupCBoxes(conditions), "Macho", "07-300");
    DialogWatcher watchC([&](ui::ExplainDialog& d) {
        EXPECT_EQ(column(*d.model(), 2), (std::vector<std::string>{"0701", "0702", "0703"}));
        EXPECT_EQ(column(*d.model(), 5), std::vector<std::string>(3, "Cuenta"));
        // Only 2007 races appear, so 2006 contributes 0 km against the 900 required. The other
        // seasons give 3 × 350 = 1050 km against 600.
        EXPECT_EQ(d.verdictLabel()->text(),
                  QStringLiteral("No clasificada: 0 km en 2006 (se piden 900) y 1050 km en otras temporadas (se "
                                 "piden 600), como Macho"));
    });
    ui::showExplanationDialog(nullptr, *session, explain::ExplainRequest::groupC(inC, "07-300"));
    EXPECT_TRUE(watchC.opened());

    // Two dialogs and a PDF export later, the working lists must still equal the snapshot taken
    // after the Group D run.
    EXPECT_EQ(workState(*session), before);
}

TEST(ExplainDialog, TheMotivosButtonsOfBothWindowsExplainTheRingInTheBox)
{
    Federation fed;
    Dialogs dialogs;
    auto session = fed.session();
    const WorkState before = workState(*session);

    ui::GrupoDWindow windowD(*session);
    // The ring typed into the "Text15" box is the one that "Motivos" explains.
    windowD.findChild<QLineEdit*>(QStringLiteral("Text15"))->setText(QStringLiteral("06-200"));
    DialogWatcher watchD([&](ui::ExplainDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Motivos 06-200"));
        EXPECT_EQ(column(*d.model(), 5), std::vector<std::string>(6, "Cuenta"));
    });
    test::button(&windowD, QStringLiteral("Motivos"))->click();
    // The opened check comes only after waiting for the window's work, so it does not run before
    // the dialog has had its chance to appear.
    test::waitForWork(windowD);
    EXPECT_TRUE(watchD.opened());

    ui::GrupoCWindow windowC(*session);
    windowC.findChild<QLineEdit*>(QStringLiteral("Text15"))->setText(QStringLiteral("07-300"));
    DialogWatcher watchC([&](ui::ExplainDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Motivos 07-300"));
        EXPECT_TRUE(d.verdictLabel()->text().startsWith(QStringLiteral("No clasificada")));
    });
    test::button(&windowC, QStringLiteral("Motivos"))->click();
    test::waitForWork(windowC);
    EXPECT_TRUE(watchC.opened());

    // Explaining writes nothing and leaves the lists as they were.
    EXPECT_EQ(workState(*session), before);
    // Unlike the PDF case, no message at all may appear when explaining from the windows.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ExplainDialog, MissingDatabaseIsReportedAndNoDialogOpens)
{
    Federation fed;
    Dialogs dialogs;
    auto session = fed.session();
    auto boxes = groupd::groupDBoxes(fed.conditions(), groupd::Category::C);
    // With the second season set to 2009, the warning must name pal09.mdb and no dialog may open.
    boxes.season2 = "2009";
    // The inspect callback is empty because the dialog is expected never to appear.
    DialogWatcher watch([](ui::ExplainDialog&) {});
    ui::showExplanationDialog(nullptr, *session,
                              explain::ExplainRequest::groupD(groupd::groupDInputs(boxes, groupd::Category::C, ""), "06-100"));
    EXPECT_FALSE(watch.opened());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Aviso"));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("pal09.mdb"))) << dialogs.messages[0].text.toStdString();
    // Nothing ran before this request, so the scoring list must still be empty after the failure.
    EXPECT_TRUE(session->work().scoringRows().empty());
}

} // namespace
} // namespace pendolia

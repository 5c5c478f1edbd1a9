// The report lists: a long ranking costs only what is on screen.
#include <QTest>
#include <QTreeView>

#include "ui/text_table.hpp"
#include "ui/ui_fixture.hpp"

namespace pendolia::test {
namespace {

using ui::TextTableModel;

// Counts the cells the view asks the model to show.
class CountingModel : public TextTableModel {
public:
    using TextTableModel::TextTableModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            ++asked;
        return TextTableModel::data(index, role);
    }
    mutable long asked = 0;
};

TEST(TextTable, AListOfAHundredThousandRowsOnlyShowsTheVisibleOnes)
{
    CountingModel model({{QStringLiteral("Orden"), 60, Qt::AlignRight}, {QStringLiteral("Anilla"), 100}});
    QTreeView* view = ui::makeListView(&model, QStringLiteral("ListView1"), nullptr);
    std::unique_ptr<QTreeView> owner(view);
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    // Filled in slices, as the ranking is.
    for (int slice = 0; slice < 50; ++slice) {
        std::vector<TextTableModel::Row> rows;
        for (int i = 0; i < 2000; ++i) {
            const int n = slice * 2000 + i + 1;
            rows.push_back({std::to_string(n), "07-" + std::to_string(n)});
        }
        model.appendRows(std::move(rows));
        QApplication::processEvents();
    }
    ASSERT_EQ(model.rows(), 100000);
    ui::selectRow(view, 99999);
    QApplication::processEvents();
    EXPECT_EQ(ui::selectedRow(view), 99999);
    EXPECT_EQ(model.cell(99999, 1), "07-100000");
    view->repaint();
    // A few screens of cells at most, not one per row.
    EXPECT_LT(model.asked, 20000) << model.asked;

    model.clear();
    EXPECT_EQ(model.rows(), 0);
    EXPECT_EQ(ui::selectedRow(view), -1);
}

TEST(TextTable, CellsOutsideARowAreEmpty)
{
    TextTableModel model({{QStringLiteral("a"), 10}, {QStringLiteral("b"), 10}, {QStringLiteral("c"), 10}});
    model.setRows({{"1", "2"}});
    EXPECT_EQ(model.cell(0, 1), "2");
    EXPECT_EQ(model.cell(0, 2), "");
    EXPECT_EQ(model.cell(1, 0), "");
    EXPECT_EQ(model.cell(-1, 0), "");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QString());
}

} // namespace
} // namespace pendolia::test

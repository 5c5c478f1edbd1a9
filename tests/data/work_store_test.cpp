#include <gtest/gtest.h>

#include "data/work_store.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

ScoringRow scoring(const std::string& ring, const std::string& race, double coef)
{
    ScoringRow r;
    r.anilla = ring;
    r.codigo = race;
    r.socio = 35;
    r.licencia = "L-" + ring;
    r.distancia = 412;
    r.coef = coef;
    r.paloma = 1200;
    r.fecha = DateTime{2007, 5, 12};
    r.puesto = 7;
    r.cnombre = "Peñafiel";
    return r;
}

TotalsRow totals(const std::string& ring, double concurso)
{
    return TotalsRow{ring, "L-" + ring, concurso, 1234, 98.7654};
}

} // namespace

TEST(WorkStore, RowsComeBackWholeAndInWriteOrder)
{
    TempDir dir;
    std::vector<ScoringRow> rows = {scoring("07-9", "C3", 50), scoring("07-1", "C1", 12.3456), scoring("07-5", "C2", 0)};
    rows[0].fecha = DateTime{2007, 6, 2, 7, 30, 5}; // a time of day is kept
    rows[1].sexo = "Macho";
    rows[1].quitado = "S";
    rows[1].tramo = 3;
    rows[1].temporada = 2;
    rows[2].socio.reset(); // Null stays Null
    rows[2].distancia.reset();
    rows[2].paloma.reset();
    rows[2].fecha.reset();
    rows[2].puesto.reset();
    const std::vector<TotalsRow> sums = {totals("07-9", 3), totals("07-1", 5)};
    {
        WorkStore store(dir / "grupod.db");
        store.replace(rows, sums);
        EXPECT_EQ(store.scoringRows(), rows);
        EXPECT_EQ(store.totalsRows(), sums);
    }
    WorkStore reopened(dir / "grupod.db");
    EXPECT_EQ(reopened.scoringRows(), rows);
    EXPECT_EQ(reopened.totalsRows(), sums);
}

TEST(WorkStore, ReplaceEmptiesBothTablesFirst)
{
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    store.replace({scoring("07-1", "C1", 1), scoring("07-2", "C1", 2)}, {totals("07-1", 1)});
    store.replace({scoring("07-3", "C9", 3)}, {});
    ASSERT_EQ(store.scoringRows().size(), 1u);
    EXPECT_EQ(store.scoringRows()[0].anilla, "07-3");
    EXPECT_TRUE(store.totalsRows().empty());
    store.replace({}, {});
    EXPECT_TRUE(store.scoringRows().empty());
}

// A build that fails half-way leaves the tables exactly as the previous build left them.
TEST(WorkStore, AFailedReplaceLeavesThePreviousContents)
{
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    const std::vector<ScoringRow> before = {scoring("07-1", "C1", 1), scoring("07-2", "C1", 2)};
    const std::vector<TotalsRow> beforeTotals = {totals("07-1", 2)};
    store.replace(before, beforeTotals);

    std::vector<ScoringRow> broken;
    for (int i = 0; i < 500; ++i)
        broken.push_back(scoring("08-" + std::to_string(i), "X", i));
    broken.back().quitado = "no"; // not a flag: the database refuses the row
    EXPECT_THROW(store.replace(broken, {totals("08-1", 9)}), StoreError);

    EXPECT_EQ(store.scoringRows(), before);
    EXPECT_EQ(store.totalsRows(), beforeTotals);
    EXPECT_EQ(store.scoringRowsOf("07-2").size(), 1u);

    // And the store still works afterwards.
    store.replace({scoring("09-1", "C1", 1)}, {});
    EXPECT_EQ(store.scoringRows().size(), 1u);
}

TEST(WorkStore, OnePigeonsRowsDisregardTrailingBlanksAndKeepWriteOrder)
{
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    store.replace({scoring("07-123", "C2", 1), scoring("07-1234", "C1", 2), scoring("07-123  ", "C1", 3),
                   scoring(" 07-123", "C1", 4), scoring("07-123", "C0", 5), scoring("07-12", "C1", 6),
                   scoring("o'Neil", "C1", 7)},
                  {});
    struct Case {
        std::string ring;
        std::vector<double> coefs;
    };
    const Case cases[] = {
        {"07-123", {1, 3, 5}},
        {"07-123 ", {1, 3, 5}},
        {" 07-123", {4}},
        {"07-12", {6}},
        {"o'Neil", {7}}, // a quote is an ordinary character
        {"07-999", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.ring + "]");
        std::vector<double> coefs;
        for (const auto& r : store.scoringRowsOf(c.ring))
            coefs.push_back(r.coef);
        EXPECT_EQ(coefs, c.coefs);
    }
}

TEST(WorkStore, AFileThatIsNoDatabaseIsAnErrorNamingIt)
{
    TempDir dir;
    test::writeFile(dir / "grupod.db", std::string(4096, 'x'));
    try {
        WorkStore store(dir / "grupod.db");
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("grupod.db"), std::string::npos) << e.what();
    }
}

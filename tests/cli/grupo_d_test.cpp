// pendolia-cli grupo-d and grupo-d-history end to end, through real race databases.
#include <gtest/gtest.h>

#include "cli/grupo_federation.hpp"
#include "support/jet_pages.hpp"

namespace pendolia {
namespace {

using test::cells;

// Unlike Grupo C, the ranking has a Club column, which is empty for a licence without a member.
const std::vector<std::string> kRanking = {"Orden", "Anilla", "Licencia", "Socio", "Club", "Km", "Conc", "Coef"};
// Q marks history rows. In the category A case, the row marked "S" (B1) is listed, but its 650 km
// is outside the ranking's Km 900 = 500 + 400.
const std::vector<std::string> kHistory = {"codigo", "Concurso", "Fecha", "Palomas", "Socios",
                                           "Puesto", "Dist",     "Coef",  "Q"};

class GrupoDCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fed.SetUp();
        // Stops the test body when fed.SetUp hit a fatal failure, because that helper only returns
        // from itself.
        ASSERT_FALSE(HasFatalFailure());
    }
    test::GrupoFederation fed;
};

TEST_F(GrupoDCommandTest, CategoryARanksFromTheRaceDatabases)
{
    auto out = fed.json({"grupo-d", "--category", "A"});
    EXPECT_TRUE(out.at("message").is_null());
    EXPECT_EQ(cells(out.at("ranking"), kRanking),
              (std::vector<std::vector<std::string>>{
                  {"1", "06-12", "L1", "Juan Peña", "C1", "900", "2", "195.0000"},
                  {"2", "06-5", "L5", "Luis", "C1", "1050", "2", "190.5000"},
                  {"3", "06-7", "L2", "Ana", "C2", "950", "2", "165.0000"},
                  {"4", "06-9", "L9", " ", "", "900", "1", "95.0000"}}));

    // The ring is given with leading zeros. The history still joins the pal06 rows stored as
    // 06-0012 with the pal07 row stored as 06-12.
    auto history = fed.json({"grupo-d-history", "--category", "A", "--ring", "06-0012"});
    EXPECT_EQ(cells(history.at("history"), kHistory),
              (std::vector<std::vector<std::string>>{
                  {"A1", "Sevilla", "05/04/06", "100", "20", "1", "500", "100.0000", ""},
                  {"A2", "Cordoba", "05/05/06", "100", "20", "2", "400", "95.0000", ""},
                  {"B1", "Madrid", "19/03/07", "100", "20", "3", "650", "90.0000", "S"}}));
}

// Category A under the lowest-first coefficient: the same day keeps A3 (15 against A2's 20), the
// two lowest results count, and the outputs of the usual formula come back byte for byte.
TEST_F(GrupoDCommandTest, CategoryAUnderTheCoefficientFormulaAndBackToTheUsualOne)
{
    const auto outputs = [this] {
        // The ranking must run before the history, because grupo-d-history reads the work tables
        // that this build writes.
        const std::string ranking = fed.cli({"grupo-d", "--category", "A"}).out; // builds first
        // The "|" joins both outputs, so one string comparison covers the ranking and the history
        // byte for byte.
        return ranking + "|" + fed.cli({"grupo-d-history", "--category", "A", "--ring", "06-12"}).out;
    };
    const std::string usual = outputs();
    // Guards against comparing two empty or failed outputs: the usual ranking must contain 06-12's
    // 195.
    ASSERT_NE(usual.find("195"), std::string::npos) << usual;

    // Naming the usual formula explicitly must change nothing.
    ASSERT_EQ(fed.cli({"config", "set", "formula.A=puntos"}).exitCode, 0);
    EXPECT_EQ(outputs(), usual);

    ASSERT_EQ(fed.cli({"config", "set", "formula.A=coeficiente"}).exitCode, 0);
    auto out = fed.json({"grupo-d", "--category", "A"});
    // 06-12: A1 1x1000/100 = 10, A3 15x1000/1000 = 15 (B1 30 beyond the best two);
    // 06-5: A3 10, B1 20; 06-7: A1 50, B1 40; 06-9: A1 20 alone.
    EXPECT_EQ(cells(out.at("ranking"), kRanking),
              (std::vector<std::vector<std::string>>{
                  {"1", "06-12", "L1", "Juan Peña", "C1", "900", "2", "25.0000"},
                  {"2", "06-5", "L5", "Luis", "C1", "1050", "2", "30.0000"},
                  {"3", "06-7", "L2", "Ana", "C2", "950", "2", "90.0000"},
                  {"4", "06-9", "L9", " ", "", "900", "1", "20.0000"}}));
    // Under this formula the history also swaps A2 for A3, and its coefficients become place x
    // 1000 / pigeons: A1 1x1000/100 = 10.
    auto history = fed.json({"grupo-d-history", "--category", "A", "--ring", "06-12"});
    EXPECT_EQ(cells(history.at("history"), kHistory),
              (std::vector<std::vector<std::string>>{
                  {"A1", "Sevilla", "05/04/06", "100", "20", "1", "500", "10.0000", ""},
                  {"A3", "Jaen", "05/05/06", "1000", "20", "15", "400", "15.0000", ""},
                  {"B1", "Madrid", "19/03/07", "100", "20", "3", "650", "30.0000", "S"}}));

    // An empty value clears the setting, and the output returns to the usual bytes.
    ASSERT_EQ(fed.cli({"config", "set", "formula.A="}).exitCode, 0);
    EXPECT_EQ(outputs(), usual);
}

TEST_F(GrupoDCommandTest, CategoryDReadsItsOwnFolderAndKeepsTwoPerTier)
{
    // Category D reads `rutad`: with `ruta` pointing nowhere the build still works.
    ASSERT_EQ(fed.cli({"config", "set", "ruta=/nowhere/"}).exitCode, 0);
    auto out = fed.json({"grupo-d", "--category", "D"});
    // The coefficients match category A under the coeficiente formula, and 06-9 is not ranked
    // here.
    EXPECT_EQ(cells(out.at("ranking"), kRanking),
              (std::vector<std::vector<std::string>>{
                  {"1", "06-12", "L1", "Juan Peña", "C1", "900", "2", "25.0000"},
                  {"2", "06-5", "L5", "Luis", "C1", "1050", "2", "30.0000"},
                  {"3", "06-7", "L2", "Ana", "C2", "950", "2", "90.0000"}}));
    auto history = fed.json({"grupo-d-history", "--category", "D", "--ring", "06-12"});
    // Unlike category A, B1 is left out of the history: only A1 and A3 remain.
    EXPECT_EQ(cells(history.at("history"), kHistory),
              (std::vector<std::vector<std::string>>{
                  {"A1", "Sevilla", "05/04/06", "100", "20", "1", "500", "10.0000", ""},
                  {"A3", "Jaen", "05/05/06", "1000", "20", "15", "400", "15.0000", ""}}));
}

TEST_F(GrupoDCommandTest, RingFilterAndEmptyRanking)
{
    // The ring box form 06/0007 becomes 06-7; only that pigeon is scanned.
    auto one = fed.json({"grupo-d", "--category", "A", "--ring", "06/0007"});
    EXPECT_EQ(cells(one.at("ranking"), kRanking),
              (std::vector<std::vector<std::string>>{{"1", "06-7", "L2", "Ana", "C2", "950", "2", "165.0000"}}));

    // 06-8 has a prize row in pal06, but it is not ranked.
    auto none = fed.json({"grupo-d", "--category", "A", "--ring", "06-8"});
    EXPECT_TRUE(none.at("ranking").empty());
    EXPECT_EQ(none.at("message"), "No Hay Ningun Registro ");

    // An empty ranking is a normal result in text mode too: exit 0 with the message printed.
    test::CliResult text = fed.cli({"grupo-d", "--category", "A", "--ring", "06-8"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("No Hay Ningun Registro"), std::string::npos) << text.out;
}

TEST_F(GrupoDCommandTest, MissingDatabaseNamesThePathAndLeavesTheWorkTables)
{
    // The first build succeeds, so work tables exist before the failing run.
    ASSERT_FALSE(fed.json({"grupo-d", "--category", "A"}).is_null());
    // 2005 has no pal05.mdb in the folder. The build fails with exit 1 and names the full path it
    // tried.
    test::CliResult r = fed.cli({"grupo-d", "--category", "A", "--season1", "2005"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find((fed.dir / "datos").string() + "/pal05.mdb"), std::string::npos) << r.err;
    // The previous build's rows are still there.
    auto history = fed.json({"grupo-d-history", "--category", "A", "--ring", "06-12"});
    EXPECT_EQ(history.at("history").size(), 3u);

    // A second season whose code is empty opens folder + "pal.mdb".
    r = fed.cli({"grupo-d", "--category", "A", "--season2", "7"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find((fed.dir / "datos").string() + "/pal.mdb"), std::string::npos) << r.err;
}

// A season whose prize list lost a page (zeroed by a failed copy) is refused by name, with the
// page, rather than ranked with the pigeons that are left.
TEST_F(GrupoDCommandTest, ASeasonWithAZeroedPageOfItsPrizeListIsRefused)
{
    // Enough prize rows for coldeta to be the table with the most pages.
    auto season = test::grupoSeason07();
    for (int i = 0; i < 300; ++i)
        season["coldeta"].push_back({{"codigo", "B1"}, {"anilla", "07-" + std::to_string(1000 + i)}, {"socio", "L2"},
                                     {"distancia", 650000}, {"provi", 50}, {"veinte", "N"}});
    const auto file = fed.dir / "datos" / "pal07.mdb";
    // Rewrites only pal07, with the extra B1 rows, leaving pal06 as SetUp made it.
    fed.makeDb(season, file);
    // The build must succeed on the intact file, so the later failure is due only to the damaged
    // page.
    ASSERT_EQ(fed.cli({"grupo-d", "--category", "A"}).exitCode, 0);

    std::string bytes = test::readFile(file);
    const auto coldeta = test::jetBiggestTable(bytes);
    // At least two pages, so zeroing one still leaves coldeta with rows.
    ASSERT_GE(coldeta.pages.size(), 2u);
    // Zeroes the table's first data page in place and writes the bytes back over the same file.
    test::spoilJetPage(bytes, coldeta.pages.front(), test::PageDamage::Zeroed, 0);
    test::writeFile(file, bytes);

    const test::CliResult r = fed.cli({"grupo-d", "--category", "A"});
    EXPECT_EQ(r.exitCode, 1);
    // Nothing is printed to stdout: no partial ranking from the pages that are left.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("la base de datos " + file.string() + " está dañada: la página " +
                         std::to_string(coldeta.pages.front()) + " de la tabla coldeta no es una de sus páginas de datos"),
              std::string::npos)
        << r.err;
}

TEST_F(GrupoDCommandTest, UsageErrors)
{
    // Unknown category letter, missing category, and a blank ring for the history all exit 2 as
    // usage errors.
    EXPECT_EQ(fed.cli({"grupo-d", "--category", "F"}).exitCode, 2);
    EXPECT_EQ(fed.cli({"grupo-d"}).exitCode, 2);
    EXPECT_EQ(fed.cli({"grupo-d-history", "--category", "A", "--ring", " "}).exitCode, 2);
}

TEST_F(GrupoDCommandTest, TextOutputListsTheRanking)
{
    test::CliResult r = fed.cli({"grupo-d", "--category", "A"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The text form prints a conditions header and a column heading line, and the ranking rows
    // follow them.
    EXPECT_NE(r.out.find("Condiciones para el Grupo D1 SPORT Internacional"), std::string::npos);
    EXPECT_NE(r.out.find("Orden  Anilla  Licencia"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("06-12"), std::string::npos);
}

} // namespace
} // namespace pendolia

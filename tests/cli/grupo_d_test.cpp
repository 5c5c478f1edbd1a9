// pendolia-cli grupo-d and grupo-d-history end to end, through real race databases.
#include <gtest/gtest.h>

#include "cli/grupo_federation.hpp"

namespace pendolia {
namespace {

using test::cells;

const std::vector<std::string> kRanking = {"Orden", "Anilla", "Licencia", "Socio", "Club", "Km", "Conc", "Coef"};
const std::vector<std::string> kHistory = {"codigo", "Concurso", "Fecha", "Palomas", "Socios",
                                           "Puesto", "Dist",     "Coef",  "Q"};

class GrupoDCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fed.SetUp();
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

    auto history = fed.json({"grupo-d-history", "--category", "A", "--ring", "06-0012"});
    EXPECT_EQ(cells(history.at("history"), kHistory),
              (std::vector<std::vector<std::string>>{
                  {"A1", "Sevilla", "05/04/06", "100", "20", "1", "500", "100.0000", ""},
                  {"A2", "Cordoba", "05/05/06", "100", "20", "2", "400", "95.0000", ""},
                  {"B1", "Madrid", "19/03/07", "100", "20", "3", "650", "90.0000", "S"}}));
}

TEST_F(GrupoDCommandTest, CategoryDReadsItsOwnFolderAndKeepsTwoPerTier)
{
    // Category D reads `rutad`: with `ruta` pointing nowhere the build still works.
    ASSERT_EQ(fed.cli({"config", "set", "ruta=/nowhere/"}).exitCode, 0);
    auto out = fed.json({"grupo-d", "--category", "D"});
    EXPECT_EQ(cells(out.at("ranking"), kRanking),
              (std::vector<std::vector<std::string>>{
                  {"1", "06-12", "L1", "Juan Peña", "C1", "900", "2", "25.0000"},
                  {"2", "06-5", "L5", "Luis", "C1", "1050", "2", "30.0000"},
                  {"3", "06-7", "L2", "Ana", "C2", "950", "2", "90.0000"}}));
    auto history = fed.json({"grupo-d-history", "--category", "D", "--ring", "06-12"});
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

    auto none = fed.json({"grupo-d", "--category", "A", "--ring", "06-8"});
    EXPECT_TRUE(none.at("ranking").empty());
    EXPECT_EQ(none.at("message"), "No Hay Ningun Registro ");

    test::CliResult text = fed.cli({"grupo-d", "--category", "A", "--ring", "06-8"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("No Hay Ningun Registro"), std::string::npos) << text.out;
}

TEST_F(GrupoDCommandTest, MissingDatabaseNamesThePathAndLeavesTheWorkTables)
{
    ASSERT_FALSE(fed.json({"grupo-d", "--category", "A"}).is_null());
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

TEST_F(GrupoDCommandTest, UsageErrors)
{
    EXPECT_EQ(fed.cli({"grupo-d", "--category", "F"}).exitCode, 2);
    EXPECT_EQ(fed.cli({"grupo-d"}).exitCode, 2);
    EXPECT_EQ(fed.cli({"grupo-d-history", "--category", "A", "--ring", " "}).exitCode, 2);
}

TEST_F(GrupoDCommandTest, TextOutputListsTheRanking)
{
    test::CliResult r = fed.cli({"grupo-d", "--category", "A"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Condiciones para el Grupo D1 SPORT Internacional"), std::string::npos);
    EXPECT_NE(r.out.find("Orden  Anilla  Licencia"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("06-12"), std::string::npos);
}

} // namespace
} // namespace pendolia

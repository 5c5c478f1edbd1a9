// pendolia-cli grupo-c end to end, through real race databases.
#include <gtest/gtest.h>

#include "cli/grupo_federation.hpp"

namespace pendolia {
namespace {

using test::cells;

// Column keys the ranking rows are read by, in comparison order. There is no Club key, and the
// test checks that the ranking rows have no Club field.
const std::vector<std::string> kRanking = {"Orden", "Anilla", "Licencia", "Socio", "Km", "Conc", "Coef"};
// History column keys without the Q column that grupo-d-history carries. The test checks that
// Grupo C history rows have no Q field.
const std::vector<std::string> kHistory = {"codigo", "Concurso", "Fecha", "Palomas",
                                           "Socios", "Puesto",   "Dist",  "Coef"};

class GrupoCCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fed.SetUp();
        // A failed ASSERT inside fed.SetUp only returns from that helper, so this check is what
        // stops the test body from running on a half-built federation.
        ASSERT_FALSE(HasFatalFailure());
    }
    test::GrupoFederation fed;
};

TEST_F(GrupoCCommandTest, QualifyingPigeonWithItsHistory)
{
    // Both sexes must produce the same ranking and history. Km 1550 = 500 + 400 + 650, and Coef 60
    // = 30 (A1, 3x1000/100) + 10 (A3, 10x1000/1000) + 20 (B1, 2x1000/100).
    for (const char* sex : {"Macho", "Hembra"}) {
        auto out = fed.json({"grupo-c", "--ring", "06-5", "--sex", sex});
        EXPECT_TRUE(out.at("message").is_null()) << sex;
        EXPECT_EQ(cells(out.at("ranking"), kRanking),
                  (std::vector<std::vector<std::string>>{{"1", "06-5", "L5", "Luis", "1550", "3", "60.0000"}}));
        EXPECT_FALSE(out.at("ranking")[0].contains("Club"));
        // The same-day result with the higher coefficient (A2) is gone.
        EXPECT_EQ(cells(out.at("history"), kHistory),
                  (std::vector<std::vector<std::string>>{
                      {"A1", "Sevilla", "05/04/06", "100", "20", "3", "500", "30.0000"},
                      {"A3", "Jaen", "05/05/06", "1000", "20", "10", "400", "10.0000"},
                      {"B1", "Madrid", "19/03/07", "100", "20", "2", "650", "20.0000"}}));
        EXPECT_FALSE(out.at("history")[0].contains("Q"));
    }
}

TEST_F(GrupoCCommandTest, PigeonShortOfTheFirstSeasonKilometres)
{
    auto out = fed.json({"grupo-c", "--ring", "06-7", "--sex", "Macho"});
    EXPECT_TRUE(out.at("ranking").empty());
    EXPECT_TRUE(out.at("history").empty());
    // The message keeps its trailing blank, and both lists come back empty rather than missing.
    EXPECT_EQ(out.at("message"), "No Hay Ningun Registro ");
}

TEST_F(GrupoCCommandTest, SecondSeasonZeroReadsTheFirstSeasonTwice)
{
    // Only 2006 results, each read twice and kept once: nothing for the other seasons. pal06 has
    // no members, so no name.
    auto out = fed.json({"grupo-c", "--ring", "06-5", "--sex", "Macho", "--season2", "0"});
    // With km30 at the fixture's 40, this build ranks nothing.
    EXPECT_TRUE(out.at("ranking").empty());
    // Config changes persist in the data folder, so the next grupo-c run sees km30=0. Km 900 = 500
    // + 400 and Coef 40 = 30 + 10, from A1 and A3.
    ASSERT_EQ(fed.cli({"config", "set", "km30=0"}).exitCode, 0);
    out = fed.json({"grupo-c", "--ring", "06-5", "--sex", "Macho", "--season2", "0"});
    EXPECT_EQ(cells(out.at("ranking"), kRanking),
              (std::vector<std::vector<std::string>>{{"1", "06-5", "L5", " ", "900", "2", "40.0000"}}));
}

TEST_F(GrupoCCommandTest, ErrorsAndUsage)
{
    // Bad or missing arguments are usage errors (exit 2) and are refused before any database is
    // opened.
    EXPECT_EQ(fed.cli({"grupo-c", "--ring", "   ", "--sex", "Macho"}).exitCode, 2);
    EXPECT_EQ(fed.cli({"grupo-c", "--ring", "06-5", "--sex", "Gallo"}).exitCode, 2);
    EXPECT_EQ(fed.cli({"grupo-c", "--sex", "Macho"}).exitCode, 2);
    // Season 7 is accepted as an argument but fails at run time (exit 1). The error names the file
    // it tried to open.
    test::CliResult r = fed.cli({"grupo-c", "--ring", "06-5", "--sex", "Macho", "--season2", "7"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find((fed.dir / "datos").string() + "/pal.mdb"), std::string::npos) << r.err;
}

} // namespace
} // namespace pendolia

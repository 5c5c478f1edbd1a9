// The whole Grupo D chain on a session: race databases on disk, work tables, session state, and
// what a failed build leaves behind.
#include <gtest/gtest.h>

#include "common/number_text.hpp"
#include "demo/jet_writer.hpp"
#include "demo/race_json.hpp"
#include "groupd/group_d.hpp"
#include "support/guards.hpp"
#include "support/test_support.hpp"

namespace pendolia::groupd {
namespace {

const char* kSeason06 = R"({
  "concurso": [{"cocodigo": "A1", "conombre": "Sevilla", "cofecha": "2006-04-05", "copalomas": 100, "consocios": 20}],
  "coldeta": [{"codigo": "A1", "anilla": "06-1", "socio": "L1", "distancia": 500000, "provi": 1, "veinte": "S"},
              {"codigo": "A1", "anilla": "06-2", "socio": "L2", "distancia": 500000, "provi": null, "veinte": "S"}],
  "socios": [], "club": []
})";
const char* kSeason07 = R"({
  "concurso": [{"cocodigo": "B1", "conombre": "Madrid", "cofecha": "2007-03-19", "copalomas": 100, "consocios": 20}],
  "coldeta": [{"codigo": "B1", "anilla": "06-1", "socio": "L1", "distancia": 650000, "provi": 3, "veinte": "S"}],
  "socios": [{"slicencia": "L1", "snombre": "Juan", "sclub": "C1"}], "club": []
})";

void writeRaceDb(const std::filesystem::path& file, const char* json, bool withSocios = true)
{
    auto tables = raceTablesFromJsonText(json);
    if (!withSocios)
        std::erase_if(tables, [](const JetTable& t) { return t.name == "socios"; });
    writeJetDatabase(file, JetVersion::Jet4, tables);
}

class ChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "datos");
        writeRaceDb(dir / "datos" / "pal06.mdb", kSeason06);
        writeRaceDb(dir / "datos" / "pal07.mdb", kSeason07);
        session = std::make_unique<Session>(dir / "data");
        Conditions c;
        c.ruta = (dir / "datos").string() + "/";
        c.ano1 = 2006;
        c.ano2 = 2007;
        c.ciento1 = 20;
        c.concursante1 = 10;
        c.palomas1 = 50;
        c.distancia1 = 100;
        c.distancia11 = 1000;
        c.km1 = 1000;
        c.concurso1 = 5;
        c.ciento6 = 20;
        c.socio6 = 10;
        c.palomas61 = 50;
        c.dist611 = 100;
        c.dist612 = 1000;
        c.km6 = 1000;
        session->settings().saveConditions(c);
        ExtraSettings extra;
        extra.rutad = (dir / "datos").string() + "/";
        session->settings().saveExtra(extra);
    }
    // Numbers are compared as texts with a decimal point, whatever the locale.
    pendolia::test::PinnedDecimalSign decimalSign_{'.'};

    GroupDInputs inputsFor(Category c)
    {
        return groupDInputs(groupDBoxes(*session->settings().loadConditions(), c), c, "");
    }

    test::TempDir dir;
    std::unique_ptr<Session> session;
};

TEST_F(ChainTest, WritesTheWorkTablesAndTheRecordOfTheBuild)
{
    GroupDOutcome out = runGroupD(*session, inputsFor(Category::A));
    ASSERT_EQ(out.ranking.size(), 1u);
    EXPECT_EQ(out.ranking[0].anilla, "06-1");
    EXPECT_EQ(out.ranking[0].socio, "Juan"); // from the second season's members
    EXPECT_EQ(out.ranking[0].coef, "190.0000");
    EXPECT_EQ(session->work().scoringRows(), out.tables.scoring);
    EXPECT_EQ(session->work().totalsRows(), out.tables.totals);
    const std::string folder = (dir / "datos").string() + "/";
    // The record names what made the tables, and is what the work database now holds.
    EXPECT_EQ(out.build.group, 'D');
    EXPECT_EQ(out.build.category, "A");
    EXPECT_EQ(out.build.season1, "2006");
    EXPECT_EQ(out.build.season2, "2007");
    EXPECT_EQ(out.build.file1, folder + "pal06.mdb");
    EXPECT_EQ(out.build.file2, folder + "pal07.mdb");
    EXPECT_EQ(out.build.condition("km"), "1000");
    EXPECT_EQ(out.build.condition("concursos"), "5");
    EXPECT_EQ(out.build.condition("porcentaje"), "20");
    EXPECT_FALSE(out.build.condition("palomas2")); // tiers belong to category D
    EXPECT_EQ(session->work().buildRecord(), out.build);

    // A first season typed with two digits is skipped: only the second season is opened.
    GroupDInputs in = inputsFor(Category::D);
    in.season1 = "06";
    GroupDOutcome d = runGroupD(*session, in);
    EXPECT_FALSE(d.build.file1);
    EXPECT_EQ(d.build.file2, folder + "pal07.mdb");
    EXPECT_EQ(d.build.category, "D");
    EXPECT_EQ(d.build.condition("hasta"), "1000");
    EXPECT_EQ(d.build.condition("palomas2"), "0");
    EXPECT_GT(d.build.serial, out.build.serial);
    EXPECT_EQ(session->work().buildRecord(), d.build);
    EXPECT_EQ(d.tables.scoring.size(), 1u);
    EXPECT_EQ(d.message, "No Hay Ningun Registro "); // 650 km alone is not above 1000
}

// The ranking is handed over once made, before the build returns; a caller that keeps only the
// ranking gets the work tables let go, written all the same.
TEST_F(ChainTest, TheRankingIsHandedOverAndTheTablesLetGoWhenAsked)
{
    const GroupDOutcome kept = runGroupD(*session, inputsFor(Category::A));
    std::vector<RankingRow> handed;
    int calls = 0;
    const GroupDOutcome out = runGroupD(
        *session, inputsFor(Category::A),
        [&](const GroupDOutcome& made) {
            ++calls;
            handed = made.ranking;
        },
        KeepTables::No);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(handed.size(), out.ranking.size());
    for (std::size_t i = 0; i < handed.size(); ++i) {
        EXPECT_EQ(handed[i].anilla, out.ranking[i].anilla);
        EXPECT_EQ(handed[i].coef, out.ranking[i].coef);
    }
    EXPECT_TRUE(out.tables.scoring.empty());
    EXPECT_TRUE(out.tables.totals.empty());
    EXPECT_EQ(session->work().scoringRows(), kept.tables.scoring);
    EXPECT_EQ(session->work().totalsRows(), kept.tables.totals);
    EXPECT_EQ(session->work().buildRecord(), out.build);
}

TEST_F(ChainTest, AFailedBuildLeavesTheWorkTablesAndTheRecord)
{
    const BuildRecord built = runGroupD(*session, inputsFor(Category::A)).build;
    const auto before = session->work().scoringRows();
    ASSERT_FALSE(before.empty());

    GroupDInputs missing = inputsFor(Category::A);
    missing.season2 = "2008";
    try {
        runGroupD(*session, missing);
        FAIL() << "a missing database must fail";
    } catch (const RaceDbError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "datos").string() + "/pal08.mdb"), std::string::npos) << e.what();
    }

    // A second season without `socios`: the table is named, nothing is written.
    writeRaceDb(dir / "datos" / "pal08.mdb", kSeason07, false);
    try {
        runGroupD(*session, missing);
        FAIL() << "a database without socios must fail";
    } catch (const RaceDbError& e) {
        EXPECT_NE(std::string(e.what()).find("socios"), std::string::npos) << e.what();
    }
    EXPECT_EQ(session->work().scoringRows(), before);
    EXPECT_EQ(session->work().buildRecord(), built);
}

} // namespace
} // namespace pendolia::groupd

// pendolia-cli demo: two seasons that mdbtools reads, descriptions that rebuild the same files,
// settings that point at them, and conditions under which the windows have something to show.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "support/test_support.hpp"
#include "support/tools.hpp"

namespace pendolia {
namespace {

using test::TempDir;

// Runs the CLI and parses its standard output as JSON. A non-zero exit is reported with stderr
// attached, and a null value is returned instead of parsing output that may not be JSON.
nlohmann::json runJson(const std::vector<std::string>& args)
{
    auto r = test::runCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
}

// One demo federation for the whole suite: writing it takes a moment.
class DemoTest : public ::testing::Test {
protected:
    // Runs the demo command once for the whole suite: seasons go to dir_/demo and settings to
    // dir_/data. The printed summary is kept, so the tests below share one folder and one summary,
    // and a test that changed them would affect the others.
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        summary_ = new nlohmann::json(runJson({"--data-dir", (*dir_ / "data").string(), "--json", "demo", (*dir_ / "demo").string()}));
    }
    // Releases the two objects allocated in SetUpTestSuite.
    static void TearDownTestSuite()
    {
        delete summary_;
        delete dir_;
    }
    // demo() and dataDir() dereference dir_, so they are only valid between SetUpTestSuite and
    // TearDownTestSuite.
    static std::filesystem::path demo() { return *dir_ / "demo"; }
    static std::string dataDir() { return (*dir_ / "data").string(); }

    // Static so that every DemoTest sees the same federation; both pointers are null outside the
    // suite's lifetime.
    static TempDir* dir_;
    static nlohmann::json* summary_;
};

TempDir* DemoTest::dir_ = nullptr;
nlohmann::json* DemoTest::summary_ = nullptr;

TEST_F(DemoTest, WritesTwoSeasonsThatMdbToolsList)
{
    // mdb-tables -1 prints one table name per line, so the four tables must appear in exactly this
    // order.
    SKIP_WITHOUT_TOOL(test::Tool::MdbTools);
    for (const char* name : {"pal25.mdb", "pal26.mdb"}) {
        auto file = demo() / name;
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        EXPECT_EQ(test::runProgram({"mdb-tables", "-1", file.string()}).out, "concurso\ncoldeta\nsocios\nclub\n");
    }
    // The summary lists one entry per season with row counts per table. Only the first season
    // (2025) is checked for its fixed counts and for more than 10000 result rows.
    ASSERT_EQ((*summary_)["seasons"].size(), 2u);
    const auto& first = (*summary_)["seasons"][0];
    EXPECT_EQ(first["year"], 2025);
    EXPECT_EQ(first["tables"]["concurso"], 30);
    EXPECT_EQ(first["tables"]["socios"], 400);
    EXPECT_EQ(first["tables"]["club"], 20);
    EXPECT_GT(first["tables"]["coldeta"].get<int>(), 10000);
}

// Regenerates each .mdb from the JSON written beside it and compares the bytes. EXPECT_TRUE on ==
// keeps a failure from printing both files.
TEST_F(DemoTest, DescriptionsRebuildTheSameDatabases)
{
    TempDir scratch;
    for (const char* season : {"pal25", "pal26"}) {
        auto rebuilt = scratch / (std::string(season) + ".mdb");
        auto r = test::runCli({"make-race-db", "--from", (demo() / (std::string(season) + ".json")).string(), "--out", rebuilt.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(test::readFile(rebuilt) == test::readFile(demo() / (std::string(season) + ".mdb"))) << season;
    }
}

TEST_F(DemoTest, SettingsPointAtTheDemoFolder)
{
    // ruta and rutad hold the absolute demo folder with a trailing "/", and año1/año2 are the two
    // season years.
    auto config = runJson({"--data-dir", dataDir(), "--json", "config", "show"});
    const std::string folder = std::filesystem::absolute(demo()).string() + "/";
    EXPECT_EQ(config["ruta"], folder);
    EXPECT_EQ(config["rutad"], folder);
    EXPECT_EQ(config["año1"], 2025);
    EXPECT_EQ(config["año2"], 2026);
    EXPECT_EQ((*summary_)["folder"], folder);
}

TEST_F(DemoTest, EveryGrupoDCategoryRanksAGoodNumberOfPigeons)
{
    // Each Grupo D category A to E must give no message and at least 100 ranked pigeons on the
    // demo data.
    for (const char* category : {"A", "B", "C", "D", "E"}) {
        auto out = runJson({"--data-dir", dataDir(), "--json", "grupo-d", "--category", category});
        EXPECT_TRUE(out["message"].is_null()) << category << ": " << out["message"];
        EXPECT_GE(out["ranking"].size(), 100u) << category;
    }
}

TEST_F(DemoTest, TheReportedRingsReachTheGrupoCTargets)
{
    // The summary lists, per sex, the rings that reach the Grupo C targets: at least one cock, at
    // most 20, and no fewer hens than cocks.
    const auto& males = (*summary_)["grupoC"]["Macho"];
    const auto& females = (*summary_)["grupoC"]["Hembra"];
    ASSERT_GE(males.size(), 1u);
    EXPECT_LE(males.size(), 20u); // a few, not the whole federation
    EXPECT_GE(females.size(), males.size());
    std::set<std::string> maleRings;
    for (const auto& ring : males) {
        maleRings.insert(ring.get<std::string>());
        // Each reported cock, asked for alone with --ring, must come back as a ranking of exactly
        // that one ring.
        auto out = runJson({"--data-dir", dataDir(), "--json", "grupo-c", "--ring", ring.get<std::string>(), "--sex", "Macho"});
        ASSERT_EQ(out["ranking"].size(), 1u) << ring;
        EXPECT_EQ(out["ranking"][0]["Anilla"], ring);
    }
    // A ring that reaches the hens' target only is refused as a cock.
    for (const auto& ring : females) {
        // Rings that are also cocks are skipped. Only the first hen-only ring is checked, because
        // of the break below; if every hen is also a cock, nothing runs.
        if (maleRings.count(ring.get<std::string>()))
            continue;
        auto asMale = runJson({"--data-dir", dataDir(), "--json", "grupo-c", "--ring", ring.get<std::string>(), "--sex", "Macho"});
        // The refusal message is matched exactly, trailing space included.
        EXPECT_EQ(asMale["message"], "No Hay Ningun Registro ");
        auto asFemale = runJson({"--data-dir", dataDir(), "--json", "grupo-c", "--ring", ring.get<std::string>(), "--sex", "Hembra"});
        EXPECT_EQ(asFemale["ranking"].size(), 1u);
        break;
    }
}

TEST_F(DemoTest, ResultsAreThoseOfARaceProgram)
{
    // Checks the 2026 description directly. Race types (conasofe) must cover exactly these seven
    // codes, and ages (coadujov) only A and J.
    auto season = nlohmann::json::parse(test::readFile(demo() / "pal26.json"));
    std::map<std::string, double> basketed;
    std::set<std::string> types, ages;
    for (const auto& race : season["concurso"]) {
        // copalomas is the number basketed per race code; it sets the prize cut-off below.
        basketed[race["cocodigo"]] = race["copalomas"].get<double>();
        types.insert(race["conasofe"].get<std::string>());
        ages.insert(race["coadujov"].get<std::string>());
    }
    EXPECT_EQ(types, (std::set<std::string>{"A", "E", "F", "N", "P", "R", "S"}));
    EXPECT_EQ(ages, (std::set<std::string>{"A", "J"}));

    // The maps default to 0 through operator[], so the first row of every race must have place 1.
    // This requires the rows to be grouped by race and ordered by place.
    std::map<std::string, double> lastPlace, lastSpeed;
    std::set<std::size_t> timeLengths;
    double shortest = 1e12, longest = 0;
    for (const auto& r : season["coldeta"]) {
        const std::string race = r["codigo"];
        const double place = r["provi"], speed = r["velocidad"], distance = r["distancia"];
        shortest = std::min(shortest, distance);
        longest = std::max(longest, distance);
        // Places count up in order of falling speed; the top fifth of the basket is the prize list.
        EXPECT_EQ(place, lastPlace[race] + 1);
        if (lastPlace[race] > 0) {
            EXPECT_LE(speed, lastSpeed[race]);
        }
        lastPlace[race] = place;
        lastSpeed[race] = speed;
        // The prize list is the top fifth, rounded by nearbyint. For example, with 137 basketed,
        // 27.4 gives 27, so places 1 to 27 must be "S" and 28 onwards "N".
        const bool prize = place <= std::nearbyint(basketed[race] * 0.2);
        EXPECT_EQ(r["veinte"], prize ? "S" : "N") << race << " place " << place;
        // The check time must occur in both lengths, 6 and 8, somewhere in the season.
        timeLengths.insert(r["comprobacion"].get<std::string>().size());
    }
    EXPECT_EQ(timeLengths, (std::set<std::size_t>{6, 8})); // "HHMMSS" and "HH:MM:SS"
    // The distances must span a short race below 150000 and a long one above 850000.
    EXPECT_LT(shortest, 150000.0);
    EXPECT_GT(longest, 850000.0);

    int lofts = 0, spanish = 0;
    for (const auto& m : season["socios"]) {
        const std::string name = m["snombre"];
        // std::string::find matches the UTF-8 bytes of ñ and ó, so names with Spanish letters are
        // counted.
        if (name.find("ñ") != std::string::npos || name.find("ó") != std::string::npos)
            ++spanish;
        // A loft counts only when standen is a string and snotanden is a non-empty string.
        if (m["standen"].is_string() && m["snotanden"].is_string() && !m["snotanden"].get<std::string>().empty())
            ++lofts;
    }
    EXPECT_GT(spanish, 20);
    EXPECT_GT(lofts, 5);
}

TEST(DemoCommand, SameSeedSameFilesOtherSeedOtherFiles)
{
    // Runs a and b with the default seed, and c with --seed 7. Each run gets its own data folder
    // because demo writes conditions, and a second demo on the same settings would be refused
    // without --force (see the next test).
    TempDir dir;
    for (const char* name : {"a", "b", "c"}) {
        std::vector<std::string> args = {"--data-dir", (dir / (std::string(name) + "-data")).string(), "demo", (dir / name).string()};
        if (std::string(name) == "c")
            args.insert(args.end(), {"--seed", "7"});
        auto r = test::runCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    for (const char* file : {"pal25.mdb", "pal26.mdb", "pal25.json", "pal26.json"}) {
        // The same seed must give byte-identical files, and seed 7 must change every one of the
        // four files.
        EXPECT_TRUE(test::readFile(dir / "a" / file) == test::readFile(dir / "b" / file)) << file;
        EXPECT_FALSE(test::readFile(dir / "a" / file) == test::readFile(dir / "c" / file)) << file;
    }
}

// Settings that already hold conditions are not replaced unless --force: refused with the data
// folder named, nothing written (no seasons either).
TEST(DemoCommand, ExistingConditionsAreKeptUnlessForced)
{
    TempDir dir;
    const std::string data = (dir / "data").string();
    // km1 is a condition and presidente is an ordinary setting; setting both shows which one demo
    // replaces.
    ASSERT_EQ(test::runCli({"--data-dir", data, "config", "set", "km1=1234", "presidente=P"}).exitCode, 0);

    // Without --force: exit code 1, stderr naming the data folder and --force, no demo folder
    // created, and km1 still 1234.
    auto refused = test::runCli({"--data-dir", data, "demo", (dir / "demo").string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(data), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "demo"));
    auto shown = runJson({"--json", "--data-dir", data, "config", "show"});
    EXPECT_EQ(shown.at("km1"), 1234);

    // With --force the demo conditions replace km1, and ruta/rutad point at the normalised
    // absolute demo folder with a trailing "/".
    auto forced = test::runCli({"--data-dir", data, "demo", (dir / "demo").string(), "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    shown = runJson({"--json", "--data-dir", data, "config", "show"});
    EXPECT_NE(shown.at("km1"), 1234);
    EXPECT_EQ(shown.at("ruta"), std::filesystem::absolute(dir / "demo").lexically_normal().string() + "/");
    EXPECT_EQ(shown.at("rutad"), shown.at("ruta"));
    EXPECT_EQ(shown.at("presidente"), "P"); // the other settings stay
}

} // namespace
} // namespace pendolia

// A race database that crashes or hangs the Jet reader must cost the operator one message, not
// the program: the reading runs in a child process and whatever happens there comes back as
// RaceDbError naming the file.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/race_database.hpp"
#include "data/session.hpp"
#include "demo/jet_writer.hpp"
#include "support/guards.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

const std::string kShown = "C:\\Datos\\pal07.mdb";

JetValue t(const char* s) { return std::string(s); }

std::vector<JetTable> season()
{
    JetTable concurso{"concurso",
                      {{"cocodigo", JetType::Text, 10},
                       {"conombre", JetType::Text, 50},
                       {"cofecha", JetType::DateTime},
                       {"copalomas", JetType::LongInteger},
                       {"consocios", JetType::LongInteger}},
                      {{t("V01"), t("Peñíscola «€»"), DateTime{2007, 4, 14, 8, 15, 0}, 1520.0, 42.0},
                       {t("V02"), JetValue{}, DateTime{1850, 1, 2}, JetValue{}, 0.0}}};
    JetTable coldeta{"coldeta",
                     {{"codigo", JetType::Text, 10},
                      {"anilla", JetType::Text, 15},
                      {"socio", JetType::Text, 10},
                      {"distancia", JetType::Double},
                      {"provi", JetType::LongInteger},
                      {"veinte", JetType::Text, 1}},
                     {}};
    for (int i = 0; i < 3000; ++i)
        coldeta.rows.push_back({t(i % 2 ? "V01" : "V02"), std::string("07-" + std::to_string(i)),
                                i % 7 ? JetValue{std::string(i % 5, ' ')} : JetValue{}, i * 1000.5,
                                static_cast<double>(i), t(i % 3 ? "S" : "N")});
    JetTable socios{"socios", {{"slicencia", JetType::Text, 10}, {"snombre", JetType::Text, 60}},
                    {{t("0042"), t("José Ñúñez")}, {t(""), JetValue{}}}};
    return {concurso, coldeta, socios};
}

void expectDamaged(const std::function<void()>& action, const std::string& detail)
{
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const RaceDbError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("la base de datos " + kShown + " está dañada"), std::string::npos) << message;
        EXPECT_NE(message.find(detail), std::string::npos) << message;
    }
}

} // namespace

class DamagedDatabaseTest : public ::testing::TestWithParam<JetVersion> {
protected:
    TempDir dir;
    std::filesystem::path file = dir / "pal07.mdb";
    void SetUp() override { writeJetDatabase(file, GetParam(), season()); }
};

// The child sends every kind of value back unchanged: both ways of reading give the same rows.
TEST_P(DamagedDatabaseTest, TheChildReadsWhatTheProcessReads)
{
    auto readAll = [&](JetReading mode) {
        test::JetReadingMode m(mode);
        auto db = RaceDatabase::open(file, kShown);
        std::vector<ColdetaRow> rows;
        db->scanColdeta(ColdetaFields::Classification, {}, [](const ColdetaRow& r) { return r.veinte == Value("S"); },
                        [&](ColdetaRow&& r) { rows.push_back(std::move(r)); });
        return std::tuple(db->concurso({}), rows, db->socios({}));
    };
    const auto [racesChild, rowsChild, membersChild] = readAll(JetReading::ChildProcess);
    const auto [racesHere, rowsHere, membersHere] = readAll(JetReading::InProcess);
    ASSERT_EQ(racesChild.size(), 2u);
    EXPECT_EQ(racesChild[0].conombre, Value("Peñíscola «€»"));
    EXPECT_EQ(racesChild[1].cofecha, Value(DateTime{1850, 1, 2}));
    EXPECT_TRUE(racesChild[1].conombre.isNull());
    ASSERT_EQ(rowsChild.size(), 2000u);
    EXPECT_EQ(membersChild[1].slicencia, Value(""));
    EXPECT_TRUE(membersChild[1].snombre.isNull());
    for (std::size_t i = 0; i < racesHere.size(); ++i)
        EXPECT_TRUE(racesChild[i].cocodigo == racesHere[i].cocodigo && racesChild[i].conombre == racesHere[i].conombre &&
                    racesChild[i].cofecha == racesHere[i].cofecha && racesChild[i].copalomas == racesHere[i].copalomas)
            << i;
    ASSERT_EQ(rowsHere.size(), rowsChild.size());
    for (std::size_t i = 0; i < rowsHere.size(); ++i)
        ASSERT_TRUE(rowsChild[i].codigo == rowsHere[i].codigo && rowsChild[i].anilla == rowsHere[i].anilla &&
                    rowsChild[i].socio == rowsHere[i].socio && rowsChild[i].distancia == rowsHere[i].distancia &&
                    rowsChild[i].provi == rowsHere[i].provi && rowsChild[i].veinte == rowsHere[i].veinte)
            << i;
}

// The row filter runs in the reading child, so a crash there stands for any crash of the reader
// on a damaged file: the program gets a message and can read the file again.
TEST_P(DamagedDatabaseTest, AReaderThatCrashesGivesAMessage)
{
    auto db = RaceDatabase::open(file, kShown);
    int delivered = 0;
    expectDamaged(
        [&] {
            db->scanColdeta(ColdetaFields::Scoring, {},
                            [](const ColdetaRow& r) {
                                if (r.anilla == Value("07-2500"))
                                    ::raise(SIGSEGV);
                                return true;
                            },
                            [&](ColdetaRow&&) { ++delivered; });
        },
        "coldeta");
    EXPECT_GT(delivered, 0); // rows before the crash arrived; the caller drops them with the error
    EXPECT_EQ(db->concurso({}).size(), 2u);
}

TEST_P(DamagedDatabaseTest, AReaderThatHangsIsStoppedAfterItsSilence)
{
    auto db = RaceDatabase::open(file, kShown);
    std::optional<test::JetReadTimeout> shortSilence(std::in_place, std::chrono::milliseconds(1000));
    expectDamaged(
        [&] {
            db->scanColdeta(ColdetaFields::Scoring, {},
                            [](const ColdetaRow& r) {
                                while (r.anilla == Value("07-10"))
                                    ::pause();
                                return true;
                            },
                            [](ColdetaRow&&) {});
        },
        "no termina");
    shortSilence.reset();
    EXPECT_EQ(db->socios({}).size(), 2u);
}

// A sound file read slowly is not a hung reader: a filter that takes 1 ms a row and keeps nothing
// makes a 3,000-row scan last three times the silence limit, and the child must still be heard
// all along (its progress is not held back until enough rows have gathered).
TEST(DamagedDatabaseFiles, ASlowScanThatKeepsNothingIsNotTakenForAHang)
{
    TempDir dir;
    const auto file = dir / "pal07.mdb";
    writeJetDatabase(file, JetVersion::Jet4, season());
    auto db = RaceDatabase::open(file, kShown);
    test::JetReadTimeout shortSilence(std::chrono::milliseconds(1000));
    int kept = 0;
    try {
        db->scanColdeta(ColdetaFields::Scoring, {},
                        [](const ColdetaRow&) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            return false;
                        },
                        [&](ColdetaRow&&) { ++kept; });
    } catch (const RaceDbError& e) {
        FAIL() << "a sound file read as damaged: " << e.what();
    }
    EXPECT_EQ(kept, 0);
    // The same child, keeping every row, still delivers them all.
    int all = 0;
    db->scanColdeta(ColdetaFields::Scoring, {}, {}, [&](ColdetaRow&&) { ++all; });
    EXPECT_EQ(all, 3000);
}

// A failure of the caller while rows arrive ends the child too, and leaves the file readable.
TEST_P(DamagedDatabaseTest, AnErrorOfTheCallerStopsTheReading)
{
    auto db = RaceDatabase::open(file, kShown);
    int rows = 0;
    EXPECT_THROW(db->scanColdeta(ColdetaFields::Scoring, {}, {},
                                 [&](ColdetaRow&&) {
                                     if (++rows == 10)
                                         throw std::runtime_error("stop");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(db->concurso({}).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Versions, DamagedDatabaseTest, ::testing::Values(JetVersion::Jet3, JetVersion::Jet4),
                         [](const auto& info) { return info.param == JetVersion::Jet3 ? "Jet3" : "Jet4"; });

// Damage found before libmdb is asked: a file cut short, one that is not a file at all.
TEST(DamagedDatabaseFiles, ACutFileOrANonFileIsRefusedByName)
{
    TempDir dir;
    const auto file = dir / "pal07.mdb";
    writeJetDatabase(file, JetVersion::Jet4, season());
    const std::string whole = test::readFile(file);

    test::writeFile(file, whole.substr(0, whole.size() - 100));
    expectDamaged([&] { RaceDatabase::open(file, kShown); }, "cortado");

    // Whole pages, but the last ones missing: the usage map points past the end.
    std::size_t keep = whole.size() - 4096;
    test::writeFile(file, whole.substr(0, keep));
    try {
        auto db = RaceDatabase::open(file, kShown);
        db->scanColdeta(ColdetaFields::Scoring, {}, {}, [](ColdetaRow&&) {});
        db->concurso({});
        db->socios({});
        ADD_FAILURE() << "a season with pages missing read as if whole";
    } catch (const RaceDbError& e) {
        EXPECT_NE(std::string(e.what()).find(kShown), std::string::npos) << e.what();
    }

    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    try {
        RaceDatabase::open(file, kShown);
        ADD_FAILURE() << "a pipe opened as a database";
    } catch (const RaceDbError& e) {
        EXPECT_EQ(std::string(e.what()), kShown + " no es una base de datos Jet (.mdb)");
    }
}

// pendolia-cli names the damaged file on stderr and exits 1; its stdout stays clean.
TEST(DamagedDatabaseFiles, TheCommandLineSaysWhichDatabaseIsDamaged)
{
    TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directories(data / "season");
    ASSERT_EQ(test::runCli({"--data-dir", data.string(), "config", "set", "ruta=" + (data / "season").string() + "/"})
                  .exitCode,
              0);
    const auto file = data / "season" / "pal07.mdb";
    writeJetDatabase(file, JetVersion::Jet3, season());
    std::string bytes = test::readFile(file);
    test::writeFile(file, bytes.substr(0, bytes.size() - 2048));

    const auto r = test::runCli({"--data-dir", data.string(), "--json", "classification", "--race", "V01", "--season", "2007"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("pal07.mdb"), std::string::npos) << r.err;
    // With --json the failure is also the error object on stdout, and nothing else.
    const auto out = nlohmann::json::parse(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    EXPECT_NE(out.at("error").get<std::string>().find("pal07.mdb"), std::string::npos) << r.out;
}

// An old settings database (Pendolia.mdb) found on the first start is read the same way: a damaged
// one leaves the program starting with empty conditions and saying which file it could not read.
TEST(DamagedDatabaseFiles, ADamagedOldSettingsDatabaseDoesNotStopTheStart)
{
    TempDir dir;
    const auto data = dir / "datos";
    std::filesystem::create_directories(data);
    writeJetDatabase(data / "Pendolia.mdb", JetVersion::Jet3,
                     {{"categoria", {{"km1", JetType::Double}, {"ruta", JetType::Text, 50}}, {{1000.0, t("C:\\Datos\\")}}}});
    std::string bytes = test::readFile(data / "Pendolia.mdb");
    // Every page after the header page overwritten: the catalogue and the table are gone.
    for (std::size_t i = 2048; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    test::writeFile(data / "Pendolia.mdb", bytes);

    Session session(data);
    ASSERT_TRUE(session.importProblem.has_value());
    EXPECT_NE(session.importProblem->find("Pendolia.mdb"), std::string::npos) << *session.importProblem;
    EXPECT_FALSE(session.settings().loadConditions().has_value());
}

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "common/progress.hpp"
#include "data/jet_test_readers.hpp"
#include "data/race_database.hpp"
#include "demo/jet_writer.hpp"
#include "support/guards.hpp"
#include "support/jet_pages.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

const std::string kShown = "C:\\Datos\\pal07.mdb";

JetValue text(const char* s) { return std::string(s); }

// A small season as the race program writes it; table and field names in the cases it uses.
std::vector<JetTable> season()
{
    JetTable concurso{"Concurso",
                      {{"COCODIGO", JetType::Text, 10},
                       {"conombre", JetType::Text, 50},
                       {"cofecha", JetType::DateTime},
                       {"copalomas", JetType::LongInteger},
                       {"consocios", JetType::LongInteger},
                       {"coordenada", JetType::Double},
                       {"cohuso", JetType::Integer},
                       {"otro", JetType::Text, 5}},
                      {{text("V01"), text("Peñíscola"), DateTime{2007, 4, 14, 8, 15, 0}, 1520.0, 42.0, 39.4567, 30.0,
                        text("x")},
                       {text("V02"), JetValue{}, DateTime{2007, 4, 21}, JetValue{}, 0.0, JetValue{}, JetValue{},
                        JetValue{}}}};
    JetTable coldeta{"coldeta",
                     {{"codigo", JetType::Text, 10},
                      {"Anilla", JetType::Text, 15},
                      {"socio", JetType::Text, 10},
                      {"club", JetType::Text, 10},
                      {"distancia", JetType::Double},
                      {"provi", JetType::LongInteger},
                      {"VEINTE", JetType::Text, 1},
                      {"velocidad", JetType::Double},
                      {"dia", JetType::LongInteger}},
                     {{text("V01"), text("07-123"), text(" 0042 "), text("C1"), 412345.6, 1.0, text("S"), 1234.567, 1.0},
                      {text("V01"), text("07-456"), text(""), JetValue{}, JetValue{}, 2.0, text("N"), 1200.0, 1.0},
                      {text("V02"), text("07-123"), JetValue{}, text("C2"), 380000.0, JetValue{}, text("S"), JetValue{},
                       JetValue{}}}};
    JetTable socios{"SOCIOS",
                    {{"slicencia", JetType::Text, 10}, {"snombre", JetType::Text, 60}, {"sclub", JetType::Text, 10}},
                    {{text("0042"), text("José Ñúñez Ibáñez"), text("C1")}, {text(""), JetValue{}, text("C2")}}};
    JetTable club{"club", {{"ccodigo", JetType::Text, 10}, {"cnombrea", JetType::Text, 50}}, {{text("C1"), text("Club Colombófilo €")}}};
    return {concurso, coldeta, socios, club};
}

} // namespace

class RaceDatabaseTest : public ::testing::TestWithParam<JetVersion> {
protected:
    TempDir dir;
    std::filesystem::path file = dir / "pal07.mdb";

    std::unique_ptr<RaceDatabase> openSeason(std::vector<JetTable> tables = season())
    {
        writeJetDatabase(file, GetParam(), tables);
        return RaceDatabase::open(file, kShown);
    }

    void expectError(const std::function<void()>& action, const std::vector<std::string>& named)
    {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const RaceDbError& e) {
            for (const auto& part : named)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what() << " lacks " << part;
        }
    }
};

TEST_P(RaceDatabaseTest, LoadsTheFourTables)
{
    auto db = openSeason();
    EXPECT_EQ(db->shownPath(), kShown);

    const auto races = db->concurso({"cocodigo", "conombre", "cofecha", "copalomas", "consocios"});
    ASSERT_EQ(races.size(), 2u);
    EXPECT_EQ(races[0].cocodigo, Value("V01"));
    EXPECT_EQ(races[0].conombre, Value("Peñíscola"));
    EXPECT_EQ(races[0].cofecha, Value(DateTime{2007, 4, 14, 8, 15, 0}));
    EXPECT_EQ(races[0].copalomas, Value(1520.0));
    EXPECT_EQ(races[0].coordenada, Value(39.4567));
    EXPECT_EQ(races[0].cohuso, Value(30.0));
    EXPECT_TRUE(races[0].cociento.isNull()); // the table lacks it and nobody required it
    EXPECT_TRUE(races[1].conombre.isNull());
    EXPECT_EQ(races[1].cofecha, Value(DateTime{2007, 4, 21}));
    EXPECT_EQ(races[1].consocios, Value(0.0));

    const auto members = db->socios({"slicencia", "snombre"});
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].snombre, Value("José Ñúñez Ibáñez"));
    EXPECT_EQ(members[1].slicencia, Value(""));
    EXPECT_TRUE(members[1].snombre.isNull());

    const auto clubs = db->clubs({"ccodigo", "cnombrea"});
    ASSERT_EQ(clubs.size(), 1u);
    EXPECT_EQ(clubs[0].cnombrea, Value("Club Colombófilo €"));

    std::vector<ColdetaRow> rows;
    db->scanColdeta(ColdetaFields::Classification, {"codigo", "anilla"}, {}, [&](ColdetaRow&& r) { rows.push_back(std::move(r)); });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].socio, Value(" 0042 ")); // blanks are kept as stored
    EXPECT_EQ(rows[0].distancia, Value(412345.6));
    EXPECT_EQ(rows[0].velocidad, Value(1234.567));
    EXPECT_EQ(rows[0].club, Value("C1"));
    EXPECT_EQ(rows[1].socio, Value(""));  // empty text ...
    EXPECT_TRUE(rows[2].socio.isNull());  // ... is not Null
    EXPECT_TRUE(rows[1].distancia.isNull());
    EXPECT_TRUE(rows[2].provi.isNull());
    EXPECT_EQ(rows[2].anilla, Value("07-123"));
}

// The scoring scan reads only its fields; `keep` decides on them before the rest is read.
TEST_P(RaceDatabaseTest, KeepDropsRowsOnTheScoringFields)
{
    auto db = openSeason();
    std::vector<ColdetaRow> rows;
    db->scanColdeta(ColdetaFields::Scoring, {"veinte"}, [](const ColdetaRow& r) { return r.veinte == Value("S"); },
                    [&](ColdetaRow&& r) { rows.push_back(std::move(r)); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].provi, Value(1.0));
    EXPECT_EQ(rows[1].codigo, Value("V02"));
    EXPECT_TRUE(rows[0].velocidad.isNull()); // not a scoring field
    EXPECT_TRUE(rows[0].club.isNull());

    std::vector<ColdetaRow> full;
    bool sawOtherFields = false;
    db->scanColdeta(ColdetaFields::Classification, {},
                    [&](const ColdetaRow& r) {
                        sawOtherFields = sawOtherFields || !r.club.isNull() || !r.velocidad.isNull();
                        return r.anilla == Value("07-123");
                    },
                    [&](ColdetaRow&& r) { full.push_back(std::move(r)); });
    EXPECT_FALSE(sawOtherFields);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0].velocidad, Value(1234.567));
    EXPECT_EQ(full[1].club, Value("C2"));
}

// Naming the fields `keep` looks at: it sees those alone, and the rows it keeps come whole. (`keep`
// runs where the file is read: what it saw shows only in what it kept.)
TEST_P(RaceDatabaseTest, KeepSeesOnlyTheFieldsItNames)
{
    auto db = openSeason();
    std::vector<ColdetaRow> kept;
    db->scanColdeta(ColdetaFields::Scoring, {}, {"veinte"},
                    [](const ColdetaRow& r) {
                        const bool onlyVeinte = r.anilla.isNull() && r.codigo.isNull() && r.provi.isNull();
                        return onlyVeinte && r.veinte == Value("S");
                    },
                    [&](ColdetaRow&& r) { kept.push_back(std::move(r)); });
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].provi, Value(1.0));
    EXPECT_EQ(kept[1].codigo, Value("V02"));
    EXPECT_EQ(kept[0].anilla, Value("07-123"));
    EXPECT_EQ(kept[0].veinte, Value("S"));
}

// While it reads, a scan tells how many rows it has looked at, kept or not, of the rows the table
// holds: a progress bar can follow a season that keeps few of them. (A slow row test makes the
// reading child speak several times.)
TEST_P(RaceDatabaseTest, ReadingTellsHowManyRowsItHasLookedAt)
{
    auto tables = season();
    tables[1].rows.clear();
    for (int i = 0; i < 9000; ++i)
        tables[1].rows.push_back({text("V01"), std::string("07-" + std::to_string(i)), text("1"), text("C1"),
                                  static_cast<double>(i), 1.0, text(i % 1000 ? (i % 2 ? "N" : "X") : "S"), 1.0, 1.0});
    // (The refused marks alternate: a row refused like the row before it is not asked again.)
    writeJetDatabase(dir / "pal07.mdb", GetParam(), tables);
    test::JetReadTimeout pace(std::chrono::milliseconds(400)); // heard every 100 ms
    for (const JetReading mode : {JetReading::ChildProcess, JetReading::InProcess}) {
        SCOPED_TRACE(mode == JetReading::ChildProcess ? "child process" : "in process");
        test::JetReadingMode reading(mode);
        auto db = RaceDatabase::open(dir / "pal07.mdb", "C:\\Datos\\pal07.mdb");
        std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
        std::size_t kept = 0;
        RaceDatabase::scanColdetaTogether({{db.get(), ColdetaFields::Scoring, {},
                                            [](const ColdetaRow& r) {
                                                std::this_thread::sleep_for(std::chrono::microseconds(40));
                                                return r.veinte == Value("S");
                                            },
                                            [&](ColdetaRow&&) { ++kept; }, {"veinte"},
                                            [&](std::uint64_t looked, std::uint64_t rows) {
                                                told.emplace_back(looked, rows);
                                            }}});
        EXPECT_EQ(kept, 9u);
        ASSERT_GE(told.size(), 2u);
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].second, 9000u);
            EXPECT_LE(told[i].first, 9000u);
            if (i > 0) {
                EXPECT_GE(told[i].first, told[i - 1].first);
            }
        }
        EXPECT_GT(told.back().first, told.front().first);
    }
}

// Stopping a reading of two seasons (the operator's "Cancelar", heard at a progress report) stops
// both children at once: the stop comes through, and the rows still to come are never read.
TEST_P(RaceDatabaseTest, TwoSeasonsReadTogetherStopWhenTheListenerStops)
{
    auto tables = season();
    tables[1].rows.clear();
    for (int i = 0; i < 2000; ++i)
        tables[1].rows.push_back({text("V01"), std::string("07-" + std::to_string(i)), text("1"), text("C1"),
                                  static_cast<double>(i), 1.0, text("S"), 1.0, 1.0});
    writeJetDatabase(dir / "pal06.mdb", GetParam(), tables);
    writeJetDatabase(dir / "pal07.mdb", GetParam(), tables);
    auto db1 = RaceDatabase::open(dir / "pal06.mdb", "C:\\Datos\\pal06.mdb");
    auto db2 = RaceDatabase::open(dir / "pal07.mdb", "C:\\Datos\\pal07.mdb");
    auto slow = [](const ColdetaRow&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // four seconds a season
        return true;
    };
    std::atomic<int> rows1{0}, rows2{0};
    const ProgressListener stop([](const ProgressStep&) { throw WorkCancelled(); });
    EXPECT_THROW(RaceDatabase::scanColdetaTogether(
                     {{db1.get(), ColdetaFields::Scoring, {}, slow, [&](ColdetaRow&&) { ++rows1; }, {}, {}},
                      {db2.get(), ColdetaFields::Scoring, {}, slow, [&](ColdetaRow&&) { ++rows2; }, {}, {}}}),
                 WorkCancelled);
    EXPECT_LT(rows1 + rows2, 4000);
}

TEST_P(RaceDatabaseTest, AnEmptyTableGivesNoRows)
{
    auto tables = season();
    tables[2].rows.clear();
    auto db = openSeason(tables);
    EXPECT_TRUE(db->socios({"slicencia"}).empty());
}

// Enough rows to fill many data pages.
TEST_P(RaceDatabaseTest, ReadsEveryRowOfABigTable)
{
    // A few thousand rows have their page map inside the table's definition; 200,000 a map of map
    // pages, each of which names thousands of the table's pages.
    for (const auto& [rows, mapType] : {std::pair{5000, 0}, std::pair{200000, 1}}) {
        SCOPED_TRACE(rows);
        auto tables = season();
        tables[1].rows.clear();
        for (int i = 0; i < rows; ++i)
            tables[1].rows.push_back({text("V01"), std::string("07-" + std::to_string(i)), text("1"), text("C1"),
                                      static_cast<double>(i), static_cast<double>(i + 1), text(i % 3 ? "S" : "N"),
                                      1.0, 1.0});
        auto db = openSeason(tables);
        EXPECT_EQ(test::readWithLibmdb(file, "coldeta").usageMapType, mapType);
        int count = 0;
        bool inOrder = true;
        db->scanColdeta(ColdetaFields::Scoring, {}, [](const ColdetaRow& r) { return r.veinte == Value("S"); },
                        [&](ColdetaRow&& r) {
                            ++count;
                            inOrder = inOrder && r.distancia.number() >= count - 1;
                        });
        EXPECT_EQ(count, rows - (rows + 2) / 3);
        EXPECT_TRUE(inOrder);
    }
}

TEST_P(RaceDatabaseTest, AMissingTableOrRequiredFieldNamesFileTableAndField)
{
    auto tables = season();
    tables.erase(tables.begin() + 2); // no socios
    auto db = openSeason(tables);
    expectError([&] { db->socios({"slicencia"}); }, {kShown, "socios"});
    expectError([&] { db->concurso({"cocodigo", "cociento"}); }, {kShown, "concurso", "cociento"});
    expectError([&] { db->scanColdeta(ColdetaFields::Scoring, {"comprobacion"}, {}, [](ColdetaRow&&) {}); },
                {kShown, "coldeta", "comprobacion"});
    // Required names match without regard to case, as the table's own do.
    EXPECT_EQ(db->concurso({"CoCodigo", "COFECHA"}).size(), 2u);
}

// A usage map that points at a row that is not there made libmdb crash: damaged files must give
// an error instead, whether the damage is in the catalogue or in a table's definition.
TEST_P(RaceDatabaseTest, ADamagedFileGivesAnErrorNotACrash)
{
    writeJetDatabase(file, GetParam(), season());
    const std::string good = test::readFile(file);
    const bool jet3 = GetParam() == JetVersion::Jet3;
    const std::size_t page = jet3 ? 2048 : 4096;
    const std::size_t usageMapRow = jet3 ? 0x23 : 0x37; // row number of the usage map pointer

    std::string damagedCatalogue = good;
    damagedCatalogue[2 * page + usageMapRow] = static_cast<char>(200);
    test::writeFile(file, damagedCatalogue);
    expectError([&] { RaceDatabase::open(file, kShown); }, {kShown});

    std::string damagedTables = good;
    for (std::size_t p = 3; (p + 1) * page <= good.size(); ++p) {
        if (good[p * page] == 0x02 && good[p * page + 1] == 0x01) // a table definition page
            damagedTables[p * page + usageMapRow] = static_cast<char>(200);
    }
    test::writeFile(file, damagedTables);
    auto db = RaceDatabase::open(file, kShown);
    expectError([&] { db->clubs({}); }, {kShown, "club"});
    expectError([&] { db->scanColdeta(ColdetaFields::Scoring, {}, {}, [](ColdetaRow&&) {}); }, {kShown, "coldeta"});
}

// A page the usage map of coldeta names but that holds none of its rows (zeroed by a failed copy,
// of another kind, a data page of another table) means results are lost: the file is damaged, and
// the message names the page, read here or in the reading child alike.
TEST_P(RaceDatabaseTest, AMapPageThatIsNotADataPageOfTheTableMakesTheFileDamaged)
{
    auto tables = season();
    for (int i = 0; i < 2000; ++i)
        tables[1].rows.push_back({text("V01"), std::string("07-" + std::to_string(i)), text("1"), text("C1"),
                                  static_cast<double>(i), 1.0, text("S"), 1.0, 1.0});
    writeJetDatabase(file, GetParam(), tables);
    const std::string good = test::readFile(file);
    const auto coldeta = test::jetBiggestTable(good);
    ASSERT_GE(coldeta.pages.size(), 3u);
    ASSERT_NE(coldeta.otherDefinition, 0u);
    const std::uint32_t page = coldeta.pages[coldeta.pages.size() / 2];

    for (auto how : {test::PageDamage::Zeroed, test::PageDamage::OtherKind, test::PageDamage::OtherTablesData}) {
        std::string bytes = good;
        test::spoilJetPage(bytes, page, how, coldeta.otherDefinition);
        test::writeFile(file, bytes);
        for (auto mode : {JetReading::ChildProcess, JetReading::InProcess}) {
            SCOPED_TRACE(::testing::Message() << "damage " << static_cast<int>(how) << ", in-process "
                                              << (mode == JetReading::InProcess));
            test::JetReadingMode reading(mode);
            auto db = RaceDatabase::open(file, kShown);
            int rows = 0;
            try {
                db->scanColdeta(ColdetaFields::Scoring, {}, {}, [&](ColdetaRow&&) { ++rows; });
                ADD_FAILURE() << "read " << rows << " rows as if the season were whole";
            } catch (const RaceDbError& e) {
                EXPECT_EQ(std::string(e.what()), "la base de datos " + kShown + " está dañada: la página " +
                                                     std::to_string(page) +
                                                     " de la tabla coldeta no es una de sus páginas de datos");
            }
            // The other tables are whole and still read.
            EXPECT_EQ(db->concurso({}).size(), 2u);
        }
    }
}

// Two files read at the same time (each in its own reading child) give each file its own rows in
// its own order, as reading them in turn does, in either reading mode; a failure is the one
// reading them in turn meets first: the first file's before the second's.
TEST_P(RaceDatabaseTest, TwoFilesReadTogetherGiveWhatReadingThemInTurnGives)
{
    auto seasonOf = [](int rows, int seed, bool withColdeta) {
        auto tables = season();
        tables[1].rows.clear();
        for (int i = 0; i < rows; ++i)
            tables[1].rows.push_back({text(i % 7 ? "V01" : "V02"), std::string("07-" + std::to_string(i * seed)),
                                      text("1"), text("C1"), static_cast<double>(i), static_cast<double>(i % 50 + 1),
                                      text((i + seed) % 3 ? "S" : "N"), 1.0, 1.0});
        if (!withColdeta)
            tables.erase(tables.begin() + 1);
        return tables;
    };
    auto keep = [](const ColdetaRow& r) { return r.veinte == Value("S"); };
    auto rowsOf = [&](RaceDatabase& db) {
        std::vector<ColdetaRow> rows;
        db.scanColdeta(ColdetaFields::Scoring, {}, keep, [&](ColdetaRow&& r) { rows.push_back(std::move(r)); });
        return rows;
    };
    auto sameRows = [](const std::vector<ColdetaRow>& a, const std::vector<ColdetaRow>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].codigo, b[i].codigo);
            EXPECT_EQ(a[i].anilla, b[i].anilla);
            EXPECT_EQ(a[i].distancia, b[i].distancia);
            EXPECT_EQ(a[i].provi, b[i].provi);
        }
    };

    for (const JetReading mode : {JetReading::ChildProcess, JetReading::InProcess}) {
        SCOPED_TRACE(mode == JetReading::ChildProcess ? "child process" : "in process");
        test::JetReadingMode reading(mode);
        // Big enough that both children fill their pipes while the other is read.
        writeJetDatabase(dir / "pal06.mdb", GetParam(), seasonOf(20000, 3, true));
        writeJetDatabase(dir / "pal07.mdb", GetParam(), seasonOf(12000, 5, true));
        auto db1 = RaceDatabase::open(dir / "pal06.mdb", "C:\\Datos\\pal06.mdb");
        auto db2 = RaceDatabase::open(dir / "pal07.mdb", "C:\\Datos\\pal07.mdb");
        const auto alone1 = rowsOf(*db1);
        const auto alone2 = rowsOf(*db2);
        std::vector<ColdetaRow> together1, together2;
        // Each scan is told its table's size once, before its first row (room for the rows), and
        // that it is done once, after its last row.
        std::vector<std::uint64_t> sized1, sized2;
        std::size_t rowsBeforeSize1 = 0, rowsBeforeSize2 = 0;
        std::vector<std::size_t> rowsAtDone1, rowsAtDone2;
        RaceDatabase::scanColdetaTogether(
            {{db1.get(), ColdetaFields::Scoring, {}, keep, [&](ColdetaRow&& r) { together1.push_back(std::move(r)); },
              {}, {},
              [&](std::uint64_t rows) {
                  sized1.push_back(rows);
                  rowsBeforeSize1 = together1.size();
              },
              [&] { rowsAtDone1.push_back(together1.size()); }},
             {db2.get(), ColdetaFields::Scoring, {}, keep, [&](ColdetaRow&& r) { together2.push_back(std::move(r)); },
              {}, {},
              [&](std::uint64_t rows) {
                  sized2.push_back(rows);
                  rowsBeforeSize2 = together2.size();
              },
              [&] { rowsAtDone2.push_back(together2.size()); }}});
        sameRows(together1, alone1);
        sameRows(together2, alone2);
        EXPECT_EQ(sized1, std::vector<std::uint64_t>{20000});
        EXPECT_EQ(sized2, std::vector<std::uint64_t>{12000});
        EXPECT_EQ(rowsBeforeSize1 + rowsBeforeSize2, 0u);
        EXPECT_EQ(rowsAtDone1, std::vector<std::size_t>{alone1.size()});
        EXPECT_EQ(rowsAtDone2, std::vector<std::size_t>{alone2.size()});
        // One file alone is told as well.
        sized1.clear();
        rowsAtDone1.clear();
        std::size_t alone = 0;
        RaceDatabase::scanColdetaTogether({{db2.get(), ColdetaFields::Scoring, {}, keep, [&](ColdetaRow&&) { ++alone; },
                                            {}, {}, [&](std::uint64_t rows) { sized1.push_back(rows); },
                                            [&] { rowsAtDone1.push_back(alone); }}});
        EXPECT_EQ(sized1, std::vector<std::uint64_t>{12000});
        EXPECT_EQ(rowsAtDone1, std::vector<std::size_t>{alone2.size()});

        struct Case {
            bool firstHasColdeta, secondHasColdeta;
            const char* named;
        };
        for (const Case c : {Case{false, true, "pal06"}, Case{true, false, "pal07"}, Case{false, false, "pal06"}}) {
            SCOPED_TRACE(c.named);
            writeJetDatabase(dir / "pal06.mdb", GetParam(), seasonOf(20000, 3, c.firstHasColdeta));
            writeJetDatabase(dir / "pal07.mdb", GetParam(), seasonOf(300, 5, c.secondHasColdeta));
            auto first = RaceDatabase::open(dir / "pal06.mdb", "C:\\Datos\\pal06.mdb");
            auto second = RaceDatabase::open(dir / "pal07.mdb", "C:\\Datos\\pal07.mdb");
            // A scan that fails is never told it is done.
            bool firstDone = false, secondDone = false;
            try {
                RaceDatabase::scanColdetaTogether(
                    {{first.get(), ColdetaFields::Scoring, {}, keep, [](ColdetaRow&&) {}, {}, {}, {},
                      [&] { firstDone = true; }},
                     {second.get(), ColdetaFields::Scoring, {}, keep, [](ColdetaRow&&) {}, {}, {}, {},
                      [&] { secondDone = true; }}});
                ADD_FAILURE() << "no error";
            } catch (const RaceDbError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("C:\\Datos\\") + c.named + ".mdb: falta la tabla coldeta");
            }
            EXPECT_FALSE(firstDone && !c.firstHasColdeta);
            EXPECT_FALSE(secondDone && !c.secondHasColdeta);
        }
        if (mode == JetReading::InProcess)
            continue;
        // A child that hangs is stopped after its silence while the other one reads on, and named.
        test::JetReadTimeout shortSilence(std::chrono::milliseconds(1000));
        writeJetDatabase(dir / "pal06.mdb", GetParam(), seasonOf(3000, 3, true));
        writeJetDatabase(dir / "pal07.mdb", GetParam(), seasonOf(3000, 5, true));
        auto first = RaceDatabase::open(dir / "pal06.mdb", "C:\\Datos\\pal06.mdb");
        auto second = RaceDatabase::open(dir / "pal07.mdb", "C:\\Datos\\pal07.mdb");
        const std::function<bool(const ColdetaRow&)> sound = keep;
        const std::function<bool(const ColdetaRow&)> hangs = [](const ColdetaRow& r) {
            while (r.anilla == Value("07-60"))
                ::pause();
            return true;
        };
        for (const bool firstHangs : {true, false}) {
            try {
                RaceDatabase::scanColdetaTogether(
                    {{first.get(), ColdetaFields::Scoring, {}, firstHangs ? hangs : sound, [](ColdetaRow&&) {}, {}, {}},
                     {second.get(), ColdetaFields::Scoring, {}, firstHangs ? sound : hangs, [](ColdetaRow&&) {}, {}, {}}});
                ADD_FAILURE() << "no error";
            } catch (const RaceDbError& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find(firstHangs ? "pal06" : "pal07"), std::string::npos) << message;
                EXPECT_NE(message.find("no termina"), std::string::npos) << message;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, RaceDatabaseTest, ::testing::Values(JetVersion::Jet3, JetVersion::Jet4),
                         [](const auto& info) { return info.param == JetVersion::Jet3 ? "Jet3" : "Jet4"; });

TEST(RaceDatabaseOpen, FilesThatCannotBeReadGiveAClearError)
{
    TempDir dir;
    test::writeFile(dir / "text.mdb", "concurso;coldeta\n");
    test::writeFile(dir / "zeros.mdb", std::string(8192, '\0'));
    std::string fake(4096, '\0');
    fake.replace(0, 19, std::string("\x00\x01\x00\x00Standard Jet DB", 19));
    fake[0x14] = 7; // an engine version that does not exist
    test::writeFile(dir / "version.mdb", fake);
    std::filesystem::create_directory(dir / "folder.mdb");

    struct Case {
        std::filesystem::path file;
        std::string message;
    };
    const Case cases[] = {
        {dir / "missing.mdb", "no existe la base de datos " + kShown},
        {dir / "text.mdb", kShown + " no es una base de datos"},
        {dir / "zeros.mdb", kShown + " no es una base de datos"},
        {dir / "version.mdb", kShown + " no es una base de datos"},
        {dir / "folder.mdb", kShown + " no es una base de datos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        try {
            RaceDatabase::open(c.file, kShown);
            ADD_FAILURE() << "no error";
        } catch (const RaceDbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

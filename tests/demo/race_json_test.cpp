// The JSON description of a race database: parsing, its errors, writing it back, and the road from
// a description to a file that the race-database reader reads.
#include <gtest/gtest.h>

#include <mdbtools.h>

#include "data/jet_test_readers.hpp"
#include "data/race_database.hpp"
#include "demo/race_json.hpp"
#include "support/test_support.hpp"

namespace pendolia {
namespace {

using test::TempDir;

// Covers every kind of column: texts with accented letters, a date alone and a date with a time,
// whole numbers, negative decimals, an explicit null, an empty text, a key written in another case
// ("Anilla") and a row that gives only a few keys. The round trip, the read-back tests and the
// byte-for-byte comparison all reuse it.
const char* kDescription = R"({
  "concurso": [
    {"cocodigo": "C01", "conombre": "Suelta de Córdoba", "cofecha": "2025-04-12", "copalomas": 150,
     "consocios": 40, "coclubreales": 5, "coadujov": "A", "conasofe": "F", "cosuelta": "07:30:00",
     "coordenada": 4195432.5, "coabcisa": -345678.25, "cohuso": "30", "cociento": 20},
    {"cocodigo": "C02", "conombre": "Suelta de Mérida", "cofecha": "2025-05-03 08:15:00", "copalomas": null}
  ],
  "coldeta": [
    {"codigo": "C01", "anilla": "24-1234", "socio": "0012", "club": "01", "distancia": 412345.6, "provi": 1,
     "veinte": "S", "velocidad": 1234.5678, "comprobacion": "093015", "pais": "E", "itali": null, "macom": "",
     "desid": "N", "dia": 1, "nasofe": "F"},
    {"codigo": "C01", "Anilla": "24-77", "distancia": -0.5}
  ],
  "socios": [{"slicencia": "0012", "snombre": "José Peña Núñez", "sclub": "01", "standen": "SI", "snotanden": "Peña Hermanos"}],
  "club": [{"ccodigo": "01", "cnombrea": "Club Colombófilo Alameda"}]
})";

TEST(RaceJson, ParsesEveryTypeAndLeavesMissingFieldsNull)
{
    // The result holds one table per name given, in a fixed order: concurso, coldeta, socios,
    // club. That order is the same whatever order the text uses, as the next test shows.
    auto tables = raceTablesFromJsonText(kDescription);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].name, "concurso");
    EXPECT_EQ(tables[3].name, "club");

    // A row is indexed by column position, not by key. In concurso, index 2 is cofecha, 3
    // copalomas, 10 coabcisa and 12 cociento, the 13th and last column of the type list checked
    // further down.
    const auto& c1 = tables[0].rows[0];
    EXPECT_EQ(c1[0], JetValue(std::string("C01")));
    EXPECT_EQ(c1[2], JetValue(DateTime{2025, 4, 12}));
    // A whole number is held as a double (150.0), even though the column is a long integer;
    // written back it becomes a JSON integer again.
    EXPECT_EQ(c1[3], JetValue(150.0));
    EXPECT_EQ(c1[10], JetValue(-345678.25));
    EXPECT_EQ(tables[0].rows[1][2], JetValue(DateTime{2025, 5, 3, 8, 15, 0}));
    EXPECT_EQ(tables[0].rows[1][3], JetValue());  // null
    // C02 never names cociento (index 12), so it is null just as copalomas is for an explicit
    // null.
    EXPECT_EQ(tables[0].rows[1][12], JetValue()); // left out

    // coldeta positions: 1 anilla, 4 distancia, 10 itali, 11 macom, which match the 15 column
    // types listed in ColumnTypesAreThoseOfTheRaceProgram.
    const auto& r2 = tables[1].rows[1];
    EXPECT_EQ(r2[1], JetValue(std::string("24-77"))); // field names are not case-sensitive
    EXPECT_EQ(r2[4], JetValue(-0.5));
    EXPECT_EQ(tables[1].rows[0][11], JetValue(std::string())); // the empty text stays a text
    EXPECT_EQ(tables[1].rows[0][10], JetValue());

    // Written back and read again, the description gives the same tables.
    auto again = raceTablesFromJsonText(raceTablesToJson(tables).dump());
    // Comparing the rows of each table checks every value, the nulls and the empty text included,
    // after dump and parse.
    ASSERT_EQ(again.size(), tables.size());
    for (std::size_t t = 0; t < tables.size(); ++t)
        EXPECT_EQ(again[t].rows, tables[t].rows) << tables[t].name;
    // A date with a zero time is written as the date alone; one with a time gets the time after a
    // space. Keys follow column order rather than alphabetical order, which would put anilla
    // before codigo.
    auto json = raceTablesToJson(tables);
    EXPECT_EQ(json["concurso"][0]["cofecha"], "2025-04-12");
    EXPECT_EQ(json["concurso"][1]["cofecha"], "2025-05-03 08:15:00");
    EXPECT_TRUE(json["concurso"][0]["copalomas"].is_number_integer());
    EXPECT_EQ(json["coldeta"][0].begin().key(), "codigo"); // keys in column order
}

TEST(RaceJson, TablesLeftOutAreNotWritten)
{
    // Empty lists still produce tables, and they come back in the fixed order; coldeta and socios,
    // not named, are missing from the result rather than empty.
    auto tables = raceTablesFromJsonText(R"({"club": [], "concurso": []})");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "concurso");
    EXPECT_EQ(tables[1].name, "club");
}

// label names the test instance; message is a part of the text the error must hold, so a case may
// give only the start of it.
struct BadDescription {
    const char* label;
    const char* json;
    const char* message;
};

class RaceJsonBad : public ::testing::TestWithParam<BadDescription> {};

// The description read whole and the file read a row at a time by make-race-db refuse with the
// same message (the file's name before it), and make-race-db writes nothing.
TEST_P(RaceJsonBad, NamesTheRowAndKey)
{
    // Each case is refused twice: once from the text in memory and once from the same text in a
    // file, through makeRaceDatabase. The file error must equal the path, ": " and the first
    // message, exactly.
    const auto& c = GetParam();
    std::string whole;
    try {
        raceTablesFromJsonText(c.json);
        FAIL() << "accepted";
    } catch (const RaceJsonError& e) {
        whole = e.what();
        // A substring check, so a case such as KeyTwice can leave out the rest of its message.
        EXPECT_NE(whole.find(c.message), std::string::npos) << whole;
    }
    TempDir dir;
    test::writeFile(dir / "pal25.json", c.json);
    try {
        makeRaceDatabase(dir / "pal25.json", dir / "pal25.mdb", JetVersion::Jet4);
        FAIL() << "accepted from the file";
    } catch (const RaceJsonError& e) {
        EXPECT_EQ(std::string(e.what()), (dir / "pal25.json").string() + ": " + whole);
    }
    // A count of one means only pal25.json is left: no database file, whole or part, is written
    // for a refused description.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// Rows are counted from 1, and a wrong type quotes the value it found. 3000000000 is above the
// 32-bit range of the long integer column, so it fails like a fraction. Fault order: invalid JSON
// first, then table names (zona is reported over the earlier coldeta row fault), then tables in
// the fixed order (concurso before club, though club comes first in the text). A name repeated in
// the same case lets its last list count, but "Club" after "club" is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaceJsonBad,
    ::testing::Values(
        BadDescription{"UnknownKey", R"({"coldeta": [{"codigo": "x"}, {"codigo": "y", "distanca": 3}]})",
                       "coldeta, row 2: unknown key \"distanca\""},
        BadDescription{"NumberForText", R"({"socios": [{"slicencia": 12}]})",
                       "socios, row 1, key \"slicencia\": expected a text, found a number (12)"},
        BadDescription{"TextForNumber", R"({"coldeta": [{"distancia": "412345"}]})",
                       "coldeta, row 1, key \"distancia\": expected a number, found a text (\"412345\")"},
        BadDescription{"FractionForPlace", R"({"coldeta": [{"provi": 1.5}]})",
                       "coldeta, row 1, key \"provi\": expected a whole number"},
        BadDescription{"CountTooLarge", R"({"concurso": [{"copalomas": 3000000000}]})",
                       "concurso, row 1, key \"copalomas\": expected a whole number"},
        BadDescription{"BooleanForMark", R"({"coldeta": [{"veinte": true}]})",
                       "coldeta, row 1, key \"veinte\": expected a text, found a boolean"},
        BadDescription{"BadDate", R"({"concurso": [{}, {"cofecha": "12/04/2025"}]})",
                       "concurso, row 2, key \"cofecha\": expected a date"},
        BadDescription{"ImpossibleDate", R"({"concurso": [{"cofecha": "2025-02-30"}]})",
                       "concurso, row 1, key \"cofecha\": expected a date"},
        BadDescription{"NumberForDate", R"({"concurso": [{"cofecha": 45000}]})",
                       "concurso, row 1, key \"cofecha\": expected a date"},
        BadDescription{"RowNotObject", R"({"club": [{"ccodigo": "01"}, ["02"]]})",
                       "club, row 2: a row must be a JSON object"},
        BadDescription{"TableNotList", R"({"club": {"ccodigo": "01"}})", "club: expected a list of rows"},
        BadDescription{"UnknownTable", R"({"clubs": []})", "unknown table \"clubs\""},
        BadDescription{"KeyTwice", R"({"club": [{"ccodigo": "01", "CCODIGO": "02"}]})", "club, row 1, key"},
        BadDescription{"NotAnObject", R"([1, 2])", "must be a JSON object"},
        BadDescription{"NotJson", R"({"club": [)", "not valid JSON"},
        // Of several faults, the one a whole read meets first: JSON text before everything, then
        // the table names in sorted order, then the tables in their written order.
        BadDescription{"NotJsonAfterAFault", R"({"concurso": [{"cofecha": "x"}], "club": [})", "not valid JSON"},
        BadDescription{"UnknownTableAfterAFault", R"({"coldeta": [{"provi": "x"}], "zona": []})",
                       "unknown table \"zona\""},
        BadDescription{"TableTwice", R"({"club": [], "Club": []})", "table \"club\" is given twice"},
        BadDescription{"FirstTableInWrittenOrder", R"({"club": [{"ccodigo": 1}], "concurso": [{"cofecha": "x"}]})",
                       "concurso, row 1, key \"cofecha\""},
        BadDescription{"LastOfARepeatedKeyCounts",
                       R"({"club": [{"ccodigo": "01"}], "socios": [], "club": [{}, {"ccodigo": 1}]})",
                       "club, row 2, key \"ccodigo\""},
        BadDescription{"NotAnObjectNumber", R"(12)", "must be a JSON object"}),
    [](const auto& info) { return std::string(info.param.label); });

// Two ways to fail: a type fault found while reading, before anything is written, and a length
// fault found only while writing.
TEST(RaceJson, BadDescriptionWritesNothing)
{
    TempDir dir;
    auto json = dir / "pal25.json";
    auto mdb = dir / "pal25.mdb";
    test::writeFile(json, R"({"club": [{"ccodigo": "01"}], "coldeta": [{"codigo": "C1"}, {"codigo": "C1", "provi": "3"}]})");
    try {
        makeRaceDatabase(json, mdb, JetVersion::Jet4);
        FAIL() << "accepted";
    } catch (const RaceJsonError& e) {
        // The message starts with the full path, so only its tail "pal25.json: …" is searched for.
        EXPECT_NE(std::string(e.what()).find("pal25.json: coldeta, row 2, key \"provi\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // A text too long for its column is found while writing, with the same row and key.
    test::writeFile(json, R"({"club": [{"ccodigo": "01"}, {"ccodigo": "01", "cnombrea": ")" + std::string(101, 'n') + R"("}]})");
    try {
        makeRaceDatabase(json, mdb, JetVersion::Jet4);
        FAIL() << "accepted";
    } catch (const JetWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("table \"club\", row 2, column \"cnombrea\""), std::string::npos) << e.what();
    }
    // A refusal during writing leaves no database file behind, not even a part-written one.
    EXPECT_FALSE(std::filesystem::exists(mdb));
    // A missing input file is reported as a RaceJsonError too.
    EXPECT_THROW(makeRaceDatabase(dir / "missing.json", mdb, JetVersion::Jet4), RaceJsonError);
}

// Each test below runs once for each Jet version given in the instantiation at the end.
class RaceJsonDatabaseTest : public ::testing::TestWithParam<JetVersion> {};

TEST_P(RaceJsonDatabaseTest, RaceReaderReadsTheWrittenDatabase)
{
    TempDir dir;
    auto json = dir / "pal25.json";
    auto mdb = dir / "pal25.mdb";
    test::writeFile(json, kDescription);
    // makeRaceDatabase returns each table written with its row count, in the fixed table order.
    auto written = makeRaceDatabase(json, mdb, GetParam());
    EXPECT_EQ(written, (std::vector<std::pair<std::string, std::size_t>>{{"concurso", 2}, {"coldeta", 2}, {"socios", 1}, {"club", 1}}));

    auto db = RaceDatabase::open(mdb, "C:\\Datos\\pal25.mdb");
    auto races = db->concurso({"cocodigo", "cofecha"});
    ASSERT_EQ(races.size(), 2u);
    EXPECT_EQ(races[0].cocodigo, Value("C01"));
    EXPECT_EQ(races[0].conombre, Value("Suelta de Córdoba"));
    EXPECT_EQ(races[0].cofecha, Value(DateTime{2025, 4, 12}));
    // copalomas is a long integer column, yet the reader gives it back as the double 150.0.
    EXPECT_EQ(races[0].copalomas, Value(150.0));
    EXPECT_EQ(races[0].coabcisa, Value(-345678.25));
    // cosuelta is a text column (index 8), so the time of release stays the text it was written
    // as.
    EXPECT_EQ(races[0].cosuelta, Value("07:30:00"));
    EXPECT_EQ(races[1].cofecha, Value(DateTime{2025, 5, 3, 8, 15, 0}));
    EXPECT_TRUE(races[1].copalomas.isNull());

    std::vector<ColdetaRow> results;
    // Each row is handed to the callback and moved into results.
    db->scanColdeta(ColdetaFields::Classification, {"anilla"}, {}, [&](ColdetaRow&& r) { results.push_back(std::move(r)); });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].anilla, Value("24-1234"));
    EXPECT_EQ(results[0].distancia, Value(412345.6));
    EXPECT_EQ(results[0].provi, Value(1.0));
    EXPECT_EQ(results[0].comprobacion, Value("093015"));
    // The empty macom comes back as an empty text, and the null itali as null; the writer keeps
    // the two apart.
    EXPECT_EQ(results[0].macom, Value(std::string()));
    EXPECT_TRUE(results[0].itali.isNull());
    EXPECT_EQ(results[1].distancia, Value(-0.5));
    // The second row never gave veinte, so the reader sees null.
    EXPECT_TRUE(results[1].veinte.isNull());

    auto members = db->socios({"slicencia"});
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].snombre, Value("José Peña Núñez"));
    EXPECT_EQ(members[0].snotanden, Value("Peña Hermanos"));
    auto clubs = db->clubs({"ccodigo"});
    ASSERT_EQ(clubs.size(), 1u);
    EXPECT_EQ(clubs[0].cnombrea, Value("Club Colombófilo Alameda"));
}

// readWithLibmdb reads the file with mdbtools, a reader apart from the project's own. Its type
// codes show whole-number fields (copalomas, provi, dia) as long integers, decimals as doubles and
// cofecha as a date/time.
TEST_P(RaceJsonDatabaseTest, ColumnTypesAreThoseOfTheRaceProgram)
{
    TempDir dir;
    auto json = dir / "pal25.json";
    test::writeFile(json, kDescription);
    makeRaceDatabase(json, dir / "pal25.mdb", GetParam());
    auto concurso = test::readWithLibmdb(dir / "pal25.mdb", "concurso");
    EXPECT_EQ(concurso.types, (std::vector<int>{MDB_TEXT, MDB_TEXT, MDB_DATETIME, MDB_LONGINT, MDB_LONGINT, MDB_LONGINT,
                                                MDB_TEXT, MDB_TEXT, MDB_TEXT, MDB_DOUBLE, MDB_DOUBLE, MDB_TEXT, MDB_LONGINT}));
    auto coldeta = test::readWithLibmdb(dir / "pal25.mdb", "coldeta");
    EXPECT_EQ(coldeta.types, (std::vector<int>{MDB_TEXT, MDB_TEXT, MDB_TEXT, MDB_TEXT, MDB_DOUBLE, MDB_LONGINT, MDB_TEXT,
                                               MDB_DOUBLE, MDB_TEXT, MDB_TEXT, MDB_TEXT, MDB_TEXT, MDB_TEXT, MDB_LONGINT, MDB_TEXT}));
}

// make-race-db reads the file a row at a time and writes the pages as they fill; the database is
// the one the description read whole gives, byte for byte, also when the tables come in another
// order than they are written in, a key is repeated (its last list counts) and tables take many
// pages.
TEST_P(RaceJsonDatabaseTest, ReadingTheFileARowAtATimeGivesTheSameDatabase)
{
    // 700 coldeta rows make the table span many pages. Codes cycle over C00..C02 and provi runs
    // from 1 to 700.
    std::string coldeta;
    for (int i = 0; i < 700; ++i)
        coldeta += std::string(i ? "," : "") + R"({"codigo": "C0)" + std::to_string(i % 3) + R"(", "anilla": "24-)" +
                   std::to_string(1000 + i) + R"(", "socio": "00)" + std::to_string(i % 40) + R"(", "distancia": )" +
                   std::to_string(400000 + i) + R"(.25, "provi": )" + std::to_string(i + 1) +
                   R"(, "comprobacion": "0930)" + std::to_string(10 + i % 50) + "\"}";
    // club comes before concurso here, and concurso is given twice; only its second list (C01,
    // C02) should reach the file.
    const std::string description = R"({"club": [{"ccodigo": "01", "cnombrea": "Club Colombófilo Alameda"}],
        "concurso": [{"cocodigo": "C09"}],
        "coldeta": [)" + coldeta + R"(],
        "socios": [{"slicencia": "0012", "snombre": "José Peña Núñez"}],
        "concurso": [{"cocodigo": "C01", "cofecha": "2025-04-12"}, {"cocodigo": "C02", "copalomas": 150}]})";
    const std::string tidy = std::string(R"({"coldeta": [)") + coldeta + "]}";
    // Three texts: the shuffled one with a repeated key, kDescription, and one with a single large
    // table.
    for (const std::string& text : {description, std::string(kDescription), tidy}) {
        TempDir dir;
        test::writeFile(dir / "pal25.json", text);
        const auto tables = raceTablesFromJsonText(test::readFile(dir / "pal25.json"));
        // whole.mdb is the reference: the description is parsed in memory and written in one call.
        writeJetDatabase(dir / "whole.mdb", GetParam(), tables);
        const auto written = makeRaceDatabase(dir / "pal25.json", dir / "pal25.mdb", GetParam());
        ASSERT_EQ(written.size(), tables.size());
        for (std::size_t t = 0; t < tables.size(); ++t)
            EXPECT_EQ(written[t], std::make_pair(tables[t].name, tables[t].rows.size()));
        // The row-at-a-time path must give exactly the bytes of the reference file.
        EXPECT_EQ(test::readFile(dir / "pal25.mdb"), test::readFile(dir / "whole.mdb"));
    }
}

// The lambda names each instance Jet4 or Jet3 in the test output.
INSTANTIATE_TEST_SUITE_P(Versions, RaceJsonDatabaseTest, ::testing::Values(JetVersion::Jet4, JetVersion::Jet3),
                         [](const auto& info) { return info.param == JetVersion::Jet4 ? "Jet4" : "Jet3"; });

} // namespace
} // namespace pendolia

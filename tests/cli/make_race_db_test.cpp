// pendolia-cli make-race-db: a JSON description to a race database that mdbtools reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_support.hpp"
#include "support/tools.hpp"

namespace pendolia {
namespace {

using test::TempDir;

// Covers accented UTF-8 text, a date with a time, a fractional and a negative distance, a null
// veinte, a missing consocios, and an empty club table.
const char* kDescription = R"({
  "concurso": [{"cocodigo": "C01", "conombre": "Suelta de Córdoba", "cofecha": "2025-04-12 07:30:00", "copalomas": 150}],
  "coldeta": [{"codigo": "C01", "anilla": "24-1234", "socio": "0012", "distancia": 412345.6, "provi": 1, "veinte": "S"},
              {"codigo": "C01", "anilla": "24-99", "socio": "0013", "distancia": -12.25, "provi": 2, "veinte": null}],
  "socios": [{"slicencia": "0012", "snombre": "José Peña Núñez"}],
  "club": []
})";

// mdb-export of a table, Null as NULL, date/times as ISO texts.
std::string exportTable(const std::filesystem::path& file, const std::string& table)
{
    // -H drops the header row, -0 prints Null as NULL, and -T fixes the date/time format. The
    // expected texts below depend on all three.
    const auto r = test::runProgram({"mdb-export", "-H", "-0", "NULL", "-T", "%Y-%m-%d %H:%M:%S", file.string(), table});
    // EXPECT rather than ASSERT, because this helper returns a value, and an ASSERT would need the
    // function to return void.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// The parameter is true when the database is written with --jet3, and false for the default Jet4.
class MakeRaceDbTest : public ::testing::TestWithParam<bool> {};

TEST_P(MakeRaceDbTest, WritesTablesThatMdbExportReadsBack)
{
    // The table contents are read back with mdbtools, a reader separate from the program that
    // wrote them, so the test is skipped where mdbtools is missing.
    SKIP_WITHOUT_TOOL(test::Tool::MdbTools);
    TempDir dir;
    test::writeFile(dir / "pal25.json", kDescription);
    std::vector<std::string> args = {"make-race-db", "--from", (dir / "pal25.json").string(), "--out", (dir / "pal25.mdb").string()};
    if (GetParam())
        args.push_back("--jet3");
    auto r = test::runCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The text output reports each table's row count.
    EXPECT_NE(r.out.find("coldeta: 2 registros"), std::string::npos) << r.out;

    // Columns the description does not give come back as NULL: concurso exports 13 fields, and
    // only the first four are set.
    EXPECT_EQ(exportTable(dir / "pal25.mdb", "concurso"),
              "\"C01\",\"Suelta de Córdoba\",\"2025-04-12 07:30:00\",150,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL\n");
    // The fourth coldeta field is not in the description, so it is NULL. 412345.6 and -12.25 keep
    // their fractions, and the JSON null in veinte stays NULL.
    EXPECT_EQ(exportTable(dir / "pal25.mdb", "coldeta"),
              "\"C01\",\"24-1234\",\"0012\",NULL,412345.6,1,\"S\",NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL\n"
              "\"C01\",\"24-99\",\"0013\",NULL,-12.25,2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL\n");
    EXPECT_EQ(exportTable(dir / "pal25.mdb", "socios"), "\"0012\",\"José Peña Núñez\",NULL,NULL,NULL\n");
    // An empty table exports nothing at all, since -H suppresses the header.
    EXPECT_EQ(exportTable(dir / "pal25.mdb", "club"), "");
}

// Names the two instances Jet3 and Jet4 instead of numeric indexes.
INSTANTIATE_TEST_SUITE_P(Versions, MakeRaceDbTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Jet3" : "Jet4"; });

TEST(MakeRaceDbCommand, JsonOutputNamesTheFileAndCounts)
{
    TempDir dir;
    test::writeFile(dir / "d.json", kDescription);
    auto r = test::runCli({"--json", "make-race-db", "--from", (dir / "d.json").string(), "--out", (dir / "pal25.mdb").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["file"], (dir / "pal25.mdb").string());
    // Without --jet3 the version reported is Jet4.
    EXPECT_EQ(out["version"], "Jet4");
    // Every table in the description is counted, including club with 0 rows.
    EXPECT_EQ(out["tables"], nlohmann::json::parse(R"({"concurso": 1, "coldeta": 2, "socios": 1, "club": 0})"));
}

TEST(MakeRaceDbCommand, BadDescriptionFailsNamingRowAndKeyAndWritesNothing)
{
    TempDir dir;
    // The first row is valid, and the second has a string where a number is expected. The error
    // must point at row 2, counting from 1.
    test::writeFile(dir / "d.json", R"({"coldeta": [{"codigo": "C01"}, {"codigo": "C01", "velocidad": "rápida"}]})");
    auto r = test::runCli({"make-race-db", "--from", (dir / "d.json").string(), "--out", (dir / "pal25.mdb").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("coldeta, row 2, key \"velocidad\": expected a number"), std::string::npos) << r.err;
    // Only d.json remains in the folder: a failed description leaves no output file behind, not
    // even a partial one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // Leaving out --out is a usage error (exit 2), and the message names the missing option.
    auto usage = test::runCli({"make-race-db", "--from", (dir / "d.json").string()});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("--out"), std::string::npos) << usage.err;
}

} // namespace
} // namespace pendolia

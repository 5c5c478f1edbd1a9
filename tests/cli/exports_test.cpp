// --csv and --xlsx on the list commands: the list shown, with its headings, read back as a
// spreadsheet would (the workbook through a spreadsheet library, with its cell types).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/grupo_federation.hpp"
#include "support/test_support.hpp"

namespace pendolia {
namespace {

namespace fs = std::filesystem;
using test::CliResult;

// GrupoFederation::SetUp is called by hand. HasFatalFailure then stops the test, because an ASSERT
// inside the helper only returns from the helper.
class CliExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        fed.SetUp();
        ASSERT_FALSE(HasFatalFailure());
    }
    test::GrupoFederation fed;
};

// The CSV lines without the byte-order mark, split at ";" (no cell here needs quotes).
std::vector<std::vector<std::string>> csvRows(const std::string& bytes)
{
    // The UTF-8 byte-order mark must come first, and parsing starts after it at byte 3 either way.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    std::vector<std::vector<std::string>> rows;
    std::size_t pos = 3;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", pos);
        // Each line must end in CR LF; a last line without it fails the test and is dropped.
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos)
            break;
        const std::string line = bytes.substr(pos, end - pos);
        std::vector<std::string> cells;
        std::size_t start = 0;
        // Splits at every ';' and takes the rest after the loop, so "a;;b" gives {"a", "", "b"}
        // and a trailing ';' gives an empty last cell.
        for (std::size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1)
            cells.push_back(line.substr(start, semi - start));
        cells.push_back(line.substr(start));
        rows.push_back(cells);
        pos = end + 2;
    }
    return rows;
}

TEST_F(CliExports, TheGrupoDRankingAsCsvAndWorkbook)
{
    const fs::path csv = fed.dir / "ranking.csv";
    const fs::path xlsx = fed.dir / "ranking.xlsx";
    // With --json the numbers have a decimal point whatever the locale.
    const CliResult r =
        fed.cli({"--json", "grupo-d", "--category", "A", "--csv", csv.string(), "--xlsx", xlsx.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out).at("ranking").size(), 4u);
    // The plain output names the full path written.
    const CliResult plain = fed.cli({"grupo-d", "--category", "A", "--csv", (fed.dir / "otra.csv").string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find("Grabado: " + (fed.dir / "otra.csv").string()), std::string::npos) << plain.out;

    // The rows are those the command shows.
    using Rows = std::vector<std::vector<std::string>>;
    // Coef has four decimals with a point, and an empty club is an empty cell. The blank name
    // arrives as `" "`, since csvRows does no unquoting.
    EXPECT_EQ(csvRows(test::readFile(csv)),
              (Rows{{"Orden", "Anilla", "Licencia", "Socio", "Club", "Km", "Conc", "Coef"},
                    {"1", "06-12", "L1", "Juan Peña", "C1", "900", "2", "195.0000"},
                    {"2", "06-5", "L5", "Luis", "C1", "1050", "2", "190.5000"},
                    {"3", "06-7", "L2", "Ana", "C2", "950", "2", "165.0000"},
                    {"4", "06-9", "L9", "\" \"", "", "900", "1", "95.0000"}}));

    // readXlsx yields nothing without openpyxl; the test is then skipped, after the CSV checks
    // have already run. Each cell reads "type:value".
    const auto sheet = test::readXlsx(xlsx);
    if (!sheet)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    EXPECT_EQ(sheet->name, "Grupo D A");
    ASSERT_EQ(sheet->rows.size(), 5u);
    // Coef 195.0000 reads back as int:195 while 190.5000 reads as float:190.5, so whole values
    // come back as int.
    EXPECT_EQ(sheet->rows[1], (std::vector<std::string>{"int:1", "str:06-12", "str:L1", "str:Juan Peña", "str:C1",
                                                        "int:900", "int:2", "int:195"}));
    EXPECT_EQ(sheet->rows[2][7], "float:190.5");
    EXPECT_EQ(sheet->rows[4][3], "str: "); // a blank name stays a text
}

TEST_F(CliExports, AHistoryHasDateCellsAndJsonOutputIsUnchanged)
{
    // grupo-d runs first so that there is a build for grupo-d-history to belong to.
    ASSERT_EQ(fed.cli({"grupo-d", "--category", "A"}).exitCode, 0);
    const fs::path xlsx = fed.dir / "historial.xlsx";
    const CliResult r = fed.cli({"--json", "grupo-d-history", "--category", "A", "--ring", "06-5", "--xlsx", xlsx.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = nlohmann::json::parse(r.out);
    // The history and the build it belongs to, as without --xlsx.
    ASSERT_EQ(out.size(), 2u) << out.dump();
    EXPECT_TRUE(out.contains("build")) << out.dump();
    const auto& history = out.at("history");
    ASSERT_FALSE(history.empty());

    const auto sheet = test::readXlsx(xlsx);
    if (!sheet)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    ASSERT_EQ(sheet->rows.size(), history.size() + 1);
    EXPECT_EQ(sheet->rows[0], (std::vector<std::string>{"str:codigo", "str:Concurso", "str:Fecha", "str:Palomas",
                                                        "str:Socios", "str:Puesto", "str:Dist", "str:Coef", "str:Q"}));
    for (std::size_t i = 0; i < history.size(); ++i) {
        SCOPED_TRACE(history[i].dump());
        const auto& row = sheet->rows[i + 1];
        EXPECT_EQ(row[0], "str:" + history[i].at("codigo").get<std::string>());
        // "dd/mm/yy" on the list, a date in the workbook.
        const std::string fecha = history[i].at("Fecha").get<std::string>();
        // A Fecha of "dd/mm/yy" becomes a datetime in 20yy. For example, "05/06/07" must read
        // "datetime:2007-06-05 00:00:00".
        EXPECT_EQ(row[2], "datetime:20" + fecha.substr(6, 2) + "-" + fecha.substr(3, 2) + "-" + fecha.substr(0, 2) +
                              " 00:00:00");
        // Puesto is a string in the JSON but an integer cell in the workbook.
        EXPECT_EQ(row[5], "int:" + history[i].at("Puesto").get<std::string>());
    }
}

TEST_F(CliExports, AWriteThatFailsIsAnErrorAndNothingIsPrintedAsDone)
{
    // The parent folder does not exist, so the write fails. The run must exit with code 1, name
    // the path on stderr, print an error instead of the ranking, and create no file.
    const fs::path missing = fed.dir / "no-existe" / "lista.csv";
    const CliResult r = fed.cli({"--json", "grupo-d", "--category", "A", "--csv", missing.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(missing.string()), std::string::npos) << r.err;
    const auto out = nlohmann::json::parse(r.out);
    EXPECT_TRUE(out.contains("error")) << out.dump();
    EXPECT_FALSE(out.contains("ranking")) << out.dump();
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
} // namespace pendolia

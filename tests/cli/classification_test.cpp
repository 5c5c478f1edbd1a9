// pendolia-cli classification and print-classification, end to end through Jet files.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

#include "cli/classification_race_dbs.hpp"
#include "render/page_renderer.hpp"

namespace pendolia {
namespace {

using test::ClassificationFederation;
using test::CliResult;

// Runs classification with --json ahead of the caller's arguments and parses stdout. A non-zero
// exit is recorded as a failure, but parsing still runs and throws if stdout is not JSON.
nlohmann::json classificationJson(const ClassificationFederation& fed, std::vector<std::string> args)
{
    args.insert(args.begin(), {"--json", "classification"});
    CliResult r = fed.run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out);
}

TEST(ClassificationCommand, FirstSeasonRaceThroughTheOtherSeason)
{
    ClassificationFederation fed;
    // Race 12 exists only in pal07, so asking for season 2008 must find it through --other-season
    // 2007.
    nlohmann::json c = classificationJson(fed, {"--race", "12", "--season", "2008", "--other-season", "2007"});
    EXPECT_TRUE(c.at("message").is_null());
    // These values trace the season07 row: cofecha 2007-05-12 becomes 12/05/2007, coordenada
    // 4612345.678 and coabcisa 412345.5 get two decimals, cociento 20 of 10 pigeons gives Premios
    // 2, and conombre is upper-cased.
    const nlohmann::json expectedHeader = {
        {"Fecha", "12/05/2007"},    {"Modalidad", "Medio Fondo "}, {"Cercano", "398765.2"}, {"Clubs", "2"},
        {"Palomas", "10"},          {"Porcentaje", "20"},          {"Premios", "2"},        {"Codigo", "12"},
        {"Suelta", "07:30"},        {"Ordenada", "4612345.68"},    {"Abcisa", "412345.50"}, {"Huso", "30"},
        {"Socios", "4"},            {"Tipo", "Social"},            {"Edad", "Adultas"},     {"Nombre", "GRAN PREMIO PEÑAS"},
    };
    EXPECT_EQ(c.at("header"), expectedHeader);
    // Only the two rows with a clock time are listed, fastest first. Distances are rounded
    // (412345.6 to 412346), "120533" gains colons, " E " loses its blanks, and L2 and C2 give
    // empty Socio and Club. Both Coef values fit place × 1000 / (pigeons × km): 1000 / (10 ×
    // 412.3456) = 0.2425 and 2000 / (10 × 398.7652) = 0.5015.
    const nlohmann::json expectedRows = nlohmann::json::parse(R"([
      {"Nº": "1", "Pais": "E", "Anilla": "07-123456", "N": "", "S1": "M", "S2": "I", "Socio": "JUAN PEÑA",
       "Club": "Colombófila Sur", "Hora": "12:05:33", "Dia": "1", "Distancia": "412346", "Mts/min": "1450.1234",
       "Coef": "0.2425"},
      {"Nº": "2", "Pais": "ESP", "Anilla": "07-9", "N": "", "S1": " ", "S2": "I", "Socio": "", "Club": "",
       "Hora": "11:58:02", "Dia": "2", "Distancia": "398765", "Mts/min": "1234.5000", "Coef": "0.5015"}
    ])");
    EXPECT_EQ(c.at("rows"), expectedRows);
}

TEST(ClassificationCommand, SeasonDatabaseFirst)
{
    ClassificationFederation fed;
    // AB7 is in pal08, the season asked for, so it is read there even though another season is
    // also named.
    nlohmann::json c = classificationJson(fed, {"--race", "AB7", "--season", "2008", "--other-season", "2007"});
    // The time part of cofecha is kept after the day/month/year date, and coordenada 1.005 is
    // expected to round to 1.01.
    EXPECT_EQ(c.at("header").at("Fecha"), "05/07/2008 06:15:00");
    EXPECT_EQ(c.at("header").at("Tipo"), "Nacional");
    EXPECT_EQ(c.at("header").at("Edad"), "Jovenes");
    EXPECT_EQ(c.at("header").at("Modalidad"), "Fondo       ");
    EXPECT_EQ(c.at("header").at("Ordenada"), "1.01");
    EXPECT_EQ(c.at("header").at("Nombre"), "NACIONAL DE FONDO");
    ASSERT_EQ(c.at("rows").size(), 1u); // 5 pigeons: quota 1
    const auto& row = c.at("rows")[0];
    EXPECT_EQ(row.at("N"), "D");
    EXPECT_EQ(row.at("S1"), "");
    EXPECT_EQ(row.at("Socio"), "PALOMAR PEÑA");
    EXPECT_EQ(row.at("Hora"), "09:30:15");
    EXPECT_EQ(row.at("Coef"), "0.3077"); // 1000 / (5 x 650 km)
}

TEST(ClassificationCommand, RacesThatCannotBeListed)
{
    ClassificationFederation fed;
    // Every case leaves rows empty and the header date blank. The cases differ only in whether a
    // message is given and how it starts.
    struct Case {
        const char* race;
        const char* messageStart; // nullptr: no message
    } cases[] = {
        {"77", "No se encuentra el Concurso 77 en "},
        {"Z0", " El Numero de Palomas enviadas es 0"},
        {"NR", nullptr},
    };
    for (const auto& c : cases) {
        // Season 2007 with 2008 as the other season: 77 is in neither, Z0 has a result row but
        // copalomas 0, and NR has pigeons but no coldeta rows. rfind at position 0 below is a
        // starts-with test.
        nlohmann::json out = classificationJson(fed, {"--race", c.race, "--season", "2007", "--other-season", "2008"});
        if (c.messageStart)
            EXPECT_EQ(out.at("message").get<std::string>().rfind(c.messageStart, 0), 0u) << out.at("message");
        else
            EXPECT_TRUE(out.at("message").is_null()) << c.race;
        EXPECT_TRUE(out.at("rows").empty()) << c.race;
        EXPECT_EQ(out.at("header").at("Fecha"), "") << c.race;
    }
}

TEST(ClassificationCommand, TextOutputAndErrors)
{
    ClassificationFederation fed;
    CliResult text = fed.run({"classification", "--race", "12", "--season", "2007"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("GRAN PREMIO PEÑAS"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("07-123456"), std::string::npos) << text.out;
    // Without --json the output is a text table, and the coefficient may be printed with a decimal
    // comma or a point, so either spelling is accepted.
    EXPECT_TRUE(text.out.find("0.2425") != std::string::npos || text.out.find("0,2425") != std::string::npos)
        << text.out;

    // A season whose database does not exist is named.
    CliResult missing = fed.run({"classification", "--race", "12", "--season", "2009"});
    // A missing season database exits with 1 and names the file it looked for, which is built from
    // the season's last two digits.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("pal09.mdb"), std::string::npos) << missing.err;

    // With no --race the command line itself is wrong, which exits with 2 rather than 1.
    CliResult usage = fed.run({"classification", "--season", "2007"});
    EXPECT_EQ(usage.exitCode, 2);
}

TEST(ClassificationCommand, CategoryDReadsItsOwnFolder)
{
    ClassificationFederation fed;
    const auto zurita = fed.dir / "zurita";
    nlohmann::json other = test::season07();
    other["concurso"][0]["conombre"] = "Carrera de la categoria D";
    // A second pal07.mdb that differs only in the race name goes in its own folder. rutad points
    // category D at it while category A keeps reading ruta, so the name shows which folder each
    // run read.
    test::makeRaceDb(fed.dir, other, zurita / "pal07.mdb");
    ASSERT_EQ(fed.run({"config", "set", "rutad=" + zurita.string() + "/"}).exitCode, 0);
    nlohmann::json c = classificationJson(fed, {"--race", "12", "--season", "2007", "--category", "D"});
    EXPECT_EQ(c.at("header").at("Nombre"), "CARRERA DE LA CATEGORIA D");
    c = classificationJson(fed, {"--race", "12", "--season", "2007", "--category", "A"});
    EXPECT_EQ(c.at("header").at("Nombre"), "GRAN PREMIO PEÑAS");
}

// Text of a PDF with one character per `pitch` points.
std::vector<std::string> pdfLines(const std::filesystem::path& pdf, double pitch)
{
    // -fixed sets the width of one text column to the pitch of a printed character, so each
    // character lands in its own column. stderr of the tool is discarded.
    const std::string command =
        "pdftotext -layout -fixed " + std::to_string(pitch) + " -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null";
    // pclose is the deleter, so the pipe is closed on every return. If popen fails the pointer is
    // null, the read loop is skipped and a single empty line results.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    char buf[4096];
    std::size_t n;
    while (pipe && (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0)
        text.append(buf, n);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on newlines. The bound i <= size also emits the piece after the last newline, which
    // is empty when the text ends with one.
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return lines;
}

// Characters (not bytes) before position `pos` of a line.
std::size_t columnAt(const std::string& line, std::size_t pos)
{
    // Counts only bytes whose top bits are not 10, that is, not UTF-8 continuation bytes, and
    // starts at 1. The result is therefore the 1-based column of pos: in "Ñx" the byte of x at pos
    // 2 gives column 2.
    std::size_t col = 1;
    for (std::size_t i = 0; i < pos; ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            ++col;
    return col;
}

TEST(PrintClassificationCommand, ColumnsLandOnPaper)
{
    // The test is skipped, not failed, where pdftotext is missing.
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ClassificationFederation fed;
    const auto pdf = fed.dir / "clasificacion.pdf";
    CliResult r = fed.run({"print-classification", "--race", "12", "--season", "2007", "--pdf", pdf.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The rule of 103 characters is the widest line: the page is scaled to fit it between the
    // margins, which sets the pitch of a character on paper.
    const PageMargins margins;
    // 595.276 points is the A4 width, and the margins are multiplied by 72 points per inch.
    // Dividing what is left by 103 gives the pitch, capped at 6 points.
    const double pitch = std::min(6.0, (595.276 - 72 * (margins.left + margins.right)) / 103);
    std::vector<std::string> lines = pdfLines(pdf, pitch);
    std::size_t ruleColumn = 0, headingLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line with 103 dashes is the rule, and the column of its first dash becomes
        // column 1 for every later measure. headingLine ends as the last line containing Anilla.
        if (!ruleColumn && lines[i].find(std::string(103, '-')) != std::string::npos)
            ruleColumn = columnAt(lines[i], lines[i].find('-'));
        if (lines[i].find("Anilla") != std::string::npos)
            headingLine = i;
    }
    ASSERT_GT(ruleColumn, 0u) << "no rule line";
    ASSERT_GT(headingLine, 0u) << "no column heading";
    // Layout column of a word in a line.
    auto columnOf = [&](std::size_t line, const std::string& word, std::size_t from = 0) {
        std::size_t pos = lines[line].find(word, from);
        EXPECT_NE(pos, std::string::npos) << word << " in " << lines[line];
        // Subtracts the rule column so a word starting under the rule's first dash is at column 1.
        // A missing word fails the expectation above and returns 0.
        return pos == std::string::npos ? 0 : columnAt(lines[line], pos) - ruleColumn + 1;
    };
    // Two-mark heading: words at 2, 7, 23, 26, 33, 57, 70, 80, 92.
    EXPECT_EQ(columnOf(headingLine, "Nº"), 2u);
    EXPECT_EQ(columnOf(headingLine, "Anilla"), 7u);
    // The trailing blank keeps this from matching an S that begins a longer word such as Socio.
    EXPECT_EQ(columnOf(headingLine, "S "), 23u);
    EXPECT_EQ(columnOf(headingLine, "Socio"), 33u);
    EXPECT_EQ(columnOf(headingLine, "Club"), 57u);
    EXPECT_EQ(columnOf(headingLine, "Dist mts"), 70u);
    EXPECT_EQ(columnOf(headingLine, "Veloc m/m"), 80u);
    EXPECT_EQ(columnOf(headingLine, "Coef"), 92u);

    // Rows (all rows of the race, fastest first, up to the quota of 2): the unclocked 07-5 first.
    const std::size_t first = headingLine + 2, second = headingLine + 3;
    // The first 1 found in this row is its place number.
    EXPECT_EQ(columnOf(first, "1"), 5u);
    EXPECT_EQ(columnOf(first, "07-5"), 11u);
    EXPECT_EQ(columnOf(second, "07-123456"), 11u);
    EXPECT_EQ(columnOf(second, "E"), 8u);
    EXPECT_EQ(columnOf(second, "M"), 23u);
    EXPECT_EQ(columnOf(second, "I", lines[second].find('M')), 26u);
    EXPECT_EQ(columnOf(second, "JUAN PEÑA"), 29u);
    EXPECT_EQ(columnOf(second, "COLOMBÓFILA"), 58u);
    EXPECT_EQ(columnOf(second, "412345"), 71u);

    // Header block: labels end at column 23, the right-hand labels start at column 70.
    int headerLinesSeen = 0;
    // Header lines lie above the column heading. Each label must be found on exactly one line,
    // which the count below checks.
    for (std::size_t i = 0; i < headingLine; ++i) {
        if (lines[i].find("Fecha:") != std::string::npos) {
            ++headerLinesSeen;
            EXPECT_EQ(columnOf(i, "Fecha:"), 17u);
            EXPECT_EQ(columnOf(i, "12/05/2007"), 24u);
            EXPECT_EQ(columnOf(i, "Codigo:"), 73u);
        }
        if (lines[i].find("Encestadas:") != std::string::npos) {
            ++headerLinesSeen;
            // This is cociento 20 applied to the 10 pigeons, giving 2 prizes.
            EXPECT_EQ(columnOf(i, "20 % = 2"), 40u);
            EXPECT_EQ(columnOf(i, "Huso:"), 75u);
        }
    }
    EXPECT_EQ(headerLinesSeen, 2);
}

} // namespace
} // namespace pendolia

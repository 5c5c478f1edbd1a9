/*
 * Checks the table export. The cell readers turn list texts into numbers, dates and clock times,
 * or refuse them. csvText and writeXlsxFile both write one shared sample table. The CSV is
 * compared byte for byte. The XLSX is read back through a test helper that reports each cell as
 * kind and value, and that test is skipped when the helper cannot run. The write tests expect a
 * failing write to throw FileWriteError, to leave any earlier file untouched and to leave nothing
 * else in its folder.
 */
#include "common/table_export.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/text_file.hpp"
#include "support/test_support.hpp"

namespace pendolia {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(CellNumber, ReadsTheListTextsWithTheSignTheyWereWrittenWith)
{
    // Each case pairs a text with the decimal sign it is read with; nullopt means refused. A point
    // is taken even when the sign is a comma, so "12.5" reads as 12.5 both ways, but a comma under
    // '.' is refused. Exponents, inner spaces, more than one separator, a trailing or lone
    // separator and a lone sign are refused.
    const struct {
        const char* text;
        char sign;
        std::optional<double> value;
    } cases[] = {
        {"12,5", ',', 12.5},    {"12.5", ',', 12.5},   {"12.5", '.', 12.5},  {" 1200 ", ',', 1200.0},
        {"-0,25", ',', -0.25},  {"+3", '.', 3.0},      {"0,0000", ',', 0.0}, {"12,5", '.', std::nullopt},
        {"", ',', std::nullopt}, {"   ", ',', std::nullopt}, {"07-1234", ',', std::nullopt},
        {"1,2,3", ',', std::nullopt}, {"12,", ',', std::nullopt}, {",", ',', std::nullopt},
        {"1 2", ',', std::nullopt}, {"1e5", '.', std::nullopt}, {"-", '.', std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" with " + c.sign);
        EXPECT_EQ(cellNumber(c.text, c.sign), c.value);
    }
}

TEST(CellDate, ReadsShortAndLongSpanishDates)
{
    // Two-digit years split at 30: 29 gives 2029 and 30 gives 1930. Impossible days such as
    // 29/02/2007 or 31/04, hours from 24 on, year-first order and three-digit years are refused.
    const struct {
        const char* text;
        std::optional<DateTime> value;
    } cases[] = {
        {"03/05/07", DateTime{2007, 5, 3}},
        {"31/12/99", DateTime{1999, 12, 31}},
        {"01/01/29", DateTime{2029, 1, 1}},
        {"01/01/30", DateTime{1930, 1, 1}},
        {"29/02/2008", DateTime{2008, 2, 29}},
        {"3/5/2007", DateTime{2007, 5, 3}},
        {"03/05/2007 10:15:30", DateTime{2007, 5, 3, 10, 15, 30}},
        {"29/02/2007", std::nullopt},
        {"31/04/2007", std::nullopt},
        {"13/13/2007", std::nullopt},
        {"03/05/2007 25:00:00", std::nullopt},
        {"2007-05-03", std::nullopt},
        {"03/05/007", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cellDate(c.text), c.value);
    }
}

TEST(CellTime, ReadsClockTimes)
{
    // cellTime gives seconds since midnight: 10:15:30 is 10*3600 + 15*60 + 30 = 36930. The seconds
    // may be left out and surrounding spaces are ignored; 24:00:00, minute 60 and dots as
    // separators are refused.
    EXPECT_EQ(cellTime("10:15:30"), 10 * 3600 + 15 * 60 + 30);
    EXPECT_EQ(cellTime(" 9:05 "), 9 * 3600 + 5 * 60);
    EXPECT_EQ(cellTime("24:00:00"), std::nullopt);
    EXPECT_EQ(cellTime("10:60:00"), std::nullopt);
    EXPECT_EQ(cellTime("10.15.30"), std::nullopt);
    EXPECT_EQ(cellTime("   "), std::nullopt);
}

// The rows cover every escaping and typing case: quotes and a semicolon inside a cell, a leading
// space, a line break, empty cells, and texts that are not what their column's kind expects.
// Columns built with only a name are plain text, and the read-back reports them as str.
ExportTable sampleTable()
{
    ExportTable t;
    t.title = "Grupo D: Categoria A";
    t.decimalSign = ',';
    t.columns = {{"Orden", CellKind::Number}, {"Anilla"}, {"Socio"}, {"Fecha", CellKind::Date},
                 {"Hora", CellKind::Time},    {"Coef", CellKind::Number}};
    t.rows = {
        {"1", "07-1234", "Peña \"El Vuelo\"; Sevilla", "03/05/07", "10:15:30", "12,3456"},
        {"2", "07-99", " Ruiz", "", "", ""},
        {"3", "08-5", "Línea\ncortada", "no es fecha", "tarde", "n/d"},
    };
    return t;
}

TEST(Csv, BomSemicolonsCrLfAndQuotesWhereACellNeedsThem)
{
    const std::string csv = csvText(sampleTable());
    // Semicolons separate cells and CRLF ends each row. Here a cell is quoted when it holds a
    // quote, a semicolon, a line break or a leading space, and left bare otherwise, as 07-1234
    // shows. Inner quotes are doubled, and number cells keep their text as written ("12,3456").
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "Orden;Anilla;Socio;Fecha;Hora;Coef\r\n"
                   "1;07-1234;\"Peña \"\"El Vuelo\"\"; Sevilla\";03/05/07;10:15:30;12,3456\r\n"
                   "2;07-99;\" Ruiz\";;;\r\n"
                   "3;08-5;\"Línea\ncortada\";no es fecha;tarde;n/d\r\n");
}

TEST(Csv, AShortRowStillHasEveryColumn)
{
    ExportTable t;
    t.columns = {{"A"}, {"B"}, {"C"}};
    t.rows = {{"x"}};
    // A row shorter than the column list is padded with empty cells, so every line has as many
    // fields as the header.
    EXPECT_EQ(csvText(t), "\xEF\xBB\xBF" "A;B;C\r\nx;;\r\n");
}

TEST(Xlsx, ReadsBackWithTypedNumberDateAndTimeCells)
{
    TempDir dir;
    const fs::path file = dir / "lista.xlsx";
    writeXlsxFile(sampleTable(), file);
    const auto sheet = test::readXlsx(file);
    if (!sheet)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    EXPECT_EQ(sheet->name, "Grupo D- Categoria A"); // ":" is not allowed in a sheet name
    ASSERT_EQ(sheet->rows.size(), 4u);
    using Row = std::vector<std::string>;
    EXPECT_EQ(sheet->rows[0], (Row{"str:Orden", "str:Anilla", "str:Socio", "str:Fecha", "str:Hora", "str:Coef"}));
    // The number "1" reads back as an int and "12,3456" as a float, read with the table's comma
    // sign. The two-digit date becomes a datetime at midnight and the clock text a time of day.
    EXPECT_EQ(sheet->rows[1], (Row{"int:1", "str:07-1234", "str:Peña \"El Vuelo\"; Sevilla",
                                   "datetime:2007-05-03 00:00:00", "time:10:15:30", "float:12.3456"}));
    EXPECT_EQ(sheet->rows[2], (Row{"int:2", "str:07-99", "str: Ruiz", "", "", ""}));
    // Texts that are not what their column holds stay texts; nothing is lost.
    EXPECT_EQ(sheet->rows[3],
              (Row{"int:3", "str:08-5", "str:Línea\\ncortada", "str:no es fecha", "str:tarde", "str:n/d"}));
}

TEST(Xlsx, AWriteThatFailsLeavesTheEarlierFileAndNoTemporaryFile)
{
    TempDir dir;
    const fs::path folder = dir / "salida";
    fs::create_directories(folder);
    const fs::path file = folder / "lista.xlsx";
    // The earlier content lets the test tell whether either failed write replaced the file.
    test::writeFile(file, "anterior");
    // A folder in the way of the file.
    EXPECT_THROW(writeXlsxFile(sampleTable(), folder), FileWriteError);
    // A folder that cannot be written (the superuser writes anywhere: nothing to show then).
    if (::geteuid() != 0) {
        ::chmod(folder.c_str(), 0500);
        try {
            writeXlsxFile(sampleTable(), file);
            ADD_FAILURE() << "wrote into a read-only folder";
        } catch (const FileWriteError& e) {
            // The error message must name the target file.
            EXPECT_NE(std::string(e.what()).find("lista.xlsx"), std::string::npos) << e.what();
        }
        ::chmod(folder.c_str(), 0700);
    }
    EXPECT_EQ(test::readFile(file), "anterior");
    // Only the earlier file is in the folder, so neither failed write left anything there.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // And a good write replaces it.
    writeXlsxFile(sampleTable(), file);
    EXPECT_NE(test::readFile(file), "anterior");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
} // namespace pendolia

/*
 * Checks classificationPage, which lays a ClassificationForm and its RaceSource out as printed
 * pages. The first page opens with a header block, each later page with a running heading, and
 * only rows within the quota of 20% of the pigeons are printed. plain() turns each line into
 * single-byte text so byte offsets equal columns. wordColumns finds where words begin. The tests
 * cover the header, the two row layouts chosen by the first row's race type, member names, the
 * quota, page breaks and coefficients.
 */
#include "classification/classification_page.hpp"

#include <gtest/gtest.h>

#include "classification/classification_fixture.hpp"
#include "common/patterns.hpp"
#include "common/text_file.hpp"

namespace pendolia {
namespace {

using test::club;
using test::member;
using test::raceWithRows;

// Lines of a page as single-byte texts, so that byte positions are columns (from 0).
std::vector<std::string> plain(const Page& page)
{
    std::vector<std::string> lines;
    for (const auto& l : page.lines)
        lines.push_back(toWindows1252(l.plainText()));
    return lines;
}

// Columns (from 1) where the words of a line begin.
std::vector<std::size_t> wordColumns(const std::string& line)
{
    // A word starts at any non-blank character that is first on the line or follows a blank.
    // Columns are counted from 1.
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] != ' ' && (i == 0 || line[i - 1] == ' '))
            columns.push_back(i + 1);
    return columns;
}

// Builds the form with the point as decimal sign and the default code "12", then lays it out.
PageDocument pages(const RaceSource& source, const std::string& code = "12")
{
    ClassificationForm form = buildClassification(code, source, "Federacion Colombofila Marvanza", '.');
    return classificationPage(form, source, '.');
}

// The first page has 18 lines (indices 0 to 17) before the first row; later pages have 8.
constexpr std::size_t kFirstPageLinesBeforeRows = 18;
constexpr std::size_t kLaterPageLinesBeforeRows = 8;

TEST(ClassificationPage, FirstPageHeaderBlock)
{
    RaceSource s = raceWithRows("12", 300, 2);
    s.race->coordenada = 4612345.678;
    PageDocument doc = pages(s);
    ASSERT_EQ(doc.pages.size(), 1u);
    const Page& page = doc.pages[0];
    std::vector<std::string> lines = plain(page);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Federacion Colombofila Marvanza");
    EXPECT_TRUE(page.lines[2].centred);
    // Rules on the page are 103 dashes, against 95 in the text file.
    EXPECT_EQ(lines[3], std::string(103, '-'));
    EXPECT_EQ(lines[5], "CARRERA DE PRUEBA");
    EXPECT_TRUE(page.lines[5].centred);
    EXPECT_TRUE(page.lines[5].steps.front().bold);
    EXPECT_FALSE(page.lines[2].steps.front().bold);

    EXPECT_EQ(lines[8], "                Fecha: 12/05/2007" + std::string(36, ' ') + "   Codigo: 12");
    EXPECT_EQ(lines[9], "            Modalidad: Medio Fondo " + std::string(34, ' ') + "H. Suelta: 07:30");
    EXPECT_EQ(lines[10], "  Palomar mas Cercano: 300000" + std::string(40, ' ') + " Ordenada: 4612345.68");
    EXPECT_EQ(lines[11], "   Club Participantes: 3" + std::string(45, ' ') + "   Abcisa:  412345.50");
    // 300 pigeons give a quota of 20% = 60.
    EXPECT_EQ(lines[12], "   Palomas Encestadas: 300" + std::string(13, ' ') + "20 % = 60" + std::string(21, ' ') +
                             "     Huso: 30");
    EXPECT_EQ(lines[13], "    Soc.Participantes: 14");
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[15], std::string(103, '-'));
    EXPECT_EQ(lines[16], toWindows1252(kTwoMarkHeading));
    EXPECT_TRUE(page.lines[16].steps.front().bold);
    EXPECT_EQ(lines[17], std::string(103, '-'));
    EXPECT_EQ(lines.size(), kFirstPageLinesBeforeRows + 2);
}

TEST(ClassificationPage, HeadingColumns)
{
    EXPECT_EQ(wordColumns(toWindows1252(kDesignationHeading)),
              (std::vector<std::size_t>{4, 9, 23, 29, 59, 70, 75, 81, 87, 93}));
    EXPECT_EQ(wordColumns(toWindows1252(kTwoMarkHeading)),
              (std::vector<std::size_t>{2, 7, 23, 26, 33, 57, 70, 75, 80, 86, 92}));
}

TEST(ClassificationPage, RowColumnsOfBothLayouts)
{
    // Two-mark layout (race type "S"): marks at 23 and 26, name 29-53, club 58-68, distance at 71.
    RaceSource s = raceWithRows("12", 100, 1, 412345.9, "S");
    s.socios = {member("L1", "Juan Pérez", "C2")};
    s.clubs = {club("C1", "Club Uno"), club("C2", "Club Dos Largo")};
    std::vector<std::string> lines = plain(pages(s).pages[0]);
    std::string row = lines[kFirstPageLinesBeforeRows];
    EXPECT_EQ(row.substr(2, 3), "  1");
    EXPECT_EQ(row.substr(7, 3), "E  ");
    EXPECT_EQ(row.substr(10, 10), "07-1000   ");
    EXPECT_EQ(row.substr(22, 1), "M");
    EXPECT_EQ(row.substr(25, 1), "I");
    EXPECT_EQ(row.substr(28, 25), "JUAN P\xC9REZ" + std::string(15, ' '));
    // The member's club C2 is looked up and cut to 11 characters.
    EXPECT_EQ(row.substr(57, 11), "CLUB DOS LA"); // the member's club, not the row's
    // Distance with its fraction dropped; speed right-aligned in 10; coefficient with 412345 m.
    EXPECT_EQ(row.substr(70), "412345   1500.0000  0.0243");

    // Designation layout (race type "N"): mark at 23, name at 29, club 57-67, distance at 70.
    s = raceWithRows("12", 100, 1, 412345.9, "N");
    // The two-character designation shows only its first character, "D", at column 23.
    s.rows[0].desid = "Dx";
    row = plain(pages(s).pages[0])[kFirstPageLinesBeforeRows];
    EXPECT_EQ(row.substr(0, 23), "    1  E  07-1000     D");
    EXPECT_EQ(row.substr(23, 5), "     ");
    EXPECT_EQ(row.substr(28, 25), "JUAN P\xC9REZ" + std::string(15, ' '));
    EXPECT_EQ(row.substr(56, 11), "CLUB UNO   ");
    EXPECT_EQ(row.substr(69, 6), "412345");
}

TEST(ClassificationPage, MarksAndHeadingByTheFirstRowsRaceType)
{
    struct Case {
        const char* type;
        const char* heading; // nullptr: no heading and no rows
        const char* marks;   // columns 23..26
    } cases[] = {
        {"F", kDesignationHeading, "    "}, {"A", kDesignationHeading, "D   "}, {"N", kDesignationHeading, "D   "},
        {"R", kTwoMarkHeading, "M  I"},     {"E", kTwoMarkHeading, "M  I"},     {"P", kTwoMarkHeading, "M  I"},
        {"X", nullptr, ""},                 {"s", nullptr, ""},
    };
    for (const auto& c : cases) {
        // The race's own type code says "S": the first result row's type decides here.
        RaceSource s = raceWithRows("12", 100, 3, 300000, "S");
        for (auto& r : s.rows)
            r.nasofe = c.type;
        std::vector<std::string> lines = plain(pages(s).pages[0]);
        if (!c.heading) {
            // With no heading the page stops after 17 lines, ending on the rule.
            EXPECT_EQ(lines.size(), kFirstPageLinesBeforeRows - 1) << c.type;
            EXPECT_EQ(lines.back(), std::string(103, '-'));
            continue;
        }
        ASSERT_EQ(lines.size(), kFirstPageLinesBeforeRows + 3) << c.type;
        EXPECT_EQ(lines[16], toWindows1252(c.heading)) << c.type;
        EXPECT_EQ(lines[kFirstPageLinesBeforeRows].substr(22, 4), c.marks) << c.type;
    }

    // Empty marks keep the columns.
    RaceSource s = raceWithRows("12", 100, 1, 300000, "S");
    // An empty mark and a null mark both leave blanks, so the name still starts at column 29.
    s.rows[0].macom = "";
    s.rows[0].itali = Value::null();
    std::string row = plain(pages(s).pages[0])[kFirstPageLinesBeforeRows];
    EXPECT_EQ(row.substr(22, 7), "      J");
}

TEST(ClassificationPage, MemberNameOnlyForStandenSiAsWritten)
{
    RaceSource s = raceWithRows("12", 100, 4);
    s.rows[1].socio = "L2";
    s.rows[2].socio = "L3";
    s.rows[3].socio = "L9";
    // L1 ("Si" with a loft name) prints the loft name. L2 ("SI") and L3 ("Si" with an empty loft
    // name) print the member's own name. L9 is not a member and gets blanks.
    s.socios = {member("L1", "Juan", "C1", "Si", "Palomar Uno"), member("L2", "Ana", "C1", "SI", "Palomar Dos"),
                member("L3", "Eva", "C1", "Si", "")};
    std::vector<std::string> lines = plain(pages(s).pages[0]);
    auto name = [&](std::size_t i) { return trimBlanks(lines[kFirstPageLinesBeforeRows + i].substr(28, 25)); };
    EXPECT_EQ(name(0), "PALOMAR UNO");
    EXPECT_EQ(name(1), "ANA");
    EXPECT_EQ(name(2), "EVA");
    EXPECT_EQ(name(3), ""); // not a member: blanks, the row is still printed
    EXPECT_EQ(lines[kFirstPageLinesBeforeRows + 3].substr(57, 11), std::string(11, ' '));
}

TEST(ClassificationPage, RowsWithoutClockingTimeArePrintedWithinTheQuota)
{
    // 25 pigeons give a quota of 5. Rows 0 and 1 have no clocking time, and row 2 has a
    // differently written code.
    RaceSource s = raceWithRows("12", 25, 8); // quota 5
    s.rows[0].comprobacion = "";
    s.rows[1].comprobacion = Value::null();
    s.rows[2].codigo = " 12"; // another code as written: not read again here
    std::vector<std::string> lines = plain(pages(s).pages[0]);
    // Five rows are printed. The two unclocked rows still take the first places, and the third
    // printed row is 07-1003.
    ASSERT_EQ(lines.size(), kFirstPageLinesBeforeRows + 5);
    EXPECT_EQ(lines[kFirstPageLinesBeforeRows].substr(10, 7), "07-1000");
    EXPECT_EQ(lines[kFirstPageLinesBeforeRows + 2].substr(10, 7), "07-1003");
}

TEST(ClassificationPage, TwoPagesWithRunningHeading)
{
    // 300 pigeons: quota 60. The row that starts at 12960 twips (line 61) ends the first page.
    PageDocument doc = pages(raceWithRows("12", 300, 70));
    ASSERT_EQ(doc.pages.size(), 2u);
    std::vector<std::string> first = plain(doc.pages[0]);
    std::vector<std::string> second = plain(doc.pages[1]);
    ASSERT_EQ(first.size(), 61u);
    EXPECT_EQ(lineHeightTwips(10) * 60, kPageFullTwips);
    EXPECT_EQ(first.back().substr(2, 3), " 43");

    // The second page has 8 lines of running heading plus rows 44 to 60, which is 17.
    ASSERT_EQ(second.size(), kLaterPageLinesBeforeRows + 17);
    EXPECT_EQ(second[0], "");
    EXPECT_EQ(second[1], "");
    // The running heading shows the code, name, date and page number.
    EXPECT_EQ(second[2], "     12      CARRERA DE PRUEBA        12/05/2007" + std::string(35, ' ') + "Pag :  2");
    EXPECT_EQ(second[3], "");
    EXPECT_EQ(second[4], "");
    EXPECT_EQ(second[5], toWindows1252(kTwoMarkHeading));
    EXPECT_TRUE(doc.pages[1].lines[5].steps.front().bold);
    EXPECT_EQ(second[6], std::string(103, '-'));
    EXPECT_EQ(second[7], "");
    EXPECT_EQ(second[8].substr(2, 3), " 44");
    EXPECT_EQ(second.back().substr(2, 3), " 60");
    // Coefficients go on counting positions: 60 x 1000 / (300 x 300 km).
    EXPECT_EQ(second.back().substr(second.back().size() - 6), "0.6667");
}

TEST(ClassificationPage, PageFullOnTheLastRowStartsNoNewPage)
{
    struct Case {
        double pigeons; // quota = 20 per cent
        std::size_t pages;
        std::size_t lastPageLines;
    } cases[] = {
        {215, 1, 61},                             // quota 43: the 43rd row fills the page and is the last
        {220, 2, kLaterPageLinesBeforeRows + 1},  // quota 44: one row on page 2
        {600, 3, kLaterPageLinesBeforeRows + 24}, // quota 120: 43 + 53 + 24
    };
    for (const auto& c : cases) {
        PageDocument doc = pages(raceWithRows("12", c.pigeons, 130));
        ASSERT_EQ(doc.pages.size(), c.pages) << c.pigeons;
        EXPECT_EQ(doc.pages.back().lines.size(), c.lastPageLines) << c.pigeons;
        if (c.pages == 3) {
            EXPECT_NE(plain(doc.pages[2])[2].find("Pag :  3"), std::string::npos);
        }
    }
    // Fewer rows than the quota: all of them, then the end.
    EXPECT_EQ(pages(raceWithRows("12", 300, 10)).pages[0].lines.size(), kFirstPageLinesBeforeRows + 10);
}

TEST(ClassificationPage, CoefficientCountsAtMost500PigeonsAndZeroDistance)
{
    // 600 pigeons are counted as 500, so the first coefficient is 1 × 1000 / (500 × 250 km) =
    // 0.008, printed "0.0080". A distance of 0 prints "0.0000".
    RaceSource s = raceWithRows("12", 600, 2, 250000);
    s.rows[1].distancia = 0.0;
    std::vector<std::string> lines = plain(pages(s).pages[0]);
    EXPECT_EQ(lines[kFirstPageLinesBeforeRows].substr(lines[kFirstPageLinesBeforeRows].size() - 6), "0.0080");
    EXPECT_EQ(lines[kFirstPageLinesBeforeRows + 1].substr(lines[kFirstPageLinesBeforeRows + 1].size() - 6), "0.0000");
}

} // namespace
} // namespace pendolia

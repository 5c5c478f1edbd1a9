/*
 * Checks the text classification document of a race. buildClassification turns a RaceSource into a
 * form, classificationDocumentLines gives its lines, and writeClassificationDocument writes them
 * through a PathResolver as Windows-1252 with CR LF. smallRace is the shared fixture, and
 * goldenBytes is the whole file it must produce. The other tests check column positions, field
 * cuts and the case where no row is listed.
 */
#include "classification/classification_document.hpp"

#include <gtest/gtest.h>

#include "classification/classification_fixture.hpp"
#include "common/patterns.hpp"
#include "common/text_file.hpp"
#include "support/test_support.hpp"

namespace pendolia {
namespace {

using test::club;
using test::member;
using test::race;
using test::result;

// Race AB12: 10 pigeons (quota 2), two clocked rows and one without a clocking time.
ClassificationForm smallRace()
{
    // Rows are given out of order and include one with an empty clocking time. The expected list
    // shows only the two clocked rows, with the faster one (1450.1234) first.
    RaceSource s;
    s.race = race("AB12", 10, "S");
    s.race->conombre = "Concurso Peñas";
    auto first = result("AB12", "07-123456", 412345.6, 1450.1234, "120533", "L1");
    // The marks are emptied, one per row: itali here and macom on the second row. The golden lines
    // show blanks in their places.
    first.itali = "";
    auto second = result("AB12", "07-9", 398765.2, 1234.5, "11:58:02", "L2");
    second.pais = "ESP";
    second.club = "C2";
    second.macom = "";
    // Day 2 appears as "2" in the D column of the second row.
    second.dia = 2.0;
    auto unclocked = result("AB12", "07-5", 400000, 1500, "");
    s.rows = {second, unclocked, first};
    // Only L1 is a member and only C1 is a club. The second row (L2, C2) therefore prints blanks
    // for both name and club.
    s.socios = {member("L1", "Juan Peña")};
    s.clubs = {club("C1", "Colombófila Sur")};
    return buildClassification("AB12", s, "Federacion Colombofila Marvanza", ',');
}

std::string blanks(int n)
{
    return std::string(n, ' ');
}

// The expected file, byte for byte: Windows-1252 (º = BA, Ñ = D1, ó = F3), CR LF.
std::string goldenBytes()
{
    const std::string rule(95, '-');
    // Hex escapes are split from the next literal ("\xD1" "AS", "\xF3" "fila") because 'A' and 'f'
    // would otherwise be read as more hex digits. The quota is 20% of 10 = 2. The coordinate
    // 4612345.678 prints as "4612345,68".
    const std::vector<std::string> lines = {
        blanks(32) + "Federacion Colombofila Marvanza",
        rule,
        blanks(40) + "CONCURSO PE\xD1" "AS",
        " ",
        " ",
        " ",
        " ",
        "                  Fecha : 12/05/2007" + blanks(31) + "      Codigo : AB12",
        "              Modalidad : Medio Fondo " + blanks(33) + "H.Suelta : 07:30",
        "         P. mas Cercano : 398765 " + blanks(36) + "  Ordenada : 4612345,68",
        "             N\xBA de Club : 3 " + blanks(39) + "      Abcisa : 412345,50 ",
        "     Palomas Encestadas : 10     20%      Clasf: 2  " + blanks(23) + "Huso : 30",
        "      Soc.Participantes : 14 ",
        " ",
        rule,
        "Ord Anilla        D S S    Socio                   Club        Comprob. D  Distanc Mtrs/Min. Coef.",
        rule,
        "1   E  07-123456    M   JUAN PE\xD1" "A                 Colomb\xF3" "fila  12:05:33 1  412346  1450,1234 0,2425",
        "2   ESP07-9           I                           " + blanks(12) + " 11:58:02 2  398765  1234,5000 0,5015",
    };
    std::string bytes;
    for (const auto& l : lines)
        bytes += l + "\r\n";
    return bytes;
}

TEST(ClassificationDocument, GoldenBytes)
{
    test::TempDir dir;
    // The resolver maps drive C to the "c" subfolder, which must exist before the file is written.
    PathResolver resolver(dir.path(), {{'C', (dir / "c").string()}});
    std::filesystem::create_directory(dir / "c");
    WrittenDocument written = writeClassificationDocument(smallRace(), "C:\\", resolver);
    // The file name is "Claf" plus the lower-cased code plus ".txt".
    EXPECT_EQ(written.fileName, "C:\\Clafab12.txt");
    EXPECT_EQ(test::readFile(dir / "c" / "Clafab12.txt"), goldenBytes());
}

TEST(ClassificationDocument, LineLayout)
{
    std::vector<std::string> lines = classificationDocumentLines(smallRace());
    // 17 header lines, then the 2 clocked rows.
    ASSERT_EQ(lines.size(), 17u + 2u);
    // The values of the right half of lines 8 to 12 start at column 83.
    for (int i = 7; i <= 11; ++i)
        ASSERT_GE(textLength(lines[i]), 83u) << i;
    EXPECT_EQ(toWindows1252(lines[7]).substr(82), "AB12");
    EXPECT_EQ(toWindows1252(lines[8]).substr(82), "07:30");
    EXPECT_EQ(toWindows1252(lines[9]).substr(82), "4612345,68");
    EXPECT_EQ(toWindows1252(lines[10]).substr(82), "412345,50 ");
    EXPECT_EQ(toWindows1252(lines[11]).substr(82), "30");
    // Rows are 99 characters; the coefficient fills columns 94 to 99.
    for (std::size_t i = 17; i < lines.size(); ++i) {
        EXPECT_EQ(textLength(lines[i]), 99u);
        EXPECT_EQ(lines[i].substr(lines[i].size() - 6), i == 17 ? "0,2425" : "0,5015");
    }
}

TEST(ClassificationDocument, FieldsAreCutAtTheirWidth)
{
    // One row, 50 pigeons, with a 14-character ring and a speed of five integer digits.
    RaceSource s = test::raceWithRows("LARGO1", 50, 1);
    s.rows[0].anilla = "07-12345678901";
    s.rows[0].velocidad = 12345.678;
    ClassificationForm form = buildClassification("LARGO1", s, "Federacion", '.');
    std::vector<std::string> lines = classificationDocumentLines(form);
    // The header's code field holds 4 characters, so "LARGO1" shows as "LARG".
    EXPECT_EQ(lines[7].substr(lines[7].size() - 4), "LARG");
    ASSERT_EQ(lines.size(), 18u);
    const std::string row = toWindows1252(lines[17]); // one byte per character
    EXPECT_EQ(row.substr(7, 10), "07-1234567");
    // The name is upper-cased ("JUAN PÉREZ") and padded to 25 characters.
    EXPECT_EQ(row.substr(24, 25), "JUAN P\xC9REZ" + blanks(15));
    EXPECT_EQ(row.substr(83, 9), "12345.678");
    EXPECT_EQ(row.size(), 99u);
    // The file name keeps the whole code.
    EXPECT_EQ(classificationBaseName("LARGO1"), "Claflargo1.txt");
}

TEST(ClassificationDocument, ListWithoutRowsWritesTheHeaderOnly)
{
    RaceSource s = test::raceWithRows("12", 50, 2);
    // With every clocking time emptied there are no rows, so only the 17 header lines remain.
    for (auto& r : s.rows)
        r.comprobacion = "";
    EXPECT_EQ(classificationDocumentLines(buildClassification("12", s, "Federacion", '.')).size(), 17u);
}

} // namespace
} // namespace pendolia

/*
 * Checks the Group D text listing, byte for byte. `writeTextList` runs against a temporary data
 * folder, and `PathResolver` maps "C:\\listas\\" to drives/c/listas under it. The file it writes
 * is compared with text built by `crlf`. The header lines, the heading columns and the centred
 * title are checked on `textListLines` alone, and the file name on `textListFileName`.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/paths.hpp"
#include "common/text_file.hpp"
#include "groupd/text_list.hpp"
#include "support/test_support.hpp"

namespace pendolia::groupd {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

// Puts CR LF after every line, the last one included, so the expected file ends with "\r\n".
std::string crlf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

// The second row overflows its columns and is cut: the name to 30 characters, "CLUBLONG" to "CLUB"
// and "12345" to "1234". The first row's "123,4567" prints as "123,45".
const std::vector<TextListRow> kRows = {
    {"1", "07-1234", "1234", "José Muñoz Peña", "PEÑA", "1550", "6", "123,4567"},
    {"2", "06-98765", "56", "Un propietario de nombre muy largo", "CLUBLONG", "12345", "12", "98,7"},
};

// Blank line as wide as the page rule of 95 dashes.
const std::string kBlank95(95, ' ');

// The whole file, byte for byte: Windows-1252 letters, CR LF, every width and run.
TEST(TextList, FileBytesOfCategoryA)
{
    TempDir data;
    fs::create_directories(data / "drives" / "c" / "listas");
    const PathResolver resolver(data.path());

    const WrittenFile written = writeTextList(resolver, "C:\\listas\\", 'A', kRows);

    // The hex escapes are split ("\xF1" "a") because a following letter a would otherwise extend
    // the hex escape.
    const std::string expected = crlf({
        kBlank95,
        kBlank95,
        std::string(26, ' ') + "Listado de Palomas del Grupo D  Categoria A",
        std::string(95, '-'),
        kBlank95,
        kBlank95,
        " Orden     Anilla      Licencia     Socio                        Club    KM     Conc     Coef ",
        "  1       07-1234        1234   Jos\xE9 Mu\xF1oz Pe\xF1" "a                  PE\xD1" "A   1550     6      123,45",
        "  2       06-98765       56     Un propietario de nombre muy l   CLUB   1234     12     98,7  ",
    });
    EXPECT_EQ(readFile(data / "drives" / "c" / "listas" / "sport DCategoria A.txt"), expected);
    EXPECT_EQ(written.fileName, "sport DCategoria A.txt");
    EXPECT_EQ(written.pathText, "C:\\listas\\sport DCategoria A.txt");
    EXPECT_EQ(written.message, "EL Archivo " + (data / "drives" / "c" / "listas" / "sport DCategoria A.txt").string() +
                                   " ha sido Grabado");
}

TEST(TextList, HeadingWordsStartAtTheirColumns)
{
    // With no rows only the seven header lines come back, and the heading is the last of them.
    const auto lines = textListLines('B', {});
    ASSERT_EQ(lines.size(), 7u);
    const std::string& heading = lines[6];
    EXPECT_EQ(heading.size(), 94u);
    const std::pair<const char*, std::size_t> words[] = {{"Orden", 2},  {"Anilla", 12}, {"Licencia", 24},
                                                         {"Socio", 37}, {"Club", 66},   {"KM", 74},
                                                         {"Conc", 81},  {"Coef", 90}};
    // `find` counts from 0 and the columns from 1, hence the +1.
    for (const auto& [word, column] : words)
        EXPECT_EQ(heading.find(word) + 1, column) << word;
}

TEST(TextList, TitleIsCentredHalvesToEven)
{
    // Every category name has 11 characters: (95 - 43) / 2 = 26 blanks.
    for (char c : {'A', 'B', 'C', 'D', 'E'}) {
        const auto lines = textListLines(c, {});
        EXPECT_EQ(lines[2], std::string(26, ' ') + "Listado de Palomas del Grupo D  Categoria " + c);
    }
    // A lower-case letter is upper-cased in the file name, while 'F' is rejected outright.
    EXPECT_EQ(textListFileName('e'), "sport DCategoria E.txt");
    EXPECT_THROW(textListLines('F', {}), std::invalid_argument);
}

} // namespace
} // namespace pendolia::groupd

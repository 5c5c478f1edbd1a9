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

std::string crlf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

const std::vector<TextListRow> kRows = {
    {"1", "07-1234", "1234", "José Muñoz Peña", "PEÑA", "1550", "6", "123,4567"},
    {"2", "06-98765", "56", "Un propietario de nombre muy largo", "CLUBLONG", "12345", "12", "98,7"},
};

const std::string kBlank95(95, ' ');

// The whole file, byte for byte: Windows-1252 letters, CR LF, every width and run.
TEST(TextList, FileBytesOfCategoryA)
{
    TempDir data;
    fs::create_directories(data / "drives" / "c" / "listas");
    const PathResolver resolver(data.path());

    const WrittenFile written = writeTextList(resolver, "C:\\listas\\", 'A', kRows);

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
    EXPECT_EQ(written.message, "EL Archivo sport DCategoria A.txt ha sido Grabado");
}

TEST(TextList, HeadingWordsStartAtTheirColumns)
{
    const auto lines = textListLines('B', {});
    ASSERT_EQ(lines.size(), 7u);
    const std::string& heading = lines[6];
    EXPECT_EQ(heading.size(), 94u);
    const std::pair<const char*, std::size_t> words[] = {{"Orden", 2},  {"Anilla", 12}, {"Licencia", 24},
                                                         {"Socio", 37}, {"Club", 66},   {"KM", 74},
                                                         {"Conc", 81},  {"Coef", 90}};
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
    EXPECT_EQ(textListFileName('e'), "sport DCategoria E.txt");
    EXPECT_THROW(textListLines('F', {}), std::invalid_argument);
}

struct DestinationCase {
    const char* typed;
    std::vector<std::string> existing; // folders under the data folder made before writing
    const char* pathText;
    const char* file;                  // where the file lands, under the data folder
};

// The folder box: empty and "A:\" mean the diskette drive; a missing folder is made (one level);
// the file name follows the folder text with nothing in between.
TEST(TextList, DestinationRules)
{
    const DestinationCase cases[] = {
        {"", {"drives/a"}, "A:sport DCategoria B.txt", "drives/a/sport DCategoria B.txt"},
        {"A:\\", {"drives/a"}, "A:sport DCategoria B.txt", "drives/a/sport DCategoria B.txt"},
        {"C:\\Listas\\", {"drives/c"}, "C:\\Listas\\sport DCategoria B.txt", "drives/c/Listas/sport DCategoria B.txt"},
        {"C:\\Listas", {"drives/c"}, "C:\\Listassport DCategoria B.txt", "drives/c/Listassport DCategoria B.txt"},
        {"C:\\Listas\\", {"drives/c/Listas"}, "C:\\Listas\\sport DCategoria B.txt", "drives/c/Listas/sport DCategoria B.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDir data;
        for (const auto& folder : c.existing)
            fs::create_directories(data / folder);
        const PathResolver resolver(data.path());
        const WrittenFile written = writeTextList(resolver, c.typed, 'B', kRows);
        EXPECT_EQ(written.pathText, c.pathText);
        EXPECT_EQ(written.file, data / c.file);
        EXPECT_TRUE(fs::is_regular_file(data / c.file));
        EXPECT_EQ(written.message, "EL Archivo sport DCategoria B.txt ha sido Grabado");
    }
}

TEST(TextList, WritingAgainReplacesTheFile)
{
    TempDir data;
    fs::create_directories(data / "drives" / "a");
    const PathResolver resolver(data.path());
    writeTextList(resolver, "", 'C', kRows);
    const auto file = data / "drives" / "a" / "sport DCategoria C.txt";
    const std::size_t before = readFile(file).size();
    writeTextList(resolver, "", 'C', {kRows[0]});
    const std::string after = readFile(file);
    EXPECT_EQ(after.size(), before - 96); // one row of 94 characters and its CR LF fewer
    EXPECT_EQ(after.find("06-98765"), std::string::npos);
}

TEST(TextList, DestinationThatCannotBeUsedIsNamedAndNothingIsWritten)
{
    TempDir data;
    const PathResolver resolver(data.path());
    // Drive A without its folder: a drive without medium.
    try {
        writeTextList(resolver, "", 'A', kRows);
        FAIL() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("A:"), std::string::npos) << e.what();
    }
    // Two missing levels: only one is ever made.
    fs::create_directories(data / "drives" / "c");
    try {
        writeTextList(resolver, "C:\\Uno\\Dos\\", 'A', kRows);
        FAIL() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("C:\\Uno\\Dos\\"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(data / "drives" / "c" / "Uno"));
    // A file where the folder should be.
    test::writeFile(data / "drives" / "c" / "Tapon", "x");
    EXPECT_THROW(writeTextList(resolver, "C:\\Tapon\\", 'A', kRows), FileWriteError);
    EXPECT_EQ(readFile(data / "drives" / "c" / "Tapon"), "x");
}

} // namespace
} // namespace pendolia::groupd

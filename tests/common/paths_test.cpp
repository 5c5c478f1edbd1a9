#include "common/paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace pendolia {
namespace {

TEST(SeasonCode, ThirdAndFourthCharacters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2007", "07"}, {"207", "7"}, {"07", ""}, {"7", ""}, {"", ""}, {"20071", "07"}, {"2006 ", "06"},
    };
    for (const auto& [season, code] : cases) {
        SCOPED_TRACE(season);
        EXPECT_EQ(seasonCode(season), code);
    }
}

TEST(RaceDatabasePath, FolderTextJoinedWithNothingBetween)
{
    EXPECT_EQ(raceDatabasePath("C:\\Datos\\", seasonCode("2007")), "C:\\Datos\\pal07.mdb");
    EXPECT_EQ(raceDatabasePath("C:\\Datos", seasonCode("2007")), "C:\\Datospal07.mdb");
    EXPECT_EQ(raceDatabasePath("C:\\Archivos de Programa\\Zurita\\Datos\\", "06"),
              "C:\\Archivos de Programa\\Zurita\\Datos\\pal06.mdb");
    EXPECT_EQ(raceDatabasePath("D:\\", seasonCode("207")), "D:\\pal7.mdb");
}

TEST(RaceFolderText, RutaAsStoredElseTheProgramFolderWithoutSeparator)
{
    EXPECT_EQ(raceFolderText(std::string("C:\\Datos\\"), "/srv/pendolia"), "C:\\Datos\\");
    EXPECT_EQ(raceFolderText(std::string("C:\\Datos"), "/srv/pendolia"), "C:\\Datos");
    EXPECT_EQ(raceFolderText(std::nullopt, "C:\\Prog"), "C:\\Prog");
    EXPECT_EQ(raceDatabasePath(raceFolderText(std::string(), "C:\\Prog\\"), "07"), "C:\\Progpal07.mdb");
    EXPECT_EQ(raceFolderText(std::nullopt, "/srv/pendolia/"), "/srv/pendolia");
}

class PathResolverTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path data() const { return dir / "data"; }
};

TEST_F(PathResolverTest, DriveLettersGoThroughTheDriveMap)
{
    fs::create_directories(dir / "media" / "usb");
    PathResolver r(data(), {{'a', (dir / "media" / "usb").string()}});
    EXPECT_EQ(r.driveFolder('A'), dir / "media" / "usb");
    EXPECT_EQ(r.driveFolder('a'), dir / "media" / "usb");
    EXPECT_EQ(r.resolve("A:"), dir / "media" / "usb");
    EXPECT_EQ(r.resolve("a:\\"), dir / "media" / "usb");
    EXPECT_EQ(r.resolve("A:sport DCategoria A.txt"), dir / "media" / "usb" / "sport DCategoria A.txt");
    EXPECT_EQ(r.resolve("A:\\Listas\\sport DCategoria B.txt"),
              dir / "media" / "usb" / "Listas" / "sport DCategoria B.txt");
}

TEST_F(PathResolverTest, AnUnmappedLetterUsesTheDrivesFolderOfTheData)
{
    PathResolver r(data());
    EXPECT_EQ(r.driveFolder('C'), data() / "drives" / "c");
    EXPECT_EQ(r.resolve("C:\\Datos\\pal07.mdb"), data() / "drives" / "c" / "Datos" / "pal07.mdb");
    EXPECT_EQ(r.resolve("C:\\Datospal07.mdb"), data() / "drives" / "c" / "Datospal07.mdb");
    EXPECT_EQ(r.resolve("C:\\\\Datos\\\\"), data() / "drives" / "c" / "Datos");
}

TEST_F(PathResolverTest, NamesMatchWithoutRegardToCaseWhenTheExactNameIsMissing)
{
    const fs::path c = data() / "drives" / "c";
    fs::create_directories(c / "DATOS" / "Año 2007");
    test::writeFile(c / "DATOS" / "Año 2007" / "PAL07.MDB", "x");
    fs::create_directories(c / "Listas");
    fs::create_directories(c / "listas");
    PathResolver r(data());
    EXPECT_EQ(r.resolve("C:\\Datos\\AÑO 2007\\pal07.mdb"), c / "DATOS" / "Año 2007" / "PAL07.MDB");
    // The exact name wins over a name that differs in case.
    EXPECT_EQ(r.resolve("C:\\listas"), c / "listas");
    EXPECT_EQ(r.resolve("C:\\Listas"), c / "Listas");
    // A name found nowhere is kept as typed, below the part that was found.
    EXPECT_EQ(r.resolve("C:\\datos\\Nuevo\\sport DCategoria A.txt"), c / "DATOS" / "Nuevo" / "sport DCategoria A.txt");
}

TEST_F(PathResolverTest, ATextWithoutDriveLetterIsAnOrdinaryPathAndARelativeOneStartsAtTheData)
{
    PathResolver r(data(), {{'C', "/srv/c"}, {'D', "unidades/d"}});
    EXPECT_EQ(r.resolve("/srv/datos/pal07.mdb"), fs::path("/srv/datos/pal07.mdb"));
    EXPECT_EQ(r.resolve("listas\\sport DCategoria A.txt"), data() / "listas" / "sport DCategoria A.txt");
    EXPECT_EQ(r.resolve("1:\\x"), data() / "1:" / "x");
    EXPECT_EQ(r.resolve(""), data());
    // A relative folder of the drive map too.
    EXPECT_EQ(r.resolve("D:\\pal07.mdb"), data() / "unidades" / "d" / "pal07.mdb");
}

// The folder rule: a folder text that names an existing folder and lacks its trailing separator
// is taken as that folder; everything else is joined as typed.
TEST_F(PathResolverTest, AFolderTextNamingAnExistingFolderGetsItsSeparator)
{
    fs::create_directories(data() / "drives" / "c" / "Datos");
    fs::create_directories(data() / "listas");
    fs::create_directories(dir / "srv" / "listas");
    test::writeFile(data() / "drives" / "c" / "archivo", "x");
    const std::string srv = (dir / "srv" / "listas").string();
    PathResolver r(data());
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Datos", "C:\\Datos\\"},   // an existing folder
        {"c:\\datos", "c:\\datos\\"},   // found without regard to case
        {"C:\\Datos\\", "C:\\Datos\\"}, // already with its separator
        {"C:\\Nada", "C:\\Nada"},       // no such folder: joined as typed
        {"C:\\archivo", "C:\\archivo"}, // a file, not a folder
        {"C:", "C:"},                   // a drive alone names its current folder
        {srv, srv + "/"},               // a path of this system keeps its own separator
        {srv + "/", srv + "/"},
        {"listas", "listas\\"}, // relative: from the data folder
        {"", ""},
    };
    for (const auto& [text, folder] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(r.folderText(text), folder);
    }
    EXPECT_EQ(raceDatabasePath(r.folderText("C:\\Datos"), "07"), "C:\\Datos\\pal07.mdb");
    EXPECT_EQ(r.resolve(raceDatabasePath(r.folderText(srv), "07")), dir / "srv" / "listas" / "pal07.mdb");
}

} // namespace
} // namespace pendolia

/*
 * Checks the config command end to end through runCli: set writes fields of one settings record
 * into the data folder, show prints it as text or JSON, and import replaces it from a Jet file.
 * Each test starts from an empty TempDir, writes with set or import, and reads back with showJson,
 * so it sees only what its own commands stored. Several tests check that a command refused for one
 * assignment stores none of them. Others check that a Pendolia.mdb found at first start is taken
 * over, and that later values are not overwritten by it.
 */
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

#include "config/conditions.hpp"
#include "demo/jet_writer.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::runCli;
using pendolia::test::TempDir;

namespace {

// Parses show --json for the folder. Fields never written come back as null, so callers test
// is_null rather than absence.
nlohmann::json showJson(const TempDir& dir)
{
    auto r = runCli({"--json", "--data-dir", dir.path().string(), "config", "show"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out);
}

} // namespace

TEST(ConfigCommand, SetThenShowGivesTheValues)
{
    TempDir dir;
    auto set = runCli({"--data-dir", dir.path().string(), "config", "set", "km1=1500", "ruta=C:\\Datos\\"});
    ASSERT_EQ(set.exitCode, 0) << set.err;

    const auto shown = showJson(dir);
    EXPECT_EQ(shown.at("km1"), 1500);
    EXPECT_EQ(shown.at("ruta"), "C:\\Datos\\");
    // Every field is there; those never written are null.
    for (const auto& f : conditionFields())
        EXPECT_TRUE(shown.contains(f.name)) << f.name;
    EXPECT_TRUE(shown.at("km").is_null());
    EXPECT_TRUE(shown.at("año1").is_null());
    // rutad was never set yet has a value, unlike km and año1, so it has its own default.
    EXPECT_EQ(shown.at("rutad"), "C:\\Archivos de Programa\\Zurita\\Datos\\");

    // The text form: one "field = value" line per field.
    auto text = runCli({"--data-dir", dir.path().string(), "config", "show"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("\nkm1 = 1500\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nruta = C:\\Datos\\\n"), std::string::npos) << text.out;
    // rfind at position 0 tests that the text starts with the km line.
    EXPECT_EQ(text.out.rfind("km = null\n", 0), 0u) << text.out;
}

// Values are checked by the kind of their field; numbers take a decimal comma or point.
TEST(ConfigCommand, ValuesAreStoredByFieldKind)
{
    TempDir dir;
    const std::string d = dir.path().string();
    // Field names are matched without regard to case, including Ñ in AÑO1. ciento uses a decimal
    // comma, categoria4 keeps its blanks, and unidad.c is a drive entry that show returns with an
    // upper-case letter.
    auto r = runCli({"--data-dir", d, "config", "set", "Palomas1=12", "AÑO1=2006", "km=", "ciento=7,5", "km2=3.25",
                     "categoria4=  4 ", "rutad=D:\\Zurita\\", "unidad.c=/srv/datos", "presidente=Doña Inés"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto shown = showJson(dir);
    EXPECT_EQ(shown.at("palomas1"), 12);
    EXPECT_EQ(shown.at("año1"), 2006);
    EXPECT_EQ(shown.at("km"), 0); // an empty box stores 0
    EXPECT_EQ(shown.at("ciento"), 7.5);
    EXPECT_EQ(shown.at("km2"), 3.25);
    EXPECT_EQ(shown.at("categoria4"), "  4 ");
    EXPECT_EQ(shown.at("rutad"), "D:\\Zurita\\");
    EXPECT_EQ(shown.at("unidad.C"), "/srv/datos"); // no such folder here: as typed
    EXPECT_EQ(shown.at("presidente"), "Doña Inés");

    // An empty drive folder takes the entry away again.
    ASSERT_EQ(runCli({"--data-dir", d, "config", "set", "unidad.C="}).exitCode, 0);
    // An empty drive folder removes the key from show, unlike an empty number, which stores 0.
    EXPECT_FALSE(showJson(dir).contains("unidad.C"));
}

// A refused value is named with its rule, and nothing of the command is written.
TEST(ConfigCommand, ARefusedValueIsNamedAndNothingOfTheCommandIsWritten)
{
    TempDir dir;
    const std::string d = dir.path().string();
    // These values are the baseline that every refused command below tries and fails to overwrite.
    ASSERT_EQ(runCli({"--data-dir", d, "config", "set", "km2=7", "presidente=P"}).exitCode, 0);
    struct Case {
        std::string assignment;
        std::string message;
    };
    // Each rule has its own message: 1e308 is refused as a number, a percentage must lie in
    // 0..100, counts cannot be negative, a year needs four digits in 1950..2099, and domicilio is
    // limited to 83 characters.
    const Case cases[] = {
        {"km1=abc", "km1: «abc» no es un número"},
        {"palomas1=12abc", "palomas1: «12abc» no es un número"},
        {"dist611=1e308", "dist611: «1e308» no es un número"},
        {"ciento1=101", "ciento1: «101» no es un porcentaje entre 0 y 100"},
        {"socio6=-2", "socio6: «-2» no puede ser negativo"},
        {"año1=19x9", "año1: «19x9» no es un año de cuatro cifras entre 1950 y 2099"},
        {"año2=1800", "año2: «1800» no es un año"},
        {"domicilio=" + std::string(90, 'd'), "domicilio: el texto tiene 90 caracteres y la línea del certificado admite 83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // The good values before the refused one are not written either.
        auto r = runCli({"--data-dir", d, "config", "set", "km2=9", "presidente=Q", c.assignment});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("no se ha grabado nada"), std::string::npos) << r.err;
    }
    // After all cases the baseline is intact, and km1, whose value was refused in the first case,
    // was never written.
    const auto shown = showJson(dir);
    EXPECT_EQ(shown.at("km2"), 7);
    EXPECT_EQ(shown.at("presidente"), "P");
    EXPECT_TRUE(shown.at("km1").is_null());
}

// A folder setting that names an existing folder without its separator is stored with it, and
// the command says so.
TEST(ConfigCommand, AnExistingFolderIsStoredWithItsSeparator)
{
    TempDir dir;
    const std::string d = dir.path().string();
    std::filesystem::create_directories(dir / "carreras");
    // The test expects C:\Datos to be looked up as drives/c/Datos under the data folder. That path
    // therefore names an existing folder and gains a backslash, while rutad, a plain folder, gains
    // a slash.
    std::filesystem::create_directories(dir / "drives" / "c" / "Datos");
    const std::string folder = (dir / "carreras").string();
    auto r = runCli({"--data-dir", d, "config", "set", "rutad=" + folder, "ruta=C:\\Datos"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The notice goes to stdout and the exit code is 0, because adding the separator is not an
    // error.
    EXPECT_NE(r.out.find("rutad: «" + folder + "» es una carpeta; se guarda como «" + folder + "/»"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("ruta: «C:\\Datos» es una carpeta; se guarda como «C:\\Datos\\»"), std::string::npos) << r.out;
    const auto shown = showJson(dir);
    EXPECT_EQ(shown.at("rutad"), folder + "/");
    EXPECT_EQ(shown.at("ruta"), "C:\\Datos\\");
}

TEST(ConfigCommand, AnUnknownFieldWritesNothing)
{
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(runCli({"--data-dir", d, "config", "set", "km1=10"}).exitCode, 0);

    struct Case {
        std::vector<std::string> assignments;
        int exitCode;
    };
    // In every case km1=1500 is valid, so the stored 10 found afterwards shows nothing was
    // written. unidad. with no letter and unidad.CD with two letters are refused like an unknown
    // name.
    const Case cases[] = {
        {{"km1=1500", "kilometros=3"}, 1},
        {{"km1=1500", "unidad.=x"}, 1},
        {{"km1=1500", "unidad.CD=x"}, 1},
        {{"km1=1500", "federacion=X", "km5=1"}, 1},
        {{"km1=1500", "ruta"}, 2}, // no "=": wrong usage
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--data-dir", d, "config", "set"};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        auto r = runCli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.assignments.back() << ": " << r.err;
        // Both kinds of failure, exit 1 and exit 2, must explain themselves on stderr.
        EXPECT_FALSE(r.err.empty());
    }
    const auto shown = showJson(dir);
    EXPECT_EQ(shown.at("km1"), 10);
    // federacion=X was in a refused command, so federacion still holds the default of a fresh
    // ExtraSettings.
    EXPECT_EQ(shown.at("federacion"), ExtraSettings{}.federacion);
}

TEST(ConfigCommand, FormulasAreListedSetAndGivenBack)
{
    TempDir dir;
    const std::string d = dir.path().string();
    // Unset: the usual formula of each category.
    const std::map<std::string, std::string> usual{{"formula.A", "puntos"},      {"formula.B", "puntos"},
                                                   {"formula.C", "coeficiente"}, {"formula.D", "coeficiente"},
                                                   {"formula.E", "coeficiente"}};
    auto shown = showJson(dir);
    for (const auto& [key, value] : usual)
        EXPECT_EQ(shown.at(key), value) << key;

    // Category keys are matched without regard to case, as FORMULA.a sets formula.A.
    auto set = runCli({"--data-dir", d, "config", "set", "formula.E=coeficiente-sin-tope", "FORMULA.a=coeficiente"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    shown = showJson(dir);
    EXPECT_EQ(shown.at("formula.E"), "coeficiente-sin-tope");
    EXPECT_EQ(shown.at("formula.A"), "coeficiente");
    // A category not named keeps its usual formula.
    EXPECT_EQ(shown.at("formula.B"), "puntos");
    auto text = runCli({"--data-dir", d, "config", "show"});
    EXPECT_NE(text.out.find("\nformula.E = coeficiente-sin-tope\n"), std::string::npos) << text.out;

    // An empty value gives the category its usual formula back.
    ASSERT_EQ(runCli({"--data-dir", d, "config", "set", "formula.A="}).exitCode, 0);
    EXPECT_EQ(showJson(dir).at("formula.A"), "puntos");
}

TEST(ConfigCommand, AFormulaTheCategoryDoesNotTakeIsRefusedAndNothingIsWritten)
{
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(runCli({"--data-dir", d, "config", "set", "km1=10", "formula.C=coeficiente-sin-tope"}).exitCode, 0);
    struct Case {
        std::string assignment;
        std::string named; // the message names the allowed values
    };
    // Values are case-sensitive, so Coeficiente is refused. D accepts only the two coefficient
    // formulas, and an unknown category F is named in the message.
    const Case cases[] = {
        {"formula.D=puntos", "valores admitidos: coeficiente, coeficiente-sin-tope"},
        {"formula.A=coef", "valores admitidos: puntos, coeficiente, coeficiente-sin-tope"},
        {"formula.C=Coeficiente", "valores admitidos: puntos, coeficiente, coeficiente-sin-tope"},
        {"formula.F=puntos", "formula.F"},
    };
    for (const Case& c : cases) {
        // km1=1500 and formula.B=coeficiente are valid, so after every case km1 is still 10 and
        // formula.B is still the usual puntos.
        auto r = runCli({"--data-dir", d, "config", "set", "km1=1500", "formula.B=coeficiente", c.assignment});
        EXPECT_EQ(r.exitCode, 1) << c.assignment;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    const auto shown = showJson(dir);
    EXPECT_EQ(shown.at("km1"), 10);
    EXPECT_EQ(shown.at("formula.B"), "puntos");
    // formula.C keeps what the first command set, so refused commands do not reset formulas
    // either.
    EXPECT_EQ(shown.at("formula.C"), "coeficiente-sin-tope");
    EXPECT_EQ(shown.at("formula.D"), "coeficiente");
}

TEST(ConfigCommand, ImportCopiesTheCategoriaRowOfAJetFile)
{
    TempDir dir;
    const auto mdb = dir / "viejo.mdb";
    // Writes a Jet3 file holding a one-row categoria table with two columns.
    writeJetDatabase(mdb, JetVersion::Jet3,
                     {{"categoria", {{"km1", JetType::Double}, {"ruta", JetType::Text, 50}}, {{1200.0, std::string("C:\\Pal\\")}}}});
    const std::string d = (dir / "datos").string();
    ASSERT_EQ(runCli({"--data-dir", d, "config", "set", "km2=5"}).exitCode, 0);

    auto r = runCli({"--data-dir", d, "config", "import", mdb.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shown = nlohmann::json::parse(runCli({"--json", "--data-dir", d, "config", "show"}).out);
    EXPECT_EQ(shown.at("km1"), 1200);
    EXPECT_EQ(shown.at("ruta"), "C:\\Pal\\");
    EXPECT_TRUE(shown.at("km2").is_null()); // the whole record is replaced

    // A missing file exits with 1 and names the path.
    auto missing = runCli({"--data-dir", d, "config", "import", (dir / "no.mdb").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no.mdb"), std::string::npos) << missing.err;
}

// First start beside an old Pendolia.mdb: its record is taken over; later starts keep Pendolia.db.
TEST(ConfigCommand, FirstStartImportsPendoliaMdb)
{
    TempDir dir;
    // A Jet4 Pendolia.mdb is in the data folder before any command runs, and the first show reads
    // its values.
    writeJetDatabase(dir / "Pendolia.mdb", JetVersion::Jet4,
                     {{"categoria", {{"año1", JetType::Integer}, {"km", JetType::Double}}, {{2006.0, 900.0}}}});
    auto shown = showJson(dir);
    EXPECT_EQ(shown.at("año1"), 2006);
    EXPECT_EQ(shown.at("km"), 900);

    // After set, show gives 1, not the 900 of Pendolia.mdb, so the file is not read again once the
    // settings are stored.
    ASSERT_EQ(runCli({"--data-dir", dir.path().string(), "config", "set", "km=1"}).exitCode, 0);
    EXPECT_EQ(showJson(dir).at("km"), 1);
}

// A damaged Pendolia.mdb does not keep the program from starting.
TEST(ConfigCommand, ADamagedPendoliaMdbStillStarts)
{
    TempDir dir;
    // The file is not a Jet database, yet show still exits 0 with an empty record.
    test::writeFile(dir / "Pendolia.mdb", "not a database");
    auto r = runCli({"--json", "--data-dir", dir.path().string(), "config", "show"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(nlohmann::json::parse(r.out).at("km").is_null());
    EXPECT_NE(r.err.find("Pendolia.mdb"), std::string::npos) << r.err; // says why
}

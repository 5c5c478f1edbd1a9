/*
 * Tests the settings store, a SQLite file that keeps one "categoria" row of conditions and an
 * "ajustes" key/value table of extra settings. The tests cover round trips, Null handling, adding
 * columns to an older file, and update() across two connections with rollback on a throw.
 * Read-only access and importing the conditions row from Jet files of both versions are also
 * tested. The helpers open the SQLite file directly, apart from the store, to read column types
 * and row counts or to write rows by hand. Each test works in its own temporary folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "data/settings_store.hpp"
#include "demo/jet_writer.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

// Every field with a value of its own, every third one left Null.
Conditions sampleConditions()
{
    // The counter i starts at 1 for the first field, so fields 3, 6, 9 and so on stay Null. Text
    // gets non-ASCII letters, and numbers get a fraction: field 2 becomes 200.5.
    Conditions c;
    int i = 0;
    for (const auto& f : conditionFields()) {
        ++i;
        if (i % 3 == 0)
            continue;
        // f.text and f.number are pointers to members of Conditions, so each field is assigned
        // through the field table rather than by name.
        if (f.isText)
            c.*(f.text) = "texto " + std::to_string(i) + " Ñandú";
        else
            c.*(f.number) = i * 100.25;
    }
    // ruta is set after the loop, so it has a value even if its position in the table is a
    // multiple of three.
    c.ruta = "C:\\Datos\\";
    return c;
}

std::map<std::string, std::string> columnTypes(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info('categoria')", -1, &st, nullptr);
    std::map<std::string, std::string> types;
    while (sqlite3_step(st) == SQLITE_ROW)
        types[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return types;
}

// Counts the rows of categoria directly in the file, to check that the store keeps a single
// record.
int rowCount(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM categoria", -1, &st, nullptr);
    sqlite3_step(st);
    int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

} // namespace

TEST(SettingsStore, ANewDatabaseHasEveryFieldAndNoRecord)
{
    TempDir dir;
    SettingsStore store(dir / "Pendolia.db");
    EXPECT_FALSE(store.loadConditions().has_value());
    EXPECT_EQ(store.loadExtra(), ExtraSettings{});

    const auto types = columnTypes(dir / "Pendolia.db");
    // The table has exactly one column per condition field, with none extra.
    ASSERT_EQ(types.size(), conditionFields().size());
    for (const auto& f : conditionFields())
        EXPECT_EQ(types.at(f.name), f.isText ? "TEXT" : "REAL") << f.name;
}

TEST(SettingsStore, EveryFieldRoundTripsWithNullKeptAndSurvivesReopening)
{
    TempDir dir;
    const Conditions saved = sampleConditions();
    {
        SettingsStore store(dir / "Pendolia.db");
        store.saveConditions(saved);
        EXPECT_EQ(store.loadConditions(), saved);
    }
    SettingsStore reopened(dir / "Pendolia.db");
    const auto loaded = reopened.loadConditions();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, saved);
    EXPECT_FALSE(loaded->concurso.has_value()); // third field: Null stays Null, not 0
}

TEST(SettingsStore, SavingAgainChangesTheOneRecord)
{
    TempDir dir;
    SettingsStore store(dir / "Pendolia.db");
    Conditions c = sampleConditions();
    store.saveConditions(c);
    c.km1 = 1500;
    // Resetting ruta checks that a second save writes Null over the old text instead of keeping
    // it.
    c.ruta.reset();
    store.saveConditions(c);
    EXPECT_EQ(store.loadConditions(), c);
    // The second save replaced the row rather than adding another one.
    EXPECT_EQ(rowCount(dir / "Pendolia.db"), 1);
}

TEST(SettingsStore, ExtraSettingsRoundTripAndKeepTheirDefaultsUntilSet)
{
    TempDir dir;
    ExtraSettings extra;
    extra.rutad = "D:\\Zurita\\";
    extra.presidente = "Doña Inés";
    // Drive letters map to host folders, and the map round-trips along with the plain text
    // settings.
    extra.unidades = {{'A', "/media/usb"}, {'C', "/srv/datos"}};
    {
        SettingsStore store(dir / "Pendolia.db");
        store.saveExtra(extra);
    }
    SettingsStore reopened(dir / "Pendolia.db");
    EXPECT_EQ(reopened.loadExtra(), extra);
    // federacion was never set, so it loads as the default from ExtraSettings.
    EXPECT_EQ(reopened.loadExtra().federacion, ExtraSettings{}.federacion);

    extra.unidades.erase('A');
    // Saving with no conditions writes only the extras. A drive letter dropped from the map is
    // removed from storage, and no conditions record is created.
    reopened.save(std::nullopt, extra);
    EXPECT_EQ(reopened.loadExtra().unidades.count('A'), 0u);
    EXPECT_FALSE(reopened.loadConditions().has_value());
}

TEST(SettingsStore, FormulasRoundTripAndAStoredValueACategoryDoesNotTakeIsLeftOut)
{
    TempDir dir;
    ExtraSettings extra;
    // Formulas are stored per category letter, and a new store has none.
    extra.formulas = {{'A', ScoringFormula::Coeficiente}, {'E', ScoringFormula::CoeficienteSinTope}};
    {
        SettingsStore store(dir / "Pendolia.db");
        EXPECT_TRUE(store.loadExtra().formulas.empty());
        store.saveExtra(extra);
        EXPECT_EQ(store.loadExtra().formulas, extra.formulas);
    }
    // Values written by hand: points for D and an unknown name for B are not formulas those
    // categories take, so they score by their usual formula.
    sqlite3* db = nullptr;
    sqlite3_open((dir / "Pendolia.db").c_str(), &db);
    // Writes rows by hand: points for D, an unknown name for B, and points in place of A's saved
    // value.
    sqlite3_exec(db,
                 "INSERT INTO ajustes VALUES ('formula.D', 'puntos'); INSERT INTO ajustes VALUES ('formula.B', 'x'); "
                 "UPDATE ajustes SET valor = 'puntos' WHERE clave = 'formula.A'",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    SettingsStore reopened(dir / "Pendolia.db");
    const auto loaded = reopened.loadExtra();
    // A keeps points and E keeps its value, while the D and B entries are dropped on load because
    // those categories do not take them.
    EXPECT_EQ(loaded.formulas, (std::map<char, ScoringFormula>{{'A', ScoringFormula::Puntos},
                                                                {'E', ScoringFormula::CoeficienteSinTope}}));
    // formulaInEffect falls back to each category's usual formula: Coeficiente for D and Puntos
    // for B.
    EXPECT_EQ(formulaInEffect(loaded, 'D'), ScoringFormula::Coeficiente);
    EXPECT_EQ(formulaInEffect(loaded, 'B'), ScoringFormula::Puntos);
}

TEST(SettingsStore, AnOlderDatabaseGetsTheMissingFields)
{
    TempDir dir;
    {
        sqlite3* db = nullptr;
        sqlite3_open((dir / "Pendolia.db").c_str(), &db);
        // Builds an older table with only two of the columns and one row.
        sqlite3_exec(db, "CREATE TABLE categoria (km REAL, ruta TEXT); INSERT INTO categoria VALUES (12, 'C:\\x\\')",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    SettingsStore store(dir / "Pendolia.db");
    auto c = store.loadConditions();
    ASSERT_TRUE(c.has_value());
    // The values the old table had survive the upgrade, and the added columns such as ano1 read as
    // Null.
    EXPECT_EQ(c->km, 12);
    EXPECT_EQ(c->ruta, "C:\\x\\");
    EXPECT_FALSE(c->ano1.has_value());
    Conditions all = sampleConditions();
    // After the upgrade, every field can be saved and read back.
    store.saveConditions(all);
    EXPECT_EQ(store.loadConditions(), all);
}

TEST(SettingsStore, AFileThatIsNoDatabaseIsAnErrorNamingIt)
{
    TempDir dir;
    // 4096 bytes of 'x' are not a SQLite file, so opening must fail with a StoreError whose
    // message contains the path.
    test::writeFile(dir / "Pendolia.db", std::string(4096, 'x'));
    try {
        SettingsStore store(dir / "Pendolia.db");
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "Pendolia.db").string()), std::string::npos) << e.what();
    }
}

// An update sees what another connection committed before it and keeps it; a change that throws
// writes nothing; an update that changes nothing writes nothing.
TEST(SettingsStore, AnUpdateKeepsOtherChangesAndAFailedOneWritesNothing)
{
    TempDir dir;
    SettingsStore first(dir / "Pendolia.db");
    // Two stores on one file show whether an update reads what the other connection committed.
    SettingsStore second(dir / "Pendolia.db");
    // update() hands the callback the settings stored now and writes back whatever the callback
    // leaves. The first call sees no conditions record.
    first.update([](StoredSettings& s) {
        EXPECT_FALSE(s.conditions);
        s.conditions = Conditions{};
        s.conditions->km1 = 10;
    });
    // The second connection sees the record the first one wrote, so km1 survives while km2 and
    // presidente are added.
    second.update([](StoredSettings& s) {
        ASSERT_TRUE(s.conditions);
        s.conditions->km2 = 20;
        s.extra.presidente = "P";
    });
    EXPECT_EQ(first.loadConditions()->km1, 10.0);
    EXPECT_EQ(first.loadConditions()->km2, 20.0);
    EXPECT_EQ(first.loadExtra().presidente, "P");

    // The callback changes both conditions and extras before throwing. Neither change is written,
    // and the exception reaches the caller.
    EXPECT_THROW(first.update([](StoredSettings& s) {
        s.conditions->km1 = 99;
        s.extra.presidente = "Q";
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(second.loadConditions()->km1, 10.0);
    EXPECT_EQ(second.loadExtra().presidente, "P");
    // The failed update left the one conditions row in place.
    EXPECT_EQ(rowCount(dir / "Pendolia.db"), 1);

    // Read-only access reads the same and cannot write.
    SettingsStore reader(dir / "Pendolia.db", StoreAccess::ReadOnly);
    EXPECT_EQ(reader.loadConditions()->km2, 20.0);
    // A read-only store refuses update() with a StoreError, and the stored value is unchanged.
    EXPECT_THROW(reader.update([](StoredSettings& s) { s.extra.presidente = "R"; }), StoreError);
    EXPECT_EQ(first.loadExtra().presidente, "P");
}

// Each test runs once per Jet version. The file path is only a name until a test writes the file.
class ImportJetTest : public ::testing::TestWithParam<JetVersion> {
protected:
    TempDir dir;
    std::filesystem::path file = dir / "Pendolia.mdb";
};

// Field names in any case, numbers of several column types, Null, fields the old table lacks.
TEST_P(ImportJetTest, ReadsTheCategoriaRow)
{
    // The column names differ in case, including Ñ/ñ, and the columns are of three number types.
    // ckm1 holds Null, and categoria holds an empty text.
    writeJetDatabase(file, GetParam(),
                     {{"Categoria",
                       {{"KM1", JetType::LongInteger},
                        {"Ciento1", JetType::Double},
                        {"palomas61", JetType::Integer},
                        {"AÑO1", JetType::Integer},
                        {"año2", JetType::Integer},
                        {"ckm1", JetType::Double},
                        {"Ruta", JetType::Text, 100},
                        {"categoria1", JetType::Text, 5},
                        {"categoria", JetType::Text, 5}},
                       {{1500.0, 12.5, 300.0, 2006.0, 2007.0, JetValue{}, std::string("C:\\Datos\\Año\\"),
                         std::string("1"), std::string("")}}}});
    const auto c = SettingsStore::importJet(file);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->km1, 1500);
    EXPECT_EQ(c->ciento1, 12.5);
    EXPECT_EQ(c->palomas61, 300);
    EXPECT_EQ(c->ano1, 2006);
    EXPECT_EQ(c->ano2, 2007);
    // A Null number in the Jet row stays unset instead of becoming 0.
    EXPECT_FALSE(c->ckm1.has_value());
    EXPECT_EQ(c->ruta, "C:\\Datos\\Año\\");
    EXPECT_EQ(c->categoria1, "1");
    // Empty text is kept as empty text, not turned into Null.
    EXPECT_EQ(c->categoria, "");
    EXPECT_FALSE(c->km.has_value()); // not in the old table
}

TEST_P(ImportJetTest, AnEmptyTableGivesNoRecord)
{
    writeJetDatabase(file, GetParam(), {{"categoria", {{"km", JetType::Double}}, {}}});
    // A categoria table with no rows gives no record rather than an error.
    EXPECT_FALSE(SettingsStore::importJet(file).has_value());
}

TEST_P(ImportJetTest, MissingFileOrTableIsAnErrorNamingTheFile)
{
    // The file has not been written yet, so the import fails on a missing file.
    try {
        SettingsStore::importJet(file);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    writeJetDatabase(file, GetParam(), {{"otra", {{"km", JetType::Double}}, {}}});
    try {
        SettingsStore::importJet(file);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        // When the file exists but lacks the table, the message names both the file and
        // "categoria".
        EXPECT_NE(std::string(e.what()).find("categoria"), std::string::npos) << e.what();
    }
}

// Runs the suite for Jet3 and Jet4 and names each instance after its version.
INSTANTIATE_TEST_SUITE_P(Versions, ImportJetTest, ::testing::Values(JetVersion::Jet3, JetVersion::Jet4),
                         [](const auto& info) { return info.param == JetVersion::Jet3 ? "Jet3" : "Jet4"; });

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/progress.hpp"
#include "data/work_store.hpp"
#include "support/test_support.hpp"
#include "support/unwritable.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

ScoringRow scoring(const std::string& ring, const std::string& race, double coef)
{
    ScoringRow r;
    r.anilla = ring;
    r.codigo = race;
    r.socio = 35;
    r.licencia = "L-" + ring;
    r.distancia = 412;
    r.coef = coef;
    r.paloma = 1200;
    r.fecha = DateTime{2007, 5, 12};
    r.puesto = 7;
    r.cnombre = "Peñafiel";
    return r;
}

TotalsRow totals(const std::string& ring, double concurso)
{
    return TotalsRow{ring, "L-" + ring, concurso, 1234, 98.7654};
}

BuildRecord recordOf(const std::string& category)
{
    BuildRecord r;
    r.group = 'D';
    r.category = category;
    r.season1 = "2006";
    r.season2 = "2007";
    r.file1 = "C:\\Datos\\pal06.mdb";
    r.file2 = "C:\\Datos\\pal07.mdb";
    r.conditions = {{"km", "1000"}, {"porcentaje", "20"}, {"desde", ""}};
    r.time = DateTime{2026, 12, 13, 5, 40, 12};
    return r;
}

} // namespace

TEST(WorkStore, RowsComeBackWholeAndInWriteOrder)
{
    TempDir dir;
    std::vector<ScoringRow> rows = {scoring("07-9", "C3", 50), scoring("07-1", "C1", 12.3456), scoring("07-5", "C2", 0)};
    rows[0].fecha = DateTime{2007, 6, 2, 7, 30, 5}; // a time of day is kept
    rows[1].sexo = "Macho";
    rows[1].quitado = "S";
    rows[1].tramo = 3;
    rows[1].temporada = 2;
    rows[2].socio.reset(); // Null stays Null
    rows[2].distancia.reset();
    rows[2].paloma.reset();
    rows[2].fecha.reset();
    rows[2].puesto.reset();
    const std::vector<TotalsRow> sums = {totals("07-9", 3), totals("07-1", 5)};
    {
        WorkStore store(dir / "grupod.db");
        store.replace(rows, sums);
        EXPECT_EQ(store.scoringRows(), rows);
        EXPECT_EQ(store.totalsRows(), sums);
    }
    WorkStore reopened(dir / "grupod.db");
    EXPECT_EQ(reopened.scoringRows(), rows);
    EXPECT_EQ(reopened.totalsRows(), sums);

    // Each value is stored as what it is: numbers as reals, counts as integers, texts as texts,
    // and Null for a missing value and for no "quitado" mark (other programs read the file).
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "grupod.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT typeof(anilla) || typeof(socio) || typeof(coef) || typeof(sexo) ||"
                                 " typeof(fecha) || typeof(puesto) || typeof(quitado) || typeof(tramo)"
                                 " FROM categoriaa ORDER BY rowid",
                                 -1, &s, nullptr),
              SQLITE_OK);
    std::vector<std::string> types;
    while (sqlite3_step(s) == SQLITE_ROW)
        types.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    EXPECT_EQ(types, (std::vector<std::string>{"textrealrealnulltextrealnullinteger",
                                               "textrealrealtexttextrealtextinteger",
                                               "textnullrealnullnullnullnullinteger"}));
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT typeof(anilla) || typeof(licencia) || typeof(concurso) || typeof(distancia) ||"
                                 " typeof(coef) FROM categoriaa1 ORDER BY rowid",
                                 -1, &s, nullptr),
              SQLITE_OK);
    types.clear();
    while (sqlite3_step(s) == SQLITE_ROW)
        types.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    EXPECT_EQ(types, (std::vector<std::string>{"texttextrealrealreal", "texttextrealrealreal"}));
}

TEST(WorkStore, ReplaceEmptiesBothTablesFirst)
{
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    store.replace({scoring("07-1", "C1", 1), scoring("07-2", "C1", 2)}, {totals("07-1", 1)});
    store.replace({scoring("07-3", "C9", 3)}, {});
    ASSERT_EQ(store.scoringRows().size(), 1u);
    EXPECT_EQ(store.scoringRows()[0].anilla, "07-3");
    EXPECT_TRUE(store.totalsRows().empty());
    store.replace({}, {});
    EXPECT_TRUE(store.scoringRows().empty());
}

// A build that fails or is stopped half-way leaves the tables exactly as the previous build left them.
TEST(WorkStore, AFailedReplaceLeavesThePreviousContents)
{
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    const std::vector<ScoringRow> before = {scoring("07-1", "C1", 1), scoring("07-2", "C1", 2)};
    const std::vector<TotalsRow> beforeTotals = {totals("07-1", 2)};
    store.replace(before, beforeTotals);

    const BuildRecord built = store.replace(before, beforeTotals, recordOf("A"));

    std::vector<ScoringRow> broken;
    for (int i = 0; i < 500; ++i)
        broken.push_back(scoring("08-" + std::to_string(i), "X", i));
    broken.back().quitado = "no"; // not a flag: the database refuses the row
    EXPECT_THROW(store.replace(broken, {totals("08-1", 9)}, recordOf("C")), StoreError);
    // Stopped by the operator while the rows are written (the listener stops at the first count).
    std::vector<ScoringRow> many;
    for (int i = 0; i < 40000; ++i)
        many.push_back(scoring("08-" + std::to_string(i), "X", i));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counts;
    {
        const ProgressListener stop([&](const ProgressStep& step) {
            if (step.stage == kWritingWorkTables && step.total > 0) {
                counts.emplace_back(step.done, step.total);
                if (counts.size() == 2)
                    throw WorkCancelled();
            }
        });
        EXPECT_THROW(store.replace(many, {totals("08-1", 9)}, recordOf("C")), WorkCancelled);
    }
    // The rows written by both threads, told at every 16384 of all the rows, however the two share
    // the work.
    EXPECT_EQ(counts, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{16384, 40001}, {32768, 40001}}));

    EXPECT_EQ(store.scoringRows(), before);
    EXPECT_EQ(store.totalsRows(), beforeTotals);
    EXPECT_EQ(store.buildRecord(), built); // the record of the build that made them, not of the failed ones
    EXPECT_EQ(store.scoringRowsOf("07-2").size(), 1u);

    // And the store still works afterwards.
    store.replace({scoring("09-1", "C1", 1)}, {});
    EXPECT_EQ(store.scoringRows().size(), 1u);
}

TEST(WorkStore, OnePigeonsRowsDisregardTrailingBlanksAndKeepWriteOrder)
{
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    store.replace({scoring("07-123", "C2", 1), scoring("07-1234", "C1", 2), scoring("07-123  ", "C1", 3),
                   scoring(" 07-123", "C1", 4), scoring("07-123", "C0", 5), scoring("07-12", "C1", 6),
                   scoring("o'Neil", "C1", 7)},
                  {});
    struct Case {
        std::string ring;
        std::vector<double> coefs;
    };
    const Case cases[] = {
        {"07-123", {1, 3, 5}},
        {"07-123 ", {1, 3, 5}},
        {" 07-123", {4}},
        {"07-12", {6}},
        {"o'Neil", {7}}, // a quote is an ordinary character
        {"07-999", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.ring + "]");
        std::vector<double> coefs;
        for (const auto& r : store.scoringRowsOf(c.ring))
            coefs.push_back(r.coef);
        EXPECT_EQ(coefs, c.coefs);
    }
}

// A file that is no database is set aside under a dated name, never deleted, and made anew; read
// only, it is an error naming it and stays where it is; where it cannot be set aside, likewise.
TEST(WorkStore, AFileThatIsNoDatabaseIsSetAsideAndMadeAnew)
{
    TempDir dir;
    const std::string garbage(4096, 'x');
    test::writeFile(dir / "grupod.db", garbage);
    try {
        WorkStore reader(dir / "grupod.db", StoreAccess::ReadOnly);
        reader.totalsRows();
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("grupod.db"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::readFile(dir / "grupod.db"), garbage);

    {
        WorkStore store(dir / "grupod.db");
        ASSERT_TRUE(store.setAside());
        EXPECT_EQ(store.setAside()->parent_path(), dir.path());
        EXPECT_EQ(store.setAside()->filename().string().rfind("grupod.db.dañada-", 0), 0u);
        EXPECT_EQ(test::readFile(*store.setAside()), garbage);
        store.replace({}, {TotalsRow{"06-1", "L", 1, 100, 1.5}});
    }
    WorkStore again(dir / "grupod.db");
    EXPECT_FALSE(again.setAside());
    EXPECT_EQ(again.totalsRows().size(), 1u);

    // A missing file, read only: empty tables and no build, and nothing is made.
    TempDir empty;
    WorkStore none(empty / "grupod.db", StoreAccess::ReadOnly);
    EXPECT_TRUE(none.totalsRows().empty());
    EXPECT_FALSE(none.buildRecord());
    EXPECT_FALSE(std::filesystem::exists(empty / "grupod.db"));
}

TEST(WorkStore, AFileThatIsNoDatabaseInAFolderThatCannotChangeIsAnErrorNamingIt)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "datos");
    test::writeFile(dir / "datos" / "grupod.db", std::string(4096, 'x'));
    MAKE_UNWRITABLE(locked, dir / "datos");
    try {
        WorkStore store(dir / "datos" / "grupod.db");
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("grupod.db"), std::string::npos) << e.what();
    }
}

TEST(WorkStore, TheBuildRecordComesBackWholeAndEveryWriteRenewsIt)
{
    TempDir dir;
    BuildRecord c;
    c.group = 'C';
    c.ring = "21-109071";
    c.sex = "Hembra";
    c.season1 = "2021";
    c.season2 = "0"; // the first season's file read again
    c.file2 = "C:\\Datos\\pal21.mdb";
    c.conditions = {{"socios", "10"}, {"km_machos_1", "678.7"}};
    c.time = DateTime{2026, 12, 13};
    BuildRecord stored;
    {
        WorkStore store(dir / "grupod.db");
        EXPECT_FALSE(store.buildRecord()); // a fresh work database: no build yet
        const BuildRecord a = store.replace({scoring("07-1", "C1", 1)}, {}, recordOf("A"));
        EXPECT_EQ(a.serial, 1);
        stored = store.replace({scoring("21-109071", "C1", 1)}, {totals("21-109071", 1)}, c);
        EXPECT_EQ(stored.serial, 2);
    }
    // Another opening of the file (another program) reads the same record.
    WorkStore again(dir / "grupod.db");
    const auto read = again.buildRecord();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, stored);
    EXPECT_FALSE(read->file1);
    EXPECT_EQ(read->condition("km_machos_1"), "678.7");
    EXPECT_FALSE(read->condition("km"));

    // Rows that no build made leave no record behind; the next build's serial still grows.
    again.replace({scoring("07-9", "C1", 1)}, {});
    EXPECT_FALSE(again.buildRecord());
    EXPECT_EQ(again.replace({}, {}, recordOf("B")).serial, 4);
}

// A work database written before the record existed holds only the two tables: it opens, keeps
// its rows, and counts as "no build yet" until the next build writes a record.
TEST(WorkStore, AnOlderWorkDatabaseWithoutTheRecordIsNoBuildYet)
{
    TempDir dir;
    const auto file = dir / "grupod.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const char* old =
            "CREATE TABLE categoriaa (anilla TEXT, codigo TEXT, socio REAL, licencia TEXT, distancia REAL, coef REAL,"
            " sexo TEXT, paloma REAL, fecha TEXT, puesto REAL, cnombre TEXT, quitado TEXT,"
            " tramo INTEGER NOT NULL DEFAULT 0, temporada INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE categoriaa1 (anilla TEXT, licencia TEXT, concurso REAL, distancia REAL, coef REAL);"
            "INSERT INTO categoriaa (anilla, codigo, coef) VALUES ('06-5', 'A1', 30);"
            "INSERT INTO categoriaa1 (anilla, licencia, concurso, distancia, coef) VALUES ('06-5', 'L5', 1, 500, 30);";
        ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    WorkStore store(file);
    EXPECT_FALSE(store.buildRecord());
    {
        // Opened where the record tables cannot be added (only read), the file is still "no build".
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "DROP TABLE elaboracion", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        EXPECT_FALSE(store.buildRecord());
        WorkStore reopened(file); // and the next opening for writing adds them again
    }
    ASSERT_EQ(store.totalsRows().size(), 1u);
    EXPECT_EQ(store.scoringRowsOf("06-5").size(), 1u);
    const BuildRecord written = store.replace({}, {}, recordOf("E"));
    EXPECT_EQ(store.buildRecord(), written);
}

// Big pages make a national build's write several times fewer page reads and writes; a work
// database made before them keeps its own pages and takes builds as before.
TEST(WorkStore, ANewWorkDatabaseHasBigPagesAnOlderOneKeepsItsOwn)
{
    auto pageSize = [](const std::filesystem::path& file) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
        const int size = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
        return size;
    };
    TempDir dir;
    {
        WorkStore fresh(dir / "nueva.db");
        fresh.replace({scoring("07-1", "C1", 1)}, {totals("07-1", 1)}, recordOf("A"));
    }
    EXPECT_EQ(pageSize(dir / "nueva.db"), 65536);

    const auto older = dir / "anterior.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(older.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA page_size=4096; CREATE TABLE otra (x)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    {
        WorkStore store(older);
        store.replace({scoring("07-2", "C1", 1)}, {totals("07-2", 1)}, recordOf("B"));
        EXPECT_EQ(store.totalsRows()[0].anilla, "07-2");
    }
    EXPECT_EQ(pageSize(older), 4096);
}

// The caller's work given to a write runs while it ends, and its failure is the write's.
TEST(WorkStore, TheCallersWorkBesideTheWriteRunsAndItsFailureComesBack)
{
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    bool ran = false;
    store.replace({scoring("07-1", "C1", 1)}, {totals("07-1", 1)}, recordOf("A"), [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_THROW(store.replace({scoring("07-2", "C1", 1)}, {totals("07-2", 1)}, recordOf("B"),
                               [] { throw std::runtime_error("sin memoria"); }),
                 std::runtime_error);
}

TEST(WorkStore, AReadScopeSeesOneStateWhileAnotherConnectionRebuilds)
{
    TempDir dir;
    WorkStore reader(dir / "grupod.db");
    WorkStore writer(dir / "grupod.db");
    const BuildRecord a = writer.replace({scoring("07-1", "C1", 1)}, {totals("07-1", 1)}, recordOf("A"));
    {
        const WorkStore::ReadScope together(reader);
        EXPECT_EQ(reader.buildRecord(), a);
        // Another program's build commits while this read goes on.
        writer.replace({scoring("07-2", "C1", 1)}, {totals("07-2", 1)}, recordOf("C"));
        ASSERT_EQ(reader.totalsRows().size(), 1u);
        EXPECT_EQ(reader.totalsRows()[0].anilla, "07-1"); // still the rows of build A
        EXPECT_EQ(reader.buildRecord(), a);
    }
    EXPECT_EQ(reader.buildRecord()->category, "C");
    EXPECT_EQ(reader.totalsRows()[0].anilla, "07-2");
}

TEST(WorkStore, EveryBuildReachesTheDatabaseFileItselfOnceTheStoreEnds)
{
    // The log of each build is folded into the database file beside the caller's work; a reader
    // that ignores the log (as a copy of the file alone would be read) must find the last build.
    TempDir dir;
    {
        WorkStore store(dir / "grupod.db");
        for (const char* ring : {"07-1", "07-2", "07-3"})
            store.replace({scoring(ring, "C1", 1), scoring(ring, "C2", 2)}, {totals(ring, 2)}, recordOf("A"));
        EXPECT_EQ(store.totalsRows()[0].anilla, "07-3");
    }
    const std::string uri = "file:" + (dir / "grupod.db").string() + "?immutable=1";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT anilla, (SELECT count(*) FROM categoriaa) FROM categoriaa1", -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "07-3");
    EXPECT_EQ(sqlite3_column_int(s, 1), 2);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST(WorkStore, ABigBuildWrittenOnTwoThreadsKeepsEveryRowAndItsOrder)
{
    // From some tens of thousands of rows, half of the scoring rows are written on a second
    // thread and appended after the first half: every field and the write order must survive,
    // and a row the database refuses in either half fails the whole build.
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    std::vector<ScoringRow> rows;
    for (int i = 0; i < 45001; ++i) {
        ScoringRow r = scoring("07-" + std::to_string(i * 7919 % 45001), "C" + std::to_string(i % 120), i % 97 * 0.25);
        if (i % 3 == 0)
            r.sexo = i % 2 ? "M" : "H";
        if (i % 11 == 0)
            r.fecha.reset();
        else if (i % 5 == 0)
            r.fecha = DateTime{2007, 4 + i % 6, 1 + i % 28, i % 24, i % 60, 0};
        if (i % 4 == 0)
            r.quitado = "S";
        r.tramo = i % 4;
        r.temporada = 1 + i % 2;
        rows.push_back(std::move(r));
    }
    const std::vector<TotalsRow> sums = {totals("07-1", 3), totals("07-2", 5)};
    const BuildRecord built = store.replace(rows, sums, recordOf("A"));
    EXPECT_EQ(store.scoringRows(), rows);
    EXPECT_EQ(store.totalsRows(), sums);
    EXPECT_EQ(store.scoringRowsOf(rows[40000].anilla), std::vector<ScoringRow>{rows[40000]});

    for (std::size_t refused : {std::size_t{100}, rows.size() - 2}) {
        SCOPED_TRACE(refused);
        std::vector<ScoringRow> broken = rows;
        broken[refused].quitado = "no";
        EXPECT_THROW(store.replace(broken, {totals("08-1", 9)}, recordOf("C")), StoreError);
        EXPECT_EQ(store.buildRecord(), built);
        EXPECT_EQ(store.totalsRows(), sums);
        EXPECT_EQ(store.scoringRows().size(), rows.size());
    }
    // Nothing of the failed builds is left attached: the next one writes as the first did.
    std::reverse(rows.begin(), rows.end());
    store.replace(rows, sums, recordOf("B"));
    EXPECT_EQ(store.scoringRows(), rows);
}

// A qualified table is written as it lies, its deleted rows passed over: what is stored is the
// remaining rows in their order, on one thread or two, whichever rows are left out (the first,
// those where the second thread's share begins, the last, all), and the progress counts the
// rows written.
TEST(WorkStore, RowsLeftOutWhereTheyLieAreNotWritten)
{
    TempDir dir;
    WorkStore store(dir / "grupod.db");
    struct Case {
        const char* name;
        std::size_t rows;
        std::function<bool(std::size_t)> leftOut;
    };
    const std::size_t big = 45001;
    const std::size_t split = big * 9 / 20; // where the second thread's share begins
    const Case cases[] = {
        {"a few rows, every third left out", 10, [](std::size_t i) { return i % 3 == 0; }},
        {"a few rows, all left out", 10, [](std::size_t) { return true; }},
        {"two threads, the first, the last and a run across the split left out", big,
         [&](std::size_t i) { return i == 0 || i + 1 == big || (i + 5 >= split && i < split + 5); }},
        {"two threads, the second share all left out", big, [&](std::size_t i) { return i >= split; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScoringRow> rows;
        std::vector<char> leftOut;
        std::vector<ScoringRow> kept;
        for (std::size_t i = 0; i < c.rows; ++i) {
            rows.push_back(scoring("07-" + std::to_string(i), "C" + std::to_string(i % 120), static_cast<double>(i)));
            leftOut.push_back(c.leftOut(i) ? 1 : 0);
            if (!leftOut.back())
                kept.push_back(rows.back());
        }
        std::uint64_t told = 0;
        const ProgressListener listen([&](const ProgressStep& step) {
            if (step.stage == kWritingWorkTables && step.total > 0)
                told = step.total;
        });
        store.replace(rows, leftOut, {totals("07-1", 3)}, recordOf("A"));
        EXPECT_EQ(store.scoringRows(), kept);
        EXPECT_EQ(store.totalsRows().size(), 1u);
        if (kept.size() + 1 >= 16384) {
            EXPECT_EQ(told, kept.size() + 1);
        }
    }
    // A mark for each row, or the write is refused before anything changes.
    const auto before = store.scoringRows();
    EXPECT_THROW(store.replace({scoring("08-1", "C1", 1)}, std::vector<char>{}, {}, recordOf("B")), StoreError);
    EXPECT_EQ(store.scoringRows(), before);
}

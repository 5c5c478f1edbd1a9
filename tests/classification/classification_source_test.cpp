/*
 * Exercises how a race's classification is found across season databases and loaded into a form.
 * TwoSeasons maps file paths to in-memory race tables and hands out an opener that records every
 * path it is asked for, so each test can check both which database answered and the order in which
 * files were opened. openClassification takes a race code, the candidate paths in search order, an
 * opener, a title and a decimal sign, and returns the form, the kept source and the path that held
 * the race. Later tests put a RaceSourceCache, checked against file stamps, between the search and
 * the opener, and check the helpers that list the paths to search for a build or for the seasons.
 */
#include "classification/classification_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "classification/classification_fixture.hpp"
#include "data/session.hpp"
#include "support/test_support.hpp"
#include "support/memory_race_database.hpp"

namespace pendolia {
namespace {

using test::race;
using test::raceWithRows;
using test::result;

// Two seasons: race "12" is in the first season's database only, race "30" in the second's.
struct TwoSeasons {
    // Keyed by path. Each value pairs the content served as result rows, members and clubs with
    // the race list the database reports. The race list can name more races than the content holds
    // rows for: pal07 also lists race 11.
    std::map<std::string, std::pair<RaceSource, std::vector<ConcursoRow>>> files;
    // Every path passed to the opener, in call order, including paths that throw. Tests count
    // entries here to tell a fresh read from one served by the cache.
    std::vector<std::string> opened;

    TwoSeasons()
    {
        RaceSource first = raceWithRows("12", 100, 3);
        first.rows.push_back(result("99", "07-9", 100000, 2000)); // a row of another race
        // pal07 lists race 11 next to race 12, but its content has no rows for race 11 until the
        // cache test adds one.
        files["C:\\Datos\\pal07.mdb"] = {first, {race("11", 10), *first.race}};
        RaceSource second = raceWithRows("30", 50, 2);
        files["C:\\Datos\\pal08.mdb"] = {second, {*second.race}};
    }

    RaceDbOpener opener()
    {
        // The lambda captures this, so the opener must not outlive the fixture; each test keeps
        // both in one scope.
        return [this](const std::string& path) -> std::unique_ptr<RaceDatabase> {
            opened.push_back(path);
            auto it = files.find(path);
            // The thrown text carries the path, so what openClassification finally reports can
            // name the file that could not be opened.
            if (it == files.end())
                throw RaceDbError("no existe la base de datos " + path);
            // A new database is filled from the map on every call, so a change made to files after
            // the opener was handed out shows on the next open.
            auto db = std::make_unique<test::MemoryRaceDatabase>(path);
            db->races = it->second.second;
            db->rows = it->second.first.rows;
            db->members = it->second.first.socios;
            db->clubList = it->second.first.clubs;
            return db;
        };
    }
};

TEST(ClassificationSource, FirstSeasonRaceFoundInTheOtherDatabase)
{
    TwoSeasons dbs;
    // pal08 comes first in the list and lacks race 12, so the search opens it, moves on and finds
    // the race in pal07.
    OpenedClassification c = openClassification("12", {"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}, dbs.opener(),
                                                "Federacion", '.');
    EXPECT_EQ(c.database, "C:\\Datos\\pal07.mdb");
    EXPECT_EQ(dbs.opened, (std::vector<std::string>{"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}));
    EXPECT_TRUE(c.form.outputsEnabled);
    EXPECT_FALSE(c.form.message.has_value());
    // With 100 pigeons the prize quota is 20, more than the 3 clocked rows, so all 3 are listed.
    EXPECT_EQ(c.form.rows.size(), 3u);
    // Only the race's own result rows are kept.
    EXPECT_EQ(c.source.rows.size(), 3u);
    EXPECT_EQ(c.form.header.palomas, "100");
}

TEST(ClassificationSource, FirstDatabaseThatHoldsTheRaceWins)
{
    TwoSeasons dbs;
    // Race 30 is in pal08, the first path, so the search stops there and pal07 is never opened.
    OpenedClassification c = openClassification("30", {"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}, dbs.opener(),
                                                "Federacion", '.');
    EXPECT_EQ(c.database, "C:\\Datos\\pal08.mdb");
    EXPECT_EQ(dbs.opened.size(), 1u);
}

TEST(ClassificationSource, RaceInNeitherDatabaseGivesAMessageAndAnEmptyForm)
{
    TwoSeasons dbs;
    // Race 77 is in neither file. Both open without error, so the result carries a message naming
    // the code and every path searched instead of throwing, with an empty form and an empty
    // database path.
    OpenedClassification c = openClassification("77", {"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}, dbs.opener(),
                                                "Federacion", '.');
    ASSERT_TRUE(c.form.message.has_value());
    EXPECT_NE(c.form.message->find("77"), std::string::npos);
    EXPECT_NE(c.form.message->find("C:\\Datos\\pal08.mdb"), std::string::npos);
    EXPECT_NE(c.form.message->find("C:\\Datos\\pal07.mdb"), std::string::npos);
    EXPECT_FALSE(c.form.outputsEnabled);
    EXPECT_TRUE(c.form.rows.empty());
    EXPECT_FALSE(c.form.header.filled);
    EXPECT_EQ(c.database, "");
}

TEST(ClassificationSource, UnreadableDatabase)
{
    TwoSeasons dbs;
    // The missing database is passed over when the other one holds the race...
    OpenedClassification c = openClassification("12", {"C:\\Datos\\pal09.mdb", "C:\\Datos\\pal07.mdb"}, dbs.opener(),
                                                "Federacion", '.');
    EXPECT_EQ(c.database, "C:\\Datos\\pal07.mdb");
    // ...and named when none does.
    try {
        // Here pal09 cannot be opened and pal07 lacks race 77, so the call throws RaceDbError
        // instead of returning the message form, and the error names the file that failed.
        openClassification("77", {"C:\\Datos\\pal09.mdb", "C:\\Datos\\pal07.mdb"}, dbs.opener(), "Federacion", '.');
        FAIL() << "expected RaceDbError";
    } catch (const RaceDbError& e) {
        EXPECT_NE(std::string(e.what()).find("pal09.mdb"), std::string::npos);
    }
}

TEST(ClassificationSource, RaceCodeStoredWithBlanks)
{
    TwoSeasons dbs;
    // Structured binding by reference edits the fixture's map itself, so the next open serves the
    // changed race list.
    auto& [content, races] = dbs.files["C:\\Datos\\pal08.mdb"];
    // A trailing blank on the stored code still matches the requested "30".
    races[0].cocodigo = "30 ";
    OpenedClassification c = openClassification("30", {"C:\\Datos\\pal08.mdb"}, dbs.opener(), "Federacion", '.');
    EXPECT_EQ(c.database, "C:\\Datos\\pal08.mdb");
    EXPECT_EQ(c.form.rows.size(), 2u);
}

// Races of one season opened one after the other through a cache: the first scan keeps the race
// asked for and those of the history, so the next one reads nothing from that file and gives the
// same rows as a fresh read; a file whose size or time has changed is read again.
TEST(ClassificationSource, ACacheScansASeasonOnceForTheRacesOfAHistory)
{
    const std::string pal07 = "C:\\Datos\\pal07.mdb", pal08 = "C:\\Datos\\pal08.mdb";
    TwoSeasons dbs;
    // Gives race 11 one result row in pal07, so there is something to keep and to compare with a
    // fresh read.
    dbs.files[pal07].first.rows.push_back(result("11", "07-8", 100000, 1500));
    // Only pal07 has a stamp. The stamp function returns nullopt for pal08, which is what makes
    // the cache read pal08 again on every request.
    std::map<std::string, FileStamp> stamps{{pal07, FileStamp{1000, {}}}};
    RaceSourceCache cache(dbs.opener(), [&](const std::string& path) -> std::optional<FileStamp> {
        const auto it = stamps.find(path);
        return it == stamps.end() ? std::nullopt : std::optional<FileStamp>(it->second);
    });
    const std::vector<std::string> history{"12", "11", "30"};
    const std::vector<std::string> databases{pal08, pal07};
    auto open = [&](const std::string& code) {
        return openClassification(
            code, databases,
            [&](const std::string& path, const std::string& race) { return cache.read(path, race, history); },
            "Federacion", '.');
    };
    auto opensOf = [&](const std::string& path) { return std::count(dbs.opened.begin(), dbs.opened.end(), path); };

    // Reference read through the uncached opener. Its opens are cleared next, so the counts below
    // start at zero.
    const OpenedClassification fresh = openClassification("11", databases, dbs.opener(), "Federacion", '.');
    ASSERT_EQ(fresh.source.rows.size(), 1u);
    dbs.opened.clear();

    // Race 12 opens pal08, which has no stamp and no race 12, and then pal07 once.
    EXPECT_EQ(open("12").source.rows.size(), 3u);
    EXPECT_EQ(opensOf(pal07), 1);
    // Race 11 is in the history, so the scan of pal07 for race 12 already kept it and the file is
    // not opened again.
    const OpenedClassification kept = open("11");
    EXPECT_EQ(opensOf(pal07), 1); // from memory
    EXPECT_EQ(kept.database, pal07);
    ASSERT_EQ(kept.source.rows.size(), fresh.source.rows.size());
    EXPECT_EQ(kept.source.rows[0].anilla, fresh.source.rows[0].anilla);
    EXPECT_EQ(kept.source.socios.size(), fresh.source.socios.size());
    EXPECT_EQ(kept.form.rows.size(), fresh.form.rows.size());
    EXPECT_EQ(kept.form.header.palomas, fresh.form.header.palomas);

    // The file changed: what was kept of it no longer holds.
    stamps[pal07].size = 2000;
    dbs.files[pal07].first.rows.push_back(result("11", "07-7", 100000, 1400));
    EXPECT_EQ(open("11").source.rows.size(), 2u);
    EXPECT_EQ(opensOf(pal07), 2);
    // A file without a stamp is never kept.
    EXPECT_EQ(open("30").database, pal08);
    EXPECT_EQ(open("30").database, pal08);
    // Five opens of pal08, one per call after the clear: 12, 11, 11 again, 30 and 30. Every search
    // starts at pal08, and pal08 is never kept.
    EXPECT_EQ(opensOf(pal08), 5);
}

TEST(ClassificationSource, DatabasesOfAHistoryAndOfTheCommandLine)
{
    // A history's race: the build's second season first, then its first; the same file once.
    BuildRecord build;
    build.file2 = "C:\\Datos\\pal08.mdb";
    build.file1 = "C:\\Datos\\pal07.mdb";
    // file2 comes before file1. file1 is dropped when it is empty or names the same file as file2,
    // and no build gives no paths.
    EXPECT_EQ(historyClassificationDatabases(build),
              (std::vector<std::string>{"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}));
    build.file1.reset();
    EXPECT_EQ(historyClassificationDatabases(build), (std::vector<std::string>{"C:\\Datos\\pal08.mdb"}));
    build.file1 = build.file2;
    EXPECT_EQ(historyClassificationDatabases(build), (std::vector<std::string>{"C:\\Datos\\pal08.mdb"}));
    EXPECT_TRUE(historyClassificationDatabases(std::nullopt).empty());

    // First season's file first, then the second's. No separator is added after the folder, and
    // 2007 and 07 both give pal07.mdb, so it is listed once.
    EXPECT_EQ(seasonClassificationDatabases("C:\\Datos\\", "2007", std::string("2008")),
              (std::vector<std::string>{"C:\\Datos\\pal07.mdb", "C:\\Datos\\pal08.mdb"}));
    EXPECT_EQ(seasonClassificationDatabases("C:\\Datos", "2008", std::nullopt),
              (std::vector<std::string>{"C:\\Datospal08.mdb"}));
    EXPECT_EQ(seasonClassificationDatabases("C:\\Datos\\", "07", std::string("2007")),
              (std::vector<std::string>{"C:\\Datos\\pal07.mdb"}));
}

} // namespace
} // namespace pendolia

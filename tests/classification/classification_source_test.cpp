#include "classification/classification_source.hpp"

#include <gtest/gtest.h>

#include <map>

#include "classification/classification_fixture.hpp"
#include "data/session.hpp"
#include "support/test_support.hpp"

namespace pendolia {
namespace {

using test::race;
using test::raceWithRows;
using test::result;

// A race database held in memory.
class MemoryRaceDb : public RaceDatabase {
public:
    MemoryRaceDb(std::string path, RaceSource content, std::vector<ConcursoRow> races)
        : RaceDatabase(std::move(path)), content_(std::move(content)), races_(std::move(races))
    {
    }
    std::vector<ConcursoRow> concurso(const std::vector<std::string>&) override { return races_; }
    std::vector<SocioRow> socios(const std::vector<std::string>&) override { return content_.socios; }
    std::vector<ClubRow> clubs(const std::vector<std::string>&) override { return content_.clubs; }
    void scanColdeta(ColdetaFields, const std::vector<std::string>&, const std::function<bool(const ColdetaRow&)>& keep,
                     const std::function<void(ColdetaRow&&)>& row) override
    {
        for (ColdetaRow r : content_.rows)
            if (!keep || keep(r))
                row(std::move(r));
    }

private:
    RaceSource content_;
    std::vector<ConcursoRow> races_;
};

// Two seasons: race "12" is in the first season's database only, race "30" in the second's.
struct TwoSeasons {
    std::map<std::string, std::pair<RaceSource, std::vector<ConcursoRow>>> files;
    std::vector<std::string> opened;

    TwoSeasons()
    {
        RaceSource first = raceWithRows("12", 100, 3);
        first.rows.push_back(result("99", "07-9", 100000, 2000)); // a row of another race
        files["C:\\Datos\\pal07.mdb"] = {first, {race("11", 10), *first.race}};
        RaceSource second = raceWithRows("30", 50, 2);
        files["C:\\Datos\\pal08.mdb"] = {second, {*second.race}};
    }

    RaceDbOpener opener()
    {
        return [this](const std::string& path) -> std::unique_ptr<RaceDatabase> {
            opened.push_back(path);
            auto it = files.find(path);
            if (it == files.end())
                throw RaceDbError("no existe la base de datos " + path);
            return std::make_unique<MemoryRaceDb>(path, it->second.first, it->second.second);
        };
    }
};

TEST(ClassificationSource, FirstSeasonRaceFoundInTheOtherDatabase)
{
    TwoSeasons dbs;
    OpenedClassification c = openClassification("12", {"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}, dbs.opener(),
                                                "Federacion", '.');
    EXPECT_EQ(c.database, "C:\\Datos\\pal07.mdb");
    EXPECT_EQ(dbs.opened, (std::vector<std::string>{"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}));
    EXPECT_TRUE(c.form.outputsEnabled);
    EXPECT_FALSE(c.form.message.has_value());
    EXPECT_EQ(c.form.rows.size(), 3u);
    // Only the race's own result rows are kept.
    EXPECT_EQ(c.source.rows.size(), 3u);
    EXPECT_EQ(c.form.header.palomas, "100");
}

TEST(ClassificationSource, FirstDatabaseThatHoldsTheRaceWins)
{
    TwoSeasons dbs;
    OpenedClassification c = openClassification("30", {"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}, dbs.opener(),
                                                "Federacion", '.');
    EXPECT_EQ(c.database, "C:\\Datos\\pal08.mdb");
    EXPECT_EQ(dbs.opened.size(), 1u);
}

TEST(ClassificationSource, RaceInNeitherDatabaseGivesAMessageAndAnEmptyForm)
{
    TwoSeasons dbs;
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
        openClassification("77", {"C:\\Datos\\pal09.mdb", "C:\\Datos\\pal07.mdb"}, dbs.opener(), "Federacion", '.');
        FAIL() << "expected RaceDbError";
    } catch (const RaceDbError& e) {
        EXPECT_NE(std::string(e.what()).find("pal09.mdb"), std::string::npos);
    }
}

TEST(ClassificationSource, RaceCodeStoredWithBlanks)
{
    TwoSeasons dbs;
    auto& [content, races] = dbs.files["C:\\Datos\\pal08.mdb"];
    races[0].cocodigo = "30 ";
    OpenedClassification c = openClassification("30", {"C:\\Datos\\pal08.mdb"}, dbs.opener(), "Federacion", '.');
    EXPECT_EQ(c.database, "C:\\Datos\\pal08.mdb");
    EXPECT_EQ(c.form.rows.size(), 2u);
}

TEST(ClassificationSource, DatabasesOfAHistoryAndOfTheCommandLine)
{
    // A history's race: the build's second season first, then its first; the same file once.
    BuildRecord build;
    build.file2 = "C:\\Datos\\pal08.mdb";
    build.file1 = "C:\\Datos\\pal07.mdb";
    EXPECT_EQ(historyClassificationDatabases(build),
              (std::vector<std::string>{"C:\\Datos\\pal08.mdb", "C:\\Datos\\pal07.mdb"}));
    build.file1.reset();
    EXPECT_EQ(historyClassificationDatabases(build), (std::vector<std::string>{"C:\\Datos\\pal08.mdb"}));
    build.file1 = build.file2;
    EXPECT_EQ(historyClassificationDatabases(build), (std::vector<std::string>{"C:\\Datos\\pal08.mdb"}));
    EXPECT_TRUE(historyClassificationDatabases(std::nullopt).empty());

    EXPECT_EQ(seasonClassificationDatabases("C:\\Datos\\", "2007", std::string("2008")),
              (std::vector<std::string>{"C:\\Datos\\pal07.mdb", "C:\\Datos\\pal08.mdb"}));
    EXPECT_EQ(seasonClassificationDatabases("C:\\Datos", "2008", std::nullopt),
              (std::vector<std::string>{"C:\\Datospal08.mdb"}));
    EXPECT_EQ(seasonClassificationDatabases("C:\\Datos\\", "07", std::string("2007")),
              (std::vector<std::string>{"C:\\Datos\\pal07.mdb"}));
}

} // namespace
} // namespace pendolia

// The session (src/data/session.hpp): the data folder, its stores and the race databases it opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "data/session.hpp"
#include "demo/jet_writer.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // Saves a variable's value only the first time that name is set, so the destructor restores
    // the value from before the test. A null value unsets the variable instead of setting it.
    void set(const char* name, const char* value)
    {
        // Without this check, a second set of the same name would save the test's own value as the
        // one to restore.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // An absent variable is saved as nullopt so that restoring unsets it instead of
            // leaving it as an empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back every variable that was touched. Saved values are set again, and variables that
    // were absent are unset.
    ~ScopedEnv()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

// Shows the order of precedence. An explicit path wins over PENDOLIA_DATA_DIR, which wins over an
// absolute XDG_DATA_HOME plus "pendolia". After that comes HOME plus ".local/share/pendolia".
TEST(ResolveDataDir, OptionThenEnvironmentThenPerUserFolder)
{
    ScopedEnv env;
    env.set("PENDOLIA_DATA_DIR", "/srv/pendolia");
    env.set("XDG_DATA_HOME", "/home/ana/.datos");
    env.set("HOME", "/home/ana");
    EXPECT_EQ(resolveDataDir(std::filesystem::path("/tmp/x")), "/tmp/x");
    EXPECT_EQ(resolveDataDir(std::nullopt), "/srv/pendolia");
    // An empty PENDOLIA_DATA_DIR counts as unset, so the lookup falls through to XDG_DATA_HOME.
    env.set("PENDOLIA_DATA_DIR", "");
    EXPECT_EQ(resolveDataDir(std::nullopt), "/home/ana/.datos/pendolia");
    env.set("XDG_DATA_HOME", "relativo"); // only an absolute XDG folder counts
    EXPECT_EQ(resolveDataDir(std::nullopt), "/home/ana/.local/share/pendolia");
    // An unset XDG_DATA_HOME takes the same HOME-based fallback as a relative one.
    env.set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(resolveDataDir(std::nullopt), "/home/ana/.local/share/pendolia");
}

TEST(Session, CreatesTheDataFolderAndBothDatabases)
{
    TempDir dir;
    // Both folder levels are missing, so the constructor must create the data folder together with
    // its parents.
    const auto data = dir / "nueva" / "carpeta";
    Session session(data);
    EXPECT_TRUE(std::filesystem::exists(data / "Pendolia.db"));
    EXPECT_TRUE(std::filesystem::exists(data / "grupod.db"));
    EXPECT_FALSE(session.settings().loadConditions().has_value());
    EXPECT_TRUE(session.work().scoringRows().empty());
    EXPECT_FALSE(session.importProblem.has_value());
    EXPECT_EQ(session.programFolderText(), data.string());
}

TEST(Session, TheDefaultDisketteFolderIsReadyUnlessDriveAIsMapped)
{
    TempDir dir;
    {
        Session session(dir / "datos");
        // With no mapping for drive A, the session makes drives/a inside the data folder.
        EXPECT_TRUE(std::filesystem::is_directory(dir / "datos" / "drives" / "a"));
    }
    Session mapped(dir / "otra");
    ExtraSettings extra;
    extra.unidades['A'] = (dir / "usb").string();
    mapped.settings().saveExtra(extra);
    Session reopened(dir / "otra");
    // The first session on this folder made drives/a before A was mapped. Removing it lets the
    // next open show whether a mapped A causes it to be made again.
    std::filesystem::remove_all(dir / "otra" / "drives");
    Session again(dir / "otra");
    EXPECT_FALSE(std::filesystem::exists(dir / "otra" / "drives" / "a"));
    EXPECT_FALSE(std::filesystem::exists(dir / "usb")); // a mapped drive is the operator's to provide
}

// The race-data folders given with a drive letter get every level they need, so that a fresh
// install shows where the race databases go; a mapped drive that is not there is left alone.
TEST(Session, TheDriveLetterRaceFoldersAreMadeWithEveryLevel)
{
    TempDir dir;
    const auto data = dir / "datos";
    {
        Session session(data);
        // The default race folder under drives/c exists on a fresh install, before any settings
        // are saved.
        EXPECT_TRUE(std::filesystem::is_directory(data / "drives" / "c" / "Archivos de Programa" / "Zurita" / "Datos"));
        Conditions conditions;
        // A path with drive letter E, which is not mapped, becomes drives/e with the
        // backslash-separated folders below it on the next open.
        conditions.ruta = "E:\\Carreras\\2007";
        session.settings().saveConditions(conditions);
        ExtraSettings extra;
        extra.rutad = "F:\\Zurita\\Datos\\";
        // F is mapped, so neither drives/f nor the host folder it points at is created.
        extra.unidades['F'] = (dir / "usb").string();
        session.settings().saveExtra(extra);
    }
    Session again(data);
    EXPECT_TRUE(std::filesystem::is_directory(data / "drives" / "e" / "Carreras" / "2007"));
    EXPECT_FALSE(std::filesystem::exists(dir / "usb"));
}

TEST(Session, RaceDatabasesAreFoundThroughTheDriveMap)
{
    TempDir dir;
    Session session(dir / "datos");
    std::filesystem::create_directories(dir / "discoC" / "Datos");
    writeJetDatabase(dir / "discoC" / "Datos" / "pal07.mdb", JetVersion::Jet4,
                     {{"club", {{"ccodigo", JetType::Text, 5}}, {{std::string("C1")}}}});
    ExtraSettings extra;
    // Mapping C to discoC makes "C:\Datos\pal07.mdb" resolve to the Jet file written above.
    extra.unidades['C'] = (dir / "discoC").string();
    session.settings().saveExtra(extra);

    auto db = session.openRaceDatabase("C:\\Datos\\pal07.mdb");
    // The shown path keeps the drive-letter form rather than the host path it resolved to.
    EXPECT_EQ(db->shownPath(), "C:\\Datos\\pal07.mdb");
    EXPECT_EQ(db->clubs({"ccodigo"}).size(), 1u);

    // The message shows the path as composed, not where it led.
    try {
        // The backslash between the folder and the file is missing, so the composed path names a
        // file that does not exist.
        session.openRaceDatabase("C:\\Datospal07.mdb");
        FAIL() << "no error";
    } catch (const RaceDbError& e) {
        EXPECT_STREQ(e.what(), "no existe la base de datos C:\\Datospal07.mdb");
    }
}

TEST(Session, TodayIsTheFixedDateWhenOneIsGiven)
{
    TempDir dir;
    Session session(dir.path());
    const DateTime system = session.today();
    // Without a fixed date, today() comes from the system clock and carries no time part.
    EXPECT_FALSE(system.hasTime());
    EXPECT_GE(system.year, 2024);
    // The fixed value has a time of day, and today() drops it to leave only the date.
    session.fixedToday = DateTime{2008, 2, 29, 10, 0, 0};
    EXPECT_EQ(session.today(), (DateTime{2008, 2, 29}));
}

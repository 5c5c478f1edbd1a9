// The settings are never lost or half written, and read-only work reads: concurrent `config set`
// runs keep every change, read-only commands work in a read-only data folder and beside another
// program's lock, and a work database that is no database is set aside and made anew.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/test_support.hpp"

namespace pendolia {
namespace {

using test::CliResult;
using test::runCli;
using test::TempDir;

nlohmann::json showJson(const std::string& dataDir)
{
    auto r = runCli({"--json", "--data-dir", dataDir, "config", "show"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
}

// Two programs set different fields at the same moment, twenty times over: each run reads,
// changes and writes in one transaction, so neither change is ever lost.
TEST(SettingsSafety, ConcurrentConfigSetLosesNoChange)
{
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(runCli({"--data-dir", d, "config", "set", "km1=0"}).exitCode, 0);
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"km1", "km2"}, {"palomas1", "palomas2"}, {"dist611", "dist612"}, {"ckm1", "ckm2"}, {"concursante3", "km6"}};
    for (int round = 1; round <= 20; ++round) {
        const auto& [first, second] = pairs[static_cast<std::size_t>(round) % pairs.size()];
        const std::string value = std::to_string(round);
        auto a = std::async(std::launch::async, [&] {
            return runCli({"--data-dir", d, "config", "set", first + "=" + value});
        });
        auto b = std::async(std::launch::async, [&] {
            return runCli({"--data-dir", d, "config", "set", second + "=" + value});
        });
        const CliResult ra = a.get();
        const CliResult rb = b.get();
        ASSERT_EQ(ra.exitCode, 0) << ra.err;
        ASSERT_EQ(rb.exitCode, 0) << rb.err;
        const auto shown = showJson(d);
        EXPECT_EQ(shown.at(first), round) << first << " in round " << round;
        EXPECT_EQ(shown.at(second), round) << second << " in round " << round;
    }
}

// Another program holding a read, or a write transaction not yet committed, on the settings
// database does not stop `config show`: it opens the file for reading and writes nothing.
TEST(SettingsSafety, ConfigShowRunsWhileAnotherProgramHoldsTheSettings)
{
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(runCli({"--data-dir", d, "config", "set", "km1=1500"}).exitCode, 0);
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "a write transaction" : "a read");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "Pendolia.db").c_str(), &other), SQLITE_OK);
        // The read's lock stays while its statement is open; the write's until it ends.
        sqlite3_stmt* reading = nullptr;
        if (writing) {
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE categoria SET km2 = 5", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        } else {
            ASSERT_EQ(sqlite3_exec(other, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT km1 FROM categoria", -1, &reading, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
        }
        auto r = runCli({"--json", "--data-dir", d, "config", "show"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (r.exitCode == 0) {
            const auto shown = nlohmann::json::parse(r.out);
            EXPECT_EQ(shown.at("km1"), 1500);
            EXPECT_TRUE(shown.at("km2").is_null()); // the other program's change is not committed
        }
        sqlite3_finalize(reading);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
}

// A grupod.db that is no database is moved aside under a dated name and made anew, with a
// message; the settings go on. A Pendolia.db that is no database is never moved or rewritten.
TEST(SettingsSafety, AWorkDatabaseThatIsNoDatabaseIsSetAsideAndMadeAnew)
{
    TempDir dir;
    const std::string d = dir.path().string();
    const std::string garbage(4096, 'g');
    test::writeFile(dir / "grupod.db", garbage);
    // Showing the settings does not even open it.
    auto show = runCli({"--data-dir", d, "config", "show"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(test::readFile(dir / "grupod.db"), garbage);
    auto r = runCli({"--data-dir", d, "config", "set", "km1=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("grupod.db no era una base de datos válida"), std::string::npos) << r.err;
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("grupod.db.dañada-", 0) == 0)
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    // grupod.db.dañada-YYYYMMDD-HHMMSS, named in the message, holding the old bytes.
    EXPECT_EQ(aside[0].filename().string().size(), std::string("grupod.db.dañada-").size() + 15);
    EXPECT_NE(r.err.find(aside[0].string()), std::string::npos) << r.err;
    EXPECT_EQ(test::readFile(aside[0]), garbage);
    // The new one is a database with the work tables; the next run says nothing more.
    auto again = runCli({"--data-dir", d, "grupo-d-history", "--ring", "1"});
    EXPECT_EQ(again.err.find("no era una base de datos"), std::string::npos) << again.err;
    EXPECT_EQ(showJson(d).at("km1"), 10);

    TempDir other;
    test::writeFile(other / "Pendolia.db", garbage);
    auto bad = runCli({"--data-dir", other.path().string(), "config", "set", "km1=10"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("Pendolia.db"), std::string::npos) << bad.err;
    EXPECT_EQ(test::readFile(other / "Pendolia.db"), garbage);
    for (const auto& entry : std::filesystem::directory_iterator(other.path()))
        EXPECT_EQ(entry.path().filename().string().find("Pendolia.db."), std::string::npos) << entry.path();
}

// A data folder the user may only read: showing, listing and explaining work; a change is
// refused with a message and exit status 1, and nothing in the folder changes. Run as an
// ordinary user (root drops its privileges in the child that runs the program).
TEST(SettingsSafety, ReadOnlyWorkRunsInAReadOnlyDataFolder)
{
    const bool root = ::geteuid() == 0;
    if (root && !std::filesystem::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "running as root without setpriv (util-linux): no ordinary user to run as";
    TempDir dir;
    const std::string data = (dir / "data").string();
    // A demo federation with a Grupo D build in the work tables (a write-ahead-log database).
    auto demo = runCli({"--data-dir", data, "demo", (dir / "demo").string()});
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    auto build = runCli({"--json", "--data-dir", data, "grupo-d", "--category", "A"});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    const auto ranking = nlohmann::json::parse(build.out).at("ranking");
    ASSERT_FALSE(ranking.empty());
    const std::string ring = ranking.at(0).at("Anilla");
    for (const auto& name : {"grupod.db-wal", "grupod.db-shm"})
        ASSERT_FALSE(std::filesystem::exists(dir / "data" / name)) << name;

    // Readable for everybody, writable for nobody but the owner; an ordinary owner loses the
    // right too.
    namespace fs = std::filesystem;
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        fs::permissions(entry.path(), entry.is_directory() ? readable | enter : readable);
    fs::permissions(dir.path(), readable | enter);
    struct Restore {
        fs::path path;
        ~Restore()
        {
            std::error_code ec;
            fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
            for (const auto& entry : fs::recursive_directory_iterator(path, ec))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    } restore{dir.path()};
    const auto before = test::readFile(dir / "data" / "Pendolia.db");
    const auto workBefore = test::readFile(dir / "data" / "grupod.db");

    const auto run = [&](std::vector<std::string> args) {
        std::vector<std::string> command;
        if (root)
            command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        const char* cli = std::getenv("PENDOLIA_CLI");
        command.push_back(cli && *cli ? cli : PENDOLIA_CLI_PATH);
        command.push_back("--data-dir");
        command.push_back(data);
        command.insert(command.end(), args.begin(), args.end());
        return test::runProgram(command);
    };
    auto shown = run({"--json", "config", "show"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(nlohmann::json::parse(shown.out).at("ruta"),
              (fs::absolute(dir / "demo").lexically_normal() / "").string());
    auto history = run({"--json", "grupo-d-history", "--ring", ring});
    ASSERT_EQ(history.exitCode, 0) << history.err;
    EXPECT_FALSE(nlohmann::json::parse(history.out).at("history").empty());
    auto explain = run({"--json", "explain", "--group", "d", "--category", "A", "--ring", ring});
    EXPECT_EQ(explain.exitCode, 0) << explain.err;

    auto set = run({"config", "set", "km1=1"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("Pendolia.db"), std::string::npos) << set.err;

    EXPECT_EQ(test::readFile(dir / "data" / "Pendolia.db"), before);
    EXPECT_EQ(test::readFile(dir / "data" / "grupod.db"), workBefore);
    for (const auto& name : {"grupod.db-wal", "grupod.db-shm", "Pendolia.db-journal"})
        EXPECT_FALSE(fs::exists(dir / "data" / name)) << name;
}

} // namespace
} // namespace pendolia

// The work tables serve only the build that made them: every command that prints or writes them
// checks the build record, defaults to the build, and refuses anything else without writing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include "cli/grupo_federation.hpp"
#include "common/date_time.hpp"

namespace pendolia {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Wraps a GrupoFederation setup, creates the folder that stands for drive C, and dates every run
// the same day.
class BuildRecordCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        fed.SetUp();
        // A fatal failure in the federation's setup stops here, so gtest runs no test body without
        // the federation's folder.
        ASSERT_FALSE(HasFatalFailure());
        fs::create_directories(fed.dir / "drives" / "c");
    }
    test::CliResult run(Args args)
    {
        // Every command sees the same date, so no result depends on the day the tests run.
        args.insert(args.begin(), {"--today", "2007-06-09"});
        return fed.cli(args);
    }
public:
    fs::path listFile(const std::string& category) const
    {
        return fed.dir / "drives" / "c" / "Out" / ("sport DCategoria " + category + ".txt");
    }
    fs::path certificateFile() const { return fed.dir / "drives" / "c" / "Out" / "sport C .txt"; }
    fs::path pdf() const { return fed.dir / "out.pdf"; }

protected:

    // A work database as an earlier version wrote it: the two tables with rows, no record.
    void olderWorkDatabase()
    {
        // Deletes the work database together with its -wal and -shm companions, so the next open
        // creates the file from nothing.
        for (const char* name : {"grupod.db", "grupod.db-wal", "grupod.db-shm"})
            fs::remove(fed.dir / name);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((fed.dir / "grupod.db").c_str(), &db), SQLITE_OK);
        // Both work tables hold one row, and there is no build record table, so commands must
        // treat this database as never built.
        const char* old =
            "CREATE TABLE categoriaa (anilla TEXT, codigo TEXT, socio REAL, licencia TEXT, distancia REAL, coef REAL,"
            " sexo TEXT, paloma REAL, fecha TEXT, puesto REAL, cnombre TEXT, quitado TEXT,"
            " tramo INTEGER NOT NULL DEFAULT 0, temporada INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE categoriaa1 (anilla TEXT, licencia TEXT, concurso REAL, distancia REAL, coef REAL);"
            "INSERT INTO categoriaa (anilla, codigo, coef, fecha) VALUES ('06-5', 'A1', 30, '2006-04-05');"
            "INSERT INTO categoriaa1 VALUES ('06-5', 'L5', 1, 500, 30);";
        EXPECT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    test::GrupoFederation fed;
};

// (build, then the output asked): each mismatch is refused with exit 1, no file, and a message
// that says what the tables hold and what to run; the matching requests write their file.
TEST_F(BuildRecordCli, OutputsServeOnlyTheBuildInTheWorkTables)
{
    // file is null for a command that writes no file. said holds fragments that must each appear
    // in stderr, whatever surrounds them.
    struct Case {
        const char* what;
        std::vector<Args> builds; // run first, in order
        bool olderDatabase;
        Args output;
        std::function<fs::path(const BuildRecordCli&)> file;
        int exitCode;
        std::vector<std::string> said; // parts of stderr
    };
    const std::string dest = "C:\\Out\\";
    const Args buildA = {"grupo-d", "--category", "A"};
    const Args buildCHembra = {"grupo-c", "--ring", "06-5", "--sex", "Hembra"};
    auto list = [](const std::string& c) { return [c](const BuildRecordCli& t) { return t.listFile(c); }; };
    auto certificate = [](const BuildRecordCli& t) { return t.certificateFile(); };
    auto pdf = [](const BuildRecordCli& t) { return t.pdf(); };
    const std::string pdfPath = (fed.dir / "out.pdf").string();
    // Each refusal names what the tables hold and the build command to run. The latest build
    // decides: D/A then C refuses list A, while C then D/A allows it. A second season other than
    // the build's is refused too.
    const Case cases[] = {
        {"D/A then list E", {buildA}, false, {"write-list", "--category", "E", "--dest", dest}, list("E"), 1,
         {"las tablas de trabajo son del Grupo D, categoria A", "ejecute antes grupo-d --category E"}},
        {"D/A then certificate of a Grupo C pigeon", {buildA}, false,
         {"print-certificate", "--group", "c", "--ring", "06-5", "--sex", "Macho", "--pdf", pdfPath}, pdf, 1,
         {"Grupo D, categoria A", "ejecute antes grupo-c --ring 06-5 --sex Macho"}},
        {"D/A then Grupo C certificate file", {buildA}, false, {"write-certificate", "--dest", dest}, certificate, 1,
         {"Grupo D, categoria A", "grupo-c --ring"}},
        {"D/A then history of B", {buildA}, false, {"grupo-d-history", "--category", "B", "--ring", "06-5"}, nullptr, 1,
         {"Grupo D, categoria A", "grupo-d --category B"}},
        {"C/Hembra then certificate Macho", {buildCHembra}, false,
         {"print-certificate", "--group", "c", "--sex", "Macho", "--pdf", pdfPath}, pdf, 1,
         {"las tablas de trabajo son del Grupo C (anilla 06-5, Hembra)", "ejecute antes grupo-c --ring 06-5 --sex Macho"}},
        {"C/Hembra then certificate Macho, group left out", {buildCHembra}, false,
         {"print-certificate", "--sex", "Macho", "--pdf", pdfPath}, pdf, 1,
         {"Grupo C (anilla 06-5, Hembra); ejecute antes grupo-c --ring 06-5 --sex Macho\n"}},
        {"C/Hembra then certificate file Macho", {buildCHembra}, false,
         {"write-certificate", "--sex", "Macho", "--dest", dest}, certificate, 1, {"Grupo C (anilla 06-5, Hembra)"}},
        {"C then list A", {buildCHembra}, false, {"write-list", "--category", "A", "--dest", dest}, list("A"), 1,
         {"Grupo C (anilla 06-5, Hembra)", "grupo-d --category A"}},
        {"C then Grupo D certificate", {buildCHembra}, false,
         {"print-certificate", "--group", "d", "--category", "A", "--ring", "06-5", "--sex", "Macho", "--pdf", pdfPath},
         pdf, 1, {"Grupo C (anilla 06-5, Hembra)", "grupo-d --category A"}},
        {"D/A then C, list A", {buildA, buildCHembra}, false, {"write-list", "--dest", dest}, list("A"), 1,
         {"Grupo C (anilla 06-5, Hembra)"}},
        {"no build at all", {}, false, {"write-list", "--category", "A", "--dest", dest}, list("A"), 1,
         {"no hay ninguna tabla de trabajo elaborada", "grupo-d --category A"}},
        {"no build, certificate", {}, false, {"print-certificate", "--ring", "06-5", "--sex", "Macho", "--pdf", pdfPath},
         pdf, 1, {"no hay ninguna tabla de trabajo elaborada", "grupo-d --category", " o grupo-c --ring 06-5"}},
        {"older work database", {}, true, {"write-list", "--category", "A", "--dest", dest}, list("A"), 1,
         {"no hay ninguna tabla de trabajo elaborada"}},
        {"older work database, certificate file", {}, true, {"write-certificate", "--sex", "Macho", "--dest", dest},
         certificate, 1, {"no hay ninguna tabla de trabajo elaborada"}},
        {"D/A then another second season", {buildA}, false,
         {"write-list", "--dest", dest, "--season2", "2006"}, list("A"), 1, {"segunda temporada 2007"}},
        // The matching requests, with and without the values of the build.
        {"D/A then list A", {buildA}, false, {"write-list", "--category", "A", "--dest", dest}, list("A"), 0, {}},
        {"D/A then list of the build", {buildA}, false, {"write-list", "--dest", dest}, list("A"), 0, {}},
        {"C then D/A, list of the build", {buildCHembra, buildA}, false, {"write-list", "--dest", dest}, list("A"), 0,
         {}},
        {"C/Hembra then certificate file", {buildCHembra}, false, {"write-certificate", "--dest", dest}, certificate, 0,
         {}},
        {"C/Hembra then certificate Hembra", {buildCHembra}, false,
         {"print-certificate", "--group", "c", "--ring", "06-5", "--sex", "Hembra", "--pdf", pdfPath}, pdf, 0, {}},
        {"C/Hembra then certificate of the build", {buildCHembra}, false, {"print-certificate", "--pdf", pdfPath}, pdf,
         0, {}},
        {"D/A then certificate of A", {buildA}, false,
         {"print-certificate", "--ring", "06-5", "--sex", "Macho", "--pdf", pdfPath}, pdf, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The Out folder and the PDF are cleared before each case, so a refusal can be checked by
        // their absence.
        fs::remove_all(fed.dir / "drives" / "c" / "Out");
        fs::remove(pdf(*this));
        // An older database replaces the work file outright. Otherwise config show runs first, so
        // the work database file exists before any build.
        if (c.olderDatabase)
            olderWorkDatabase();
        else
            ASSERT_EQ(run({"config", "show"}).exitCode, 0); // (the work database exists)
        if (c.builds.empty() && !c.olderDatabase) {
            // No build: a fresh work database.
            for (const char* name : {"grupod.db", "grupod.db-wal", "grupod.db-shm"})
                fs::remove(fed.dir / name);
        }
        // Builds run in order, and each successful one replaces the record of the one before.
        for (const auto& b : c.builds)
            ASSERT_EQ(run(b).exitCode, 0);
        const test::CliResult r = run(c.output);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        for (const auto& part : c.said)
            EXPECT_NE(r.err.find(part), std::string::npos) << "[" << part << "] not in: " << r.err;
        if (c.file) {
            // The file exists exactly when the command succeeded, never after a refusal.
            EXPECT_EQ(fs::exists(c.file(*this)), c.exitCode == 0) << c.file(*this);
        }
        if (c.exitCode != 0) {
            EXPECT_FALSE(fs::exists(fed.dir / "drives" / "c" / "Out")) << "a refusal creates no folder";
        }
    }
}

// The files name what the build was, whatever the settings say since.
TEST_F(BuildRecordCli, FilesAndPagesTakeTheBuildNotTheSettingsEditedSince)
{
    ASSERT_EQ(run({"grupo-d", "--category", "A"}).exitCode, 0);
    // The stored seasons change after the build: the owners still come from the build's pal07.
    ASSERT_EQ(run({"config", "set", "año2=2009"}).exitCode, 0);
    test::CliResult r = run({"write-list", "--dest", "C:\\Out\\"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The list's heading names the group and category of the build.
    const std::string list = test::readFile(listFile("A"));
    EXPECT_NE(list.find("Listado de Palomas del Grupo D  Categoria A"), std::string::npos);
    EXPECT_NE(list.find("Juan Pe\xF1" "a"), std::string::npos);

    // Grupo C: the sex of the certificate file is the build's.
    ASSERT_EQ(run({"grupo-c", "--ring", "06-5", "--sex", "Hembra", "--season2", "2007"}).exitCode, 0);
    r = run({"write-certificate", "--dest", "C:\\Out\\"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string certificate = test::readFile(certificateFile());
    // The ring is padded to 10 characters, then 5 blanks come before the build's sex.
    EXPECT_NE(certificate.find("06-5      " + std::string(5, ' ') + "Hembra"), std::string::npos);
}

TEST_F(BuildRecordCli, JsonCarriesTheBuild)
{
    const nlohmann::json d = fed.json({"grupo-d", "--category", "A"});
    const nlohmann::json& build = d.at("build");
    EXPECT_EQ(build.at("group"), "D");
    EXPECT_EQ(build.at("category"), "A");
    EXPECT_TRUE(build.at("ring").is_null());
    EXPECT_TRUE(build.at("sex").is_null());
    // The seasons and files recorded are those in force when the build ran: pal06 and pal07 for
    // 2006 and 2007.
    EXPECT_EQ(build.at("seasons"), (nlohmann::json{{"first", "2006"}, {"second", "2007"}}));
    EXPECT_EQ(build.at("files").at("first"), (fed.dir / "datos").string() + "/pal06.mdb");
    EXPECT_EQ(build.at("files").at("second"), (fed.dir / "datos").string() + "/pal07.mdb");
    EXPECT_EQ(build.at("conditions").at("km"), "800");
    EXPECT_EQ(build.at("conditions").at("concursos"), "2");
    EXPECT_EQ(build.at("conditions").at("porcentaje"), "20");
    // Only checks that the recorded time parses as ISO; its value is not fixed here.
    EXPECT_TRUE(DateTime::parseIso(build.at("time").get<std::string>()));

    // Every command that reads the tables names the same build.
    const std::vector<Args> readers = {
        {"grupo-d-history", "--ring", "06-5"},
        {"write-list", "--dest", "C:\\Out\\"},
        {"print-certificate", "--ring", "06-5", "--sex", "Macho", "--pdf", (fed.dir / "j.pdf").string()},
    };
    // Each reader must report the stored build, field for field, as grupo-d printed it.
    for (const auto& args : readers) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(fed.json(args).at("build"), build);
    }

    const nlohmann::json c = fed.json({"grupo-c", "--ring", "06-5", "--sex", "Hembra"});
    EXPECT_EQ(c.at("build").at("group"), "C");
    EXPECT_EQ(c.at("build").at("ring"), "06-5");
    EXPECT_EQ(c.at("build").at("sex"), "Hembra");
    EXPECT_TRUE(c.at("build").at("category").is_null());
    EXPECT_EQ(c.at("build").at("conditions").at("km_hembras_1"), "720");
    // serial grows from one build to the next, which tells the C build apart from the D build
    // before it.
    EXPECT_GT(c.at("build").at("serial").get<long long>(), build.at("serial").get<long long>());
    // The certificate file reports the newer C build, not the D build before it.
    EXPECT_EQ(fed.json({"write-certificate", "--dest", "C:\\Out\\"}).at("build"), c.at("build"));
}

// A failed build leaves the work tables and the record of the previous one: its outputs still work.
TEST_F(BuildRecordCli, AFailedBuildKeepsThePreviousRecord)
{
    const nlohmann::json before = fed.json({"grupo-d", "--category", "A"}).at("build");
    test::CliResult r = run({"grupo-d", "--category", "B", "--season2", "2008"}); // no pal08.mdb
    ASSERT_EQ(r.exitCode, 1);
    // The history still reports the A build unchanged, so the failed build left the record as it
    // was.
    EXPECT_EQ(fed.json({"grupo-d-history", "--ring", "06-5"}).at("build"), before);
    r = run({"write-list", "--category", "B", "--dest", "C:\\Out\\"});
    EXPECT_EQ(r.exitCode, 1);
    // The refusal names category A, showing the tables still belong to the earlier build.
    EXPECT_NE(r.err.find("categoria A"), std::string::npos) << r.err;
}

} // namespace
} // namespace pendolia

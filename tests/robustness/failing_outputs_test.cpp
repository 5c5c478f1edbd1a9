// Outputs and stores: where the "Documento" outputs go, and what happens when an output or a store
// fails: a destination that cannot be created or written, a full disk, a read-only work or
// settings database, a database locked by another program. Each failure gives a message that
// says what failed and where, and leaves the settings, the work tables and any earlier output
// file as they were.
//
// Read-only files and folders are made so for whoever runs the tests (support/unwritable.hpp);
// the full disk is a small tmpfs mounted in a private mount namespace of a child process (or,
// where mounting is not allowed, a file size limit). A test skips, saying why, when the machine
// can express neither.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "certificate/certificate_file.hpp"
#include "classification/classification_document.hpp"
#include "cli/grupo_federation.hpp"
#include "common/output_destination.hpp"
#include "common/table_export.hpp"
#include "common/text_file.hpp"
#include "data/session.hpp"
#include "data/settings_store.hpp"
#include "data/work_store.hpp"
#include "demo/jet_writer.hpp"
#include "groupd/text_list.hpp"
#include "support/guards.hpp"
#include "support/test_support.hpp"
#include "support/unwritable.hpp"

using namespace pendolia;
using pendolia::test::TempDir;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs `body` in a child process (for changes that must not outlive the test: mounts, limits)
// and returns what it reports: "" when all went as expected, "SKIP: ..." when the machine cannot
// set the case up, otherwise what went wrong.
std::string inChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("unexpected exception: ") + e.what();
        }
        (void)!::write(fds[1], report.data(), report.size());
        _exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child process died (status " + std::to_string(status) + ")";
    return report;
}

#define EXPECT_CHILD_OK(report)                                                                                        \
    do {                                                                                                               \
        const std::string r_ = (report);                                                                               \
        if (r_.rfind("SKIP: ", 0) == 0)                                                                                \
            GTEST_SKIP() << r_.substr(6);                                                                              \
        EXPECT_EQ(r_, "");                                                                                             \
    } while (0)

// In this child: a tmpfs of `bytes` mounted over `dir` in a private mount namespace (needs root).
bool mountTinyTmpfs(const fs::path& dir, std::size_t bytes)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
}

// A full disk in this child: a tmpfs of `bytes` mounted over `dir` in a private mount namespace,
// or else a limit on the size of any file written. Returns how, or "" when neither works.
std::string fillableDisk(const fs::path& dir, std::size_t bytes)
{
    if (mountTinyTmpfs(dir, bytes))
        return "tmpfs";
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) == 0)
        return "file size limit";
    return "";
}

std::vector<std::string> bigLines(std::size_t count)
{
    return std::vector<std::string>(count, std::string(200, 'x'));
}

ScoringRow scoringRow(int i)
{
    ScoringRow r;
    r.anilla = "07-" + std::to_string(i);
    r.codigo = "V01";
    r.socio = 50;
    r.licencia = "0042";
    r.distancia = 300;
    r.coef = 12.5;
    r.paloma = 100;
    r.fecha = DateTime{2007, 4, 14};
    r.puesto = 3;
    r.cnombre = "Concurso Uno " + std::string(100, 'n');
    return r;
}

std::vector<ScoringRow> scoringRows(int count)
{
    std::vector<ScoringRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(scoringRow(i));
    return rows;
}

Conditions someConditions()
{
    Conditions c;
    c.km1 = 1000;
    c.ciento1 = 20;
    c.ruta = "C:\\Datos\\";
    return c;
}

// Where an output went, as its writer reports it.
struct Written {
    std::string pathText; // folder text + file name, as composed
    fs::path file;        // where it landed on this system
    std::string message;
};

// The three "Documento" outputs and the shared writer under them, each with a destination typed
// by the operator.
struct Output {
    const char* name;
    const char* fileName;
    std::function<Written(const PathResolver&, const std::string&)> write;
};

Written fromFile(const WrittenFile& w) { return {w.pathText, w.file, w.message}; }

std::vector<Output> outputs()
{
    return {
        {"SharedWriter", "salida.txt",
         [](const PathResolver& r, const std::string& dest) {
             return fromFile(writeOutputFile(r, dest, "salida.txt", {"uno", "dos"}));
         }},
        {"GrupoDList", "sport DCategoria A.txt",
         [](const PathResolver& r, const std::string& dest) {
             return fromFile(groupd::writeTextList(r, dest, 'A', {}));
         }},
        {"GrupoCCertificate", "sport C .txt",
         [](const PathResolver& r, const std::string& dest) {
             groupc::CertificateFileInput in;
             in.anilla = "07-1";
             return fromFile(groupc::writeCertificateFile(r, dest, in));
         }},
        {"ClassificationDocument", "Clafv01.txt",
         [](const PathResolver& r, const std::string& dest) {
             ClassificationForm form;
             form.header.codigo = "V01";
             const WrittenDocument w = writeClassificationDocument(form, dest, r);
             return Written{w.fileName, w.path, w.message};
         }},
    };
}

} // namespace

// ---- Destinations ---------------------------------------------------------------------------

// The folder box, the same for every output: empty, "A:" and "A:\" mean the diskette drive; a
// missing folder is made (every level of a drive-letter path, one level of any other); a folder
// text is taken as the folder it names, with or without its trailing separator; a relative one
// starts at the data folder; an earlier file is replaced whole. Every destination gets the same
// bytes, and the message names the full path written.
class DestinationRulesTest : public ::testing::TestWithParam<Output> {};

TEST_P(DestinationRulesTest, TheFolderTextDecidesWhereTheFileGoes)
{
    const Output& out = GetParam();
    const std::string name = out.fileName;
    struct Rule {
        std::string typed;    // "@" stands for the data folder
        const char* existing; // a folder made under the data folder before writing ("" none)
        std::string pathText; // "@" as above
        std::string landsAt;  // under the data folder
        const char* made;     // a folder the writer must have made ("" none)
    };
    const Rule rules[] = {
        {"", "", "A:" + name, "drives/a/" + name, ""},
        {"A:\\", "", "A:" + name, "drives/a/" + name, ""},
        {"A:", "", "A:" + name, "drives/a/" + name, ""},
        {"C:\\Listas\\", "", "C:\\Listas\\" + name, "drives/c/Listas/" + name, "drives/c/Listas"},
        {"C:\\Listas\\", "drives/c/Listas", "C:\\Listas\\" + name, "drives/c/Listas/" + name, ""},
        {"C:\\Listas", "", "C:\\Listas\\" + name, "drives/c/Listas/" + name, "drives/c/Listas"},
        {"C:\\Listas", "drives/c/Listas", "C:\\Listas\\" + name, "drives/c/Listas/" + name, ""},
        {"c:\\listas", "drives/c/Listas", "c:\\listas\\" + name, "drives/c/Listas/" + name, ""},
        {"C:\\Archivos de Programa\\Zurita\\Datos\\", "", "C:\\Archivos de Programa\\Zurita\\Datos\\" + name,
         "drives/c/Archivos de Programa/Zurita/Datos/" + name, "drives/c/Archivos de Programa/Zurita/Datos"},
        {"D:", "", "D:" + name, "drives/d/" + name, "drives/d"},
        {"listas", "", "listas\\" + name, "listas/" + name, "listas"},
        {"@/srv/listas", "srv/listas", "@/srv/listas/" + name, "srv/listas/" + name, ""},
        {"@/srv/listas", "srv", "@/srv/listas/" + name, "srv/listas/" + name, "srv/listas"},
    };
    std::optional<std::string> bytes;
    for (const Rule& rule : rules) {
        SCOPED_TRACE("typed \"" + rule.typed + "\", existing \"" + rule.existing + "\"");
        TempDir data;
        const auto placed = [&data](std::string text) {
            if (const auto at = text.find('@'); at != std::string::npos)
                text.replace(at, 1, data.path().string());
            return text;
        };
        fs::create_directories(data / "drives" / "a");
        if (*rule.existing)
            fs::create_directories(data / rule.existing);
        const PathResolver resolver(data.path());
        EXPECT_EQ(outputTarget(resolver, placed(rule.typed), name).lexically_normal(),
                  (data / rule.landsAt).lexically_normal());
        const Written w = out.write(resolver, placed(rule.typed));
        EXPECT_EQ(w.pathText, placed(rule.pathText));
        EXPECT_EQ(w.file.lexically_normal(), (data / rule.landsAt).lexically_normal());
        EXPECT_EQ(w.message, "EL Archivo " + (data / rule.landsAt).lexically_normal().string() + " ha sido Grabado");
        ASSERT_TRUE(fs::is_regular_file(data / rule.landsAt));
        if (*rule.made) {
            EXPECT_TRUE(fs::is_directory(data / rule.made));
        }
        const std::string written = test::readFile(data / rule.landsAt);
        EXPECT_FALSE(written.empty());
        if (bytes) {
            EXPECT_EQ(written, *bytes);
        } else {
            bytes = written;
        }
    }

    // Writing again over a longer earlier file replaces it whole.
    TempDir data;
    fs::create_directories(data / "drives" / "c" / "Listas");
    test::writeFile(data / "drives" / "c" / "Listas" / name, std::string(20000, 'x'));
    out.write(PathResolver(data.path()), "C:\\Listas\\");
    EXPECT_EQ(test::readFile(data / "drives" / "c" / "Listas" / name), bytes.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(Outputs, DestinationRulesTest, ::testing::ValuesIn(outputs()),
                         [](const auto& info) { return std::string(info.param.name); });


class FailingDestinationTest : public ::testing::TestWithParam<Output> {
protected:
    TempDir dir;
    PathResolver resolver{dir.path()};

    void expectFailure(const std::string& dest, const std::string& named)
    {
        try {
            GetParam().write(resolver, dest);
            ADD_FAILURE() << "wrote to " << dest;
        } catch (const FileWriteError& e) {
            EXPECT_TRUE(contains(e.what(), named)) << e.what();
        }
    }
};

TEST_P(FailingDestinationTest, AFolderThatCannotBeCreated)
{
    test::writeFile(dir / "fichero", "x");
    const std::string inTheWay = (dir / "fichero").string() + "\\";
    expectFailure(inTheWay, inTheWay);
    // Only one level is created: a missing parent is an error naming the folder.
    const std::string twoLevels = (dir / "no" / "existe").string() + "\\";
    expectFailure(twoLevels, twoLevels);
    EXPECT_FALSE(fs::exists(dir / "no"));
    // A diskette drive without medium.
    expectFailure("A:", "A:");
    // A drive mapped to a folder that is not there is without medium too: nothing is made in it.
    resolver = PathResolver(dir.path(), {{'C', (dir / "usb").string()}});
    expectFailure("C:\\Listas\\", "la unidad C:");
    EXPECT_FALSE(fs::exists(dir / "usb"));
}

TEST_P(FailingDestinationTest, AFolderThatCannotBeWrittenKeepsTheEarlierFile)
{
    const fs::path folder = dir / "salida";
    fs::create_directory(folder);
    // An earlier file of each name the outputs write.
    for (const auto& out : outputs())
        test::writeFile(folder / out.fileName, "anterior\r\n");
    MAKE_UNWRITABLE(lock, folder);
    expectFailure(folder.string() + "\\", folder.string());
    for (const auto& out : outputs())
        EXPECT_EQ(test::readFile(folder / out.fileName), "anterior\r\n") << out.fileName;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(outputs().size()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailingDestinationTest, ::testing::ValuesIn(outputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// A race code comes from the race database: as part of a file name it may not lead elsewhere.
TEST(FailingDestinationNames, ARaceCodeThatIsNoFileNameIsRefused)
{
    TempDir dir;
    PathResolver resolver(dir.path());
    fs::create_directory(dir / "salida");
    fs::create_directory(dir / "otra");
    for (const std::string& code : std::vector<std::string>{"\\..\\otra\\x", "/../otra/x", std::string("v\0x", 3), "v\n1"}) {
        ClassificationForm form;
        form.header.codigo = code;
        try {
            writeClassificationDocument(form, (dir / "salida").string() + "\\", resolver);
            ADD_FAILURE() << "wrote a document for the code " << code;
        } catch (const FileWriteError& e) {
            EXPECT_TRUE(contains(e.what(), "salida")) << e.what();
        }
    }
    EXPECT_TRUE(fs::is_empty(dir / "salida"));
    EXPECT_TRUE(fs::is_empty(dir / "otra"));
}

// ---- A full disk --------------------------------------------------------------------------

TEST(FullDisk, ATextFileThatDoesNotFitLeavesTheEarlierOne)
{
    TempDir dir;
    EXPECT_CHILD_OK(inChild([&]() -> std::string {
        const std::string how = fillableDisk(dir.path(), 64 * 1024);
        if (how.empty())
            return "SKIP: neither a tmpfs nor a file size limit can be set here";
        PathResolver resolver(dir.path());
        const fs::path folder = dir / "salida";
        fs::create_directories(folder);
        writeTextFile(folder / "sport DCategoria A.txt", {"anterior"});
        try {
            writeOutputFile(resolver, folder.string() + "\\", "sport DCategoria A.txt", bigLines(2000));
            return "a 400 KB file was written to a 64 KB disk (" + how + ")";
        } catch (const FileWriteError& e) {
            if (!contains(e.what(), "sport DCategoria A.txt"))
                return std::string("the message does not name the file: ") + e.what();
        }
        if (test::readFile(folder / "sport DCategoria A.txt") != "anterior\r\n")
            return "the earlier file was damaged";
        if (std::distance(fs::directory_iterator(folder), fs::directory_iterator()) != 1)
            return "a temporary file was left behind";
        return "";
    }));
}

// A race database is written page by page into its temporary file: a disk that fills half-way
// leaves the earlier database and no temporary file.
TEST(FullDisk, ARaceDatabaseThatDoesNotFitLeavesTheEarlierOne)
{
    TempDir dir;
    EXPECT_CHILD_OK(inChild([&]() -> std::string {
        const std::string how = fillableDisk(dir.path(), 64 * 1024);
        if (how.empty())
            return "SKIP: neither a tmpfs nor a file size limit can be set here";
        const fs::path file = dir / "pal25.mdb";
        test::writeFile(file, "anterior");
        try {
            JetWriter writer(file, JetVersion::Jet4);
            writer.beginTable("coldeta", {{"anilla", JetType::Text, 30}, {"distancia", JetType::Double}});
            for (int i = 0; i < 20000; ++i)
                writer.addRow({"24-" + std::to_string(i), 412345.5});
            writer.finish();
            return "a database of 20000 rows was written to a 64 KB disk (" + how + ")";
        } catch (const JetWriteError& e) {
            if (!contains(e.what(), "pal25.mdb"))
                return std::string("the message does not name the file: ") + e.what();
        }
        if (test::readFile(file) != "anterior")
            return "the earlier database was damaged";
        if (std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()) != 1)
            return "a temporary file was left behind";
        return "";
    }));
}

TEST(FullDisk, ASpreadsheetExportThatDoesNotFitLeavesTheEarlierFile)
{
    TempDir dir;
    EXPECT_CHILD_OK(inChild([&]() -> std::string {
        const std::string how = fillableDisk(dir.path(), 64 * 1024);
        if (how.empty())
            return "SKIP: neither a tmpfs nor a file size limit can be set here";
        ExportTable table;
        table.columns = {{"Orden", CellKind::Number}, {"Socio"}};
        // Distinct names, so that the compressed workbook is large too.
        for (unsigned i = 0; i < 40000; ++i)
            table.rows.push_back({std::to_string(i), "Socio " + std::to_string(i) + "-" +
                                                         std::to_string((i * 2654435761u) ^ 0x5bd1e995u)});
        for (const char* name : {"lista.csv", "lista.xlsx"}) {
            const fs::path file = dir / name;
            writeTextFile(file, {"anterior"});
            try {
                if (fs::path(name).extension() == ".csv")
                    writeCsvFile(table, file);
                else
                    writeXlsxFile(table, file);
                return std::string("a big ") + name + " was written to a 64 KB disk (" + how + ")";
            } catch (const FileWriteError& e) {
                if (!contains(e.what(), name))
                    return std::string("the message does not name the file: ") + e.what();
            }
            if (test::readFile(file) != "anterior\r\n")
                return std::string("the earlier ") + name + " was damaged";
            fs::remove(file);
            if (!fs::is_empty(dir.path()))
                return std::string("a temporary file was left behind by ") + name;
        }
        return "";
    }));
}

TEST(FullDisk, AWorkTableWriteThatDoesNotFitKeepsThePreviousTables)
{
    TempDir dir;
    EXPECT_CHILD_OK(inChild([&]() -> std::string {
        const std::string how = fillableDisk(dir.path(), 1024 * 1024);
        if (how.empty())
            return "SKIP: neither a tmpfs nor a file size limit can be set here";
        const fs::path data = dir / "datos";
        std::vector<ScoringRow> before;
        {
            Session session(data);
            session.settings().saveConditions(someConditions());
            session.work().replace(scoringRows(10), {TotalsRow{"07-1", "0042", 1, 300, 12.5}});
            before = session.work().scoringRows();
        }
        Session session(data);
        try {
            session.work().replace(scoringRows(100000), {});
            return "100000 rows were written to a 1 MB disk (" + how + ")";
        } catch (const StoreError& e) {
            if (!contains(e.what(), "grupod.db"))
                return std::string("the message does not name grupod.db: ") + e.what();
        }
        if (session.work().scoringRows() != before || session.work().totalsRows().size() != 1)
            return "the previous work tables were not kept";
        if (session.settings().loadConditions() != someConditions())
            return "the settings changed";
        return "";
    }));
}

// grupo-d gets its list ready while the work tables are being saved: when the save then fails
// (the disk fills as the build is committed), no ranking is shown and the earlier tables stay.
TEST(FullDisk, ABuildThatCannotBeSavedShowsNoRanking)
{
    test::GrupoFederation fed;
    fed.SetUp();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const test::CliResult built = fed.cli({"grupo-d", "--category", "A"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    ASSERT_TRUE(contains(built.out, "06-1")) << built.out;
    const fs::path full = fed.dir / "lleno";
    fs::create_directory(full);
    EXPECT_CHILD_OK(inChild([&]() -> std::string {
        // Room for the databases as they are and little more: the log of a new build does not fit.
        std::uintmax_t room = 96 * 1024;
        for (const char* name : {"Pendolia.db", "grupod.db"})
            room += fs::file_size(fed.dir / name);
        if (!mountTinyTmpfs(full, room))
            return "SKIP: a tmpfs cannot be mounted here (it needs root)";
        for (const char* name : {"Pendolia.db", "grupod.db"})
            fs::copy_file(fed.dir / name, full / name);
        const test::CliResult r = test::runCli({"--data-dir", full.string(), "grupo-d", "--category", "A"});
        std::string report;
        if (r.exitCode != 1)
            report += "exit status " + std::to_string(r.exitCode) + " instead of 1; ";
        if (contains(r.out, "06-1"))
            report += "the ranking of a build that was not saved was shown: " + r.out + "; ";
        if (!contains(r.err, "grupod.db"))
            report += "stderr does not name grupod.db: " + r.err + "; ";
        const test::CliResult history =
            test::runCli({"--data-dir", full.string(), "grupo-d-history", "--ring", "06-1"});
        if (history.exitCode != 0 || history.out != test::runCli({"--data-dir", fed.dataDir, "grupo-d-history", "--ring", "06-1"}).out)
            report += "the earlier work tables did not stay: " + history.out + history.err + "; ";
        return report;
    }));
}

// ---- Failing destinations of pendolia-cli ---------------------------------------------------
//
// Each way a destination can fail, met by each output of the command line it applies to: a text
// file (write-list), a PDF (print-certificate) and standard output (grupo-d --json, redirected).
// A failure is exit status 1 with the reason on stderr; the earlier file stays as it was and no
// temporary file is left beside it. A symbolic link is written through, and a temporary file left
// by an interrupted run is cleared by the next write.

enum class Sink { TextFile, Pdf, StandardOutput };

const char* sinkName(Sink sink)
{
    switch (sink) {
    case Sink::TextFile: return "TextFile";
    case Sink::Pdf: return "Pdf";
    case Sink::StandardOutput: return "StandardOutput";
    }
    return "";
}

// The command that sends `sink` into `folder`, and the file it writes there.
struct SinkRun {
    std::vector<std::string> args;
    fs::path file;
};

SinkRun sinkRun(Sink sink, const fs::path& folder)
{
    switch (sink) {
    case Sink::TextFile: return {{"write-list", "--dest", folder.string() + "/"}, folder / "sport DCategoria A.txt"};
    case Sink::Pdf:
        return {{"print-certificate", "--group", "d", "--ring", "06-0012", "--sex", "Macho", "--pdf",
                 (folder / "certificado.pdf").string()},
                folder / "certificado.pdf"};
    case Sink::StandardOutput: return {{"--json", "grupo-d", "--category", "A"}, folder / "salida.json"};
    }
    return {};
}

test::CliResult runSink(const std::string& dataDir, Sink sink, const SinkRun& run)
{
    const char* env = std::getenv("PENDOLIA_CLI");
    std::vector<std::string> args{env && *env ? env : PENDOLIA_CLI_PATH, "--data-dir", dataDir};
    args.insert(args.end(), run.args.begin(), run.args.end());
    if (sink == Sink::StandardOutput) // as a shell redirection does it
        args.insert(args.begin(), {"/bin/sh", "-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh", run.file.string()});
    return test::runProgram(args);
}

// Files whose name marks them as a writer's temporary file.
std::vector<std::string> temporaries(const fs::path& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            found.push_back(name);
    }
    return found;
}

enum class Setting { Here, FullDisk, OrdinaryUser };

struct FailingCliDestination {
    const char* name;
    // The outputs this way of failing applies to, each with what the message must say (nullptr:
    // the write succeeds).
    std::map<Sink, const char*> outcomes;
    Setting setting;
    // Puts the destination in place (the earlier file is there already unless the sink is
    // standard output); returns "" or "SKIP: why".
    std::function<std::string(const fs::path& folder, const fs::path& file)> prepare;
    // What must hold afterwards besides the status, the message and the temporary files.
    std::function<std::string(const fs::path& folder, const fs::path& file, Sink sink)> check;
};

const std::string kEarlier = "anterior\r\n";

std::string earlierKept(const fs::path&, const fs::path& file, Sink sink)
{
    return sink == Sink::StandardOutput || test::readFile(file) == kEarlier ? "" : "the earlier file was changed";
}

// Fills the file system of `folder` up to the last byte.
std::string fillUp(const fs::path& folder, const fs::path&)
{
    const int fd = ::open((folder / "relleno").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return "cannot create the filler file";
    for (const std::size_t size : {std::size_t{4096}, std::size_t{1}}) {
        const std::string chunk(size, 'r');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
    }
    ::close(fd);
    return "";
}

std::vector<FailingCliDestination> failingCliDestinations()
{
    constexpr const char* kFull = "no queda espacio en el disco";
    return {
        {"FullDisk",
         {{Sink::TextFile, kFull}, {Sink::Pdf, kFull}, {Sink::StandardOutput, kFull}},
         Setting::FullDisk,
         fillUp,
         earlierKept},
        // The file name leads to /dev/full: as a file to replace, a device is refused; as standard
        // output, every write to it fails.
        {"DevFull",
         {{Sink::TextFile, "es un dispositivo, no un archivo"},
          {Sink::Pdf, "es un dispositivo, no un archivo"},
          {Sink::StandardOutput, kFull}},
         Setting::Here,
         [](const fs::path&, const fs::path& file) {
             fs::remove(file);
             fs::create_symlink("/dev/full", file);
             return std::string();
         },
         [](const fs::path&, const fs::path& file, Sink) {
             std::error_code ec;
             return fs::is_symlink(file, ec) && fs::read_symlink(file, ec) == "/dev/full"
                        ? std::string()
                        : std::string("the link to /dev/full was replaced");
         }},
        {"ReadOnlyFolder",
         {{Sink::TextFile, "permiso denegado"}, {Sink::Pdf, "permiso denegado"}},
         Setting::OrdinaryUser,
         [](const fs::path& folder, const fs::path&) {
             fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
             return std::string();
         },
         earlierKept},
        {"Fifo",
         {{Sink::TextFile, "es una tubería (fifo), no un archivo"},
          {Sink::Pdf, "es una tubería (fifo), no un archivo"}},
         Setting::Here,
         [](const fs::path&, const fs::path& file) {
             fs::remove(file);
             return ::mkfifo(file.c_str(), 0644) == 0 ? std::string() : std::string("SKIP: mkfifo failed");
         },
         [](const fs::path&, const fs::path& file, Sink) {
             return fs::is_fifo(file) ? std::string() : std::string("the fifo was replaced");
         }},
        {"SymbolicLink",
         {{Sink::TextFile, nullptr}, {Sink::Pdf, nullptr}},
         Setting::Here,
         [](const fs::path& folder, const fs::path& file) {
             // A relative link into another folder, which holds the earlier file.
             fs::create_directory(folder / "real");
             fs::rename(file, folder / "real" / file.filename());
             fs::create_symlink(fs::path("real") / file.filename(), file);
             return std::string();
         },
         [](const fs::path& folder, const fs::path& file, Sink) {
             const std::string bytes = test::readFile(folder / "real" / file.filename());
             if (!fs::is_symlink(file))
                 return std::string("the link was replaced by a file");
             if (bytes == kEarlier || bytes.empty())
                 return std::string("the file the link leads to was not written");
             if (!temporaries(folder / "real").empty())
                 return std::string("a temporary file was left beside the link's target");
             return std::string();
         }},
        {"LeftoverOfAnInterruptedRun",
         {{Sink::TextFile, nullptr}, {Sink::Pdf, nullptr}},
         Setting::Here,
         [](const fs::path&, const fs::path& file) {
             test::writeFile(checkedWriteTemporary(file), "half a file from a run that was cut off");
             return std::string();
         },
         [](const fs::path&, const fs::path& file, Sink) {
             return test::readFile(file) != kEarlier ? std::string() : std::string("the file was not written");
         }},
    };
}

struct CliDestinationCase {
    FailingCliDestination destination;
    Sink sink;
};

void PrintTo(const CliDestinationCase& c, std::ostream* os)
{
    *os << c.destination.name << " / " << sinkName(c.sink);
}

std::vector<CliDestinationCase> cliDestinationCases()
{
    std::vector<CliDestinationCase> cases;
    for (const auto& d : failingCliDestinations())
        for (const auto& [sink, reason] : d.outcomes)
            cases.push_back({d, sink});
    return cases;
}

// Runs the output against the destination; "" when all held, else what did not.
std::string meetDestination(const FailingCliDestination& d, Sink sink, const std::string& dataDir,
                            const fs::path& folder)
{
    const SinkRun run = sinkRun(sink, folder);
    if (sink != Sink::StandardOutput)
        test::writeFile(run.file, kEarlier);
    if (std::string r = d.prepare(folder, run.file); !r.empty())
        return r;
    const test::CliResult result = runSink(dataDir, sink, run);
    std::string report;
    if (const char* reason = d.outcomes.at(sink)) {
        if (result.exitCode != 1)
            report += "exit status " + std::to_string(result.exitCode) + " instead of 1; ";
        if (!contains(result.err, std::string("pendolia-cli: ")) || !contains(result.err, reason))
            report += std::string("stderr does not say \"") + reason + "\": " + result.err + "; ";
    } else if (result.exitCode != 0) {
        report += "failed: " + result.err + "; ";
    }
    if (const auto left = temporaries(folder); !left.empty())
        report += "a temporary file was left: " + left.front() + "; ";
    report += d.check(folder, run.file, sink);
    return report;
}

class FailingCliDestinationTest : public ::testing::TestWithParam<CliDestinationCase> {
protected:
    void SetUp() override
    {
        fed.SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const test::CliResult built = fed.cli({"grupo-d", "--category", "A"});
        ASSERT_EQ(built.exitCode, 0) << built.err;
        fs::create_directory(folder);
    }
    test::GrupoFederation fed;
    fs::path folder = fed.dir / "salida";
};

TEST_P(FailingCliDestinationTest, FailsWithStatusOneAndKeepsTheEarlierFile)
{
    const FailingCliDestination& d = GetParam().destination;
    const Sink sink = GetParam().sink;
    switch (d.setting) {
    case Setting::Here: EXPECT_CHILD_OK(meetDestination(d, sink, fed.dataDir, folder)); break;
    case Setting::FullDisk:
        EXPECT_CHILD_OK(inChild([&]() -> std::string {
            if (!mountTinyTmpfs(folder, 256 * 1024))
                return "SKIP: a tmpfs cannot be mounted here (it needs root)";
            return meetDestination(d, sink, fed.dataDir, folder);
        }));
        break;
    case Setting::OrdinaryUser:
        if (::geteuid() != 0) {
            EXPECT_CHILD_OK(meetDestination(d, sink, fed.dataDir, folder));
            break;
        }
        // Root writes anywhere: the command runs as the unprivileged user "nobody", who owns the
        // data folder.
        constexpr uid_t kNobody = 65534;
        for (const auto& entry : fs::recursive_directory_iterator(fed.dir.path()))
            (void)!::lchown(entry.path().c_str(), kNobody, kNobody);
        (void)!::chown(fed.dir.path().c_str(), kNobody, kNobody);
        EXPECT_CHILD_OK(inChild([&]() -> std::string {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                return "SKIP: cannot become an ordinary user here";
            return meetDestination(d, sink, fed.dataDir, folder);
        }));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, FailingCliDestinationTest, ::testing::ValuesIn(cliDestinationCases()),
                         [](const auto& info) {
                             return std::string(info.param.destination.name) + "_" + sinkName(info.param.sink);
                         });

// ---- Read-only databases ------------------------------------------------------------------

TEST(ReadOnlyDatabase, AReadOnlyWorkDatabaseSaysSoAndKeepsItsTables)
{
    TempDir dir;
    const fs::path data = dir / "datos";
    std::vector<ScoringRow> before;
    {
        Session session(data);
        session.settings().saveConditions(someConditions());
        session.work().replace(scoringRows(5), {TotalsRow{"07-1", "0042", 1, 300, 12.5}});
        before = session.work().scoringRows();
    }
    {
        MAKE_UNWRITABLE(lock, data / "grupod.db");
        try {
            Session session(data);
            session.work().replace(scoringRows(3), {});
            ADD_FAILURE() << "wrote to a read-only work database";
        } catch (const StoreError& e) {
            EXPECT_TRUE(contains(e.what(), "grupod.db")) << e.what();
        }
    }
    Session session(data);
    EXPECT_EQ(session.work().scoringRows(), before);
    EXPECT_EQ(session.work().totalsRows().size(), 1u);
    EXPECT_EQ(session.settings().loadConditions(), someConditions());
}

TEST(ReadOnlyDatabase, AReadOnlySettingsDatabaseSaysSoAndKeepsTheConditions)
{
    TempDir dir;
    const fs::path data = dir / "datos";
    {
        Session session(data);
        session.settings().saveConditions(someConditions());
    }
    {
        MAKE_UNWRITABLE(lock, data / "Pendolia.db");
        try {
            Session session(data);
            Conditions changed = someConditions();
            changed.km1 = 5;
            session.settings().saveConditions(changed);
            ADD_FAILURE() << "wrote to a read-only settings database";
        } catch (const StoreError& e) {
            EXPECT_TRUE(contains(e.what(), "Pendolia.db")) << e.what();
        }
    }
    Session session(data);
    EXPECT_EQ(session.settings().loadConditions(), someConditions());
}

// ---- A database locked by another program ---------------------------------------------------
//
// The busy timeout is what lets the window and the command line share the files: a lock let go
// within it must not fail a save, one held past it must fail it cleanly. The tests shorten it.

constexpr auto kBusyTimeout = std::chrono::milliseconds(400);

// Another process holds an exclusive lock on `file` from construction until `holdFor` has passed,
// or (without it) until the object dies.
class OtherProcessLock {
public:
    explicit OtherProcessLock(const fs::path& file, std::optional<std::chrono::milliseconds> holdFor = std::nullopt)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            char ok = 0;
            if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
                ok = 1;
            (void)!::write(ready[1], &ok, 1);
            pollfd until{release[0], POLLIN, 0};
            ::poll(&until, 1, holdFor ? static_cast<int>(holdFor->count()) : -1); // until the time or the test lets go
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char ok = 0;
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~OtherProcessLock()
    {
        if (release_ >= 0)
            ::close(release_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

// One store, locked by another program while it is saved to.
struct LockCase {
    const char* name;
    const char* file;                                 // the database the other program locks
    std::optional<std::chrono::milliseconds> holdFor; // unset: held past the busy timeout
    // Saves a change; then checks what the store holds, given whether the save was to succeed.
    std::function<void(Session&)> save;
    std::function<void(Session&, bool saved)> check;
};

std::vector<LockCase> lockCases()
{
    auto saveSettings = [](Session& s) {
        Conditions changed = someConditions();
        changed.ruta = "D:\\Otra\\";
        ExtraSettings extra;
        extra.presidente = "Otro";
        s.settings().save(changed, extra);
    };
    auto checkSettings = [](Session& s, bool saved) {
        EXPECT_EQ(s.settings().loadConditions()->ruta, saved ? "D:\\Otra\\" : someConditions().ruta);
        EXPECT_EQ(s.settings().loadExtra().presidente, saved ? "Otro" : "Presidente anterior");
    };
    auto saveWork = [](Session& s) { s.work().replace(scoringRows(8), {}); };
    auto checkWork = [](Session& s, bool saved) { EXPECT_EQ(s.work().scoringRows().size(), saved ? 8u : 5u); };
    const auto briefly = std::chrono::milliseconds(100);
    return {
        {"SettingsLetGoInTime", "Pendolia.db", briefly, saveSettings, checkSettings},
        {"SettingsHeldTooLong", "Pendolia.db", std::nullopt, saveSettings, checkSettings},
        {"WorkLetGoInTime", "grupod.db", briefly, saveWork, checkWork},
        {"WorkHeldTooLong", "grupod.db", std::nullopt, saveWork, checkWork},
    };
}

class LockedDatabaseTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockedDatabaseTest, ASaveWaitsForALockWithinTheBusyTimeoutAndFailsCleanlyPastIt)
{
    const LockCase& c = GetParam();
    test::StoreBusyTimeout shortWait(kBusyTimeout);
    TempDir dir;
    const fs::path data = dir / "datos";
    Session session(data);
    session.settings().saveConditions(someConditions());
    ExtraSettings extra;
    extra.presidente = "Presidente anterior";
    session.settings().saveExtra(extra);
    session.work().replace(scoringRows(5), {});
    const bool letGo = c.holdFor.has_value();
    {
        OtherProcessLock lock(data / c.file, c.holdFor);
        ASSERT_TRUE(lock.locked());
        try {
            c.save(session);
            EXPECT_TRUE(letGo) << "saved into a database locked past the busy timeout";
        } catch (const StoreError& e) {
            EXPECT_FALSE(letGo) << "a lock let go within the busy timeout failed the save: " << e.what();
            EXPECT_TRUE(contains(e.what(), c.file)) << e.what();
            EXPECT_TRUE(contains(e.what(), "locked")) << e.what();
        }
    }
    c.check(session, letGo);
}

INSTANTIATE_TEST_SUITE_P(Stores, LockedDatabaseTest, ::testing::ValuesIn(lockCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Outputs and stores that fail: a destination that cannot be created or written, a full disk, a
// read-only work or settings database, a settings database locked by another program. Each gives
// a message that says what failed and where, and leaves the settings, the work tables and any
// earlier output file as they were.
//
// The tests run as root, where file modes stop nothing: read-only files are made immutable
// (FS_IOC_SETFLAGS, as chattr +i does) and the full disk is a small tmpfs mounted in a private
// mount namespace of a child process (or, where mounting is not allowed, a file size limit). A
// test skips, saying why, when the machine can express neither.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "certificate/certificate_file.hpp"
#include "classification/classification_document.hpp"
#include "common/output_destination.hpp"
#include "common/table_export.hpp"
#include "common/text_file.hpp"
#include "data/session.hpp"
#include "data/settings_store.hpp"
#include "data/work_store.hpp"
#include "groupd/text_list.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sets or clears the immutable flag of a file or folder; false where the file system has none.
bool setImmutable(const fs::path& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Immutable for the life of the object (the temporary folders must stay removable).
class Immutable {
public:
    explicit Immutable(fs::path path) : path_(std::move(path)), on_(setImmutable(path_, true)) {}
    ~Immutable()
    {
        if (on_)
            setImmutable(path_, false);
    }
    bool on() const { return on_; }

private:
    fs::path path_;
    bool on_;
};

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

// A full disk in this child: a tmpfs of `bytes` mounted over `dir` in a private mount namespace,
// or else a limit on the size of any file written. Returns how, or "" when neither works.
std::string fillableDisk(const fs::path& dir, std::size_t bytes)
{
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0)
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

// The three "Documento" outputs, each with a destination typed by the operator.
struct Output {
    const char* name;
    std::function<void(const PathResolver&, const std::string&)> write;
};

std::vector<Output> outputs()
{
    return {
        {"GrupoDList",
         [](const PathResolver& r, const std::string& dest) { groupd::writeTextList(r, dest, 'A', {}); }},
        {"GrupoCCertificate",
         [](const PathResolver& r, const std::string& dest) {
             groupc::CertificateFileInput in;
             in.anilla = "07-1";
             groupc::writeCertificateFile(r, dest, in);
         }},
        {"ClassificationDocument",
         [](const PathResolver& r, const std::string& dest) {
             ClassificationForm form;
             form.header.codigo = "V01";
             writeClassificationDocument(form, dest, r);
         }},
    };
}

} // namespace

// ---- Destinations ---------------------------------------------------------------------------

class FailingDestination : public ::testing::TestWithParam<Output> {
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

TEST_P(FailingDestination, AFolderThatCannotBeCreated)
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
}

TEST_P(FailingDestination, AFolderThatCannotBeWrittenKeepsTheEarlierFile)
{
    const fs::path folder = dir / "salida";
    fs::create_directory(folder);
    // An earlier file of each name the outputs write.
    for (const auto& name : {"sport DCategoria A.txt", "sport C .txt", "Clafv01.txt"})
        test::writeFile(folder / name, "anterior\r\n");
    Immutable lock(folder);
    if (!lock.on())
        GTEST_SKIP() << "the file system of " << folder << " has no immutable flag";
    expectFailure(folder.string() + "\\", folder.string());
    for (const auto& name : {"sport DCategoria A.txt", "sport C .txt", "Clafv01.txt"})
        EXPECT_EQ(test::readFile(folder / name), "anterior\r\n") << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailingDestination, ::testing::ValuesIn(outputs()),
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
        Immutable lock(data / "grupod.db");
        if (!lock.on())
            GTEST_SKIP() << "the file system of " << data << " has no immutable flag";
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
        Immutable lock(data / "Pendolia.db");
        if (!lock.on())
            GTEST_SKIP() << "the file system of " << data << " has no immutable flag";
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

// Another process holds an exclusive lock on `file` while it lives.
class OtherProcessLock {
public:
    explicit OtherProcessLock(const fs::path& file)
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
            char c;
            (void)!::read(release[0], &c, 1); // until the test lets go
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

TEST(LockedDatabase, ASettingsDatabaseLockedByAnotherProgramSaysSo)
{
    TempDir dir;
    const fs::path data = dir / "datos";
    Session session(data);
    session.settings().saveConditions(someConditions());
    ExtraSettings extra;
    extra.presidente = "Presidente anterior";
    session.settings().saveExtra(extra);
    {
        OtherProcessLock lock(data / "Pendolia.db");
        ASSERT_TRUE(lock.locked());
        Conditions changed = someConditions();
        changed.ruta = "D:\\Otra\\";
        ExtraSettings otherExtra = extra;
        otherExtra.presidente = "Otro";
        try {
            session.settings().save(changed, otherExtra);
            ADD_FAILURE() << "saved into a locked settings database";
        } catch (const StoreError& e) {
            EXPECT_TRUE(contains(e.what(), "Pendolia.db")) << e.what();
            EXPECT_TRUE(contains(e.what(), "locked")) << e.what();
        }
    }
    EXPECT_EQ(session.settings().loadConditions(), someConditions());
    EXPECT_EQ(session.settings().loadExtra(), extra);
}

TEST(LockedDatabase, AWorkDatabaseLockedByAnotherProgramKeepsItsTables)
{
    TempDir dir;
    const fs::path data = dir / "datos";
    Session session(data);
    session.work().replace(scoringRows(5), {});
    const auto before = session.work().scoringRows();
    {
        OtherProcessLock lock(data / "grupod.db");
        ASSERT_TRUE(lock.locked());
        try {
            session.work().replace(scoringRows(8), {});
            ADD_FAILURE() << "wrote into a locked work database";
        } catch (const StoreError& e) {
            EXPECT_TRUE(contains(e.what(), "grupod.db")) << e.what();
        }
    }
    EXPECT_EQ(session.work().scoringRows(), before);
}

#include "common/checked_write.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace pendolia {
namespace {

std::size_t entries(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::string failureOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const FileWriteError& e) {
        return e.what();
    }
    return "";
}

TEST(WriteFileChecked, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    test::TempDir dir;
    const fs::path file = dir / "lista.txt";
    test::writeFile(file, std::string(5000, 'x'));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeFileChecked(file, "nuevo");
    EXPECT_EQ(test::readFile(file), "nuevo");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(dir.path()), 1u);
}

// What is in the file's place decides: a file that is not there is made, one that is there is
// replaced, anything else is refused naming the full path and what is in the way.
TEST(WriteFileChecked, ADestinationThatIsNoFileIsRefusedAndLeftAsItWas)
{
    test::TempDir dir;
    fs::create_directory(dir / "carpeta");
    ASSERT_EQ(::mkfifo((dir / "tuberia").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", dir / "dispositivo");
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"carpeta", "es una carpeta, no un archivo"},
        {"tuberia", "es una tubería (fifo), no un archivo"},
        {"dispositivo", "es un dispositivo, no un archivo"},
        {"no existe/lista.txt", "no existe el archivo o la carpeta"},
        {"carpeta/", "falta el nombre del archivo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = failureOf([&] { writeFileChecked(dir / c.name, "x"); });
        EXPECT_EQ(message,
                  "no se pudo grabar el archivo " + (dir / c.name).lexically_normal().string() + ": " + c.reason);
    }
    EXPECT_TRUE(fs::is_empty(dir / "carpeta"));
    EXPECT_TRUE(fs::is_fifo(dir / "tuberia"));
    EXPECT_EQ(fs::read_symlink(dir / "dispositivo"), "/dev/null");
    EXPECT_EQ(entries(dir.path()), 3u); // no temporary file left
}

TEST(WriteFileChecked, ARelativePathIsNamedInFullInTheMessage)
{
    const std::string message = failureOf([] { writeFileChecked("no-existe-esta-carpeta/lista.txt", "x"); });
    EXPECT_EQ(message, "no se pudo grabar el archivo " +
                           (fs::current_path() / "no-existe-esta-carpeta/lista.txt").string() +
                           ": no existe el archivo o la carpeta");
}

// A link is written through: the file it leads to is replaced (or made), beside itself, and the
// link stays a link.
TEST(WriteFileChecked, ASymbolicLinkIsWrittenThrough)
{
    test::TempDir dir;
    fs::create_directories(dir / "a" / "b");
    test::writeFile(dir / "a" / "b" / "real.txt", "anterior");
    fs::create_symlink("b/real.txt", dir / "a" / "relativo");   // relative to its own folder
    fs::create_symlink(dir / "a" / "relativo", dir / "cadena"); // a link to a link
    fs::create_symlink("b/nuevo.txt", dir / "a" / "colgante");  // leads to a file not yet there
    writeFileChecked(dir / "cadena", "por la cadena");
    EXPECT_EQ(test::readFile(dir / "a" / "b" / "real.txt"), "por la cadena");
    writeFileChecked(dir / "a" / "colgante", "hecho");
    EXPECT_EQ(test::readFile(dir / "a" / "b" / "nuevo.txt"), "hecho");
    EXPECT_TRUE(fs::is_symlink(dir / "cadena"));
    EXPECT_TRUE(fs::is_symlink(dir / "a" / "relativo"));
    EXPECT_TRUE(fs::is_symlink(dir / "a" / "colgante"));
    EXPECT_EQ(entries(dir / "a" / "b"), 2u);
    EXPECT_EQ(entries(dir / "a"), 3u);

    fs::create_symlink("bucle", dir / "bucle");
    EXPECT_NE(failureOf([&] { writeFileChecked(dir / "bucle", "x"); }).find("demasiados enlaces simbólicos"),
              std::string::npos);
}

TEST(WriteFileChecked, TheTemporaryFileOfAnInterruptedRunIsClearedByTheNextWrite)
{
    test::TempDir dir;
    const fs::path file = dir / "sport C .txt";
    test::writeFile(file, "anterior");
    test::writeFile(checkedWriteTemporary(file), std::string(10000, 'm'));
    EXPECT_EQ(checkedWriteTemporary(file).parent_path(), dir.path());
    writeFileChecked(file, "nuevo");
    EXPECT_EQ(test::readFile(file), "nuevo");
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A second writer of the same file while the first is still writing is refused; the first one's
// temporary file is left to it.
TEST(WriteFileChecked, TwoWritersOfOneFileDoNotMix)
{
    test::TempDir dir;
    const fs::path file = dir / "lista.txt";
    test::writeFile(file, "anterior");
    const fs::path temp = checkedWriteTemporary(file);
    const int other = ::open(temp.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    ASSERT_EQ(::write(other, "a medias", 8), 8);
    // The lock belongs to the open file: another open of the same name is another writer.
    EXPECT_NE(failureOf([&] { writeFileChecked(file, "nuevo"); }).find("otro programa lo está grabando"),
              std::string::npos);
    EXPECT_EQ(test::readFile(file), "anterior");
    EXPECT_EQ(test::readFile(temp), "a medias");
    ::close(other);
    writeFileChecked(file, "nuevo");
    EXPECT_EQ(test::readFile(file), "nuevo");
    EXPECT_FALSE(fs::exists(temp));
}

// A file made piece by piece: parts written again in place, a gap read as zeros, the earlier
// file replaced only by commit() and keeping its permissions.
TEST(CheckedFile, PiecesInPlaceReplaceTheFileOnlyWhenCommitted)
{
    test::TempDir dir;
    const fs::path file = dir / "pal25.mdb";
    test::writeFile(file, "anterior");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        CheckedFile out(file);
        out.append("cabecera");
        out.writeAt(12, "datos");
        out.writeAt(0, "CAB");
        EXPECT_EQ(out.size(), 17u);
        EXPECT_EQ(test::readFile(file), "anterior");
        EXPECT_EQ(entries(dir.path()), 2u); // the temporary file beside it
        out.commit();
        EXPECT_THROW(out.append("más"), FileWriteError);
    }
    EXPECT_EQ(test::readFile(file), std::string("CABecera") + std::string(4, '\0') + "datos");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(dir.path()), 1u);
}

// Given up (an error of whoever writes, before commit) or failed on the way, the earlier file
// stays and no temporary file is left.
TEST(CheckedFile, AbandonedOrFailedLeavesTheEarlierFileAndNoTemporary)
{
    test::TempDir dir;
    const fs::path file = dir / "pal25.mdb";
    test::writeFile(file, "anterior");
    try {
        CheckedFile out(file);
        out.append(std::string(10000, 'x'));
        throw std::runtime_error("a row that cannot be written");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(test::readFile(file), "anterior");
    EXPECT_EQ(entries(dir.path()), 1u);

    // A disk that takes no more than 4 KB (a file size limit, in a child process).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        CheckedFile out(file);
        out.append(std::string(1000, 'x'));
        const std::string message = failureOf([&] { out.writeAt(2000, std::string(8000, 'y')); });
        if (message.find("no se pudo grabar el archivo " + file.string()) == std::string::npos)
            ::_exit(4);
        // The temporary file is gone at once; the writer has nothing left to commit.
        if (entries(dir.path()) != 1 || !failureOf([&] { out.commit(); }).size())
            ::_exit(5);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::readFile(file), "anterior");
    EXPECT_EQ(entries(dir.path()), 1u);
}

} // namespace
} // namespace pendolia

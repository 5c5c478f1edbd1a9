/*
 * Shared test helpers. TempDir makes a uniquely named scratch folder and deletes it, with
 * everything inside, when it dies. runProgram forks and execs a program with stdout and stderr
 * sent to files in such a folder, polls for its end against a deadline, and reads the files back.
 * runCli and makeRaceDb run the command-line tool through runProgram. readXlsx runs a Python
 * script in a child the same way to dump a workbook as tab-separated lines. readFile and writeFile
 * are the byte-exact accessors the others use.
 */
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace pendolia::test {

// Tries up to 100 names of the form pendolia-test-<pid>-<random>. create_directory returns false
// when the name already exists, so a clash just draws again; only after 100 clashes does
// construction throw.
TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("pendolia-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when the folder is already gone
    // or cannot be fully removed.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ProgramResult runProgram(const std::vector<std::string>& args, std::chrono::milliseconds limit)
{
    if (args.empty())
        throw std::invalid_argument("runProgram: no program");
    // Output goes to files rather than pipes, so a child that writes a lot cannot stall on a full
    // pipe while the parent only polls. The folder and both files vanish when this function
    // returns.
    TempDir scratch;
    const auto outPath = scratch / "out";
    const auto errPath = scratch / "err";
    // execvp needs mutable char*, so the arguments are copied and pointed into before the fork,
    // with the required terminating nullptr.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // In the child, stdin comes from /dev/null and stdout and stderr go into the two files. If
    // exec fails, _exit(127) ends the child without running the parent's copied destructors or
    // flushing its buffers.
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ProgramResult r;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The pause between polls doubles from 1 ms up to 50 ms (1, 2, 4, 8, 16, 32, 50, 50, ...). A
    // quick program is reaped almost at once, and a slow one costs few wakeups.
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // A waitpid interrupted by a signal (EINTR) is simply tried again on the next round.
        if (done < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        // Past the deadline the child is killed and then reaped with a blocking waitpid, so no
        // zombie is left behind.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(pause);
    }
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    if (r.timedOut) {
        r.exitCode = -1;
        r.err += "\n[" + args[0] + " killed after " + std::to_string(limit.count()) + " ms]";
    } else {
        // A normal exit gives its own status; death by a signal gives 128 plus the signal number,
        // e.g. 128 + 9 = 137 for SIGKILL.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return r;
}

CliResult runCli(const std::vector<std::string>& args)
{
    const char* env = std::getenv("PENDOLIA_CLI");
    // PENDOLIA_CLI, when set and non-empty, replaces the compiled-in path of the tool.
    std::vector<std::string> command{env && *env ? env : PENDOLIA_CLI_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return runProgram(command);
}

void makeRaceDb(const std::filesystem::path& scratch, const std::string& description, const std::filesystem::path& mdb)
{
    std::filesystem::create_directories(mdb.parent_path());
    // The JSON name joins the database stem and its folder name, e.g. .../2007/pal07.mdb gives
    // pal07-2007.json. Databases with the same name in different folders thus do not overwrite
    // each other's description.
    const auto json = scratch / (mdb.stem().string() + "-" + mdb.parent_path().filename().string() + ".json");
    writeFile(json, description);
    const CliResult r = runCli({"make-race-db", "--from", json.string(), "--out", mdb.string()});
    // ASSERT_EQ in a void helper only returns from the helper; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<SheetContents> readXlsx(const std::filesystem::path& path)
{
    // Returns nullopt, so the caller can skip, when python3 is not executable at this path, when
    // openpyxl is absent (the script exits 3) or when exec fails (127).
    const char* python = "/usr/bin/python3";
    if (::access(python, X_OK) != 0)
        return std::nullopt;
    TempDir scratch;
    const auto script = scratch / "read.py";
    // The script prints the active sheet's title, then one line per row of tab-separated
    // type:value cells. A newline inside a value becomes a backslash and n, so each row stays on
    // one line.
    writeFile(script, "import sys\n"
                      "try:\n"
                      "    import openpyxl\n"
                      "except ImportError:\n"
                      "    sys.exit(3)\n"
                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "print(ws.title)\n"
                      "for row in ws.iter_rows():\n"
                      "    print('\\t'.join('' if c.value is None else type(c.value).__name__ + ':' + str(c.value).replace('\\n', '\\\\n')"
                      " for c in row))\n");
    const auto outPath = scratch / "out";
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::execl(python, python, script.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 127)
        return std::nullopt;
    if (WEXITSTATUS(status) != 0)
        throw std::runtime_error("the workbook " + path.string() + " could not be read");
    SheetContents sheet;
    std::istringstream lines(readFile(outPath));
    std::string line;
    // The first line is the sheet name. Every later line is split at each tab, so a trailing tab
    // gives a final empty cell and an empty line gives one empty cell.
    std::getline(lines, sheet.name);
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // trunc replaces any earlier content; a failure to open or write is not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace pendolia::test

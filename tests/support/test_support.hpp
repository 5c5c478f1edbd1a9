#pragma once
// Small helpers shared by the test programs: scratch folders, files, and running programs.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pendolia::test {

// A fresh, empty folder under the system temp folder, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct ProgramResult {
    int exitCode = -1; // 128 + signal when killed; -1 when it could not be started or ran too long
    bool timedOut = false;
    std::string out;
    std::string err;
};
using CliResult = ProgramResult;

// Runs a program (a path, or a name looked up on PATH) with the arguments, no shell involved,
// stdin from /dev/null. A program still running after `limit` is killed: timedOut, exit code -1,
// and err says so, so that a test fails instead of hanging.
ProgramResult runProgram(const std::vector<std::string>& args,
                         std::chrono::milliseconds limit = std::chrono::seconds(60));

// Runs the built pendolia-cli with the given arguments (no shell involved), with the limit above.
CliResult runCli(const std::vector<std::string>& args);

// Makes the race database `mdb` from its JSON description with `pendolia-cli make-race-db`, as an
// operator would, creating its folder; the description is written into `scratch` first. Fails the
// test when the command fails.
void makeRaceDb(const std::filesystem::path& scratch, const std::string& description, const std::filesystem::path& mdb);

std::string readFile(const std::filesystem::path& path);

// A workbook read back by a spreadsheet library (Debian's python3-openpyxl): the sheet name, then
// one row per sheet row, each cell as "type:value" with the library's Python type (str, int,
// float, datetime, time) or "" for an empty cell. nullopt when the library is not installed.
struct SheetContents {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};
std::optional<SheetContents> readXlsx(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace pendolia::test

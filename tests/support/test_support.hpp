#pragma once
// Small helpers shared by the test programs: scratch folders and running pendolia-cli.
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

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built pendolia-cli with the given arguments (no shell involved).
CliResult runCli(const std::vector<std::string>& args);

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

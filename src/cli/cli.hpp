#pragma once
// pendolia-cli: the jobs of the windows without a display. Each command lives in a file of its
// own (cmd_*.cpp) and registers itself with a CommandRegistrar.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "data/session.hpp"
#include "common/table_export.hpp"

namespace pendolia::cli {

struct GlobalOptions {
    std::optional<std::string> dataDir;
    bool json = false;
    std::optional<std::string> today; // YYYY-MM-DD
};

// A failure of the job: message on stderr (and {"error": ...} on stdout with --json), exit status 1.
class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Wrong usage: message and a short hint on stderr, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CliEnv {
public:
    CliEnv(std::ostream& out, std::ostream& err) : out(out), err(err) {}
    GlobalOptions global;
    std::ostream& out;
    std::ostream& err;
    // Opened on first use, in the data folder of --data-dir / PENDOLIA_DATA_DIR / the default;
    // read-only work (showing, listing, explaining) asks for read-only access.
    Session& session(StoreAccess access = StoreAccess::ReadWrite);
    // Prints a JSON object (with --json) on stdout, pretty enough to read.
    void printJson(const nlohmann::json& value);

private:
    std::unique_ptr<Session> session_;
};

using CommandSetup = std::function<void(CLI::App& app, CliEnv& env)>;

// --csv FILE and --xlsx FILE of the commands that show a list.
struct ExportTargets {
    std::optional<std::string> csv, xlsx;
};
void addExportOptions(CLI::App* command, ExportTargets& targets, const std::string& what);
// Writes `table` (its texts in its decimal sign) to the files asked for, as checked writes; in
// plain-text mode names each full path.
void writeExports(CliEnv& env, const ExportTargets& targets, const ExportTable& table);

// A file named on the command line (--pdf): a drive-letter text goes through the drive map of the
// settings; any other is an ordinary path, a relative one from the current folder. Absolute.
std::filesystem::path commandLinePath(Session& session, const std::string& text);

// Registers a command; `order` places it in the help text.
struct CommandRegistrar {
    CommandRegistrar(int order, CommandSetup setup);
};

// The terminal behind stderr, when there is one: long work then shows a progress line there
// (never with --json). `main` fills it in; a caller running the tool in-process leaves it out.
struct Terminal {
    bool stderrIsTerminal = false;
    std::size_t columns = 80;
};

// Runs the tool; returns the exit status.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const Terminal& terminal = {});

// Aligned plain-text table for a person: columns padded to their widest cell.
std::string textTable(const std::vector<std::string>& headings,
                      const std::vector<std::vector<std::string>>& rows);

// The same table with its cells seen where they lie: `cell(row, column)` is the text of a
// cell, `rowCount` rows of as many columns as `headings`.
using CellText = std::function<std::string_view(std::size_t row, std::size_t column)>;
std::string textTable(const std::vector<std::string>& headings, std::size_t rowCount, const CellText& cell);

} // namespace pendolia::cli

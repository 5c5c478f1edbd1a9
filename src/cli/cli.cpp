#include "cli/cli.hpp"

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <streambuf>

#include "cli/completion.hpp"
#include "cli/progress_line.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "pendolia/version.hpp"

namespace pendolia::cli {

namespace {

std::multimap<int, CommandSetup>& registry()
{
    static std::multimap<int, CommandSetup> commands;
    return commands;
}

} // namespace

CommandRegistrar::CommandRegistrar(int order, CommandSetup setup)
{
    registry().emplace(order, std::move(setup));
}

Session& CliEnv::session()
{
    if (!session_) {
        std::optional<std::filesystem::path> option;
        if (global.dataDir)
            option = *global.dataDir;
        session_ = std::make_unique<Session>(resolveDataDir(option));
        if (session_->importProblem)
            err << "pendolia-cli: " << *session_->importProblem << "\n";
        if (global.today) {
            auto d = DateTime::parseIso(*global.today);
            if (!d)
                throw UsageError("--today expects YYYY-MM-DD, not " + *global.today);
            session_->fixedToday = *d;
        }
    }
    return *session_;
}

void CliEnv::printJson(const nlohmann::json& value)
{
    out << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

std::string textTable(const std::vector<std::string>& headings,
                      const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths(headings.size(), 0);
    auto measure = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], textLength(cells[i]));
    };
    measure(headings);
    for (const auto& r : rows)
        measure(r);
    std::ostringstream s;
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            std::string cell = i < cells.size() ? cells[i] : std::string();
            text += (i + 1 < widths.size()) ? fixedWidth(cell, widths[i]) + "  " : cell;
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        s << text << "\n";
    };
    line(headings);
    for (const auto& r : rows)
        line(r);
    return s.str();
}

namespace {

// Passes everything on to `target`, erasing the progress line first: what the tool prints starts
// on a clean line.
class AfterProgressLine : public std::streambuf {
public:
    AfterProgressLine(std::streambuf* target, ProgressLine& line) : target_(target), line_(line) {}

protected:
    int_type overflow(int_type c) override
    {
        line_.finish();
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        return target_->sputc(traits_type::to_char_type(c));
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        line_.finish();
        return target_->sputn(s, n);
    }
    int sync() override { return target_->pubsync(); }

private:
    std::streambuf* target_;
    ProgressLine& line_;
};

int runTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err, ProgressLine* progressLine)
{
    CliEnv env(out, err);
    CLI::App app{"pendolia-cli: the jobs of the Pendolia windows from the command line"};
    app.name("pendolia-cli");
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Show the help of every command");
    app.add_option("--data-dir", env.global.dataDir, "Data folder (default: $PENDOLIA_DATA_DIR or the per-user folder)");
    app.add_flag("--json", env.global.json, "Machine-readable output on stdout");
    app.add_option("--today", env.global.today, "Date to use as today (YYYY-MM-DD)");
    app.set_version_flag("--version", std::string("pendolia-cli ") + kVersion, "Muestra la versión y termina");
    for (auto& [order, setup] : registry())
        setup(app, env);
    // The bash completion script (installed with the program); not shown in the help.
    app.add_flag_callback(
           "--bash-completion", [&app, &out] { out << bashCompletion(app); throw CLI::Success(); },
           "Escribe el guion de autocompletado de bash")
        ->group("");

    // The progress line listens from the start; --json is known only once the command runs.
    const ProgressListener listener([&env, progressLine](const ProgressStep& step) {
        if (progressLine && !env.global.json) // a program reading --json has no use for it
            progressLine->show(step);
    });

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::Success& e) { // --version, --bash-completion
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        err << "pendolia-cli: " << e.what() << "\n\n" << app.help();
        return 2;
    } catch (const UsageError& e) {
        err << "pendolia-cli: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "pendolia-cli: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const Terminal& terminal)
{
    if (!terminal.stderrIsTerminal)
        return runTool(argc, argv, out, err, nullptr);
    ProgressLine line(err, terminal.columns);
    AfterProgressLine outBuf(out.rdbuf(), line), errBuf(err.rdbuf(), line);
    std::ostream cleanOut(&outBuf), cleanErr(&errBuf);
    const int status = runTool(argc, argv, cleanOut, cleanErr, &line);
    line.finish();
    cleanOut.flush();
    cleanErr.flush();
    return status;
}

} // namespace pendolia::cli

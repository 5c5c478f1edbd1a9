/*
 * Shared machinery of the command-line tool. Commands register setup callbacks in a static
 * multimap keyed by help order, and runTool builds one CLI11 app and lets each setup add its
 * subcommand. It translates the parser's labels and errors into Spanish and turns exceptions into
 * exit statuses 1 or 2. CliEnv opens the Session only on first use, so a command that never
 * touches data opens nothing. When stderr is a terminal, run wraps both streams so that any output
 * first erases the progress line, and a run whose output did not arrive becomes status 1.
 */
#include "cli/cli.hpp"

#include <algorithm>
#include <iostream>
#include <map>
#include <regex>
#include <string_view>
#include <sstream>
#include <streambuf>

#include "cli/completion.hpp"
#include "cli/progress_line.hpp"
#include "cli/standard_output.hpp"
#include "common/checked_write.hpp"
#include "common/paths.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "pendolia/version.hpp"

namespace pendolia::cli {

namespace {

// A function-local static is built on its first call, so registrars in other files that run during
// static initialisation always find the map ready, whatever the order of those files.
std::multimap<int, CommandSetup>& registry()
{
    static std::multimap<int, CommandSetup> commands;
    return commands;
}

} // namespace

// Runs during static initialisation; entries with equal order sit in the multimap in the order
// they were emplaced.
CommandRegistrar::CommandRegistrar(int order, CommandSetup setup)
{
    registry().emplace(order, std::move(setup));
}

Session& CliEnv::session(StoreAccess access)
{
    // Only the first call opens the session; the access of later calls is ignored, so the first
    // command that asks decides read-only or read-write.
    if (!session_) {
        std::optional<std::filesystem::path> option;
        if (global.dataDir)
            option = *global.dataDir;
        session_ = std::make_unique<Session>(resolveDataDir(option), access);
        // Problems found while opening are reported on stderr, but the command goes on.
        if (session_->importProblem)
            err << "pendolia-cli: " << *session_->importProblem << "\n";
        if (session_->workSetAside)
            err << "pendolia-cli: " << *session_->workSetAside << "\n";
        // --today is checked here and not at parse time, so a malformed date is a usage error only
        // once a command opens the session.
        if (global.today) {
            auto d = DateTime::parseIso(*global.today);
            if (!d)
                throw UsageError("--today espera AAAA-MM-DD, no " + *global.today);
            session_->fixedToday = *d;
        }
    }
    return *session_;
}

void CliEnv::printJson(const nlohmann::json& value)
{
    // Indented by two; invalid UTF-8 in a string is replaced instead of making dump throw.
    out << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void addExportOptions(CLI::App* command, ExportTargets& targets, const std::string& what)
{
    command->add_option("--csv", targets.csv, "Graba " + what + " como CSV (UTF-8, separado por ;)");
    command->add_option("--xlsx", targets.xlsx, "Graba " + what + " como hoja de cálculo .xlsx");
}

std::filesystem::path commandLinePath(Session& session, const std::string& text)
{
    // Only a text isDrivePath accepts goes through the session's resolver; any other is taken as
    // given, and fullPathText makes the result full.
    const std::filesystem::path file =
        isDrivePath(text) ? session.resolver().resolve(text) : std::filesystem::path(text);
    return fullPathText(file);
}

void writeExports(CliEnv& env, const ExportTargets& targets, const ExportTable& table)
{
    // With --json the "Grabado" lines are left out, so stdout holds only the JSON.
    const auto done = [&env](const std::string& file) {
        if (!env.global.json)
            env.out << "Grabado: " << fullPathText(file) << "\n";
    };
    // The CSV is written before the XLSX; if the CSV write throws, the XLSX is never attempted.
    if (targets.csv) {
        writeCsvFile(table, *targets.csv);
        done(*targets.csv);
    }
    if (targets.xlsx) {
        writeXlsxFile(table, *targets.xlsx);
        done(*targets.xlsx);
    }
}

std::string textTable(const std::vector<std::string>& headings, std::size_t rowCount, const CellText& cell)
{
    // Each cell's length (in characters) is counted once: a national list has a million cells.
    const std::size_t columns = headings.size();
    std::vector<std::size_t> lengths;
    // One length per heading, then one per cell in row-major order: the same order in which the
    // line lambda later reads them back.
    lengths.reserve((rowCount + 1) * columns);
    std::vector<std::size_t> widths(columns, 0);
    std::size_t bytes = 0;
    auto measure = [&](std::string_view text, std::size_t column) {
        const std::size_t length = textLength(text);
        lengths.push_back(length);
        widths[column] = std::max(widths[column], length);
        bytes += text.size();
    };
    for (std::size_t c = 0; c < columns; ++c)
        measure(headings[c], c);
    for (std::size_t r = 0; r < rowCount; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            measure(cell(r, c), c);
    // Each column counts its width plus two blanks; widths 3 and 5 give 12. This is an upper bound
    // for the reserve, because trailing blanks are trimmed.
    std::size_t lineWidth = 0;
    for (std::size_t w : widths)
        lineWidth += w + 2;
    std::string out;
    out.reserve(bytes + (rowCount + 1) * (lineWidth + 1));
    // Advances once per cell written, so headings and rows must be written in exactly the order
    // they were measured.
    const std::size_t* length = lengths.data();
    // Every column but the last padded to its width and followed by two blanks; no blank ends a line.
    auto line = [&](auto&& text) {
        const std::size_t start = out.size();
        for (std::size_t c = 0; c < columns; ++c, ++length) {
            out += text(c);
            if (c + 1 < columns)
                out.append(widths[c] - *length + 2, ' ');
        }
        // The last column is never padded, but an empty last cell would leave the previous
        // column's padding, and a cell may end in blanks itself; both are stripped here.
        while (out.size() > start && out.back() == ' ')
            out.pop_back();
        out += '\n';
    };
    line([&](std::size_t c) { return std::string_view(headings[c]); });
    for (std::size_t r = 0; r < rowCount; ++r)
        line([&](std::size_t c) { return cell(r, c); });
    return out;
}

std::string textTable(const std::vector<std::string>& headings,
                      const std::vector<std::vector<std::string>>& rows)
{
    return textTable(headings, rows.size(), [&rows](std::size_t r, std::size_t c) {
        // A row shorter than the headings gets empty cells for its missing columns; cells beyond
        // the headings are never read.
        return c < rows[r].size() ? std::string_view(rows[r][c]) : std::string_view();
    });
}

namespace {

// CLI11's own words in Spanish.
void spanishHelp(CLI::App& app)
{
    auto formatter = app.get_formatter();
    formatter->label("Usage", "Uso");
    formatter->label("OPTIONS", "OPCIONES");
    formatter->label("SUBCOMMAND", "ORDEN");
    formatter->label("SUBCOMMANDS", "ÓRDENES");
    formatter->label("REQUIRED", "OBLIGATORIA");
    formatter->label("Positionals", "Argumentos");
    formatter->label("Needs", "Necesita");
    formatter->label("Excludes", "Excluye");
    formatter->label("Env", "Variable");
    // Widens the column of option names in the help to 34 characters.
    formatter->column_width(34);
}

// Options, their type names and their group, in Spanish, for the command and all below it.
void spanishOptions(CLI::App* app)
{
    for (CLI::Option* opt : app->get_options()) {
        if (opt->get_group() == "Options")
            opt->group("Opciones");
        // The type without the validators' descriptions, which CLI11 adds when it shows it.
        const std::string full = opt->get_type_name();
        const std::string type = full.substr(0, full.find(':'));
        if (type == "TEXT")
            opt->type_name("TEXTO");
        else if (type == "INT" || type == "UINT")
            opt->type_name("ENTERO");
        else if (type == "FLOAT")
            opt->type_name("NÚMERO");
    }
    // A filter that accepts everything returns every subcommand, not only the parsed ones, so the
    // options of every command are translated.
    for (CLI::App* sub : app->get_subcommands([](CLI::App*) { return true; })) {
        if (sub->get_group() == "Subcommands")
            sub->group("Órdenes");
        spanishOptions(sub);
    }
}

// A usage error of the command-line parser, told in Spanish.
std::string spanishUsage(const std::string& what)
{
    std::smatch m;
    // CLI11's English messages are tried in order; the general "requires", "excludes" and
    // "expected" patterns come last so they do not catch messages a more specific pattern handles.
    if (what == "A subcommand is required")
        return "falta la orden (config, grupo-d, grupo-c, classification, ...)";
    if (std::regex_match(what, m, std::regex("Requires at least (\\d+) subcommands")))
        return "falta la orden";
    if (std::regex_match(what, m, std::regex("(.+) is required")))
        return "falta " + m[1].str();
    if (std::regex_match(what, m, std::regex("The following arguments? (?:was|were) not expected: (.*)")))
        return "no se esperaba: " + m[1].str();
    if (std::regex_match(what, m, std::regex("(.+): (\\d+) required (\\S+) missing")))
        return m[1].str() + " necesita un valor";
    if (std::regex_match(what, m, std::regex("(.+): (.*) not in \\{(.*)\\}")))
        return m[1].str() + ": \"" + m[2].str() + "\" no es uno de estos: " + m[3].str();
    if (std::regex_match(what, m, std::regex("The value (.*) is not an allowed value for (.+)")))
        return m[2].str() + ": valor no válido: " + m[1].str();
    if (std::regex_match(what, m, std::regex("Could not convert: (.+) = (.*)")))
        return m[1].str() + ": valor no válido: " + m[2].str();
    if (std::regex_match(what, m, std::regex("(.+) requires (.+)")))
        return m[1].str() + " necesita " + m[2].str();
    if (std::regex_match(what, m, std::regex("(.+) excludes (.+)")))
        return m[1].str() + " no puede ir con " + m[2].str();
    if (std::regex_match(what, m, std::regex("(.+): (?:Expected|expected) .*")))
        return m[1].str() + ": valor no válido";
    // A message that no pattern matches is kept in English inside the Spanish wrapper.
    return "uso incorrecto (" + what + ")";
}

// The command the failed parse was in, for the hint.
std::string commandPath(CLI::App& app)
{
    // Follows the first parsed subcommand at each level: after a failed "config set" the hint
    // names "pendolia-cli config set".
    std::string path = "pendolia-cli";
    CLI::App* at = &app;
    for (;;) {
        const auto parsed = at->get_subcommands();
        if (parsed.empty())
            break;
        at = parsed.front();
        path += " " + at->get_name();
    }
    return path;
}

// Passes everything on to `target`, erasing the progress line first: what the tool prints starts
// on a clean line.
class AfterProgressLine : public std::streambuf {
public:
    AfterProgressLine(std::streambuf* target, ProgressLine& line) : target_(target), line_(line) {}

protected:
    // The class keeps no buffer, so every write arrives here or in xsputn and first finishes the
    // progress line; a failed sputc returns eof, which the stream sees as a failed write.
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
    // Flushing the wrapper flushes the real stream.
    int sync() override { return target_->pubsync(); }

private:
    std::streambuf* target_;
    ProgressLine& line_;
};

int runTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err, ProgressLine* progressLine)
{
    CliEnv env(out, err);
    CLI::App app{"pendolia-cli: los trabajos de las ventanas de Pendolia desde la línea de órdenes"};
    app.name("pendolia-cli");
    spanishHelp(app);
    app.set_help_flag("-h,--help", "Muestra esta ayuda y termina");
    app.set_help_all_flag("--help-all", "Muestra la ayuda de todas las órdenes");
    // Exactly one top-level command is needed; none at all is a parse error that spanishUsage
    // translates.
    app.require_subcommand(1);
    app.add_option("--data-dir", env.global.dataDir, "Carpeta de datos (por defecto: $PENDOLIA_DATA_DIR o la carpeta del usuario)");
    app.add_flag("--json", env.global.json, "Salida en JSON por la salida estándar, para otros programas");
    app.add_option("--today", env.global.today, "Fecha que se toma como hoy (AAAA-MM-DD)");
    app.set_version_flag("--version", std::string("pendolia-cli ") + kVersion, "Muestra la versión y termina");
    // Setups run in ascending order key, which sets the order of commands in the help.
    for (auto& [order, setup] : registry())
        setup(app, env);
    // The bash completion script (installed with the program); not shown in the help.
    app.add_flag_callback(
           "--bash-completion", [&app, &out] { out << bashCompletion(app); throw CLI::Success(); },
           "Escribe el guion de autocompletado de bash")
        ->group("");
    // Run after every setup, so the options each command added are translated too.
    spanishOptions(&app);

    // The progress line listens from the start; --json is known only once the command runs.
    const ProgressListener listener([&env, progressLine](const ProgressStep& step) {
        if (progressLine && !env.global.json) // a program reading --json has no use for it
            progressLine->show(step);
    });

    // --json is known even when the parse stops before it is stored.
    bool json = false;
    // A plain scan of argv: any argument equal to --json, even one given as the value of another
    // option, asks for the JSON error object.
    for (int i = 1; i < argc; ++i)
        json = json || std::string_view(argv[i]) == "--json";
    const auto fail = [&](const std::string& message, int status, const std::string& hint) {
        err << "pendolia-cli: " << message << "\n";
        if (!hint.empty())
            err << hint << "\n";
        if (json || env.global.json)
            out << nlohmann::json{{"error", message}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << "\n";
        return status;
    };

    try {
        // Parsing also runs the chosen command's callback, so errors the job throws land in the
        // catches below.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::Success& e) { // --version, --bash-completion
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        // In CLI11 the help and success exceptions derive from ParseError, so they are caught
        // first and reach app.exit.
        const std::string where = commandPath(app);
        return fail(spanishUsage(e.what()), 2, "Escriba \"" + where + " --help\" para ver el uso.");
    } catch (const UsageError& e) {
        return fail(e.what(), 2, "Escriba \"" + commandPath(app) + " --help\" para ver el uso.");
    } catch (const std::exception& e) {
        // CliError and any other exception give status 1, with no hint.
        return fail(e.what(), 1, "");
    }
    return 0;
}

} // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const Terminal& terminal)
{
    // A job whose output did not arrive (a full disk behind a redirection) has failed: status 1.
    const auto checked = [&out, &err](int status, bool arrived) {
        // outputArrived checks both real streams; the result is combined with the caller's own
        // report.
        arrived = outputArrived(out, err) && arrived;
        // A nonzero status is kept; only a would-be success becomes 1 when output was lost.
        return arrived || status != 0 ? status : 1;
    };
    // With no terminal behind stderr there is no progress line and no wrapping.
    if (!terminal.stderrIsTerminal)
        return checked(runTool(argc, argv, out, err, nullptr), true);
    ProgressLine line(err, terminal.columns);
    // Both streams go through wrappers, so text on either one erases the progress line first.
    AfterProgressLine outBuf(out.rdbuf(), line), errBuf(err.rdbuf(), line);
    std::ostream cleanOut(&outBuf), cleanErr(&errBuf);
    const int status = runTool(argc, argv, cleanOut, cleanErr, &line);
    // The line is finished before the flushes, so the last progress text is erased even when the
    // command printed nothing; cleanOut.good() then reports any failed write through the wrapper.
    line.finish();
    cleanOut.flush();
    cleanErr.flush();
    return checked(status, cleanOut.good());
}

} // namespace pendolia::cli

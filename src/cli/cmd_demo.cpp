// pendolia-cli demo DIR [--seed N] [--force]: a demo federation in DIR (two seasons of race databases with
// their JSON descriptions) and a conditions record that points at it.
#include <memory>
#include <ostream>

#include "cli/cli.hpp"
#include "common/checked_write.hpp"
#include "demo/demo_federation.hpp"

namespace pendolia::cli {

namespace {

// Filled by CLI11 from the command line: folder is the required positional DIR, seed starts at 1
// unless --seed is given, and force stays false unless --force is present.
struct DemoCommandOptions {
    std::string folder;
    std::uint64_t seed = 1;
    bool force = false;
};

// Joins at most `most` rings with ", " and adds ", ..." when any are left out. For example, 10
// rings with most = 8 give the first eight and then ", ...". An empty list gives an empty string,
// and so does most = 0 with no rings.
std::string joined(const std::vector<std::string>& rings, std::size_t most)
{
    std::string text;
    for (std::size_t i = 0; i < rings.size() && i < most; ++i)
        text += (i ? ", " : "") + rings[i];
    if (rings.size() > most)
        text += ", ...";
    return text;
}

// Installs the federation first and only then reports, so nothing is printed if installation
// fails. DemoRefused is turned into a CliError so the refusal is reported as a failure of this
// command.
void demo(CliEnv& env, const DemoCommandOptions& options)
{
    DemoOptions demoOptions;
    demoOptions.seed = options.seed;
    demoOptions.force = options.force;
    DemoFederation federation;
    try {
        federation = installDemoFederation(env.session().settings(), options.folder, demoOptions);
    } catch (const DemoRefused& e) {
        throw CliError(e.what());
    }
    // Each database and description path below is this text with the file name appended directly,
    // with no separator added in between.
    const std::string folder = demoFolderText(options.folder);

    if (env.global.json) {
        // Each season becomes one object whose "tables" maps each table name to its row count,
        // kept in the order the federation lists its tables.
        nlohmann::ordered_json seasons = nlohmann::ordered_json::array();
        for (const auto& s : federation.seasons) {
            nlohmann::ordered_json tables = nlohmann::ordered_json::object();
            for (const auto& t : s.tables)
                tables[t.name] = t.rows.size();
            seasons.push_back({{"year", s.year}, {"database", folder + s.databaseName},
                               {"description", folder + s.descriptionName}, {"tables", tables}});
        }
        // ordered_json keeps the keys in insertion order, so the output always reads folder,
        // settings, seasons, grupoC. "settings" is the Pendolia.db path inside the session's data
        // directory, the same file named in the text output.
        nlohmann::ordered_json out = {{"folder", folder},
                                      {"settings", fullPathText(env.session().dataDir() / "Pendolia.db")},
                                      {"seasons", seasons},
                                      {"grupoC", {{"Macho", federation.grupoCMales}, {"Hembra", federation.grupoCFemales}}}};
        env.out << out.dump(2) << "\n";
        return;
    }
    env.out << "Federación de demostración en " << folder << "\n";
    for (const auto& s : federation.seasons) {
        // The text output reads tables 0 to 3 by position as concursos, resultados, socios and
        // clubs. Each season must therefore have at least four tables, in that order.
        env.out << "  " << s.databaseName << " (" << s.descriptionName << "): " << s.tables[0].rows.size() << " concursos, "
                << s.tables[1].rows.size() << " resultados, " << s.tables[2].rows.size() << " socios, "
                << s.tables[3].rows.size() << " clubs\n";
    }
    // Names only the first two seasons, so federation.seasons must hold at least two entries.
    env.out << "Condiciones grabadas en " << fullPathText(env.session().dataDir() / "Pendolia.db") << ": años "
            << federation.seasons[0].year << " y " << federation.seasons[1].year << ", ruta " << folder << "\n";
    env.out << "Grupo C, anillas que alcanzan los Km como Macho: " << joined(federation.grupoCMales, 8) << "\n";
    env.out << "Grupo C, anillas que alcanzan los Km como Hembra: " << joined(federation.grupoCFemales, 8) << "\n";
}

// The options live in a shared_ptr because CLI11 writes into options->folder, seed and force when
// it parses. Those fields must outlive this registration lambda, and the callback's copy of the
// pointer keeps them alive. env is captured by reference, so it must outlive the app.
const CommandRegistrar demoCommand(91, [](CLI::App& app, CliEnv& env) {
    CLI::App* sub = app.add_subcommand(
        "demo", "Crea en DIR una federación de demostración (dos temporadas de bases de datos de concursos) y apunta los ajustes a ella");
    auto options = std::make_shared<DemoCommandOptions>();
    sub->add_option("folder", options->folder, "DIR: la carpeta de las bases de datos de concursos (se crea si no existe)")->required();
    sub->add_option("--seed", options->seed, "La misma semilla da la misma federación (por defecto 1)");
    sub->add_flag("--force", options->force,
                  "Reemplaza las condiciones que ya tengan los ajustes de la carpeta de datos");
    sub->callback([&env, options] { demo(env, *options); });
});

} // namespace

} // namespace pendolia::cli

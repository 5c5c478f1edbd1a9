// pendolia-cli make-race-db --from FILE.json --out palNN.mdb [--jet3]: a race database in the Jet
// format from its JSON description.
#include <memory>
#include <ostream>

#include "cli/cli.hpp"
#include "common/checked_write.hpp"
#include "demo/race_json.hpp"

namespace pendolia::cli {

namespace {

// from and out are required paths. jet3 picks Jet 3 over the default Jet 4.
struct MakeRaceDbOptions {
    std::string from;
    std::string out;
    bool jet3 = false;
};

// makeRaceDatabase returns name and row-count pairs. They are reported in the order it returns
// them, both as a JSON object and as text lines.
void makeRaceDb(CliEnv& env, const MakeRaceDbOptions& options)
{
    const auto written = makeRaceDatabase(options.from, options.out, options.jet3 ? JetVersion::Jet3 : JetVersion::Jet4);
    if (env.global.json) {
        nlohmann::ordered_json tables = nlohmann::ordered_json::object();
        for (const auto& [name, rows] : written)
            tables[name] = rows;
        nlohmann::ordered_json out = {
            {"file", fullPathText(options.out)}, {"version", options.jet3 ? "Jet3" : "Jet4"}, {"tables", tables}};
        env.out << out.dump(2) << "\n";
        return;
    }
    env.out << "Grabado: " << fullPathText(options.out) << " (" << (options.jet3 ? "Jet 3" : "Jet 4") << ")\n";
    for (const auto& [name, rows] : written)
        env.out << "  " << name << ": " << rows << (rows == 1 ? " registro" : " registros") << "\n";
}

const CommandRegistrar makeRaceDbCommand(90, [](CLI::App& app, CliEnv& env) {
    CLI::App* sub = app.add_subcommand("make-race-db", "Crea una base de datos de concursos (Jet .mdb) a partir de su descripción JSON");
    auto options = std::make_shared<MakeRaceDbOptions>();
    sub->add_option("--from", options->from, "Descripción JSON: {\"concurso\": [...], \"coldeta\": [...], \"socios\": [...], \"club\": [...]}")
        ->required();
    sub->add_option("--out", options->out, "La base de datos que se graba (palNN.mdb); un archivo anterior se reemplaza")->required();
    sub->add_flag("--jet3", options->jet3, "Graba el formato Jet 3 (Access 97) en lugar de Jet 4");
    sub->callback([&env, options] { makeRaceDb(env, *options); });
});

} // namespace

} // namespace pendolia::cli

// write-list: the Grupo D ranking of the work tables as the text list the "Documento" button writes.
#include <memory>
#include <optional>

#include "cli/cli.hpp"
#include "cli/work_lists.hpp"
#include "groupd/group_d.hpp"
#include "groupd/text_list.hpp"

namespace pendolia::cli {

namespace {

struct WriteListOptions {
    std::string category;
    std::string dest;
    std::optional<std::string> season2;
};

void writeList(CliEnv& env, const WriteListOptions& o)
{
    const auto category = groupd::categoryFromText(o.category);
    if (!category)
        throw UsageError("--category espera A, B, C, D o E, no " + o.category);
    Session& session = env.session();
    const std::vector<RankingRow> ranking = groupDRanking(session, *category, o.season2);
    if (ranking.empty())
        throw CliError("nada que grabar: las tablas de trabajo no tienen clasificación (ejecute antes grupo-d)");

    std::vector<groupd::TextListRow> rows;
    rows.reserve(ranking.size());
    for (const auto& r : ranking)
        rows.push_back({r.orden, r.anilla, r.licencia, r.socio, r.club, r.km, r.conc, r.coef});
    const WrittenFile written =
        groupd::writeTextList(session.resolver(), o.dest, groupd::categoryLetter(*category), rows);
    if (env.global.json) {
        env.printJson({{"file", written.file.string()}, {"message", written.message}});
        return;
    }
    env.out << written.message << "\n";
}

const CommandRegistrar registrar(60, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<WriteListOptions>();
    auto* cmd = app.add_subcommand("write-list",
                                   "Graba la clasificación del Grupo D de las tablas de trabajo como listado de texto (ejecute antes grupo-d)");
    cmd->add_option("--category", o->category, "Categoría A, B, C, D o E, la de la tabla")->required();
    cmd->add_option("--dest", o->dest,
                    "Destino como se escribe en la ventana: una carpeta (con su \\ final) o una unidad; vacío es A:")
        ->required();
    cmd->add_option("--season2", o->season2,
                    "Segunda temporada de la tabla, si se indicó a grupo-d (los socios se buscan en su base de datos; "
                    "por defecto: año2)");
    cmd->callback([&env, o] { writeList(env, *o); });
});

} // namespace

} // namespace pendolia::cli

// write-list: the Grupo D ranking of the work tables as the text list the "Documento" button writes.
#include <memory>
#include <optional>

#include "cli/cli.hpp"
#include "cli/work_lists.hpp"
#include "groupd/group_d.hpp"
#include "groupd/text_list.hpp"

namespace pendolia::cli {

using namespace scoring;

namespace {

// An unset category or season2 means the build's own; a different one makes readBuildLists refuse.
struct WriteListOptions {
    std::optional<std::string> category;
    std::string dest;
    std::optional<std::string> season2;
};

// The category text is checked before the session is opened, so a bad value is a usage error
// rather than a data error. After that the build record must match the request, and an empty
// ranking is refused before any file is written.
void writeList(CliEnv& env, const WriteListOptions& o)
{
    // --category has no member check at registration, so this is its only guard: for example "F",
    // for which categoryFromText gives nothing, ends as a UsageError naming the value.
    if (o.category && !groupd::categoryFromText(*o.category))
        throw UsageError("--category espera A, B, C, D o E, no " + *o.category);
    Session& session = env.session();
    // The list of the build in the work tables; a category other than the build's is refused.
    const BuildLists lists = readBuildLists(session, OutputRequest{'D', o.category, std::nullopt, std::nullopt, o.season2},
                                            ListsWanted{true, std::nullopt, false});
    // Only the ranking was asked for, with history off, so this is the whole Grupo D ranking in
    // the order the build made.
    const std::vector<RankingRow>& ranking = lists.ranking;
    if (ranking.empty())
        throw CliError("nada que grabar: las tablas de trabajo no tienen clasificación (ejecute antes grupo-d)");

    // Each ranking row is copied field by field into the text list's row shape, so the list keeps
    // the ranking's order and count.
    std::vector<groupd::TextListRow> rows;
    rows.reserve(ranking.size());
    for (const auto& r : ranking)
        rows.push_back({r.orden, r.anilla, r.licencia, r.socio, r.club, r.km, r.conc, r.coef});
    // The first character of the build's category names the list; at() throws std::out_of_range on
    // an empty category instead of reading past it.
    const WrittenFile written =
        groupd::writeTextList(session.resolver(), o.dest, lists.build.category.at(0), rows);
    // The JSON form adds the build object, so a script can see which build the written list came
    // from.
    if (env.global.json) {
        env.printJson(
            {{"file", fullPathText(written.file)}, {"message", written.message}, {"build", buildJson(lists.build)}});
        return;
    }
    env.out << written.message << "\n";
}

// The callback captures env by reference and the shared options by value, as in the other write
// commands.
const CommandRegistrar registrar(60, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<WriteListOptions>();
    auto* cmd = app.add_subcommand("write-list",
                                   "Graba la clasificación del Grupo D de las tablas de trabajo como listado de texto (ejecute antes grupo-d)");
    cmd->add_option("--category", o->category,
                    "Categoría A, B, C, D o E (por omisión, la de la elaboración; otra distinta se rechaza)");
    cmd->add_option("--dest", o->dest,
                    "Destino como se escribe en la ventana: una carpeta (con su \\ final) o una unidad; vacío es A:")
        ->required();
    cmd->add_option("--season2", o->season2,
                    "Segunda temporada (por omisión, la de la elaboración; otra distinta se rechaza)");
    cmd->callback([&env, o] { writeList(env, *o); });
});

} // namespace

} // namespace pendolia::cli

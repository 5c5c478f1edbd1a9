// grupo-c: the "Empezar" chain of the Grupo C window for one ring and sex.
#include <memory>
#include <optional>

#include "cli/cli.hpp"
#include "cli/work_lists.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "common/ring.hpp"
#include "groupc/group_c.hpp"
#include "groupd/list_columns.hpp"

namespace pendolia::cli {

namespace {

// The column order here must match the cell order pushed in runGrupoC. rowsJson pairs keys and
// cells by position.
const std::vector<std::string> kRankingKeys = {"Orden", "Anilla", "Licencia", "Socio", "Km", "Conc", "Coef"};
const std::vector<std::string> kHistoryKeys = {"codigo", "Concurso", "Fecha", "Palomas", "Socios",
                                               "Puesto", "Dist",     "Coef"};

// Pairs keys[i] with cells[i] by position. Every row must have at least keys.size() cells, and any
// extra cells are dropped. Here each row is built with exactly one cell per key.
nlohmann::json rowsJson(const std::vector<std::string>& keys, const std::vector<std::vector<std::string>>& rows)
{
    nlohmann::json out = nlohmann::json::array();
    for (const auto& cells : rows) {
        nlohmann::json row = nlohmann::json::object();
        for (std::size_t i = 0; i < keys.size(); ++i)
            row[keys[i]] = cells[i];
        out.push_back(std::move(row));
    }
    return out;
}

struct GrupoCOptions {
    std::string ring, sex;
    std::optional<std::string> season1, season2;
    ExportTargets exports;
};

// The session is opened without ReadOnly, unlike explain, because this chain saves the work
// tables. The ring is checked before the session is opened.
void runGrupoC(CliEnv& env, const GrupoCOptions& o)
{
    const std::string ring = trimBlanks(normaliseRingBox(o.ring));
    if (ring.empty())
        throw UsageError("--ring necesita el número de anilla de la paloma que se juzga");
    if (env.global.json)
        setDecimalSign('.');
    Session& session = env.session();
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    // Conditions supply the default seasons. Command-line seasons replace them, and the second
    // season must end up non-empty.
    groupc::GroupCBoxes boxes = groupc::groupCBoxes(conditions);
    if (o.season1)
        boxes.season1 = *o.season1;
    if (o.season2)
        boxes.season2 = *o.season2;
    if (boxes.season2.empty())
        throw UsageError("falta la segunda temporada: indique --season2 o grabe año2 con config set");
    const groupc::GroupCInputs in = groupc::groupCInputs(boxes, o.sex, ring);

    const groupc::GroupCOutcome out = groupc::runGroupC(session, in);

    // Each outcome row is flattened to strings in the order of kRankingKeys and kHistoryKeys.
    std::vector<std::vector<std::string>> ranking, history;
    for (const auto& r : out.ranking)
        ranking.push_back({r.orden, r.anilla, r.licencia, r.socio, r.km, r.conc, r.coef});
    for (const auto& h : out.history)
        history.push_back({h.codigo, h.concurso, h.fecha, h.palomas, h.socios, h.puesto, h.dist, h.coef});
    // Only the history is exported, titled with ring and sex. decimalSign() is '.' here when
    // --json was given, so files made alongside JSON use a point too.
    writeExports(env, o.exports, {"Grupo C " + ring + " " + o.sex, historyColumns(false), history, decimalSign()});
    if (env.global.json) {
        // An empty message becomes JSON null rather than "".
        env.printJson({{"ranking", rowsJson(kRankingKeys, ranking)},
                       {"history", rowsJson(kHistoryKeys, history)},
                       {"message", out.message.empty() ? nlohmann::json(nullptr) : nlohmann::json(out.message)},
                       {"build", buildJson(out.build)}});
        return;
    }
    env.out << "Grupo C  " << ring << "  " << o.sex << "\n";
    // The history table is printed only when the ranking has rows. A pigeon with history but no
    // ranking row shows just the heading and the message.
    if (!ranking.empty())
        env.out << textTable(kRankingKeys, ranking) << "\n" << textTable(kHistoryKeys, history);
    if (!out.message.empty())
        env.out << trimBlanks(out.message) << "\n";
}

const CommandRegistrar grupoC(30, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<GrupoCOptions>();
    auto* cmd = app.add_subcommand(
        "grupo-c", "Grupo C \"Empezar\": juzga una paloma en dos temporadas, graba las tablas de trabajo y muestra "
                   "su fila de clasificación y su historial");
    cmd->add_option("--ring", o->ring, "Número de anilla (se normaliza como en la casilla de la anilla)")->required();
    cmd->add_option("--sex", o->sex, "Macho o Hembra")->required()->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--season1", o->season1, "Primera temporada (por defecto: año1)");
    cmd->add_option("--season2", o->season2, "Segunda temporada (por defecto: año2)");
    addExportOptions(cmd, o->exports, "el historial de la paloma");
    cmd->callback([&env, o] { runGrupoC(env, *o); });
});

} // namespace

} // namespace pendolia::cli

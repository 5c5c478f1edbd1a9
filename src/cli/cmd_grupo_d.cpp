// grupo-d: the "Empezar" chain of the Grupo D window with the stored conditions of a category;
// grupo-d-history: one pigeon's history rows from the work tables.
#include <iterator>
#include <memory>
#include <optional>

#include "cli/cli.hpp"
#include "cli/work_lists.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "common/ring.hpp"
#include "groupd/group_d.hpp"
#include "groupd/list_columns.hpp"

namespace pendolia::cli {

using namespace scoring;

namespace {

using groupd::Category;

// The keys double as text table headings and JSON keys. kRankingCells must list its members in
// this same order.
const std::vector<std::string> kRankingKeys = {"Orden", "Anilla", "Licencia", "Socio", "Club", "Km", "Conc", "Coef"};
// Nine headings, one more than the ranking history of Grupo C: Q is the extra column, and
// historyCells fills it last.
const std::vector<std::string> kHistoryHeadings = {"codigo", "Concurso", "Fecha", "Palomas", "Socios",
                                                   "Puesto", "Dist",     "Coef",  "Q"};

// The ranking's columns in the order of kRankingKeys.
constexpr std::string RankingRow::*kRankingCells[] = {&RankingRow::orden, &RankingRow::anilla, &RankingRow::licencia,
                                                      &RankingRow::socio, &RankingRow::club,   &RankingRow::km,
                                                      &RankingRow::conc,  &RankingRow::coef};

// Reads the row through kRankingCells, so the cells always follow kRankingKeys. Reserving
// std::size(kRankingCells), which is 8, avoids regrowth.
std::vector<std::string> rankingCells(const RankingRow& r)
{
    std::vector<std::string> cells;
    cells.reserve(std::size(kRankingCells));
    for (auto cell : kRankingCells)
        cells.push_back(r.*cell);
    return cells;
}

std::vector<std::string> historyCells(const HistoryRow& h)
{
    return {h.codigo, h.concurso, h.fecha, h.palomas, h.socios, h.puesto, h.dist, h.coef, h.q};
}

// Pairs keys and cells by position, as in the Grupo C command. Each row needs at least keys.size()
// cells.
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

// Turns category text into a Category or stops with a usage error that names the rejected text.
Category parseCategory(const std::string& text)
{
    auto c = groupd::categoryFromText(text);
    if (!c)
        throw UsageError("--category espera A, B, C, D o E, no " + text);
    return *c;
}

// ring is optional. When it is absent, an empty ring is passed and the build covers the whole
// category.
struct GrupoDOptions {
    std::string category;
    std::optional<std::string> season1, season2, ring;
    ExportTargets exports;
};

// The category is parsed before the session opens, so a bad --category never touches the store.
// Stored conditions fill the boxes for that category, and the season options override them.
void runGrupoD(CliEnv& env, const GrupoDOptions& o)
{
    const Category category = parseCategory(o.category);
    // Other programs read --json numbers with a decimal point whatever the locale.
    if (env.global.json)
        setDecimalSign('.');
    Session& session = env.session();
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    groupd::GroupDBoxes boxes = groupd::groupDBoxes(conditions, category);
    if (o.season1)
        boxes.season1 = *o.season1;
    if (o.season2)
        boxes.season2 = *o.season2;
    if (boxes.season2.empty())
        throw UsageError("falta la segunda temporada: indique --season2 o grabe año2 con config set");
    // Here the ring is normalised but not trimmed, and an empty result is accepted.
    const std::string ring = o.ring ? normaliseRingBox(*o.ring) : std::string();
    const groupd::GroupDInputs in = groupd::groupDInputs(boxes, category, ring);

    // The text list is made while the work tables are being saved, and shown only once they are.
    const bool textOnly = !o.exports.csv && !o.exports.xlsx && !env.global.json;
    std::string list;
    // Builds the frame caption, then the ranking table if there are rows, then the trimmed message
    // if there is one.
    auto makeList = [&](const groupd::GroupDOutcome& made) {
        list = boxes.frameCaption + "\n";
        if (!made.ranking.empty())
            list += textTable(kRankingKeys, made.ranking.size(), [&made](std::size_t r, std::size_t c) {
                return std::string_view(made.ranking[r].*kRankingCells[c]);
            });
        if (!made.message.empty())
            list += trimBlanks(made.message) + "\n";
    };
    // The list-making callback is passed only in text-only mode. Otherwise nullptr is passed and
    // the list, if needed, is made afterwards from out.
    const groupd::GroupDOutcome out =
        groupd::runGroupD(session, in, textOnly ? std::function<void(const groupd::GroupDOutcome&)>(makeList) : nullptr,
                          groupd::KeepTables::No);
    // In text-only mode the callback has already filled list, so nothing else is read from out.
    if (textOnly) {
        env.out << list;
        return;
    }
    // The cells are copied into a table only for a file or JSON; the text list reads them where they lie.
    {
        // Copies each ranking row into owned strings for the export and the JSON. The title
        // carries the category text exactly as typed.
        ExportTable table{"Grupo D " + o.category, rankingColumns(true), {}, decimalSign()};
        table.rows.reserve(out.ranking.size());
        for (const auto& r : out.ranking)
            table.rows.push_back(rankingCells(r));
        // Files are written before the JSON or text output, so an export failure stops the command
        // before anything is printed.
        writeExports(env, o.exports, table);
        if (env.global.json) {
            env.printJson({{"ranking", rowsJson(kRankingKeys, table.rows)},
                           {"message", out.message.empty() ? nlohmann::json(nullptr) : nlohmann::json(out.message)},
                           {"build", buildJson(out.build)}});
            return;
        }
    }
    // This point is reached with a CSV or XLSX export and no --json. The text list is then built
    // here from out.
    makeList(out);
    env.out << list;
}

// Shows one pigeon's history from the work tables of an earlier grupo-d run, without building
// anything.
void runHistory(CliEnv& env, const std::optional<std::string>& categoryText, const std::string& ringText,
                const ExportTargets& exports)
{
    // The parse result is discarded: this only rejects a bad --category early, before the session
    // opens.
    if (categoryText)
        parseCategory(*categoryText);
    const std::string ring = trimBlanks(normaliseRingBox(ringText));
    if (ring.empty())
        throw UsageError("--ring necesita un número de anilla");
    if (env.global.json)
        setDecimalSign('.');
    // Opened ReadOnly, since the history is only read.
    Session& session = env.session(StoreAccess::ReadOnly);
    // The history of the Grupo D build in the work tables; another category is refused.
    const BuildLists lists =
        readBuildLists(session, OutputRequest{'D', categoryText, std::nullopt, std::nullopt, std::nullopt},
                       ListsWanted{false, ring, true});
    std::vector<std::vector<std::string>> rows;
    for (const auto& h : lists.history)
        rows.push_back(historyCells(h));
    // The history is exported with the Q column (historyColumns(true)), titled with the trimmed
    // ring.
    writeExports(env, exports, {"Historial " + ring, historyColumns(true), rows, decimalSign()});
    if (env.global.json) {
        env.printJson({{"history", rowsJson(kHistoryHeadings, rows)}, {"build", buildJson(lists.build)}});
        return;
    }
    if (rows.empty())
        env.out << "Sin resultados de " << ring << " en la tabla de puntuacion\n";
    else
        env.out << textTable(kHistoryHeadings, rows);
}

const CommandRegistrar grupoD(20, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<GrupoDOptions>();
    auto* cmd = app.add_subcommand(
        "grupo-d", "Grupo D \"Empezar\": elabora las tablas de trabajo con las condiciones grabadas de una categoría y "
                   "muestra la clasificación");
    cmd->add_option("--category", o->category, "Categoría A, B, C, D o E")->required();
    cmd->add_option("--season1", o->season1, "Primera temporada (por defecto: año1)");
    cmd->add_option("--season2", o->season2, "Segunda temporada (por defecto: año2)");
    cmd->add_option("--ring", o->ring, "Solo esta paloma (se normaliza como en la casilla de la anilla)");
    addExportOptions(cmd, o->exports, "la clasificación");
    cmd->callback([&env, o] { runGrupoD(env, *o); });
});

// Category, ring and exports are each held in a shared_ptr. CLI11 writes into them during parsing,
// and the callback keeps them alive until it runs.
const CommandRegistrar grupoDHistory(21, [](CLI::App& app, CliEnv& env) {
    auto category = std::make_shared<std::optional<std::string>>();
    auto ring = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("grupo-d-history",
                                   "Historial de una paloma en las tablas de trabajo (ejecute antes grupo-d)");
    cmd->add_option("--category", *category,
                    "Categoría A, B, C, D o E (por omisión, la de la elaboración; otra distinta se rechaza)");
    cmd->add_option("--ring", *ring, "Número de anilla")->required();
    auto exports = std::make_shared<ExportTargets>();
    addExportOptions(cmd, *exports, "el historial");
    cmd->callback([&env, category, ring, exports] { runHistory(env, *category, *ring, *exports); });
});

} // namespace

} // namespace pendolia::cli

// explain: every prize-list result of one ring with the reason it counts or not, and the
// pigeon's verdict, for Grupo D (a category) or Grupo C (a sex). Writes nothing.
#include <memory>
#include <optional>

#include "cli/cli.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "common/ring.hpp"
#include "explain/explanation.hpp"

namespace pendolia::cli {

namespace {

struct ExplainOptions {
    std::string group;
    std::optional<std::string> category, sex, season1, season2;
    std::string ring;
};

explain::ExplainRequest requestFor(Session& session, const ExplainOptions& o, const std::string& ring)
{
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    if (o.group == "d") {
        if (!o.category)
            throw UsageError("--group d needs --category A, B, C, D or E");
        const auto category = groupd::categoryFromText(*o.category);
        if (!category)
            throw UsageError("--category expects A, B, C, D or E, not " + *o.category);
        groupd::GroupDBoxes boxes = groupd::groupDBoxes(conditions, *category);
        if (o.season1)
            boxes.text1 = *o.season1;
        if (o.season2)
            boxes.text2 = *o.season2;
        if (boxes.text2.empty())
            throw UsageError("no second season: give --season2 or set año2 with config set");
        return explain::ExplainRequest::groupD(groupd::groupDInputs(boxes, *category, ""), ring);
    }
    if (!o.sex)
        throw UsageError("--group c needs --sex Macho or Hembra");
    groupc::GroupCBoxes boxes = groupc::groupCBoxes(conditions);
    if (o.season1)
        boxes.text1 = *o.season1;
    if (o.season2)
        boxes.text2 = *o.season2;
    if (boxes.text2.empty())
        throw UsageError("no second season: give --season2 or set año2 with config set");
    return explain::ExplainRequest::groupC(groupc::groupCInputs(boxes, *o.sex, ring), ring);
}

void runExplain(CliEnv& env, const ExplainOptions& o)
{
    const std::string ring = trimBlanks(normaliseRingBox(o.ring));
    if (ring.empty())
        throw UsageError("--ring needs a ring number");
    if (o.group == "c" && o.category)
        throw UsageError("--category belongs to --group d");
    // Other programs read --json numbers with a decimal point whatever the locale.
    if (env.global.json)
        setDecimalSign('.');
    Session& session = env.session();
    const explain::Explanation e = explain::explain(session, requestFor(session, o, ring));

    if (env.global.json) {
        env.out << explain::toJson(e).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        return;
    }
    env.out << explain::heading(e) << "\n";
    env.out << "Temporadas " << e.season1Year << " y " << e.season2Year << "\n\n";
    const auto rows = explain::tableRows(e);
    if (rows.empty())
        env.out << "Sin resultados en la lista de premios\n";
    else
        env.out << textTable(explain::tableHeadings(), rows);
    env.out << "\n" << explain::verdictDetail(e) << "\n";
}

const CommandRegistrar explainCommand(50, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<ExplainOptions>();
    auto* cmd = app.add_subcommand(
        "explain", "Why a pigeon is (not) ranked: each prize-list result of the ring with the rule that kept or "
                   "removed it, and the verdict; runs the \"Empezar\" chain without writing the work tables");
    cmd->add_option("--group", o->group, "d (Grupo D) or c (Grupo C)")
        ->required()
        ->transform(CLI::IsMember({"d", "c"}, CLI::ignore_case));
    cmd->add_option("--category", o->category, "Grupo D category A, B, C, D or E");
    cmd->add_option("--ring", o->ring, "Ring number (normalised as the ring box does)")->required();
    cmd->add_option("--sex", o->sex, "Grupo C: Macho or Hembra")->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--season1", o->season1, "First season (default: año1)");
    cmd->add_option("--season2", o->season2, "Second season (default: año2)");
    cmd->footer("Reasons (motivo in --json): cuenta, concurso_no_encontrado, dato_nulo, pocas_palomas, pocos_socios, "
                "puesto_fuera_de_limite, distancia_fuera_de_rango, mismo_dia_mejor, fuera_de_los_mejores, "
                "tramo_completo. Verdict: clasificada, km_insuficientes, sin_resultados.");
    cmd->callback([&env, o] { runExplain(env, *o); });
});

} // namespace

} // namespace pendolia::cli

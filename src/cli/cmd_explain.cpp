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

// group holds "d" or "c" only. The ignore_case IsMember transform on --group replaces the typed
// text with the matching member, so "D" arrives as "d". The optional fields tell "not given" apart
// from "given empty".
struct ExplainOptions {
    std::string group;
    std::optional<std::string> category, sex, season1, season2;
    std::string ring;
};

// Starts from the stored conditions, or from a default Conditions when none are stored. The boxes
// built from them are then overridden by any --season1 or --season2. Any group other than "d"
// takes the Grupo C path. In both groups an empty second season is a usage error, even after the
// overrides.
explain::ExplainRequest requestFor(Session& session, const ExplainOptions& o, const std::string& ring)
{
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    if (o.group == "d") {
        if (!o.category)
            throw UsageError("--group d necesita --category A, B, C, D o E");
        const auto category = groupd::categoryFromText(*o.category);
        if (!category)
            throw UsageError("--category espera A, B, C, D o E, no " + *o.category);
        // Category is validated before the boxes are built, so groupDBoxes only ever sees a real
        // Category.
        groupd::GroupDBoxes boxes = groupd::groupDBoxes(conditions, *category);
        if (o.season1)
            boxes.season1 = *o.season1;
        if (o.season2)
            boxes.season2 = *o.season2;
        if (boxes.season2.empty())
            throw UsageError("falta la segunda temporada: indique --season2 o grabe año2 con config set");
        // The Grupo D inputs get an empty ring and the ring travels only in the request. For Grupo
        // C, the ring is passed into the inputs as well.
        return explain::ExplainRequest::groupD(groupd::groupDInputs(boxes, *category, ""), ring);
    }
    if (!o.sex)
        throw UsageError("--group c necesita --sex Macho o Hembra");
    groupc::GroupCBoxes boxes = groupc::groupCBoxes(conditions);
    if (o.season1)
        boxes.season1 = *o.season1;
    if (o.season2)
        boxes.season2 = *o.season2;
    if (boxes.season2.empty())
        throw UsageError("falta la segunda temporada: indique --season2 o grabe año2 con config set");
    return explain::ExplainRequest::groupC(groupc::groupCInputs(boxes, *o.sex, ring), ring);
}

// The ring is normalised like the window's ring box and then trimmed, so a ring of only blanks is
// refused. --category is refused with group c, but --sex with group d is simply never read by
// requestFor.
void runExplain(CliEnv& env, const ExplainOptions& o)
{
    const std::string ring = trimBlanks(normaliseRingBox(o.ring));
    if (ring.empty())
        throw UsageError("--ring necesita un número de anilla");
    if (o.group == "c" && o.category)
        throw UsageError("--category solo vale con --group d");
    // Other programs read --json numbers with a decimal point whatever the locale.
    if (env.global.json)
        setDecimalSign('.');
    // The session is opened ReadOnly because explain only reads. It is opened after every usage
    // check, so a bad command line never opens the store.
    Session& session = env.session(StoreAccess::ReadOnly);
    const explain::Explanation e = explain::explain(session, requestFor(session, o, ring));

    if (env.global.json) {
        // The dump uses an indent of 2 and keeps non-ASCII characters as they are. Invalid UTF-8
        // in any string is replaced instead of making the dump throw.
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
        "explain", "Por qué una paloma se clasifica o no: cada resultado de la anilla en la lista de premios con la regla que lo "
                   "mantuvo o quitó, y el veredicto; hace lo de \"Empezar\" sin grabar las tablas de trabajo");
    cmd->add_option("--group", o->group, "d (Grupo D) o c (Grupo C)")
        ->required()
        ->transform(CLI::IsMember({"d", "c"}, CLI::ignore_case));
    cmd->add_option("--category", o->category, "Categoría del Grupo D: A, B, C, D o E");
    cmd->add_option("--ring", o->ring, "Número de anilla (se normaliza como en la casilla de la anilla)")->required();
    // Unlike --group, --sex is checked case-sensitively and is not transformed, so only "Macho" or
    // "Hembra" exactly pass.
    cmd->add_option("--sex", o->sex, "Grupo C: Macho o Hembra")->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--season1", o->season1, "Primera temporada (por defecto: año1)");
    cmd->add_option("--season2", o->season2, "Segunda temporada (por defecto: año2)");
    cmd->footer("Motivos (motivo en --json): cuenta, concurso_no_encontrado, dato_nulo, pocas_palomas, pocos_socios, "
                "puesto_fuera_de_limite, distancia_fuera_de_rango, mismo_dia_mejor, fuera_de_los_mejores, "
                "tramo_completo. Veredicto: clasificada, km_insuficientes, sin_resultados.");
    cmd->callback([&env, o] { runExplain(env, *o); });
});

} // namespace

} // namespace pendolia::cli

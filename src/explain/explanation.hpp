#pragma once
// "Why is this pigeon not listed?": every prize-list result of one ring with what became of it
// (counted, or the first rule that removed it) and the pigeon's verdict, for Grupo D (one
// category) or Grupo C (one sex).
//
// The explanation is not a second reading of the rules: it runs the very chain of "Empezar"
// (scan, qualification, ranking) with a FateCollector that follows the ring, so it cannot
// disagree with the ranking. It never writes the work tables and leaves the session's race
// databases as they were: what is on screen and stored stays as it is.
//
// Grupo D: the chain runs over every pigeon (the ring filter of the inputs is ignored), so the
// position given is the pigeon's place in the whole ranking of the category. The ring filter
// would not change the pigeon's own results, only shorten the ranking to that pigeon.
//
// Stable codes of a result's fate (`motivo`, from fateCode()):
//   cuenta                    the result counts
//   concurso_no_encontrado    its race code is not in `concurso` of that season
//   dato_nulo                 pigeons, members, place or distance is Null
//   pocas_palomas             pigeons basketed not above the threshold
//   pocos_socios              members not above the threshold
//   puesto_fuera_de_limite    place not below pigeons x % / 100 (rounded half to even)
//   distancia_fuera_de_rango  km not strictly between the bounds (of the tier, category D)
//   mismo_dia_mejor           another result of the same day had the better coefficient
//   fuera_de_los_mejores      beyond the best "Concursos" results
//   tramo_completo            category D: third or later in a tier
// Stable codes of the verdict (`motivo`): clasificada, km_insuficientes (Grupo D: the sum does
// not exceed the minimum; Grupo C: a season's kilometres below what the sex requires),
// sin_resultados (no result counts, so there is nothing to total).
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/page_model.hpp"
#include "data/session.hpp"
#include "groupc/group_c.hpp"
#include "groupd/group_d.hpp"
#include "scoring/listing.hpp"
#include "scoring/result_fate.hpp"
#include "scoring/scoring_engine.hpp"

namespace pendolia::explain {

// An explanation reads the fates the scoring engine records.
using namespace scoring;

// What to explain: the inputs of "Empezar" of one group (as the window or the command line
// would pass them) and the ring. Grupo C judges the ring itself (its `canilla` is set to it).
struct ExplainRequest {
    std::variant<groupd::GroupDInputs, groupc::GroupCInputs> inputs;
    std::string ring;

    static ExplainRequest groupD(groupd::GroupDInputs in, std::string ring);
    static ExplainRequest groupC(groupc::GroupCInputs in, std::string ring);
    bool isGroupD() const { return inputs.index() == 0; }
};

enum class VerdictReason { Ranked, NotEnoughKm, NoCountedResult };
std::string_view verdictCode(VerdictReason reason);

struct Explanation {
    bool groupD = true;
    std::optional<groupd::Category> category; // Grupo D
    // Grupo D: the scoring formula the chain applied. When it is not the category's usual one the
    // heading names it and the details that pick the better result say which one wins.
    std::optional<ScoringFormula> formula;
    std::string sex;                           // Grupo C: the text of the sex box
    std::string ring;
    std::string season1Year, season2Year;      // the seasons the databases were read for
    SeasonPaths paths;                         // empty when explained from seasons in memory

    // Every prize-list result of the ring, by season, race date, race code and tier scan.
    std::vector<ResultFate> results;

    // The engine's verdict; none when no result reached the totals step.
    std::optional<PigeonVerdict> verdict;
    VerdictReason reason = VerdictReason::NoCountedResult;
    bool ranked() const { return reason == VerdictReason::Ranked; }
    std::optional<int> orden() const { return verdict ? verdict->orden : std::nullopt; }
    std::string owner; // member name of the licence, when the members know it
};

// From seasons in memory (no database touched). `ring` as the ring box leaves it.
Explanation explainGroupD(const groupd::GroupDInputs& in, const SeasonData* first, const SeasonData& second,
                          const OwnerIndex& members, const std::string& ring);
Explanation explainGroupC(const groupc::GroupCInputs& in, const SeasonData* first, const SeasonData& second,
                          const OwnerIndex& members, const std::string& ring);

// From the race databases of the session's settings, as "Empezar" opens them; Grupo D inputs
// without a formula take the one the settings choose for the category. Throws RaceDbError
// naming a missing database, std::invalid_argument for an empty ring. Writes nothing.
Explanation explain(Session& session, const ExplainRequest& request);

// Texts for a person, in Spanish, numbers with the shown decimal sign.
std::string motiveLabel(Fate fate);                 // short: "Cuenta", "Pocas palomas", ...
std::string resultDetail(const ResultFate& result); // the figures behind the fate (usual formula)
std::string resultDetail(const Explanation& e, const ResultFate& result);
std::string verdictDetail(const Explanation& e);
std::string heading(const Explanation& e);          // "Grupo D1 SPORT Internacional, anilla 07-123"
std::string seasonYear(const Explanation& e, const ResultFate& result);
std::string raceDateIso(const ResultFate& result);  // "YYYY-MM-DD", "" when unknown

// The table a person reads: one row per result.
const std::vector<std::string>& tableHeadings(); // Temporada, Fecha, Codigo, Concurso, Tramo, Motivo, Detalle
std::vector<std::vector<std::string>> tableRows(const Explanation& e);

// Machine-readable: {"grupo", "categoria", "sexo", "anilla", "temporada1", "temporada2",
// "results": [{"codigo", "concurso", "fecha", "temporada", "tramo", "motivo", "detalle",
// "palomas", "socios", "puesto", "km", "limite", "coef"}],
// "verdict": {"clasificada", "orden", "motivo", "detalle", "licencia", "socio", "concursos", "km",
// "coef", "km_minimo", "km_primera", "km_otras", "requeridos_primera", "requeridos_otras"}}.
nlohmann::ordered_json toJson(const Explanation& e);

// The explanation as printed pages (A4, Courier New 10): heading, one block per result, verdict.
PageDocument explanationDocument(const Explanation& e);

} // namespace pendolia::explain

/*
 * Builds the explanation of one ring for Grupo D or Grupo C by running that group's own scoring
 * chain with a FateCollector that follows the ring. It then turns the collected fates and verdict
 * into Spanish texts, a table, JSON and printed pages. explain() resolves and opens the season
 * databases from the session settings and passes the opened seasons to explainGroupD or
 * explainGroupC, which fill an Explanation through settle(). The text, row, JSON and page
 * functions only read a settled Explanation, so they can be called in any order once it exists.
 * Their detail wording depends on chosenFormula, which is set only for Grupo D when the formula
 * differs from the category's usual one.
 */
#include "explain/explanation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "scoring/opened_seasons.hpp"

namespace pendolia::explain {

ExplainRequest ExplainRequest::groupD(groupd::GroupDInputs in, std::string ring)
{
    return {std::move(in), std::move(ring)};
}

ExplainRequest ExplainRequest::groupC(groupc::GroupCInputs in, std::string ring)
{
    return {std::move(in), std::move(ring)};
}

// NoCountedResult breaks out of the switch to share the fallback, so any value outside the three
// enumerators also maps to sin_resultados.
std::string_view verdictCode(VerdictReason reason)
{
    switch (reason) {
    case VerdictReason::Ranked: return "clasificada";
    case VerdictReason::NotEnoughKm: return "km_insuficientes";
    case VerdictReason::NoCountedResult: break;
    }
    return "sin_resultados";
}

namespace {

// Trims blanks and throws when nothing is left, so a ring of only spaces is rejected like an empty
// one. Every entry point calls this before any scan or database work.
std::string requiredRing(const std::string& ring)
{
    std::string r = trimBlanks(ring);
    if (r.empty())
        throw std::invalid_argument("an explanation needs the ring of a pigeon");
    return r;
}

// Results in the order a person reads them: season, race date (unknown first), race code,
// tier scan. Ties keep scan order.
void sortResults(std::vector<ResultFate>& results)
{
    // compareFecha is three-way: a nonzero result decides the order, and zero falls through to the
    // race code and then the tier.
    std::stable_sort(results.begin(), results.end(), [](const ResultFate& a, const ResultFate& b) {
        if (a.season != b.season)
            return a.season < b.season;
        if (int c = compareFecha(a.fecha, b.fecha))
            return c < 0;
        if (a.codigo != b.codigo)
            return a.codigo < b.codigo;
        return a.tier < b.tier;
    });
}

// Moves the collector's results into the explanation, which leaves the collector's list empty, so
// it must not be read again. A verdict exists only when the chain noted one for this ring. Its
// ranked flag then picks Ranked or NotEnoughKm, and the owner is filled only when the licence is
// found among the members. Without a verdict the reason is NoCountedResult.
void settle(Explanation& e, FateCollector& fates, const OwnerIndex& members)
{
    e.results = std::move(fates.results);
    sortResults(e.results);
    if (PigeonVerdict* v = fates.verdictOf(e.ring)) {
        e.verdict = *v;
        e.reason = v->ranked ? VerdictReason::Ranked : VerdictReason::NotEnoughKm;
        if (const SocioRow* m = members.find(v->licencia))
            e.owner = trimBlanks(m->snombre.text());
    } else {
        e.reason = VerdictReason::NoCountedResult;
    }
}

// The second season's year as the build reads it: the number value of its text.
std::string secondSeasonYear(const std::string& text)
{
    // Empty or non-numeric text yields "0", which explainGroupC then replaces by the first
    // season's year.
    return plainNumber(numberValue(text));
}

// The pigeon's rows only, as the Grupo C build reads a season.
SeasonData ringRowsOnly(const SeasonData& season, const std::string& ring)
{
    // Race rows are copied whole, but prize rows are kept only when their anilla equals the
    // already trimmed ring exactly.
    SeasonData s;
    s.dbPath = season.dbPath;
    s.races = season.races;
    for (const PrizeRow& p : season.prizeRows)
        if (p.anilla == ring)
            s.prizeRows.push_back(p);
    return s;
}

} // namespace

Explanation explainGroupD(const groupd::GroupDInputs& in, const SeasonData* first, const SeasonData& second,
                          const OwnerIndex& members, const std::string& ringText)
{
    Explanation e;
    e.groupD = true;
    e.category = in.category;
    // requiredRing throws before any formula is looked up or any scan runs.
    e.ring = requiredRing(ringText);
    e.season1Year = in.season1;
    e.season2Year = secondSeasonYear(in.season2);

    // The whole ranking, so the position is the one the operator sees after "Empezar" without
    // a ring; the collector keeps only this ring's results.
    groupd::GroupDInputs all = in;
    all.ring.clear();
    // The formula is read from the cleared copy, which is the same input the chain runs on, so the
    // explanation names the formula actually applied.
    e.formula = groupd::formulaOf(all);
    // The collector follows the trimmed ring, not the raw text passed in.
    FateCollector fates(e.ring);
    groupd::computeGroupD(all, first, second, members, &fates);
    settle(e, fates, members);
    return e;
}

Explanation explainGroupC(const groupc::GroupCInputs& in, const SeasonData* first, const SeasonData& second,
                          const OwnerIndex& members, const std::string& ringText)
{
    Explanation e;
    e.groupD = false;
    e.sex = in.sex;
    e.ring = requiredRing(ringText);
    e.season1Year = in.season1;
    e.season2Year = secondSeasonYear(in.season2);
    // This is the same fallback the Grupo C build applies to its second season: a season that
    // reads as 0 is shown as the first season's year.
    if (e.season2Year == "0")
        e.season2Year = secondSeasonYear(in.season1);

    // Grupo C judges one ring, so canilla is set to it and each season is cut down to that ring's
    // prize rows before scanning. The first season stays absent when none was opened.
    groupc::GroupCInputs judged = in;
    judged.canilla = e.ring;
    const std::optional<SeasonData> own1 = first ? std::optional(ringRowsOnly(*first, e.ring)) : std::nullopt;
    const SeasonData own2 = ringRowsOnly(second, e.ring);
    FateCollector fates(e.ring);
    // The pointer into the local optional is valid only for the duration of this call.
    groupc::computeGroupC(judged, own1 ? &*own1 : nullptr, own2, members, &fates);
    settle(e, fates, members);
    return e;
}

Explanation explain(Session& session, const ExplainRequest& request)
{
    // The ring is validated before any settings are read or any database is opened.
    const std::string ring = requiredRing(request.ring);
    // Missing saved conditions fall back to default-constructed Conditions rather than failing.
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    if (const auto* d = std::get_if<groupd::GroupDInputs>(&request.inputs)) {
        groupd::GroupDInputs all = *d;
        all.ring.clear();
        const ExtraSettings extra = session.settings().loadExtra();
        // A formula already given in the request is kept; only an absent one is taken from the
        // extra settings for the category.
        if (!all.formula)
            all.formula = groupd::formulaInEffect(extra, all.category);
        const PathResolver resolver = session.resolver();
        const SeasonPaths paths =
            groupd::groupDDatabasePaths(all, conditions, extra, session.programFolderText(), &resolver);
        const OpenedSeasons s = openSeasons(session, paths, {}, true);
        // The cleared copy, now carrying its formula, is what explainGroupD receives; it clears
        // the ring again and reads the formula from it.
        Explanation e = explainGroupD(all, s.firstSeason(), s.second(), s.members, ring);
        // Paths are filled only here, so the in-memory entry points leave them empty.
        e.paths = paths;
        return e;
    }
    // The Grupo D branch has returned, so the variant holds its other alternative here.
    groupc::GroupCInputs in = std::get<groupc::GroupCInputs>(request.inputs);
    // canilla is set before the paths are resolved, the same way runGroupC receives it.
    in.canilla = ring;
    const PathResolver resolver = session.resolver();
    const SeasonPaths paths = groupc::groupCDatabasePaths(in, conditions, session.programFolderText(), &resolver);
    // This is the same opening call runGroupC makes (the ring, false), so the explanation reads
    // the seasons that the build reads.
    const OpenedSeasons s = openSeasons(session, paths, ring, false);
    Explanation e = explainGroupC(in, s.firstSeason(), s.second(), s.members, ring);
    e.paths = paths;
    return e;
}

// ---- Texts -------------------------------------------------------------------------------

namespace {

std::string num(double v)
{
    return shownNumber(v);
}

std::string num(const std::optional<double>& v)
{
    // Unknown values show as "?" instead of a number.
    return v ? shownNumber(*v) : std::string("?");
}

std::string ordinal(int n)
{
    // 3 gives "3.º".
    return std::to_string(n) + ".º";
}

std::string tierText(const ResultFate& r)
{
    // Tier 0 means no tier and appends nothing; tier 2 appends " (tramo 2)".
    return r.tier > 0 ? " (tramo " + std::to_string(r.tier) + ")" : std::string();
}

// Known field names get a full sentence; any other name is shown raw after "falta el dato".
std::string missingFieldText(const std::string& field)
{
    if (field == "copalomas")
        return "el concurso no tiene número de palomas (copalomas)";
    if (field == "consocios")
        return "el concurso no tiene número de socios (consocios)";
    if (field == "provi")
        return "el resultado no tiene puesto (provi)";
    if (field == "distancia")
        return "el resultado no tiene distancia (distancia)";
    return "falta el dato " + field;
}

// "100 palomas x 20 % = 20", with the rounding when there is one.
std::string limitText(const ResultFate& r)
{
    // When either the pigeon count or the limit is unknown, only the factors are shown. Example:
    // 37 pigeons at 20 % gives an exact 7.4, and a limit of 7 then appends the rounding to 7.
    std::string t = num(r.pigeons) + " palomas x " + num(r.percentage) + " %";
    if (!r.pigeons || !r.limit)
        return t;
    const double exact = *r.pigeons * r.percentage / 100;
    t += " / 100 = " + num(exact);
    // The comparison is exact on doubles; when the product equals the limit, no rounding text is
    // added.
    if (exact != *r.limit)
        t += ", redondeado a " + num(*r.limit);
    return t;
}

std::string rangeText(const ResultFate& r)
{
    // Both bounds are exclusive, matching the wording "más de ... y menos de".
    return "más de " + num(r.rangeFrom) + " y menos de " + num(r.rangeTo) + " km";
}

} // namespace

std::string motiveLabel(Fate fate)
{
    switch (fate) {
    case Fate::Counted: return "Cuenta";
    case Fate::RaceNotFound: return "Concurso no encontrado";
    case Fate::MissingValue: return "Falta un dato";
    case Fate::TooFewPigeons: return "Pocas palomas";
    case Fate::TooFewMembers: return "Pocos socios";
    case Fate::PlaceOutsideLimit: return "Fuera de premio";
    case Fate::DistanceOutsideRange: return "Distancia fuera";
    case Fate::SameDayBetter: return "Mejor otro del día";
    case Fate::BeyondBestRaces: return "Fuera de los mejores";
    case Fate::TierFull: return "Tramo completo";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

namespace {

// The formula of a Grupo D explanation when it is not the category's usual one.
std::optional<ScoringFormula> chosenFormula(const Explanation& e)
{
    // Grupo C, an unknown category, no formula, or the category's usual formula all give none, and
    // the detail texts then leave out which coefficient wins.
    if (!e.groupD || !e.category || !e.formula || *e.formula == groupd::usualFormula(*e.category))
        return std::nullopt;
    return e.formula;
}

std::string winsText(ScoringFormula f)
{
    return higherIsBetter(f) ? "el más alto gana" : "el más bajo gana";
}

// Declared ahead so the two resultDetail overloads, which sit outside the anonymous namespace, can
// call it.
std::string detailOf(const ResultFate& r, const std::optional<ScoringFormula>& chosen);

} // namespace

std::string resultDetail(const ResultFate& r)
{
    // With no explanation at hand no formula is chosen, so the winner wording is left out.
    return detailOf(r, std::nullopt);
}

std::string resultDetail(const Explanation& e, const ResultFate& r)
{
    return detailOf(r, chosenFormula(e));
}

namespace {

std::string detailOf(const ResultFate& r, const std::optional<ScoringFormula>& chosen)
{
    switch (r.fate) {
    case Fate::Counted:
        // A missing coefficient is shown as 0.
        return "Puesto " + num(r.place) + " de " + num(r.pigeons) + " palomas (límite " + num(r.limit) + "), " +
               num(r.km) + " km, coeficiente " + shownCoef(r.coef.value_or(0)) + tierText(r);
    case Fate::RaceNotFound:
        // An empty race code gets its own sentence instead of an empty name inside the general
        // text.
        if (r.codigo.empty())
            return "El resultado no tiene código de concurso";
        return "El concurso " + r.codigo + " no está en la tabla de concursos de esa temporada";
    case Fate::MissingValue:
        return missingFieldText(r.missingField);
    case Fate::TooFewPigeons:
        return num(r.pigeons) + " palomas encestadas; deben ser más de " + num(r.pigeonThreshold) + tierText(r);
    case Fate::TooFewMembers:
        return num(r.members) + " socios; deben ser más de " + num(r.memberThreshold);
    case Fate::PlaceOutsideLimit:
        // A known limit that is not above 0 (zero, negative or NaN) gets its own text, since no
        // place can be below it.
        if (r.limit && !(*r.limit > 0))
            return "Límite de puestos 0 (" + limitText(r) + "): ningún puesto entra";
        return "Puesto " + num(r.place) + "; debe ser menor que " + num(r.limit) + " (" + limitText(r) + ")";
    case Fate::DistanceOutsideRange:
        return num(r.km) + " km (" + num(r.distanceMetres) + " m); deben ser " + rangeText(r) + tierText(r);
    case Fate::SameDayBetter:
        // When the kept result has the same race code, the duplicate came from another tier (tier
        // above 0) or from one season read twice, as when the second season falls back to the
        // first.
        if (r.betterCodigo == r.codigo)
            return std::string("El mismo concurso ya está escrito para ese día (") +
                   (r.tier > 0 ? "por otro tramo" : "la misma temporada leída dos veces") + ")";
        return "El mismo día queda el concurso " + r.betterCodigo + ", de mejor coeficiente (" +
               (chosen ? winsText(*chosen) + ": " : std::string()) + shownCoef(r.betterCoef) + " frente a " +
               shownCoef(r.coef.value_or(0)) + ")";
    case Fate::BeyondBestRaces:
        // The winning direction is added only when chosenFormula found an unusual Grupo D formula.
        return "Es el " + ordinal(r.rank) + " mejor resultado" + (chosen ? " (" + winsText(*chosen) + ")" : "") +
               "; solo cuentan los " + num(r.maxRaces) + " mejores";
    case Fate::TierFull:
        // The text names fullTier, the tier that is full, rather than r.tier.
        return "Es el " + ordinal(r.rank) + " mejor del tramo " + std::to_string(r.fullTier) +
               ", que ya tiene dos mejores";
    }
    return {};
}

} // namespace

// Without a verdict, an empty result list and a list where nothing reached the totals get
// different texts. Grupo D compares the kilometre sum with minKm. Grupo C reports each season's
// kilometres against what the sex requires, and adds the totals only when ranked.
std::string verdictDetail(const Explanation& e)
{
    const auto& v = e.verdict;
    if (!v) {
        if (e.results.empty())
            return "No clasificada: la paloma no tiene resultados en la lista de premios de esas temporadas";
        return "No clasificada: ningún resultado cuenta";
    }
    const std::string totals = num(static_cast<double>(v->races)) + " concursos, " + num(v->km) + " km, coeficiente " +
                               shownCoef(v->coef);
    if (e.groupD) {
        if (v->ranked)
            return "Clasificada en el puesto " + (v->orden ? std::to_string(*v->orden) : std::string("?")) + ": " +
                   totals + " (más de " + num(v->minKm) + " km)";
        return "No clasificada: sus " + num(v->km) + " km no superan el mínimo de " + num(v->minKm) + " km (" +
               totals + ")";
    }
    // Any sex text other than exactly "Macho" is shown as Hembra.
    const std::string seasons = num(v->kmFirstSeason) + " km en " + e.season1Year + " (se piden " +
                                num(v->requiredFirst) + ") y " + num(v->kmOtherSeasons) +
                                " km en otras temporadas (se piden " + num(v->requiredOther) + "), como " +
                                (e.sex == "Macho" ? "Macho" : "Hembra");
    if (v->ranked)
        return "Clasificada: " + seasons + "; " + totals;
    return "No clasificada: " + seasons;
}

std::string heading(const Explanation& e)
{
    if (e.groupD) {
        const int n = e.category ? static_cast<int>(*e.category) + 1 : 0; // A..E print as D1..D5
        // Without a category the number prints as 0 and the letter as '?'.
        std::string text = "Grupo D" + std::to_string(n) + " SPORT Internacional (Categoria " +
                           std::string(1, e.category ? groupd::categoryLetter(*e.category) : '?') + "), anilla " +
                           e.ring;
        if (const auto chosen = chosenFormula(e))
            text += ", fórmula " + std::string(formulaLabel(*chosen));
        return text;
    }
    return "Grupo C Standar Internacional, anilla " + e.ring + ", " + (e.sex == "Macho" ? "Macho" : "Hembra");
}

std::string seasonYear(const Explanation& e, const ResultFate& r)
{
    // Any season number other than 1 is reported with the second season's year.
    return r.season == 1 ? e.season1Year : e.season2Year;
}

std::string raceDateIso(const ResultFate& r)
{
    // The 16-byte buffer holds the ten characters and the terminator; snprintf truncates rather
    // than overflows if a field has more digits.
    if (!r.fecha)
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", r.fecha->year, r.fecha->month, r.fecha->day);
    return buf;
}

const std::vector<std::string>& tableHeadings()
{
    // Built once on first use; the order matches the cells of each row from tableRows.
    static const std::vector<std::string> h{"Temporada", "Fecha", "Codigo", "Concurso", "Tramo", "Motivo", "Detalle"};
    return h;
}

std::vector<std::vector<std::string>> tableRows(const Explanation& e)
{
    std::vector<std::vector<std::string>> rows;
    rows.reserve(e.results.size());
    // Seven cells in heading order. The date uses only its day part, the tier cell is empty for
    // tier 0, and the code and name are trimmed. explanationDocument indexes these cells by
    // position.
    for (const ResultFate& r : e.results)
        rows.push_back({seasonYear(e, r), r.fecha ? shortDate(r.fecha->dateOnly()) : std::string(), trimBlanks(r.codigo),
                        trimBlanks(r.cnombre), r.tier > 0 ? std::to_string(r.tier) : std::string(), motiveLabel(r.fate),
                        resultDetail(e, r)});
    return rows;
}

namespace {

// Whole numbers as JSON integers (700, not 700.0); others as they are.
nlohmann::ordered_json number(double v)
{
    // Only finite whole values below 2^53 in magnitude become int64, because beyond that a double
    // no longer holds every integer exactly; NaN and infinities stay doubles.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
        return static_cast<std::int64_t>(v);
    return v;
}

nlohmann::ordered_json numberOrNull(const std::optional<double>& v)
{
    // Unknown values become JSON null rather than 0.
    return v ? number(*v) : nlohmann::ordered_json(nullptr);
}

} // namespace

nlohmann::ordered_json toJson(const Explanation& e)
{
    using J = nlohmann::ordered_json;
    J out = J::object();
    out["grupo"] = e.groupD ? "D" : "C";
    // categoria is null without a category, and sexo is null for Grupo D.
    out["categoria"] = e.category ? J(std::string(1, groupd::categoryLetter(*e.category))) : J(nullptr);
    out["sexo"] = e.groupD ? J(nullptr) : J(e.sex);
    out["anilla"] = e.ring;
    out["temporada1"] = e.season1Year;
    out["temporada2"] = e.season2Year;
    J results = J::array();
    for (const ResultFate& r : e.results) {
        J row = J::object();
        // The race code is written untrimmed while the race name is trimmed.
        row["codigo"] = r.codigo;
        row["concurso"] = trimBlanks(r.cnombre);
        const std::string date = raceDateIso(r);
        // An unknown date becomes null, not an empty string.
        row["fecha"] = date.empty() ? J(nullptr) : J(date);
        row["temporada"] = seasonYear(e, r);
        row["tramo"] = r.tier > 0 ? J(r.tier) : J(nullptr);
        row["motivo"] = std::string(fateCode(r.fate));
        row["detalle"] = resultDetail(e, r);
        row["palomas"] = numberOrNull(r.pigeons);
        row["socios"] = numberOrNull(r.members);
        row["puesto"] = numberOrNull(r.place);
        row["km"] = numberOrNull(r.km);
        row["limite"] = numberOrNull(r.limit);
        row["coef"] = numberOrNull(r.coef);
        results.push_back(std::move(row));
    }
    out["results"] = std::move(results);

    J v = J::object();
    // ranked() and orden() derive from reason and verdict, so they agree with the detail text
    // written next.
    v["clasificada"] = e.ranked();
    v["orden"] = e.orden() ? J(*e.orden()) : J(nullptr);
    v["motivo"] = std::string(verdictCode(e.reason));
    v["detalle"] = verdictDetail(e);
    const auto& pv = e.verdict;
    v["licencia"] = pv ? J(pv->licencia) : J(nullptr);
    v["socio"] = pv && !e.owner.empty() ? J(e.owner) : J(nullptr);
    // Without a verdict the totals are 0, while the group-specific figures below are null.
    v["concursos"] = pv ? J(pv->races) : J(0);
    v["km"] = pv ? number(pv->km) : J(0);
    v["coef"] = pv ? number(pv->coef) : J(0);
    // Only the group's own keys are written: km_minimo for Grupo D, and the four season figures
    // for Grupo C.
    if (e.groupD) {
        v["km_minimo"] = pv ? number(pv->minKm) : J(nullptr);
    } else {
        v["km_primera"] = pv ? numberOrNull(pv->kmFirstSeason) : J(nullptr);
        v["km_otras"] = pv ? numberOrNull(pv->kmOtherSeasons) : J(nullptr);
        v["requeridos_primera"] = pv ? numberOrNull(pv->requiredFirst) : J(nullptr);
        v["requeridos_otras"] = pv ? numberOrNull(pv->requiredOther) : J(nullptr);
    }
    out["verdict"] = std::move(v);
    return out;
}

namespace {

// Lines per printed page, and the width in characters of wrapped detail text.
constexpr std::size_t kLinesPerPage = 62;
constexpr std::size_t kDetailWidth = 86;

// Splits a text at blanks into lines of at most `width` characters (a longer word stays whole).
std::vector<std::string> wrapped(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // Using <= lets the last word be handled. An empty text yields no lines, because the empty
    // line is never pushed. Two blanks in a row add an empty word, which appears as an extra
    // blank.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // A word that would push a non-empty line past the width starts a new line; a first word
        // longer than the width goes on its line whole.
        if (!line.empty() && textLength(line) + 1 + textLength(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // After the last word, end + 1 exceeds the size and ends the loop.
        start = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

PageDocument explanationDocument(const Explanation& e)
{
    PageDocument doc;
    doc.title = "Motivos " + e.ring;
    std::vector<PageLine> lines;
    lines.push_back(LineBuilder(12, true).text("Motivos de cada resultado").build());
    lines.push_back(LineBuilder().text(heading(e)).build());
    lines.push_back(LineBuilder().text("Temporadas " + e.season1Year + " y " + e.season2Year).build());
    // An empty PageLine serves as a blank spacer line.
    lines.push_back(PageLine{});
    // The column stops 7, 19, 29, 55 and 59 are the same as in each result row below, so every
    // heading sits over its cells.
    lines.push_back(LineBuilder(10, true)
                        .text("Temp.")
                        .column(7)
                        .text("Fecha")
                        .column(19)
                        .text("Codigo")
                        .column(29)
                        .text("Concurso")
                        .column(55)
                        .text("Tr")
                        .column(59)
                        .text("Motivo")
                        .build());
    const auto rows = tableRows(e);
    for (const auto& r : rows) {
        // fixedWidth fits the season, code and name to 5, 9 and 25 characters so each cell stays
        // before the next column stop.
        lines.push_back(LineBuilder()
                            .text(fixedWidth(r[0], 5))
                            .column(7)
                            .text(r[1])
                            .column(19)
                            .text(fixedWidth(r[2], 9))
                            .column(29)
                            .text(fixedWidth(r[3], 25))
                            .column(55)
                            .text(r[4])
                            .column(59)
                            .text(r[5])
                            .build());
        // The detail goes on the following lines, indented six blanks and wrapped to kDetailWidth.
        for (const std::string& part : wrapped(r[6], kDetailWidth))
            lines.push_back(LineBuilder().blanks(6).text(part).build());
    }
    if (rows.empty())
        lines.push_back(LineBuilder().text("Sin resultados en la lista de premios").build());
    lines.push_back(PageLine{});
    // The verdict is not indented, so it can use the six extra characters.
    for (const std::string& part : wrapped(verdictDetail(e), kDetailWidth + 6))
        lines.push_back(LineBuilder(10, true).text(part).build());

    // Lines are cut into pages of kLinesPerPage, and the last page holds the remainder. A result's
    // block can be split across two pages.
    for (std::size_t i = 0; i < lines.size(); i += kLinesPerPage) {
        Page page;
        page.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(i),
                          lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), i + kLinesPerPage)));
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

} // namespace pendolia::explain

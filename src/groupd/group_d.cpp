#include "groupd/group_d.hpp"

#include <cctype>
#include <tuple>

#include "common/at_once.hpp"
#include "common/number_text.hpp"
#include "common/paths.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "common/ring.hpp"
#include "scoring/opened_seasons.hpp"

namespace pendolia::groupd {

std::optional<Category> categoryFromText(std::string_view text)
{
    if (text.size() != 1)
        return std::nullopt;
    switch (std::toupper(static_cast<unsigned char>(text[0]))) {
    case 'A': return Category::A;
    case 'B': return Category::B;
    case 'C': return Category::C;
    case 'D': return Category::D;
    case 'E': return Category::E;
    default: return std::nullopt;
    }
}

char categoryLetter(Category c)
{
    return "ABCDE"[static_cast<int>(c)];
}

ScoringFormula usualFormula(Category c)
{
    return pendolia::usualFormula(categoryLetter(c));
}

ScoringFormula formulaInEffect(const ExtraSettings& extra, Category c)
{
    return pendolia::formulaInEffect(extra, categoryLetter(c));
}

BetterCoef betterCoefOf(ScoringFormula f)
{
    return higherIsBetter(f) ? BetterCoef::Higher : BetterCoef::Lower;
}

HistoryOrder historyOrderOf(ScoringFormula f)
{
    return higherIsBetter(f) ? HistoryOrder::DateThenHigherCoef : HistoryOrder::DateThenLowerCoef;
}

CoefRule coefRuleOf(ScoringFormula f)
{
    switch (f) {
    case ScoringFormula::Puntos: return CoefRule::FromLimit;
    case ScoringFormula::Coeficiente: return CoefRule::PerPigeons;
    case ScoringFormula::CoeficienteSinTope: break;
    }
    return CoefRule::PerPigeonsUncapped;
}

ScoringFormula formulaOf(const GroupDInputs& in)
{
    if (in.formula && formulaAllowed(categoryLetter(in.category), *in.formula))
        return *in.formula;
    return usualFormula(in.category);
}

namespace {

// The fields of one category's condition set.
struct ConditionSet {
    const char* caption;
    std::optional<double> Conditions::*km;
    std::optional<double> Conditions::*ciento;
    std::optional<double> Conditions::*concurso;
    std::optional<double> Conditions::*concursante;
    std::optional<double> Conditions::*palomas;
    std::optional<double> Conditions::*desde;
    std::optional<double> Conditions::*hasta;
};

ConditionSet conditionSet(Category c)
{
    using C = Conditions;
    switch (c) {
    case Category::A:
        return {"Condiciones para el Grupo D1 SPORT Internacional", &C::km1, &C::ciento1, &C::concurso1,
                &C::concursante1, &C::palomas1, &C::distancia1, &C::distancia11};
    case Category::B:
        return {"Condiciones para el Grupo D2 SPORT Internacional", &C::km2, &C::ciento2, &C::concurso2,
                &C::concursante2, &C::palomas2, &C::distancia2, &C::distancia21};
    case Category::C:
        return {"Condiciones para el Grupo D3 SPORT Internacional", &C::km3, &C::ciento3, &C::concurso3,
                &C::concursante3, &C::palomas3, &C::distancia3, &C::distancia31};
    case Category::D:
        return {"Condiciones para el Grupo D4 SPORT Internacional", &C::km6, &C::ciento6, &C::conc6,
                &C::socio6, &C::palomas61, &C::dist611, &C::dist612};
    case Category::E:
        break;
    }
    return {"Condiciones para el Grupo D5 SPORT Internacional", &C::km4, &C::ciento4, &C::concurso4,
            &C::concursante4, &C::palomas4, &C::distancia4, &C::distancia41};
}

std::string wholeBox(std::int32_t v)
{
    return std::to_string(v);
}

} // namespace

GroupDBoxes groupDBoxes(const Conditions& cond, Category category)
{
    const ConditionSet set = conditionSet(category);
    GroupDBoxes b;
    b.frameCaption = set.caption;
    b.loaded.percentage = loadedInt32(cond.*set.ciento);
    b.loaded.members = loadedInt32(cond.*set.concursante);
    b.loaded.pigeons[0] = loadedInt32(cond.*set.palomas);
    if (category == Category::D) {
        b.loaded.pigeons[1] = loadedInt32(cond.palomas62);
        b.loaded.pigeons[2] = loadedInt32(cond.palomas63);
    }
    b.season1 = joinedText(cond.ano1);
    b.season2 = joinedText(cond.ano2);
    b.kms = wholeText(cond.*set.km); // kilometres are held as a whole number
    b.percentage = wholeBox(b.loaded.percentage);
    b.races = wholeText(cond.*set.concurso);
    b.members = wholeBox(b.loaded.members);
    b.pigeons1 = wholeBox(b.loaded.pigeons[0]);
    b.from1 = joinedText(cond.*set.desde); // the lower bound is shown as read
    b.to1 = wholeText(cond.*set.hasta);
    if (category == Category::D) {
        b.tierBoxesVisible = true;
        b.pigeons2 = wholeBox(b.loaded.pigeons[1]);
        b.pigeons3 = wholeBox(b.loaded.pigeons[2]);
        b.from2 = joinedText(cond.dist621);
        b.to2 = joinedText(cond.dist622);
        b.from3 = joinedText(cond.dist631);
        b.to3 = joinedText(cond.dist632);
    }
    return b;
}

GroupDInputs groupDInputs(const GroupDBoxes& b, Category category, std::string_view ringBox)
{
    GroupDInputs in;
    in.category = category;
    in.loaded = b.loaded;
    in.season1 = b.season1;
    in.season2 = b.season2;
    in.kms = b.kms;
    in.races = b.races;
    in.from1 = b.from1;
    in.to1 = b.to1;
    in.from2 = b.from2;
    in.to2 = b.to2;
    in.from3 = b.from3;
    in.to3 = b.to3;
    in.ring = trimBlanks(ringBox);
    return in;
}

SeasonPaths groupDDatabasePaths(const GroupDInputs& in, const Conditions& conditions, const ExtraSettings& extra,
                                std::string_view programFolder, const PathResolver* resolver)
{
    std::string folder = in.category == Category::D ? extra.rutad : raceFolderText(conditions.ruta, programFolder);
    if (resolver)
        folder = resolver->folderText(folder);
    SeasonPaths p;
    const std::string code1 = seasonCode(in.season1);
    if (!code1.empty())
        p.first = raceDatabasePath(folder, code1);
    // The second season is read as a number and written back before its code is taken.
    p.second = raceDatabasePath(folder, seasonCode(plainNumber(numberValue(in.season2))));
    return p;
}

namespace {

struct Range {
    double from = 0, to = 0;
    bool holds(double km) const { return km > from && km < to; }
};

// Tier ranges as the build reads them: tier 1 both bounds as numbers, tiers 2 and 3 the upper
// bound rounded to a whole number.
std::array<Range, 3> tierRanges(const GroupDInputs& in)
{
    return {Range{numberValue(in.from1), numberValue(in.to1)},
            Range{numberValue(in.from2), roundHalfEven(numberValue(in.to2))},
            Range{numberValue(in.from3), roundHalfEven(numberValue(in.to3))}};
}

ScanRules rulesFor(const GroupDInputs& in, int season, int tier, const Range& range, std::int32_t pigeons)
{
    ScanRules r;
    r.season = season;
    r.tier = tier;
    r.percentage = in.loaded.percentage;
    r.memberThreshold = in.loaded.members;
    r.pigeonThreshold = pigeons;
    r.rangeFrom = range.from;
    r.rangeTo = range.to;
    r.coefficient = coefRuleOf(formulaOf(in));
    return r;
}

} // namespace

std::vector<ScoringRow> buildScoringTable(const GroupDInputs& in, const SeasonData* first,
                                          const SeasonData& second, FateCollector* fates,
                                          const std::function<void()>& scanned)
{
    // The scans in write order: the first season, then the second (once per tier for category D).
    struct Scan {
        const SeasonData* season;
        ScanRules rules;
    };
    std::vector<Scan> scans;
    const auto ranges = tierRanges(in);
    const bool tiers = in.category == Category::D;
    if (first)
        scans.push_back({first, rulesFor(in, 1, tiers ? 1 : 0, ranges[0], in.loaded.pigeons[0])});
    for (int t = 0; t < (tiers ? 3 : 1); ++t) {
        ScanRules r = rulesFor(in, 2, tiers ? t + 1 : 0, ranges[t], in.loaded.pigeons[t]);
        r.trimRaceCode = tiers;
        scans.push_back({&second, r});
    }
    const RaceIndex firstRaces(first ? RaceIndex(first->races) : RaceIndex({}));
    const RaceIndex secondRaces(second.races);
    auto racesOf = [&](const Scan& s) -> const RaceIndex& { return s.season == first ? firstRaces : secondRaces; };

    std::vector<ScoringRow> rows;
    if (fates) {
        // Followed results are noted by their place in the table: one scan after the other.
        for (const auto& s : scans)
            scanSeason(*s.season, racesOf(s), s.rules, rows, fates);
        if (scanned)
            scanned();
        return rows;
    }
    // The scans run side by side. The first writes straight into the table, with room for every
    // scan's rows taken at once (untouched room costs no memory); the others' rows are moved in
    // after it, in scan order.
    std::size_t most = 0;
    for (const auto& s : scans)
        most += s.season->prizeRows.size();
    rows.reserve(most);
    std::vector<std::vector<ScoringRow>> parts(scans.size());
    eachAtOnce(scans.size(), [&](std::size_t i) {
        scanSeason(*scans[i].season, racesOf(scans[i]), scans[i].rules, i == 0 ? rows : parts[i]);
    });
    // The seasons are read through: the caller's `scanned` runs beside the joining of the rows.
    eachAtOnce(scanned ? 2 : 1, [&](std::size_t i) {
        if (scanned && i == 0) {
            scanned();
            return;
        }
        for (std::size_t p = 1; p < parts.size(); ++p) {
            rows.insert(rows.end(), std::make_move_iterator(parts[p].begin()),
                        std::make_move_iterator(parts[p].end()));
            std::vector<ScoringRow>().swap(parts[p]);
        }
    });
    return rows;
}

namespace {

double minimumKm(const GroupDInputs& in)
{
    return roundHalfEven(numberValue(trimBlanks(in.kms)));
}

void noteVerdict(FateCollector* fates, const PigeonTotals& t, bool ranked, double minKm)
{
    if (!fates || !fates->follows(t.anilla))
        return;
    PigeonVerdict v = pigeonVerdict(t, ranked);
    v.minKm = minKm;
    fates->noteVerdict(std::move(v));
}

// Qualifies the pigeons of one span; returns their totals rows in ring order.
std::vector<TotalsRow> qualifyBestRaces(const GroupDInputs& in, ScoringSet& set, FateCollector* fates, RingSpan span)
{
    const BetterCoef better = betterCoefOf(formulaOf(in));
    const double minKm = minimumKm(in);
    const double maxRaces = numberValue(in.races);
    auto& rows = set.rows();

    applySameDayRule(set, better, SameDayDates::EqualValue, fates, span);

    // The best "Concursos" results of each pigeon count; the others stay marked "S".
    auto byCoef = set.byPigeon(
        [&](const ScoringRow& a, const ScoringRow& b) { return compareCoef(a.coef, b.coef, better) < 0; }, span);
    for (auto run : set.pigeonRuns(byCoef)) {
        int rank = 0;
        for (std::size_t k = run.first; k < run.second; ++k) {
            ++rank;
            if (!(rank > maxRaces))
                continue;
            // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            rows[byCoef[k]].quitado = "S";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            if (fates)
                if (ResultFate* f = fates->written(byCoef[k])) {
                    f->fate = Fate::BeyondBestRaces;
                    f->rank = rank;
                    f->maxRaces = maxRaces;
                }
        }
    }

    std::vector<TotalsRow> totals;
    auto order = set.byPigeon(
        [&](const ScoringRow& a, const ScoringRow& b) {
            if (a.codigo != b.codigo)
                return a.codigo < b.codigo;
            if (int c = compareFecha(a.fecha, b.fecha))
                return c < 0;
            return compareCoef(a.coef, b.coef, better) < 0;
        },
        span);
    for (auto run : set.pigeonRuns(order)) {
        PigeonTotals t = totalsOf(set, order, run);
        const bool ranked = t.km > minKm;
        if (ranked)
            totals.push_back(totalsRow(t));
        noteVerdict(fates, t, ranked, minKm);
    }
    return totals;
}

std::vector<TotalsRow> qualifyTiers(const GroupDInputs& in, ScoringSet& set, FateCollector* fates, RingSpan span)
{
    const double minKm = minimumKm(in);
    const auto ranges = tierRanges(in);

    // Category D takes only lowest-first formulas (formulaOf holds to that).
    const BetterCoef better = betterCoefOf(formulaOf(in));
    applySameDayRule(set, better, SameDayDates::EqualValue, fates, span);

    // Two results per tier: best first, a result counted in every tier whose range holds it,
    // deleted when one of those tiers already holds two better ones.
    auto byCoef = set.byPigeon(
        [&](const ScoringRow& a, const ScoringRow& b) { return compareCoef(a.coef, b.coef, better) < 0; }, span);
    for (auto run : set.pigeonRuns(byCoef)) {
        std::array<int, 3> count{0, 0, 0};
        for (std::size_t k = run.first; k < run.second; ++k) {
            const std::size_t i = byCoef[k];
            const double km = set.rows()[i].distancia.value_or(0);
            std::array<bool, 3> holds{};
            for (int t = 0; t < 3; ++t)
                if ((holds[t] = ranges[t].holds(km)))
                    ++count[t];
            for (int t = 0; t < 3; ++t) {
                if (!holds[t] || count[t] <= 2)
                    continue;
                set.remove(i);
                if (fates)
                    if (ResultFate* f = fates->written(i)) {
                        f->fate = Fate::TierFull;
                        f->fullTier = t + 1;
                        f->rank = count[t];
                    }
                break;
            }
        }
    }

    std::vector<TotalsRow> totals;
    auto order = set.byPigeon(
        [&](const ScoringRow& a, const ScoringRow& b) {
            if (a.codigo != b.codigo)
                return a.codigo < b.codigo;
            return compareCoef(a.coef, b.coef, better) < 0;
        },
        span);
    for (auto run : set.pigeonRuns(order)) {
        PigeonTotals t = totalsOf(set, order, run);
        const bool ranked = t.km > minKm;
        if (ranked)
            totals.push_back(totalsRow(t));
        noteVerdict(fates, t, ranked, minKm);
    }
    return totals;
}

} // namespace

namespace {

// The qualified scoring table as it lies (the rows deleted marked, not yet taken out) and the
// totals.
struct QualifiedTable {
    std::vector<ScoringRow> rows;
    std::vector<char> deleted;
    std::vector<TotalsRow> totals;
};

QualifiedTable qualifyWhereTheyLie(const GroupDInputs& in, std::vector<ScoringRow> rows, FateCollector* fates)
{
    ScoringSet set(std::move(rows));
    auto qualify = in.category == Category::D ? qualifyTiers : qualifyBestRaces;
    QualifiedTable out;
    if (fates) {
        // Followed results are noted on one thread.
        out.totals = qualify(in, set, fates, RingSpan{});
    } else {
        // Two spans of pigeons side by side; their totals joined keep the ring order.
        const std::vector<RingSpan> spans = set.spans(2);
        std::vector<std::vector<TotalsRow>> totals(spans.size());
        eachAtOnce(spans.size(), [&](std::size_t i) { totals[i] = qualify(in, set, nullptr, spans[i]); });
        for (auto& part : totals)
            out.totals.insert(out.totals.end(), std::make_move_iterator(part.begin()),
                              std::make_move_iterator(part.end()));
    }
    std::tie(out.rows, out.deleted) = set.takeAll();
    return out;
}

} // namespace

WorkTables qualifyPigeons(const GroupDInputs& in, std::vector<ScoringRow> rows, FateCollector* fates)
{
    QualifiedTable q = qualifyWhereTheyLie(in, std::move(rows), fates);
    compactRows(q.rows, q.deleted);
    return {std::move(q.rows), std::move(q.totals)};
}

namespace {

// The ranking of the totals by the formula's better coefficient, with the owners joined; the
// message when nothing is ranked.
void rankPigeons(const GroupDInputs& in, const OwnerIndex& members, GroupDOutcome& out)
{
    out.ranking = rankingRows(out.tables.totals, members, betterCoefOf(formulaOf(in)), KmShown::Plain);
    if (out.ranking.empty())
        out.message = "No Hay Ningun Registro ";
}

} // namespace

GroupDOutcome computeGroupD(const GroupDInputs& in, const SeasonData* first, const SeasonData& second,
                            const OwnerIndex& members, FateCollector* fates)
{
    GroupDOutcome out;
    reportProgress("Puntuando los resultados");
    std::vector<ScoringRow> scoring = buildScoringTable(in, first, second, fates);
    reportProgress("Clasificando las palomas");
    out.tables = qualifyPigeons(in, std::move(scoring), fates);
    reportProgress("Ordenando la clasificación");
    rankPigeons(in, members, out);
    if (fates)
        noteRankingPositions(*fates, out.ranking);
    return out;
}

BuildRecord groupDBuildRecord(const GroupDInputs& in, const SeasonPaths& paths)
{
    BuildRecord r;
    r.group = 'D';
    r.category = std::string(1, categoryLetter(in.category));
    r.ring = trimBlanks(in.ring);
    r.season1 = in.season1;
    r.season2 = in.season2;
    r.file1 = paths.first;
    r.file2 = paths.second;
    // Where each value comes from: the loaded category conditions or the boxes at "Empezar".
    r.conditions = {{"km", in.kms},
                    {"porcentaje", std::to_string(in.loaded.percentage)},
                    {"concursos", in.races},
                    {"socios", std::to_string(in.loaded.members)},
                    {"palomas", std::to_string(in.loaded.pigeons[0])},
                    {"desde", in.from1},
                    {"hasta", in.to1}};
    if (in.category == Category::D) {
        r.conditions.insert(r.conditions.end(), {{"palomas2", std::to_string(in.loaded.pigeons[1])},
                                                 {"desde2", in.from2},
                                                 {"hasta2", in.to2},
                                                 {"palomas3", std::to_string(in.loaded.pigeons[2])},
                                                 {"desde3", in.from3},
                                                 {"hasta3", in.to3}});
    }
    r.conditions.emplace_back("formula", std::string(formulaName(formulaOf(in))));
    return r;
}

GroupDOutcome runGroupD(Session& session, const GroupDInputs& given,
                        const std::function<void(const GroupDOutcome&)>& ranked, KeepTables keep)
{
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    const ExtraSettings extra = session.settings().loadExtra();
    GroupDInputs in = given;
    if (!in.formula)
        in.formula = formulaInEffect(extra, in.category);
    const PathResolver resolver = session.resolver();
    const SeasonPaths paths = groupDDatabasePaths(in, conditions, extra, session.programFolderText(), &resolver);

    // A missing database fails before anything is read or written: the work tables stay.
    OpenedSeasons seasons = openSeasons(session, paths, in.ring, true);
    GroupDOutcome out;
    out.paths = paths;
    reportProgress("Puntuando los resultados");
    // The race rows are spent once the seasons are read through: they are let go while the
    // scans' rows are joined.
    std::vector<ScoringRow> scoring = buildScoringTable(in, seasons.firstSeason(), seasons.second(), nullptr, [&] {
        seasons.first.reset();
        seasons.secondOwn.reset();
    });
    reportProgress("Clasificando las palomas");
    QualifiedTable qualified = qualifyWhereTheyLie(in, std::move(scoring), nullptr);
    out.tables.totals = std::move(qualified.totals);
    BuildRecord record = groupDBuildRecord(in, paths);
    record.time = localTimeNow();
    reportProgress(kWritingWorkTables);
    // The scoring rows are written as they lie, the deleted ones passed over. The ranking is
    // sorted (and the scoring table compacted for a caller that keeps it) while the work tables'
    // index is built and committed, the part of the write with one thread's work (the write
    // reports the progress and may be cancelled on this thread; a failure of either fails the
    // build).
    out.build = session.work().replace(qualified.rows, qualified.deleted, out.tables.totals, std::move(record), [&] {
        rankPigeons(in, seasons.members, out);
        if (keep == KeepTables::Yes) {
            compactRows(qualified.rows, qualified.deleted);
            out.tables.scoring = std::move(qualified.rows);
        }
        if (ranked)
            ranked(out);
        if (keep == KeepTables::No) {
            out.tables = {};
            std::vector<ScoringRow>().swap(qualified.rows);
        }
    });
    return out;
}

ScoringFormula buildFormula(const BuildRecord& build)
{
    for (const auto& [name, value] : build.conditions)
        if (name == "formula")
            if (const auto f = formulaFromName(value))
                return *f;
    return usualFormula(categoryFromText(build.category).value_or(Category::A));
}

std::vector<HistoryRow> pigeonHistory(const std::vector<ScoringRow>& rows, ScoringFormula formula,
                                      std::string_view ring)
{
    return historyRows(rows, ring, historyOrderOf(formula));
}

} // namespace pendolia::groupd

/*
 * Produces the Grupo C judgement of one ring. groupCBoxes turns the saved race conditions into the
 * texts of the window's boxes, and groupCInputs turns those boxes into the inputs of a run.
 * runGroupC then resolves and opens the season databases, scans them, qualifies the pigeon by
 * kilometres per season, ranks it and replaces the work tables. buildScoringTable, qualifyPigeons
 * and computeGroupC form the chain, and each passes an optional FateCollector to its steps. The
 * first season is optional throughout, while a second season is always scanned; when the second
 * reads as 0, the first season is read in its place.
 */
#include "groupc/group_c.hpp"

#include <stdexcept>

#include "common/number_text.hpp"
#include "common/paths.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "scoring/opened_seasons.hpp"

namespace pendolia::groupc {

std::string derivedKm(std::string_view targetText, std::string_view shareText)
{
    // The share is a percentage of the target: a target of 2000 with a share of 30 gives 600.
    return plainNumber(numberValue(targetText) * numberValue(shareText) / 100);
}

GroupCBoxes groupCBoxes(const Conditions& cond)
{
    GroupCBoxes b;
    b.wciento = loadedInt32(cond.ciento);
    b.wconcursante = loadedInt32(cond.concursante);
    b.wpalomas = loadedInt32(cond.palomas);
    b.season1 = joinedText(cond.ano1);
    b.season2 = joinedText(cond.ano2);
    // The members, pigeons and percentage texts are the loaded integers written back, not the raw
    // condition text.
    b.members = std::to_string(b.wconcursante);
    b.km = joinedText(cond.km);
    b.pigeons = std::to_string(b.wpalomas);
    b.percentage = std::to_string(b.wciento);
    b.shareFirst = joinedText(cond.km7);
    b.shareSecond = joinedText(cond.km30);
    b.kmHeading = "Total Km        " + b.season1 + "            " + b.season2;
    b.targetMale = joinedText(cond.ckm1);
    b.targetFemale = joinedText(cond.ckm2);
    // Each sex gets a required distance per season, derived from its target and that season's
    // share.
    b.maleFirst = derivedKm(b.targetMale, b.shareFirst);
    b.femaleFirst = derivedKm(b.targetFemale, b.shareFirst);
    b.maleSecond = derivedKm(b.targetMale, b.shareSecond);
    b.femaleSecond = derivedKm(b.targetFemale, b.shareSecond);
    return b;
}

GroupCInputs groupCInputs(const GroupCBoxes& b, std::string_view sex, std::string_view ringBox)
{
    GroupCInputs in;
    in.wciento = b.wciento;
    in.wconcursante = b.wconcursante;
    in.wpalomas = b.wpalomas;
    in.season1 = b.season1;
    in.season2 = b.season2;
    in.maleFirst = b.maleFirst;
    in.femaleFirst = b.femaleFirst;
    in.maleSecond = b.maleSecond;
    in.femaleSecond = b.femaleSecond;
    in.sex = std::string(sex);
    // The ring box is trimmed here, so later comparisons see no surrounding blanks.
    in.canilla = trimBlanks(ringBox);
    return in;
}

namespace {

std::string secondSeasonText(const GroupCInputs& in)
{
    // Read as a number and written back; 0 (empty, non-numeric) reads the first season again.
    std::string s2 = plainNumber(numberValue(in.season2));
    // The check is on the written-back text, so "0", "", "00" and non-numeric input all fall back
    // to the first season.
    if (s2 == "0")
        s2 = plainNumber(numberValue(in.season1));
    return s2;
}

} // namespace

SeasonPaths groupCDatabasePaths(const GroupCInputs& in, const Conditions& conditions, std::string_view programFolder,
                                const PathResolver* resolver)
{
    std::string folder = raceFolderText(conditions.ruta, programFolder);
    // Without a resolver, the folder stays as computed from the conditions and the program folder.
    if (resolver)
        folder = resolver->folderText(folder);
    SeasonPaths p;
    const std::string code1 = seasonCode(in.season1);
    // An empty first-season code leaves the first path empty, so only the second season is read;
    // the second path is always set.
    if (!code1.empty())
        p.first = raceDatabasePath(folder, code1);
    p.second = raceDatabasePath(folder, seasonCode(secondSeasonText(in)));
    return p;
}

std::vector<ScoringRow> buildScoringTable(const GroupCInputs& in, const SeasonData* first,
                                          const SeasonData& second, FateCollector* fates)
{
    ScanRules r;
    r.percentage = in.wciento;
    r.memberThreshold = in.wconcursante;
    r.pigeonThreshold = in.wpalomas;
    r.coefficient = CoefRule::PerPigeons;
    r.fixedRing = trimBlanks(in.canilla);
    r.licenceFromFirstRow = true;

    std::vector<ScoringRow> rows;
    const std::string code1 = seasonCode(in.season1);
    // The first season is scanned only when it was opened and its code is not empty, with that
    // code in sexo. Rows of both seasons go into one vector, first season first.
    if (first && !code1.empty()) {
        ScanRules r1 = r;
        r1.season = 1;
        r1.sexo = code1;
        scanSeason(*first, RaceIndex(first->races), r1, rows, fates);
    }
    ScanRules r2 = r;
    r2.season = 2;
    // Only the second season's race codes are trimmed.
    r2.trimRaceCode = true;
    scanSeason(second, RaceIndex(second.races), r2, rows, fates);
    return rows;
}

Requirement requirementFor(const GroupCInputs& in)
{
    const bool male = in.sex == "Macho";
    Requirement req;
    req.firstSeason = numberValue(trimBlanks(male ? in.maleFirst : in.femaleFirst));
    // Only the other-seasons requirement is rounded half to even; the first-season requirement is
    // used as typed.
    req.otherSeasons = roundHalfEven(numberValue(trimBlanks(male ? in.maleSecond : in.femaleSecond)));
    return req;
}

WorkTables qualifyPigeons(const GroupCInputs& in, std::vector<ScoringRow> rows, FateCollector* fates)
{
    ScoringSet set(std::move(rows));
    // The same-day rule runs before the totals, with the lower coefficient winning and whole days
    // only.
    applySameDayRule(set, BetterCoef::Lower, SameDayDates::WholeDaysOnly, fates);

    const Requirement req = requirementFor(in);
    WorkTables out;
    // Within each pigeon, results go by date and then by lower coefficient.
    auto order = set.byPigeon([](const ScoringRow& a, const ScoringRow& b) {
        if (int c = compareFecha(a.fecha, b.fecha))
            return c < 0;
        return a.coef < b.coef;
    });
    for (auto run : set.pigeonRuns(order)) {
        PigeonTotals t = totalsOf(set, order, run);
        double kmFirst = 0, kmOther = 0;
        for (std::size_t k = run.first; k < run.second; ++k) {
            const ScoringRow& r = set.rows()[order[k]];
            // The year written with four digits, compared with the season text as typed.
            const std::string year = r.fecha ? formatDate(*r.fecha, "yyyy") : std::string();
            (year == in.season1 ? kmFirst : kmOther) += r.distancia.value_or(0);
        }
        // Both sums must reach their requirement, and equality qualifies.
        const bool qualifies = kmFirst >= req.firstSeason && kmOther >= req.otherSeasons;
        if (qualifies)
            out.totals.push_back(totalsRow(t));
        // The followed ring gets a verdict whether or not it qualifies. The verdict carries the
        // season sums and requirements that verdictDetail prints.
        if (fates && fates->follows(t.anilla)) {
            PigeonVerdict v = pigeonVerdict(t, qualifies);
            v.kmFirstSeason = kmFirst;
            v.kmOtherSeasons = kmOther;
            v.requiredFirst = req.firstSeason;
            v.requiredOther = req.otherSeasons;
            fates->noteVerdict(std::move(v));
        }
    }
    out.scoring = set.takeRemaining();
    return out;
}

GroupCOutcome computeGroupC(const GroupCInputs& in, const SeasonData* first, const SeasonData& second,
                            const OwnerIndex& members, FateCollector* fates)
{
    GroupCOutcome out;
    reportProgress("Puntuando los resultados");
    std::vector<ScoringRow> scoring = buildScoringTable(in, first, second, fates);
    reportProgress("Clasificando las palomas");
    out.tables = qualifyPigeons(in, std::move(scoring), fates);
    reportProgress("Ordenando la clasificación");
    // The ranking uses the lower coefficient as better and shows whole kilometres.
    out.ranking = rankingRows(out.tables.totals, members, BetterCoef::Lower, KmShown::Whole);
    if (out.ranking.empty())
        out.message = "No Hay Ningun Registro ";
    else
        out.history = historyRows(out.tables.scoring, out.ranking.front().anilla, HistoryOrder::DateOnly);
    if (fates)
        noteRankingPositions(*fates, out.ranking);
    return out;
}

BuildRecord groupCBuildRecord(const GroupCInputs& in, const SeasonPaths& paths)
{
    BuildRecord r;
    r.group = 'C';
    r.ring = trimBlanks(in.canilla);
    r.sex = in.sex;
    r.season1 = in.season1;
    r.season2 = in.season2;
    r.file1 = paths.first;
    r.file2 = paths.second;
    // The race conditions loaded at start-up and the kilometre boxes as they stood at "Empezar".
    r.conditions = {{"socios", std::to_string(in.wconcursante)},
                    {"palomas", std::to_string(in.wpalomas)},
                    {"porcentaje", std::to_string(in.wciento)},
                    {"km_machos_1", in.maleFirst},
                    {"km_hembras_1", in.femaleFirst},
                    {"km_machos_2", in.maleSecond},
                    {"km_hembras_2", in.femaleSecond}};
    return r;
}

GroupCOutcome runGroupC(Session& session, const GroupCInputs& in, FateCollector* fates)
{
    const std::string ring = trimBlanks(in.canilla);
    // The ring is checked before the settings are read or any database is opened.
    if (ring.empty())
        throw std::invalid_argument("Grupo C needs the ring of the pigeon to judge");
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    const PathResolver resolver = session.resolver();
    const SeasonPaths paths = groupCDatabasePaths(in, conditions, session.programFolderText(), &resolver);

    // A missing database fails before anything is read or written; the second season read as
    // the first (second season 0) is read once and scanned twice.
    const OpenedSeasons seasons = openSeasons(session, paths, ring, false);
    GroupCOutcome out = computeGroupC(in, seasons.firstSeason(), seasons.second(), seasons.members, fates);
    out.paths = paths;
    BuildRecord record = groupCBuildRecord(in, paths);
    record.time = localTimeNow();
    reportProgress(kWritingWorkTables);
    // The work tables are replaced only after the whole chain has succeeded, and the returned
    // build comes from that replace.
    out.build = session.work().replace(out.tables.scoring, out.tables.totals, std::move(record));
    return out;
}

} // namespace pendolia::groupc

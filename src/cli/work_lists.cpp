/*
 * Rebuilds the ranking, a single ranked row and a pigeon history for the build held in the work
 * tables, and turns the build record into JSON. readBuildLists reads the record and the tables it
 * needs inside one read scope and checks the record through requireBuild. After the scope closes,
 * it opens the second season's race database for owners and turns the raw rows into listing rows.
 * When the record does not serve the request, whatToRun names the grupo-d or grupo-c command to
 * run first, filling in what the request or the held build already gives.
 */
#include "cli/work_lists.hpp"

#include "cli/cli.hpp"
#include "common/patterns.hpp"
#include "groupd/group_d.hpp"

namespace pendolia::cli {

using namespace scoring;

namespace {

// An empty text becomes JSON null, so a build with no category, ring or sex shows null rather than
// "".
nlohmann::json textOrNull(const std::string& text)
{
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

// The command that fills the work tables for the request.
std::string whatToRun(const std::optional<BuildRecord>& record, const OutputRequest& request)
{
    const bool heldC = record && record->group == 'C';
    auto grupoD = [&] {
        std::string command = "grupo-d --category " +
                              (request.category ? upperText(trimBlanks(*request.category)) : std::string("A, B, C, D o E"));
        if (request.season2)
            command += " --season2 " + *request.season2;
        return command;
    };
    auto grupoC = [&] {
        // The ring and sex come from the request first, then from a held Grupo C build; with
        // neither, the placeholder words appear in the suggested command.
        std::string ring = request.ring ? trimBlanks(*request.ring) : heldC ? record->ring : std::string("ANILLA");
        std::string sex = request.sex ? *request.sex : heldC ? record->sex : std::string("Macho o Hembra");
        std::string command = "grupo-c --ring " + ring + " --sex " + sex;
        if (request.season2)
            command += " --season2 " + *request.season2;
        return command;
    };
    // Unnamed, the group is the one the request points at, else the one that built the tables.
    const char group = request.group ? *request.group : request.category ? 'D' : record ? record->group : '?';
    if (group == 'D')
        return grupoD();
    if (group == 'C')
        return grupoC();
    return grupoD() + " o " + grupoC();
}

} // namespace

nlohmann::json buildJson(const BuildRecord& b)
{
    nlohmann::json conditions = nlohmann::json::object();
    for (const auto& [name, value] : b.conditions)
        conditions[name] = value;
    return {{"group", std::string(1, b.group)},
            {"category", textOrNull(b.category)},
            {"ring", textOrNull(b.ring)},
            {"sex", textOrNull(b.sex)},
            {"seasons", {{"first", b.season1}, {"second", b.season2}}},
            {"files", {{"first", b.file1 ? nlohmann::json(*b.file1) : nlohmann::json(nullptr)}, {"second", b.file2}}},
            {"conditions", conditions},
            {"time", b.time.iso()},
            {"serial", b.serial}};
}

const BuildRecord& requireBuild(const std::optional<BuildRecord>& record, const OutputRequest& request)
{
    if (auto why = buildMismatch(record, request))
        throw CliError(*why + "; ejecute antes " + whatToRun(record, request));
    return *record;
}

BuildLists readBuildLists(Session& session, const OutputRequest& request, const ListsWanted& wanted,
                          const std::optional<OneRankedRow>& oneRanked)
{
    BuildLists lists;
    std::vector<TotalsRow> totals;
    std::optional<RankedTotals> ranked;
    std::vector<ScoringRow> scoring;
    std::string historyRing;
    {
        // The scope covers the record and every row read, so all of them come from the same build;
        // the race database is opened only after the scope has closed.
        const WorkStore::ReadScope together(session.work());
        lists.build = requireBuild(session.work().buildRecord(), request);
        // Only a Grupo D build can rank higher coefficients first, depending on its formula; Grupo
        // C always ranks lower as better, as below.
        const bool higherCoefBetter =
            lists.build.group == 'D' && groupd::betterCoefOf(groupd::buildFormula(lists.build)) == BetterCoef::Higher;
        if (wanted.ranking)
            totals = session.work().totalsRows();
        if (oneRanked)
            ranked = oneRanked->ring ? session.work().rankedTotalsOf(*oneRanked->ring, higherCoefBetter)
                                     : session.work().firstRankedTotals(higherCoefBetter);
        if (wanted.history) {
            // An explicit ring, trimmed, wins; without one, only a Grupo C build has a default
            // ring, so a Grupo D build with no ring asked for gets no history.
            historyRing = wanted.historyOf ? trimBlanks(*wanted.historyOf)
                                           : lists.build.group == 'C' ? lists.build.ring : std::string();
            if (!historyRing.empty())
                scoring = session.work().scoringRowsOf(historyRing);
        }
    }
    const BuildRecord& b = lists.build;
    const bool groupD = b.group == 'D';
    // The race database is opened only when there are rows whose owners must be named.
    if (!totals.empty() || ranked) {
        // The owners of the second season the build read, not of the seasons set since.
        const auto db = session.openRaceDatabase(b.file2);
        const OwnerIndex owners(db->socios(sociosRankingFields(groupD)));
        const BetterCoef better = groupD ? groupd::betterCoefOf(groupd::buildFormula(b)) : BetterCoef::Lower;
        // Grupo D shows km as they are, while Grupo C shows them as whole numbers.
        const KmShown km = groupD ? KmShown::Plain : KmShown::Whole;
        if (!totals.empty())
            lists.ranking = rankingRows(totals, owners, better, km);
        if (ranked)
            lists.ranked = rankingRow(ranked->row, ranked->position, owners, km);
    }
    // Grupo D history follows the build's formula, and Grupo C history is ordered by date alone.
    if (!historyRing.empty())
        lists.history = groupD ? groupd::pigeonHistory(scoring, groupd::buildFormula(b), historyRing)
                               : historyRows(scoring, historyRing, HistoryOrder::DateOnly);
    return lists;
}

} // namespace pendolia::cli

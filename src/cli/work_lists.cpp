#include "cli/work_lists.hpp"

#include "common/patterns.hpp"
#include "groupc/group_c.hpp"

namespace pendolia::cli {

namespace {

OwnerIndex ownersOf(Session& session, const std::string& databaseText, bool withClub)
{
    const auto db = session.openRaceDatabase(databaseText);
    return OwnerIndex(db->socios(sociosRankingFields(withClub)));
}

} // namespace

std::vector<RankingRow> groupDRanking(Session& session, groupd::Category category,
                                      const std::optional<std::string>& season2)
{
    std::string database;
    if (session.currentDb && !season2) {
        database = *session.currentDb;
    } else {
        const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
        groupd::GroupDBoxes boxes = groupd::groupDBoxes(conditions, category);
        if (season2)
            boxes.text2 = *season2;
        const groupd::GroupDInputs in = groupd::groupDInputs(boxes, category, "");
        database = groupd::groupDDatabasePaths(in, conditions, session.settings().loadExtra(),
                                               session.programFolderText())
                       .second;
    }
    const std::vector<TotalsRow> totals = session.work().totalsRows();
    if (totals.empty())
        return {};
    const ScoringFormula formula = groupd::formulaInEffect(session.settings().loadExtra(), category);
    return rankingRows(totals, ownersOf(session, database, true), groupd::betterCoefOf(formula), KmShown::Plain);
}

std::vector<RankingRow> groupCRanking(Session& session, const std::optional<std::string>& season2)
{
    std::string database;
    if (session.currentDb && !season2) {
        database = *session.currentDb;
    } else {
        const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
        groupc::GroupCBoxes boxes = groupc::groupCBoxes(conditions);
        if (season2)
            boxes.text2 = *season2;
        const groupc::GroupCInputs in = groupc::groupCInputs(boxes, "Macho", "");
        database = groupc::groupCDatabasePaths(in, conditions, session.programFolderText()).second;
    }
    const std::vector<TotalsRow> totals = session.work().totalsRows();
    if (totals.empty())
        return {};
    return rankingRows(totals, ownersOf(session, database, false), BetterCoef::Lower, KmShown::Whole);
}

const RankingRow* findRanked(const std::vector<RankingRow>& ranking, const std::string& ring)
{
    const std::string wanted = trimBlanks(ring);
    for (const auto& row : ranking)
        if (trimBlanks(row.anilla) == wanted)
            return &row;
    return nullptr;
}

} // namespace pendolia::cli

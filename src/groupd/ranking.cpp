/*
 * Rebuilds the Grupo D ranking of a category. It picks the second season's race database, reads
 * each member's licence, name and club from it, and orders the session's current totals rows by
 * the coefficient direction of the scoring formula in effect for the category.
 */
#include "groupd/ranking.hpp"

namespace pendolia::groupd {

std::vector<RankingRow> groupDRanking(Session& session, Category category,
                                      const std::optional<std::string>& season2)
{
    std::string database;
    // A given season2 wins even after a build, so the path is derived again from the stored
    // conditions with that season in the second box.
    if (session.currentDb && !season2) {
        database = *session.currentDb;
    } else {
        const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
        GroupDBoxes boxes = groupDBoxes(conditions, category);
        if (season2)
            boxes.text2 = *season2;
        const GroupDInputs in = groupDInputs(boxes, category, "");
        database = groupDDatabasePaths(in, conditions, session.settings().loadExtra(),
                                       session.programFolderText())
                       .second;
    }
    const std::vector<TotalsRow> totals = session.work().totalsRows();
    // With no totals the result is empty and no database is opened.
    if (totals.empty())
        return {};
    const auto db = session.openRaceDatabase(database);
    const ScoringFormula formula = formulaInEffect(session.settings().loadExtra(), category);
    return rankingRows(totals, OwnerIndex(db->socios(sociosRankingFields(true))), betterCoefOf(formula),
                       KmShown::Plain);
}

} // namespace pendolia::groupd

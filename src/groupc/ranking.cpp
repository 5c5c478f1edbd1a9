/*
 * Rebuilds the Grupo C ranking from the stored totals rows, with owners from the second season's
 * race database: the session's current one unless `season2` is given, else the path derived from
 * the stored conditions.
 */
#include "groupc/ranking.hpp"

#include "groupc/group_c.hpp"

namespace pendolia::groupc {

std::vector<RankingRow> groupCRanking(Session& session, const std::optional<std::string>& season2)
{
    std::string database;
    if (session.currentDb && !season2) {
        database = *session.currentDb;
    } else {
        const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
        GroupCBoxes boxes = groupCBoxes(conditions);
        if (season2)
            boxes.text2 = *season2;
        const GroupCInputs in = groupCInputs(boxes, "Macho", "");
        // Only the second season's path is kept, and no resolver is passed, so the folder text is
        // taken as written.
        database = groupCDatabasePaths(in, conditions, session.programFolderText()).second;
    }
    const std::vector<TotalsRow> totals = session.work().totalsRows();
    // Without totals, nothing is ranked and no database is opened.
    if (totals.empty())
        return {};
    const auto db = session.openRaceDatabase(database);
    return rankingRows(totals, OwnerIndex(db->socios(sociosRankingFields(false))), BetterCoef::Lower,
                       KmShown::Whole);
}

} // namespace pendolia::groupc

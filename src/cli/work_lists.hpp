#pragma once
// The lists the Grupo D and Grupo C windows show after a build, rebuilt from the current work
// tables for the commands that write or print them (write-list, write-certificate,
// print-certificate). Owners come from the second season's race database: the session's when a
// build ran in this process, else the one the stored conditions name (or `season2`).
#include <optional>
#include <string>
#include <vector>

#include "app/core/session.hpp"
#include "groupd/group_d.hpp"
#include "groupd/listing.hpp"

namespace pendolia::cli {

// The ranking list of Grupo D for a category (its order: A and B higher coefficient first).
std::vector<RankingRow> groupDRanking(Session& session, groupd::Category category,
                                      const std::optional<std::string>& season2);

// The ranking list of Grupo C (no club; whole kilometres; lower coefficient first).
std::vector<RankingRow> groupCRanking(Session& session, const std::optional<std::string>& season2);

// The ranking row of a ring (trimmed rings compared); nullptr when the ring is not ranked.
const RankingRow* findRanked(const std::vector<RankingRow>& ranking, const std::string& ring);

} // namespace pendolia::cli

#pragma once
// The ranking list the Grupo D window shows after a build, rebuilt from the current work tables
// for the commands that write or print it (write-list, print-certificate). Owners come from the
// second season's race database: the session's when a build ran in this process, else the one
// the stored conditions name (or `season2`).
#include <optional>
#include <string>
#include <vector>

#include "data/session.hpp"
#include "groupd/group_d.hpp"
#include "scoring/listing.hpp"

namespace pendolia::groupd {

// The ranking list of Grupo D for a category (its order: A and B higher coefficient first).
std::vector<RankingRow> groupDRanking(Session& session, Category category,
                                      const std::optional<std::string>& season2);

} // namespace pendolia::groupd

#pragma once
// The ranking list the Grupo C window shows after a build, rebuilt from the current work tables
// for the commands that write or print certificates (write-certificate, print-certificate).
// Owners come from the second season's race database: the session's when a build ran in this
// process, else the one the stored conditions name (or `season2`).
#include <optional>
#include <string>
#include <vector>

#include "data/session.hpp"
#include "scoring/listing.hpp"

namespace pendolia::groupc {

// The ranking list of Grupo C (no club; whole kilometres; lower coefficient first).
std::vector<scoring::RankingRow> groupCRanking(Session& session, const std::optional<std::string>& season2);

} // namespace pendolia::groupc

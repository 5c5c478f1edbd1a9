#pragma once
// Reading the two seasons of a build from their race databases: both files are opened before
// either is read (a missing one fails before any work), the same file named twice is read once,
// and the owners come from the second season's `socios`. Shared by the Grupo D and Grupo C builds
// and by the explanations.
#include <optional>
#include <string_view>

#include "scoring/listing.hpp"
#include "scoring/scoring_engine.hpp"

namespace pendolia {
class Session;
}

namespace pendolia::scoring {

struct OpenedSeasons {
    std::optional<SeasonData> first;
    std::optional<SeasonData> secondOwn; // empty when the second season is the first's file
    OwnerIndex members;

    const SeasonData* firstSeason() const { return first ? &*first : nullptr; }
    const SeasonData& second() const { return secondOwn ? *secondOwn : *first; }
};

// `ring` filters the prize rows exactly as stored (empty: all pigeons); `withClub` reads `sclub`.
OpenedSeasons openSeasons(Session& session, const SeasonPaths& paths, std::string_view ring, bool withClub);

} // namespace pendolia::scoring

/*
 * Opens the first season's database, if one is named, and the second's before reading either,
 * reads the prize rows of one or both, then builds the owner index from the second database's
 * `socios`.
 */
#include "scoring/opened_seasons.hpp"

#include <memory>

#include "data/session.hpp"
#include "common/progress.hpp"

namespace pendolia::scoring {

OpenedSeasons openSeasons(Session& session, const SeasonPaths& paths, std::string_view ring, bool withClub)
{
    std::unique_ptr<RaceDatabase> db1;
    if (paths.first)
        db1 = session.openRaceDatabase(*paths.first);
    std::unique_ptr<RaceDatabase> db2 = session.openRaceDatabase(paths.second);

    OpenedSeasons s;
    // The same path given twice is read once into `first`; `secondOwn` stays empty and `second()`
    // returns `first`.
    if (db1 && *paths.first != paths.second) {
        // Two files: read at the same time.
        auto both = loadSeasons({db1.get(), db2.get()}, ring);
        s.first = std::move(both[0]);
        s.secondOwn = std::move(both[1]);
    } else if (db1) {
        s.first = loadSeason(*db1, ring);
    } else {
        s.secondOwn = loadSeason(*db2, ring);
    }
    db1.reset();
    if (progressWanted())
        reportProgress("Leyendo los socios de " + db2->shownPath());
    // The owners always come from the second database, even when it is the first's file.
    s.members = OwnerIndex(db2->socios(sociosRankingFields(withClub)));
    return s;
}

} // namespace pendolia::scoring

#pragma once
// Grupo C (Standard Internacional): one pigeon judged over two seasons. The boxes the window
// loads and derives, the inputs of "Empezar", the scoring table, the qualification, and the whole
// chain on a session. Built on the scoring engine Grupo D uses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/conditions.hpp"
#include "data/session.hpp"
#include "groupd/group_d.hpp"
#include "scoring/listing.hpp"
#include "scoring/result_fate.hpp"
#include "scoring/scoring_engine.hpp"

namespace pendolia::groupc {

// Grupo C is a configuration of the shared scoring engine.
using namespace scoring;

// What the window loads at start-up: `wciento`, `wconcursante`, `wpalomas` (whole numbers, Null
// as 0) and the box texts, with the four kilometre boxes derived from targets and shares.
struct GroupCBoxes {
    std::int32_t wciento = 0, wconcursante = 0, wpalomas = 0;
    std::string season1, season2;
    std::string members, km, pigeons, percentage; // "Socios", "Km", "Palomas", "%"
    std::string shareFirst, shareSecond;          // share of the kilometre target per season (%)
    std::string kmHeading;                        // heading of the kilometre block
    std::string targetMale, targetFemale;         // total kilometres for males, females
    std::string maleFirst, femaleFirst;           // kilometres per sex, first season (derived)
    std::string maleSecond, femaleSecond;         // kilometres per sex, second season (derived)
};
GroupCBoxes groupCBoxes(const Conditions& conditions);

// A derived kilometre box: N(target) x N(share) / 100 as plain text ("900", "678.7").
std::string derivedKm(std::string_view targetText, std::string_view shareText);

struct GroupCInputs {
    std::int32_t wciento = 0, wconcursante = 0, wpalomas = 0;
    std::string season1, season2;
    std::string maleFirst, femaleFirst;   // kilometres per sex, first season
    std::string maleSecond, femaleSecond; // kilometres per sex, second season
    std::string sex;                      // "Macho" or "Hembra", as the sex list shows it
    std::string canilla;                  // the judged pigeon's ring, trimmed
};
GroupCInputs groupCInputs(const GroupCBoxes& boxes, std::string_view sex, std::string_view ringBox);

// The first season's database when its season code is not empty; the second always, from the
// number value of its text (0: the first season's text instead). With a resolver, a folder text
// that names an existing folder without its trailing separator is taken as that folder.
SeasonPaths groupCDatabasePaths(const GroupCInputs& in, const Conditions& conditions, std::string_view programFolder,
                                const PathResolver* resolver = nullptr);

// The judged pigeon's counting results of both seasons (`sexo` on the first season's only).
std::vector<ScoringRow> buildScoringTable(const GroupCInputs& in, const SeasonData* first,
                                          const SeasonData& second, FateCollector* fates = nullptr);

// The kilometres a pigeon must fly: "Macho" exactly uses the male boxes, anything else the
// female ones; the other-seasons figure is rounded to a whole number.
struct Requirement {
    double firstSeason = 0;
    double otherSeasons = 0;
};
Requirement requirementFor(const GroupCInputs& in);

// One result per race date (lowest coefficient kept), then per pigeon the kilometres of the
// first season (year of the race date equal to the first season's text) and of the others,
// against the requirement; a totals row when both are reached.
WorkTables qualifyPigeons(const GroupCInputs& in, std::vector<ScoringRow> rows, FateCollector* fates = nullptr);

// The record of a build from its inputs and the race databases it read (time left unset).
BuildRecord groupCBuildRecord(const GroupCInputs& in, const SeasonPaths& paths);

struct GroupCOutcome {
    WorkTables tables;
    std::vector<RankingRow> ranking;  // `club` unused
    std::vector<HistoryRow> history;  // of the first ranked pigeon; `q` unused
    std::string message;              // "No Hay Ningun Registro " when nothing qualified
    SeasonPaths paths;
    BuildRecord build;                // as stored beside the work tables (runGroupC only)
};

GroupCOutcome computeGroupC(const GroupCInputs& in, const SeasonData* first, const SeasonData& second,
                            const OwnerIndex& members, FateCollector* fates = nullptr);

// The whole "Empezar" chain on a session (RaceDbError naming the path of a missing database;
// nothing written then): the work tables and the build record in one transaction. An empty ring
// builds nothing: std::invalid_argument.
GroupCOutcome runGroupC(Session& session, const GroupCInputs& in, FateCollector* fates = nullptr);

} // namespace pendolia::groupc

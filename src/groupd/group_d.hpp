#pragma once
// Grupo D (SPORT Internacional), categories A to E: the condition boxes a category shows, the
// inputs of "Empezar", the scoring table, the qualification, and the whole chain on a session.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/conditions.hpp"
#include "data/session.hpp"
#include "scoring/listing.hpp"
#include "scoring/result_fate.hpp"
#include "scoring/scoring_engine.hpp"

namespace pendolia::groupd {

// Grupo D is a configuration of the shared scoring engine.
using namespace scoring;

enum class Category { A, B, C, D, E };

// "A" .. "E" (exactly one letter, either case); nullopt otherwise.
std::optional<Category> categoryFromText(std::string_view text);
char categoryLetter(Category c);
// The scoring formula: the one the settings choose for the category, else its usual one
// (A and B points, higher is better; C, D and E coefficient, lower is better). Every rule that
// picks the better result (same day, best races, tiers, ranking, history) follows its direction.
ScoringFormula usualFormula(Category c);
ScoringFormula formulaInEffect(const ExtraSettings& extra, Category c);
BetterCoef betterCoefOf(ScoringFormula f);
HistoryOrder historyOrderOf(ScoringFormula f);
CoefRule coefRuleOf(ScoringFormula f);

// What the category handler loads from the conditions record: percentage, members and the
// pigeon thresholds (tiers 2 and 3 in category D only) as whole numbers, Null as 0.
struct CategoryConditions {
    std::int32_t percentage = 0;
    std::int32_t members = 0;
    std::array<std::int32_t, 3> pigeons{0, 0, 0};
};

// The texts the window shows for a category, and the conditions it loaded. The percentage,
// members and pigeons texts are shown only: a build takes those values from `loaded`.
struct GroupDBoxes {
    std::string frameCaption;
    std::string season1, season2;
    std::string kms;        // minimum kilometres (a whole number)
    std::string percentage; // "%"
    std::string races;      // races counted ("Concursos")
    std::string members;    // "Socios"
    std::string pigeons1;   // "Palomas" of tier 1
    std::string from1, to1; // distance range of tier 1 ("Desde", "Hasta")
    // Category D: "Palomas" and the distance range of tiers 2 and 3.
    std::string pigeons2, from2, to2;
    std::string pigeons3, from3, to3;
    bool tierBoxesVisible = false;
    CategoryConditions loaded;
};
GroupDBoxes groupDBoxes(const Conditions& conditions, Category category);

// The inputs of a build: the loaded conditions and the box texts as they stand at "Empezar".
struct GroupDInputs {
    Category category = Category::A;
    CategoryConditions loaded;
    std::string season1, season2;
    std::string kms;        // minimum kilometres
    std::string races;      // races counted
    std::string from1, to1; // distance range of tier 1
    std::string from2, to2; // distance range of tier 2 (category D)
    std::string from3, to3; // distance range of tier 3 (category D)
    std::string ring;       // ring filter, trimmed: "" for every pigeon
    // The scoring formula; none: the category's usual formula (runGroupD then takes the one the
    // settings choose).
    std::optional<ScoringFormula> formula;
};
// The formula a build applies: the inputs', else the category's usual one.
ScoringFormula formulaOf(const GroupDInputs& in);
// The inputs a window with untouched boxes would pass (what the command line uses).
GroupDInputs groupDInputs(const GroupDBoxes& boxes, Category category, std::string_view ringBox);

// Race databases of a build, as path texts: the first season's only when its season code is not
// empty; the second season's always. Category D uses `rutad`, the others `ruta` or the program
// folder. With a resolver, a folder text that names an existing folder without its trailing
// separator is taken as that folder (PathResolver::folderText).
SeasonPaths groupDDatabasePaths(const GroupDInputs& in, const Conditions& conditions, const ExtraSettings& extra,
                                std::string_view programFolder, const PathResolver* resolver = nullptr);

// Scoring table of categories A, B, C, E (one range) or D (three tier scans of the second
// season, each result written once per tier it passes; the first season tier 1 only).
// `scanned`, when given, is called once the seasons have been read through, beside the joining
// of the scans' rows: the caller may let the seasons go there.
std::vector<ScoringRow> buildScoringTable(const GroupDInputs& in, const SeasonData* first,
                                          const SeasonData& second, FateCollector* fates = nullptr,
                                          const std::function<void()>& scanned = {});

// Qualification: one result per pigeon and date; then the best "Concursos" results (the others
// kept marked "S") or, in category D, two per tier (the others deleted); a totals row for each
// pigeon whose kilometres are more than the minimum.
WorkTables qualifyPigeons(const GroupDInputs& in, std::vector<ScoringRow> rows, FateCollector* fates = nullptr);

// The record of a build from its inputs and the race databases it read (time left unset).
BuildRecord groupDBuildRecord(const GroupDInputs& in, const SeasonPaths& paths);

struct GroupDOutcome {
    WorkTables tables;
    std::vector<RankingRow> ranking;
    std::string message; // "No Hay Ningun Registro " when nothing is ranked, else ""
    SeasonPaths paths;
    BuildRecord build;   // as stored beside the work tables (runGroupD only)
};

// Build, qualification and ranking rows from seasons in memory (no database touched).
GroupDOutcome computeGroupD(const GroupDInputs& in, const SeasonData* first, const SeasonData& second,
                            const OwnerIndex& members, FateCollector* fates = nullptr);

// The whole "Empezar" chain: opens both seasons' race databases (RaceDbError naming the path
// when one is missing, nothing written), builds, qualifies, writes both work tables and the
// build record (with the formula applied) in one transaction and returns the ranking with the
// record. Inputs without a formula take the one the settings choose for the category. The
// ranking is sorted on a second thread while the tables are written on the calling one, which
// alone reports progress (and may cancel). `ranked`, when given, is called on that second thread
// with the ranking made, while the tables are still being saved: a caller may get its showing of
// the ranking ready there, and show it only once runGroupD has returned (the build may yet fail).
// With KeepTables::No the outcome's work tables are let go on that thread too, once the ranking is
// made: a caller that shows only the ranking need not wait for a national table's rows to be freed.
enum class KeepTables { Yes, No };
GroupDOutcome runGroupD(Session& session, const GroupDInputs& in,
                        const std::function<void(const GroupDOutcome&)>& ranked = {},
                        KeepTables keep = KeepTables::Yes);

// The history list of one pigeon from the work tables' rows: by date, then the better
// coefficient of the formula first.
// The formula a Grupo D build applied, as its record keeps it; a record without one (written
// before formulas could be chosen) applied the usual formula of its category.
ScoringFormula buildFormula(const BuildRecord& build);

std::vector<HistoryRow> pigeonHistory(const std::vector<ScoringRow>& rows, ScoringFormula formula,
                                      std::string_view ring);

} // namespace pendolia::groupd

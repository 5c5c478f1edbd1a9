#pragma once
// The building block both exhibition groups share: a season's prize-list results in memory, the
// race look-up, the per-result tests and coefficients that fill the scoring table `categoriaa`,
// and the qualification steps (one result per race date, per-pigeon runs, totals) that fill
// `categoriaa1`. Grupo D (src/groupd/group_d.hpp) and Grupo C (src/groupc/group_c.hpp) are
// configurations of it. Nothing here is quadratic: one sort per step, runs, hash look-ups.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/date_time.hpp"
#include "common/small_sort.hpp"
#include "data/race_database.hpp"
#include "data/race_tables.hpp"
#include "data/work_store.hpp"
#include "scoring/result_fate.hpp"

namespace pendolia::scoring {

// One prize-list row of `coldeta`: only what the builders read.
struct PrizeRow {
    std::string anilla;                // as stored (Null reads as "")
    std::optional<std::string> codigo; // Null: no race can be found for it
    std::string socio;                 // owner's licence as stored
    std::optional<double> distancia;   // loft distance, metres
    std::optional<double> provi;       // place
};

// A season as the builders need it.
struct SeasonData {
    std::string dbPath;               // path text as composed (for messages and the session)
    std::vector<ConcursoRow> races;   // `concurso`, in table order
    std::vector<PrizeRow> prizeRows;  // veinte = "S", ordered by anilla then codigo
};

// Race databases of a build, as path texts (what messages and the session show).
struct SeasonPaths {
    std::optional<std::string> first; // none when the first season's code is empty
    std::string second;
};

// Orders prize rows by anilla, then codigo (Null first), by code point; ties keep their order.
void sortPrizeRows(std::vector<PrizeRow>& rows);

// Reads a season: `concurso` and the prize-list rows of `coldeta` (veinte exactly "S"), only
// those whose `anilla` equals `ring` exactly when a ring is given. Throws RaceDbError, naming the
// file and what it lacks, for a missing table or field.
SeasonData loadSeason(RaceDatabase& db, std::string_view ring = {});
// Reads several seasons as loadSeason does, their prize-list rows at the same time (one reading
// child each); the seasons and their rows are exactly what loadSeason gives for each, and a
// failure is the one loading them one after the other, in list order, would meet first.
std::vector<SeasonData> loadSeasons(const std::vector<RaceDatabase*>& dbs, std::string_view ring = {});

// Fields each builder requires of the race tables.
const std::vector<std::string>& concursoScoringFields();
const std::vector<std::string>& coldetaScoringFields();

// The races of a season by code: the first `concurso` row of each `cocodigo`, found by hash.
struct RaceFacts {
    std::string codigo;
    std::optional<DateTime> fecha;
    std::string nombre;              // Null reads as ""
    std::optional<double> pigeons;   // copalomas
    std::optional<double> members;   // consocios
};

class RaceIndex {
public:
    explicit RaceIndex(const std::vector<ConcursoRow>& races);
    const RaceFacts* find(const std::string& code) const;
    std::size_t size() const { return races_.size(); }

private:
    std::vector<RaceFacts> races_;
    std::unordered_map<std::string, std::size_t> byCode_;
};

// Which coefficient is better.
enum class BetterCoef { Higher, Lower };

enum class CoefRule {
    FromLimit,          // (limit - place + 1) x 100 / limit: points (Grupo D A and B by default)
    PerPigeons,         // place x 1000 / min(pigeons, 5000): Grupo D C, D, E by default and Grupo C
    PerPigeonsUncapped, // place x 1000 / pigeons: a Grupo D category that counts without the cap
};

// What a scan of one season applies to each result.
struct ScanRules {
    int season = 1;
    int tier = 0;                   // category D tier scan, written to `tramo`
    double percentage = 0;
    double memberThreshold = 0;
    double pigeonThreshold = 0;
    std::optional<double> rangeFrom, rangeTo; // Grupo D: km strictly between the two
    CoefRule coefficient = CoefRule::PerPigeons;
    bool trimRaceCode = false;      // look the race up (and write it) with the code trimmed
    // Grupo C writes every row with the judged ring and takes the licence of the season's first
    // result row; Grupo D normalises each row's ring and takes each row's licence.
    std::optional<std::string> fixedRing;
    bool licenceFromFirstRow = false;
    std::optional<std::string> sexo; // written to every row of the scan when set
};

// km of a loft distance: metres / 1000, rounded half to even.
double kmOfDistance(double metres);
// Number of places inside the percentage: pigeons x percentage / 100, rounded half to even.
double placeLimit(double pigeons, double percentage);
double coefficientOf(CoefRule rule, double place, double limit, double pigeons);
// The value a coefficient keeps once written as "0.0000".
double storedCoef(double coef);

// Scans one season's prize rows in order and appends a scoring row for every result that passes
// the tests; every result's fate goes to `fates` when given.
void scanSeason(const SeasonData& season, const RaceIndex& races, const ScanRules& rules,
                std::vector<ScoringRow>& out, FateCollector* fates = nullptr);

// The scoring and totals tables after a qualification: surviving rows in write order.
struct WorkTables {
    std::vector<ScoringRow> scoring;
    std::vector<TotalsRow> totals;
};

// A span of pigeons of a ScoringSet: the rings ranked from `from` up to (not including) `to`.
struct RingSpan {
    std::uint32_t from = 0;
    std::uint32_t to = UINT32_MAX;
};

// Scoring rows in build order, with which of them the qualification has deleted. Every step
// works pigeon by pigeon, so the rings are ranked once (code point order) and each ordering is a
// bucket pass over those ranks followed by small sorts inside each pigeon's rows. Because no step
// looks past a pigeon's own rows, separate spans of pigeons may be qualified at the same time.
class ScoringSet {
public:
    explicit ScoringSet(std::vector<ScoringRow> rows);
    std::vector<ScoringRow>& rows() { return rows_; }
    const std::vector<ScoringRow>& rows() const { return rows_; }
    bool removed(std::size_t i) const { return removed_[i] != 0; }
    void remove(std::size_t i) { removed_[i] = 1; }
    // Whether two rows are of the same pigeon (their rings' ranks compared, not the texts).
    bool samePigeon(std::size_t a, std::size_t b) const { return ring_[a] == ring_[b]; }
    // Indices of the remaining rows of the pigeons in `span` by ring, then by `less` within a
    // pigeon's rows; ties keep build order.
    template <class Less>
    std::vector<std::size_t> byPigeon(Less less, RingSpan span = {}) const;
    // The pigeons cut into at most `parts` spans, in ring order, of about as many rows each.
    std::vector<RingSpan> spans(std::size_t parts) const;
    // Splits such indices into runs of one ring each.
    std::vector<std::pair<std::size_t, std::size_t>> pigeonRuns(const std::vector<std::size_t>& order) const;
    // The remaining rows in build order, moved out (the set is spent afterwards).
    std::vector<ScoringRow> takeRemaining();
    // All rows as they lie, with a byte for each that is not 0 for a row deleted, moved out (the
    // set is spent afterwards): compactRows gives the remaining ones, as takeRemaining does.
    std::pair<std::vector<ScoringRow>, std::vector<char>> takeAll();

private:
    std::vector<std::size_t> byRing(RingSpan span) const;
    std::vector<ScoringRow> rows_;
    std::vector<char> removed_;
    std::vector<std::uint32_t> ring_; // rank of each row's `anilla` among the distinct rings
    std::uint32_t rings_ = 0;
};

// Keeps the rows whose `deleted` byte is 0, in their order, where they lie.
void compactRows(std::vector<ScoringRow>& rows, const std::vector<char>& deleted);

// Orderings used by the qualification steps (each by code point / date / coefficient).
int compareFecha(const std::optional<DateTime>& a, const std::optional<DateTime>& b);
// < 0 when a is the better (in line: the sorts of the qualification and the ranking call it for
// every comparison).
inline int compareCoef(double a, double b, BetterCoef better)
{
    if (a == b)
        return 0;
    const bool aFirst = better == BetterCoef::Higher ? a > b : a < b;
    return aFirst ? -1 : 1;
}

// How the one-result-per-race-date rule groups dates.
enum class SameDayDates {
    EqualValue,      // Grupo D: equal dates (a Null date is never "the same day")
    WholeDaysOnly,   // Grupo C: equal dates without a time of day; a row with one stays alone
};

// Keeps one result per pigeon and race date, the better coefficient (ties: the earlier written);
// deletes the others. Only the pigeons of `span`.
void applySameDayRule(ScoringSet& set, BetterCoef better, SameDayDates dates, FateCollector* fates,
                      RingSpan span = {});

// Totals of one pigeon run over its rows that count (quitado not "S").
struct PigeonTotals {
    std::string anilla, licencia;
    int races = 0;
    double km = 0;
    double coef = 0;
};
PigeonTotals totalsOf(const ScoringSet& set, const std::vector<std::size_t>& order,
                      std::pair<std::size_t, std::size_t> run);
TotalsRow totalsRow(const PigeonTotals& t);
// What the explanations tell of a pigeon, as its totals give it (ring, licence, races,
// kilometres, stored coefficient); each group adds what its own rule compared.
PigeonVerdict pigeonVerdict(const PigeonTotals& t, bool ranked);

// Box texts and loaded values of a conditions field. "" joined with the field: Null gives "",
// a number its plain text. A whole number for a 32-bit box value: Null gives 0, halves go to
// even; a value beyond the 32-bit range is held at its end rather than failing.
std::string joinedText(const std::optional<double>& field);
std::int32_t loadedInt32(const std::optional<double>& field);
// A whole number as the boxes show it (half to even), at any size.
std::string wholeText(const std::optional<double>& field);

// The whole chain's output written in one transaction; the previous contents stay on failure.
void writeWorkTables(WorkStore& store, const WorkTables& tables);

template <class Less>
std::vector<std::size_t> ScoringSet::byPigeon(Less less, RingSpan span) const
{
    std::vector<std::size_t> order = byRing(span);
    auto runs = pigeonRuns(order);
    for (auto [from, to] : runs)
        if (to - from > 1)
            stableSortSmall(order.begin() + from, order.begin() + to,
                            [&](std::size_t a, std::size_t b) { return less(rows_[a], rows_[b]); });
    return order;
}

} // namespace pendolia::scoring

#pragma once
// The rows of the ranking and history lists, as texts, shared by Grupo D and Grupo C.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/race_tables.hpp"
#include "data/work_store.hpp"
#include "scoring/result_fate.hpp"
#include "scoring/scoring_engine.hpp"

namespace pendolia::scoring {

// Members of the second season's race database, by trimmed licence: the first member in the
// order of `snombre` (code point; ties keep table order), found by hash.
class OwnerIndex {
public:
    OwnerIndex() = default;
    explicit OwnerIndex(std::vector<SocioRow> members);
    const SocioRow* find(std::string_view licence) const; // licence is trimmed here

private:
    std::vector<SocioRow> members_;
    std::unordered_map<std::string, std::size_t> byLicence_;
};

// Fields the ranking requires of `socios`.
const std::vector<std::string>& sociosRankingFields(bool withClub);

struct RankingRow {
    std::string orden, anilla, licencia, socio, club, km, conc, coef;
};

enum class KmShown {
    Plain, // Grupo D: the sum as plain decimal text
    Whole, // Grupo C: rounded half to even to a whole number, shown whole at any size
};

// Ranking: more counted races first, then the better coefficient sum; ties keep write order.
// A licence without a member gives Socio " " and Club "".
std::vector<RankingRow> rankingRows(const std::vector<TotalsRow>& totals, const OwnerIndex& members,
                                    BetterCoef better, KmShown km);

// One row of that ranking: the totals row at place `position` (1 is the first).
RankingRow rankingRow(const TotalsRow& totals, long long position, const OwnerIndex& members, KmShown km);

// Puts each ranked pigeon's position into its verdict.
void noteRankingPositions(FateCollector& fates, const std::vector<RankingRow>& ranking);

struct HistoryRow {
    std::string codigo, concurso, fecha, palomas, socios, puesto, dist, coef, q;
};

enum class HistoryOrder {
    DateThenHigherCoef, // Grupo D categories A, B
    DateThenLowerCoef,  // Grupo D categories C, D, E
    DateOnly,           // Grupo C
};

// One pigeon's history: its rows (trimmed ring compared with trailing blanks disregarded) in
// date order, then by coefficient as `order` says; ties keep write order.
std::vector<HistoryRow> historyRows(const std::vector<ScoringRow>& rows, std::string_view ring,
                                    HistoryOrder order);

// Number texts of the lists: plain decimal with the shown decimal sign; Null gives "".
std::string shownNumber(double value);
std::string shownNumber(const std::optional<double>& value);
std::string shownCoef(double value);

} // namespace pendolia::scoring

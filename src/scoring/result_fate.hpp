#pragma once
// What became of every prize-list result in a Grupo D or Grupo C run: counted, or the first rule
// that removed it, with the figures behind that rule; and each pigeon's verdict. The scan and the
// qualifications fill it as they apply their rules, so an explanation can never disagree with the
// ranking it explains.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/date_time.hpp"

namespace pendolia::scoring {

enum class Fate {
    Counted,              // the result counts (it is in the totals)
    RaceNotFound,         // its race code is not in `concurso`
    MissingValue,         // a Null place, distance, pigeon count or member count
    TooFewPigeons,        // pigeons basketed not above the threshold
    TooFewMembers,        // members not above the threshold
    PlaceOutsideLimit,    // place not below the limit (pigeons x % / 100)
    DistanceOutsideRange, // km not strictly inside the category's (tier's) range
    SameDayBetter,        // another result of the same day had the better coefficient
    BeyondBestRaces,      // ranked after the best "Concursos" results (kept marked "S")
    TierFull,             // category D: a tier already held two better results
};

// Stable code of a fate, for machine-readable output ("cuenta" for a counted result).
std::string_view fateCode(Fate fate);

struct ResultFate {
    int season = 0;          // 1 or 2
    int tier = 0;            // category D scan 1..3; 0 elsewhere
    std::string anilla;      // the ring as written to the scoring table
    std::string codigo;      // race code as looked up
    std::optional<DateTime> fecha;
    std::string cnombre;
    Fate fate = Fate::Counted;

    // Figures of the result and of the rules it met (Null where unknown).
    std::optional<double> pigeons, members, place, distanceMetres, km, limit, coef;
    double percentage = 0;
    double pigeonThreshold = 0;
    double memberThreshold = 0;
    std::optional<double> rangeFrom, rangeTo; // Grupo D only
    std::string missingField;                 // MissingValue: copalomas, consocios, provi, distancia

    // SameDayBetter: the result of that day that stayed.
    std::string betterCodigo;
    double betterCoef = 0;
    // BeyondBestRaces: rank among the pigeon's results (best first) and the most counted.
    // TierFull: the tier that was full and the result's count in it.
    int rank = 0;
    double maxRaces = 0;
    int fullTier = 0;
};

struct PigeonVerdict {
    std::string anilla;
    std::string licencia;
    bool ranked = false;     // a totals row was written
    int races = 0;           // results counted
    double km = 0;           // their kilometres
    double coef = 0;         // their coefficient sum, as stored
    double minKm = 0;        // Grupo D: the sum must be above this
    // Grupo C: kilometres of the first season / other seasons and what the sex requires.
    std::optional<double> kmFirstSeason, kmOtherSeasons, requiredFirst, requiredOther;
    std::optional<int> orden; // position in the ranking
};

// Collects fates and verdicts; follows every pigeon, or only one ring (as the builder writes it,
// compared trimmed) so a national run explains one pigeon without holding a million entries.
class FateCollector {
public:
    FateCollector() = default;
    explicit FateCollector(std::string ring);

    bool follows(std::string_view anilla) const;

    std::vector<ResultFate> results;
    std::vector<PigeonVerdict> verdicts;

    // Used by the builders and qualifications: a result that reached the scoring table (its index
    // in build order) keeps its entry, which the qualification later settles.
    void noteWritten(std::size_t rowIndex, ResultFate fate);
    ResultFate* written(std::size_t rowIndex);
    void noteVerdict(PigeonVerdict verdict);
    PigeonVerdict* verdictOf(std::string_view anilla);

private:
    std::optional<std::string> ring_;
    std::unordered_map<std::size_t, std::size_t> written_;
    std::unordered_map<std::string, std::size_t> verdictIndex_;
};

} // namespace pendolia::scoring

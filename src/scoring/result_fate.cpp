/*
 * Gives each fate its code and indexes the collector's lists: results by scoring-table row, so a
 * qualification can settle an entry after it is written, and verdicts by ring.
 */
#include "scoring/result_fate.hpp"

#include "common/patterns.hpp"

namespace pendolia::scoring {

std::string_view fateCode(Fate fate)
{
    switch (fate) {
    case Fate::Counted: return "cuenta";
    case Fate::RaceNotFound: return "concurso_no_encontrado";
    case Fate::MissingValue: return "dato_nulo";
    case Fate::TooFewPigeons: return "pocas_palomas";
    case Fate::TooFewMembers: return "pocos_socios";
    case Fate::PlaceOutsideLimit: return "puesto_fuera_de_limite";
    case Fate::DistanceOutsideRange: return "distancia_fuera_de_rango";
    case Fate::SameDayBetter: return "mismo_dia_mejor";
    case Fate::BeyondBestRaces: return "fuera_de_los_mejores";
    case Fate::TierFull: return "tramo_completo";
    }
    // Reached only for a value outside the listed enumerators.
    return "desconocido";
}

// Trimmed once here; a default-built collector has no ring and follows every pigeon.
FateCollector::FateCollector(std::string ring) : ring_(trimBlanks(ring)) {}

bool FateCollector::follows(std::string_view anilla) const
{
    return !ring_ || trimBlanks(anilla) == *ring_;
}

void FateCollector::noteWritten(std::size_t rowIndex, ResultFate fate)
{
    // A position, not a pointer, is kept because `push_back` may move the stored results; a
    // repeated row index points to the latest entry.
    written_[rowIndex] = results.size();
    results.push_back(std::move(fate));
}

ResultFate* FateCollector::written(std::size_t rowIndex)
{
    auto it = written_.find(rowIndex);
    return it == written_.end() ? nullptr : &results[it->second];
}

void FateCollector::noteVerdict(PigeonVerdict verdict)
{
    // `emplace` keeps the first index for a ring: a later verdict with the same ring is appended,
    // but `verdictOf` still finds the first.
    verdictIndex_.emplace(verdict.anilla, verdicts.size());
    verdicts.push_back(std::move(verdict));
}

PigeonVerdict* FateCollector::verdictOf(std::string_view anilla)
{
    auto it = verdictIndex_.find(std::string(anilla));
    return it == verdictIndex_.end() ? nullptr : &verdicts[it->second];
}

} // namespace pendolia::scoring

#pragma once
// The work database grupod.db (SQLite): scoring table `categoriaa`, totals table `categoriaa1`.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/date_time.hpp"
#include "data/settings_store.hpp"

struct sqlite3;

namespace pendolia {

// One row of `categoriaa`. Rows keep their write order (the SQLite rowid), which breaks ties.
struct ScoringRow {
    std::string anilla;
    std::string codigo;
    std::optional<double> socio;     // members taking part in the race
    std::string licencia;
    std::optional<double> distancia; // km
    double coef = 0;                 // stored as its "0.0000" value
    std::optional<std::string> sexo; // Grupo C, first season only
    std::optional<double> paloma;    // pigeons basketed
    std::optional<DateTime> fecha;
    std::optional<double> puesto;
    std::string cnombre;
    std::string quitado;             // "S" or empty
    // Diagnostic only, never shown in the lists: which tier scan wrote the row (category D,
    // 1..3; 0 otherwise) and which season (1 or 2). Used by the explanations.
    int tramo = 0;
    int temporada = 0;

    bool operator==(const ScoringRow&) const = default;
};

// One row of `categoriaa1`.
struct TotalsRow {
    std::string anilla;
    std::string licencia;
    double concurso = 0;
    double distancia = 0;
    double coef = 0; // stored as its "0.0000" value

    bool operator==(const TotalsRow&) const = default;
};

class WorkStore {
public:
    // Opens (and, when missing, creates with the schema) the work database. Throws StoreError.
    explicit WorkStore(const std::filesystem::path& file);
    ~WorkStore();
    WorkStore(const WorkStore&) = delete;
    WorkStore& operator=(const WorkStore&) = delete;

    // Empties both tables and writes the new rows, in the order given, in one transaction:
    // on any failure the previous contents stay. Throws StoreError.
    void replace(const std::vector<ScoringRow>& scoring, const std::vector<TotalsRow>& totals);

    // All rows, in write order.
    std::vector<ScoringRow> scoringRows() const;
    std::vector<TotalsRow> totalsRows() const;
    // One pigeon's rows (ring compared with trailing blanks disregarded), in write order.
    std::vector<ScoringRow> scoringRowsOf(const std::string& ring) const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

} // namespace pendolia

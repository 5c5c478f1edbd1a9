#pragma once
// The work database grupod.db (SQLite): scoring table `categoriaa`, totals table `categoriaa1`,
// and beside them the record of the build that wrote them (`elaboracion`, `elaboracion_condicion`).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/date_time.hpp"
#include "data/build_record.hpp"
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

// A totals row with its place in the ranking: more counted races first, then the better
// coefficient sum, ties in write order (1 is the first).
struct RankedTotals {
    TotalsRow row;
    long long position = 0;

    bool operator==(const RankedTotals&) const = default;
};

// The step a build reports while its work tables are written; the rows written are counted in it.
inline constexpr std::string_view kWritingWorkTables = "Grabando las tablas de trabajo";

class WorkStore {
public:
    // Opens (and, when missing, creates with the schema) the work database. A file that is not a
    // database is moved aside as "grupod.db.dañada-<YYYYMMDD-HHMMSS>" and made anew (setAside()
    // names where it went). Read-only access opens an existing file for reading only, changes
    // nothing, and reads a missing file as empty tables with no build. Throws StoreError.
    explicit WorkStore(const std::filesystem::path& file, StoreAccess access = StoreAccess::ReadWrite);
    ~WorkStore();
    WorkStore(const WorkStore&) = delete;
    WorkStore& operator=(const WorkStore&) = delete;

    // Empties both tables and writes the new rows, in the order given, with the record of the
    // build that made them, in one transaction: on any failure (a progress listener's
    // WorkCancelled included) the previous tables and record stay. Returns the record as stored
    // (with its serial). Throws StoreError. Reports kWritingWorkTables with the rows written.
    // `meanwhile`, when given, is the caller's work that needs no database: it runs on a second
    // thread once the rows are written, while the index is built and the transaction commits
    // (one thread's work), and what it throws is rethrown here. The rows given are not read once
    // it has begun: it may let them go.
    BuildRecord replace(const std::vector<ScoringRow>& scoring, const std::vector<TotalsRow>& totals,
                        BuildRecord record, const std::function<void()>& meanwhile = {});
    // The same for a scoring table with rows left out where they lie: a row whose `leftOut` byte
    // is not 0 is not written (a qualified table need not be compacted before it is stored).
    BuildRecord replace(const std::vector<ScoringRow>& scoring, const std::vector<char>& leftOut,
                        const std::vector<TotalsRow>& totals, BuildRecord record,
                        const std::function<void()>& meanwhile = {});
    // The same for rows that no build made: the record is emptied ("no build yet").
    void replace(const std::vector<ScoringRow>& scoring, const std::vector<TotalsRow>& totals);

    // The record of the build that wrote the tables; nullopt when there is none (a fresh work
    // database, one written before the record existed, or rows that no build made).
    std::optional<BuildRecord> buildRecord() const;

    // Reads made while a ReadScope lives see one state of the database: a build that another
    // program commits meanwhile is seen whole or not at all (record and tables together).
    class ReadScope {
    public:
        explicit ReadScope(const WorkStore& store);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        const WorkStore& store_;
        bool open_ = false;
    };

    // All rows, in write order.
    std::vector<ScoringRow> scoringRows() const;
    std::vector<TotalsRow> totalsRows() const;
    // One pigeon's rows (ring compared with trailing blanks disregarded), in write order.
    std::vector<ScoringRow> scoringRowsOf(const std::string& ring) const;
    // The totals row of one ranked pigeon (rings compared trimmed; of several, the one ranked
    // first) and its place, counted in the table without reading the ranking; nullopt when the
    // ring has no totals row. `higherCoefBetter` says which coefficient sum ranks first.
    std::optional<RankedTotals> rankedTotalsOf(const std::string& ring, bool higherCoefBetter) const;
    // The first row of the ranking; nullopt when the table is empty.
    std::optional<RankedTotals> firstRankedTotals(bool higherCoefBetter) const;

    const std::filesystem::path& file() const { return file_; }
    // Where a file that was no database went when this store was opened.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

private:
    void openForWriting();
    void foldLogAside();
    std::optional<BuildRecord> write(const std::vector<ScoringRow>& scoring, const char* leftOut,
                                     const std::vector<TotalsRow>& totals, std::optional<BuildRecord> record,
                                     const std::function<void()>& meanwhile);
    std::filesystem::path file_;
    sqlite3* db_ = nullptr; // none: read-only access to a missing file
    std::optional<std::filesystem::path> setAside_;
    std::thread folding_; // copies the last build from the log into the database file
};

} // namespace pendolia

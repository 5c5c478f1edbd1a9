#pragma once
// Read-only access to a race database (palNN.mdb, Jet 3 or Jet 4) through libmdb.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/race_tables.hpp"

namespace pendolia {

// Every failure of a race database: the message names the path as composed (the text the
// operator knows, e.g. C:\Datos\pal07.mdb) and, where it applies, the table and field.
class RaceDbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where libmdb does the reading. Race databases come from another program, from diskettes and by
// e-mail, and libmdb trusts the page numbers, offsets and counts it finds in them: a damaged file
// can crash it or make it loop. ChildProcess (the default) reads in a forked child that streams
// the rows back, so that a crash or a hang there becomes RaceDbError "la base de datos ... está
// dañada" and the program goes on. InProcess calls libmdb directly: the fuzzer needs that to see
// libmdb's crashes and coverage.
enum class JetReading { ChildProcess, InProcess };
void setJetReading(JetReading reading);
JetReading jetReading();
// The longest the reading child may stay silent before its read counts as hung (default 20 s). A
// busy child is heard at least every quarter of it (every 200 ms at most), whatever rows it keeps,
// so only a read stuck inside libmdb, or in one row, gets near it.
void setJetReadTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds jetReadTimeout();

// Which coldeta fields a reader of result rows needs; a field not asked for stays Null and is not
// read from the file (reading fewer columns is what keeps a national season fast).
enum class ColdetaFields {
    Scoring,        // codigo, anilla, socio, distancia, provi, veinte
    Classification, // every field of ColdetaRow
};

class RaceDatabase {
public:
    // Opens the file read-only. `shownPath` is the path text used in messages.
    // Throws RaceDbError: missing file ("no existe la base de datos ..."), not a Jet file.
    static std::unique_ptr<RaceDatabase> open(const std::filesystem::path& file, std::string shownPath);
    virtual ~RaceDatabase() = default;

    const std::string& shownPath() const { return shownPath_; }

    // Whole tables. A missing table, or a missing field among `required`, throws RaceDbError
    // naming file, table and field; fields not in `required` that the table lacks stay Null.
    virtual std::vector<ConcursoRow> concurso(const std::vector<std::string>& required) = 0;
    virtual std::vector<SocioRow> socios(const std::vector<std::string>& required) = 0;
    virtual std::vector<ClubRow> clubs(const std::vector<std::string>& required) = 0;

    // Streams coldeta rows in file order; `keep` (may be empty) is asked about each row after the
    // fields named in `keepOn` are read (every other field of the row it sees is Null) and before
    // the others are converted; an empty `keepOn` names the scoring fields. Naming only what `keep`
    // looks at spares converting the rest of every row it turns down. `keep` runs where the file
    // is read (the reading child, see JetReading), so it must only decide: its side effects are not
    // seen here. Missing table / required field: RaceDbError. Rows come in the order they are
    // stored; callers sort as they need.
    virtual void scanColdeta(ColdetaFields fields, const std::vector<std::string>& required,
                             const std::vector<std::string>& keepOn,
                             const std::function<bool(const ColdetaRow&)>& keep,
                             const std::function<void(ColdetaRow&&)>& row) = 0;
    void scanColdeta(ColdetaFields fields, const std::vector<std::string>& required,
                     const std::function<bool(const ColdetaRow&)>& keep, const std::function<void(ColdetaRow&&)>& row)
    {
        scanColdeta(fields, required, {}, keep, row);
    }

    // One coldeta scan of scanColdetaTogether: the database and what scanColdeta takes.
    struct ColdetaScan {
        RaceDatabase* db = nullptr;
        ColdetaFields fields = ColdetaFields::Scoring;
        std::vector<std::string> required;
        std::function<bool(const ColdetaRow&)> keep;
        std::function<void(ColdetaRow&&)> row;
        std::vector<std::string> keepOn; // as scanColdeta's
        // Told now and then how many rows of the table have been looked at, kept or not, and how
        // many the table says it holds (for a progress bar only: a damaged file may say wrong).
        std::function<void(std::uint64_t looked, std::uint64_t rows)> looked;
        // Told once, before the first row reaches `row` and on its thread, how many rows the table
        // says it holds: room to take for the rows kept (a damaged file may say wrong).
        std::function<void(std::uint64_t rows)> sized = {};
        // Told once, on the thread the rows reach, after the last row when the whole table was
        // read (not after a failure or a stop): each season's rows can be put to use while the
        // other seasons are still being read.
        std::function<void()> done = {};
    };
    // Scans the coldeta tables of several race databases at the same time, each in its own
    // reading child (one after the other when reading in process), which is what lets the two
    // seasons of a build use both processors. Each scan's rows reach its own `row` in its file's
    // order, as scanColdeta gives them, on a thread of its own when there are several (see
    // JetFile::scanTogether); a failure is the one scanning them one after the other, in list
    // order, would meet first.
    static void scanColdetaTogether(const std::vector<ColdetaScan>& scans);

protected:
    explicit RaceDatabase(std::string shownPath) : shownPath_(std::move(shownPath)) {}

private:
    std::string shownPath_;
};

// Low-level reading of any table of a Jet file, shared by the race-database reader and the import
// of a Jet settings database. Table and field names are matched without regard to case.
class JetFile {
public:
    // Opens the file read-only. Throws RaceDbError (missing file, not a Jet file) naming shownPath.
    static std::unique_ptr<JetFile> open(const std::filesystem::path& file, std::string shownPath);
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    const std::string& shownPath() const { return shownPath_; }
    bool isJet3() const;
    bool hasTable(const std::string& table) const;

    // Streams the rows of `table` in file order. Each row is one Value per name of `fields`
    // (Null kept apart from the empty text; text as UTF-8, numbers as double, dates as DateTime);
    // a field the table lacks stays Null unless it is in `required`, which throws RaceDbError
    // naming file, table and field, as does a missing table. The first `early` fields are
    // converted first and `keep` (may be empty) decides on them whether the others are converted
    // and the row is handed on (`keep` runs where the file is read: it must only decide). Deleted
    // rows are skipped. A damaged table (pages missing or unreadable, or a page its usage map names
    // that is not one of its data pages) throws RaceDbError naming the file and the page.
    void scan(const std::string& table, const std::vector<std::string>& fields,
              const std::vector<std::string>& required, std::size_t early,
              const std::function<bool(const std::vector<Value>&)>& keep,
              const std::function<void(std::vector<Value>&)>& row);

    // One table scan of scanTogether: the file and what scan takes.
    struct TableScan {
        JetFile* file = nullptr;
        std::string table;
        std::vector<std::string> fields;
        std::vector<std::string> required;
        std::size_t early = 0;
        std::function<bool(const std::vector<Value>&)> keep;
        std::function<void(std::vector<Value>&)> row;
        std::function<void(std::uint64_t looked, std::uint64_t rows)> looked; // as ColdetaScan's
        std::function<void(std::uint64_t rows)> sized = {};                   // as ColdetaScan's
        std::function<void()> done = {};                                      // as ColdetaScan's
    };
    // Scans tables of several files at the same time, each in its own reading child (one after
    // the other when reading in process). Each scan's rows reach its own `row` in file order; with
    // several reading children, each scan's `row` runs on a thread of its own, so the scans' `row`
    // must touch separate data (`keep` runs in the child, `looked` on the calling thread). A
    // failure is the one scanning them one after the other, in list order, would meet first.
    static void scanTogether(const std::vector<TableScan>& scans);

private:
    struct State;
    JetFile(std::unique_ptr<State> state, std::string shownPath);
    std::unique_ptr<State> state_;
    std::string shownPath_;
};

} // namespace pendolia

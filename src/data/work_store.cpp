#include "data/work_store.hpp"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <future>

#include "common/early_writeback.hpp"
#include "common/progress.hpp"
#include "data/sqlite_db.hpp"
#include "data/work_rows_table.hpp"

namespace pendolia {

namespace {

// `quitado` holds "S" or nothing; tramo and temporada are small codes. The checks keep a damaged
// row out of the table (and make a failed build roll back as a whole).
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS categoriaa ("
    " anilla TEXT, codigo TEXT, socio REAL, licencia TEXT, distancia REAL, coef REAL, sexo TEXT,"
    " paloma REAL, fecha TEXT, puesto REAL, cnombre TEXT,"
    " quitado TEXT CHECK (quitado IS NULL OR quitado = 'S'),"
    " tramo INTEGER NOT NULL DEFAULT 0 CHECK (tramo BETWEEN 0 AND 3),"
    " temporada INTEGER NOT NULL DEFAULT 0 CHECK (temporada BETWEEN 0 AND 2));"
    "CREATE TABLE IF NOT EXISTS categoriaa1 ("
    " anilla TEXT, licencia TEXT, concurso REAL, distancia REAL, coef REAL);";

// The record of the build beside the tables: one row (grupo Null: no build) and its named
// condition values. A work database of an earlier version gets the tables, empty, when opened.
const char* const kRecordSchema =
    "CREATE TABLE IF NOT EXISTS elaboracion ("
    " id INTEGER PRIMARY KEY CHECK (id = 1), serie INTEGER NOT NULL DEFAULT 0,"
    " grupo TEXT CHECK (grupo IS NULL OR grupo IN ('D', 'C')), categoria TEXT, anilla TEXT, sexo TEXT,"
    " temporada1 TEXT, temporada2 TEXT, archivo1 TEXT, archivo2 TEXT, hora TEXT);"
    "CREATE TABLE IF NOT EXISTS elaboracion_condicion ("
    " orden INTEGER PRIMARY KEY, nombre TEXT NOT NULL, valor TEXT NOT NULL);";

// The history look-up goes by ring with trailing blanks disregarded.
const char* const kRingIndex = "CREATE INDEX IF NOT EXISTS categoriaa_anilla ON categoriaa (rtrim(anilla))";

const char* const kScoringColumns =
    "anilla, codigo, socio, licencia, distancia, coef, sexo, paloma, fecha, puesto, cnombre, quitado, tramo, temporada";
const char* const kTotalsColumns = "anilla, licencia, concurso, distancia, coef";

// Local time as YYYYMMDD-HHMMSS, for the name of a file set aside.
std::string localTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

ScoringRow readScoring(const sql::Statement& s)
{
    ScoringRow r;
    r.anilla = s.text(0).value_or("");
    r.codigo = s.text(1).value_or("");
    r.socio = s.number(2);
    r.licencia = s.text(3).value_or("");
    r.distancia = s.number(4);
    r.coef = s.number(5).value_or(0);
    r.sexo = s.text(6);
    r.paloma = s.number(7);
    if (auto fecha = s.text(8))
        r.fecha = DateTime::parseIso(*fecha);
    r.puesto = s.number(9);
    r.cnombre = s.text(10).value_or("");
    r.quitado = s.text(11).value_or("");
    r.tramo = static_cast<int>(s.integer(12));
    r.temporada = static_cast<int>(s.integer(13));
    return r;
}

TotalsRow readTotals(const sql::Statement& s)
{
    TotalsRow r;
    r.anilla = s.text(0).value_or("");
    r.licencia = s.text(1).value_or("");
    r.concurso = s.number(2).value_or(0);
    r.distancia = s.number(3).value_or(0);
    r.coef = s.number(4).value_or(0);
    return r;
}

// The ranking order of the totals table, as the lists sort it: a Null count or sum is read as 0.
std::string rankingOrder(bool higherCoefBetter)
{
    return std::string("coalesce(concurso, 0) DESC, coalesce(coef, 0) ") + (higherCoefBetter ? "DESC" : "ASC") +
           ", rowid";
}

} // namespace

WorkStore::WorkStore(const std::filesystem::path& file, StoreAccess access) : file_(file)
{
    if (access == StoreAccess::ReadOnly) {
        std::error_code ec;
        if (std::filesystem::exists(file_, ec))
            db_ = sql::open(file_, access);
        return;
    }
    try {
        openForWriting();
    } catch (const sql::DamagedDatabase&) {
        // The work tables are made again by the next build: a file that is no database must not
        // stop every job. It is kept under another name, never deleted.
        const std::string stamp = localTimeStamp();
        std::filesystem::path aside = file_.string() + ".dañada-" + stamp;
        std::error_code ec;
        for (int n = 2; std::filesystem::exists(aside, ec); ++n)
            aside = file_.string() + ".dañada-" + stamp + "-" + std::to_string(n);
        std::filesystem::rename(file_, aside, ec);
        if (ec)
            throw StoreError(file_.string() + ": no es una base de datos válida y no se puede apartar: " +
                             ec.message());
        for (const char* companion : {"-wal", "-shm"}) {
            const std::filesystem::path from = file_.string() + companion;
            if (std::filesystem::exists(from, ec))
                std::filesystem::rename(from, aside.string() + companion, ec);
        }
        setAside_ = aside;
        openForWriting();
    }
}

void WorkStore::openForWriting()
{
    db_ = sql::open(file_);
    // A work database this user cannot write is refused before it is read: reading a
    // write-ahead-log database makes SQLite create its -wal and -shm files with the database's
    // own permissions, and read-only ones would keep the database unwritable after the file
    // itself is made writable again.
    if (sql::isReadOnly(db_)) {
        sql::close(db_);
        db_ = nullptr;
        throw StoreError(file_.string() + ": la base de datos de trabajo es de solo lectura");
    }
    try {
        // A new work database is made of 64 KiB pages: a national build's rows, their index, the
        // log and its fold into the file then take a sixteenth of the pages (and of the reads
        // and writes) 4 KiB pages would. A database made before keeps its pages (SQLite changes
        // the size of an empty database only).
        sql::exec(db_, "PRAGMA page_size=65536", file_);
        // The work tables are rebuilt by every run; write-ahead logging with normal syncing keeps
        // a big build fast and still rolls a failed one back whole.
        sql::exec(db_, "PRAGMA journal_mode=WAL", file_);
        sql::exec(db_, "PRAGMA synchronous=NORMAL", file_);
        sql::exec(db_, "PRAGMA cache_size=-65536", file_);
        // The log is folded into the database after each build on a thread of its own (see
        // foldLogAside), not at the commit.
        sql::exec(db_, "PRAGMA wal_autocheckpoint=0", file_);
        sql::registerWorkRows(db_, file_);
        // The schema is made only when something of it is missing: opening writes nothing.
        bool complete = false;
        {
            sql::Statement count(db_,
                                 "SELECT count(*) FROM sqlite_master WHERE name IN ('categoriaa', 'categoriaa1',"
                                 " 'elaboracion', 'elaboracion_condicion', 'categoriaa_anilla')",
                                 file_);
            complete = count.step() && count.integer(0) == 5;
        }
        if (!complete) {
            sql::Transaction t(db_, file_);
            sql::exec(db_, kSchema, file_);
            sql::exec(db_, kRecordSchema, file_);
            sql::exec(db_, kRingIndex, file_);
            t.commit();
        }
    } catch (...) {
        sql::close(db_);
        db_ = nullptr;
        throw;
    }
}

WorkStore::~WorkStore()
{
    if (folding_.joinable())
        folding_.join();
    sql::close(db_);
}

void WorkStore::foldLogAside()
{
    // A build's rows reach the log at its commit; copying them into the database file takes a
    // good part of the write again. That copy runs on its own connection while the caller goes
    // on (shows the ranking); the next write and the end of the store wait for it. Should it
    // fail, nothing is lost: the rows stay in the log, read from there, and are folded in by the
    // next build or when the last connection closes.
    folding_ = std::thread([file = file_] {
        sqlite3* db = nullptr;
        try {
            db = sql::open(file);
            const EarlyWriteback early({file});
            // Passive: another program's write is never held up by the fold.
            sql::exec(db, "PRAGMA wal_checkpoint(PASSIVE)", file);
        } catch (...) {
            // Nothing escapes this thread: the fold is done again later.
        }
        sql::close(db);
    });
}

BuildRecord WorkStore::replace(const std::vector<ScoringRow>& scoring, const std::vector<TotalsRow>& totals,
                               BuildRecord record, const std::function<void()>& meanwhile)
{
    return *write(scoring, nullptr, totals, std::move(record), meanwhile);
}

BuildRecord WorkStore::replace(const std::vector<ScoringRow>& scoring, const std::vector<char>& leftOut,
                               const std::vector<TotalsRow>& totals, BuildRecord record,
                               const std::function<void()>& meanwhile)
{
    if (leftOut.size() != scoring.size())
        throw StoreError(file_.string() + ": las filas apartadas no corresponden a la tabla de puntuación");
    return *write(scoring, leftOut.data(), totals, std::move(record), meanwhile);
}

void WorkStore::replace(const std::vector<ScoringRow>& scoring, const std::vector<TotalsRow>& totals)
{
    write(scoring, nullptr, totals, std::nullopt, {});
}

namespace {

// Writes rows [from, to) into `table` in one statement that reads them from memory (see
// work_rows_table.hpp), telling `written` now and then how many rows went in. "OR FAIL": a
// refused row stops the statement without undoing the rows before it (the build's transaction
// undoes them all), so SQLite keeps no copy of the pages the rows reuse from the previous build's
// tables.
template <class Row>
void insertRows(sqlite3* db, const std::filesystem::path& file, const char* table, const char* columns,
                const Row* from, const Row* to, const char* leftOut, std::function<void(std::size_t)> written)
{
    sql::RowsSource<Row> source{from, to, leftOut, std::move(written), nullptr};
    sql::Statement insert(db,
                          std::string("INSERT OR FAIL INTO ") + table + " (" + columns + ") SELECT " + columns +
                              " FROM " + sql::rowsFunction(source) + "(?1)",
                          file);
    sql::bindRows(insert, 1, source);
    sql::runWithRows(insert, source);
}

void insertScoringRows(sqlite3* db, const std::filesystem::path& file, const ScoringRow* from, const ScoringRow* to,
                       const char* leftOut, std::function<void(std::size_t)> written)
{
    insertRows(db, file, "categoriaa", kScoringColumns, from, to, leftOut, std::move(written));
}

// Below this many scoring rows a build is written on one thread.
constexpr std::size_t kRowsWorthASecondThread = 20000;

// The last part of a big build's scoring rows (the "second half", eleven rows in twenty) is turned
// into table records on a second thread, into a database in memory that the work database's
// connection attaches; when both parts are done, those records are appended to `categoriaa` as
// they are (SQLite copies whole records from a table of the same definition), after the first
// part and in the same transaction. The rows keep their order.
class AsideHalf {
public:
    AsideHalf(sqlite3* db, const std::filesystem::path& file) : db_(db), file_(file)
    {
        static std::atomic<unsigned> serial{0};
        name_ = "pendolia-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        sql::exec(db_, "ATTACH '" + sql::inMemoryUri(name_) + "' AS aparte", file_);
    }
    ~AsideHalf()
    {
        stop_ = true;
        if (done_.valid())
            done_.wait();
        try {
            sql::exec(db_, "DETACH aparte", file_);
        } catch (const StoreError&) {
            // Only memory is held there; it goes with the connection.
        }
    }
    AsideHalf(const AsideHalf&) = delete;
    AsideHalf& operator=(const AsideHalf&) = delete;

    // Starts writing rows [from, to) (those `leftOut` does not leave out) into a table made as
    // `categoriaa` is.
    void start(const ScoringRow* from, const ScoringRow* to, const char* leftOut)
    {
        std::string definition;
        {
            sql::Statement s(db_, "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = 'categoriaa'",
                             file_);
            if (s.step())
                definition = s.text(0).value_or("");
        }
        done_ = std::async(std::launch::async, [this, definition, from, to, leftOut] {
            sqlite3* aside = sql::openInMemory(name_);
            try {
                // Failures name the work database: its build is what fails.
                sql::exec(aside, definition, file_);
                sql::registerWorkRows(aside, file_);
                sql::Transaction t(aside, file_);
                insertScoringRows(aside, file_, from, to, leftOut, [this](std::size_t n) {
                    written_.fetch_add(n, std::memory_order_relaxed);
                    if (stop_.load(std::memory_order_relaxed))
                        throw WorkCancelled();
                });
                t.commit();
            } catch (...) {
                sql::close(aside);
                throw;
            }
            sql::close(aside);
        });
    }
    std::uint64_t written() const { return written_.load(std::memory_order_relaxed); }
    // Waits for the second half (calling `meanwhile` now and then, and once it is done, so that
    // its progress is told and the work may be stopped) and appends it to `categoriaa`; a
    // failure of the second half is rethrown.
    template <class Meanwhile>
    void append(Meanwhile meanwhile)
    {
        while (done_.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            meanwhile();
        meanwhile();
        done_.get();
        sql::exec(db_, "INSERT INTO main.categoriaa SELECT * FROM aparte.categoriaa", file_);
    }

private:
    sqlite3* db_;
    const std::filesystem::path& file_;
    std::string name_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<bool> stop_{false};
    std::future<void> done_;
};

} // namespace

std::optional<BuildRecord> WorkStore::write(const std::vector<ScoringRow>& scoring, const char* leftOut,
                                            const std::vector<TotalsRow>& totals, std::optional<BuildRecord> record,
                                            const std::function<void()>& meanwhile)
{
    if (!db_)
        throw StoreError(file_.string() + ": abierta solo para leer");
    if (folding_.joinable())
        folding_.join();
    // Attached before the transaction begins (SQLite attaches outside transactions only), let go
    // after it ends. The transaction then locks the work database alone (not the attached one,
    // which the second thread writes meanwhile); its first statement writes, so it waits for
    // another program's write as an immediate one would.
    std::optional<AsideHalf> aside;
    if (scoring.size() >= kRowsWorthASecondThread) {
        try {
            aside.emplace(db_, file_);
        } catch (const StoreError&) {
            // An SQLite without databases in memory to share: the rows go on one thread (the
            // aside half stays empty).
        }
    }
    // The second thread takes the larger share and starts at once: this one first empties the
    // tables, and writes the totals after its share.
    const std::size_t here = aside ? scoring.size() * 9 / 20 : scoring.size();
    if (aside)
        aside->start(scoring.data() + here, scoring.data() + scoring.size(), leftOut ? leftOut + here : nullptr);
    sql::Transaction t(db_, file_, aside ? sql::Begin::Deferred : sql::Begin::Immediate);
    const auto kept = static_cast<std::uint64_t>(
        leftOut ? std::count(leftOut, leftOut + scoring.size(), char{0}) : std::ptrdiff_t(scoring.size()));
    const std::uint64_t rows = kept + totals.size();
    std::uint64_t written = 0;
    std::uint64_t reported = 0;
    // Progress: the rows written by both threads, told at every 16384.
    auto tell = [&] {
        const std::uint64_t done = written + (aside ? aside->written() : 0);
        while (done - reported >= 16384) {
            reported += 16384;
            reportProgress(kWritingWorkTables, reported, rows);
        }
    };
    auto report = [&](std::size_t n) {
        written += n;
        tell();
    };
    sql::exec(db_, "DELETE FROM main.categoriaa", file_);
    sql::exec(db_, "DELETE FROM main.categoriaa1", file_);
    // Filling without the index and building it once afterwards is much faster for big builds.
    sql::exec(db_, "DROP INDEX IF EXISTS main.categoriaa_anilla", file_);
    insertScoringRows(db_, file_, scoring.data(), scoring.data() + here, leftOut, report);
    insertRows(db_, file_, "categoriaa1", kTotalsColumns, totals.data(), totals.data() + totals.size(), nullptr,
               report);
    if (aside)
        aside->append(tell);
    // The rows are in: the caller's own work runs beside the index and the commit. Should
    // either fail, the other is waited for (the future's end) before the failure goes on.
    std::future<void> alongside;
    if (meanwhile)
        alongside = std::async(std::launch::async, meanwhile);
    sql::exec(db_, kRingIndex, file_);
    {
        long long serial = 0;
        sql::Statement last(db_, "SELECT serie FROM elaboracion WHERE id = 1", file_);
        if (last.step())
            serial = last.integer(0);
        ++serial;
        if (record)
            record->serial = serial;
        sql::exec(db_, "DELETE FROM elaboracion_condicion", file_);
        sql::Statement put(db_,
                           "INSERT OR REPLACE INTO elaboracion (id, serie, grupo, categoria, anilla, sexo, temporada1,"
                           " temporada2, archivo1, archivo2, hora) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           file_);
        put.bindInt(1, serial);
        if (record) {
            put.bind(2, std::optional<std::string>(std::string(1, record->group)));
            put.bind(3, std::optional<std::string>(record->category));
            put.bind(4, std::optional<std::string>(record->ring));
            put.bind(5, std::optional<std::string>(record->sex));
            put.bind(6, std::optional<std::string>(record->season1));
            put.bind(7, std::optional<std::string>(record->season2));
            put.bind(8, record->file1);
            put.bind(9, std::optional<std::string>(record->file2));
            put.bind(10, std::optional<std::string>(record->time.iso()));
        }
        put.step();
        if (record) {
            sql::Statement condition(
                db_, "INSERT INTO elaboracion_condicion (orden, nombre, valor) VALUES (?, ?, ?)", file_);
            long long n = 0;
            for (const auto& [name, value] : record->conditions) {
                condition.bindInt(1, ++n);
                condition.bindText(2, name);
                condition.bindText(3, value);
                condition.step();
                condition.reset();
            }
        }
    }
    {
        std::filesystem::path log = file_;
        log += "-wal";
        const EarlyWriteback early({log});
        t.commit();
    }
    foldLogAside();
    if (alongside.valid())
        alongside.get();
    return record;
}

std::optional<BuildRecord> WorkStore::buildRecord() const
{
    if (!db_)
        return std::nullopt;
    // A database the program only reads may predate the record: no table is no build.
    {
        sql::Statement has(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'elaboracion'",
                           file_);
        if (!has.step() || has.integer(0) == 0)
            return std::nullopt;
    }
    BuildRecord r;
    {
        sql::Statement s(db_,
                         "SELECT serie, grupo, categoria, anilla, sexo, temporada1, temporada2, archivo1, archivo2,"
                         " hora FROM elaboracion WHERE id = 1",
                         file_);
        if (!s.step())
            return std::nullopt;
        const std::string group = s.text(1).value_or("");
        if (group != "D" && group != "C")
            return std::nullopt;
        r.serial = s.integer(0);
        r.group = group[0];
        r.category = s.text(2).value_or("");
        r.ring = s.text(3).value_or("");
        r.sex = s.text(4).value_or("");
        r.season1 = s.text(5).value_or("");
        r.season2 = s.text(6).value_or("");
        r.file1 = s.text(7);
        r.file2 = s.text(8).value_or("");
        if (auto time = s.text(9))
            r.time = DateTime::parseIso(*time).value_or(DateTime{});
    }
    sql::Statement c(db_, "SELECT nombre, valor FROM elaboracion_condicion ORDER BY orden", file_);
    while (c.step())
        r.conditions.emplace_back(c.text(0).value_or(""), c.text(1).value_or(""));
    return r;
}

WorkStore::ReadScope::ReadScope(const WorkStore& store) : store_(store)
{
    if (!store_.db_)
        return;
    sql::exec(store_.db_, "BEGIN", store_.file_);
    open_ = true;
}

WorkStore::ReadScope::~ReadScope()
{
    if (open_)
        try {
            sql::exec(store_.db_, "COMMIT", store_.file_);
        } catch (...) {
            // Nothing was written; ending a read cannot lose anything.
        }
}

std::vector<ScoringRow> WorkStore::scoringRows() const
{
    std::vector<ScoringRow> rows;
    if (!db_)
        return rows;
    sql::Statement s(db_, std::string("SELECT ") + kScoringColumns + " FROM categoriaa ORDER BY rowid", file_);
    while (s.step())
        rows.push_back(readScoring(s));
    return rows;
}

std::vector<TotalsRow> WorkStore::totalsRows() const
{
    std::vector<TotalsRow> rows;
    if (!db_)
        return rows;
    sql::Statement s(db_, "SELECT anilla, licencia, concurso, distancia, coef FROM categoriaa1 ORDER BY rowid", file_);
    while (s.step())
        rows.push_back(readTotals(s));
    return rows;
}

std::optional<RankedTotals> WorkStore::rankedTotalsOf(const std::string& ring, bool higherCoefBetter) const
{
    if (!db_)
        return std::nullopt;
    RankedTotals found;
    long long rowid = 0;
    {
        // trim() drops blanks only, as the ring comparison of the lists does.
        sql::Statement s(db_,
                         "SELECT anilla, licencia, concurso, distancia, coef, rowid FROM categoriaa1"
                         " WHERE trim(anilla) = trim(?) ORDER BY " +
                             rankingOrder(higherCoefBetter) + " LIMIT 1",
                         file_);
        s.bind(1, std::optional<std::string>(ring));
        if (!s.step())
            return std::nullopt;
        found.row = readTotals(s);
        rowid = s.integer(5);
    }
    // Its place: one more than the rows ranked before it.
    sql::Statement before(db_,
                          std::string("SELECT count(*) FROM categoriaa1 WHERE coalesce(concurso, 0) > ?1"
                                      " OR (coalesce(concurso, 0) = ?1 AND (coalesce(coef, 0) ") +
                              (higherCoefBetter ? ">" : "<") + " ?2 OR (coalesce(coef, 0) = ?2 AND rowid < ?3)))",
                          file_);
    before.bind(1, std::optional<double>(found.row.concurso));
    before.bind(2, std::optional<double>(found.row.coef));
    before.bindInt(3, rowid);
    before.step();
    found.position = before.integer(0) + 1;
    return found;
}

std::optional<RankedTotals> WorkStore::firstRankedTotals(bool higherCoefBetter) const
{
    if (!db_)
        return std::nullopt;
    sql::Statement s(db_,
                     "SELECT anilla, licencia, concurso, distancia, coef FROM categoriaa1 ORDER BY " +
                         rankingOrder(higherCoefBetter) + " LIMIT 1",
                     file_);
    if (!s.step())
        return std::nullopt;
    return RankedTotals{readTotals(s), 1};
}

std::vector<ScoringRow> WorkStore::scoringRowsOf(const std::string& ring) const
{
    std::vector<ScoringRow> rows;
    if (!db_)
        return rows;
    sql::Statement s(db_,
                     std::string("SELECT ") + kScoringColumns +
                         " FROM categoriaa WHERE rtrim(anilla) = rtrim(?) ORDER BY rowid",
                     file_);
    s.bind(1, std::optional<std::string>(ring));
    while (s.step())
        rows.push_back(readScoring(s));
    return rows;
}

} // namespace pendolia

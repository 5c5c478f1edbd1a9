/*
 * Exposes arrays of ScoringRow and TotalsRow in memory to SQL as eponymous virtual tables, so a
 * statement can read them through a table-valued call without inserting them first.
 * registerWorkRows installs both modules on a connection. A caller then writes
 * rowsFunction(source) into its SQL, binds the RowsSource to the hidden filas argument with
 * bindRows, and steps the statement. The cursor walks the source's range from `from` to `to` and
 * skips rows flagged in leftOut. It reports progress through the source's written callback, and an
 * exception from that callback is stored in the source and aborts the statement.
 */
#include "data/work_rows_table.hpp"

#include <sqlite3.h>

#include <map>
#include <new>
#include <string>
#include <utility>

namespace pendolia::sql {

namespace {

// What each kind of row's table is: its name, the type its pointer is bound as, its columns
// (then the hidden one that takes the rows) and how a column's value is given.
template <class Row>
struct Rows;

// Each date's ISO text is cached for the cursor's lifetime. The cache has to hold the string
// because column() gives SQLite its bytes with SQLITE_STATIC, and a map node never moves when
// entries are added.
struct DateTexts {
    // A season has a few hundred race dates: each is made into text once.
    std::map<DateTime, std::string> texts;
    const std::string& of(const DateTime& date)
    {
        auto it = texts.find(date);
        if (it == texts.end())
            it = texts.emplace(date, date.iso()).first;
        return it->second;
    }
};

void text(sqlite3_context* context, const std::string& value)
{
    // SQLITE_STATIC makes no copy, so the string must outlive SQLite's use of the result. Callers
    // pass a row's own string or a DateTexts entry.
    sqlite3_result_text(context, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
}

void number(sqlite3_context* context, const std::optional<double>& value)
{
    if (value)
        sqlite3_result_double(context, *value);
    else
        sqlite3_result_null(context);
}

template <>
struct Rows<ScoringRow> {
    static constexpr const char* kName = "filas_de_puntuacion";
    static constexpr const char* kPointerType = "pendolia-filas-de-puntuacion";
    // SQLite ignores the declared table name x. The column order must match the cases in column(),
    // and filas, at index 14 after the 14 visible columns, is the hidden column that receives the
    // bound rows.
    static constexpr const char* kDeclaration =
        "CREATE TABLE x(anilla, codigo, socio, licencia, distancia, coef, sexo, paloma, fecha, puesto, cnombre,"
        " quitado, tramo, temporada, filas HIDDEN)";
    static constexpr int kRowsColumn = 14;

    static void column(const ScoringRow& r, int n, sqlite3_context* context, DateTexts& dates)
    {
        switch (n) {
        case 0: text(context, r.anilla); break;
        case 1: text(context, r.codigo); break;
        case 2: number(context, r.socio); break;
        case 3: text(context, r.licencia); break;
        case 4: number(context, r.distancia); break;
        case 5: sqlite3_result_double(context, r.coef); break;
        case 6:
            if (r.sexo)
                text(context, *r.sexo);
            else
                sqlite3_result_null(context);
            break;
        case 7: number(context, r.paloma); break;
        case 8:
            if (r.fecha)
                text(context, dates.of(*r.fecha));
            else
                sqlite3_result_null(context);
            break;
        case 9: number(context, r.puesto); break;
        case 10: text(context, r.cnombre); break;
        case 11: // "S", or Null for none
            if (r.quitado.empty())
                sqlite3_result_null(context);
            else
                text(context, r.quitado);
            break;
        // tramo and temporada are plain integers and are never Null.
        case 12: sqlite3_result_int64(context, r.tramo); break;
        case 13: sqlite3_result_int64(context, r.temporada); break;
        // Any other index, including the hidden filas column, reads as Null.
        default: sqlite3_result_null(context); break;
        }
    }
};

template <>
struct Rows<TotalsRow> {
    static constexpr const char* kName = "filas_de_totales";
    static constexpr const char* kPointerType = "pendolia-filas-de-totales";
    static constexpr const char* kDeclaration =
        "CREATE TABLE x(anilla, licencia, concurso, distancia, coef, filas HIDDEN)";
    // filas comes after the five visible columns, at index 5.
    static constexpr int kRowsColumn = 5;

    static void column(const TotalsRow& r, int n, sqlite3_context* context, DateTexts&)
    {
        switch (n) {
        case 0: text(context, r.anilla); break;
        case 1: text(context, r.licencia); break;
        case 2: sqlite3_result_double(context, r.concurso); break;
        case 3: sqlite3_result_double(context, r.distancia); break;
        case 4: sqlite3_result_double(context, r.coef); break;
        default: sqlite3_result_null(context); break;
        }
    }
};

// The table of one kind of row, as SQLite's virtual-table interface asks it.
template <class Row>
struct Table {
    // One reading of the rows: at points at the current row and moves toward end; the reading is
    // over when the two are equal.
    struct Cursor : sqlite3_vtab_cursor {
        RowsSource<Row>* source = nullptr;
        const Row* at = nullptr;
        const Row* end = nullptr;
        std::size_t untold = 0; // rows written since `written` was last called
        DateTexts dates;
    };

    // Declares the columns and allocates a bare sqlite3_vtab. The table keeps no state of its own;
    // everything lives in the cursor.
    static int connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**)
    {
        const int rc = sqlite3_declare_vtab(db, Rows<Row>::kDeclaration);
        if (rc != SQLITE_OK)
            return rc;
        *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
        if (!*table)
            return SQLITE_NOMEM;
        **table = sqlite3_vtab{};
        return SQLITE_OK;
    }

    static int disconnect(sqlite3_vtab* table)
    {
        sqlite3_free(table);
        return SQLITE_OK;
    }

    // Only a reading given its rows is possible: without them the table has none.
    static int bestIndex(sqlite3_vtab*, sqlite3_index_info* info)
    {
        // Looks for filas = ?. When it is found, its value becomes filter's argv[0] (argvIndex 1)
        // and SQLite does not check it again (omit). With no such constraint, or an unusable one,
        // SQLITE_CONSTRAINT makes the planner reject this plan instead of reading an empty table.
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (c.iColumn != Rows<Row>::kRowsColumn || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
                continue;
            if (!c.usable)
                return SQLITE_CONSTRAINT;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 1;
            return SQLITE_OK;
        }
        return SQLITE_CONSTRAINT;
    }

    static int open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
    {
        *cursor = new (std::nothrow) Cursor();
        return *cursor ? SQLITE_OK : SQLITE_NOMEM;
    }

    static int close(sqlite3_vtab_cursor* cursor)
    {
        delete static_cast<Cursor*>(cursor);
        return SQLITE_OK;
    }

    static int filter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv)
    {
        auto* cursor = static_cast<Cursor*>(base);
        // sqlite3_value_pointer gives null unless the value was bound as a pointer of exactly this
        // type, so a wrong or plain value leaves the cursor with no rows.
        cursor->source =
            argc > 0 ? static_cast<RowsSource<Row>*>(sqlite3_value_pointer(argv[0], Rows<Row>::kPointerType)) : nullptr;
        cursor->at = cursor->source ? cursor->source->from : nullptr;
        cursor->end = cursor->source ? cursor->source->to : nullptr;
        skipLeftOut(cursor);
        return SQLITE_OK;
    }

    static void skipLeftOut(Cursor* cursor)
    {
        // leftOut is indexed by each row's offset from `from`, and a nonzero byte skips that row;
        // for example, with 1, 0, 1 over three rows, only the second row is read.
        if (const char* leftOut = cursor->source ? cursor->source->leftOut : nullptr)
            while (cursor->at != cursor->end && leftOut[cursor->at - cursor->source->from])
                ++cursor->at;
    }

    static int next(sqlite3_vtab_cursor* base)
    {
        auto* cursor = static_cast<Cursor*>(base);
        ++cursor->at;
        skipLeftOut(cursor);
        // Counts each step and calls written every kRowsPerTelling rows, and once more at the end
        // with whatever is left; std::exchange hands over the count and resets it to 0.
        if (cursor->source->written && (++cursor->untold == kRowsPerTelling || cursor->at == cursor->end)) {
            try {
                cursor->source->written(std::exchange(cursor->untold, 0));
            } catch (...) {
                // The exception is stored in the source because it must not pass through SQLite;
                // SQLITE_ABORT stops the statement.
                cursor->source->failure = std::current_exception();
                return SQLITE_ABORT;
            }
        }
        return SQLITE_OK;
    }

    static int eof(sqlite3_vtab_cursor* base)
    {
        const auto* cursor = static_cast<const Cursor*>(base);
        return cursor->at == cursor->end;
    }

    static int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int n)
    {
        auto* cursor = static_cast<Cursor*>(base);
        Rows<Row>::column(*cursor->at, n, context, cursor->dates);
        return SQLITE_OK;
    }

    static int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* id)
    {
        const auto* cursor = static_cast<const Cursor*>(base);
        *id = cursor->at - cursor->source->from;
        return SQLITE_OK;
    }

    static sqlite3_module module()
    {
        sqlite3_module m{};
        m.iVersion = 0;
        // With no xCreate, the table cannot be created by name; it exists only eponymously, under
        // its module's name.
        m.xCreate = nullptr; // eponymous only: no CREATE VIRTUAL TABLE is needed
        m.xConnect = connect;
        m.xBestIndex = bestIndex;
        m.xDisconnect = disconnect;
        // Destroy is the same as disconnect because the table owns nothing beyond its
        // sqlite3_vtab.
        m.xDestroy = disconnect;
        m.xOpen = open;
        m.xClose = close;
        m.xFilter = filter;
        m.xNext = next;
        m.xEof = eof;
        m.xColumn = column;
        m.xRowid = rowid;
        return m;
    }
};

// Built once at static initialization; SQLite keeps a pointer to each module, so both must outlive
// every connection they are registered on.
const sqlite3_module kScoringModule = Table<ScoringRow>::module();
const sqlite3_module kTotalsModule = Table<TotalsRow>::module();

void registerModule(sqlite3* db, const char* name, const sqlite3_module* module, const std::filesystem::path& file)
{
    // No client data and no destructor are given; the module name is the table name that SQL uses.
    if (sqlite3_create_module_v2(db, name, module, nullptr, nullptr) != SQLITE_OK)
        throw StoreError(file.string() + ": error de la base de datos: " + sqlite3_errmsg(db));
}

} // namespace

void registerWorkRows(sqlite3* db, const std::filesystem::path& file)
{
    registerModule(db, Rows<ScoringRow>::kName, &kScoringModule, file);
    registerModule(db, Rows<TotalsRow>::kName, &kTotalsModule, file);
}

// The overload picks the table name from the source's row type.
const char* rowsFunction(const RowsSource<ScoringRow>&)
{
    return Rows<ScoringRow>::kName;
}

const char* rowsFunction(const RowsSource<TotalsRow>&)
{
    return Rows<TotalsRow>::kName;
}

void bindRows(Statement& statement, int index, RowsSource<ScoringRow>& source)
{
    // The bound pointer is the RowsSource itself, so the source must stay alive and in place until
    // the statement is reset or finalized.
    statement.bindPointer(index, &source, Rows<ScoringRow>::kPointerType);
}

void bindRows(Statement& statement, int index, RowsSource<TotalsRow>& source)
{
    statement.bindPointer(index, &source, Rows<TotalsRow>::kPointerType);
}

} // namespace pendolia::sql

#pragma once
// The rows of a build's work tables as tables SQLite reads straight from memory, so that one
// statement
//   INSERT ... SELECT ... FROM <rowsFunction(source)>(?1)
// writes them all, instead of binding every field and running a statement for each row. Every
// value reaches the table as a bound parameter would: the same types, Null where the prepared
// INSERT bound Null.
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>

#include "data/sqlite_db.hpp"
#include "data/work_store.hpp"

struct sqlite3;

namespace pendolia::sql {

inline constexpr std::size_t kRowsPerTelling = 1024;

template <class Row>
struct RowsSource {
    const Row* from = nullptr;
    const Row* to = nullptr;
    // One byte for each row from `from` on, or none: a row whose byte is not 0 is left out.
    const char* leftOut = nullptr;
    // Called with how many rows were written since its last call, after every kRowsPerTelling
    // rows and after the last; what it throws stops the statement and is kept here for the caller
    // to rethrow. (Told for each row, a count two threads keep would pass between the cores at
    // every row.)
    std::function<void(std::size_t)> written;
    std::exception_ptr failure;
};

// Makes the table functions known to a connection (once for each connection that writes rows).
void registerWorkRows(sqlite3* db, const std::filesystem::path& file);

// The function giving a source's rows, with the columns of `categoriaa` (scoring rows) or of
// `categoriaa1` (totals rows) in their order.
const char* rowsFunction(const RowsSource<ScoringRow>& source);
const char* rowsFunction(const RowsSource<TotalsRow>& source);
// Binds the rows the function gives in the statement's run.
void bindRows(Statement& statement, int index, RowsSource<ScoringRow>& source);
void bindRows(Statement& statement, int index, RowsSource<TotalsRow>& source);

// Runs the statement to its end: the failure `written` threw, else a StoreError.
template <class Row>
void runWithRows(Statement& statement, RowsSource<Row>& source)
{
    try {
        while (statement.step()) {
        }
    } catch (...) {
        if (source.failure)
            std::rethrow_exception(source.failure);
        throw;
    }
    if (source.failure)
        std::rethrow_exception(source.failure);
}

} // namespace pendolia::sql

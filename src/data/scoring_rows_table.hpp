#pragma once
// A build's scoring rows as a table SQLite reads straight from memory, so that one statement
//   INSERT ... SELECT ... FROM <scoringRowsFunction()>(?1)
// writes them all, instead of binding fourteen parameters and running a statement for each row.
// Every value reaches the table as a bound parameter would: the same types, Null where the
// prepared INSERT bound Null.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>

#include "data/sqlite_db.hpp"
#include "data/work_store.hpp"

struct sqlite3;

namespace pendolia::sql {

struct ScoringRowsSource {
    const ScoringRow* from = nullptr;
    const ScoringRow* to = nullptr;
    // Called once each row is written; what it throws stops the statement and is kept here for
    // the caller to rethrow.
    std::function<void()> written;
    std::exception_ptr failure;
};

// The table function's name, with the columns of `categoriaa` in their order.
const char* scoringRowsFunction();
// Makes the table function known to a connection (once for each connection that writes rows).
void registerScoringRows(sqlite3* db, const std::filesystem::path& file);
// Binds the rows the function gives in the statement's run.
void bindScoringRows(Statement& statement, int index, ScoringRowsSource& source);
// Runs the statement to its end: the failure `written` threw, else a StoreError.
void runWithScoringRows(Statement& statement, ScoringRowsSource& source);

} // namespace pendolia::sql

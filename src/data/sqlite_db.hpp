#pragma once
// Thin helpers over the SQLite C interface for the settings and work databases: every failure
// becomes a StoreError that names the database file; values always go in as bound parameters.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/settings_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace pendolia::sql {

// A file that is not a database, or a database damaged inside (SQLite's "not a database" and
// "malformed" errors).
class DamagedDatabase : public StoreError {
public:
    using StoreError::StoreError;
};

// Opens (creating when missing) a database file for reading and writing; with read-only access,
// opens an existing file for reading only (a missing file is an error). A connection for writing
// may attach databases in memory (inMemoryUri).
sqlite3* open(const std::filesystem::path& file, StoreAccess access = StoreAccess::ReadWrite);

// A database in this program's memory, named so that other connections may attach it by the
// same name (ATTACH 'file:/<name>?vfs=memdb'); it lives while a connection holds it.
sqlite3* openInMemory(const std::string& name);
std::string inMemoryUri(const std::string& name);

// How long a statement on a connection opened afterwards waits for another program's lock on
// the same file before it fails (default 5 s: the window and the command line may use the same
// files at the same moment).
void setBusyTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds busyTimeout();
void close(sqlite3* db);
// Whether the connection could only open its file for reading (the file or its folder is
// read-only for this user, or the file is immutable).
bool isReadOnly(sqlite3* db);

// Runs statements without parameters (schema, pragmas, transaction control).
void exec(sqlite3* db, const std::string& sql, const std::filesystem::path& file);

// Quotes an identifier of our own schema ("año1").
std::string quoted(const std::string& identifier);

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, const std::filesystem::path& file);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1.
    void bind(int index, const std::optional<double>& value);
    void bind(int index, const std::optional<std::string>& value);
    void bindInt(int index, long long value);
    // A text that stays alive and unchanged until the next reset() (no copy is made).
    void bindText(int index, std::string_view value);
    // A text parameter that stores Null for the empty text.
    void bindTextOrNull(int index, std::string_view value);
    void bindNull(int index);
    // A pointer for a table function of this program (SQLite hands it only to a reader asking
    // for the same `type`); it must outlive the statement's run.
    void bindPointer(int index, void* pointer, const char* type);

    // Steps once: true when a row is available, false when done. Throws StoreError.
    bool step();
    // Ready for new parameters (the ones bound are cleared).
    void reset();
    // Ready to step again, for a caller that binds every parameter anew each time.
    void rewind();

    std::optional<double> number(int column) const;
    std::optional<std::string> text(int column) const;
    long long integer(int column) const;

private:
    [[noreturn]] void fail(const std::string& what) const;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::filesystem::path file_;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back when left without commit() (an exception on the way).
// How a transaction takes its lock: at once on every database of the connection (waiting for
// another program's write), or on each database when a statement first needs it.
enum class Begin { Immediate, Deferred };

class Transaction {
public:
    Transaction(sqlite3* db, const std::filesystem::path& file, Begin begin = Begin::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    sqlite3* db_;
    std::filesystem::path file_;
    bool open_ = true;
};

} // namespace pendolia::sql

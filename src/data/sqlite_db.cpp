/*
 * Opens SQLite connections for the settings and work databases and wraps statements and
 * transactions so that each failing call throws. Errors go through failOn or exec, which add the
 * file name and SQLite's message and throw DamagedDatabase for the not-a-database and corrupt
 * codes, StoreError otherwise. The busy timeout is a process-wide atomic that is read when a
 * connection opens, so setBusyTimeout affects only connections opened afterwards. A Statement owns
 * its prepared handle and finalizes it when destroyed. A Transaction begins in its constructor and
 * rolls back in its destructor unless commit() succeeded.
 */
#include "data/sqlite_db.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "common/number_text.hpp"

namespace pendolia::sql {

namespace {

// Builds the message "file: what: SQLite's message" and throws. The & 0xff masks an extended code,
// which open turns on, down to its primary code, so every variant of SQLITE_CORRUPT counts as
// damage.
[[noreturn]] void failOn(sqlite3* db, const std::filesystem::path& file, const std::string& what)
{
    std::string message = file.string() + ": " + what;
    if (db) {
        message += ": " + std::string(sqlite3_errmsg(db));
        const int code = sqlite3_errcode(db) & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            throw DamagedDatabase(message);
    }
    throw StoreError(message);
}

// Milliseconds, kept atomic so that setBusyTimeout and a connection opening on another thread need
// no lock.
std::atomic<int> g_busyTimeoutMs{5000};

} // namespace

void setBusyTimeout(std::chrono::milliseconds timeout)
{
    // A negative duration is clamped to 0, which makes a statement fail at once on another
    // program's lock instead of waiting.
    g_busyTimeoutMs.store(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout.count())));
}

std::chrono::milliseconds busyTimeout()
{
    return std::chrono::milliseconds(g_busyTimeoutMs.load());
}

sqlite3* open(const std::filesystem::path& file, StoreAccess access)
{
    // SQLite's count of the memory it holds takes a lock on every allocation; nothing here reads
    // it. Set once, before SQLite starts (it refuses the setting afterwards, which changes nothing).
    static std::once_flag unCounted;
    std::call_once(unCounted, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    sqlite3* db = nullptr;
    // Each connection is used by one thread at a time: no locking inside SQLite needed. A
    // connection for writing takes URI names in ATTACH (for databases in memory); its own file
    // name is then read as a URI only if it begins with "file:", which a relative path could.
    const bool uris = access != StoreAccess::ReadOnly;
    std::string name = file.string();
    // Example: the relative path file:x.db becomes ./file:x.db, which SQLite then takes as a plain
    // file name, not as a URI.
    if (uris && name.rfind("file:", 0) == 0)
        name = "./" + name;
    const int flags = (access == StoreAccess::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX | (uris ? SQLITE_OPEN_URI : 0);
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    // Even when the open fails, SQLite may hand back a handle that carries the error message; that
    // handle still has to be closed.
    if (rc != SQLITE_OK) {
        std::string message = file.string() + ": no se puede abrir la base de datos";
        if (db) {
            message += ": " + std::string(sqlite3_errmsg(db));
            sqlite3_close(db);
        }
        throw StoreError(message);
    }
    // Extended result codes are on, so failOn and exec mask them back to primary codes before
    // choosing an exception.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, g_busyTimeoutMs.load());
    // SQLite opens a file lazily, so only this first read shows whether the file can really be
    // read.
    if (access == StoreAccess::ReadOnly &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(db) & 0xff;
        if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN) {
            // A write-ahead-log database in a folder this user cannot write: its shared-memory
            // file cannot be made there, so the file is read as one that does not change (no
            // program of this user can change it).
            sqlite3_close(db);
            db = nullptr;
            // Builds a file: URI by percent-encoding every byte outside letters, digits and / . _
            // -, so that a ? # or % in the path is not read as URI syntax; for example, a b.db
            // becomes file:a%20b.db.
            std::string uri = "file:";
            static const char hex[] = "0123456789ABCDEF";
            for (unsigned char c : file.string()) {
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                    c == '.' || c == '_' || c == '-')
                    uri += static_cast<char>(c);
                else
                    uri += std::string{'%', hex[c >> 4], hex[c & 15]};
            }
            // immutable=1 tells SQLite to take no locks and to make no shared-memory file for this
            // connection.
            uri += "?immutable=1";
            if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK) {
                std::string message = file.string() + ": no se puede abrir la base de datos";
                if (db)
                    message += ": " + std::string(sqlite3_errmsg(db));
                // sqlite3_close on a null handle does nothing, so this line is harmless when the
                // open gave no handle back.
                sqlite3_close(db);
                throw StoreError(message);
            }
            sqlite3_extended_result_codes(db, 1);
        }
    }
    return db;
}

std::string inMemoryUri(const std::string& name)
{
    // Example: the name work gives file:/work?vfs=memdb. With the memdb VFS, a name that begins
    // with a slash is shared by every connection of this process that uses it.
    return "file:/" + name + "?vfs=memdb";
}

sqlite3* openInMemory(const std::string& name)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(inMemoryUri(name).c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = name + ": no se puede abrir la base de datos en memoria";
        if (db) {
            message += ": " + std::string(sqlite3_errmsg(db));
            sqlite3_close(db);
        }
        throw StoreError(message);
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

bool isReadOnly(sqlite3* db)
{
    // sqlite3_db_readonly returns -1 when there is no database named main, so that case counts as
    // not read-only.
    return sqlite3_db_readonly(db, "main") == 1;
}

void close(sqlite3* db)
{
    // A null handle is ignored. close_v2 waits until every statement on the connection is
    // finalized before it really closes.
    if (db)
        sqlite3_close_v2(db);
}

void exec(sqlite3* db, const std::string& sql, const std::filesystem::path& file)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Prefers the message that sqlite3_exec wrote, which is freed right after it is copied,
        // and falls back to the connection's last error.
        std::string message = file.string() + ": " + (error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        const int code = sqlite3_errcode(db) & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            throw DamagedDatabase(message);
        throw StoreError(message);
    }
}

// Doubles every embedded double quote and wraps the result in quotes; for example, the name a"b
// becomes "a""b".
std::string quoted(const std::string& identifier)
{
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

Statement::Statement(sqlite3* db, const std::string& sql, const std::filesystem::path& file) : db_(db), file_(file)
{
    // If prepare fails, the constructor throws and the destructor never runs for this object.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        failOn(db, file, "error de la base de datos");
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::fail(const std::string& what) const
{
    failOn(db_, file_, what);
}

void Statement::bind(int index, const std::optional<double>& value)
{
    // nullopt is bound as Null, so a missing number is stored as Null and not as 0.
    const int rc = value ? sqlite3_bind_double(stmt_, index, *value) : sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        fail("error de la base de datos");
}

void Statement::bind(int index, const std::optional<std::string>& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the optional may be destroyed before
    // step().
    const int rc = value ? sqlite3_bind_text(stmt_, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT)
                         : sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        fail("error de la base de datos");
}

void Statement::bindInt(int index, long long value)
{
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        fail("error de la base de datos");
}

void Statement::bindText(int index, std::string_view value)
{
    // SQLITE_STATIC makes no copy, which is why the header requires the bytes to outlive the next
    // reset().
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC) != SQLITE_OK)
        fail("error de la base de datos");
}

void Statement::bindTextOrNull(int index, std::string_view value)
{
    if (value.empty())
        bindNull(index);
    else
        bindText(index, value);
}

void Statement::bindNull(int index)
{
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        fail("error de la base de datos");
}

void Statement::bindPointer(int index, void* pointer, const char* type)
{
    // No destructor is passed, so SQLite never frees the pointer and the caller keeps ownership of
    // it.
    if (sqlite3_bind_pointer(stmt_, index, pointer, type, nullptr) != SQLITE_OK)
        fail("error de la base de datos");
}

bool Statement::step()
{
    // Any code other than ROW or DONE, such as a lock still held after the busy timeout or a
    // constraint failure, throws through fail.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail("error de la base de datos");
}

void Statement::reset()
{
    // sqlite3_reset keeps the bound parameters, so clear_bindings is what sets them all back to
    // Null; rewind skips that step.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::rewind()
{
    sqlite3_reset(stmt_);
}

std::optional<double> Statement::number(int column) const
{
    // Integers are widened to double. Null and blob values give nullopt.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    case SQLITE_TEXT: {
        // Only a text that is no number at all lands as text in a REAL column.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // An empty text gives nullopt rather than 0; any other text is left to numberValue.
        std::string text = p ? p : "";
        if (text.empty())
            return std::nullopt;
        return numberValue(text);
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string> Statement::text(int column) const
{
    // Null is kept apart from the empty text. The byte count is read after sqlite3_column_text, so
    // it measures that UTF-8 text and keeps any embedded zero bytes.
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

long long Statement::integer(int column) const
{
    // Null reads as 0, and SQLite converts a text to an integer by its own rules.
    return sqlite3_column_int64(stmt_, column);
}

Transaction::Transaction(sqlite3* db, const std::filesystem::path& file, Begin begin) : db_(db), file_(file)
{
    // IMMEDIATE takes the write lock now and waits up to the busy timeout for it; plain BEGIN
    // takes each lock only when a statement first needs it.
    exec(db_, begin == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN", file_);
}

Transaction::~Transaction()
{
    // The result of ROLLBACK is ignored because a destructor must not throw, and this one can run
    // during stack unwinding.
    if (open_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    // open_ is cleared only after COMMIT succeeds; if COMMIT throws, the destructor still rolls
    // the transaction back.
    exec(db_, "COMMIT", file_);
    open_ = false;
}

} // namespace pendolia::sql

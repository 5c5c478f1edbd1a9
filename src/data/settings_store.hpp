#pragma once
// The settings database Pendolia.db (SQLite): the conditions record and the extra settings.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "config/conditions.hpp"

struct sqlite3;

namespace pendolia {

// A failure of the settings or work database; the message says what failed and where.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a job opens the databases: read-only work (showing, listing, explaining) opens them for
// reading only and starts no write transaction, so it works in a read-only data folder and while
// another program holds a read.
enum class StoreAccess { ReadWrite, ReadOnly };

// What `SettingsStore::update` hands to its change: the record (nullopt when `categoria` has no
// row) and the extra settings, as stored at the start of the transaction.
struct StoredSettings {
    std::optional<Conditions> conditions;
    ExtraSettings extra;
};

class SettingsStore {
public:
    // Opens (and, when missing, creates with the full schema) the settings database; read-only
    // access opens an existing file for reading only and changes nothing in it.
    // Throws StoreError.
    explicit SettingsStore(const std::filesystem::path& file, StoreAccess access = StoreAccess::ReadWrite);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The conditions record, or nullopt when `categoria` has no row.
    std::optional<Conditions> loadConditions() const;
    // Writes every field (Null kept) in one transaction, creating the row when there is none.
    void saveConditions(const Conditions& conditions);

    ExtraSettings loadExtra() const;
    void saveExtra(const ExtraSettings& extra);
    // Writes the conditions record and/or the extra settings together in one transaction.
    void save(const std::optional<Conditions>& conditions, const std::optional<ExtraSettings>& extra);
    // Reads the settings, lets `change` alter them and writes back what it changed, all in one
    // immediate transaction: a change another program makes at the same moment is waited for
    // (within the busy timeout) and kept, never overwritten with older values. An exception from
    // `change` writes nothing.
    void update(const std::function<void(StoredSettings& settings)>& change);

    // Reads the `categoria` row of a Jet settings database (Pendolia.mdb) with libmdb.
    // nullopt when the table has no row; throws StoreError for a missing file or table.
    static std::optional<Conditions> importJet(const std::filesystem::path& mdbFile);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

} // namespace pendolia

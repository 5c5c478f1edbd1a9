#pragma once
// The settings database Pendolia.db (SQLite): the conditions record and the extra settings.
#include <filesystem>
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

class SettingsStore {
public:
    // Opens (and, when missing, creates with the full schema) the settings database.
    // Throws StoreError.
    explicit SettingsStore(const std::filesystem::path& file);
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

    // Reads the `categoria` row of a Jet settings database (Pendolia.mdb) with libmdb.
    // nullopt when the table has no row; throws StoreError for a missing file or table.
    static std::optional<Conditions> importJet(const std::filesystem::path& mdbFile);

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

} // namespace pendolia

#pragma once
// The program-wide state: which settings, work and race databases are open, and which season's
// race database is "current". Owned by whoever runs the program (the main window or pendolia-cli)
// and passed to the operations explicitly.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/date_time.hpp"
#include "common/paths.hpp"
#include "data/race_database.hpp"
#include "data/settings_store.hpp"
#include "data/work_store.hpp"

namespace pendolia {

// The data folder: the explicit option, else $PENDOLIA_DATA_DIR, else the per-user application
// data folder ($XDG_DATA_HOME/pendolia or ~/.local/share/pendolia).
std::filesystem::path resolveDataDir(const std::optional<std::filesystem::path>& option);

class Session {
public:
    // Opens (creating when missing) Pendolia.db and grupod.db in the data folder; when
    // Pendolia.db is missing and a Pendolia.mdb lies there, its `categoria` row is imported.
    // Read-only access opens existing files for reading only and grupod.db only when first
    // used (a missing Pendolia.db is still made, as on a first start).
    // Throws StoreError naming the file that could not be opened.
    explicit Session(std::filesystem::path dataDir, StoreAccess access = StoreAccess::ReadWrite);

    const std::filesystem::path& dataDir() const { return dataDir_; }
    SettingsStore& settings() { return *settings_; }
    WorkStore& work();

    // Set when a Pendolia.mdb found on the first start could not be imported (the program then
    // starts with an empty conditions record); the message names the file.
    std::optional<std::string> importProblem;
    // Set when grupod.db was no database and was set aside and made anew; says where it went.
    std::optional<std::string> workSetAside;

    // The program folder as the stored path texts join it (no trailing separator).
    std::string programFolderText() const;
    // Path texts go through the drive map of the extra settings.
    PathResolver resolver() const;
    // Opens a race database given by its path text (C:\Datos\pal07.mdb). Throws RaceDbError.
    std::unique_ptr<RaceDatabase> openRaceDatabase(const std::string& pathText) const;

    // "Today": the system date unless a fixed date was given (pendolia-cli --today).
    DateTime today() const;
    std::optional<DateTime> fixedToday;

private:
    std::filesystem::path dataDir_;
    StoreAccess access_ = StoreAccess::ReadWrite;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<WorkStore> work_;
};

} // namespace pendolia

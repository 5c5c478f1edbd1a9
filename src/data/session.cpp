#include "data/session.hpp"

#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

#include "common/output_destination.hpp"

namespace pendolia {

namespace {

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

std::filesystem::path resolveDataDir(const std::optional<std::filesystem::path>& option)
{
    if (option && !option->empty())
        return *option;
    if (auto dir = environment("PENDOLIA_DATA_DIR"))
        return *dir;
    // XDG: only an absolute $XDG_DATA_HOME counts.
    if (auto xdg = environment("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
        return std::filesystem::path(*xdg) / "pendolia";
    if (auto home = environment("HOME"))
        return std::filesystem::path(*home) / ".local" / "share" / "pendolia";
    return std::filesystem::current_path() / "pendolia";
}

Session::Session(std::filesystem::path dataDir, StoreAccess access) : dataDir_(std::move(dataDir)), access_(access)
{
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec)
        throw StoreError(dataDir_.string() + ": no se puede crear la carpeta de datos: " + ec.message());

    const auto settingsFile = dataDir_ / "Pendolia.db";
    const auto jetSettings = dataDir_ / "Pendolia.mdb";
    if (!std::filesystem::exists(settingsFile, ec) && std::filesystem::exists(jetSettings, ec)) {
        // The first start beside an old settings database takes its conditions record. The new
        // file is filled under another name and renamed, so an interrupted start retries.
        try {
            auto imported = SettingsStore::importJet(jetSettings);
            const auto fresh = dataDir_ / "Pendolia.db.nuevo";
            std::filesystem::remove(fresh, ec);
            {
                SettingsStore store(fresh);
                if (imported)
                    store.saveConditions(*imported);
            }
            std::filesystem::rename(fresh, settingsFile, ec);
            if (ec)
                throw StoreError(settingsFile.string() + ": " + ec.message());
        } catch (const StoreError& e) {
            // A damaged old database must not keep the program from starting: it starts with empty
            // conditions and says why.
            importProblem = e.what();
        }
    }
    const bool exists = std::filesystem::exists(settingsFile, ec);
    settings_ = std::make_unique<SettingsStore>(settingsFile, exists ? access_ : StoreAccess::ReadWrite);
    if (access_ == StoreAccess::ReadOnly)
        return;
    // The work database is made (or set aside and made anew) now; one that cannot be opened for
    // writing stops only the jobs that use it, with its error then.
    try {
        work();
    } catch (const StoreError&) {
    }

    // The diskette drive "A:" is the default destination of every text file. Unless the operator
    // mapped it elsewhere, its stand-in folder is made here so that a fresh install can write there.
    if (!settings_->loadExtra().unidades.count('A'))
        std::filesystem::create_directories(resolver().driveFolder('A'), ec);
    // The race-data folders given with a drive letter (the category D folder
    // "C:\Archivos de Programa\Zurita\Datos\" by default) get every level they need, so that a
    // fresh install shows where the race databases go. A folder that cannot be made is reported
    // when a database is read from it.
    try {
        std::vector<std::string> folders{settings_->loadExtra().rutad};
        if (auto conditions = settings_->loadConditions(); conditions && conditions->ruta)
            folders.push_back(*conditions->ruta);
        const PathResolver paths = resolver();
        for (const std::string& folder : folders) {
            try {
                if (isDrivePath(folder) && !isDriveOnly(folder))
                    makeOutputFolder(paths, folder);
            } catch (const FileWriteError&) {
                // A drive without medium now may have one later.
            }
        }
    } catch (const std::exception&) {
        // Reading or making the folders must not keep the program from starting.
    }
}

WorkStore& Session::work()
{
    if (!work_) {
        work_ = std::make_unique<WorkStore>(dataDir_ / "grupod.db", access_);
        if (const auto& aside = work_->setAside())
            workSetAside = std::filesystem::absolute(work_->file()).lexically_normal().string() +
                           " no era una base de datos válida: se ha apartado como " +
                           std::filesystem::absolute(*aside).lexically_normal().string() + " y se ha hecho una nueva";
    }
    return *work_;
}

std::string Session::programFolderText() const
{
    std::string text = dataDir_.string();
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

PathResolver Session::resolver() const
{
    return PathResolver(dataDir_, settings_->loadExtra().unidades);
}

std::unique_ptr<RaceDatabase> Session::openRaceDatabase(const std::string& pathText) const
{
    return RaceDatabase::open(resolver().resolve(pathText), pathText);
}

DateTime Session::today() const
{
    if (fixedToday)
        return fixedToday->dateOnly();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
}

} // namespace pendolia

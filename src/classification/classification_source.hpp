#pragma once
// Loading a race's classification from the race databases: which database holds the race, and
// what is read from it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "classification/classification.hpp"
#include "data/build_record.hpp"
#include "data/race_database.hpp"

namespace pendolia {

class Session;

// A classification as the window holds it while open: the rows read from the database that
// holds the race (the printout reads them again) and what the window shows.
struct OpenedClassification {
    std::string code;
    std::string database; // path text of the database that holds the race; empty when none does
    RaceSource source;
    ClassificationForm form;
};

// Reads the race's `concurso` row and, when the race is there, its `coldeta` rows (only those of
// the race are kept), the members and the clubs. Throws RaceDbError.
RaceSource readRaceSource(RaceDatabase& db, const std::string& code);

// The same for several races of one database in one pass over its prize lists: each race of
// `codes` that the database holds, by its code as given. The first code is the one wanted: when
// the database does not hold it, nothing more is read and the result is empty.
std::map<std::string, RaceSource> readRaceSources(RaceDatabase& db, const std::vector<std::string>& codes);

using RaceDbOpener = std::function<std::unique_ptr<RaceDatabase>(const std::string& pathText)>;
// The rows of a race from the database of a path text (a RaceSource without `race` when the
// database does not hold it). Throws RaceDbError.
using RaceSourceReader = std::function<RaceSource(const std::string& pathText, const std::string& code)>;

// Whether a race database changed since it was read: its size and the time of its last change.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file of a path text; nullopt when it cannot be had (nothing is kept then).
using FileStampOf = std::function<std::optional<FileStamp>(const std::string& pathText)>;
// The stamp of a file on disk.
std::optional<FileStamp> fileStamp(const std::filesystem::path& file);

// Races read from race databases, kept while each file stays as it was read: opening several
// races of a season scans its prize lists once. A scan keeps the race asked for and the races
// named with it (those of the history on screen, which the operator may open next); another
// scan of the same file replaces what was kept of it, so what is held stays one history's races.
class RaceSourceCache {
public:
    RaceSourceCache(RaceDbOpener open, FileStampOf stampOf);

    // The rows of race `code` in the database `pathText`: the kept ones while its file is
    // unchanged, else one scan that also keeps the races `alsoRead`. Throws RaceDbError.
    RaceSource read(const std::string& pathText, const std::string& code, const std::vector<std::string>& alsoRead);

private:
    struct Kept {
        FileStamp stamp;
        std::map<std::string, RaceSource> races; // socios and clubs are kept once, below
        std::vector<SocioRow> socios;
        std::vector<ClubRow> clubs;
    };
    RaceDbOpener open_;
    FileStampOf stampOf_;
    std::mutex mutex_;
    std::map<std::string, Kept> files_; // by path text
};

// Looks the race up in each database in turn and loads the classification from the first that
// holds it (`read` gives its rows from each database; the overload with an opener reads them
// with readRaceSource). A race in none of them gives an empty form with a message naming the databases and
// both outputs disabled. A database that cannot be read is passed over while another one holds
// the race; when none does, RaceDbError says what failed.
OpenedClassification openClassification(const std::string& code, const std::vector<std::string>& databases,
                                        const RaceSourceReader& read, const std::string& federacion, char decimalSign);
OpenedClassification openClassification(const std::string& code, const std::vector<std::string>& databases,
                                        const RaceDbOpener& open, const std::string& federacion,
                                        char decimalSign);

// The same with the session's databases, drive map and federation name.
OpenedClassification openClassification(Session& session, const std::string& code,
                                        const std::vector<std::string>& databases, char decimalSign);
// The same through `cache`, which keeps the races `alsoRead` from the same scan.
OpenedClassification openClassification(Session& session, RaceSourceCache& cache, const std::string& code,
                                        const std::vector<std::string>& databases,
                                        const std::vector<std::string>& alsoRead, char decimalSign);
// A cache that opens the session's race databases and stamps the files they name.
std::unique_ptr<RaceSourceCache> sessionRaceSourceCache(Session& session);

// Where a race picked in a pigeon's history is looked up: the second season's race database of
// the build that wrote the work tables, then the first season's; none without a build.
std::vector<std::string> historyClassificationDatabases(const std::optional<BuildRecord>& build);

// A classification asked for on the command line: the race, the season whose database is
// searched first, the other season, and the Grupo D category (D reads the category D folder).
struct ClassificationRequest {
    std::string race;
    std::string season;
    std::optional<std::string> otherSeason;
    std::optional<std::string> category;
};

// The databases of a request: those of the `ruta` folder (the program folder when `ruta` is Null
// or empty), or with category D those of the `rutad` folder.
std::vector<std::string> requestDatabases(Session& session, const ClassificationRequest& request);

// Where the command line looks: season's database, then the other season's, in a folder text
// (`ruta` as resolved by raceFolderText, or the category D folder). A season whose code is empty
// names no database.
std::vector<std::string> seasonClassificationDatabases(const std::string& folderText, const std::string& season,
                                                       const std::optional<std::string>& otherSeason);

} // namespace pendolia

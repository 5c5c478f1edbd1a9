#pragma once
// Loading a race's classification from the race databases: which database holds the race, and
// what is read from it.
#include <functional>
#include <memory>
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

using RaceDbOpener = std::function<std::unique_ptr<RaceDatabase>(const std::string& pathText)>;

// Looks the race up in each database in turn and loads the classification from the first that
// holds it. A race in none of them gives an empty form with a message naming the databases and
// both outputs disabled. A database that cannot be read is passed over while another one holds
// the race; when none does, RaceDbError says what failed.
OpenedClassification openClassification(const std::string& code, const std::vector<std::string>& databases,
                                        const RaceDbOpener& open, const std::string& federacion,
                                        char decimalSign);

// The same with the session's databases, drive map and federation name.
OpenedClassification openClassification(Session& session, const std::string& code,
                                        const std::vector<std::string>& databases, char decimalSign);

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

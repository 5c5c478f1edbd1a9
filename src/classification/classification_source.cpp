/*
 * Reads races and their result rows from race databases and decides which database holds a race.
 * readRaces finds each code among the concurso rows and scans coldeta once, giving each matching
 * row to every code with the same trimmed form. It then reads members and clubs once.
 * readRaceSource and readRaceSources wrap it for one or several codes. RaceSourceCache keeps a
 * scan's races per path, under a mutex, while the file stamp stays the same. openClassification
 * tries the databases in order, builds the form from the first that holds the race, and otherwise
 * reports where it looked and what failed.
 */
#include "classification/classification_source.hpp"

#include <algorithm>

#include "common/paths.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "data/session.hpp"

namespace pendolia {

namespace {

// The race of `code` among the `concurso` rows: the exact code, else the first whose trimmed
// code is the trimmed code (a code stored with blanks around it is still the same race).
std::optional<ConcursoRow> findRace(const std::vector<ConcursoRow>& races, const std::string& code)
{
    // An exact match returns at once, even when a trimmed match came earlier. With rows " 12" then
    // "12" and code "12", the second row is returned.
    const std::string trimmedCode = trimBlanks(code);
    const ConcursoRow* trimmedMatch = nullptr;
    for (const auto& race : races) {
        // Rows with a Null code never match.
        if (race.cocodigo.isNull())
            continue;
        const std::string cocodigo = race.cocodigo.text();
        if (cocodigo == code)
            return race;
        if (!trimmedMatch && trimBlanks(cocodigo) == trimmedCode)
            trimmedMatch = &race;
    }
    if (trimmedMatch)
        return *trimmedMatch;
    return std::nullopt;
}

// The races of `codes` the database holds, with their result rows, from one pass over `coldeta`;
// empty when it does not hold the first. Members and clubs are read once, into `socios` and `clubs`.
std::map<std::string, RaceSource> readRaces(RaceDatabase& db, const std::vector<std::string>& codes,
                                            std::vector<SocioRow>& socios, std::vector<ClubRow>& clubs)
{
    std::map<std::string, RaceSource> found;
    if (codes.empty())
        return found;
    const std::vector<ConcursoRow> races = db.concurso({"cocodigo"});
    // Result rows by trimmed race code: the races whose rows each code gets.
    std::map<std::string, std::vector<std::string>, std::less<>> wanted;
    // A repeated code is skipped, so each code is looked up once.
    for (const auto& code : codes) {
        if (found.count(code))
            continue;
        std::optional<ConcursoRow> race = findRace(races, code);
        if (!race) {
            // found is still empty only when the first code is missing. In that case neither
            // coldeta nor the members and clubs are read. A later missing code is just skipped.
            if (found.empty())
                return found; // the race asked for is not here: nothing more is read
            continue;
        }
        found[code].race = std::move(race);
        // Codes differing only in blanks, such as "12" and " 12", share one trimmed key and both
        // receive the same rows.
        wanted[trimBlanks(code)].push_back(code);
    }

    // The stage text is built only when progress is wanted; otherwise an empty stage is reported.
    const std::string stage = progressWanted() ? "Leyendo " + db.shownPath() : std::string();
    reportProgress(stage);
    // The bar follows the rows looked at, of the rows the table holds: a race keeps few of them.
    RaceDatabase::scanColdetaTogether(
        {{&db, ColdetaFields::Classification, {"codigo"},
          [&](const ColdetaRow& row) { return !row.codigo.isNull() && wanted.count(trimBlanks(row.codigo.text())) > 0; },
          [&](ColdetaRow&& row) {
              // The lookup cannot miss, because the filter accepts only rows whose trimmed code is
              // in wanted. Every owner but the first gets a copy, and the first gets the moved row
              // last, after the copies are made.
              const auto& owners = wanted.find(trimBlanks(row.codigo.text()))->second;
              for (std::size_t i = 1; i < owners.size(); ++i)
                  found[owners[i]].rows.push_back(row);
              found[owners[0]].rows.push_back(std::move(row));
          },
          {"codigo"}, [&stage](std::uint64_t looked, std::uint64_t rows) { reportProgress(stage, looked, rows); }}});
    // Members and clubs are read only after a scan, that is, only when the first race was found.
    socios = db.socios({"slicencia"});
    clubs = db.clubs({"ccodigo"});
    return found;
}

} // namespace

RaceSource readRaceSource(RaceDatabase& db, const std::string& code)
{
    std::vector<SocioRow> socios;
    std::vector<ClubRow> clubs;
    std::map<std::string, RaceSource> found = readRaces(db, {code}, socios, clubs);
    // The default RaceSource has no race, which callers treat as "not held here".
    if (found.empty())
        return {};
    RaceSource source = std::move(found.begin()->second);
    source.socios = std::move(socios);
    source.clubs = std::move(clubs);
    return source;
}

std::map<std::string, RaceSource> readRaceSources(RaceDatabase& db, const std::vector<std::string>& codes)
{
    std::vector<SocioRow> socios;
    std::vector<ClubRow> clubs;
    std::map<std::string, RaceSource> found = readRaces(db, codes, socios, clubs);
    for (auto& [code, source] : found) {
        // Each race gets its own copy of the members and clubs.
        source.socios = socios;
        source.clubs = clubs;
    }
    return found;
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& file)
{
    std::error_code ec;
    FileStamp stamp;
    // Either filesystem error gives nullopt, so the file is not cached.
    stamp.size = std::filesystem::file_size(file, ec);
    if (ec)
        return std::nullopt;
    stamp.changed = std::filesystem::last_write_time(file, ec);
    if (ec)
        return std::nullopt;
    return stamp;
}

RaceSourceCache::RaceSourceCache(RaceDbOpener open, FileStampOf stampOf)
    : open_(std::move(open)), stampOf_(std::move(stampOf))
{
}

RaceSource RaceSourceCache::read(const std::string& pathText, const std::string& code,
                                 const std::vector<std::string>& alsoRead)
{
    // The lock is held for the whole read, including opening and scanning, so concurrent calls on
    // one cache wait for each other.
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::optional<FileStamp> stamp = stampOf_(pathText);
    auto kept = files_.find(pathText);
    // Kept data is dropped when no stamp can be had or the stamp differs.
    if (kept != files_.end() && (!stamp || kept->second.stamp != *stamp)) {
        files_.erase(kept); // the file changed: nothing read from it before holds
        kept = files_.end();
    }
    // The result is built from copies, so the kept races, members and clubs stay whole for later
    // calls.
    auto copyOut = [](const Kept& k, const RaceSource& race) {
        RaceSource source;
        source.race = race.race;
        source.rows = race.rows;
        source.socios = k.socios;
        source.clubs = k.clubs;
        return source;
    };
    if (kept != files_.end()) {
        // Only a code that was stored as a key hits. The same race asked with different blanks is
        // a miss and causes a new scan.
        if (auto race = kept->second.races.find(code); race != kept->second.races.end())
            return copyOut(kept->second, race->second);
    }

    // The asked code goes first, because readRaces stops reading when the first code is absent.
    std::vector<std::string> codes{code};
    codes.insert(codes.end(), alsoRead.begin(), alsoRead.end());
    Kept read;
    const std::unique_ptr<RaceDatabase> db = open_(pathText);
    read.races = readRaces(*db, codes, read.socios, read.clubs);
    const auto race = read.races.find(code);
    if (race == read.races.end())
        return {}; // not in this database; what was kept of it stays
    RaceSource source = copyOut(read, race->second);
    // Without a stamp nothing is stored, so every read of that path scans again. Storing replaces
    // the whole entry for the path.
    if (stamp) {
        read.stamp = *stamp;
        files_[pathText] = std::move(read);
    }
    return source;
}

OpenedClassification openClassification(const std::string& code, const std::vector<std::string>& databases,
                                        const RaceDbOpener& open, const std::string& federacion,
                                        char decimalSign)
{
    // Each database is opened anew and read with readRaceSource; nothing is cached.
    return openClassification(
        code, databases,
        [&open](const std::string& pathText, const std::string& race) {
            const std::unique_ptr<RaceDatabase> db = open(pathText);
            return readRaceSource(*db, race);
        },
        federacion, decimalSign);
}

OpenedClassification openClassification(const std::string& code, const std::vector<std::string>& databases,
                                        const RaceSourceReader& read, const std::string& federacion, char decimalSign)
{
    OpenedClassification opened;
    opened.code = code;
    std::vector<std::string> failures;
    // The first database in the list that holds the race wins.
    for (const auto& pathText : databases) {
        RaceSource source;
        try {
            // Only RaceDbError is caught; any other exception leaves the loop.
            source = read(pathText, code);
        } catch (const RaceDbError& e) {
            // Another database may still hold the race: remember why this one could not say.
            failures.push_back(e.what());
            continue;
        }
        if (!source.race)
            continue;
        opened.database = pathText;
        opened.source = std::move(source);
        opened.form = buildClassification(code, opened.source, federacion, decimalSign);
        return opened;
    }

    std::string where;
    for (std::size_t i = 0; i < databases.size(); ++i)
        where += (i == 0 ? " en " : " ni en ") + databases[i];
    std::string message = "No se encuentra el Concurso " + code + where;
    // The message is thrown only when no database held the race and at least one could not be
    // read.
    if (!failures.empty()) {
        for (const auto& f : failures)
            message += "\n" + f;
        throw RaceDbError(message);
    }
    // The form is built from an empty source, and the message explains why.
    opened.form = buildClassification(code, opened.source, federacion, decimalSign);
    opened.form.message = message;
    return opened;
}

OpenedClassification openClassification(Session& session, const std::string& code,
                                        const std::vector<std::string>& databases, char decimalSign)
{
    const std::string federacion = session.settings().loadExtra().federacion;
    return openClassification(
        code, databases, [&](const std::string& pathText) { return session.openRaceDatabase(pathText); },
        federacion, decimalSign);
}

OpenedClassification openClassification(Session& session, RaceSourceCache& cache, const std::string& code,
                                        const std::vector<std::string>& databases,
                                        const std::vector<std::string>& alsoRead, char decimalSign)
{
    const std::string federacion = session.settings().loadExtra().federacion;
    return openClassification(
        code, databases,
        [&](const std::string& pathText, const std::string& race) { return cache.read(pathText, race, alsoRead); },
        federacion, decimalSign);
}

std::unique_ptr<RaceSourceCache> sessionRaceSourceCache(Session& session)
{
    // Both functions capture the session by reference, so the cache must not outlive it.
    return std::make_unique<RaceSourceCache>(
        [&session](const std::string& pathText) { return session.openRaceDatabase(pathText); },
        [&session](const std::string& pathText) { return fileStamp(session.resolver().resolve(pathText)); });
}

std::vector<std::string> historyClassificationDatabases(const std::optional<BuildRecord>& build)
{
    std::vector<std::string> databases;
    if (!build)
        return databases;
    databases.push_back(build->file2);
    // file2 is searched first. file1 is added only when present and different from file2.
    if (build->file1 && *build->file1 != build->file2)
        databases.push_back(*build->file1);
    return databases;
}

std::vector<std::string> seasonClassificationDatabases(const std::string& folderText, const std::string& season,
                                                       const std::optional<std::string>& otherSeason)
{
    std::vector<std::string> databases;
    auto add = [&](const std::string& seasonText) {
        std::string code = seasonCode(seasonText);
        // A season with an empty code adds nothing. A path already listed, for example when both
        // seasons name the same database, is not added twice.
        if (code.empty())
            return;
        std::string path = raceDatabasePath(folderText, code);
        if (std::find(databases.begin(), databases.end(), path) == databases.end())
            databases.push_back(path);
    };
    add(season);
    if (otherSeason)
        add(*otherSeason);
    return databases;
}

} // namespace pendolia

namespace pendolia {

std::vector<std::string> requestDatabases(Session& session, const ClassificationRequest& request)
{
    std::string folder;
    // The category is compared in upper case, so "d" also selects the rutad folder.
    if (request.category && upperText(*request.category) == "D") {
        folder = session.settings().loadExtra().rutad;
    } else {
        std::optional<std::string> ruta;
        if (auto conditions = session.settings().loadConditions())
            ruta = conditions->ruta;
        // ruta stays nullopt when no conditions can be loaded, leaving raceFolderText to choose
        // the folder.
        folder = raceFolderText(ruta, session.programFolderText());
    }
    return seasonClassificationDatabases(session.resolver().folderText(folder), request.season, request.otherSeason);
}

} // namespace pendolia

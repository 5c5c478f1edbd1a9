#include "classification/classification_source.hpp"

#include <algorithm>

#include "common/paths.hpp"
#include "common/patterns.hpp"
#include "data/session.hpp"

namespace pendolia {

RaceSource readRaceSource(RaceDatabase& db, const std::string& code)
{
    RaceSource source;
    const std::string trimmedCode = trimBlanks(code);
    // The race by its exact code; a code stored with blanks around it is still the same race.
    std::optional<ConcursoRow> trimmedMatch;
    for (auto& race : db.concurso({"cocodigo"})) {
        const std::string cocodigo = race.cocodigo.text();
        if (race.cocodigo.isNull())
            continue;
        if (cocodigo == code) {
            source.race = std::move(race);
            break;
        }
        if (!trimmedMatch && trimBlanks(cocodigo) == trimmedCode)
            trimmedMatch = std::move(race);
    }
    if (!source.race)
        source.race = std::move(trimmedMatch);
    if (!source.race)
        return source;

    db.scanColdeta(
        ColdetaFields::Classification, {"codigo"},
        [&](const ColdetaRow& row) { return !row.codigo.isNull() && trimBlanks(row.codigo.text()) == trimmedCode; },
        [&](ColdetaRow&& row) { source.rows.push_back(std::move(row)); });
    source.socios = db.socios({"slicencia"});
    source.clubs = db.clubs({"ccodigo"});
    return source;
}

OpenedClassification openClassification(const std::string& code, const std::vector<std::string>& databases,
                                        const RaceDbOpener& open, const std::string& federacion,
                                        char decimalSign)
{
    OpenedClassification opened;
    opened.code = code;
    std::vector<std::string> failures;
    for (const auto& pathText : databases) {
        std::unique_ptr<RaceDatabase> db;
        RaceSource source;
        try {
            db = open(pathText);
            source = readRaceSource(*db, code);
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
    if (!failures.empty()) {
        for (const auto& f : failures)
            message += "\n" + f;
        throw RaceDbError(message);
    }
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

std::vector<std::string> historyClassificationDatabases(const std::optional<BuildRecord>& build)
{
    std::vector<std::string> databases;
    if (!build)
        return databases;
    databases.push_back(build->file2);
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
    if (request.category && upperText(*request.category) == "D") {
        folder = session.settings().loadExtra().rutad;
    } else {
        std::optional<std::string> ruta;
        if (auto conditions = session.settings().loadConditions())
            ruta = conditions->ruta;
        folder = raceFolderText(ruta, session.programFolderText());
    }
    return seasonClassificationDatabases(session.resolver().folderText(folder), request.season, request.otherSeason);
}

} // namespace pendolia

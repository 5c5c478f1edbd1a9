/*
 * Turns a classification request into an opened race. The race code is trimmed in place, the
 * request's season is turned into the databases to search, and the race is opened with a decimal
 * sign the caller chooses. Output commands also refuse a race whose form has outputs disabled, and
 * give the form's message or a default reason.
 */
#include "cli/classification_request.hpp"

#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia::cli {

OpenedClassification openRequestedRace(Session& session, ClassificationRequest& request, char decimalSign)
{
    // Trimmed in the caller's request itself, so later uses of request.race, such as the error
    // text of openRaceForOutput, show the same trimmed code.
    request.race = trimBlanks(request.race);
    const auto databases = requestDatabases(session, request);
    if (databases.empty())
        throw UsageError("--season " + request.season + " no nombra ninguna base de datos de concursos (se espera un año como 2007)");
    return openClassification(session, request.race, databases, decimalSign);
}

OpenedClassification openRaceForOutput(Session& session, ClassificationRequest& request, const std::string& verb)
{
    // Outputs hold what the window shows, in the decimal sign of the locale.
    OpenedClassification opened = openRequestedRace(session, request, decimalSign());
    if (!opened.form.outputsEnabled)
        throw CliError("nada que " + verb + " del concurso " + request.race +
                       (opened.form.message ? ": " + trimBlanks(*opened.form.message) : ": no tiene filas de resultados"));
    return opened;
}

} // namespace pendolia::cli

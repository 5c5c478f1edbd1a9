#pragma once
// The race a classification command names: trimmed code, the databases to look in, the opened race.
#include <string>

#include "classification/classification_source.hpp"
#include "cli/cli.hpp"

namespace pendolia::cli {

// Opens the race of `request` (its code trimmed in place) in the databases it names, with the
// decimal sign given. A season that names no database is a usage error.
OpenedClassification openRequestedRace(Session& session, ClassificationRequest& request, char decimalSign);

// As above for an output command ("print", "write"): a race whose outputs the window would
// disable is an error saying why.
OpenedClassification openRaceForOutput(Session& session, ClassificationRequest& request, const std::string& verb);

} // namespace pendolia::cli

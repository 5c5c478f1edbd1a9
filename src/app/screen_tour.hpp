#pragma once
// A debug mode of the program (pendolia --capturas DIR): opens every window in turn on the data
// folder's federation, drives it to the states worth looking at and saves a PNG of each, then
// ends. Messages are written to the standard error instead of being shown.
#include <QString>

namespace pendolia {
class Session;
}

namespace pendolia::app {

// Returns the exit status (0 when every picture was written).
int runScreenTour(Session& session, const QString& folder);

} // namespace pendolia::app

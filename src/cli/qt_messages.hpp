#pragma once
// Qt's own messages in pendolia-cli. Qt warns on stderr about things that are no concern of the
// operator (no XDG_RUNTIME_DIR, fonts, the display-less platform), and a script that runs the
// tool takes any stderr text as a problem. Only critical and fatal messages reach `err`, as
// "pendolia-cli: <message>"; with PENDOLIA_QT_MESSAGES=1 in the environment every message does
// (to find out what Qt is saying).
#include <iosfwd>

namespace pendolia::cli {

// Installs the filter for the whole process; `err` must outlive every Qt call.
void installQtMessageFilter(std::ostream& err);

} // namespace pendolia::cli

#pragma once
// The columns of the windows' lists, with what each holds: the headings are the lists' own (and
// the --json keys of pendolia-cli); the kinds decide how a column sorts on screen and which cell
// type it gets in a spreadsheet.
#include <vector>

#include "common/table_export.hpp"

namespace pendolia {

// Ranking of Grupo D (with "Club") or Grupo C (without).
std::vector<ExportColumn> rankingColumns(bool withClub);
// History of a pigeon: Grupo D (with "Q") or Grupo C (without).
std::vector<ExportColumn> historyColumns(bool withQ);
// The classification list of a race.
std::vector<ExportColumn> classificationColumns();

} // namespace pendolia

#pragma once
// The JSON description of a race database, as `pendolia-cli make-race-db` reads it and the demo
// writes it:
//     {"concurso": [row...], "coldeta": [row...], "socios": [row...], "club": [row...]}
// Each row is an object keyed by field name (cocodigo, cofecha, ...); dates are "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS", numbers are JSON numbers, Null is null. A field left out of a row is
// Null; a table left out of the description is not written at all.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo/jet_writer.hpp"

namespace pendolia {

// A description that cannot be used; the message names the table, the row (counted from 1) and
// the key at fault.
class RaceJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The four race tables with their columns, in the order they are written (no rows).
const std::vector<JetTable>& raceTableLayouts();
// The layout of one table by name, or nullptr.
const JetTable* raceTableLayout(const std::string& name);

// Description -> tables: the tables present in the description, in the order of
// raceTableLayouts(), each row with one value per column. Throws RaceJsonError.
std::vector<JetTable> raceTablesFromJson(const nlohmann::json& description);
std::vector<JetTable> raceTablesFromJsonText(std::string_view text);

// Tables (with the layouts above) -> description, keys in column order.
nlohmann::ordered_json raceTablesToJson(const std::vector<JetTable>& tables);

// Writes the description to a file, one row per line (readable and kind to line-based tools).
// The file appears whole or not at all. Throws RaceJsonError naming the file.
void writeRaceDescriptionFile(const std::vector<JetTable>& tables, const std::filesystem::path& file);

// Reads the description file and writes the race database; returns each table written with its
// number of rows. On any error (RaceJsonError, JetWriteError) no database file is left behind and
// an earlier file of that name is untouched.
std::vector<std::pair<std::string, std::size_t>> makeRaceDatabase(const std::filesystem::path& description, const std::filesystem::path& database,
                      JetVersion version);

} // namespace pendolia

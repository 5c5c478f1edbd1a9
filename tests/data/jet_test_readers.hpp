#pragma once
// Two independent ways to read back a Jet file in the tests: libmdb's own row and page routines,
// and mdbtools' mdb-export program.
#include <filesystem>
#include <string>
#include <vector>

#include "demo/jet_writer.hpp"

namespace pendolia::test {

struct LibmdbTable {
    std::vector<std::string> columns;
    std::vector<int> types;             // libmdb column type codes
    std::vector<std::vector<JetValue>> rows; // Null kept apart from the empty text
    int usageMapType = -1;              // first byte of the table's usage map
};

// Reads a table with libmdb (catalogue, table definition, usage map, rows). Throws
// std::runtime_error when libmdb cannot open the file or find the table.
LibmdbTable readWithLibmdb(const std::filesystem::path& file, const std::string& table);

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs a program found on PATH with the arguments (no shell).
ProgramResult runProgram(const std::vector<std::string>& args);

// mdb-export of a table without header line, Null as NULL, date/times as "YYYY-MM-DD HH:MM:SS"
// (a date without time of day is shown without " 00:00:00"), one string per line.
std::vector<std::string> mdbExportLines(const std::filesystem::path& file, const std::string& table);

// The line mdb-export gives for the values (texts quoted with doubled quotes, doubles as %.16g,
// a zero-length text as NULL, as mdb-export shows it).
std::string mdbExportLine(const std::vector<JetColumn>& columns, const std::vector<JetValue>& values);

} // namespace pendolia::test

#pragma once
// A list as the windows show it, taken to a spreadsheet: a CSV text for Spanish spreadsheets
// (UTF-8 with byte-order mark, ";" between cells, CR LF) and an .xlsx workbook whose number,
// date and time columns hold typed cells. The same writers serve the windows' "Exportar" and the
// command line's --csv / --xlsx.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.hpp"

namespace pendolia {

// What a column of a list holds; it decides how the column sorts and which cell type it gets
// in a workbook.
enum class CellKind { Text, Number, Date, Time };

struct ExportColumn {
    std::string heading;
    CellKind kind = CellKind::Text;
};

struct ExportTable {
    std::string title;                          // the sheet name of a workbook
    std::vector<ExportColumn> columns;
    std::vector<std::vector<std::string>> rows; // the texts shown, UTF-8
    char decimalSign = '.';                     // the sign the texts were written with
};

// The number a list cell shows: optional blanks around, an optional sign, digits and at most one
// decimal sign (`decimalSign`, or "." when the texts carry it). nullopt for anything else,
// empty or blank included.
std::optional<double> cellNumber(std::string_view text, char decimalSign);

// A date a list cell shows: "DD/MM/YYYY" or "DD/MM/YY" (00..29 are 20xx, 30..99 are 19xx), with
// an optional " HH:MM:SS"; nullopt for anything else or an impossible date.
std::optional<DateTime> cellDate(std::string_view text);

// A clock time a list cell shows, "HH:MM:SS" or "HH:MM", as seconds since midnight.
std::optional<int> cellTime(std::string_view text);

// The CSV text: byte-order mark, the headings, then one line per row; a cell that holds ";",
// a quote, a line break or leading/trailing blanks is quoted, quotes doubled. Cells are written
// as shown, so a spreadsheet set to the same locale reads numbers as numbers.
std::string csvText(const ExportTable& table);

// Checked writes (temporary file beside the target, renamed into place); FileWriteError names
// the path on failure and an earlier file is left as it was.
void writeCsvFile(const ExportTable& table, const std::filesystem::path& path);
void writeXlsxFile(const ExportTable& table, const std::filesystem::path& path);

} // namespace pendolia

#pragma once
// Writes new Jet database files (.mdb) holding plain user tables: Jet 4 (4096-byte pages, UCS-2
// text) or Jet 3 (Access 97: 2048-byte pages, Windows-1252 text). Enough of the system catalogue
// is written for any Jet reader (libmdb, mdb-tables, mdb-export, mdb-schema) to find and read the
// tables. No indexes, memo fields, relationships or queries. Used by the demo federation and by
// the tests, which need race databases like the ones the race-management program writes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "common/date_time.hpp"

namespace pendolia {

class CheckedFile;

enum class JetVersion { Jet3, Jet4 };

enum class JetType {
    Text,        // up to 255 characters
    LongInteger, // 32-bit
    Integer,     // 16-bit
    Double,
    DateTime,
};

struct JetColumn {
    std::string name;
    JetType type = JetType::Text;
    int length = 50; // Text only: the most characters a value may hold, 1..255
};

// One cell to write: Null, a text (UTF-8), a number or a date/time. A number written to an
// integer column must be a whole number within the column's range.
using JetValue = std::variant<std::monostate, std::string, double, DateTime>;

struct JetTable {
    std::string name;
    std::vector<JetColumn> columns;
    std::vector<std::vector<JetValue>> rows;
};

// Any failure while writing: a bad table or column definition, a value that does not fit its
// column (the message names table, row and column), or a file error (the message names the path).
class JetWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes a new database table by table, page by page as the pages fill, into the temporary file
// of a checked write (common/checked_write.hpp: CheckedFile) beside `file`; finish() writes the
// catalogue, usage maps, definitions and header in their places and renames the file over an
// earlier one of that name, so a failed or abandoned write never leaves a half-written database
// behind. Only the current page and each table's list of pages are held in memory.
//
//     JetWriter w(path, JetVersion::Jet4);
//     w.beginTable("club", {{"ccodigo", JetType::Text, 10}, {"cnombrea", JetType::Text, 50}});
//     w.addRow({std::string("01"), std::string("Club Colombófilo Alameda")});
//     w.finish();
class JetWriter {
public:
    JetWriter(std::filesystem::path file, JetVersion version);
    ~JetWriter();
    JetWriter(const JetWriter&) = delete;
    JetWriter& operator=(const JetWriter&) = delete;

    // Starts a table; the table begun before it is complete. Names must be unique (without regard
    // to case), 1..64 characters, without . ! ` [ ].
    void beginTable(const std::string& name, const std::vector<JetColumn>& columns);
    // One row of the current table, one value per column in column order.
    void addRow(const std::vector<JetValue>& values);
    // Writes the catalogue and the table definitions and gives the file its name.
    void finish();

    const std::filesystem::path& file() const { return file_; }

    struct Layout;  // page geometry of the version
    struct Table;   // a table written or being written
    struct Column;  // a column with its place in the row
    class Page;     // a data page being filled

private:
    void endTable();
    void addRowTo(Table& table, const std::vector<JetValue>& values, std::uint64_t rowNumber);
    std::vector<std::uint8_t> encodeRow(const Table& table, const std::vector<JetValue>& values,
                                        std::uint64_t rowNumber) const;
    void flushDataPage(Table& table);
    void buildUsageMap(Table& table);
    std::vector<std::uint8_t> tableDefinition(const Table& table) const;
    std::uint32_t allocatePage() { return nextPage_++; }
    void writePage(std::uint32_t page, const std::vector<std::uint8_t>& bytes);
    void fail(const std::string& message);

    std::filesystem::path file_;
    const Layout* layout_;
    std::unique_ptr<CheckedFile> out_; // the temporary file, opened when the first page is written
    std::uint32_t nextPage_ = 0;
    std::vector<std::unique_ptr<Table>> tables_;
    Table* current_ = nullptr;
    std::unique_ptr<Page> page_;
    bool finished_ = false;
    bool failed_ = false;
};

// Writes a whole database in one call.
void writeJetDatabase(const std::filesystem::path& file, JetVersion version,
                      const std::vector<JetTable>& tables);

} // namespace pendolia

/*
 * Reads a Jet table back in two independent ways, so tests can check what they wrote.
 * readWithLibmdb opens the file, reads the catalogue, the named table and its columns, then
 * fetches rows in turn. It locates each row on the page in mdb->pg_buf, splits it with
 * mdb_crack_row and converts each field by column type. mdbExportLines runs mdb-export and trims
 * midnight times, and mdbExportLine builds the line that export would print for values a test
 * holds, so the two compare string for string.
 */
#include "data/jet_test_readers.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <mdbtools.h>

#include "support/test_support.hpp"

namespace pendolia::test {

LibmdbTable readWithLibmdb(const std::filesystem::path& file, const std::string& table)
{
    MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb)
        throw std::runtime_error("libmdb cannot open " + file.string());
    // The handle is owned from here so every later throw closes the file; the table definition,
    // owned below and declared after it, is freed first.
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> handle(mdb, mdb_close);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        throw std::runtime_error("libmdb cannot read the catalogue of " + file.string());
    std::string name = table;
    MdbTableDef* def = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!def)
        throw std::runtime_error("libmdb finds no table " + table + " in " + file.string());
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> tdef(def, mdb_free_tabledef);
    if (!mdb_read_columns(def))
        throw std::runtime_error("libmdb cannot read the columns of " + table);

    LibmdbTable result;
    // A table without a usage map reports -1, the same as the struct's default.
    result.usageMapType = def->usage_map ? def->usage_map[0] : -1;
    for (unsigned i = 0; i < def->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        result.columns.emplace_back(col->name);
        result.types.push_back(col->col_type);
    }
    std::vector<MdbField> fields(def->num_cols);
    mdb_rewind_table(def);
    while (mdb_fetch_row(def)) {
        int start = 0;
        size_t length = 0;
        // The row just fetched is taken as cur_row - 1; start and length are offsets into the page
        // now in mdb->pg_buf, which the crack and the reads below use.
        if (mdb_find_row(mdb, static_cast<int>(def->cur_row) - 1, &start, &length) != 0)
            throw std::runtime_error("libmdb cannot find a row of " + table);
        if (mdb_crack_row(def, start, length, fields.data()) < 0)
            throw std::runtime_error("libmdb cannot split a row of " + table);
        std::vector<JetValue> row;
        for (unsigned i = 0; i < def->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
            const MdbField& f = fields[i];
            // A Null field becomes the empty JetValue, while a zero-length text reaches the
            // MDB_TEXT case and becomes an empty string.
            if (f.is_null) {
                row.emplace_back();
                continue;
            }
            switch (col->col_type) {
            case MDB_TEXT: {
                char buf[4096];
                // A zero-size text skips the conversion, and a negative count is taken as nothing,
                // so both give an empty string.
                int n = f.siz > 0 ? mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(mdb->pg_buf) + f.start,
                                                      static_cast<size_t>(f.siz), buf, sizeof buf)
                                  : 0;
                row.emplace_back(std::string(buf, static_cast<size_t>(n < 0 ? 0 : n)));
                break;
            }
            case MDB_LONGINT:
                // The cast to a signed width before widening keeps negative stored numbers
                // negative: a 16-bit 0xFFFF gives -1.0, not 65535.0.
                row.emplace_back(static_cast<double>(static_cast<std::int32_t>(mdb_get_int32(mdb->pg_buf, f.start))));
                break;
            case MDB_INT:
                row.emplace_back(static_cast<double>(static_cast<std::int16_t>(mdb_get_int16(mdb->pg_buf, f.start))));
                break;
            case MDB_DOUBLE:
                row.emplace_back(mdb_get_double(mdb->pg_buf, f.start));
                break;
            case MDB_DATETIME: {
                auto d = DateTime::fromJetDays(mdb_get_double(mdb->pg_buf, f.start));
                if (!d)
                    throw std::runtime_error("libmdb gives an impossible date in " + table);
                row.emplace_back(*d);
                break;
            }
            // Only the five types handled above are accepted; any other column type fails the
            // whole read.
            default:
                throw std::runtime_error("unexpected column type in " + table);
            }
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

namespace {

// Erases all but the closing quote of each " 00:00:00\"", so "2007-04-21 00:00:00" becomes
// "2007-04-21"; the search resumes at that quote.
std::string withoutMidnight(std::string line)
{
    const std::string midnight = " 00:00:00\"";
    for (auto at = line.find(midnight); at != std::string::npos; at = line.find(midnight, at))
        line.erase(at, midnight.size() - 1);
    return line;
}

} // namespace

std::vector<std::string> mdbExportLines(const std::filesystem::path& file, const std::string& table)
{
    // -H drops the header, -0 prints Null as NULL, and -D and -T fix the date and date-time
    // formats that withoutMidnight and mdbExportLine expect.
    auto r = runProgram({"mdb-export", "-H", "-0", "NULL", "-D", "%Y-%m-%d", "-T", "%Y-%m-%d %H:%M:%S",
                         file.string(), table});
    if (r.exitCode != 0)
        throw std::runtime_error("mdb-export " + table + " failed: " + r.err);
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(withoutMidnight(line));
    return lines;
}

// columns is indexed in step with values, so it needs at least as many entries.
std::string mdbExportLine(const std::vector<JetColumn>& columns, const std::vector<JetValue>& values)
{
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ",";
        const JetValue& v = values[i];
        if (const auto* s = std::get_if<std::string>(&v)) {
            if (s->empty()) {
                line += "NULL";
                continue;
            }
            line += "\"";
            for (char c : *s)
                line += c == '"' ? std::string("\"\"") : std::string(1, c);
            line += "\"";
        } else if (const auto* d = std::get_if<double>(&v)) {
            char buf[64];
            // Double columns print with %.16g; any other numeric value is truncated to an integer,
            // so 1520.0 prints as 1520.
            if (columns[i].type == JetType::Double)
                std::snprintf(buf, sizeof buf, "%.16g", *d);
            else
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*d));
            line += buf;
        } else if (const auto* t = std::get_if<DateTime>(&v)) {
            // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            line += "\"" + t->iso() + "\"";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        } else {
            // Any other value, Null included, prints as NULL.
            line += "NULL";
        }
    }
    return line;
}

} // namespace pendolia::test

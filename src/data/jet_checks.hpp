#pragma once
// What the race-database reader checks that libmdb does not, which trusts the page numbers,
// offsets and counts it finds: the file before libmdb sees it (a regular file, a Jet header of a
// known version, whole pages), the page size and the catalogue once it is open, a table's
// definition, and each page a table's usage map names. Damage found is RaceDbError
// "la base de datos ... está dañada: ...", the form every damaged file is reported in.
// glib first: mdbtools.h includes it inside extern "C", which C++ headers do not survive.
#include <glib.h>
#include <mdbtools.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pendolia::jet {

// A Jet file's version and size, as checked before libmdb opens it.
struct JetGeometry {
    bool jet3 = false;
    std::uint64_t pageSize = 0;
    std::uint64_t pages = 0;
};

// Throws RaceDbError "la base de datos <shownPath> está dañada: <what>".
[[noreturn]] void damaged(const std::string& shownPath, const std::string& what);

// A regular file that begins with a Jet database page of a known version and holds whole pages,
// else RaceDbError (missing file, not a Jet file, a file cut short).
JetGeometry checkJetFile(const std::filesystem::path& file, const std::string& shownPath);

struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;

// Opens the checked file with libmdb: its page size that of its version, text as UTF-8, the
// catalogue readable. RaceDbError otherwise.
MdbPtr openMdb(const std::filesystem::path& file, const std::string& shownPath, const JetGeometry& g);

struct TableDefDeleter {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefDeleter>;

// libmdb walks a table's pages through its usage map without checking that there is one: a
// damaged file would crash it.
bool usageMapReadable(const MdbTableDef* table);

// The page after `pg` that the table's usage map names, 0 when there is none: further on than
// `pg` and inside the file, else the file is damaged (a map that points past the end of the file
// means rows are missing, which must not pass as a season with fewer results).
std::uint32_t nextTablePage(MdbHandle* mdb, MdbTableDef* table, const JetGeometry& g, std::uint32_t pg,
                            const std::string& shownPath, const std::string& tableName);

// Reads page `pg` of the table defined on page `definitionPage` into mdb->pg_buf: true for one of
// its data pages, false for a page of its long values (read through the rows). Any other page
// makes the file damaged, naming the page.
bool readTablePage(MdbHandle* mdb, const JetGeometry& g, std::uint32_t pg, std::uint32_t definitionPage,
                   const std::string& shownPath, const std::string& tableName);

} // namespace pendolia::jet

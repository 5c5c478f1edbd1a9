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
#include <vector>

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

// The pages the table's usage map names, in order, each once (a map kept on pages of its own has
// each of those read once, not once for every page it names). Where the map cannot be read, the
// list ends with 0; where it names a page past the end of the file, with that page (its number
// held at the file's page count). readTablePage refuses both when the walk reaches them, so a
// damaged file is refused at the first damage met, after the pages before it.
std::vector<std::uint32_t> tablePages(MdbHandle* mdb, const MdbTableDef* table, const JetGeometry& g);

// Reads page `pg` of the table defined on page `definitionPage` into mdb->pg_buf: true for one of
// its data pages, false for a page of its long values (read through the rows). Any other page
// makes the file damaged, naming the page; so do the two ends of tablePages (an unreadable map:
// "no se puede leer la tabla"; a page past the end of the file, which means rows are missing and
// must not pass as a season with fewer results: "faltan páginas de la tabla").
class PageWindow;
bool readTablePage(MdbHandle* mdb, const JetGeometry& g, PageWindow& window, std::uint32_t pg,
                   std::uint32_t definitionPage, const std::string& shownPath, const std::string& tableName);

// Pages read sixteen at a time, each handed to libmdb's page buffer when asked for: a table's
// data pages mostly follow each other in the file, and one read for sixteen spares the system
// fifteen calls. A page not in the window read last starts a new window at it.
class PageWindow {
public:
    // Puts page `pg` (inside the file) into mdb->pg_buf; false when it cannot be read whole.
    bool load(MdbHandle* mdb, const JetGeometry& g, std::uint32_t pg);

private:
    std::vector<unsigned char> bytes_;
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0; // whole pages in bytes_
};

} // namespace pendolia::jet

#include "data/jet_checks.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "data/jet_values.hpp"
#include "data/race_database.hpp"

namespace pendolia::jet {

namespace {

// libmdb walks the catalogue (MSysObjects, whose definition is on page 2) through its usage map
// as well.
bool catalogReadable(MdbHandle* mdb)
{
    MdbCatalogEntry msysobjects;
    std::memset(&msysobjects, 0, sizeof msysobjects);
    msysobjects.mdb = mdb;
    msysobjects.object_type = MDB_TABLE;
    msysobjects.table_pg = 2;
    std::snprintf(msysobjects.object_name, sizeof msysobjects.object_name, "%s", "MSysObjects");
    TableDefPtr table(mdb_read_table(&msysobjects));
    return table && usageMapReadable(table.get());
}

} // namespace

[[noreturn]] void damaged(const std::string& shownPath, const std::string& what)
{
    throw RaceDbError("la base de datos " + shownPath + " está dañada: " + what);
}

// What libmdb does not check: a regular file (a pipe or a device would block or never end) that
// begins with a Jet database page of a known version and holds whole pages. A file cut short by a
// failed copy or a truncated attachment would otherwise read as a season with fewer results.
JetGeometry checkJetFile(const std::filesystem::path& file, const std::string& shownPath)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        throw RaceDbError("no existe la base de datos " + shownPath);
    if (!std::filesystem::is_regular_file(status))
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb)");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw RaceDbError("no se puede leer la base de datos " + shownPath);
    unsigned char head[0x20] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[0] != 0 || head[1] != 1 || head[2] != 0 ||
        head[3] != 0 ||
        (std::memcmp(head + 4, "Standard Jet DB", 15) != 0 && std::memcmp(head + 4, "Standard ACE DB", 15) != 0))
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb)");
    const unsigned version = head[0x14];
    if (version > MDB_VER_ACCDB_2019)
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb) que se pueda leer (versión " +
                          std::to_string(version) + ")");
    JetGeometry g;
    g.jet3 = version == MDB_VER_JET3;
    g.pageSize = g.jet3 ? 2048 : 4096;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec)
        throw RaceDbError("no se puede leer la base de datos " + shownPath);
    // The catalogue's definition lies on page 2.
    if (size % g.pageSize != 0 || size < 3 * g.pageSize)
        damaged(shownPath, "el archivo está cortado");
    g.pages = size / g.pageSize;
    return g;
}

MdbPtr openMdb(const std::filesystem::path& file, const std::string& shownPath, const JetGeometry& g)
{
    // An absolute path keeps libmdb from searching $MDBPATH.
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(file, ec);
    MdbPtr mdb(mdb_open((ec ? file : absolute).c_str(), MDB_NOFLAGS));
    if (!mdb)
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb) o no se puede leer");
    if (static_cast<std::uint64_t>(mdb->fmt->pg_size) != g.pageSize)
        damaged(shownPath, "el tamaño de página no corresponde a su versión");
    if (!setTextConversion(mdb.get()))
        throw RaceDbError(shownPath + ": no se puede convertir el texto de la base de datos");
    if (!catalogReadable(mdb.get()) || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb): no se puede leer su catálogo");
    return mdb;
}

bool usageMapReadable(const MdbTableDef* table)
{
    return table->usage_map && table->map_sz > 0;
}

std::vector<std::uint32_t> tablePages(MdbHandle* mdb, const MdbTableDef* table, const JetGeometry& g)
{
    std::vector<std::uint32_t> pages;
    const unsigned char* map = table->usage_map;
    const std::size_t size = table->map_sz;
    // False once the map names a page past the end of the file: the walk ends with it there.
    auto add = [&](std::uint64_t page) {
        // The file's first page is its header, never a page of rows.
        if (page == 0)
            return true;
        pages.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(page, g.pages)));
        return page < g.pages;
    };
    auto bitsOf = [&](const unsigned char* bits, std::uint64_t count, std::uint64_t firstPage) {
        for (std::uint64_t i = 0; i < count; ++i)
            if ((bits[i / 8] & (1u << (i % 8))) && !add(firstPage + i))
                return false;
        return true;
    };
    if (map[0] == 0) {
        // The bitmap inline, after the number of the first page it covers.
        if (size >= 5)
            bitsOf(map + 5, (size - 5) * 8, static_cast<std::uint32_t>(mdb_get_int32(const_cast<unsigned char*>(map), 1)));
    } else if (map[0] == 1) {
        // The numbers of the pages that hold the bitmaps, each covering the same number of pages.
        const std::uint64_t covered = (g.pageSize - 4) * 8;
        for (std::size_t m = 0; m < (size - 1) / 4; ++m) {
            const auto mapPage =
                static_cast<std::uint32_t>(mdb_get_int32(const_cast<unsigned char*>(map), static_cast<int>(m * 4 + 1)));
            if (mapPage == 0)
                continue;
            if (mapPage >= g.pages || mdb_read_alt_pg(mdb, mapPage) != static_cast<ssize_t>(g.pageSize)) {
                pages.push_back(0);
                break;
            }
            if (!bitsOf(mdb->alt_pg_buf + 4, covered, m * covered))
                break;
        }
    } else {
        pages.push_back(0);
    }
    return pages;
}

bool PageWindow::load(MdbHandle* mdb, const JetGeometry& g, std::uint32_t pg)
{
    if (pg != 0 && mdb->cur_pg == pg)
        return true;
    // A file with an encryption key is read through libmdb, which deciphers its pages.
    if (mdb->f->db_key != 0)
        return mdb_read_pg(mdb, pg) == static_cast<ssize_t>(g.pageSize);
    if (pg < first_ || pg >= first_ + count_) {
        constexpr std::uint64_t kPages = 16;
        const std::uint64_t pages = std::min<std::uint64_t>(kPages, g.pages - pg);
        bytes_.resize(pages * g.pageSize);
        const int fd = ::fileno(mdb->f->stream);
        std::size_t got = 0;
        while (got < bytes_.size()) {
            const ssize_t n =
                ::pread(fd, bytes_.data() + got, bytes_.size() - got, static_cast<off_t>(pg * g.pageSize + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        first_ = pg;
        count_ = static_cast<std::uint32_t>(got / g.pageSize);
        if (count_ == 0)
            return false;
    }
    std::memcpy(mdb->pg_buf, bytes_.data() + (pg - first_) * g.pageSize, g.pageSize);
    mdb->cur_pg = pg;
    mdb->cur_pos = 0;
    return true;
}

bool readTablePage(MdbHandle* mdb, const JetGeometry& g, PageWindow& window, std::uint32_t pg,
                   std::uint32_t definitionPage, const std::string& shownPath, const std::string& tableName)
{
    if (pg == 0)
        damaged(shownPath, "no se puede leer la tabla " + tableName);
    if (pg >= g.pages)
        damaged(shownPath, "faltan páginas de la tabla " + tableName);
    if (!window.load(mdb, g, pg))
        damaged(shownPath, "no se puede leer la tabla " + tableName);
    // The map names only pages the table owns: its data pages and the pages of its long values
    // (memo text kept apart, marked "LVAL"), which are read through the rows. Any other page
    // (zeroed, of another kind, a data page of another table) means the rows that were there
    // are lost, which must not pass as a season with fewer results.
    if (mdb->pg_buf[0] == MDB_PAGE_DATA && std::memcmp(mdb->pg_buf + 4, "LVAL", 4) == 0)
        return false;
    if (mdb->pg_buf[0] != MDB_PAGE_DATA || static_cast<std::uint32_t>(mdb_get_int32(mdb->pg_buf, 4)) != definitionPage)
        damaged(shownPath,
                "la página " + std::to_string(pg) + " de la tabla " + tableName + " no es una de sus páginas de datos");
    return true;
}

} // namespace pendolia::jet

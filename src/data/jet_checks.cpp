#include "data/jet_checks.hpp"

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

std::uint32_t nextTablePage(MdbHandle* mdb, MdbTableDef* table, const JetGeometry& g, std::uint32_t pg,
                            const std::string& shownPath, const std::string& tableName)
{
    const gint32 next = mdb_map_find_next(mdb, table->usage_map, table->map_sz, pg);
    if (next == 0)
        return 0;
    if (next < 0 || static_cast<std::uint32_t>(next) <= pg)
        damaged(shownPath, "no se puede leer la tabla " + tableName);
    if (static_cast<std::uint64_t>(next) >= g.pages)
        damaged(shownPath, "faltan páginas de la tabla " + tableName);
    return static_cast<std::uint32_t>(next);
}

bool readTablePage(MdbHandle* mdb, const JetGeometry& g, std::uint32_t pg, std::uint32_t definitionPage,
                   const std::string& shownPath, const std::string& tableName)
{
    if (mdb_read_pg(mdb, pg) != static_cast<ssize_t>(g.pageSize))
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

// The row cracker against libmdb's own: on every row of the sound and damaged race databases of
// the fuzz corpus and of a table of every column kind with Nulls and long rows, and on those rows
// with bytes changed at random (offset tables, null masks and column counts among them), both
// give the same verdict and the same fields. Finding only the first columns gives those same
// fields on every row the cracker takes (Jet 4).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/jet_checks.hpp"
#include "data/jet_rows.hpp"
#include "demo/jet_writer.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
namespace fs = std::filesystem;

namespace {

// libmdb warns on stderr of every row it refuses: thousands here.
class QuietStderr {
public:
    QuietStderr() : saved_(::dup(STDERR_FILENO))
    {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStderr()
    {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

struct Compared {
    int rows = 0;
    int refused = 0;
};

// Both crackers on the row at [start, start + size) of the page in mdb->pg_buf.
void compareRow(MdbTableDef* table, jet::RowCracker& cracker, int start, std::size_t size, Compared& seen,
                const std::string& where)
{
    std::vector<MdbField> expected(table->num_cols + 1), got(table->num_cols + 1), first(table->num_cols + 1);
    const int libmdb = mdb_crack_row(table, start, size, expected.data());
    const int ours = cracker.crack(start, size, got.data());
    // Asked first, as the reading does (on a damaged row it may answer anything but must only
    // read inside the page's buffers).
    const bool firstFound = cracker.crackFirst(start, size, first.data());
    ++seen.rows;
    ASSERT_EQ(ours, libmdb) << where;
    if (libmdb < 0) {
        ++seen.refused;
        return;
    }
    EXPECT_EQ(firstFound, !IS_JET3(table->entry->mdb)) << where;
    for (unsigned c = 0; c < table->num_cols; ++c) {
        SCOPED_TRACE(where + ", column " + std::to_string(c));
        EXPECT_EQ(got[c].start, expected[c].start);
        EXPECT_EQ(got[c].siz, expected[c].siz);
        EXPECT_EQ(got[c].is_null, expected[c].is_null);
        EXPECT_EQ(got[c].is_fixed, expected[c].is_fixed);
        EXPECT_EQ(got[c].colnum, expected[c].colnum);
        if (firstFound) {
            EXPECT_EQ(first[c].start, expected[c].start);
            EXPECT_EQ(first[c].siz, expected[c].siz);
            EXPECT_EQ(first[c].is_null, expected[c].is_null);
            EXPECT_EQ(first[c].is_fixed, expected[c].is_fixed);
            EXPECT_EQ(first[c].colnum, expected[c].colnum);
        }
    }
}

Compared compareFile(const fs::path& file, std::mt19937& random)
{
    Compared seen;
    const auto g = jet::checkJetFile(file, file.string());
    auto mdb = jet::openMdb(file, file.string(), g);
    QuietStderr quiet;
    for (unsigned e = 0; e < mdb->catalog->len; ++e) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, e));
        if (entry->object_type != MDB_TABLE || entry->table_pg == 0 || entry->table_pg >= g.pages)
            continue;
        jet::TableDefPtr table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()) || !table->columns || table->columns->len < table->num_cols ||
            table->num_cols == 0)
            continue;
        std::vector<int> every;
        for (unsigned c = 0; c < table->num_cols; ++c)
            every.push_back(static_cast<int>(c));
        jet::RowCracker cracker(table.get(), every, every);
        for (std::uint32_t pg = 1; pg < g.pages; ++pg) {
            if (mdb_read_pg(mdb.get(), pg) != static_cast<ssize_t>(g.pageSize) || mdb->pg_buf[0] != 0x01 ||
                mdb_get_int32(mdb->pg_buf, 4) != static_cast<long>(entry->table_pg))
                continue;
            const unsigned rows = static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset));
            for (unsigned r = 0; r < rows; ++r) {
                int start = 0;
                std::size_t size = 0;
                if (mdb_find_row(mdb.get(), static_cast<int>(r), &start, &size) != 0 || size == 0)
                    continue;
                start &= 0x1fff;
                const std::string where = file.filename().string() + " " + entry->object_name + " page " +
                                          std::to_string(pg) + " row " + std::to_string(r);
                compareRow(table.get(), cracker, start, size, seen, where);
                // The same row damaged: a few bytes of it changed, mostly at its end, where the
                // column count, the offset table and the null mask are.
                for (int trial = 0; trial < 24; ++trial) {
                    const std::vector<unsigned char> kept(mdb->pg_buf, mdb->pg_buf + g.pageSize);
                    for (int k = 0; k < 1 + trial % 3; ++k) {
                        const std::size_t span = trial % 2 ? size : std::min<std::size_t>(size, 40);
                        const std::size_t at =
                            trial % 4 == 3 ? static_cast<std::size_t>(start) : start + size - 1 - random() % span;
                        mdb->pg_buf[at] = static_cast<unsigned char>(random());
                    }
                    compareRow(table.get(), cracker, start, size, seen, where + " damaged");
                    std::copy(kept.begin(), kept.end(), mdb->pg_buf);
                }
            }
        }
    }
    return seen;
}

} // namespace

TEST(RowCracker, GivesLibmdbsFieldsAndRefusalsOnSoundAndDamagedRows)
{
    std::mt19937 random(11);
    const fs::path fuzz = fs::path(PENDOLIA_SOURCE_DIR) / "fuzz";
    int files = 0;
    for (const char* dir : {"corpus", "damaged"}) {
        for (const auto& e : fs::directory_iterator(fuzz / dir)) {
            if (e.path().extension() != ".mdb")
                continue;
            SCOPED_TRACE(e.path().string());
            ++files;
            const Compared seen = compareFile(e.path(), random);
            EXPECT_GT(seen.rows, 0);
            // The random damage must reach the refusals, not only sound rows.
            EXPECT_GT(seen.refused, 0);
        }
    }
    EXPECT_GE(files, 8);
}

// Rows of every column kind, Nulls anywhere, texts of any length: Jet 3 rows longer than 256
// bytes keep a table of jumps among their offsets.
TEST(RowCracker, GivesLibmdbsFieldsOnRowsOfEveryKindAndLength)
{
    std::mt19937 random(5);
    JetTable mixed{"mezcla",
                   {{"largo1", JetType::Text, 255},
                    {"numero", JetType::LongInteger},
                    {"largo2", JetType::Text, 255},
                    {"medida", JetType::Double},
                    {"fecha", JetType::DateTime},
                    {"corto", JetType::Text, 10},
                    {"pequeno", JetType::Integer},
                    {"largo3", JetType::Text, 255}},
                   {}};
    auto text = [&](std::size_t most) -> JetValue {
        if (random() % 5 == 0)
            return std::monostate{};
        std::string t(random() % (most + 1), 'a');
        for (auto& c : t)
            c = static_cast<char>('a' + random() % 26);
        return t;
    };
    auto number = [&](double scale) -> JetValue {
        if (random() % 5 == 0)
            return std::monostate{};
        return static_cast<double>(random() % 30000) * scale;
    };
    for (int r = 0; r < 300; ++r)
        mixed.rows.push_back({text(255), number(1), text(255), number(0.5),
                              random() % 5 ? JetValue(DateTime{2007, 4, 1 + r % 28, 8, 0, 0}) : JetValue{}, text(10),
                              number(1), text(255)});
    for (const JetVersion version : {JetVersion::Jet3, JetVersion::Jet4}) {
        SCOPED_TRACE(version == JetVersion::Jet3 ? "Jet 3" : "Jet 4");
        test::TempDir dir;
        const fs::path file = dir / "mezcla.mdb";
        writeJetDatabase(file, version, {mixed});
        const Compared seen = compareFile(file, random);
        EXPECT_GE(seen.rows, 300 * 25);
        EXPECT_GT(seen.refused, 0);
    }
}

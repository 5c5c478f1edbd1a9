/*
 * Checks that jet::textValue gives the same Value as libmdb's mdb_unicode2ascii for the same raw
 * bytes, once for each Jet version. Each run writes a one-table database to a temporary folder and
 * opens it, giving both conversions a handle of that version. Jet 3 cases are single-byte texts.
 * Jet 4 cases are UCS-2 little-endian, the 0xFF 0xFE compressed form and damaged mixes of both,
 * plus lengths near the converter's buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/jet_checks.hpp"
#include "data/jet_values.hpp"
#include "demo/jet_writer.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

using Bytes = std::vector<unsigned char>;

// Each ASCII byte is followed by a zero byte: "S" gives {'S', 0}.
Bytes ucs2(const std::string& ascii)
{
    Bytes out;
    for (char c : ascii) {
        out.push_back(static_cast<unsigned char>(c));
        out.push_back(0);
    }
    return out;
}

// What libmdb's own conversion makes of the bytes, as the reader took it before plain ASCII was
// copied without it.
Value libmdbText(MdbHandle* mdb, const Bytes& bytes)
{
    char buf[2048];
    // The 2048-byte buffer bounds what libmdb writes; a negative count is taken as an empty text.
    int n = mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(bytes.data()), bytes.size(), buf, sizeof buf);
    return Value(std::string(buf, static_cast<std::size_t>(n < 0 ? 0 : n)));
}

struct TextCase {
    const char* what;
    Bytes bytes;
};

class TextValueTest : public ::testing::TestWithParam<JetVersion> {
protected:
    TempDir dir;

    // Each call writes a fresh file and then opens it; the table is there only so the file is
    // valid, and its contents are never read.
    jet::MdbPtr openFile()
    {
        const auto file = dir / "pal07.mdb";
        writeJetDatabase(file, GetParam(), {JetTable{"club", {{"ccodigo", JetType::Text, 10}}, {}}});
        return jet::openMdb(file, "pal07.mdb", jet::checkJetFile(file, "pal07.mdb"));
    }
};

} // namespace

// Plain ASCII is copied without libmdb's conversion; every text, ASCII or not, well formed or
// damaged, must come out exactly as libmdb converts it.
TEST_P(TextValueTest, EveryTextReadsAsLibmdbConvertsIt)
{
    const jet::MdbPtr mdb = openFile();
    const bool jet3 = GetParam() == JetVersion::Jet3;
    const Bytes longAscii(3000, 'a');
    std::vector<TextCase> cases;
    if (jet3) {
        cases = {
            {"one letter", {'S'}},
            {"a ring", {'0', '7', '-', '1', '2', '3', '4'}},
            {"an accent (Windows-1252)", {'P', 'e', 0xF1, 'a'}},
            {"a zero byte", {'A', 0, 'B'}},
            {"a control character", {'A', '\t', 'B'}},
            {"longer than libmdb's buffer", longAscii},
        };
    } else {
        // The 0xFF 0xFE mark followed by 3000 'a' bytes.
        Bytes longCompressed(3002, 'a');
        longCompressed[0] = 0xFF;
        longCompressed[1] = 0xFE;
        // 1500 letters as UCS-2 are 3000 bytes.
        Bytes longUcs2 = ucs2(std::string(1500, 'b'));
        cases = {
            {"one letter", ucs2("S")},
            {"a ring", ucs2("07-1234")},
            {"an accent", {'P', 0, 'e', 0, 0xF1, 0, 'a', 0}},
            {"a character beyond Latin-1", {'A', 0, 0x41, 0x01}},
            {"a zero unit", {'A', 0, 0, 0, 'B', 0}},
            {"an odd byte at the end", {'A', 0, 'B'}},
            {"compressed", {0xFF, 0xFE, 'A', 'B', 'C'}},
            {"compressed, then two bytes a character", {0xFF, 0xFE, 'A', 0, 'B', 0, 0, 'C'}},
            {"compressed with an accent", {0xFF, 0xFE, 'P', 0xE9}},
            {"compressed, an uncompressed accent", {0xFF, 0xFE, 'A', 0, 0xE9, 0x00}},
            {"compressed, a lone byte at the end", {0xFF, 0xFE, 'A', 0, 'B'}},
            {"only the compression mark", {0xFF, 0xFE}},
            {"compressed, longer than libmdb's buffer", longCompressed},
            {"UCS-2 filling libmdb's buffer", longUcs2},
            {"UCS-2 just within libmdb's buffer", ucs2(std::string(1023, 'c'))},
        };
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(jet::textValue(mdb.get(), c.bytes.data(), c.bytes.size()), libmdbText(mdb.get(), c.bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, TextValueTest, ::testing::Values(JetVersion::Jet3, JetVersion::Jet4),
                         [](const auto& info) { return info.param == JetVersion::Jet3 ? "Jet3" : "Jet4"; });

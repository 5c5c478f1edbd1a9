// The Jet writer, read back through two independent paths: libmdb's own routines (exact values,
// Null apart from the empty text) and the mdb-export program.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <mdbtools.h>

#include "data/jet_test_readers.hpp"
#include "demo/jet_writer.hpp"
#include "support/test_support.hpp"
#include "support/tools.hpp"

namespace pendolia {
namespace {

using test::LibmdbTable;
using test::TempDir;

// Concatenates piece times times, giving an empty string for zero or fewer; "ñ" repeated 255 times
// is 255 characters but 510 UTF-8 bytes, so lengths are counted in characters.
std::string repeat(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// One column of each JetType the writer offers, texts at the 255-character maximum and at 10;
// texto2 comes after the long texts so its place in the row depends on how long they are.
const std::vector<JetColumn> kSampleColumns = {
    {"texto", JetType::Text, 255},     {"corto", JetType::Text, 10},       {"largo", JetType::LongInteger},
    {"entero", JetType::Integer},      {"real", JetType::Double},          {"fecha", JetType::DateTime},
    {"texto2", JetType::Text, 255},
};

// Seven rows covering the edges: all Null, then empty texts and zeros, then the LongInteger bounds
// -2147483648 and 2147483647, the Integer bounds -32768 and 32767, doubles near 1e300 and -7e-300,
// 254- and 255-character texts, and characters such as € Œ š ™ that Jet 3 can still store;
// whole-number columns are given doubles.
std::vector<std::vector<JetValue>> sampleRows()
{
    // A default-made JetValue stands for Null throughout the samples and is compared like any
    // other value on reading back.
    const JetValue null;
    return {
        {null, null, null, null, null, null, null},
        {std::string(), std::string(), 0.0, 0.0, 0.0, DateTime{2025, 1, 1}, std::string()},
        {std::string("José Peña Núñez, 1º"), std::string("ñó"), -2147483648.0, -32768.0, -0.125,
         DateTime{2026, 6, 30, 23, 59, 59}, null},
        {std::string("dice \"hola\", sí"), std::string("ABCDEFGHIJ"), 2147483647.0, 32767.0, 412345.6,
         DateTime{1900, 1, 1, 12, 0, 0}, std::string("Ávila")},
        // 255 characters: in Jet 3 the offsets of the columns after it pass 256 and 512 bytes.
        {repeat("ñ", 255), std::string("x"), 7.0, -1.0, -1234.5678, DateTime{2025, 4, 12, 7, 30, 5},
         repeat("z", 255)},
        {repeat("a", 254), null, null, 12.0, 1e300, null, repeat("b", 255)},
        {std::string("€ Œ š ™"), std::string(" blancos "), -1.0, 0.0, -7e-300, DateTime{1999, 12, 31}, null},
    };
}

// Each file is read back by libmdb and by the mdb-tools programs.
class JetRoundTripTest : public ::testing::TestWithParam<JetVersion> {
protected:
    // Every round-trip test needs the mdb-tools programs and skips itself where they are absent.
    void SetUp() override { SKIP_WITHOUT_TOOL(test::Tool::MdbTools); }
};

// Compares column names, libmdb type codes and every row exactly, then each mdb-export line
// against the text test::mdbExportLine builds from the same columns and row.
TEST_P(JetRoundTripTest, EveryTypeNullEmptyAndLongTextsReadBackExactly)
{
    TempDir dir;
    auto file = dir / "muestra.mdb";
    const auto rows = sampleRows();
    // writeJetDatabase takes a list of tables, each given as name, columns and rows.
    writeJetDatabase(file, GetParam(), {{"muestra", kSampleColumns, rows}});

    LibmdbTable read = test::readWithLibmdb(file, "muestra");
    ASSERT_EQ(read.columns, (std::vector<std::string>{"texto", "corto", "largo", "entero", "real", "fecha", "texto2"}));
    EXPECT_EQ(read.types, (std::vector<int>{MDB_TEXT, MDB_TEXT, MDB_LONGINT, MDB_INT, MDB_DOUBLE, MDB_DATETIME, MDB_TEXT}));
    ASSERT_EQ(read.rows.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(read.rows[r], rows[r]) << "row " << r + 1;

    auto lines = test::mdbExportLines(file, "muestra");
    ASSERT_EQ(lines.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(lines[r], test::mdbExportLine(kSampleColumns, rows[r])) << "row " << r + 1;
}

TEST_P(JetRoundTripTest, ToolsListTablesAndTypes)
{
    TempDir dir;
    auto file = dir / "pal25.mdb";
    writeJetDatabase(file, GetParam(),
                     {{"concurso", kSampleColumns, {}},
                      {"club", {{"ccodigo", JetType::Text, 10}, {"cnombrea", JetType::Text, 50}},
                       {{std::string("01"), std::string("Club Colombófilo Alameda")}}}});

    // Tables are listed in the order they were written; with -S, MSysObjects comes first as the
    // one system table.
    auto tables = test::runProgram({"mdb-tables", "-1", file.string()});
    ASSERT_EQ(tables.exitCode, 0) << tables.err;
    EXPECT_EQ(tables.out, "concurso\nclub\n");
    auto system = test::runProgram({"mdb-tables", "-1", "-S", file.string()});
    EXPECT_EQ(system.out, "MSysObjects\nconcurso\nclub\n");

    auto ver = test::runProgram({"mdb-ver", file.string()});
    // mdb-ver must report the version the file was written as.
    EXPECT_EQ(ver.out, GetParam() == JetVersion::Jet4 ? "JET4\n" : "JET3\n");

    auto schema = test::runProgram({"mdb-schema", file.string()});
    ASSERT_EQ(schema.exitCode, 0) << schema.err;
    // Each fragment is matched as mdb-schema prints it, with three tabs between the bracketed name
    // and its type.
    for (const char* expected : {"[texto]\t\t\tText (255)", "[corto]\t\t\tText (10)", "[largo]\t\t\tLong Integer",
                                 "[entero]\t\t\tInteger", "[real]\t\t\tDouble", "[fecha]\t\t\tDateTime",
                                 "CREATE TABLE [club]", "[cnombrea]\t\t\tText (50)"})
        EXPECT_NE(schema.out.find(expected), std::string::npos) << expected << "\n" << schema.out;

    // A table given no rows still reads back, as an empty one.
    EXPECT_TRUE(test::readWithLibmdb(file, "concurso").rows.empty());
    EXPECT_EQ(test::mdbExportLines(file, "club"), std::vector<std::string>{"\"01\",\"Club Colombófilo Alameda\""});
}

// Rows of a national season's result table, varied enough that every page holds a different mix.
std::vector<JetValue> resultRow(int i)
{
    const JetValue null;
    return {std::string("C") + std::to_string(i % 30 + 1),
            std::to_string(20 + i % 2) + "-" + std::to_string(100000 + i),
            std::to_string(i % 400),
            i % 17 == 0 ? null : JetValue{std::to_string(i % 20)},
            100000.0 + i * 3.25,
            static_cast<double>(i % 500 + 1),
            i % 5 == 0 ? JetValue{std::string("S")} : JetValue{std::string()},
            1000.0 + (i % 997) / 7.0,
            i % 2 ? JetValue{std::string("09:30:15")} : JetValue{std::string("093015")}};
}

const std::vector<JetColumn> kResultColumns = {
    {"codigo", JetType::Text, 20},    {"anilla", JetType::Text, 20},     {"socio", JetType::Text, 20},
    {"club", JetType::Text, 20},      {"distancia", JetType::Double},    {"provi", JetType::LongInteger},
    {"veinte", JetType::Text, 1},     {"velocidad", JetType::Double},    {"comprobacion", JetType::Text, 10},
};

// Two hundred thousand rows spread over enough pages that the table's usage map cannot sit inside
// its definition row.
TEST_P(JetRoundTripTest, TwoHundredThousandRowsNeedMapPagesAndReadBack)
{
    constexpr int kRows = 200000;
    TempDir dir;
    auto file = dir / "pal26.mdb";
    {
        // The writer used step by step: beginTable opens a table, addRow appends to the latest
        // one, finish completes the file; the big table sits between two one-row tables.
        JetWriter writer(file, GetParam());
        writer.beginTable("socios", {{"slicencia", JetType::Text, 10}});
        writer.addRow({std::string("0001")});
        writer.beginTable("coldeta", kResultColumns);
        for (int i = 0; i < kRows; ++i)
            writer.addRow(resultRow(i));
        writer.beginTable("club", {{"ccodigo", JetType::Text, 10}});
        writer.addRow({std::string("01")});
        writer.finish();
    }

    LibmdbTable read = test::readWithLibmdb(file, "coldeta");
    // Far more data pages than a map inside the definition row can cover: a map of map pages.
    EXPECT_EQ(read.usageMapType, 1);
    ASSERT_EQ(read.rows.size(), static_cast<std::size_t>(kRows));
    // ASSERT stops at the first differing row, so one fault gives one report rather than
    // thousands.
    for (int i = 0; i < kRows; ++i)
        ASSERT_EQ(read.rows[static_cast<std::size_t>(i)], resultRow(i)) << "row " << i + 1;

    // The small tables around it keep their own pages.
    EXPECT_EQ(test::readWithLibmdb(file, "socios").rows.size(), 1u);
    // The one-row club table keeps usage map type 0, the map inside the definition row.
    EXPECT_EQ(test::readWithLibmdb(file, "club").usageMapType, 0);

    auto lines = test::mdbExportLines(file, "coldeta");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRows));
    // mdb-export is checked on every 997th row (201 rows, from 0 to 199400) plus the last, as the
    // full comparison already ran through libmdb.
    for (int i = 0; i < kRows; i += 997)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)], test::mdbExportLine(kResultColumns, resultRow(i))) << "row " << i + 1;
    EXPECT_EQ(lines.back(), test::mdbExportLine(kResultColumns, resultRow(kRows - 1)));
}

// Forty tables of one row each, row t holding n = t and the text "fila de t".
TEST_P(JetRoundTripTest, ManyTablesAllReachable)
{
    // The usage maps of 40 tables need more than one page to hold them.
    TempDir dir;
    auto file = dir / "muchas.mdb";
    std::vector<JetTable> tables;
    for (int t = 0; t < 40; ++t)
        tables.push_back({"tabla" + std::to_string(t), {{"n", JetType::LongInteger}, {"t", JetType::Text, 20}},
                          {{static_cast<double>(t), std::string("fila de ") + std::to_string(t)}}});
    // mdb-tables must list all forty in write order, and each must read back its single row
    // through libmdb.
    writeJetDatabase(file, GetParam(), tables);
    auto listed = test::runProgram({"mdb-tables", "-1", file.string()});
    std::string expected;
    for (int t = 0; t < 40; ++t)
        expected += "tabla" + std::to_string(t) + "\n";
    EXPECT_EQ(listed.out, expected);
    for (int t = 0; t < 40; ++t) {
        auto read = test::readWithLibmdb(file, "tabla" + std::to_string(t));
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.rows[0], tables[static_cast<std::size_t>(t)].rows[0]);
    }
}

// Runs each round-trip test once per Jet version, the instances named Jet4 and Jet3.
INSTANTIATE_TEST_SUITE_P(Versions, JetRoundTripTest, ::testing::Values(JetVersion::Jet4, JetVersion::Jet3),
                         [](const auto& info) { return info.param == JetVersion::Jet4 ? "Jet4" : "Jet3"; });

// One refused value: label names the test instance, column is the table's second column, value is
// what is offered for it, and message is a fragment the error must contain.
struct BadValue {
    const char* label;
    JetColumn column;
    JetValue value;
    const char* message;
};

class JetBadValueTest : public ::testing::TestWithParam<BadValue> {};

// Row 1 with Null in the tested column is accepted, so the refused value lands in row 2; the error
// must name table, row and column, and afterwards row 3 is still accepted, leaving two rows in the
// file.
TEST_P(JetBadValueTest, IsRefusedNamingTableRowAndColumn)
{
    const BadValue& c = GetParam();
    TempDir dir;
    JetWriter writer(dir / "x.mdb", JetVersion::Jet4);
    writer.beginTable("coldeta", {{"codigo", JetType::Text, 10}, c.column});
    writer.addRow({std::string("C1"), JetValue{}});
    try {
        writer.addRow({std::string("C2"), c.value});
        FAIL() << "accepted";
    } catch (const JetWriteError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("table \"coldeta\", row 2, column \"" + c.column.name + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // The refused row is not written; the writer goes on.
    writer.addRow({std::string("C3"), JetValue{}});
    writer.finish();
    EXPECT_EQ(test::readWithLibmdb(dir / "x.mdb", "coldeta").rows.size(), 2u);
}

// GCC 12 with optimisation reports the std::string members of these cases as maybe used
// uninitialized while gtest copies them; they are all initialised here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Lengths count characters: "07-12345678" is 11 for a column of 10, 256 is one past the text
// maximum, 2147483648 one past the LongInteger maximum and 32768 one past the Integer maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, JetBadValueTest,
    ::testing::Values(
        BadValue{"TextTooLong", {"anilla", JetType::Text, 10}, std::string("07-12345678"), "11 characters; the column holds 10"},
        BadValue{"MaxTextPlusOne", {"nombre", JetType::Text, 255}, std::string(256, 'a'), "256 characters"},
        BadValue{"NumberForText", {"anilla", JetType::Text, 10}, 12.0, "takes a text"},
        BadValue{"TextForLong", {"provi", JetType::LongInteger}, std::string("1"), "takes a number"},
        BadValue{"FractionForLong", {"provi", JetType::LongInteger}, 1.5, "whole number"},
        BadValue{"LongOverflow", {"provi", JetType::LongInteger}, 2147483648.0, "whole number"},
        BadValue{"IntegerOverflow", {"dia", JetType::Integer}, 32768.0, "whole number from -32768 to 32767"},
        BadValue{"NotFinite", {"velocidad", JetType::Double}, std::numeric_limits<double>::infinity(), "not finite"},
        BadValue{"TextForDate", {"cofecha", JetType::DateTime}, std::string("2025-04-12"), "takes a date"},
        BadValue{"BrokenUtf8", {"anilla", JetType::Text, 10}, std::string("\xC3("), "not valid UTF-8"},
        BadValue{"BeyondUcs2", {"anilla", JetType::Text, 10}, std::string("\xF0\x9F\x90\xA6"), "beyond U+FFFF"}),
    [](const auto& info) { return std::string(info.param.label); });
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// "Œuvre ñ €" is accepted in Jet 3, while "Ωmega" is refused with an error naming the code point
// U+03A9.
TEST(JetWriter, Jet3RefusesCharactersWindows1252Lacks)
{
    TempDir dir;
    JetWriter writer(dir / "x.mdb", JetVersion::Jet3);
    writer.beginTable("socios", {{"snombre", JetType::Text, 50}});
    writer.addRow({std::string("Œuvre ñ €")});
    try {
        writer.addRow({std::string("Ωmega")});
        FAIL() << "accepted";
    } catch (const JetWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("U+03A9"), std::string::npos) << e.what();
    }
}

TEST(JetWriter, RefusesBadDefinitionsAndRows)
{
    TempDir dir;
    JetWriter writer(dir / "x.mdb", JetVersion::Jet4);
    // Runs call and expects a JetWriteError whose text contains fragment; a call that returns
    // normally is recorded as a failure and the test goes on.
    auto refuses = [&](auto&& call, const std::string& fragment) {
        try {
            call();
            ADD_FAILURE() << "accepted: " << fragment;
        } catch (const JetWriteError& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    };
    // A row before any table is refused, as are zero columns, text lengths of 0 or 256, and the
    // rule that column names clash regardless of case ("a" and "A").
    refuses([&] { writer.addRow({1.0}); }, "before any table");
    refuses([&] { writer.beginTable("t", {}); }, "1 to 255 columns");
    refuses([&] { writer.beginTable("t", {{"a", JetType::Text, 0}}); }, "1 to 255 characters");
    refuses([&] { writer.beginTable("t", {{"a", JetType::Text, 256}}); }, "1 to 255 characters");
    refuses([&] { writer.beginTable("t", {{"a", JetType::Integer}, {"A", JetType::Integer}}); }, "column \"A\" is given twice");
    // A dot in a table name, an empty column name and a name beginning with MSys are each refused.
    refuses([&] { writer.beginTable("t.x", {{"a", JetType::Integer}}); }, "invalid table name");
    refuses([&] { writer.beginTable("t", {{"", JetType::Integer}}); }, "invalid column name");
    refuses([&] { writer.beginTable("MSysCosas", {{"a", JetType::Integer}}); }, "MSys");
    writer.beginTable("club", {{"ccodigo", JetType::Text, 10}, {"n", JetType::LongInteger}});
    // The row is one value short for the two columns of club; the error counts rows from 1.
    refuses([&] { writer.addRow({std::string("01")}); }, "row 1: 1 values given for 2 columns");
    // Table names also clash regardless of case: CLUB repeats club.
    refuses([&] { writer.beginTable("CLUB", {{"a", JetType::Integer}}); }, "table \"CLUB\" is given twice");

    // A row larger than a page.
    std::vector<JetColumn> wide;
    std::vector<JetValue> full;
    // Nine full 255-character texts make one row too big for any page, refused when the row is
    // added rather than when the table is opened.
    for (int i = 0; i < 9; ++i) {
        wide.push_back({"t" + std::to_string(i), JetType::Text, 255});
        full.emplace_back(std::string(255, 'x'));
    }
    writer.beginTable("ancha", wide);
    refuses([&] { writer.addRow(full); }, "a page holds at most");
}

// The file exists only once finish runs: a writer destroyed unfinished leaves the folder empty,
// and a write that fails ("003" is three characters for a column of two) leaves the earlier file
// byte for byte with nothing else beside it.
TEST(JetWriter, UnfinishedOrFailedWriteLeavesNoFileAndKeepsAnEarlierOne)
{
    TempDir dir;
    auto file = dir / "pal25.mdb";
    {
        JetWriter writer(file, JetVersion::Jet4);
        writer.beginTable("club", {{"ccodigo", JetType::Text, 10}});
        writer.addRow({std::string("01")});
        EXPECT_FALSE(std::filesystem::exists(file)); // only under its temporary name until finished
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    writeJetDatabase(file, JetVersion::Jet4, {{"club", {{"ccodigo", JetType::Text, 10}}, {{std::string("01")}}}});
    const std::string before = test::readFile(file);
    EXPECT_THROW(writeJetDatabase(file, JetVersion::Jet4,
                                  {{"club", {{"ccodigo", JetType::Text, 2}}, {{std::string("02")}, {std::string("003")}}}}),
                 JetWriteError);
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // The writer fails at once when the file's folder does not exist.
    EXPECT_THROW(JetWriter(dir / "no-such-folder" / "x.mdb", JetVersion::Jet4), JetWriteError);
}

// Writing the same tables twice, for either version, must give byte-for-byte identical files.
TEST(JetWriter, SameInputGivesTheSameBytes)
{
    TempDir dir;
    for (auto version : {JetVersion::Jet4, JetVersion::Jet3}) {
        writeJetDatabase(dir / "a.mdb", version, {{"muestra", kSampleColumns, sampleRows()}});
        writeJetDatabase(dir / "b.mdb", version, {{"muestra", kSampleColumns, sampleRows()}});
        EXPECT_EQ(test::readFile(dir / "a.mdb"), test::readFile(dir / "b.mdb"));
    }
}

} // namespace
} // namespace pendolia

// The shared scan: per-result tests, coefficients, race look-up, loader and member look-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <set>

#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "groupd/federation.hpp"
#include "scoring/listing.hpp"
#include "scoring/scoring_engine.hpp"
#include "support/guards.hpp"
#include "support/memory_race_database.hpp"
#include "support/test_support.hpp"

namespace pendolia::scoring {
namespace {

using test::race;
using test::result;
using test::season;

// Builds the scan rules that most tests share. The defaults are a 20 % limit, more than 10
// members, more than 50 pigeons and a range from 0 to 10000. The parameterised test narrows the
// range to 100..500.
ScanRules rules(CoefRule coef, double pct = 20, double members = 10, double pigeons = 50,
                std::optional<double> from = 0, std::optional<double> to = 10000)
{
    ScanRules r;
    r.percentage = pct;
    r.memberThreshold = members;
    r.pigeonThreshold = pigeons;
    r.rangeFrom = from;
    r.rangeTo = to;
    r.coefficient = coef;
    return r;
}

// One row of the rule table. The four inputs are optional so that each can be fed as Null.
// expectedCoef is read only when counts is true, and fate only when it is false.
struct ScanCase {
    const char* what;
    std::optional<double> pigeons, members, place, metres;
    CoefRule coef;
    bool counts;
    double expectedCoef; // when it counts
    Fate fate;           // when it does not
};

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, AppliesTheRulesOfOneResult)
{
    const ScanCase& c = GetParam();
    // One race and one result, so the scan sees exactly one result and any row or fate it writes
    // belongs to that result.
    auto s = season({race("R1", "2007-04-05", c.pigeons, c.members)}, {result("07-1", "R1", c.place, c.metres)});
    std::vector<ScoringRow> out;
    FateCollector fates;
    // Range 100 < km < 500; thresholds: more than 50 pigeons, more than 10 members.
    scanSeason(s, RaceIndex(s.races), rules(c.coef, 20, 10, 50, 100, 500), out, &fates);
    // A fate is recorded for the result whether or not it counts, so one entry is expected in both
    // branches.
    ASSERT_EQ(fates.results.size(), 1u);
    if (c.counts) {
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(out[0].coef, c.expectedCoef) << c.what;
        EXPECT_EQ(fates.results[0].fate, Fate::Counted) << c.what;
    } else {
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_EQ(fates.results[0].fate, c.fate) << c.what;
    }
}

// The cases show that the bounds are exclusive: pigeons 50, members 10, 100 km and 500 km all
// reject. PerPigeons gives place × 1000 divided by the pigeons, at most 5000, kept to four
// decimals. For example, 30 × 1000 / 5000 = 6, 3 × 1000 / 120 = 25 and 1000 / 300 = 3.3333. Metres
// become km by halves to even: 100500 gives 100.5, which becomes 100, onto the lower bound and
// out. 101500 gives 101.5, which becomes 102, inside.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScanTest,
    ::testing::Values(
        // 100 pigeons x 20 % = limit 20: places 1..19 count.
        ScanCase{"A place 1 of limit 20", 100, 20, 1, 300000, CoefRule::FromLimit, true, 100, {}},
        ScanCase{"A place 19 of limit 20", 100, 20, 19, 300000, CoefRule::FromLimit, true, 10, {}},
        ScanCase{"place equal to the limit", 100, 20, 20, 300000, CoefRule::FromLimit, false, 0, Fate::PlaceOutsideLimit},
        ScanCase{"C divides by 5000 above it", 6000, 20, 30, 300000, CoefRule::PerPigeons, true, 6, {}},
        ScanCase{"C divides by the pigeons below 5000", 120, 20, 3, 300000, CoefRule::PerPigeons, true, 25, {}},
        ScanCase{"four decimals stored", 300, 20, 1, 300000, CoefRule::PerPigeons, true, 3.3333, {}},
        ScanCase{"pigeons equal to the threshold", 50, 20, 1, 300000, CoefRule::PerPigeons, false, 0, Fate::TooFewPigeons},
        ScanCase{"members equal to the threshold", 100, 10, 1, 300000, CoefRule::PerPigeons, false, 0, Fate::TooFewMembers},
        ScanCase{"km equal to the lower bound", 100, 20, 1, 100000, CoefRule::PerPigeons, false, 0, Fate::DistanceOutsideRange},
        ScanCase{"km equal to the upper bound", 100, 20, 1, 500000, CoefRule::PerPigeons, false, 0, Fate::DistanceOutsideRange},
        ScanCase{"km rounds half to even onto the bound", 100, 20, 1, 100500, CoefRule::PerPigeons, false, 0, Fate::DistanceOutsideRange},
        ScanCase{"km just inside", 100, 20, 1, 101500, CoefRule::PerPigeons, true, 10, {}},
        ScanCase{"Null place", 100, 20, std::nullopt, 300000, CoefRule::FromLimit, false, 0, Fate::MissingValue},
        ScanCase{"Null distance", 100, 20, 1, std::nullopt, CoefRule::FromLimit, false, 0, Fate::MissingValue},
        ScanCase{"Null pigeons", std::nullopt, 20, 1, 300000, CoefRule::FromLimit, false, 0, Fate::MissingValue},
        ScanCase{"Null members", 100, std::nullopt, 1, 300000, CoefRule::FromLimit, false, 0, Fate::MissingValue}));

TEST(Scan, LimitZeroAdmitsNoPlaceEvenWithoutAPigeonThreshold)
{
    // copalomas 0 with thresholds at 0: limit 0, nothing counts (and no division by 0).
    auto s = season({race("R1", "2007-04-05", 0, 20)},
                    {result("07-1", "R1", 0, 300000), result("07-2", "R1", -1, 300000)});
    std::vector<ScoringRow> out;
    // Thresholds of -1 let a race with 0 pigeons and 20 members pass both checks. That leaves the
    // limit of 0 × 20 % = 0 as the only rule that can reject places 0 and -1.
    scanSeason(s, RaceIndex(s.races), rules(CoefRule::FromLimit, 20, -1, -1), out);
    EXPECT_TRUE(out.empty());
}

TEST(Scan, ResultOfAnUnknownRaceIsSkippedWithoutCarryingTheLastRace)
{
    // The unknown code R9 sits between two R1 results. A scan that kept using the last race it
    // found would score it against R1 and write three rows.
    auto s = season({race("R1", "2007-04-05", 100, 20)},
                    {result("07-1", "R1", 1, 300000), result("07-1", "R9", 2, 300000),
                     result("07-2", "R1", 3, 300000)});
    std::vector<ScoringRow> out;
    FateCollector fates;
    scanSeason(s, RaceIndex(s.races), rules(CoefRule::PerPigeons), out, &fates);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].codigo, "R1");
    EXPECT_EQ(out[1].anilla, "07-2");
    // The skipped result still gets its own fate, at its position among the three, carrying the
    // code that was not found.
    ASSERT_EQ(fates.results.size(), 3u);
    EXPECT_EQ(fates.results[1].fate, Fate::RaceNotFound);
    EXPECT_EQ(fates.results[1].codigo, "R9");
}

TEST(Scan, WritesTheRowFieldsAndNormalisesTheRing)
{
    // The first ring has blanks around it and zeros after the dash; it comes out as "07-12345".
    // The second ring has no such zeros and is kept as written. The distances 312500 and 313500
    // give 312.5 and 313.5, which round half to even to 312 and 314.
    auto s = season({race("R1", "2007-04-05", 100, 20, "Madrid")},
                    {result(" 07-0012345 ", "R1", 3, 312500, " L77 "), result("07-1012345", "R1", 4, 313500)});
    std::vector<ScoringRow> out;
    ScanRules r = rules(CoefRule::PerPigeons);
    // The season number in the rules is copied onto every row written as temporada.
    r.season = 2;
    scanSeason(s, RaceIndex(s.races), r, out);
    ASSERT_EQ(out.size(), 2u);
    const ScoringRow& a = out[0];
    EXPECT_EQ(a.anilla, "07-12345");
    EXPECT_EQ(a.codigo, "R1");
    EXPECT_EQ(a.licencia, "L77");
    // socio and paloma take the race's member and pigeon counts (20 and 100), not anything from
    // the result.
    EXPECT_EQ(a.socio, 20);
    EXPECT_EQ(a.paloma, 100);
    EXPECT_EQ(a.puesto, 3);
    EXPECT_EQ(a.distancia, 312); // 312.5 -> even 312
    EXPECT_EQ(a.cnombre, "Madrid");
    EXPECT_EQ(a.fecha, DateTime::parseIso("2007-04-05"));
    EXPECT_EQ(a.quitado, "");
    EXPECT_EQ(a.temporada, 2);
    EXPECT_FALSE(a.sexo);
    EXPECT_EQ(out[1].anilla, "07-1012345");
    EXPECT_EQ(out[1].distancia, 314);
}

TEST(Scan, RaceCodeTrimmedOnlyWhenAsked)
{
    // The result's code "R1  " carries trailing blanks. Without trimRaceCode the lookup is exact
    // and finds no race, so the first scan writes nothing.
    auto s = season({race("R1", "2007-04-05", 100, 20)}, {result("07-1", "R1  ", 1, 300000)});
    std::vector<ScoringRow> out;
    scanSeason(s, RaceIndex(s.races), rules(CoefRule::PerPigeons), out);
    EXPECT_TRUE(out.empty());
    ScanRules r = rules(CoefRule::PerPigeons);
    r.trimRaceCode = true;
    // out is still empty from the first scan, so the single row here comes from the trimmed match,
    // and it carries the trimmed code.
    scanSeason(s, RaceIndex(s.races), r, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].codigo, "R1");
}

TEST(RaceIndexTest, FirstRowOfACodeWinsAndCodesAreExact)
{
    // Two races share the code R1 and the index keeps the earlier row. Lookups neither fold case
    // ("R2" misses "r2") nor trim ("R1 " misses).
    RaceIndex idx({race("R1", "2007-04-05", 100, 20, "first"), race("R1", "2007-05-05", 200, 30, "second"),
                   race("r2", "2007-06-06", 10, 5)});
    ASSERT_NE(idx.find("R1"), nullptr);
    EXPECT_EQ(idx.find("R1")->nombre, "first");
    EXPECT_EQ(idx.find("R2"), nullptr);
    EXPECT_EQ(idx.find("R1 "), nullptr);
}

TEST(PrizeRows, SortedByRingThenCodeByCodePointKeepingTies)
{
    // The place (provi) tags each row so the order can be read back. Traced: "07-10"/A (2), then
    // "07-2" with Null code (7), then "07-2"/A (3, 4 in table order), then "07-2"/B (1), then
    // "Z-1" (6), then "Ñ-1" (5). "Ñ" sorts last because its first UTF-8 byte is above 'Z'.
    std::vector<PrizeRow> rows{result("07-2", "B", 1, 1), result("07-10", "A", 2, 1), result("07-2", "A", 3, 1),
                               result("07-2", "A", 4, 1), result("Ñ-1", "A", 5, 1), result("Z-1", "A", 6, 1)};
    rows.push_back(result("07-2", "X", 7, 1));
    // The added row's code is set to Null so that a Null code sorts against real codes of the same
    // ring.
    rows.back().codigo.reset();
    sortPrizeRows(rows);
    std::vector<double> places;
    for (auto& r : rows)
        places.push_back(*r.provi);
    // "07-10" < "07-2"; Null code first; "Z" < "Ñ" by code point.
    EXPECT_EQ(places, (std::vector<double>{2, 7, 3, 4, 1, 6, 5}));
}

// The order is the rings' byte order whatever they hold: long rings that differ only after their
// sixteenth byte, rings that are the start of others, zero bytes, bytes above 127; within a
// ring, the codes' byte order, Null first (before the empty code).
TEST(PrizeRows, SortedAsTheirTextsCompareForAnyRing)
{
    // A fixed seed makes any failing order reproducible. The pieces include a zero byte and a
    // two-byte UTF-8 letter. The codes include the empty string and a code with an embedded zero.
    std::mt19937 random(1213);
    const std::string pieces[] = {"0", "7", "-", "1", "\xC3\x91", std::string(1, '\0'), "Z", " "};
    const std::string codes[] = {"A", "B", "", std::string("A\0", 2), "\xC3\x91"};
    std::vector<PrizeRow> rows;
    for (int i = 0; i < 3000; ++i) {
        // Two rings in three share a 17-byte prefix, so their differences fall after the sixteenth
        // byte. The rest start empty and may stay empty.
        std::string ring = i % 3 ? "07-1234567890123-" : "";
        for (int n = static_cast<int>(random() % 6); n > 0; --n)
            ring += pieces[random() % std::size(pieces)];
        // The place i is unique per row, so comparing provi at each position checks that rows
        // match exactly, ties included.
        rows.push_back(result(ring, codes[random() % std::size(codes)], i, 1));
        if (random() % 6 == 0)
            rows.back().codigo.reset();
    }
    std::vector<PrizeRow> expected = rows;
    // std::string compares char as unsigned char, so bytes above 127 sort high and an embedded
    // zero counts as a byte. std::optional puts nullopt before any value, the empty string
    // included.
    std::stable_sort(expected.begin(), expected.end(), [](const PrizeRow& a, const PrizeRow& b) {
        if (a.anilla != b.anilla)
            return a.anilla < b.anilla;
        return a.codigo < b.codigo; // std::optional: Null first
    });
    sortPrizeRows(rows);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(*rows[i].provi, *expected[i].provi) << "at " << i;
}

// A scoring table orders its pigeons by ring in byte order, whether its rows come as a few runs
// each in ring order (as the scans write them: the rings are then merged) or in any order (they
// are then hashed): every ring's rows together, the rings in order, ties in write order.
TEST(ScoringSetOrder, PigeonsByRingWhateverTheRowsOrder)
{
    // This uses the same pieces and 17-byte prefix as the prize-row test, with up to four pieces,
    // so rings repeat and tie.
    std::mt19937 random(1312);
    const std::string pieces[] = {"0", "7", "-", "1", "\xC3\x91", std::string(1, '\0'), "Z", " "};
    std::vector<std::string> rings;
    for (int i = 0; i < 400; ++i) {
        std::string ring = i % 3 ? "07-1234567890123-" : "";
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
            ring += pieces[random() % std::size(pieces)];
        rings.push_back(ring);
    }
    // Three scans: each a random choice of the rings, in order, some with several results.
    std::vector<std::string> inRuns;
    for (int scan = 0; scan < 3; ++scan) {
        std::vector<std::string> part;
        for (const auto& ring : rings)
            for (int n = static_cast<int>(random() % 4) - 1; n > 0; --n)
                part.push_back(ring);
        // Sorting each scan's share makes it one run in ring order, and the three runs are joined
        // as the scans would write them.
        std::sort(part.begin(), part.end());
        inRuns.insert(inRuns.end(), part.begin(), part.end());
    }
    std::vector<std::string> shuffled = inRuns;
    // The shuffled copy holds the same rows with no runs at all, so both layouts must give the
    // same grouping.
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const auto* layout : {&inRuns, &shuffled}) {
        SCOPED_TRACE(layout == &inRuns ? "in runs" : "shuffled");
        std::vector<ScoringRow> rows;
        for (const auto& ring : *layout) {
            ScoringRow r;
            r.anilla = ring;
            rows.push_back(r);
        }
        const ScoringSet set(rows);
        // A comparator that never prefers one row leaves rows of one ring in write order. The
        // stable sort by ring below rebuilds exactly that order.
        const auto order = set.byPigeon([](const ScoringRow&, const ScoringRow&) { return false; });
        ASSERT_EQ(order.size(), rows.size());
        std::vector<std::size_t> expected(rows.size());
        std::iota(expected.begin(), expected.end(), std::size_t{0});
        std::stable_sort(expected.begin(), expected.end(),
                         [&](std::size_t a, std::size_t b) { return rows[a].anilla < rows[b].anilla; });
        EXPECT_EQ(order, expected);
        // One run of rows per pigeon, however many scans it flew in.
        EXPECT_EQ(set.pigeonRuns(order).size(), std::set<std::string>(layout->begin(), layout->end()).size());
        // And the pigeons cut into spans: consecutive, covering every ring once.
        const auto spans = set.spans(2);
        ASSERT_EQ(spans.size(), 2u);
        EXPECT_EQ(spans[0].from, 0u);
        EXPECT_EQ(spans[0].to, spans[1].from);
        EXPECT_EQ(set.pigeonRuns(set.byPigeon([](const ScoringRow&, const ScoringRow&) { return false; }, spans[0])).size() +
                      set.pigeonRuns(set.byPigeon([](const ScoringRow&, const ScoringRow&) { return false; }, spans[1])).size(),
                  set.pigeonRuns(order).size());
    }
}

// A big table is looked through in two halves at once (the cut falls at row 40000 here): the
// pigeons come in the same order wherever the cut falls in the runs.
TEST(ScoringSetOrder, BigTableLookedThroughInHalves)
{
    // 80000 rows, so the cut at row 40000 named above falls mid-table.
    constexpr int kRows = 80000;
    auto ring = [](int n) {
        char text[16];
        // The seven zero-padded digits make byte order match number order for n below 10^7; the
        // largest n used is 119998.
        std::snprintf(text, sizeof text, "07-%07d", n);
        return std::string(text);
    };
    struct Case {
        const char* name;
        std::function<std::string(int)> ringOfRow;
    };
    const Case cases[] = {
        {"one scan, a pigeon's two rows either side of the cut", [&](int i) { return ring((i + 1) / 2); }},
        {"one scan, the rings rising across the cut", [&](int i) { return ring(i); }},
        {"the second scan starting at the cut", [&](int i) { return ring(i % 40000 * 3 + i / 40000); }},
        {"the cut inside the second scan", [&](int i) { return i < 30000 ? ring(i * 2) : ring(i - 30000); }},
        {"too many runs: hashed", [&](int i) { return ring(i * 7919 % kRows / 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScoringRow> rows(kRows);
        for (int i = 0; i < kRows; ++i)
            rows[static_cast<std::size_t>(i)].anilla = c.ringOfRow(i);
        const ScoringSet set(rows);
        const auto order = set.byPigeon([](const ScoringRow&, const ScoringRow&) { return false; });
        std::vector<std::size_t> expected(rows.size());
        std::iota(expected.begin(), expected.end(), std::size_t{0});
        std::stable_sort(expected.begin(), expected.end(),
                         [&](std::size_t a, std::size_t b) { return rows[a].anilla < rows[b].anilla; });
        ASSERT_EQ(order, expected);
        std::set<std::string> distinct;
        for (const auto& r : rows)
            distinct.insert(r.anilla);
        EXPECT_EQ(set.pigeonRuns(order).size(), distinct.size());
    }
}

// A race database in memory, to check what the loader asks for and keeps.
test::MemoryRaceDatabase memoryDb(std::vector<ConcursoRow> races, std::vector<ColdetaRow> rows)
{
    // The loader reads races and prize-list rows from these two vectors. The database records
    // which fields were asked for, for the checks below.
    test::MemoryRaceDatabase db;
    db.races = std::move(races);
    db.rows = std::move(rows);
    return db;
}

// Every row has the same licence and distance. The place is used as a tag, and veinte is the value
// under test.
ColdetaRow coldeta(const char* ring, const char* code, Value veinte, double place = 1)
{
    ColdetaRow r;
    r.anilla = ring;
    r.codigo = code;
    r.socio = "L1";
    r.distancia = 300000.0;
    r.provi = place;
    r.veinte = std::move(veinte);
    return r;
}

TEST(LoadSeason, KeepsPrizeListRowsOfTheRingSortedAndReadsOnlyScoringFields)
{
    // Only rows whose veinte is exactly "S" are kept: "N", "s" and Null drop rows 3, 4 and 5. Row
    // 2 stays even though race R2 is not listed.
    auto db = memoryDb({race("R1", "2007-04-05", 100, 20)},
                       {coldeta("07-2", "R1", "S", 1), coldeta("07-1", "R2", "S", 2), coldeta("07-1", "R1", "N", 3),
                     coldeta("07-1", "R1", "s", 4), coldeta("07-1", "R1", Value::null(), 5),
                     coldeta("07-1 ", "R1", "S", 6), coldeta("07-1", "R1", "S", 7), coldeta("o'07", "R1", "S", 8)});
    SeasonData all = loadSeason(db);
    EXPECT_EQ(db.askedFields, ColdetaFields::Scoring);
    EXPECT_EQ(db.askedRequired, coldetaScoringFields());
    EXPECT_EQ(all.dbPath, "C:\\Datos\\pal07.mdb");
    ASSERT_EQ(all.prizeRows.size(), 5u);
    std::vector<double> places;
    for (auto& r : all.prizeRows)
        places.push_back(*r.provi);
    // Byte order of rings: "07-1" before "07-1 " (a prefix sorts first), then "07-2", then "o'07".
    // Within "07-1", code R1 comes before R2.
    EXPECT_EQ(places, (std::vector<double>{7, 2, 6, 1, 8}));

    SeasonData one = loadSeason(db, "07-1");
    ASSERT_EQ(one.prizeRows.size(), 2u); // exact: "07-1 " is another ring
    EXPECT_EQ(*one.prizeRows[0].codigo, "R1");
    EXPECT_EQ(*one.prizeRows[1].codigo, "R2");

    // A ring containing a quote still matches its one row.
    SeasonData quoted = loadSeason(db, "o'07");
    ASSERT_EQ(quoted.prizeRows.size(), 1u);
    EXPECT_EQ(*quoted.prizeRows[0].provi, 8);
}

TEST(Members, FirstByNameForATrimmedLicence)
{
    // Licences are trimmed on both the stored and the asked side, so " 1234 " and "1234" are one
    // licence. Alonso is found before Zurita by name. "123" is not matched by prefix.
    OwnerIndex idx({test::member(" 1234 ", "Zurita", "C2"), test::member("1234", "Alonso", "C1"),
                     test::member("99", "Perez")});
    ASSERT_NE(idx.find(" 1234 "), nullptr);
    EXPECT_EQ(idx.find(" 1234 ")->snombre.text(), "Alonso");
    EXPECT_EQ(idx.find("123"), nullptr);

    // Among the holders of one licence, the first "order by snombre" gives: a Null name first,
    // then by code point, ties in table order (the club tells which member was found).
    auto unnamed = [](const char* club) {
        // A member whose name is Null rather than empty, to check where Null sorts.
        SocioRow m = test::member("7", "", club);
        m.snombre = Value::null();
        return m;
    };
    struct Case {
        std::vector<SocioRow> holders;
        const char* club;
    };
    // Traced per case: the Null name wins (C2); equal "Gil" keeps table order (C1); equal "Abad"
    // keeps table order (C2); two Nulls keep table order (C1); "Ñuñez" sorts after "Zuazo" by code
    // point (C2).
    const Case cases[] = {
        {{test::member("7", "Ruiz", "C1"), unnamed("C2"), test::member("7", "Abad", "C3")}, "C2"},
        {{test::member("7", "Gil", "C1"), test::member("7", "Gil", "C2")}, "C1"},
        {{test::member("7", "Mora", "C1"), test::member("7", "Abad", "C2"), test::member("7", "Abad", "C3")}, "C2"},
        {{unnamed("C1"), unnamed("C2")}, "C1"},
        {{test::member("7", "Ñuñez", "C1"), test::member("7", "Zuazo", "C2")}, "C2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.club);
        const OwnerIndex holders(c.holders);
        ASSERT_NE(holders.find("7"), nullptr);
        EXPECT_EQ(holders.find("7")->sclub.text(), c.club);
    }
}

TEST(Ranking, RowsTextsAndOrder)
{
    // Pins the decimal sign to ',' for the first ranking. Emplacing '.' later ends the first pin
    // before the second takes effect.
    std::optional<test::PinnedDecimalSign> sign(std::in_place, ',');
    OwnerIndex members({test::member("L1", "Alonso", "Club 1")});
    // Each totals row is given as ring, licence, races, km and coefficient. 07-3 ranks first with
    // 7 races despite its coefficient of 10. 07-1 then comes before 07-2 because 480 > 455.5 under
    // Higher.
    std::vector<TotalsRow> totals{{"07-1", "L1", 6, 1234.5, 480}, {"07-2", "L9", 6, 1000, 455.5},
                                  {"07-3", " L1 ", 7, 900, 10}};
    auto rows = rankingRows(totals, members, BetterCoef::Higher, KmShown::Plain);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].anilla, "07-3");
    EXPECT_EQ(rows[0].socio, "Alonso");
    // The licence is shown as stored, while the member lookup trims it to find Alonso.
    EXPECT_EQ(rows[0].licencia, " L1 ");
    EXPECT_EQ(rows[1].orden, "2");
    EXPECT_EQ(rows[1].anilla, "07-1");
    EXPECT_EQ(rows[1].km, "1234,5");
    EXPECT_EQ(rows[1].conc, "6");
    EXPECT_EQ(rows[1].coef, "480,0000");
    EXPECT_EQ(rows[1].club, "Club 1");
    // Licence L9 has no member, so the name shows as one blank and the club as empty.
    EXPECT_EQ(rows[2].socio, " ");
    EXPECT_EQ(rows[2].club, "");
    EXPECT_EQ(rows[2].coef, "455,5000");
    sign.emplace('.');
    // Under Whole, 40000.5 km is shown as "40000", while the coefficient keeps four decimals.
    auto whole = rankingRows({{"07-1", "L1", 3, 40000.5, 62.5}}, members, BetterCoef::Lower, KmShown::Whole);
    EXPECT_EQ(whole[0].km, "40000");
    EXPECT_EQ(whole[0].coef, "62.5000");
}

// One pigeon's ranking row read from the work tables alone comes out as the whole ranking shows
// it: same row of a ring ranked twice, same place through ties of count and sum, either order of
// the sums, rings with blanks around them.
TEST(Ranking, OneRowFromTheWorkTablesMatchesTheWholeRanking)
{
    test::TempDir dir;
    // A store in a fresh directory has no totals, so both look-ups must come back empty before
    // replace.
    WorkStore store(dir / "grupod.db");
    EXPECT_FALSE(store.firstRankedTotals(true));
    EXPECT_FALSE(store.rankedTotalsOf("07-1", true));
    const OwnerIndex members({test::member("L1", "Alonso", "Club 1")});
    // The data holds ties of race count and coefficient (07-1 with 07-4, 07-2 with 07-6, 07-3 with
    // 07-7). It also holds ring 07-2 twice with different sums, and the stored ring " 07-3 " with
    // blanks.
    const std::vector<TotalsRow> totals{{"07-1", "L1", 6, 1234.5, 480}, {"07-2", "L2", 6, 1000, 455.5},
                                        {" 07-3 ", "L1", 7, 900, 10},   {"07-4", "L4", 6, 800, 480},
                                        {"07-2", "L1", 6, 700, 500},    {"07-5", "L5", 0, 0, 0},
                                        {"07-6", "L6", 6, 600, 455.5},  {"07-7", "L7", 7, 500, 10}};
    store.replace({}, totals);
    auto fields = [](const RankingRow& r) {
        return std::vector<std::string>{r.orden, r.anilla, r.licencia, r.socio, r.club, r.km, r.conc, r.coef};
    };
    for (const BetterCoef better : {BetterCoef::Higher, BetterCoef::Lower}) {
        SCOPED_TRACE(better == BetterCoef::Higher ? "higher first" : "lower first");
        const bool higher = better == BetterCoef::Higher;
        const auto whole = rankingRows(totals, members, better, KmShown::Plain);
        // The ring "07-3" is asked without the blanks it was stored with, and " 07-4 " with blanks
        // it lacks, so trimming must work in both directions.
        for (const std::string ring : {"07-1", "07-2", "07-3", " 07-4 ", "07-5", "07-6", "07-7"}) {
            SCOPED_TRACE(ring);
            const RankingRow* expected = nullptr;
            // The first whole-ranking row of the ring is expected, so a ring ranked twice must
            // yield its higher-placed row.
            for (const auto& row : whole)
                if (!expected && trimBlanks(row.anilla) == trimBlanks(ring))
                    expected = &row;
            ASSERT_NE(expected, nullptr);
            const auto one = store.rankedTotalsOf(ring, higher);
            ASSERT_TRUE(one);
            // rankingRow turns one stored totals row and its position into the same texts that
            // rankingRows produces for the whole table, place number included.
            EXPECT_EQ(fields(rankingRow(one->row, one->position, members, KmShown::Plain)), fields(*expected));
        }
        const auto first = store.firstRankedTotals(higher);
        ASSERT_TRUE(first);
        // The first ranked row must equal the head of the whole ranking, for both orders of the
        // coefficient.
        EXPECT_EQ(fields(rankingRow(first->row, first->position, members, KmShown::Plain)), fields(whole.front()));
        EXPECT_FALSE(store.rankedTotalsOf("07-9", higher));
    }
}

} // namespace
} // namespace pendolia::scoring

// Grupo D: boxes, database paths, the two builders, the two qualifications, ranking and history.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "common/number_text.hpp"
#include "groupd/federation.hpp"
#include "groupd/group_d.hpp"
#include "support/guards.hpp"
#include "support/test_support.hpp"

namespace pendolia::groupd {
namespace {

using test::race;
using test::result;
using test::season;

// Every test below derives from this fixture, so the pinned decimal sign holds for the whole test
// body.
class GroupD : public ::testing::Test {
protected:
    // Numbers are compared as texts with a decimal point, whatever the locale.
    pendolia::test::PinnedDecimalSign decimalSign_{'.'};
};

// Defaults used unless a test overrides them: a 20 percent threshold, 10 members, 50 pigeons for
// each of the three tiers, seasons 2006 and 2007, a 0 to 1000 km range, a minimum of 0 km and 10
// races. The box values are texts as typed, so tests can pass spaces or decimals such as " 299 "
// or "299.5".
GroupDInputs inputs(Category c, std::string from = "0", std::string to = "1000", std::string kms = "0",
                    std::string races = "10")
{
    GroupDInputs in;
    in.category = c;
    in.loaded.percentage = 20;
    in.loaded.members = 10;
    in.loaded.pigeons = {50, 50, 50};
    in.season1 = "2006";
    in.season2 = "2007";
    in.from1 = std::move(from);
    in.to1 = std::move(to);
    in.kms = std::move(kms);
    in.races = std::move(races);
    return in;
}

// Builds a scoring row directly, without `buildScoringTable`, with members 20, pigeons 100 and
// place 1. The history test later expects exactly "20", "100" and "1" from these fields.
ScoringRow srow(const std::string& ring, const std::string& code, const std::string& date, double coef,
                double km, const std::string& licence = "L1")
{
    ScoringRow r;
    r.anilla = ring;
    r.codigo = code;
    r.licencia = licence;
    r.fecha = *DateTime::parseIso(date);
    r.coef = coef;
    r.distancia = km;
    r.socio = 20;
    r.paloma = 100;
    r.puesto = 1;
    return r;
}

// Joins each row's race code with its `quitado` mark, e.g. "R0/S", so one vector comparison checks
// both row order and marks.
std::vector<std::string> codes(const std::vector<ScoringRow>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.codigo + (r.quitado.empty() ? "" : "/" + r.quitado));
    return out;
}

TEST_F(GroupD, CategoryBoxesComeFromTheirOwnConditionSet)
{
    Conditions c;
    c.ano1 = 2006;
    c.km4 = 1500;
    c.ciento4 = 20;
    c.concurso4 = 6;
    c.concursante4 = 12;
    c.palomas4 = 40;
    c.distancia4 = 100.5;
    c.distancia41 = 800;
    c.km1 = 999; // category A's, must not show in E
    // Category E reads the fourth condition set (`km4`, `ciento4`, `concurso4`, and so on), so
    // `km1` must not reach its `kms` box.
    GroupDBoxes e = groupDBoxes(c, Category::E);
    EXPECT_EQ(e.frameCaption, "Condiciones para el Grupo D5 SPORT Internacional");
    EXPECT_EQ(e.season1, "2006");
    EXPECT_EQ(e.season2, ""); // Null year shows empty
    EXPECT_EQ(e.kms, "1500");
    EXPECT_EQ(e.percentage, "20");
    EXPECT_EQ(e.races, "6");
    EXPECT_EQ(e.members, "12");
    EXPECT_EQ(e.pigeons1, "40");
    EXPECT_EQ(e.from1, "100.5");
    EXPECT_EQ(e.to1, "800");
    EXPECT_FALSE(e.tierBoxesVisible);
    EXPECT_EQ(e.loaded.members, 12);

    // Category D takes its three pigeon thresholds from `palomas61` to `palomas63` and its tier
    // bounds from fields such as `dist621` and `dist632`. `tierBoxesVisible` is true only here.
    c.palomas61 = 10;
    c.palomas62 = 20;
    c.palomas63 = 30.5; // half to even: 30
    c.dist621 = 300;
    c.dist632 = 900;
    GroupDBoxes d = groupDBoxes(c, Category::D);
    EXPECT_EQ(d.frameCaption, "Condiciones para el Grupo D4 SPORT Internacional");
    EXPECT_TRUE(d.tierBoxesVisible);
    EXPECT_EQ(d.kms, "0"); // Null km6
    EXPECT_EQ(d.pigeons1, "10");
    EXPECT_EQ(d.pigeons2, "20");
    EXPECT_EQ(d.pigeons3, "30");
    EXPECT_EQ(d.from2, "300");
    EXPECT_EQ(d.to3, "900");
    EXPECT_EQ(d.loaded.pigeons, (std::array<std::int32_t, 3>{10, 20, 30}));

    // `groupDInputs` copies the boxes and trims the ring text, so "  07-123 " becomes "07-123".
    GroupDInputs in = groupDInputs(d, Category::D, "  07-123 ");
    EXPECT_EQ(in.ring, "07-123");
    EXPECT_EQ(in.to3, "900");
    EXPECT_EQ(in.kms, "0");
}

// `first` is optional because a first season that yields no path gives `nullopt`, as in the "07"
// case below. `second` is always text.
struct PathCase {
    Category category;
    std::optional<std::string> ruta;
    std::string season1, season2;
    std::optional<std::string> first;
    std::string second;
};

// Each case's two race-database paths, from its category, `ruta` and seasons.
void expectPaths(const std::vector<PathCase>& cases, const ExtraSettings& extra, const std::string& program,
                 const PathResolver* resolver = nullptr)
{
    for (const auto& c : cases) {
        Conditions cond;
        cond.ruta = c.ruta;
        // Each case starts from the default inputs and changes only the category and the two
        // season texts. `ruta` is the only condition that is set.
        GroupDInputs in = inputs(c.category);
        in.season1 = c.season1;
        in.season2 = c.season2;
        SeasonPaths p = groupDDatabasePaths(in, cond, extra, program, resolver);
        EXPECT_EQ(p.first, c.first) << c.season1;
        EXPECT_EQ(p.second, c.second) << c.season2;
    }
}

// The expectations trace the joining rules. A `ruta` ending in a backslash is joined directly,
// giving "C:\Datos\pal06.mdb". Without the backslash the text is joined as typed, giving
// "C:\Datospal06.mdb". A null `ruta` falls back to the program folder, also joined as typed.
// Category D ignores `ruta` and uses `rutad`. A season is not read as a whole year: "207" gives
// pal7.mdb, "7" gives pal.mdb, and " 2007" gives pal07.mdb.
TEST_F(GroupD, DatabasePaths)
{
    const std::string rutad = ExtraSettings{}.rutad;
    const std::vector<PathCase> cases{
        {Category::A, "C:\\Datos\\", "2006", "2007", "C:\\Datos\\pal06.mdb", "C:\\Datos\\pal07.mdb"},
        {Category::B, "C:\\Datos", "2006", "2007", "C:\\Datospal06.mdb", "C:\\Datospal07.mdb"},
        {Category::C, std::nullopt, "2006", "2007", "/prog/datapal06.mdb", "/prog/datapal07.mdb"},
        {Category::E, "", "07", "2007", std::nullopt, "/prog/datapal07.mdb"},
        {Category::A, "C:\\Datos\\", "207", " 2007", "C:\\Datos\\pal7.mdb", "C:\\Datos\\pal07.mdb"},
        {Category::A, "C:\\Datos\\", "2006", "7", "C:\\Datos\\pal06.mdb", "C:\\Datos\\pal.mdb"},
        {Category::D, "C:\\Datos\\", "2006", "2007", rutad + "pal06.mdb", rutad + "pal07.mdb"},
    };
    // The default `rutad` is pinned here because case D's expected paths are built from it.
    EXPECT_EQ(rutad, "C:\\Archivos de Programa\\Zurita\\Datos\\");
    expectPaths(cases, ExtraSettings{}, "/prog/data");
}

// Read through the drive map, a folder text that names an existing folder is that folder, with
// or without its trailing separator; one that names nothing is joined as typed.
TEST_F(GroupD, DatabasePathsOfAnExistingFolderWithoutItsSeparator)
{
    // The temporary folder's drives/c tree acts as the drive map for `PathResolver`. "C:\Datos"
    // and "C:\Zurita" exist there, so they gain a separator. "C:\Otros" does not exist, so it is
    // still joined as typed.
    test::TempDir dir;
    std::filesystem::create_directories(dir / "drives" / "c" / "Datos");
    std::filesystem::create_directories(dir / "drives" / "c" / "Zurita");
    const PathResolver resolver(dir.path());
    ExtraSettings extra;
    extra.rutad = "C:\\Zurita";
    const std::string program = dir.path().string();
    const std::vector<PathCase> cases{
        {Category::B, "C:\\Datos", "2006", "2007", "C:\\Datos\\pal06.mdb", "C:\\Datos\\pal07.mdb"},
        {Category::B, "C:\\Otros", "2006", "2007", "C:\\Otrospal06.mdb", "C:\\Otrospal07.mdb"},
        {Category::C, std::nullopt, "2006", "2007", program + "/pal06.mdb", program + "/pal07.mdb"},
        {Category::D, "C:\\Datos", "2006", "2007", "C:\\Zurita\\pal06.mdb", "C:\\Zurita\\pal07.mdb"},
    };
    expectPaths(cases, extra, program, &resolver);
}

TEST_F(GroupD, BothSeasonsAreScannedAndTheFirstMayBeSkipped)
{
    auto s1 = season({race("A1", "2006-05-01", 100, 20)}, {result("06-1", "A1", 1, 300000)});
    auto s2 = season({race("B1", "2007-05-01", 100, 20)}, {result("07-1", "B1", 1, 300000)});
    // The first season is passed by pointer. `temporada` records which season each written row
    // came from, 1 or 2.
    auto rows = buildScoringTable(inputs(Category::C), &s1, s2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].temporada, 1);
    EXPECT_EQ(rows[1].temporada, 2);
    // Passing `nullptr` for the first season skips it, leaving only the second season's row.
    EXPECT_EQ(buildScoringTable(inputs(Category::C), nullptr, s2).size(), 1u);
}

TEST_F(GroupD, TiersWriteASecondSeasonResultOncePerTierAndTheFirstSeasonOnce)
{
    GroupDInputs in = inputs(Category::D, "100", "400");
    in.from2 = "300";
    in.to2 = "600";
    in.from3 = "350";
    in.to3 = "700";
    // The tier 3 threshold is raised to 150, so a 100-pigeon race reaches tiers 1 and 2 only.
    in.loaded.pigeons = {50, 50, 150};
    // 375 km lies in the three ranges; the race has 200 pigeons, above every threshold.
    auto s1 = season({race("A1", "2006-05-01", 200, 20)}, {result("06-1", "A1", 1, 375000)});
    // The B1 result is keyed "B1 " with a trailing space. It still joins race B1 and is written
    // with codigo "B1".
    auto s2 = season({race("B1", "2007-05-01", 200, 20), race("B2", "2007-05-08", 100, 20)},
                     {result("07-1", "B1 ", 1, 375000), result("07-1", "B2", 2, 375000)});
    // Written order is the first season once in tier 1, then the whole second season tier by tier.
    // Each second-season result is written once for every tier whose range and pigeon threshold it
    // meets.
    auto rows = buildScoringTable(in, &s1, s2);
    std::vector<std::pair<std::string, int>> written;
    for (const auto& r : rows)
        written.emplace_back(r.codigo, r.tramo);
    // Scan by scan: tier 3 needs more than 150 pigeons, so B2 (100) stops at tier 2.
    EXPECT_EQ(written, (std::vector<std::pair<std::string, int>>{
                           {"A1", 1}, {"B1", 1}, {"B2", 1}, {"B1", 2}, {"B2", 2}, {"B1", 3}}));
    EXPECT_DOUBLE_EQ(rows[1].coef, 5); // 1 x 1000 / 200
}

TEST_F(GroupD, SecondTierUpperBoundIsRoundedToAWholeNumber)
{
    // Tiers 1 and 3 are 0 to 0 and take nothing here, so only tier 2 can write a row. The 299 km
    // result is kept and the 300 km one is not, so the rounded upper bound is exclusive.
    GroupDInputs in = inputs(Category::D, "0", "0");
    in.from2 = "100";
    in.to2 = "300.5"; // rounds to 300: 300 km does not count
    in.from3 = "0";
    in.to3 = "0";
    auto s2 = season({race("B1", "2007-05-01", 100, 20)},
                     {result("07-1", "B1", 1, 300000), result("07-2", "B1", 2, 299000)});
    auto rows = buildScoringTable(in, nullptr, s2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].anilla, "07-2");
}

TEST_F(GroupD, SameDayKeepsTheBetterCoefficientOfTheCategory)
{
    // R1: 100 pigeons, place 2. R2: 1000 pigeons, place 15. Same date.
    // A: 95 vs 93 (R1 better). C: 20 vs 15 (R2 better).
    auto s2 = season({race("R1", "2007-05-01", 100, 20), race("R2", "2007-05-01", 1000, 20)},
                     {result("07-1", "R1", 2, 300000), result("07-1", "R2", 15, 300000)});
    // The same two results go through categories A and C. Each category's usual formula decides
    // which race of the day is kept.
    for (auto [cat, kept, gone] : {std::tuple{Category::A, "R1", "R2"}, std::tuple{Category::C, "R2", "R1"}}) {
        GroupDInputs in = inputs(cat);
        FateCollector fates;
        // One collector goes to both calls: the builder records each written result, and the
        // qualifier then records why a result was removed and which code beat it.
        auto out = qualifyPigeons(in, buildScoringTable(in, nullptr, s2, &fates), &fates);
        EXPECT_EQ(codes(out.scoring), std::vector<std::string>{kept});
        ASSERT_EQ(out.totals.size(), 1u);
        EXPECT_EQ(out.totals[0].concurso, 1);
        for (const auto& f : fates.results)
            if (f.codigo == gone) {
                EXPECT_EQ(f.fate, Fate::SameDayBetter);
                EXPECT_EQ(f.betterCodigo, kept);
            }
    }
}

TEST_F(GroupD, BestRacesCountAndTheRestStayMarked)
{
    // Eight results of one pigeon on eight dates, coefficients 10..80, 100 km each.
    std::vector<ScoringRow> rows;
    const double coefs[] = {30, 80, 10, 50, 70, 20, 60, 40};
    for (int i = 0; i < 8; ++i)
        rows.push_back(srow("07-1", "R" + std::to_string(i), "2007-05-0" + std::to_string(i + 1), coefs[i], 100));
    // `noteWritten(i, f)` registers scoring row i in the collector, so `qualifyPigeons` can set
    // that row's fate and `written(i)` can read it back.
    FateCollector fates;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ResultFate f;
        f.codigo = rows[i].codigo;
        fates.noteWritten(i, f);
    }
    // Only five races count. Sorted high to low, the coefficients are 80 R1, 70 R4, 60 R6, 50 R3,
    // 40 R7, 30 R0, 20 R5 and 10 R2. That gives R0 rank 6 and R2 rank 8, with 5 × 100 km = 500 in
    // the totals.
    auto out = qualifyPigeons(inputs(Category::A, "0", "1000", "0", "5"), rows, &fates);
    // A: higher is better; 10, 20, 30 are beyond the best five.
    EXPECT_EQ(codes(out.scoring),
              (std::vector<std::string>{"R0/S", "R1", "R2/S", "R3", "R4", "R5/S", "R6", "R7"}));
    ASSERT_EQ(out.totals.size(), 1u);
    EXPECT_EQ(out.totals[0].concurso, 5);
    EXPECT_EQ(out.totals[0].distancia, 500);
    EXPECT_DOUBLE_EQ(out.totals[0].coef, 80 + 70 + 60 + 50 + 40);
    EXPECT_EQ(fates.written(2)->fate, Fate::BeyondBestRaces);
    EXPECT_EQ(fates.written(2)->rank, 8);
    EXPECT_EQ(fates.written(0)->rank, 6);
    EXPECT_EQ(fates.written(1)->fate, Fate::Counted);

    // C: lower is better; the same rows keep 10..50.
    auto outC = qualifyPigeons(inputs(Category::C, "0", "1000", "0", "5"), rows);
    EXPECT_EQ(codes(outC.scoring),
              (std::vector<std::string>{"R0", "R1/S", "R2", "R3", "R4/S", "R5", "R6/S", "R7"}));
    EXPECT_DOUBLE_EQ(outC.totals[0].coef, 150);
}

TEST_F(GroupD, PigeonsQualifiedInSpansSideBySideGiveTheTablesOfOneThread)
{
    // Without a fate collector the pigeons are qualified in two spans at once; with one, on one
    // thread. Many pigeons (rings of varying length, so that ring order is not write order), with
    // same-day results, equal coefficients and results in every tier, must come out the same.
    std::mt19937 random(20261213);
    std::vector<ScoringRow> rows;
    for (int race = 0; race < 40; ++race)
        for (int pigeon = 0; pigeon < 300; ++pigeon) {
            if (random() % 3 != 0)
                continue;
            // `pigeon * 37 % 1000` gives rings of one to three digits, such as "07-0", "07-37" and
            // "07-370", so text order of rings differs from write order.
            const std::string ring = "07-" + std::to_string(pigeon * 37 % 1000);
            // `race / 2` puts two races on each day, from the 10th onward, so the same-day rule is
            // exercised.
            const std::string day = "2007-05-" + std::to_string(10 + race / 2); // two races a day
            rows.push_back(srow(ring, "R" + std::to_string(race), day, double(random() % 8), 50.0 + random() % 900,
                                "L" + std::to_string(pigeon % 7)));
        }
    for (Category cat : {Category::A, Category::C, Category::D}) {
        SCOPED_TRACE(categoryLetter(cat));
        // A 500 km minimum and four counting races, with overlapping tiers of 0 to 1000, 300 to
        // 1000 and 600 to 1000 km for category D.
        GroupDInputs in = inputs(cat, "0", "1000", "500", "4");
        in.from2 = "300";
        in.to2 = "1000";
        in.from3 = "600";
        in.to3 = "1000";
        FateCollector oneThread;
        // Passing a collector forces the single-thread path, whose tables are the reference for
        // the two-span run on the next line.
        const WorkTables expected = qualifyPigeons(in, rows, &oneThread);
        const WorkTables inSpans = qualifyPigeons(in, rows);
        ASSERT_GT(expected.totals.size(), 100u);
        EXPECT_LT(expected.scoring.size(), rows.size()); // some results were deleted
        EXPECT_EQ(inSpans.scoring, expected.scoring);
        EXPECT_EQ(inSpans.totals, expected.totals);
    }
}

TEST_F(GroupD, EqualCoefficientsKeepWriteOrderInTheBestRaces)
{
    // Both coefficients are 50 and one race counts. The first written row, R2, is kept even though
    // R1 has the lower code.
    std::vector<ScoringRow> rows{srow("07-1", "R2", "2007-05-01", 50, 100), srow("07-1", "R1", "2007-05-02", 50, 100)};
    auto out = qualifyPigeons(inputs(Category::A, "0", "1000", "0", "1"), rows);
    EXPECT_EQ(codes(out.scoring), (std::vector<std::string>{"R2", "R1/S"}));
}

// `kms` is the minimum-distance box text. `ranked` says whether a pigeon whose counted distance
// totals 300 km should then appear in the totals.
struct MinimumCase {
    const char* kms;
    bool ranked;
};

TEST_F(GroupD, MinimumKilometresMustBeExceeded)
{
    // Three results of 100 km; category D keeps two per tier, so there two of 150 km.
    const std::vector<ScoringRow> rowsAC{srow("07-1", "R1", "2007-05-01", 10, 100),
                                         srow("07-1", "R2", "2007-05-02", 10, 100),
                                         srow("07-1", "R3", "2007-05-03", 10, 100)};
    // Category D keeps only two results per tier, so two 150 km rows give the same 300 km total as
    // three 100 km rows in A and C.
    const std::vector<ScoringRow> rowsD{srow("07-1", "R1", "2007-05-01", 10, 150),
                                        srow("07-1", "R2", "2007-05-02", 10, 150)};
    // 300 km must be exceeded, so "300" fails and " 299 " passes after trimming. "299.5" rounds to
    // 300 and fails, while "298.5" rounds to 298 and passes. An empty box sets no minimum.
    for (auto c : {MinimumCase{"300", false}, MinimumCase{" 299 ", true}, MinimumCase{"299.5", false},
                   MinimumCase{"298.5", true}, MinimumCase{"", true}}) {
        for (Category cat : {Category::A, Category::C, Category::D}) {
            const auto& rows = cat == Category::D ? rowsD : rowsAC;
            FateCollector fates;
            auto out = qualifyPigeons(inputs(cat, "0", "1000", c.kms), rows, &fates);
            EXPECT_EQ(out.totals.size(), c.ranked ? 1u : 0u) << c.kms;
            ASSERT_EQ(fates.verdicts.size(), 1u);
            EXPECT_EQ(fates.verdicts[0].ranked, c.ranked);
            EXPECT_EQ(fates.verdicts[0].km, 300);
            // The rows stay whether or not the pigeon is ranked.
            EXPECT_EQ(out.scoring.size(), rows.size());
        }
    }
}

TEST_F(GroupD, LicenceIsTheFirstRowsInRaceCodeOrder)
{
    // The licence comes from R1, the lowest race code, and not from R2, the first row written.
    std::vector<ScoringRow> rows{srow("07-1", "R2", "2007-05-01", 10, 100, "first-written"),
                                 srow("07-1", "R1", "2007-05-02", 10, 100, "lowest-code")};
    auto out = qualifyPigeons(inputs(Category::C), rows);
    ASSERT_EQ(out.totals.size(), 1u);
    EXPECT_EQ(out.totals[0].licencia, "lowest-code");
}

TEST_F(GroupD, TierRuleKeepsTwoBestPerTier)
{
    // Tier 1 is 100 to 400 km and tier 2 is 300 to 600 km, so 350 km is in both. Tier 1 sorted low
    // to high is 1 T1b, 2 T1d, 2.7 Both, 3 T1c and 4 T1a. That gives the ranks 3, 4 and 5 checked
    // below. Totals: four races and 200 + 200 + 500 + 500 = 1400 km.
    GroupDInputs in = inputs(Category::D, "100", "400");
    in.from2 = "300";
    in.to2 = "600";
    in.from3 = "0";
    in.to3 = "0";
    // Four results in tier 1 only (200 km): the two lowest coefficients stay.
    std::vector<ScoringRow> rows{srow("07-1", "T1a", "2007-05-01", 4, 200), srow("07-1", "T1b", "2007-05-02", 1, 200),
                                 srow("07-1", "T1c", "2007-05-03", 3, 200), srow("07-1", "T1d", "2007-05-04", 2, 200),
                                 // Tier 2 only (500 km): both stay.
                                 srow("07-1", "T2a", "2007-05-05", 1.5, 500), srow("07-1", "T2b", "2007-05-06", 2.5, 500),
                                 // In tiers 1 and 2 (350 km): third in both, tier 1 named first.
                                 srow("07-1", "Both", "2007-05-07", 2.7, 350)};
    FateCollector fates;
    for (std::size_t i = 0; i < rows.size(); ++i)
        fates.noteWritten(i, ResultFate{});
    auto out = qualifyPigeons(in, rows, &fates);
    EXPECT_EQ(codes(out.scoring), (std::vector<std::string>{"T1b", "T1d", "T2a", "T2b"}));
    ASSERT_EQ(out.totals.size(), 1u);
    EXPECT_EQ(out.totals[0].concurso, 4);
    EXPECT_EQ(out.totals[0].distancia, 1400);
    // "Both" is third in both tiers. `fullTier` names tier 1 because tier 1 is checked first.
    EXPECT_EQ(fates.written(6)->fate, Fate::TierFull);
    EXPECT_EQ(fates.written(6)->fullTier, 1);
    EXPECT_EQ(fates.written(6)->rank, 3);
    EXPECT_EQ(fates.written(2)->rank, 4);
    EXPECT_EQ(fates.written(0)->rank, 5);
}

TEST_F(GroupD, TierRuleDeletesAResultKeptByOneTierWhenTheOtherIsFull)
{
    GroupDInputs in = inputs(Category::D, "100", "400");
    in.from2 = "300";
    in.to2 = "600";
    in.from3 = "0";
    in.to3 = "0";
    // Tier 1 sorted is Both (3) then T1 (4), so Both is first there. Tier 2 holds T2a (1), T2b (2)
    // and Both (3), so Both is third there. That one full tier is enough to delete Both, after
    // which T1 stays in tier 1.
    std::vector<ScoringRow> rows{srow("07-1", "T2a", "2007-05-05", 1, 500), srow("07-1", "T2b", "2007-05-06", 2, 500),
                                 srow("07-1", "Both", "2007-05-07", 3, 350),
                                 srow("07-1", "T1", "2007-05-08", 4, 200)};
    FateCollector fates;
    for (std::size_t i = 0; i < rows.size(); ++i)
        fates.noteWritten(i, ResultFate{});
    auto out = qualifyPigeons(in, rows, &fates);
    // "Both" is tier 1's first but tier 2's third.
    EXPECT_EQ(codes(out.scoring), (std::vector<std::string>{"T2a", "T2b", "T1"}));
    EXPECT_EQ(fates.written(2)->fate, Fate::TierFull);
    EXPECT_EQ(fates.written(2)->fullTier, 2);
    EXPECT_EQ(fates.written(2)->rank, 3);
}

TEST_F(GroupD, TierDuplicatesOfOneResultFallToTheSameDayRule)
{
    // A second-season result written by tiers 1 and 2: two rows of one race and date.
    GroupDInputs in = inputs(Category::D, "100", "400", "500");
    in.from2 = "300";
    in.to2 = "600";
    in.from3 = "0";
    in.to3 = "0";
    // The 350 km result lies in tiers 1 and 2, so the builder writes two rows for one race and
    // date.
    auto s2 = season({race("B1", "2007-05-01", 100, 20)}, {result("07-1", "B1", 1, 350000)});
    auto out = qualifyPigeons(in, buildScoringTable(in, nullptr, s2));
    // The same-day rule keeps the first written (equal coefficients).
    ASSERT_EQ(out.scoring.size(), 1u);
    EXPECT_EQ(out.scoring[0].tramo, 1);
    // With a 500 km minimum and only 350 km counted, the pigeon is not ranked, although its row
    // stays.
    EXPECT_TRUE(out.totals.empty());
}

TEST_F(GroupD, RankingOrderByRacesThenCoefficientOfTheCategory)
{
    const OwnerIndex none;
    // The fields are ring, licence, races, distance and coefficient. More races rank first, so
    // 07-3 leads on 7 races despite a coefficient of 1. Among the pigeons with 6 races, A puts the
    // higher coefficient first.
    std::vector<TotalsRow> a{{"07-1", "L", 6, 900, 455.5}, {"07-2", "L", 6, 900, 480}, {"07-3", "L", 7, 900, 1}};
    auto ra = rankingRows(a, none, betterCoefOf(usualFormula(Category::A)), KmShown::Plain);
    EXPECT_EQ((std::vector<std::string>{ra[0].anilla, ra[1].anilla, ra[2].anilla}),
              (std::vector<std::string>{"07-3", "07-2", "07-1"}));
    // In category C, 07-3 leads on races. Then the lower coefficient 12.3456 comes first, and the
    // two 20s keep their input order, 07-1 before 07-4.
    std::vector<TotalsRow> c{{"07-1", "L", 6, 900, 20}, {"07-2", "L", 6, 900, 12.3456}, {"07-3", "L", 7, 900, 99},
                             {"07-4", "L", 6, 900, 20}};
    auto rc = rankingRows(c, none, betterCoefOf(usualFormula(Category::C)), KmShown::Plain);
    EXPECT_EQ((std::vector<std::string>{rc[0].anilla, rc[1].anilla, rc[2].anilla, rc[3].anilla}),
              (std::vector<std::string>{"07-3", "07-2", "07-1", "07-4"}));
    // The coefficient is shown as text with four decimals.
    EXPECT_EQ(rc[1].coef, "12.3456");
}

TEST_F(GroupD, HistoryShowsTheMarkedRowsInDateOrder)
{
    std::vector<ScoringRow> rows{srow("07-1", "R3", "2007-05-03", 30, 100), srow("07-1", "R1", "2007-05-01", 10, 100),
                                 srow("07-1", "R2", "2007-05-01", 90, 100), srow("07-2", "X", "2007-05-01", 90, 100)};
    rows[0].cnombre = "  Madrid ";
    rows[0].codigo = " R3 ";
    // One race counts. R2 beats R1 on the same day and removes it, R2 counts, and R3 stays marked
    // "S".
    auto out = qualifyPigeons(inputs(Category::A, "0", "1000", "0", "1"), rows);
    // The ring is given with a trailing space. The padded codigo and cnombre of R3 also come out
    // trimmed, and the date shows as day/month/two-digit year.
    auto h = pigeonHistory(out.scoring, usualFormula(Category::A), "07-1 ");
    ASSERT_EQ(h.size(), 2u); // R1 went on the same day as the better R2
    EXPECT_EQ(h[0].codigo, "R2");
    EXPECT_EQ(h[0].q, "");
    EXPECT_EQ(h[0].fecha, "01/05/07");
    EXPECT_EQ(h[1].codigo, "R3");
    EXPECT_EQ(h[1].concurso, "Madrid");
    EXPECT_EQ(h[1].q, "S");
    EXPECT_EQ(h[1].coef, "30.0000");
    EXPECT_EQ(h[1].palomas, "100");
    EXPECT_EQ(h[1].dist, "100");
    EXPECT_EQ(h[1].socios, "20");
    EXPECT_EQ(h[1].puesto, "1");

    // Category C orders a day's rows by ascending coefficient; D leaves no marked rows.
    std::vector<ScoringRow> day{srow("07-1", "Hi", "2007-05-01", 9, 100), srow("07-1", "Lo", "2007-05-01", 3, 100)};
    // History is built here from rows that were not qualified, so only the ordering of a day's
    // rows is checked.
    auto hc = pigeonHistory(day, usualFormula(Category::C), "07-1");
    EXPECT_EQ(hc[0].codigo, "Lo");
    auto hd = pigeonHistory(qualifyPigeons(inputs(Category::D, "0", "1000", "0", "1"), rows).scoring, usualFormula(Category::D), "07-1");
    for (const auto& r : hd)
        EXPECT_EQ(r.q, "");
}

TEST_F(GroupD, EmptyRankingSaysSo)
{
    // The only race has 10 pigeons against the 50 the inputs load, and the ranking comes out
    // empty. The expected message keeps its trailing space.
    auto s2 = season({race("B1", "2007-05-01", 10, 20)}, {result("07-1", "B1", 1, 300000)});
    auto out = computeGroupD(inputs(Category::A), nullptr, s2, OwnerIndex{});
    EXPECT_TRUE(out.ranking.empty());
    EXPECT_EQ(out.message, "No Hay Ningun Registro ");
}

// Every result of a generated federation has exactly one fate per scan, the counted ones are
// the totals, and the verdicts agree with the ranking.
TEST_F(GroupD, FatesAgreeWithTheRankingOnAGeneratedFederation)
{
    // A fixed seed keeps the generated federation the same on every run.
    std::mt19937 rng(7);
    // Season 1 dates fall in 2006 and season 2 in 2007. Race days cycle from the 10th to the 14th,
    // so several races share a day.
    auto gen = [&](int season, int races, int pigeons) {
        std::vector<ConcursoRow> rs;
        for (int r = 0; r < races; ++r)
            rs.push_back(race("R" + std::to_string(r), "200" + std::to_string(season + 5) + "-05-" +
                                                           std::to_string(10 + r % 5),
                              double(40 + rng() % 200), double(5 + rng() % 20)));
        // Race codes are drawn from `races + 1` values, so some results name "R12", a race the
        // season lacks. Places run from 1 to 60 and distances from 50 to 750 km. `p % 40` makes
        // pigeons 40 to 59 reuse rings 0 to 19.
        std::vector<PrizeRow> rows;
        for (int p = 0; p < pigeons; ++p)
            for (int r = 0; r < races; ++r)
                // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
                if (rng() % 3 == 0)
                    rows.push_back(result("0" + std::to_string(season + 5) + "-" + std::to_string(p % 40),
                                          "R" + std::to_string(rng() % (races + 1)), double(1 + rng() % 60),
                                          double(50000 + rng() % 700000), "L" + std::to_string(p % 7)));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        return season == 1 ? test::season(rs, rows, "pal06.mdb") : test::season(rs, rows, "pal07.mdb");
    };
    auto s1 = gen(1, 12, 60);
    auto s2 = gen(2, 12, 60);
    for (Category cat : {Category::A, Category::B, Category::C, Category::D, Category::E}) {
        // Tier 3 (50 to 350 km) overlaps tier 1 (100 to 600 km), and tiers 1 and 2 overlap from
        // 300 to 600 km, so D results are written more than once.
        GroupDInputs in = inputs(cat, "100", "600", "400", "4");
        in.from2 = "300";
        in.to2 = "700";
        in.from3 = "50";
        in.to3 = "350";
        in.loaded.pigeons = {60, 80, 100};
        FateCollector fates;
        auto out = computeGroupD(in, &s1, s2, OwnerIndex{}, &fates);
        // Category D scans the second season once per tier and the first season once. Every other
        // category scans each season once.
        const std::size_t scans = cat == Category::D ? s1.prizeRows.size() + 3 * s2.prizeRows.size()
                                                     : s1.prizeRows.size() + s2.prizeRows.size();
        EXPECT_EQ(fates.results.size(), scans);
        std::map<std::string, int> counted;
        for (const auto& f : fates.results)
            if (f.fate == Fate::Counted)
                ++counted[f.anilla];
        std::set<std::string> ranked;
        for (const auto& r : out.ranking)
            ranked.insert(r.anilla);
        for (const auto& t : out.tables.totals)
            EXPECT_EQ(counted[t.anilla], t.concurso) << t.anilla;
        ASSERT_FALSE(ranked.empty());
        for (const auto& v : fates.verdicts) {
            EXPECT_EQ(v.ranked, ranked.count(v.anilla) == 1) << v.anilla;
            EXPECT_EQ(v.races, counted[v.anilla]) << v.anilla;
            if (v.ranked) {
                ASSERT_TRUE(v.orden);
                // `orden` is the pigeon's 1-based position in the ranking.
                EXPECT_EQ(out.ranking[*v.orden - 1].anilla, v.anilla);
            }
        }
    }
}

} // namespace
} // namespace pendolia::groupd

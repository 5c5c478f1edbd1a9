// Grupo C: derived boxes, database paths, the one-pigeon scoring table, the kilometre test,
// ranking row and history.
#include <gtest/gtest.h>

#include "common/number_text.hpp"
#include "groupc/group_c.hpp"
#include "groupd/federation.hpp"
#include "support/guards.hpp"

namespace pendolia::groupc {
namespace {

using test::race;
using test::result;
using test::season;

class GroupC : public ::testing::Test {
protected:
    // Numbers are compared as texts with a decimal point, whatever the locale.
    pendolia::test::PinnedDecimalSign decimalSign_{'.'};
};

// Builds a baseline of inputs for seasons 2006 and 2007 with every kilometre box at "0", so no
// distance is required. Only the ring varies, which lets a test check how a padded ring is
// trimmed.
GroupCInputs inputs(const std::string& ring = "06-1")
{
    GroupCInputs in;
    in.wciento = 20;
    in.wconcursante = 10;
    in.wpalomas = 50;
    in.season1 = "2006";
    in.season2 = "2007";
    in.maleFirst = "0";
    in.femaleFirst = "0";
    in.maleSecond = "0";
    in.femaleSecond = "0";
    in.sex = "Macho";
    in.canilla = ring;
    return in;
}

// Builds one scoring row for the qualification tests. The date is dereferenced unchecked, so every
// caller passes a valid ISO date. A date with no time part and one with a time are told apart by
// the same-day rule.
ScoringRow srow(const std::string& date, double coef, double km, const std::string& code = "R")
{
    ScoringRow r;
    r.anilla = "06-1";
    r.codigo = code;
    r.licencia = "L1";
    r.fecha = *DateTime::parseIso(date);
    r.coef = coef;
    r.distancia = km;
    return r;
}

TEST_F(GroupC, BoxesDeriveTheKilometresOfEachSexAndSeason)
{
    // The boxes take male kilometres from ckm1 and female kilometres from ckm2. The first season
    // gets km7 percent and the other seasons get km30 percent: 1500×60% = 900 and 1200×40% = 480.
    Conditions c;
    c.ciento = 20;
    c.concursante = 12.5; // half to even: 12
    c.palomas = 40;
    c.km = 2000;
    c.ano1 = 2006;
    c.ano2 = 2007;
    c.ckm1 = 1500;
    c.ckm2 = 1200;
    c.km7 = 60;
    c.km30 = 40;
    GroupCBoxes b = groupCBoxes(c);
    EXPECT_EQ(b.wconcursante, 12);
    EXPECT_EQ(b.members, "12");
    EXPECT_EQ(b.km, "2000");
    EXPECT_EQ(b.maleFirst, "900");
    EXPECT_EQ(b.femaleFirst, "720");
    EXPECT_EQ(b.maleSecond, "600");
    EXPECT_EQ(b.femaleSecond, "480");
    EXPECT_EQ(b.kmHeading, "Total Km        2006            2007");
    // The first text is scaled by the second as a percentage: 1234 × 55 / 100 = 678.7.
    EXPECT_EQ(derivedKm("1234", "55"), "678.7");

    // With default conditions, the season box comes out blank while the numeric boxes read "0".
    Conditions empty;
    GroupCBoxes e = groupCBoxes(empty);
    EXPECT_EQ(e.season1, "");
    EXPECT_EQ(e.percentage, "0");
    EXPECT_EQ(e.maleFirst, "0");

    // The ring is trimmed on the way in, and the derived boxes and weights are carried over
    // unchanged.
    GroupCInputs in = groupCInputs(b, "Hembra", " 06-1 ");
    EXPECT_EQ(in.canilla, "06-1");
    EXPECT_EQ(in.femaleSecond, "480");
    EXPECT_EQ(in.wciento, 20);
}

TEST_F(GroupC, DatabasePathsReadTheFirstSeasonTwiceWhenTheSecondIsZero)
{
    struct Case {
        std::string s1, s2;
        std::optional<std::string> first;
        std::string second;
    };
    // A path is ruta, then "pal", then the season's last two digits, then ".mdb". A second season
    // of "0" or non-numeric text reuses the first season's file. A leading blank still yields 07.
    // A two-digit first season gives no file at all.
    Conditions cond;
    cond.ruta = "C:\\Datos\\";
    for (const auto& c : {Case{"2006", "2007", "C:\\Datos\\pal06.mdb", "C:\\Datos\\pal07.mdb"},
                          Case{"2006", "0", "C:\\Datos\\pal06.mdb", "C:\\Datos\\pal06.mdb"},
                          Case{"2006", "abc", "C:\\Datos\\pal06.mdb", "C:\\Datos\\pal06.mdb"},
                          Case{"2006", " 2007", "C:\\Datos\\pal06.mdb", "C:\\Datos\\pal07.mdb"},
                          Case{"2006", "7", "C:\\Datos\\pal06.mdb", "C:\\Datos\\pal.mdb"},
                          Case{"06", "2007", std::nullopt, "C:\\Datos\\pal07.mdb"}}) {
        GroupCInputs in = inputs();
        in.season1 = c.s1;
        in.season2 = c.s2;
        SeasonPaths p = groupCDatabasePaths(in, cond, "/prog");
        EXPECT_EQ(p.first, c.first) << c.s2;
        EXPECT_EQ(p.second, c.second) << c.s2;
    }
}

struct CutCase {
    double pigeons, members, place;
    std::int32_t percentage;
    bool counts;
};

TEST_F(GroupC, ARaceCountsAboveTheMinimumsAndInsideTheCut)
{
    // A race counts only if its pigeons exceed wpalomas and its members exceed wconcursante. The
    // place must also fall below the cut of pigeons×percentage/100. So 250 pigeons at 20% admits
    // place 49 but not 50, 37 at 10% (3.7) admits up to 3, and 25 at 10% (2.5) admits only place
    // 1.
    for (const auto& c : {CutCase{250, 20, 49, 20, true}, CutCase{250, 20, 50, 20, false},
                          CutCase{37, 20, 3, 10, true}, CutCase{37, 20, 4, 10, false},
                          CutCase{25, 20, 1, 10, true}, CutCase{25, 20, 2, 10, false},
                          CutCase{20, 20, 1, 100, false},  // exactly wpalomas pigeons
                          CutCase{100, 10, 1, 20, false}, // exactly wconcursante members
                          CutCase{21, 11, 1, 20, true}}) {
        GroupCInputs in = inputs();
        in.wpalomas = 20;
        in.wciento = c.percentage;
        auto s = season({race("R1", "2007-05-01", c.pigeons, c.members)}, {result("06-1", "R1", c.place, 300000)});
        auto rows = buildScoringTable(in, nullptr, s);
        EXPECT_EQ(rows.size(), c.counts ? 1u : 0u) << c.pigeons << " pigeons, place " << c.place;
    }
}

TEST_F(GroupC, CoefficientAndKilometres)
{
    auto s = season({race("R1", "2007-05-01", 120, 20), race("R2", "2007-05-08", 6000, 20)},
                    {result("06-1", "R1", 3, 312500), result("06-1", "R2", 3, 313500)});
    auto rows = buildScoringTable(inputs(), nullptr, s);
    ASSERT_EQ(rows.size(), 2u);
    // Place 3 of 120 pigeons gives 3×1000/120 = 25.
    EXPECT_DOUBLE_EQ(rows[0].coef, 25);
    // Distance is stored in metres and shown in kilometres, going to the even neighbour on a half.
    // So 312500 gives 312 and 313500 gives 314.
    EXPECT_EQ(rows[0].distancia, 312);
    EXPECT_DOUBLE_EQ(rows[1].coef, 0.6);
    EXPECT_EQ(rows[1].distancia, 314);
}

TEST_F(GroupC, RowsCarryTheJudgedRingTheSeasonLicenceAndSexOnTheFirstSeason)
{
    auto s1 = season({race("A1", "2006-05-01", 100, 20), race("A2", "2006-05-08", 100, 20)},
                     {result("06-1", "A1", 1, 300000, " first "), result("06-1", "A2", 2, 300000, "other")});
    auto s2 = season({race("B1", "2007-05-01", 100, 20)}, {result("06-1", "B1  ", 1, 300000, "second")});
    // The padded ring must still match the results' "06-1", and the rows carry the trimmed ring.
    GroupCInputs in = inputs(" 06-1 ");
    auto rows = buildScoringTable(in, &s1, s2);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].anilla, "06-1");
    // The licence " first " is trimmed. It comes from the season's first result row and is applied
    // to every row of that season, even where a later result names another licence.
    EXPECT_EQ(rows[0].licencia, "first");
    EXPECT_EQ(rows[1].licencia, "first"); // the season's first row gives the licence
    // Only first-season rows carry a sexo value; second-season rows leave it empty.
    EXPECT_EQ(rows[0].sexo, std::optional<std::string>("06"));
    EXPECT_EQ(rows[2].licencia, "second");
    EXPECT_EQ(rows[2].codigo, "B1"); // trimmed in the second season
    EXPECT_FALSE(rows[2].sexo);
}

TEST_F(GroupC, SecondSeasonZeroReadsTheFirstTwiceAndTheCopiesGo)
{
    auto s1 = season({race("A1", "2006-05-01", 100, 20), race("A2", "2006-05-08", 100, 20)},
                     {result("06-1", "A1", 1, 500000), result("06-1", "A2", 2, 400000)});
    GroupCInputs in = inputs();
    in.season2 = "0";
    FateCollector fates;
    // Passing the same season twice yields every race twice, four rows in all. Qualification then
    // discards one copy of each same-day pair and records it as SameDayBetter. The two survivors
    // are marked temporada 1.
    auto rows = buildScoringTable(in, &s1, s1, &fates);
    ASSERT_EQ(rows.size(), 4u);
    auto out = qualifyPigeons(in, rows, &fates);
    ASSERT_EQ(out.scoring.size(), 2u);
    EXPECT_EQ(out.scoring[0].temporada, 1);
    EXPECT_EQ(out.scoring[1].temporada, 1);
    int sameDay = 0;
    for (const auto& f : fates.results)
        sameDay += f.fate == Fate::SameDayBetter;
    EXPECT_EQ(sameDay, 2);
}

TEST_F(GroupC, SameDayKeepsTheLowestCoefficientAndLeavesTimedRowsAlone)
{
    // Rows dated with no time of day compete per date, and only the lowest coefficient survives. A
    // row with a clock time is never merged. The total is therefore 12.5 + 1 = 13.5.
    std::vector<ScoringRow> rows{srow("2006-05-01", 30, 100, "High"), srow("2006-05-01", 12.5, 100, "Low"),
                                 srow("2006-05-01 10:00:00", 1, 100, "Timed")};
    auto out = qualifyPigeons(inputs(), rows);
    ASSERT_EQ(out.scoring.size(), 2u);
    EXPECT_EQ(out.scoring[0].codigo, "Low");
    EXPECT_EQ(out.scoring[1].codigo, "Timed");
    ASSERT_EQ(out.totals.size(), 1u);
    EXPECT_DOUBLE_EQ(out.totals[0].coef, 13.5);
}

struct KmCase {
    const char* what;
    std::string sex, season1;
    std::string maleFirst, maleSecond, femaleFirst, femaleSecond;
    // The second first-season row is given firstSeasonKm − 500 km, so the 2006 total is exactly
    // firstSeasonKm. The 650 km of 2007 always counts as other seasons.
    double firstSeasonKm; // of the 2006 results (two of them: 500 and the rest)
    bool qualifies;
};

TEST_F(GroupC, KilometresOfTheFirstSeasonAndOfTheOthersAgainstTheSex)
{
    // Only the exact text "Macho" selects the male boxes; anything else, including "macho" and "",
    // uses the female ones. The second box is rounded half to even (650.5 and 649.5 both give
    // 650), while the first box keeps its fraction. With " 2006", no row matches the first season,
    // so all 1550 km count against the second box.
    const std::vector<KmCase> cases{
        {"male example", "Macho", "2006", "900", "600", "9999", "9999", 900, true},
        {"one km short", "Macho", "2006", "900", "600", "9999", "9999", 899, false},
        {"female boxes", "Hembra", "2006", "9999", "9999", "900", "650", 900, true},
        {"female other seasons short", "Hembra", "2006", "0", "0", "900", "651", 900, false},
        {"any other text is female", "macho", "2006", "0", "0", "901", "0", 900, false},
        {"empty sex is female", "", "2006", "9999", "9999", "900", "650", 900, true},
        {"second box 650.5 rounds to 650", "Macho", "2006", "900", "650.5", "", "", 900, true},
        {"second box 649.5 rounds to 650", "Macho", "2006", "900", "649.5", "", "", 900, true},
        {"first box 900.5 stays", "Macho", "2006", "900.5", "600", "", "", 900, false},
        {"leading blank: all km other seasons", "Macho", " 2006", "0", "1550", "", "", 900, true},
        {"leading blank: nothing in the first", "Macho", " 2006", "1", "0", "", "", 900, false},
        {"blank boxes require nothing", "Macho", "2006", " ", "", "", "", 900, true},
    };
    for (const auto& c : cases) {
        GroupCInputs in = inputs();
        in.sex = c.sex;
        in.season1 = c.season1;
        in.maleFirst = c.maleFirst;
        in.maleSecond = c.maleSecond;
        in.femaleFirst = c.femaleFirst;
        in.femaleSecond = c.femaleSecond;
        std::vector<ScoringRow> rows{srow("2006-04-05", 20, 500, "A1"), srow("2006-05-05", 20, c.firstSeasonKm - 500, "A2"),
                                    srow("2007-03-19", 22.5, 650, "B1")};
        FateCollector fates;
        auto out = qualifyPigeons(in, rows, &fates);
        EXPECT_EQ(out.totals.size(), c.qualifies ? 1u : 0u) << c.what;
        ASSERT_EQ(fates.verdicts.size(), 1u);
        EXPECT_EQ(fates.verdicts[0].ranked, c.qualifies) << c.what;
        if (c.qualifies) {
            // Totals add the counts, distances and coefficients of all three rows: 20 + 20 + 22.5
            // = 62.5.
            EXPECT_EQ(out.totals[0].concurso, 3) << c.what;
            EXPECT_EQ(out.totals[0].distancia, c.firstSeasonKm + 650) << c.what;
            EXPECT_DOUBLE_EQ(out.totals[0].coef, 62.5) << c.what;
        }
    }
    GroupCInputs in = inputs();
    in.maleSecond = "600.5";
    in.maleFirst = "900.5";
    // 600.5 rounds half to even down to 600, while 900.5 is kept as typed.
    EXPECT_EQ(requirementFor(in).otherSeasons, 600);
    EXPECT_EQ(requirementFor(in).firstSeason, 900.5);
}

TEST_F(GroupC, RankingRowAndHistoryOfTheQualifiedPigeon)
{
    auto s1 = season({race("A1", "2006-04-05", 100, 20, " Sevilla "), race("A2", "2006-05-05", 100, 20)},
                     {result("06-1", "A1", 1, 500000, " 1234 "), result("06-1", "A2", 2, 400000)});
    auto s2 = season({race("B1", "2007-03-19", 100, 20)}, {result("06-1", "B1", 3, 650000)});
    GroupCInputs in = inputs();
    in.maleFirst = "900";
    in.maleSecond = "600";
    // The licence " 1234 " on the first result is trimmed before it is looked up in the owner
    // index, which gives the socio name.
    OwnerIndex members({test::member("1234", "Alonso Perez")});
    auto out = computeGroupC(in, &s1, s2, members);
    ASSERT_EQ(out.ranking.size(), 1u);
    const RankingRow& r = out.ranking[0];
    EXPECT_EQ(r.orden, "1");
    EXPECT_EQ(r.anilla, "06-1");
    EXPECT_EQ(r.licencia, "1234");
    EXPECT_EQ(r.socio, "Alonso Perez");
    // 500 + 400 + 650 km.
    EXPECT_EQ(r.km, "1550");
    EXPECT_EQ(r.conc, "3");
    EXPECT_EQ(r.coef, "60.0000"); // 10 + 20 + 30
    EXPECT_EQ(out.message, "");
    ASSERT_EQ(out.history.size(), 3u);
    // History dates are shown as day/month/two-digit year, and race names are trimmed.
    EXPECT_EQ(out.history[0].fecha, "05/04/06");
    EXPECT_EQ(out.history[0].concurso, "Sevilla");
    EXPECT_EQ(out.history[2].fecha, "19/03/07");
    EXPECT_EQ(out.history[2].coef, "30.0000");

    // 900 km in 2006 falls one short of 901. The ranking and history are then empty and the
    // message is set, yet the scoring table still holds all three rows.
    in.maleFirst = "901";
    auto none = computeGroupC(in, &s1, s2, members);
    EXPECT_TRUE(none.ranking.empty());
    EXPECT_TRUE(none.history.empty());
    EXPECT_EQ(none.message, "No Hay Ningun Registro ");
    EXPECT_EQ(none.tables.scoring.size(), 3u);
}

TEST_F(GroupC, KmAboveThe16BitRangeIsShownWhole)
{
    // 40000 km lies beyond a signed 16-bit value and must appear in full. An owner missing from
    // the index shows as a single blank.
    auto rows = rankingRows({TotalsRow{"06-1", "L", 40, 40000, 10}}, OwnerIndex{}, BetterCoef::Lower, KmShown::Whole);
    EXPECT_EQ(rows[0].km, "40000");
    EXPECT_EQ(rows[0].socio, " ");
}

} // namespace
} // namespace pendolia::groupc

// Grupo D scoring formulas: which coefficient each writes, and that every rule that picks the
// better result (same day, best races, ranking, history) follows the formula's direction.
#include <gtest/gtest.h>

#include "common/number_text.hpp"
#include "groupd/federation.hpp"
#include "groupd/group_d.hpp"
#include "support/guards.hpp"

namespace pendolia::groupd {
namespace {

using test::race;
using test::result;
using test::season;

class ScoringFormulaTest : public ::testing::Test {
protected:
    // Numbers are compared as texts with a decimal point, whatever the locale.
    pendolia::test::PinnedDecimalSign decimalSign_{'.'};
};

GroupDInputs inputs(Category c, std::optional<ScoringFormula> formula, std::string races = "10")
{
    GroupDInputs in;
    in.category = c;
    in.loaded.percentage = 20;
    in.loaded.members = 10;
    in.loaded.pigeons = {50, 50, 50};
    in.season1 = "2006";
    in.season2 = "2007";
    in.from1 = "0";
    in.to1 = "1000";
    in.kms = "0";
    in.races = std::move(races);
    in.formula = formula;
    return in;
}

// Three pigeons, one result each, 300 km, on three dates.
//   07-P: race Z, 100 pigeons (limit 20),     place 1
//   07-Q: race X, 10000 pigeons (limit 2000), place 25
//   07-R: race Y, 6000 pigeons (limit 1200),  place 20
// Worked out by hand:
//   puntos               P (20-1+1)x100/20 = 100.0000   Q 1976x100/2000 = 98.8000   R 1181x100/1200 = 98.4167
//   coeficiente          P 1x1000/100 = 10.0000         Q 25x1000/5000 = 5.0000     R 20x1000/5000 = 4.0000
//   coeficiente-sin-tope P 10.0000                      Q 25x1000/10000 = 2.5000    R 20x1000/6000 = 3.3333
// so the winners are P (highest points), R (lowest capped) and Q (lowest uncapped).
SeasonData threeWinners()
{
    return season({race("Z", "2007-05-01", 100, 20), race("X", "2007-05-08", 10000, 20),
                   race("Y", "2007-05-15", 6000, 20)},
                  {result("07-P", "Z", 1, 300000), result("07-Q", "X", 25, 300000), result("07-R", "Y", 20, 300000)});
}

struct RankingCase {
    ScoringFormula formula;
    std::vector<std::string> rings; // ranking order
    std::vector<std::string> coefs; // "Coef" column, in that order
};

const std::vector<RankingCase> kThreeWinners{
    {ScoringFormula::Puntos, {"07-P", "07-Q", "07-R"}, {"100.0000", "98.8000", "98.4167"}},
    {ScoringFormula::Coeficiente, {"07-R", "07-Q", "07-P"}, {"4.0000", "5.0000", "10.0000"}},
    {ScoringFormula::CoeficienteSinTope, {"07-Q", "07-R", "07-P"}, {"2.5000", "3.3333", "10.0000"}},
};

TEST_F(ScoringFormulaTest, EachFormulaRanksEveryCategoryByItsOwnWinner)
{
    const SeasonData s2 = threeWinners();
    for (Category cat : {Category::A, Category::B, Category::C, Category::D, Category::E}) {
        for (const RankingCase& c : kThreeWinners) {
            if (!formulaAllowed(categoryLetter(cat), c.formula))
                continue;
            const std::string label = std::string(1, categoryLetter(cat)) + " " + std::string(formulaName(c.formula));
            const GroupDOutcome out = computeGroupD(inputs(cat, c.formula), nullptr, s2, OwnerIndex{});
            std::vector<std::string> rings, coefs;
            for (const auto& r : out.ranking) {
                rings.push_back(r.anilla);
                coefs.push_back(r.coef);
            }
            EXPECT_EQ(rings, c.rings) << label;
            EXPECT_EQ(coefs, c.coefs) << label;
            // The coefficient written to the scoring table is the formula's, rounded to four places.
            ASSERT_FALSE(out.tables.scoring.empty()) << label;
            for (const ScoringRow& row : out.tables.scoring) {
                if (row.anilla == c.rings[0]) {
                    EXPECT_EQ(shownCoef(row.coef), c.coefs[0]) << label;
                }
            }
        }
    }
}

TEST_F(ScoringFormulaTest, NoFormulaGivenIsTheCategorysUsualOne)
{
    const SeasonData s2 = threeWinners();
    const std::pair<Category, ScoringFormula> usual[] = {
        {Category::A, ScoringFormula::Puntos},      {Category::B, ScoringFormula::Puntos},
        {Category::C, ScoringFormula::Coeficiente}, {Category::D, ScoringFormula::Coeficiente},
        {Category::E, ScoringFormula::Coeficiente},
    };
    for (auto [cat, formula] : usual) {
        EXPECT_EQ(usualFormula(cat), formula);
        const auto plain = computeGroupD(inputs(cat, std::nullopt), nullptr, s2, OwnerIndex{});
        const auto chosen = computeGroupD(inputs(cat, formula), nullptr, s2, OwnerIndex{});
        ASSERT_EQ(plain.ranking.size(), chosen.ranking.size());
        for (std::size_t i = 0; i < plain.ranking.size(); ++i) {
            EXPECT_EQ(plain.ranking[i].anilla, chosen.ranking[i].anilla);
            EXPECT_EQ(plain.ranking[i].coef, chosen.ranking[i].coef);
        }
    }
    // Points are no formula for category D: inputs that ask for them still rank lowest first.
    const auto d = computeGroupD(inputs(Category::D, ScoringFormula::Puntos), nullptr, s2, OwnerIndex{});
    ASSERT_EQ(d.ranking.size(), 3u);
    EXPECT_EQ(d.ranking[0].anilla, "07-R");
    EXPECT_EQ(d.ranking[0].coef, "4.0000");
}

TEST_F(ScoringFormulaTest, TheSettingsChooseTheFormulaOfEachCategory)
{
    ExtraSettings extra;
    extra.formulas['A'] = ScoringFormula::Coeficiente;
    extra.formulas['E'] = ScoringFormula::CoeficienteSinTope;
    extra.formulas['D'] = ScoringFormula::Puntos; // not one D takes: the usual one stays
    EXPECT_EQ(formulaInEffect(extra, Category::A), ScoringFormula::Coeficiente);
    EXPECT_EQ(formulaInEffect(extra, Category::B), ScoringFormula::Puntos);
    EXPECT_EQ(formulaInEffect(extra, Category::D), ScoringFormula::Coeficiente);
    EXPECT_EQ(formulaNameInEffect(extra, 'E'), "coeficiente-sin-tope");
    EXPECT_EQ(formulaNameInEffect(ExtraSettings{}, 'C'), "coeficiente");
}

// Same date, two races. R1: 100 pigeons (limit 20), place 2. R2: 1000 pigeons (limit 200), place 15.
//   puntos: R1 (20-2+1)x100/20 = 95, R2 (200-15+1)x100/200 = 93   -> R1 stays
//   coeficiente: R1 2x1000/100 = 20, R2 15x1000/1000 = 15         -> R2 stays
TEST_F(ScoringFormulaTest, TheSameDayRuleKeepsTheBetterResultOfTheFormula)
{
    const SeasonData s2 = season({race("R1", "2007-05-01", 100, 20), race("R2", "2007-05-01", 1000, 20)},
                                 {result("07-1", "R1", 2, 300000), result("07-1", "R2", 15, 300000)});
    struct Case {
        Category category;
        std::optional<ScoringFormula> formula;
        std::string kept, gone;
        double keptCoef;
    };
    const Case cases[] = {
        {Category::A, std::nullopt, "R1", "R2", 95},
        {Category::A, ScoringFormula::Coeficiente, "R2", "R1", 15},
        {Category::A, ScoringFormula::CoeficienteSinTope, "R2", "R1", 15},
        {Category::C, ScoringFormula::Puntos, "R1", "R2", 95},
    };
    for (const Case& c : cases) {
        const GroupDInputs in = inputs(c.category, c.formula);
        FateCollector fates;
        const WorkTables out = qualifyPigeons(in, buildScoringTable(in, nullptr, s2, &fates), &fates);
        ASSERT_EQ(out.scoring.size(), 1u) << c.kept;
        EXPECT_EQ(out.scoring[0].codigo, c.kept);
        EXPECT_DOUBLE_EQ(out.scoring[0].coef, c.keptCoef);
        bool sawGone = false;
        for (const ResultFate& f : fates.results)
            if (f.codigo == c.gone) {
                sawGone = true;
                EXPECT_EQ(f.fate, Fate::SameDayBetter);
                EXPECT_EQ(f.betterCodigo, c.kept);
            }
        EXPECT_TRUE(sawGone) << c.gone;
    }
}

ScoringRow srow(const std::string& code, const std::string& date, double coef)
{
    ScoringRow r;
    r.anilla = "07-1";
    r.codigo = code;
    r.licencia = "L1";
    r.fecha = *DateTime::parseIso(date);
    r.coef = coef;
    r.distancia = 100;
    r.socio = 20;
    r.paloma = 100;
    r.puesto = 1;
    return r;
}

TEST_F(ScoringFormulaTest, BestRacesAndHistoryFollowALowestFirstFormulaInCategoryA)
{
    // Four results on four dates; two races count.
    const std::vector<ScoringRow> rows{srow("R0", "2007-05-01", 30), srow("R1", "2007-05-02", 80),
                                       srow("R2", "2007-05-03", 10), srow("R3", "2007-05-04", 50)};
    struct Case {
        std::optional<ScoringFormula> formula;
        std::vector<std::string> marked; // "S" in the history column "Q", by race code order
        double sum;
    };
    const Case cases[] = {
        {std::nullopt, {"S", "", "S", ""}, 130},                   // points: 80 and 50 count
        {ScoringFormula::Coeficiente, {"", "S", "", "S"}, 40},        // lowest: 10 and 30 count
        {ScoringFormula::CoeficienteSinTope, {"", "S", "", "S"}, 40},
    };
    for (const Case& c : cases) {
        const WorkTables out = qualifyPigeons(inputs(Category::A, c.formula, "2"), rows);
        std::vector<std::string> marked;
        for (const ScoringRow& r : out.scoring)
            marked.push_back(r.quitado);
        EXPECT_EQ(marked, c.marked);
        ASSERT_EQ(out.totals.size(), 1u);
        EXPECT_EQ(out.totals[0].concurso, 2);
        EXPECT_DOUBLE_EQ(out.totals[0].coef, c.sum);
    }

    // The history puts a day's better result first: two results of the same date.
    const std::vector<ScoringRow> day{srow("Hi", "2007-05-01", 9), srow("Lo", "2007-05-01", 3)};
    EXPECT_EQ(pigeonHistory(day, ScoringFormula::Puntos, "07-1")[0].codigo, "Hi");
    EXPECT_EQ(pigeonHistory(day, ScoringFormula::Coeficiente, "07-1")[0].codigo, "Lo");
    EXPECT_EQ(pigeonHistory(day, ScoringFormula::CoeficienteSinTope, "07-1")[0].codigo, "Lo");
}

TEST_F(ScoringFormulaTest, TheUncappedCoefficientDividesByEveryPigeonBasketed)
{
    // Place 30: capped 30x1000/5000 = 6, uncapped 30x1000/6000 = 5; below 5000 pigeons both agree.
    EXPECT_DOUBLE_EQ(coefficientOf(CoefRule::PerPigeons, 30, 1200, 6000), 6);
    EXPECT_DOUBLE_EQ(coefficientOf(CoefRule::PerPigeonsUncapped, 30, 1200, 6000), 5);
    EXPECT_DOUBLE_EQ(coefficientOf(CoefRule::PerPigeonsUncapped, 3, 60, 300), 10);
    EXPECT_DOUBLE_EQ(coefficientOf(CoefRule::PerPigeons, 3, 60, 300), 10);
}

} // namespace
} // namespace pendolia::groupd

// Explanations: one reason per rule and boundary, and the verdicts against the engine's ranking.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "common/number_text.hpp"
#include "common/ring.hpp"
#include "explain/explanation.hpp"
#include "groupd/federation.hpp"
#include "support/guards.hpp"

namespace pendolia::explain {
namespace {

using groupd::Category;
using test::race;
using test::result;
using test::season;

// Each TEST_F on this fixture builds a fresh member, so the pinned sign holds for the whole of one
// test.
class Explain : public ::testing::Test {
protected:
    // Numbers are compared as texts with a decimal point, whatever the locale.
    pendolia::test::PinnedDecimalSign decimalSign_{'.'};
};

// Baseline Grupo D settings. Place limit = pigeons × 20 / 100, so a race with 100 pigeons allows
// places below 20. A race needs more than 10 members and more than 50 pigeons in every tier, and a
// distance strictly between 100 and 1000 km. The minimum is 0 km, and at most 10 races count.
groupd::GroupDInputs dInputs(Category c)
{
    groupd::GroupDInputs in;
    in.category = c;
    in.loaded.percentage = 20;
    in.loaded.members = 10;
    in.loaded.pigeons = {50, 50, 50};
    in.season1 = "2006";
    in.season2 = "2007";
    in.from1 = "100";
    in.to1 = "1000";
    in.kms = "0";
    in.races = "10";
    return in;
}

// Baseline Grupo C settings: place cut at 20 % of the pigeons, more than 10 members and more than
// 50 pigeons. Every kilometre threshold is zero and the sex is Macho, so any counted result
// qualifies unless a test raises them.
groupc::GroupCInputs cInputs()
{
    groupc::GroupCInputs in;
    in.wciento = 20;
    in.wconcursante = 10;
    in.wpalomas = 50;
    in.season1 = "2006";
    in.season2 = "2007";
    in.maleFirst = in.femaleFirst = "0";
    in.maleSecond = in.femaleSecond = "0";
    in.sex = "Macho";
    return in;
}

// "codigo/tramo/motivo" of every result, in the explanation's order.
std::vector<std::string> fates(const Explanation& e)
{
    // Tier is 0 for results outside category D. For example "R1/0/cuenta" is a counted result of
    // race R1.
    std::vector<std::string> out;
    for (const auto& r : e.results)
        out.push_back(r.codigo + "/" + std::to_string(r.tier) + "/" + std::string(fateCode(r.fate)));
    return out;
}

// Returns the first result with that race code and tier, or nullptr when none matches.
const ResultFate* find(const Explanation& e, const std::string& code, int tier = 0)
{
    for (const auto& r : e.results)
        if (r.codigo == code && r.tier == tier)
            return &r;
    return nullptr;
}

// One season of hand-made results of the pigeon 07-1 (the second season).
struct RuleCase {
    // groupD false judges the case with cInputs() under Grupo C; category and tweak are then
    // unused.
    const char* name;
    bool groupD = true;
    Category category = Category::A;
    std::vector<ConcursoRow> races;
    std::vector<PrizeRow> rows;
    // Applied after dInputs, so it overrides only the fields it sets.
    std::function<void(groupd::GroupDInputs&)> tweak;
    // fates() strings in the explanation's order, which is the order of the results, not their
    // ranking.
    std::vector<std::string> expected;
    std::string detailOf;      // race code whose detail is checked
    int detailTier = 0;
    std::string detail;        // the detail a person reads
};

// Most cases put one value on a rule's boundary and another just across it, so each rule's strict
// or non-strict comparison is pinned. d() dates every race in 2007, the second season.
std::vector<RuleCase> ruleCases()
{
    const auto d = [](const char* date) { return std::string("2007-") + date; };
    std::vector<RuleCase> cases;
    // An unknown race code is skipped with its own motive and does not stop later results from
    // counting.
    cases.push_back({"race not found (skipped)", true, Category::A, {race("R1", d("05-01"), 100, 20)},
                     {result("07-1", "R9", 1, 300000), result("07-1", "R1", 1, 300000)}, nullptr,
                     {"R9/0/concurso_no_encontrado", "R1/0/cuenta"}, "R9", 0,
                     "El concurso R9 no está en la tabla de concursos de esa temporada"});
    // Pigeons must be strictly more than the threshold: 50 fails and 51 passes.
    cases.push_back({"pigeons equal to the threshold, one above", true, Category::A,
                     {race("R1", d("05-01"), 50, 20), race("R2", d("05-02"), 51, 20)},
                     {result("07-1", "R1", 1, 300000), result("07-1", "R2", 1, 300000)}, nullptr,
                     {"R1/0/pocas_palomas", "R2/0/cuenta"}, "R1", 0, "50 palomas encestadas; deben ser más de 50"});
    // Category C with the members threshold of 10: 10 members fail, 11 pass. The races in the
    // other cases use 20 members, so this rule does not touch them.
    cases.push_back({"members equal to the threshold, one above", true, Category::C,
                     {race("R1", d("05-01"), 100, 10), race("R2", d("05-02"), 100, 11)},
                     {result("07-1", "R1", 1, 300000), result("07-1", "R2", 1, 300000)}, nullptr,
                     {"R1/0/pocos_socios", "R2/0/cuenta"}, "R1", 0, "10 socios; deben ser más de 10"});
    // 100 × 20 / 100 = 20, and the place must be below the limit, so 20 fails and 19 counts.
    cases.push_back({"place equal to the limit, one inside", true, Category::A,
                     {race("R1", d("05-01"), 100, 20), race("R2", d("05-02"), 100, 20)},
                     {result("07-1", "R1", 20, 300000), result("07-1", "R2", 19, 300000)}, nullptr,
                     {"R1/0/puesto_fuera_de_limite", "R2/0/cuenta"}, "R1", 0,
                     "Puesto 20; debe ser menor que 20 (100 palomas x 20 % / 100 = 20)"});
    // Pigeon thresholds drop to 20 so that races of 37 and 25 pigeons pass. 37 × 10 / 100 = 3.7
    // rounds to 4, so place 4 fails and 3 counts. 25 × 10 / 100 = 2.5 rounds to the even 2, so
    // place 2 fails and 1 counts.
    cases.push_back({"limit rounded half to even: 37 x 10 % gives 4, 25 x 10 % gives 2", true, Category::E,
                     {race("R1", d("05-01"), 37, 20), race("R2", d("05-02"), 37, 20), race("R3", d("05-03"), 25, 20),
                      race("R4", d("05-04"), 25, 20)},
                     {result("07-1", "R1", 4, 300000), result("07-1", "R2", 3, 300000), result("07-1", "R3", 2, 300000),
                      result("07-1", "R4", 1, 300000)},
                     [](groupd::GroupDInputs& in) {
                         in.loaded.percentage = 10;
                         in.loaded.pigeons = {20, 20, 20};
                     },
                     {"R1/0/puesto_fuera_de_limite", "R2/0/cuenta", "R3/0/puesto_fuera_de_limite", "R4/0/cuenta"}, "R1",
                     0, "Puesto 4; debe ser menor que 4 (37 palomas x 10 % / 100 = 3.7, redondeado a 4)"});
    // Both bounds are strict: 100 km and 1000 km fail, 101 and 999 count. 100500 m is taken as 100
    // km and so also fails the lower bound.
    cases.push_back({"distance on the bounds and one km inside", true, Category::B,
                     {race("R1", d("05-01"), 100, 20), race("R2", d("05-02"), 100, 20), race("R3", d("05-03"), 100, 20),
                      race("R4", d("05-04"), 100, 20), race("R5", d("05-05"), 100, 20)},
                     {result("07-1", "R1", 1, 100000), result("07-1", "R2", 1, 101000), result("07-1", "R3", 1, 100500),
                      result("07-1", "R4", 1, 1000000), result("07-1", "R5", 1, 999000)},
                     nullptr,
                     {"R1/0/distancia_fuera_de_rango", "R2/0/cuenta", "R3/0/distancia_fuera_de_rango",
                      "R4/0/distancia_fuera_de_rango", "R5/0/cuenta"},
                     "R3", 0, "100 km (100500 m); deben ser más de 100 y menos de 1000 km"});
    // A null provi gives dato_nulo; the pigeon then has nothing counted.
    cases.push_back({"a Null place never counts", true, Category::A, {race("R1", d("05-01"), 100, 20)},
                     {result("07-1", "R1", std::nullopt, 300000)}, nullptr, {"R1/0/dato_nulo"}, "R1", 0,
                     "el resultado no tiene puesto (provi)"});
    // A: (20 - 2 + 1) x 100 / 20 = 95 beats (20 - 5 + 1) x 100 / 20 = 80.
    cases.push_back({"same day, the better coefficient stays", true, Category::A,
                     {race("R1", d("05-01"), 100, 20), race("R2", d("05-01"), 100, 20)},
                     {result("07-1", "R1", 2, 300000), result("07-1", "R2", 5, 300000)}, nullptr,
                     {"R1/0/cuenta", "R2/0/mismo_dia_mejor"}, "R2", 0,
                     "El mismo día queda el concurso R1, de mejor coeficiente (95.0000 frente a 80.0000)"});
    // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    // With races = "3", all three results count. The coefficient of place 3 is (20 − 3 + 1) × 100
    // / 20 = 90.
    cases.push_back({"exactly Concursos results all count", true, Category::A,
                     {race("R1", d("05-01"), 100, 20), race("R2", d("05-02"), 100, 20), race("R3", d("05-03"), 100, 20)},
                     {result("07-1", "R1", 1, 300000), result("07-1", "R2", 2, 300000), result("07-1", "R3", 3, 300000)},
                     [](groupd::GroupDInputs& in) { in.races = "3"; },
                     {"R1/0/cuenta", "R2/0/cuenta", "R3/0/cuenta"}, "R3", 0,
                     "Puesto 3 de 100 palomas (límite 20), 300 km, coeficiente 90.0000"});
    // With races = "2", place 3 has the lowest coefficient (85, against 100 and 90), so it is the
    // one left out. It is still listed in race order.
    cases.push_back({"one more than Concursos: the worst is beyond", true, Category::A,
                     {race("R1", d("05-01"), 100, 20), race("R2", d("05-02"), 100, 20), race("R3", d("05-03"), 100, 20)},
                     {result("07-1", "R1", 1, 300000), result("07-1", "R2", 3, 300000), result("07-1", "R3", 2, 300000)},
                     [](groupd::GroupDInputs& in) { in.races = "2"; },
                     {"R1/0/cuenta", "R2/0/fuera_de_los_mejores", "R3/0/cuenta"}, "R2", 0,
                     "Es el 3.º mejor resultado; solo cuentan los 2 mejores"});
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // Category D: tier 1 100..350, tier 2 300..600 (pigeons above 60), tier 3 empty.
    const auto tiers = [](groupd::GroupDInputs& in) {
        in.from1 = "100";
        in.to1 = "350";
        in.from2 = "300";
        in.to2 = "600";
        // Pigeon thresholds per tier: more than 50, 60 and 70. Tier 3 keeps no range, so nothing
        // falls inside it.
        in.loaded.pigeons = {50, 60, 70};
    };
    // A 200 km result lies only in tier 1, and every result gets one entry per tier. Place 3 has
    // the lowest coefficient and so finds tier 1 already full with the other two.
    cases.push_back({"D: two per tier stay, the third is removed", true, Category::D,
                     {race("R1", d("05-01"), 100, 20), race("R2", d("05-02"), 100, 20), race("R3", d("05-03"), 100, 20)},
                     {result("07-1", "R1", 3, 200000), result("07-1", "R2", 1, 200000), result("07-1", "R3", 2, 200000)},
                     tiers,
                     {"R1/1/tramo_completo", "R1/2/distancia_fuera_de_rango", "R1/3/distancia_fuera_de_rango",
                      "R2/1/cuenta", "R2/2/distancia_fuera_de_rango", "R2/3/distancia_fuera_de_rango", "R3/1/cuenta",
                      "R3/2/distancia_fuera_de_rango", "R3/3/distancia_fuera_de_rango"},
                     "R1", 1, "Es el 3.º mejor del tramo 1, que ya tiene dos mejores"});
    // 500 km lies only in tier 2. Tier 3 reports pocas_palomas rather than distance, so the pigeon
    // check comes before the distance check. In tier 1 the 60 pigeons pass and the distance fails.
    cases.push_back({"D: tier pigeons equal to the tier's threshold, one above", true, Category::D,
                     {race("R1", d("05-01"), 60, 20), race("R2", d("05-02"), 61, 20)},
                     {result("07-1", "R1", 1, 500000), result("07-1", "R2", 1, 500000)}, tiers,
                     {"R1/1/distancia_fuera_de_rango", "R1/2/pocas_palomas", "R1/3/pocas_palomas",
                      "R2/1/distancia_fuera_de_rango", "R2/2/cuenta", "R2/3/pocas_palomas"},
                     "R1", 2, "60 palomas encestadas; deben ser más de 60 (tramo 2)"});
    // 320 km lies in tier 1 (up to 350) and in tier 2 (from 300). The tier 1 copy counts and the
    // tier 2 copy gives way as a same-day duplicate.
    cases.push_back({"D: a result in two tiers is written twice; the second copy gives way", true, Category::D,
                     {race("R1", d("05-01"), 100, 20)}, {result("07-1", "R1", 1, 320000)}, tiers,
                     {"R1/1/cuenta", "R1/2/mismo_dia_mejor", "R1/3/distancia_fuera_de_rango"}, "R1", 2,
                     "El mismo concurso ya está escrito para ese día (por otro tramo)"});
    // Grupo C, same strict thresholds. Limit 51 × 20 / 100 = 10.2 gives 10. The coefficient is
    // place × 1000 / pigeons = 1000 / 51 = 19.6078.
    cases.push_back({"C: pigeons and members equal to the thresholds", false, Category::A,
                     {race("R1", d("05-01"), 50, 20), race("R2", d("05-02"), 100, 10), race("R3", d("05-03"), 51, 11)},
                     {result("07-1", "R1", 1, 300000), result("07-1", "R2", 1, 300000), result("07-1", "R3", 1, 300000)},
                     nullptr, {"R1/0/pocas_palomas", "R2/0/pocos_socios", "R3/0/cuenta"}, "R3", 0,
                     "Puesto 1 de 51 palomas (límite 10), 300 km, coeficiente 19.6078"});
    // 250 × 20 / 100 = 50, so place 50 fails. R2 (49 × 1000 / 250 = 196) and R3 (3 × 1000 / 100 =
    // 30) share a day, and Grupo C keeps the lower coefficient.
    cases.push_back({"C: place equal to the cut; same day keeps the lower coefficient", false, Category::A,
                     {race("R1", d("05-01"), 250, 20), race("R2", d("05-02"), 250, 20), race("R3", d("05-02"), 100, 20)},
                     {result("07-1", "R1", 50, 300000), result("07-1", "R2", 49, 300000), result("07-1", "R3", 3, 300000)},
                     nullptr, {"R1/0/puesto_fuera_de_limite", "R2/0/mismo_dia_mejor", "R3/0/cuenta"}, "R2", 0,
                     "El mismo día queda el concurso R3, de mejor coeficiente (30.0000 frente a 196.0000)"});
    cases.push_back({"C: a race missing from concurso is skipped", false, Category::A, {race("R1", d("05-01"), 100, 20)},
                     {result("07-1", "R7", 1, 300000)}, nullptr, {"R7/0/concurso_no_encontrado"}, "R7", 0,
                     "El concurso R7 no está en la tabla de concursos de esa temporada"});
    return cases;
}

// A formula other than the category's usual one is named in the heading, and the details that
// pick the better result say which one wins; the usual formula keeps the wording as it was.
TEST_F(Explain, AChosenFormulaIsNamedAndItsDirectionGiven)
{
    // Same date: R1 100 pigeons place 2, R2 1000 pigeons place 15; R3 a week later, place 1 of
    // 100. Two races count. Points: R1 95, R2 93, R3 100. Coefficient: R1 20, R2 15, R3 10.
    const SeasonData s2 = season({race("R1", "2007-05-01", 100, 20), race("R2", "2007-05-01", 1000, 20),
                                  race("R3", "2007-05-08", 100, 20), race("R4", "2007-05-15", 100, 20)},
                                 {result("07-1", "R1", 2, 300000), result("07-1", "R2", 15, 300000),
                                  result("07-1", "R3", 1, 300000), result("07-1", "R4", 4, 300000)});
    struct Case {
        std::optional<ScoringFormula> formula;
        std::string heading, sameDay, beyond;
    };
    // nullopt leaves the category's usual formula in place. With Coeficiente, R2 (15) beats R1
    // (20) on the shared day. R4, place 4 of 100, gives 40, which is the third best after R3 (10)
    // and R2 (15).
    const Case cases[] = {
        {std::nullopt, "Grupo D1 SPORT Internacional (Categoria A), anilla 07-1",
         "El mismo día queda el concurso R1, de mejor coeficiente (95.0000 frente a 93.0000)",
         "Es el 3.º mejor resultado; solo cuentan los 2 mejores"},
        {ScoringFormula::Coeficiente,
         "Grupo D1 SPORT Internacional (Categoria A), anilla 07-1, fórmula Coeficiente (más bajo gana)",
         "El mismo día queda el concurso R2, de mejor coeficiente (el más bajo gana: 15.0000 frente a 20.0000)",
         "Es el 3.º mejor resultado (el más bajo gana); solo cuentan los 2 mejores"},
    };
    for (const Case& c : cases) {
        groupd::GroupDInputs in = dInputs(Category::A);
        in.races = "2";
        in.formula = c.formula;
        // nullptr stands for no first season, so only s2 is judged.
        const Explanation e = explainGroupD(in, nullptr, s2, OwnerIndex{}, "07-1");
        EXPECT_EQ(heading(e), c.heading);
        // Only the two motives that compare results are gathered, in result order: the same-day
        // loser, then R4 beyond the best.
        std::vector<std::string> details;
        for (const ResultFate& r : e.results)
            if (r.fate == Fate::SameDayBetter || r.fate == Fate::BeyondBestRaces)
                details.push_back(resultDetail(e, r));
        EXPECT_EQ(details, (std::vector<std::string>{c.sameDay, c.beyond}));
    }
}

TEST_F(Explain, EachRuleGivesItsReasonAtTheBoundary)
{
    // Each case starts from the baseline inputs, with a fresh owner index that has no members.
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.name);
        const SeasonData s2 = season(c.races, c.rows);
        const OwnerIndex members;
        Explanation e;
        if (c.groupD) {
            groupd::GroupDInputs in = dInputs(c.category);
            if (c.tweak)
                c.tweak(in);
            e = explainGroupD(in, nullptr, s2, members, "07-1");
        } else {
            e = explainGroupC(cInputs(), nullptr, s2, members, "07-1");
        }
        EXPECT_EQ(fates(e), c.expected);
        const ResultFate* r = find(e, c.detailOf, c.detailTier);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(resultDetail(*r), c.detail);
        // Every result counted adds to the verdict, and only those.
        int counted = 0;
        for (const auto& f : e.results)
            counted += f.fate == Fate::Counted;
        EXPECT_EQ(e.verdict ? e.verdict->races : 0, counted);
    }
}

// The Grupo D minimum is strict: 07-1's 700 km (two 350 km results) must exceed it. Its
// coefficient is 100 + 95 = 195. 07-2 has 1500 km and 90 + 85 + 80 = 255, so 07-1 can only be
// second.
TEST_F(Explain, GroupDVerdictNeedsMoreThanTheMinimum)
{
    // Two counted results of 350 km: 700 km.
    // 07-2 flies three races and is ranked first whatever the minimum.
    const SeasonData s2 = season({race("R1", "2007-05-01", 100, 20), race("R2", "2007-05-08", 100, 20),
                                  race("R3", "2007-05-15", 100, 20)},
                                 {result("07-1", "R1", 1, 350000), result("07-1", "R2", 2, 350000),
                                  result("07-2", "R1", 3, 500000), result("07-2", "R2", 4, 500000),
                                  result("07-2", "R3", 5, 500000)});
    struct Case {
        const char* kms;
        bool ranked;
        std::optional<int> orden;
        const char* detail;
    };
    // A minimum of 700 rejects exactly 700 km; 699 lets it through.
    for (const Case& c : {Case{"700", false, std::nullopt,
                               "No clasificada: sus 700 km no superan el mínimo de 700 km (2 concursos, 700 km, "
                               "coeficiente 195.0000)"},
                          Case{"699", true, 2,
                               "Clasificada en el puesto 2: 2 concursos, 700 km, coeficiente 195.0000 (más de 699 km)"}}) {
        SCOPED_TRACE(c.kms);
        groupd::GroupDInputs in = dInputs(Category::A);
        in.kms = c.kms;
        const Explanation e = explainGroupD(in, nullptr, s2, OwnerIndex{}, "07-1");
        EXPECT_EQ(e.ranked(), c.ranked);
        EXPECT_EQ(e.reason, c.ranked ? VerdictReason::Ranked : VerdictReason::NotEnoughKm);
        EXPECT_EQ(e.orden(), c.orden);
        EXPECT_EQ(verdictDetail(e), c.detail);
    }
}

TEST_F(Explain, VerdictWithoutCountedResults)
{
    // R1 has only 10 pigeons, not more than 50, so neither ring has a counted result.
    const SeasonData s2 = season({race("R1", "2007-05-01", 10, 20)},
                                 {result("07-1", "R1", 1, 350000), result("07-2", "R1", 1, 350000)});
    const Explanation none = explainGroupD(dInputs(Category::A), nullptr, s2, OwnerIndex{}, "07-1");
    EXPECT_FALSE(none.ranked());
    EXPECT_EQ(none.reason, VerdictReason::NoCountedResult);
    EXPECT_EQ(verdictDetail(none), "No clasificada: ningún resultado cuenta");

    // A ring with no rows gets an empty result list and the same reason as one whose results all
    // fail.
    const Explanation unknown = explainGroupD(dInputs(Category::A), nullptr, s2, OwnerIndex{}, "07-99");
    EXPECT_TRUE(unknown.results.empty());
    EXPECT_EQ(unknown.reason, VerdictReason::NoCountedResult);

    // A ring that is only blanks is refused with std::invalid_argument instead of being judged.
    EXPECT_THROW(explainGroupD(dInputs(Category::A), nullptr, s2, OwnerIndex{}, "  "), std::invalid_argument);
}

// Grupo C kilometre tests are not strict: 900 km meets a demand of 900, unlike the Grupo D
// minimum. The 3 results, each place 1 of 100, give 10 + 10 + 10 = 30.
TEST_F(Explain, GroupCKilometresPerSeasonAgainstTheSex)
{
    // 500 + 400 km in 2006, 650 km in 2007; a male needs 900 and 600.
    const SeasonData s1 = season({race("A1", "2006-05-01", 100, 20), race("A2", "2006-05-08", 100, 20)},
                                 {result("06-5", "A1", 1, 500000), result("06-5", "A2", 1, 400000)}, "pal06.mdb");
    const SeasonData s2 = season({race("B1", "2007-05-01", 100, 20)}, {result("06-5", "B1", 1, 650000)});
    const std::vector<SocioRow> socios{test::member("L1", "Ana Peña")};
    const OwnerIndex members(socios);
    struct Case {
        const char* sex;
        const char* maleFirst;
        bool ranked;
        const char* detail;
    };
    // Macho with 900 qualifies, Macho with 901 fails, and Hembra is judged against the female 1000
    // and 500.
    for (const Case& c :
         {Case{"Macho", "900", true,
               "Clasificada: 900 km en 2006 (se piden 900) y 650 km en otras temporadas (se piden 600), como Macho; 3 "
               "concursos, 1550 km, coeficiente 30.0000"},
          Case{"Macho", "901", false,
               "No clasificada: 900 km en 2006 (se piden 901) y 650 km en otras temporadas (se piden 600), como Macho"},
          // Anything but "Macho" is judged with the female boxes (1000 in 2006).
          Case{"Hembra", "900", false,
               "No clasificada: 900 km en 2006 (se piden 1000) y 650 km en otras temporadas (se piden 500), como "
               "Hembra"}}) {
        SCOPED_TRACE(std::string(c.sex) + " " + c.maleFirst);
        groupc::GroupCInputs in = cInputs();
        in.sex = c.sex;
        in.maleFirst = c.maleFirst;
        in.maleSecond = "600";
        in.femaleFirst = "1000";
        in.femaleSecond = "500";
        const Explanation e = explainGroupC(in, &s1, s2, members, "06-5");
        EXPECT_EQ(e.ranked(), c.ranked);
        EXPECT_EQ(e.orden(), c.ranked ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(verdictDetail(e), c.detail);
        EXPECT_EQ(e.owner, "Ana Peña");
        // In the JSON, results run first-season first, and tramo is null outside category D.
        const auto j = toJson(e);
        EXPECT_EQ(j.at("verdict").at("clasificada"), c.ranked);
        EXPECT_EQ(j.at("verdict").at("km_primera"), 900);
        EXPECT_EQ(j.at("verdict").at("km_otras"), 650);
        ASSERT_EQ(j.at("results").size(), 3u);
        EXPECT_EQ(j.at("results")[0].at("fecha"), "2006-05-01");
        EXPECT_EQ(j.at("results")[0].at("temporada"), "2006");
        EXPECT_EQ(j.at("results")[2].at("temporada"), "2007");
        EXPECT_TRUE(j.at("results")[2].at("tramo").is_null());
    }
}

// ---- A generated federation: every pigeon's verdict against the engine's ranking ----------

struct GeneratedFederation {
    SeasonData first, second;
    // Some rings are written with leading zeros here, while the explanations take the normalised
    // form.
    std::vector<std::string> storedRings; // as `coldeta` holds them
    std::vector<SocioRow> socios;
};

// Two seasons of 24 races and 120 pigeons, with the awkward cases mixed in: races sharing a
// date, pigeon and member counts on the thresholds, Null counts, unknown race codes, distances
// on the bounds, rings stored with leading zeros.
GeneratedFederation generateFederation(unsigned seed)
{
    // A fixed seed makes the federation the same on every run, so two tests that pass the same
    // seed judge the same data.
    std::mt19937 rng(seed);
    // Returns a value from 0 to n − 1.
    auto below = [&](unsigned n) { return static_cast<int>(rng() % n); };
    GeneratedFederation f;
    for (int p = 1; p <= 120; ++p) {
        const std::string serial = std::to_string(p * 7);
        // Every 17th pigeon (p = 17, 34, …) is stored as "06-00" plus its serial; index 16 holds p
        // = 17, serial 119. Serials are multiples of 7, so "06-1" never occurs.
        f.storedRings.push_back(p % 17 == 0 ? "06-00" + serial : "06-" + serial);
    }
    for (int l = 1; l <= 12; ++l)
        f.socios.push_back(test::member("L" + std::to_string(l), "Socio " + std::to_string(l)));
    const double pigeonCounts[] = {50, 51, 60, 61, 70, 71, 100, 250, 37, 25, 6000, 400};
    const double memberCounts[] = {10, 11, 30, 40};
    const double kms[] = {100, 150, 250, 300, 350, 400, 450, 500, 550, 600, 700, 800, 950, 1000};
    for (int s = 0; s < 2; ++s) {
        SeasonData& season = s == 0 ? f.first : f.second;
        season.dbPath = s == 0 ? "pal06.mdb" : "pal07.mdb";
        const int year = 2006 + s;
        for (int i = 0; i < 24; ++i) {
            // Race codes carry the year's last two digits, e.g. "07R5".
            const std::string code = std::to_string(year % 100) + "R" + std::to_string(i);
            // Two races on most Saturdays.
            const int day = 1 + i / 2 * 7 % 28;
            // day is ((i / 2) × 7) % 28 + 1, so races 2k and 2k+1 share a date. i = 0..7 gives
            // days 1, 8, 15, 22 in April, and i = 8 starts again on day 1 of May.
            const int month = 4 + i / 8;
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
            // About one race in 30 has a null pigeon count.
            std::optional<double> pigeons = pigeonCounts[below(12)];
            if (below(30) == 0)
                pigeons.reset();
            season.races.push_back(race(code, date, pigeons, memberCounts[below(4)]));
            // One race distance for every pigeon. A quarter of the rows are moved by −500, 0 or
            // +500 m; the rest get 0..899 m more.
            const double km = kms[below(14)];
            for (std::size_t p = 0; p < f.storedRings.size(); ++p) {
                // Each pigeon enters about 45 % of the races.
                if (below(100) >= 45)
                    continue;
                // Places run from 1 to a quarter of the pigeons plus one, past the 20 % limit. For
                // 100 pigeons: places 1..26 against a limit of 20. A null count uses 20.
                const double cut = pigeons ? *pigeons * 0.25 : 20;
                std::optional<double> place = 1 + below(static_cast<unsigned>(cut) + 1);
                // About one row in 80 has a null place.
                if (below(80) == 0)
                    place.reset();
                // Mostly on the race's distance, sometimes half a kilometre off (rounds both ways).
                const double metres = km * 1000 + (below(4) == 0 ? 500.0 * (below(3) - 1) : below(900));
                // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug
                // 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
                // Licences L1..L12 cycle with the pigeon index, matching the 12 members.
                const std::string licence = "L" + std::to_string(1 + p % 12);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
                // About one row in 60 carries an "XX"-prefixed code that no race has, to reach
                // RaceNotFound.
                season.prizeRows.push_back(result(f.storedRings[p], below(60) == 0 ? "XX" + code : code, place,
                                                  metres, licence));
            }
        }
        // The rows are built race by race, then sorted with the engine's own sortPrizeRows.
        sortPrizeRows(season.prizeRows);
    }
    return f;
}

// Ranges and minimums chosen per category so that each one both ranks and rejects pigeons. Only D
// sets three tiers; the others check pigeons in tier 1 alone.
groupd::GroupDInputs federationInputs(Category c)
{
    groupd::GroupDInputs in;
    in.category = c;
    in.season1 = "2006";
    in.season2 = "2007";
    in.loaded.percentage = 20;
    in.loaded.members = 10;
    in.races = "5";
    in.kms = "1200";
    switch (c) {
    case Category::A: in.from1 = "100"; in.to1 = "400"; in.loaded.pigeons = {50, 0, 0}; break;
    case Category::B: in.from1 = "300"; in.to1 = "600"; in.loaded.pigeons = {60, 0, 0}; in.races = "4"; break;
    case Category::C: in.from1 = "500"; in.to1 = "1000"; in.loaded.pigeons = {50, 0, 0}; in.kms = "2000"; break;
    case Category::E: in.from1 = "0"; in.to1 = "2000"; in.loaded.pigeons = {70, 0, 0}; in.races = "8"; break;
    case Category::D:
        in.from1 = "100"; in.to1 = "350";
        in.from2 = "300"; in.to2 = "600";
        in.from3 = "550"; in.to3 = "1000";
        in.loaded.pigeons = {50, 60, 70};
        in.kms = "1500";
        break;
    }
    return in;
}

TEST_F(Explain, EveryPigeonsVerdictMatchesTheGroupDRanking)
{
    const GeneratedFederation f = generateFederation(20070501);
    const OwnerIndex members(f.socios);
    std::set<std::string> rings;
    for (const auto& r : f.storedRings)
        rings.insert(normaliseRingBuilder(r));
    rings.insert("06-1"); // a ring without any result

    std::set<Fate> seen;
    for (Category c : {Category::A, Category::B, Category::C, Category::D, Category::E}) {
        SCOPED_TRACE(std::string("category ") + groupd::categoryLetter(c));
        const groupd::GroupDInputs in = federationInputs(c);
        const groupd::GroupDOutcome built = groupd::computeGroupD(in, &f.first, f.second, members);
        std::map<std::string, std::pair<int, TotalsRow>> ranked;
        // The ranking gives the order, and the totals row with the same ring gives the figures;
        // the pair stores the 1-based position.
        for (std::size_t i = 0; i < built.ranking.size(); ++i)
            for (const TotalsRow& t : built.tables.totals)
                if (t.anilla == built.ranking[i].anilla)
                    ranked[t.anilla] = {static_cast<int>(i + 1), t};
        ASSERT_EQ(ranked.size(), built.ranking.size());
        // The federation has ranked and unranked pigeons in every category.
        EXPECT_GT(ranked.size(), 5u);
        // At least five pigeons fall outside the ranking, so the verdicts test both outcomes.
        EXPECT_LT(ranked.size(), rings.size() - 5);

        for (const std::string& ring : rings) {
            SCOPED_TRACE(ring);
            // Every ring gets an explanation, ranked or not, built from the same inputs as the
            // ranking.
            const Explanation e = explainGroupD(in, &f.first, f.second, members, ring);
            const auto it = ranked.find(ring);
            ASSERT_EQ(e.ranked(), it != ranked.end());
            int counted = 0;
            double km = 0;
            for (const ResultFate& r : e.results) {
                EXPECT_EQ(r.anilla, ring);
                seen.insert(r.fate);
                if (r.fate == Fate::Counted) {
                    ++counted;
                    km += *r.km;
                }
            }
            if (e.verdict) {
                EXPECT_EQ(e.verdict->races, counted);
                // The same counted distances are added, so an exact comparison of doubles is
                // expected to hold.
                EXPECT_EQ(e.verdict->km, km);
            } else {
                EXPECT_EQ(counted, 0);
            }
            if (it != ranked.end()) {
                EXPECT_EQ(e.orden(), it->second.first);
                // A ranked pigeon's verdict must repeat its totals row: races, km and coefficient.
                EXPECT_EQ(e.verdict->races, it->second.second.concurso);
                EXPECT_EQ(e.verdict->km, it->second.second.distancia);
                EXPECT_DOUBLE_EQ(e.verdict->coef, it->second.second.coef);
            } else {
                EXPECT_EQ(e.orden(), std::nullopt);
            }
        }
    }
    // The federation reaches every rule.
    for (Fate fate : {Fate::Counted, Fate::RaceNotFound, Fate::MissingValue, Fate::TooFewPigeons, Fate::TooFewMembers,
                      Fate::PlaceOutsideLimit, Fate::DistanceOutsideRange, Fate::SameDayBetter, Fate::BeyondBestRaces,
                      Fate::TierFull})
        EXPECT_TRUE(seen.count(fate)) << fateCode(fate);
}

// The seasons as the Grupo C build reads them for one ring.
SeasonData ringOnly(const SeasonData& s, const std::string& ring)
{
    // Keeps every race but only the prize rows whose stored ring is exactly this text, with no
    // normalising.
    SeasonData out = s;
    out.prizeRows.clear();
    for (const PrizeRow& p : s.prizeRows)
        if (p.anilla == ring)
            out.prizeRows.push_back(p);
    return out;
}

TEST_F(Explain, EveryPigeonsVerdictMatchesGroupC)
{
    const GeneratedFederation f = generateFederation(20070501);
    const OwnerIndex members(f.socios);
    int qualified = 0, failed = 0;
    for (const char* sex : {"Macho", "Hembra"}) {
        groupc::GroupCInputs in = cInputs();
        in.sex = sex;
        // maleSecond is fractional, so a kilometre sum can only equal it if it has a half.
        in.maleFirst = "1500";
        in.maleSecond = "1000.5";
        in.femaleFirst = "1200";
        in.femaleSecond = "900";
        for (const std::string& ring : f.storedRings) {
            SCOPED_TRACE(ring + " " + sex);
            groupc::GroupCInputs judged = in;
            // The build takes the ring in canilla and seasons reduced to it, while the explanation
            // takes the whole seasons and the ring.
            judged.canilla = ring;
            const SeasonData s1 = ringOnly(f.first, ring), s2 = ringOnly(f.second, ring);
            const groupc::GroupCOutcome built = groupc::computeGroupC(judged, &s1, s2, members);
            const Explanation e = explainGroupC(in, &f.first, f.second, members, ring);
            ASSERT_EQ(e.ranked(), !built.ranking.empty());
            (e.ranked() ? qualified : failed) += 1;
            std::size_t prizeRows = s1.prizeRows.size() + s2.prizeRows.size();
            // Grupo C has no tiers: one result per prize row of the ring across both seasons.
            EXPECT_EQ(e.results.size(), prizeRows);
            if (e.ranked()) {
                EXPECT_EQ(e.orden(), 1);
                EXPECT_EQ(e.verdict->races, built.tables.totals[0].concurso);
                EXPECT_EQ(e.verdict->km, built.tables.totals[0].distancia);
                // A qualified pigeon meets both demands, with equality enough.
                EXPECT_GE(*e.verdict->kmFirstSeason, *e.verdict->requiredFirst);
                EXPECT_GE(*e.verdict->kmOtherSeasons, *e.verdict->requiredOther);
            } else if (e.verdict) {
                // Unranked with a verdict means at least one season fell short; without a verdict
                // nothing counted, so nothing is checked.
                EXPECT_TRUE(*e.verdict->kmFirstSeason < *e.verdict->requiredFirst ||
                            *e.verdict->kmOtherSeasons < *e.verdict->requiredOther);
            }
        }
    }
    // Both outcomes must occur, for males and females together.
    EXPECT_GT(qualified, 5);
    EXPECT_GT(failed, 5);
}

TEST_F(Explain, GroupDResultsCoverEveryScanOfThePigeon)
{
    // Category D scans the second season once per tier: each of its results appears three times.
    const GeneratedFederation f = generateFederation(7);
    // Rows are counted by the stored text with zeros, while the explanation is asked for the
    // normalised ring, so they must match each other.
    const std::string stored = f.storedRings[16]; // stored with leading zeros
    ASSERT_EQ(stored.substr(0, 5), "06-00");
    const std::string ring = normaliseRingBuilder(stored);
    std::size_t first = 0, second = 0;
    for (const auto& p : f.first.prizeRows)
        first += p.anilla == stored;
    for (const auto& p : f.second.prizeRows)
        second += p.anilla == stored;
    const OwnerIndex members(f.socios);
    // Category D lists each second-season row once per tier, while first-season rows appear once;
    // category A lists every row once.
    EXPECT_EQ(explainGroupD(federationInputs(Category::D), &f.first, f.second, members, ring).results.size(),
              first + 3 * second);
    EXPECT_EQ(explainGroupD(federationInputs(Category::A), &f.first, f.second, members, ring).results.size(),
              first + second);
}

TEST_F(Explain, PrintedDocumentHoldsEveryResultAndTheVerdict)
{
    const GeneratedFederation f = generateFederation(11);
    const OwnerIndex members(f.socios);
    // Category D with tiers makes the result list long enough to need several pages.
    const Explanation e =
        explainGroupD(federationInputs(Category::D), &f.first, f.second, members, normaliseRingBuilder(f.storedRings[3]));
    ASSERT_GT(e.results.size(), 30u); // more than one page
    const PageDocument doc = explanationDocument(e);
    ASSERT_GT(doc.pages.size(), 1u);
    std::string all;
    for (const Page& p : doc.pages) {
        // No page holds more than 62 lines.
        EXPECT_LE(p.lines.size(), 62u);
        for (const PageLine& l : p.lines)
            all += l.plainText() + "\n";
    }
    for (const ResultFate& r : e.results)
        EXPECT_NE(all.find(r.codigo), std::string::npos) << r.codigo;
    EXPECT_NE(all.find(motiveLabel(Fate::TierFull)), std::string::npos);
    // Only the first 20 characters of the verdict detail are searched for in the printed text.
    EXPECT_NE(all.find(verdictDetail(e).substr(0, 20)), std::string::npos);
}

} // namespace
} // namespace pendolia::explain

// The formula settings: names, the formulas each category takes, and the checks of a typed value.
#include <gtest/gtest.h>

#include "config/scoring_formula.hpp"

namespace pendolia {
namespace {

TEST(FormulaSetting, TypedValuesAreCheckedPerCategory)
{
    struct Case {
        char category;
        std::string value;
        std::optional<ScoringFormula> formula;
        std::string error; // "" when accepted
    };
    // The lists offered in refusal messages. The short one, without puntos, is what category D
    // allows.
    const std::string all = "puntos, coeficiente, coeficiente-sin-tope";
    const std::string lowest = "coeficiente, coeficiente-sin-tope";
    // Values must match exactly: a different case or a leading space is refused, and an empty
    // value clears the choice with no error. D refuses puntos and its message lists only what D
    // allows; the refusals for A, C and E list all three formulas.
    const Case cases[] = {
        {'A', "puntos", ScoringFormula::Puntos, ""},
        {'A', "coeficiente", ScoringFormula::Coeficiente, ""},
        {'E', "coeficiente-sin-tope", ScoringFormula::CoeficienteSinTope, ""},
        {'D', "coeficiente-sin-tope", ScoringFormula::CoeficienteSinTope, ""},
        {'B', "", std::nullopt, ""}, // empty: back to the usual formula
        {'D', "puntos", std::nullopt,
         "valor no admitido para formula.D: \"puntos\"; valores admitidos: " + lowest},
        {'C', "coef", std::nullopt, "valor no admitido para formula.C: \"coef\"; valores admitidos: " + all},
        {'A', "Puntos", std::nullopt, "valor no admitido para formula.A: \"Puntos\"; valores admitidos: " + all},
        {'E', " coeficiente", std::nullopt,
         "valor no admitido para formula.E: \" coeficiente\"; valores admitidos: " + all},
    };
    for (const Case& c : cases) {
        // The result carries both the chosen formula and the refusal text. A refused value leaves
        // the formula empty.
        const FormulaChoice choice = parseFormulaSetting(c.category, c.value);
        EXPECT_EQ(choice.formula, c.formula) << c.category << " " << c.value;
        EXPECT_EQ(choice.error, c.error) << c.category << " " << c.value;
    }
}

TEST(FormulaSetting, KeysNameTheFiveCategories)
{
    // The prefix and the letter are matched without regard to case, and the letter comes back
    // upper-case. A letter outside the five categories, a missing letter, two letters or a
    // different prefix give nullopt.
    const std::pair<std::string, std::optional<char>> cases[] = {
        {"formula.A", 'A'}, {"formula.e", 'E'}, {"FORMULA.c", 'C'}, {"formula.F", std::nullopt},
        {"formula.", std::nullopt}, {"formula.AB", std::nullopt}, {"formulas.A", std::nullopt},
    };
    for (const auto& [key, category] : cases)
        EXPECT_EQ(formulaKeyCategory(key), category) << key;
    // formulaKey writes the letter after the "formula." prefix.
    EXPECT_EQ(formulaKey('B'), "formula.B");
}

TEST(FormulaSetting, DirectionLabelsAndTheUsualFormulas)
{
    // Puntos ranks higher scores first; both coefficient formulas rank lower ones first.
    EXPECT_TRUE(higherIsBetter(ScoringFormula::Puntos));
    EXPECT_FALSE(higherIsBetter(ScoringFormula::Coeficiente));
    EXPECT_FALSE(higherIsBetter(ScoringFormula::CoeficienteSinTope));
    EXPECT_EQ(formulaLabel(ScoringFormula::Puntos), "Puntos (más alto gana)");
    EXPECT_EQ(formulaLabel(ScoringFormula::Coeficiente), "Coeficiente (más bajo gana)");
    EXPECT_EQ(formulaLabel(ScoringFormula::CoeficienteSinTope), "Coeficiente sin tope de 5.000");
    // A and B score by points by default, and C, D and E by coefficient. D is offered only the two
    // coefficient formulas, while E is offered all three.
    for (char c : {'A', 'B'})
        EXPECT_EQ(usualFormula(c), ScoringFormula::Puntos);
    for (char c : {'C', 'D', 'E'})
        EXPECT_EQ(usualFormula(c), ScoringFormula::Coeficiente);
    EXPECT_EQ(allowedFormulas('D'),
              (std::vector<ScoringFormula>{ScoringFormula::Coeficiente, ScoringFormula::CoeficienteSinTope}));
    EXPECT_EQ(allowedFormulas('E').size(), 3u);
}

} // namespace
} // namespace pendolia

/*
 * Maps each scoring formula to and from its stored name and window label, and decides per category
 * letter which formulas apply and which is the default. These category rules meet in
 * parseFormulaSetting, which turns typed text into a formula or a Spanish error naming the allowed
 * values; formulaKeyCategory reads a setting's name back into its category letter.
 */
#include "config/scoring_formula.hpp"

namespace pendolia {

std::string_view formulaName(ScoringFormula f)
{
    switch (f) {
    case ScoringFormula::Puntos: return "puntos";
    case ScoringFormula::Coeficiente: return "coeficiente";
    // The return after the switch serves CoeficienteSinTope and any value outside the listed
    // cases, so every path returns a name.
    case ScoringFormula::CoeficienteSinTope: break;
    }
    return "coeficiente-sin-tope";
}

std::optional<ScoringFormula> formulaFromName(std::string_view name)
{
    // Exact, case-sensitive comparison: "Puntos" or " puntos" gives nullopt.
    for (ScoringFormula f : {ScoringFormula::Puntos, ScoringFormula::Coeficiente, ScoringFormula::CoeficienteSinTope})
        if (name == formulaName(f))
            return f;
    return std::nullopt;
}

std::string_view formulaLabel(ScoringFormula f)
{
    switch (f) {
    case ScoringFormula::Puntos: return "Puntos (más alto gana)";
    case ScoringFormula::Coeficiente: return "Coeficiente (más bajo gana)";
    case ScoringFormula::CoeficienteSinTope: break;
    }
    return "Coeficiente sin tope de 5.000";
}

bool higherIsBetter(ScoringFormula f)
{
    return f == ScoringFormula::Puntos;
}

ScoringFormula usualFormula(char category)
{
    // Only upper-case 'A' and 'B' get Puntos; every other character, lower case included, gets
    // Coeficiente.
    return category == 'A' || category == 'B' ? ScoringFormula::Puntos : ScoringFormula::Coeficiente;
}

bool formulaAllowed(char category, ScoringFormula f)
{
    // The tier rule of category D keeps the lowest results of each tier.
    return category != 'D' || !higherIsBetter(f);
}

std::vector<ScoringFormula> allowedFormulas(char category)
{
    std::vector<ScoringFormula> out;
    // For 'D' this yields Coeficiente and CoeficienteSinTope; for any other letter all three.
    for (ScoringFormula f : {ScoringFormula::Puntos, ScoringFormula::Coeficiente, ScoringFormula::CoeficienteSinTope})
        if (formulaAllowed(category, f))
            out.push_back(f);
    return out;
}

std::string allowedFormulaNames(char category)
{
    std::string names;
    for (ScoringFormula f : allowedFormulas(category))
        names += (names.empty() ? "" : ", ") + std::string(formulaName(f));
    return names;
}

std::string formulaKey(char category)
{
    return std::string("formula.") + category;
}

std::optional<char> formulaKeyCategory(std::string_view key)
{
    // Eight characters of "formula." plus one letter.
    if (key.size() != 9)
        return std::nullopt;
    // The prefix is compared after folding ASCII upper case to lower, so "FORMULA.b" passes.
    for (std::size_t i = 0; i < 8; ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != "formula."[i])
            return std::nullopt;
    }
    char letter = key[8];
    if (letter >= 'a' && letter <= 'e')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'E')
        return std::nullopt;
    return letter;
}

FormulaChoice parseFormulaSetting(char category, std::string_view value)
{
    FormulaChoice choice;
    if (value.empty())
        return choice;
    choice.formula = formulaFromName(value);
    // An unknown name and a formula the category refuses get the same error; 'D' with "puntos"
    // ends "valores admitidos: coeficiente, coeficiente-sin-tope".
    if (!choice.formula || !formulaAllowed(category, *choice.formula)) {
        choice.formula.reset();
        choice.error = "valor no admitido para " + formulaKey(category) + ": \"" + std::string(value) +
                       "\"; valores admitidos: " + allowedFormulaNames(category);
    }
    return choice;
}

} // namespace pendolia

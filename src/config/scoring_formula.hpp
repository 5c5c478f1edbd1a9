#pragma once
// The scoring formula of a Grupo D category: how one result's coefficient is worked out and
// which coefficient is the better one. Each category has a usual formula (A and B points,
// C, D and E coefficient); the federation may choose another one per category with the extra
// settings `formula.A` .. `formula.E`. Category D keeps the lowest results of each tier, so it
// takes only a lowest-first formula.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pendolia {

enum class ScoringFormula {
    Puntos,             // (limit - place + 1) x 100 / limit; highest first
    Coeficiente,        // place x 1000 / min(pigeons, 5000); lowest first
    CoeficienteSinTope, // place x 1000 / pigeons; lowest first
};

// The name stored and typed in `config set` ("puntos", "coeficiente", "coeficiente-sin-tope").
std::string_view formulaName(ScoringFormula f);
// The exact stored name; nullopt for any other text.
std::optional<ScoringFormula> formulaFromName(std::string_view name);
// The name the configuration window shows ("Puntos (más alto gana)", ...).
std::string_view formulaLabel(ScoringFormula f);
// True when a higher coefficient is the better one.
bool higherIsBetter(ScoringFormula f);

// Category letters are 'A' .. 'E' (upper case).
ScoringFormula usualFormula(char category);
bool formulaAllowed(char category, ScoringFormula f);
// The formulas a category takes, in the order above.
std::vector<ScoringFormula> allowedFormulas(char category);
// The names a category takes, joined for a message: "puntos, coeficiente, coeficiente-sin-tope".
std::string allowedFormulaNames(char category);

// The setting's name for a category: "formula.A" .. "formula.E".
std::string formulaKey(char category);
// The category of a setting's name ("formula.e" and "formula.E" give 'E'); nullopt when the text
// is not the name of a formula setting.
std::optional<char> formulaKeyCategory(std::string_view key);

// Checks a typed value for a category: the formula, or an error message in Spanish that names
// the allowed values. An empty value is nullopt with no error (back to the usual formula).
struct FormulaChoice {
    std::optional<ScoringFormula> formula;
    std::string error; // empty when the value is accepted
};
FormulaChoice parseFormulaSetting(char category, std::string_view value);

} // namespace pendolia

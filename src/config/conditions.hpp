#pragma once
// The conditions record: the single row of `categoria` in the settings database.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/scoring_formula.hpp"

namespace pendolia {

struct Conditions {
    // Grupo C set and kilometre targets.
    std::optional<double> km, ciento, concurso, concursante, palomas;
    // Grupo D category A (row "1").
    std::optional<double> km1, ciento1, concurso1, concursante1, palomas1, distancia1, distancia11;
    std::optional<std::string> categoria1;
    // Category B (row "2").
    std::optional<double> km2, ciento2, concurso2, concursante2, palomas2, distancia2, distancia21;
    std::optional<std::string> categoria2;
    // Category C (row "3").
    std::optional<double> km3, ciento3, concurso3, concursante3, palomas3, distancia3, distancia31;
    std::optional<std::string> categoria3;
    // Category E (row "5") uses the fields numbered 4.
    std::optional<double> km4, ciento4, concurso4, concursante4, palomas4, distancia4, distancia41;
    std::optional<std::string> categoria4;
    // Category D (row "4"): three tiers.
    std::optional<double> km6, ciento6, conc6, socio6, palomas61, palomas62, palomas63;
    std::optional<double> dist611, dist612, dist621, dist622, dist631, dist632;
    // Seasons ("año1", "año2"), Grupo C targets and shares.
    std::optional<double> ano1, ano2, ckm1, ckm2, km7, km30;
    // Folder of the race databases, as typed.
    std::optional<std::string> ruta;
    // Orders the rows at start-up; nothing reads or writes it.
    std::optional<std::string> categoria;

    bool operator==(const Conditions&) const = default;
};

// Generic access by field name (as stored in SQLite and shown by `config show`), in the order
// of the table's columns.
struct ConditionField {
    std::string name;   // "km1", "año1", "ruta", ...
    bool isText;        // ruta, categoria, categoria1..4
    std::optional<double> Conditions::*number = nullptr;
    std::optional<std::string> Conditions::*text = nullptr;
};
const std::vector<ConditionField>& conditionFields();
// Case-insensitive look-up ("Palomas1" and "palomas1" name the same field); nullptr if unknown.
const ConditionField* findConditionField(const std::string& name);

// The extra settings of this system, beyond the conditions record.
struct ExtraSettings {
    std::string rutad = "C:\\Archivos de Programa\\Zurita\\Datos\\";
    std::string presidente = "Don Ramiro Cuesta Olmedo, Presidente de la Federación Colombofila Marvanza";
    std::string domicilio = "domiciliada en calle Alameda del Pinar Nº 59 de Villaverde del Llano(Serrania)";
    std::string federacion = "Federacion Colombofila Marvanza";
    // Drive letter (upper case) -> folder; a letter without entry maps to <data>/drives/<x>/.
    std::map<char, std::string> unidades;
    // Category letter (upper case) -> the scoring formula chosen for it; a category without an
    // entry scores by its usual formula.
    std::map<char, ScoringFormula> formulas;

    bool operator==(const ExtraSettings&) const = default;
};

// The name of an extra setting: "rutad", "presidente", "domicilio", "federacion", "unidad.X" (a
// drive letter) or "formula.X" (a Grupo D category), case disregarded. The one place these names
// are read, for the store, `config set` and the configuration window alike.
struct ExtraKey {
    enum class Kind { Rutad, Presidente, Domicilio, Federacion, Unidad, Formula };
    Kind kind = Kind::Rutad;
    char letter = 0; // drive letter or category, upper case
    // The name as stored and shown: "rutad", "unidad.C", "formula.A".
    std::string name() const;
};
std::optional<ExtraKey> parseExtraKey(std::string_view name);
// Sets one extra setting from its text, unchecked (the rules check typed values first). An
// empty drive folder takes the drive's entry away; a formula text the category does not take,
// or an empty one, gives the category back its usual formula.
void setExtraValue(ExtraSettings& extra, const ExtraKey& key, const std::string& value);

// The scoring formula in effect for a category ('A' .. 'E'): the one chosen, else the usual one.
ScoringFormula formulaInEffect(const ExtraSettings& extra, char category);
// Its stored name ("puntos", "coeficiente", "coeficiente-sin-tope").
std::string_view formulaNameInEffect(const ExtraSettings& extra, char category);

} // namespace pendolia

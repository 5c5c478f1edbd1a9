/*
 * Maps the condition field names to members of Conditions, and the extra setting keys to entries
 * of ExtraSettings. conditionFields builds its table once and returns the same vector on every
 * call. findConditionField and parseExtraKey fold the asked name to lower case first, so "KM1" or
 * "AÑO1" match. setExtraValue stores or removes the value under a parsed key. formulaInEffect uses
 * a stored formula only when formulaAllowed accepts it for the category, and otherwise
 * usualFormula.
 */
#include "config/conditions.hpp"

namespace pendolia {

namespace {

// A number field sets the second value to false and only the number member; text does the reverse,
// leaving the number member null.
ConditionField number(const char* name, std::optional<double> Conditions::*member)
{
    return ConditionField{name, false, member, nullptr};
}

ConditionField text(const char* name, std::optional<std::string> Conditions::*member)
{
    return ConditionField{name, true, nullptr, member};
}

// Lower case for ASCII letters and Ñ (the only non-ASCII letter of the field names).
std::string foldCase(const std::string& name)
{
    // Bytes other than A..Z and the two bytes of Ñ are copied unchanged, so other accented
    // capitals keep their case.
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x91) {
            out += "\xC3\xB1"; // Ñ -> ñ
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

const std::vector<ConditionField>& conditionFields()
{
    using C = Conditions;
    // A function-local static: built on the first call and shared afterwards. Its names must stay
    // lower case, because lookups compare against a folded name.
    static const std::vector<ConditionField> fields = {
        number("km", &C::km),
        number("ciento", &C::ciento),
        number("concurso", &C::concurso),
        number("concursante", &C::concursante),
        number("palomas", &C::palomas),

        number("km1", &C::km1),
        number("ciento1", &C::ciento1),
        number("concurso1", &C::concurso1),
        number("concursante1", &C::concursante1),
        number("palomas1", &C::palomas1),
        number("distancia1", &C::distancia1),
        number("distancia11", &C::distancia11),
        text("categoria1", &C::categoria1),

        number("km2", &C::km2),
        number("ciento2", &C::ciento2),
        number("concurso2", &C::concurso2),
        number("concursante2", &C::concursante2),
        number("palomas2", &C::palomas2),
        number("distancia2", &C::distancia2),
        number("distancia21", &C::distancia21),
        text("categoria2", &C::categoria2),

        number("km3", &C::km3),
        number("ciento3", &C::ciento3),
        number("concurso3", &C::concurso3),
        number("concursante3", &C::concursante3),
        number("palomas3", &C::palomas3),
        number("distancia3", &C::distancia3),
        number("distancia31", &C::distancia31),
        text("categoria3", &C::categoria3),

        number("km4", &C::km4),
        number("ciento4", &C::ciento4),
        number("concurso4", &C::concurso4),
        number("concursante4", &C::concursante4),
        number("palomas4", &C::palomas4),
        number("distancia4", &C::distancia4),
        number("distancia41", &C::distancia41),
        text("categoria4", &C::categoria4),

        number("km6", &C::km6),
        number("ciento6", &C::ciento6),
        number("conc6", &C::conc6),
        number("socio6", &C::socio6),
        number("palomas61", &C::palomas61),
        number("palomas62", &C::palomas62),
        number("palomas63", &C::palomas63),
        number("dist611", &C::dist611),
        number("dist612", &C::dist612),
        number("dist621", &C::dist621),
        number("dist622", &C::dist622),
        number("dist631", &C::dist631),
        number("dist632", &C::dist632),

        number("a\xC3\xB1o1", &C::ano1),
        number("a\xC3\xB1o2", &C::ano2),
        number("ckm1", &C::ckm1),
        number("ckm2", &C::ckm2),
        number("km7", &C::km7),
        number("km30", &C::km30),
        text("ruta", &C::ruta),
        text("categoria", &C::categoria),
    };
    return fields;
}

const ConditionField* findConditionField(const std::string& name)
{
    const std::string wanted = foldCase(name);
    // A linear search; the pointer returned points into the static table and stays valid for the
    // life of the program.
    for (const auto& field : conditionFields()) {
        if (field.name == wanted)
            return &field;
    }
    return nullptr;
}

std::string ExtraKey::name() const
{
    switch (kind) {
    case Kind::Rutad:
        return "rutad";
    case Kind::Presidente:
        return "presidente";
    case Kind::Domicilio:
        return "domicilio";
    case Kind::Federacion:
        return "federacion";
    case Kind::Unidad:
        // The letter is the upper-case one parseExtraKey stores, so "unidad.A" reads back as the
        // same key.
        return std::string("unidad.") + letter;
    case Kind::Formula:
        return formulaKey(letter);
    }
    // Reached only for a kind value outside the listed ones, which gets an empty name.
    return {};
}

std::optional<ExtraKey> parseExtraKey(std::string_view name)
{
    const std::string key = foldCase(std::string(name));
    if (key == "rutad")
        return ExtraKey{ExtraKey::Kind::Rutad, 0};
    if (key == "presidente")
        return ExtraKey{ExtraKey::Kind::Presidente, 0};
    if (key == "domicilio")
        return ExtraKey{ExtraKey::Kind::Domicilio, 0};
    if (key == "federacion")
        return ExtraKey{ExtraKey::Kind::Federacion, 0};
    // Exactly one letter after "unidad.", stored upper case: "Unidad.b" gives 'B', while
    // "unidad.ab" or "unidad.1" go on to the formula check.
    if (key.size() == 8 && key.compare(0, 7, "unidad.") == 0 && key[7] >= 'a' && key[7] <= 'z')
        return ExtraKey{ExtraKey::Kind::Unidad, static_cast<char>(key[7] - 'a' + 'A')};
    if (const auto category = formulaKeyCategory(key))
        return ExtraKey{ExtraKey::Kind::Formula, *category};
    return std::nullopt;
}

void setExtraValue(ExtraSettings& extra, const ExtraKey& key, const std::string& value)
{
    switch (key.kind) {
    case ExtraKey::Kind::Rutad:
        extra.rutad = value;
        break;
    case ExtraKey::Kind::Presidente:
        extra.presidente = value;
        break;
    case ExtraKey::Kind::Domicilio:
        extra.domicilio = value;
        break;
    case ExtraKey::Kind::Federacion:
        extra.federacion = value;
        break;
    case ExtraKey::Kind::Unidad:
        // An empty value removes the entry instead of storing "".
        if (value.empty())
            extra.unidades.erase(key.letter);
        else
            extra.unidades[key.letter] = value;
        break;
    case ExtraKey::Kind::Formula:
        // A value that does not parse as a formula removes the stored one, so the category falls
        // back to its usual formula.
        if (const auto formula = parseFormulaSetting(key.letter, value).formula)
            extra.formulas[key.letter] = *formula;
        else
            extra.formulas.erase(key.letter);
        break;
    }
}

ScoringFormula formulaInEffect(const ExtraSettings& extra, char category)
{
    const auto it = extra.formulas.find(category);
    // A stored formula not allowed for the category is ignored here but stays stored.
    if (it != extra.formulas.end() && formulaAllowed(category, it->second))
        return it->second;
    return usualFormula(category);
}

std::string_view formulaNameInEffect(const ExtraSettings& extra, char category)
{
    return formulaName(formulaInEffect(extra, category));
}

} // namespace pendolia

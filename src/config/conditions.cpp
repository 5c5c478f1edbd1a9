#include "config/conditions.hpp"

namespace pendolia {

namespace {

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
    for (const auto& field : conditionFields()) {
        if (field.name == wanted)
            return &field;
    }
    return nullptr;
}

ScoringFormula formulaInEffect(const ExtraSettings& extra, char category)
{
    const auto it = extra.formulas.find(category);
    if (it != extra.formulas.end() && formulaAllowed(category, it->second))
        return it->second;
    return usualFormula(category);
}

std::string_view formulaNameInEffect(const ExtraSettings& extra, char category)
{
    return formulaName(formulaInEffect(extra, category));
}

} // namespace pendolia

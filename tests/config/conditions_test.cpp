/*
 * Checks conditionFields and findConditionField. conditionFields is the table naming each field of
 * the Conditions record together with a member pointer to it. findConditionField looks a field up
 * by name. Each entry is either a text field using its text pointer or a number field using its
 * number pointer, told apart by isText.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/conditions.hpp"

using namespace pendolia;

// The columns of `categoria`, in order: other programs and the settings database rely on them.
TEST(ConditionFields, AreTheColumnsOfCategoriaInOrder)
{
    const std::vector<std::string> expected = {
        "km", "ciento", "concurso", "concursante", "palomas",
        "km1", "ciento1", "concurso1", "concursante1", "palomas1", "distancia1", "distancia11", "categoria1",
        "km2", "ciento2", "concurso2", "concursante2", "palomas2", "distancia2", "distancia21", "categoria2",
        "km3", "ciento3", "concurso3", "concursante3", "palomas3", "distancia3", "distancia31", "categoria3",
        "km4", "ciento4", "concurso4", "concursante4", "palomas4", "distancia4", "distancia41", "categoria4",
        "km6", "ciento6", "conc6", "socio6", "palomas61", "palomas62", "palomas63",
        "dist611", "dist612", "dist621", "dist622", "dist631", "dist632",
        "año1", "año2", "ckm1", "ckm2", "km7", "km30", "ruta", "categoria",
    };
    std::vector<std::string> names;
    for (const auto& f : conditionFields())
        names.push_back(f.name);
    EXPECT_EQ(names, expected);
}

// Each name reaches its own member, of the right kind: writing through one field changes only it.
TEST(ConditionFields, EachFieldReachesItsOwnMember)
{
    const std::set<std::string> texts = {"ruta", "categoria", "categoria1", "categoria2", "categoria3", "categoria4"};
    for (const auto& f : conditionFields()) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.isText, texts.count(f.name) == 1);
        // A fresh record for each field, so only the one write below can have set a member.
        Conditions c;
        if (f.isText) {
            ASSERT_NE(f.text, nullptr);
            // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            c.*(f.text) = "x";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        } else {
            ASSERT_NE(f.number, nullptr);
            c.*(f.number) = 7;
        }
        // Counts the members that hold a value after the write. A count of 1 for every field shows
        // that each name reaches its own member and that writing it shows through no other.
        int set = 0;
        for (const auto& g : conditionFields())
            set += g.isText ? (c.*(g.text)).has_value() : (c.*(g.number)).has_value();
        EXPECT_EQ(set, 1);
    }
    Conditions c;
    // The names are spelt with ñ while the member is ano1.
    c.*(findConditionField("año1")->number) = 2006;
    c.*(findConditionField("km4")->number) = 300;
    EXPECT_EQ(c.ano1, 2006);
    EXPECT_EQ(c.km4, 300);
}

TEST(FindConditionField, NamesAreNotCaseSensitive)
{
    struct Case {
        std::string asked;
        const char* found; // nullptr: unknown
    };
    // Matching ignores case, Ñ against ñ included, but is otherwise exact. "ano1" without the
    // tilde, a trailing space, an extra letter and the empty name find nothing, and km5 is no
    // field.
    const Case cases[] = {
        {"km1", "km1"},         {"Palomas1", "palomas1"}, {"PALOMAS61", "palomas61"}, {"Ruta", "ruta"},
        {"AÑO1", "año1"},       {"Año2", "año2"},         {"categoria", "categoria"}, {"km5", nullptr},
        {"ano1", nullptr},      {"", nullptr},            {"km1 ", nullptr},          {"rutad", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const ConditionField* f = findConditionField(c.asked);
        if (!c.found)
            EXPECT_EQ(f, nullptr);
        else {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->name, c.found);
        }
    }
}

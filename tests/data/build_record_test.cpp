// What the work tables can serve: a build record against the group, category, pigeon, sex and
// season an output asks for.
#include <gtest/gtest.h>

#include "data/build_record.hpp"

using namespace pendolia;

namespace {

// A Group D build for one category, optionally narrowed to one ring, over seasons 2006 and 2007.
BuildRecord groupD(const std::string& category, const std::string& ring = "")
{
    BuildRecord r;
    r.group = 'D';
    r.category = category;
    r.ring = ring;
    r.season1 = "2006";
    r.season2 = "2007";
    return r;
}

// A Group C build for one pigeon and sex, over seasons 2006 and 2007.
BuildRecord groupC(const std::string& ring, const std::string& sex)
{
    BuildRecord r;
    r.group = 'C';
    r.ring = ring;
    r.sex = sex;
    r.season1 = "2006";
    r.season2 = "2007";
    return r;
}

} // namespace

TEST(BuildRecord, AnOutputIsServedOnlyByTheBuildItNames)
{
    using S = std::optional<std::string>;
    const S none;
    struct Case {
        const char* what;
        std::optional<BuildRecord> build;
        OutputRequest request;
        S refusal; // nullopt: served
    };
    // Every Group C refusal names the build's group, ring and sex.
    const std::string c = "las tablas de trabajo son del Grupo C (anilla 21-109071, Hembra)";
    // A request holds group, category, ring, sex and second season, and a part left out is not
    // checked. The category matches without regard to case, and the ring ignores surrounding
    // spaces. A Group C build refuses any category asked for, even with no group. With no build
    // every request is refused, even an empty one. The refusal describes the build, adding the
    // ring when the build was filtered and the second season when that differs.
    const Case cases[] = {
        {"no build at all", std::nullopt, {'D', S("A"), none, none, none}, S("no hay ninguna tabla de trabajo elaborada")},
        {"nothing asked, no build", std::nullopt, {}, S("no hay ninguna tabla de trabajo elaborada")},
        {"D/A, list of A", groupD("A"), {'D', S("A"), none, none, none}, none},
        {"D/A, category left out", groupD("A"), {'D', none, none, none, none}, none},
        {"D/A, lower-case a", groupD("A"), {'D', S("a"), none, none, none}, none},
        {"D/A, list of E", groupD("A"), {'D', S("E"), none, none, none},
         S("las tablas de trabajo son del Grupo D, categoria A")},
        {"D/A filtered, list of C", groupD("A", "06-5"), {'D', S("C"), none, none, none},
         S("las tablas de trabajo son del Grupo D, categoria A (anilla 06-5)")},
        {"D/A, certificate of Grupo C", groupD("A"), {'C', none, none, none, none},
         S("las tablas de trabajo son del Grupo D, categoria A")},
        {"C, list of A", groupC("21-109071", "Hembra"), {'D', S("A"), none, none, none}, S(c)},
        {"C, group left out but a category asked", groupC("21-109071", "Hembra"), {std::nullopt, S("A"), none, none, none}, S(c)},
        {"C/Hembra, certificate Macho", groupC("21-109071", "Hembra"), {'C', none, none, S("Macho"), none}, S(c)},
        {"C/Hembra, certificate Hembra", groupC("21-109071", "Hembra"), {'C', none, S(" 21-109071 "), S("Hembra"), none}, none},
        {"C, another pigeon", groupC("21-109071", "Hembra"), {'C', none, S("21-1"), none, none}, S(c)},
        {"C, everything left out", groupC("21-109071", "Hembra"), {}, none},
        {"D/A, season of the build", groupD("A"), {'D', none, none, none, S("2007")}, none},
        {"D/A, another second season", groupD("A"), {'D', none, none, none, S("2008")},
         S("las tablas de trabajo son del Grupo D, categoria A, segunda temporada 2007")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // buildMismatch returns the refusal text, or nullopt when the build can serve the request.
        EXPECT_EQ(buildMismatch(k.build, k.request), k.refusal);
    }
}

TEST(BuildRecord, ConditionsAreFoundByName)
{
    BuildRecord r = groupD("D");
    r.conditions = {{"km", "1000"}, {"desde", ""}, {"formula", "coeficiente"}};
    EXPECT_EQ(r.condition("km"), "1000");
    EXPECT_EQ(r.condition("desde"), ""); // an empty box is a value too
    EXPECT_EQ(r.condition("formula"), "coeficiente");
    // A name that was never stored gives nullopt, unlike a stored empty value.
    EXPECT_FALSE(r.condition("hasta"));
}

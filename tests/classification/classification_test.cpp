/*
 * Checks buildClassification, which turns a race and its result rows into a form: a header of race
 * values written as text with a chosen decimal sign, and a list of classified rows. Header tests
 * cover the distance class taken from the average loft distance, the nearest loft, the prize quota
 * and fields that are missing. List tests cover the order and length of the list, the coefficient,
 * marks by race type, clocking times and member and club lookup. Form tests cover the message for
 * zero pigeons and when outputs are enabled.
 */
#include "classification/classification.hpp"

#include <gtest/gtest.h>

#include "classification/classification_fixture.hpp"

namespace pendolia {
namespace {

using test::club;
using test::member;
using test::race;
using test::raceWithRows;
using test::result;

// Fixes the title and defaults to race code 12 and '.' as decimal sign, so each test varies only
// the source or the sign.
ClassificationForm load(const RaceSource& source, const std::string& code = "12", char sign = '.')
{
    return buildClassification(code, source, "Federacion Colombofila Marvanza", sign);
}

// The average of two loft distances decides the class; 12 characters exactly.
TEST(RaceHeader, DistanceClassByRoundedAverage)
{
    struct Case {
        double first, second;
        const char* expected;
    } cases[] = {
        {200000, 200000, "Velocidad   "},
        {300000, 300000, "Medio Fondo "},
        {500000, 500000, "Fondo       "},
        {700000, 700000, "Gran Fondo  "},
        {699999, 699999, "Fondo       "},
        {199999.4, 199999.4, "            "}, // rounds to 199999
        {199999.5, 199999.5, "Velocidad   "}, // rounds to 200000
        {199999, 200000, "Velocidad   "},     // average 199999.5, half to even 200000
        {199998, 199999, "            "},     // average 199998.5, half to even 199998
        {0, 0, "            "},
    };
    // Two rows with the given distances. The class comes from their average rounded half to even:
    // 199999 and 200000 average 199999.5, which rounds to 200000, the lowest distance the cases
    // show as Velocidad.
    for (const auto& c : cases) {
        RaceSource s;
        s.race = race("12", 100);
        s.rows = {result("12", "07-1", c.first, 1200), result("12", "07-2", c.second, 1100)};
        ClassificationForm form = load(s);
        EXPECT_EQ(form.header.modalidad, c.expected) << c.first << " / " << c.second;
        // Every class, blank included, is padded to 12 characters.
        EXPECT_EQ(form.header.modalidad.size(), 12u);
    }
}

TEST(RaceHeader, NearestLoftIgnoresZeroNegativeAndMissingDistances)
{
    RaceSource s;
    s.race = race("12", 100);
    // Only positive distances compete for nearest. 250400 beats 250500.5, while the zero and
    // negative rows are passed over.
    s.rows = {result("12", "07-1", 0, 1200), result("12", "07-2", -5, 1100), result("12", "07-3", 250500.5, 1000),
              result("12", "07-4", 250400, 900), result("12", "07-5", 0, 800)};
    // A Null distance is skipped for both the nearest loft and the average, so the divisor is 4,
    // not 5.
    s.rows[4].distancia = Value::null();
    RaceHeader h = load(s, "12", ',').header;
    EXPECT_EQ(h.cercano, "250400");
    // (0 - 5 + 250500.5 + 250400) / 4 = 125223.875: a missing distance does not count.
    EXPECT_EQ(h.modalidad, std::string(12, ' '));

    s.rows = {result("12", "07-1", 0, 1200), result("12", "07-2", 0, 1100)};
    h = load(s).header;
    // With no positive distance the nearest loft shows 0 rather than empty text.
    EXPECT_EQ(h.cercano, "0");
    EXPECT_EQ(h.modalidad, std::string(12, ' '));

    s.rows = {result("12", "07-1", 301234.5, 1200)};
    // The nearest loft keeps its fraction and uses the chosen decimal sign.
    EXPECT_EQ(load(s, "12", ',').header.cercano, "301234,5");
}

TEST(RaceHeader, ValuesAndFormats)
{
    RaceSource s = raceWithRows("12", 150, 3);
    RaceHeader h = load(s, "12", ',').header;
    EXPECT_TRUE(h.filled);
    EXPECT_EQ(h.fecha, "12/05/2007");
    EXPECT_EQ(h.clubs, "3");
    EXPECT_EQ(h.palomas, "150");
    EXPECT_EQ(h.porcentaje, "20");
    // Premios is pigeons times porcentaje: 150 × 20 / 100 = 30.
    EXPECT_EQ(h.premios, "30");
    EXPECT_EQ(h.codigo, "12");
    EXPECT_EQ(h.suelta, "07:30");
    EXPECT_EQ(h.ordenada, "4612345,68");
    EXPECT_EQ(h.abcisa, "412345,50");
    EXPECT_EQ(h.huso, "30");
    EXPECT_EQ(h.socios, "14");
    EXPECT_EQ(h.tipo, "Social");
    EXPECT_EQ(h.edad, "Adultas");
    // Loading the same source with '.' changes only the decimal sign.
    EXPECT_EQ(load(s).header.ordenada, "4612345.68");

    // A date with a time of day shows it; a time alone shows only the time.
    s.race->cofecha = DateTime{2007, 5, 12, 7, 30, 0};
    s.race->cosuelta = DateTime{1899, 12, 30, 7, 45, 10};
    h = load(s).header;
    EXPECT_EQ(h.fecha, "12/05/2007 07:30:00");
    EXPECT_EQ(h.suelta, "07:45:10");
}

TEST(RaceHeader, PrizeQuotaRoundsHalfToEven)
{
    struct Case {
        double pigeons;
        const char* premios;
    } cases[] = {{12, "2"}, {13, "3"}, {25, "5"}, {150, "30"}, {2, "0"}, {600, "120"}};
    for (const auto& c : cases) {
        RaceSource s = raceWithRows("12", c.pigeons, 1);
        EXPECT_EQ(load(s).header.premios, c.premios) << c.pigeons;
    }
}

TEST(RaceHeader, EachMissingFieldLeavesOnlyItsOwnValueEmpty)
{
    RaceSource s = raceWithRows("12", 150, 3);
    s.race->cofecha = Value::null();
    s.race->coordenada = Value::null();
    // An empty string counts as missing, as Null does.
    s.race->coabcisa = "";
    s.race->coclubreales = 40000.0; // does not fit a 16-bit integer
    s.race->consocios = Value::null();
    // Null race type and Null age class fall back to the texts Label16 and Jovenes, not empty
    // text.
    s.race->conasofe = Value::null();
    s.race->coadujov = Value::null();
    s.race->cohuso = Value::null();
    RaceHeader h = load(s).header;
    EXPECT_EQ(h.fecha, "");
    EXPECT_EQ(h.ordenada, "");
    EXPECT_EQ(h.abcisa, "");
    EXPECT_EQ(h.clubs, "");
    EXPECT_EQ(h.socios, "");
    EXPECT_EQ(h.huso, "");
    EXPECT_EQ(h.tipo, "Label16");
    EXPECT_EQ(h.edad, "Jovenes");
    // The rest is filled.
    EXPECT_EQ(h.palomas, "150");
    EXPECT_EQ(h.premios, "30");
    EXPECT_EQ(h.suelta, "07:30");
    EXPECT_EQ(h.modalidad, "Medio Fondo ");
    EXPECT_EQ(h.cercano, "300000");
}

TEST(RaceHeader, RaceTypeAndAgeClassNames)
{
    struct Case {
        const char* conasofe;
        const char* tipo;
    } cases[] = {{"N", "Nacional"}, {"S", "Social"},     {"F", "Federativo"}, {"R", "Rayon"},
                 {"A", "Regional"}, {"P", "Pichon"},     {"E", "Exposicion"}, {"s", "Label16"},
                 {"SS", "Label16"}, {"", "Label16"},     {"X", "Label16"}};
    for (const auto& c : cases) {
        // Only one uppercase letter from this set maps to a name. Lowercase, two letters, empty
        // and unknown codes all give Label16.
        RaceSource s = raceWithRows("12", 50, 1, 300000, c.conasofe);
        EXPECT_EQ(load(s).header.tipo, c.tipo) << c.conasofe;
    }
    EXPECT_EQ(ageClassName("A"), "Adultas");
    EXPECT_EQ(ageClassName("J"), "Jovenes");
    // Only an exact "A" is Adultas. Anything else, including empty and lowercase, is Jovenes.
    EXPECT_EQ(ageClassName(""), "Jovenes");
    EXPECT_EQ(ageClassName("a"), "Jovenes");
}

TEST(ClassificationList, LengthIsThePrizeQuotaAndAtLeastOne)
{
    struct Case {
        double pigeons;
        int rowsAvailable;
        std::size_t listed;
    } cases[] = {{12, 10, 2}, {13, 10, 3}, {25, 10, 5}, {2, 5, 1}, {1, 5, 1}, {600, 150, 120}, {150, 20, 20}};
    // Listed rows are the prize quota capped by the rows available, but at least 1. 2 pigeons give
    // a quota of 0 yet list one row; 600 pigeons list 120 of 150.
    for (const auto& c : cases) {
        ClassificationForm form = load(raceWithRows("12", c.pigeons, c.rowsAvailable));
        EXPECT_EQ(form.rows.size(), c.listed) << c.pigeons;
        EXPECT_TRUE(form.outputsEnabled);
        // numero counts from 1 in list order.
        for (std::size_t i = 0; i < form.rows.size(); ++i)
            EXPECT_EQ(form.rows[i].numero, std::to_string(i + 1));
    }
}

TEST(ClassificationList, CoefficientCountsAtMost500Pigeons)
{
    // 600 pigeons: N = 500. Row 1 at 250 km: 1000 / (500 x 250) = 0.008.
    ClassificationForm form = load(raceWithRows("12", 600, 130, 250000));
    // 600 pigeons give a quota of 120 out of the 130 rows available.
    ASSERT_EQ(form.rows.size(), 120u);
    EXPECT_EQ(form.rows[0].coef, "0.0080");
    EXPECT_EQ(form.rows[119].coef, "0.9600"); // 120000 / 125000
    // 400 pigeons count whole: row 1 = 1000 / (400 x 250) = 0.01.
    EXPECT_EQ(load(raceWithRows("12", 400, 5, 250000)).rows[0].coef, "0.0100");
}

TEST(ClassificationList, WorkedExample)
{
    // 180 pigeons give a quota of 36 out of 40 rows. The third row's 412345.6 m rounds to 412346,
    // and its coefficient is 3 × 1000 / (180 × 412.346) ≈ 0.0404.
    RaceSource s = raceWithRows("12", 180, 40, 300000);
    s.rows[2].distancia = 412345.6;
    ClassificationForm form = load(s, "12", ',');
    ASSERT_EQ(form.rows.size(), 36u);
    const ClassificationRow& third = form.rows[2];
    EXPECT_EQ(third.numero, "3");
    EXPECT_EQ(third.distancia, "412346");
    EXPECT_EQ(third.coef, "0,0404");
    EXPECT_EQ(third.velocidad, "1498,0000");
    EXPECT_EQ(form.rows[35].anilla, "07-1035");
}

TEST(ClassificationList, FastestFirstLeavingOutRowsWithoutClockingTime)
{
    RaceSource s;
    s.race = race("12", 100);
    // Rows are sorted by speed, highest first. Rows with an empty or Null clocking time are left
    // out, and so is a row of another race. The code " 12 " still matches once trimmed.
    s.rows = {
        result("12", "07-1", 300000, 1100),
        result("12", "07-2", 300000, 1300, ""),             // not clocked
        result("12", "07-3", 300000, 1200),
        result("12", "07-4", 300000, 1400, Value::null()), // not clocked
        result("12", "07-5", 300000, 1100),                 // tie with 07-1: stored order kept
        result("13", "07-6", 300000, 1500),                 // another race
        result("12", "07-7", 300000, 0),
    };
    s.rows[6].velocidad = Value::null(); // without a speed: last
    s.rows.push_back(result(" 12 ", "07-8", 300000, 1000));
    ClassificationForm form = load(s);
    std::vector<std::string> rings;
    for (const auto& r : form.rows)
        rings.push_back(r.anilla);
    EXPECT_EQ(rings, (std::vector<std::string>{"07-3", "07-1", "07-5", "07-8", "07-7"}));
    // A Null speed prints as empty text, and the row is still listed.
    EXPECT_EQ(form.rows.back().velocidad, "");
}

TEST(ClassificationList, MarksByRaceType)
{
    struct Case {
        const char* type;
        const char* n;
        const char* s1;
        const char* s2;
    } cases[] = {
        {"S", "", "M", "I"}, {"P", "", "M", "I"}, {"E", "", "", ""}, {"R", "", "", ""}, {"N", "D", "", ""},
        {"A", "D", "", ""},  {"F", "", "", ""},   {"s", "", "", ""}, {"SX", "", "M", "I"}, // begins with S
    };
    for (const auto& c : cases) {
        ClassificationForm form = load(raceWithRows("12", 50, 1, 300000, c.type));
        ASSERT_EQ(form.rows.size(), 1u);
        EXPECT_EQ(form.rows[0].n, c.n) << c.type;
        EXPECT_EQ(form.rows[0].s1, c.s1) << c.type;
        EXPECT_EQ(form.rows[0].s2, c.s2) << c.type;
    }

    // Empty and Null marks show one blank; a longer mark is shown whole.
    RaceSource s = raceWithRows("12", 50, 1, 300000, "S");
    s.rows[0].macom = "";
    s.rows[0].itali = Value::null();
    ClassificationForm form = load(s);
    EXPECT_EQ(form.rows[0].s1, " ");
    EXPECT_EQ(form.rows[0].s2, " ");
    // A mark longer than one character is not cut.
    s.rows[0].macom = "MX";
    EXPECT_EQ(load(s).rows[0].s1, "MX");
}

TEST(ClassificationList, ClockingTime)
{
    // Six digits are split into hh:mm:ss. Five digits are padded on the left with a blank. Text
    // with a colon as its third character is kept as given.
    EXPECT_EQ(clockingTime("12:05:33"), "12:05:33");
    EXPECT_EQ(clockingTime("120533"), "12:05:33");
    EXPECT_EQ(clockingTime("093015"), "09:30:15");
    EXPECT_EQ(clockingTime("93015"), " 9:30:15");
    EXPECT_EQ(clockingTime("9:30:15"), "9:30:15"); // third character not ":": pattern too short, shown whole

    RaceSource s = raceWithRows("12", 50, 2);
    s.rows[0].comprobacion = "12:05:33";
    s.rows[1].comprobacion = 120533.0; // a clocking time kept as a number
    ClassificationForm form = load(s);
    ASSERT_EQ(form.rows.size(), 2u);
    // The number 120533.0 formats like the six-digit text.
    EXPECT_EQ(form.rows[0].hora, "12:05:33");
    EXPECT_EQ(form.rows[1].hora, "12:05:33");
}

TEST(ClassificationList, MemberNameAndClub)
{
    // Licences match after trimming on both sides. The name shown is upper-cased, accented letters
    // included. It comes from the loft name when the flag is si in any case and that name is
    // non-empty, and otherwise from the member's name.
    RaceSource s = raceWithRows("12", 100, 6);
    s.rows[0].socio = " L1 ";
    s.rows[1].socio = "L2";
    s.rows[2].socio = "L3";
    s.rows[3].socio = "L4";
    s.rows[4].socio = "L9"; // not a member
    s.rows[5].socio = "L1";
    s.rows[5].club = "C9"; // not a club
    s.socios = {
        member("L1 ", "Juan Pérez", "C1", "si", "Palomar Peña"),
        member("L2", "ana lópez", "C1", "SI", ""),
        member("L3", "Luis Mora", "C1", "No", "Otro"),
        member("L4", "Eva Ruiz", "C1", Value::null(), Value::null()),
    };
    // Both the club code and the club name are trimmed before use.
    s.clubs = {club(" C1", " Club Uno ")};
    ClassificationForm form = load(s);
    ASSERT_EQ(form.rows.size(), 6u);
    EXPECT_EQ(form.rows[0].socio, "PALOMAR PEÑA");
    EXPECT_EQ(form.rows[1].socio, "ANA LÓPEZ");
    EXPECT_EQ(form.rows[2].socio, "LUIS MORA");
    EXPECT_EQ(form.rows[3].socio, "EVA RUIZ");
    EXPECT_EQ(form.rows[4].socio, "");
    EXPECT_EQ(form.rows[0].club, "Club Uno");
    // An unknown club leaves club empty, but the row is still listed.
    EXPECT_EQ(form.rows[5].club, "");
    EXPECT_EQ(form.rows[0].pais, "E");
    EXPECT_EQ(form.rows[0].dia, "1");
}

TEST(ClassificationList, MemberFoundFirstInLicenceOrder)
{
    // Two licences that trim to the same text: the one first in licence order is found.
    std::vector<SocioRow> socios = {member("L1 ", "Segundo"), member("L1", "Primero")};
    MemberIndex index(socios);
    // find returns a pointer, and nullptr when no licence matches.
    ASSERT_NE(index.find("L1"), nullptr);
    EXPECT_EQ(index.find("L1")->snombre.text(), "Primero");
    EXPECT_EQ(index.find("L2"), nullptr);
}

TEST(ClassificationForm, TitleAndRaceName)
{
    ClassificationForm form = buildClassification("12", raceWithRows("12", 50, 1), "  Federacion del Sur ", '.');
    // The title passed in is trimmed at both ends.
    EXPECT_EQ(form.title, "Federacion del Sur");
    EXPECT_EQ(form.raceName, "CARRERA DE PRUEBA");
}

TEST(ClassificationForm, ZeroPigeonsGivesTheMessageAndNoList)
{
    // Both a zero and a Null pigeon count give the message form: no rows, header not filled,
    // outputs disabled. The race name is still set.
    for (Value pigeons : {Value(0.0), Value::null()}) {
        RaceSource s = raceWithRows("12", 0, 5);
        s.race->copalomas = pigeons;
        ClassificationForm form = load(s);
        ASSERT_TRUE(form.message.has_value());
        EXPECT_EQ(*form.message, " El Numero de Palomas enviadas es 0");
        EXPECT_FALSE(form.outputsEnabled);
        EXPECT_TRUE(form.rows.empty());
        EXPECT_FALSE(form.header.filled);
        EXPECT_EQ(form.header.fecha, "");
        EXPECT_EQ(form.raceName, "CARRERA DE PRUEBA");
    }
}

TEST(ClassificationForm, RaceWithoutResultRowsDisablesTheOutputs)
{
    // Without result rows the outputs are off and no message is given. The header keeps its
    // placeholders, and edad shows Label18, unlike the Jovenes given when only the age class is
    // Null.
    RaceSource s = raceWithRows("12", 100, 0);
    ClassificationForm form = load(s);
    EXPECT_FALSE(form.outputsEnabled);
    EXPECT_FALSE(form.message.has_value());
    EXPECT_FALSE(form.header.filled);
    EXPECT_EQ(form.header.modalidad, "");
    EXPECT_EQ(form.header.tipo, "Label16");
    EXPECT_EQ(form.header.edad, "Label18");
    EXPECT_TRUE(form.rows.empty());

    // Rows that all lack a clocking time: header filled, list empty, outputs enabled.
    s = raceWithRows("12", 100, 3);
    for (auto& r : s.rows)
        r.comprobacion = "";
    form = load(s);
    EXPECT_TRUE(form.outputsEnabled);
    EXPECT_TRUE(form.header.filled);
    EXPECT_TRUE(form.rows.empty());
}

TEST(ClassificationForm, DecimalSignOfTheLocale)
{
    RaceSource s = raceWithRows("12", 100, 1, 412345.6);
    // Speeds keep four decimals, rounded: 1234.56789 becomes 1234.5679.
    s.rows[0].velocidad = 1234.56789;
    ClassificationForm form = load(s, "12", ',');
    EXPECT_EQ(form.rows[0].velocidad, "1234,5679");
    EXPECT_EQ(form.rows[0].coef, "0,0243"); // 1000 / (100 x 412.346)
    EXPECT_EQ(load(s, "12", '.').rows[0].velocidad, "1234.5679");
}

} // namespace
} // namespace pendolia

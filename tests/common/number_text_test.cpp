/*
 * Checks the number helpers as one reading and writing system against tables of inputs and exact
 * expected outputs. Reading takes the number at the start of a text. Writing gives the shortest
 * text without an exponent that reads back as the same double. Two round-trip tests tie the two
 * directions together: plainNumber output must read back to the value, and roundedDecimals must
 * equal, bit for bit, what the fixedDecimals text reads back as. Rounding to integers goes to the
 * even neighbour, and rounding to decimals goes half away from zero. The decimal sign tests run
 * inside a fixture, because decimalSign reads the process environment and can be pinned.
 */
#include "common/number_text.hpp"

#include <locale.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pendolia {
namespace {

// One row of the reading table: the text, the value numberValue must return for it, and whether
// leadingNumber must find digits at all; when it finds none it returns no value while numberValue
// gives 0.
struct ReadCase {
    const char* text;
    double value;
    bool hasDigits;
};

TEST(NumberValue, ReadsTheNumberAtTheStartOfTheText)
{
    // Reading stops at the first character that cannot continue the number, so "1e5" gives 1,
    // "1,5" gives 1 and "1.2.3" gives 1.2. Leading blanks, a tab included, are skipped. A sign or
    // point with no digit after it, or a sign followed by a blank as in "- 5", counts as no
    // digits.
    const ReadCase cases[] = {
        {"  -12.5abc", -12.5, true}, {"1e5", 1, true},   {"1 2", 1, true},     {"", 0, false},
        {"abc", 0, false},           {".5", 0.5, true},  {"12.", 12, true},    {"   ", 0, false},
        {"+7", 7, true},             {"-", 0, false},    {".", 0, false},      {"-.25", -0.25, true},
        {"1.2.3", 1.2, true},        {"007", 7, true},   {"07-123", 7, true},  {"1,5", 1, true},
        {"\t42", 42, true},          {"- 5", 0, false},  {"0.1", 0.1, true},   {"-0", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // numberValue is checked on every row, so texts without digits must still give 0 rather
        // than fail.
        EXPECT_EQ(numberValue(c.text), c.value);
        const std::optional<double> lead = leadingNumber(c.text);
        EXPECT_EQ(lead.has_value(), c.hasDigits);
        if (lead) {
            EXPECT_EQ(*lead, c.value);
        }
    }
    // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is checked separately: "-0" must read
    // as a zero without it.
    EXPECT_FALSE(std::signbit(numberValue("-0")));
}

TEST(NumberValue, NumbersBeyondADoubleDoNotFail)
{
    // A 1 followed by 400 zeros is beyond the largest finite double (about 1.8e308), so it must
    // read as infinity with the text's sign; 400 zeros after the point before a 1 must read as
    // plain zero.
    const std::string huge = "1" + std::string(400, '0');
    EXPECT_EQ(numberValue(huge), std::numeric_limits<double>::infinity());
    EXPECT_EQ(numberValue("-" + huge), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(numberValue("0." + std::string(400, '0') + "1"), 0.0);
    // Many digits of an ordinary number still read correctly rounded.
    EXPECT_EQ(numberValue("0.1000000000000000000000000000000001"), 0.1);
}

TEST(PlainNumber, ShortestTextThatReadsBackWithoutExponent)
{
    // Each pair is a value and its exact expected text. There is no exponent even for 1e21 or
    // 1.5e-7, negative zero is written "0", and only the digits needed to identify the double are
    // used: 0.1 stays "0.1" while 0.30000000000000004 keeps all seventeen significant digits.
    // Integers at and just past 2^53 (9007199254740992) are written digit by digit.
    const std::pair<double, const char*> cases[] = {
        {1200, "1200"},       {678.7, "678.7"},       {-0.5, "-0.5"},        {0, "0"},
        {-0.0, "0"},          {0.1, "0.1"},           {1e21, "1000000000000000000000"},
        {1.5e-7, "0.00000015"}, {123456789012, "123456789012"}, {0.30000000000000004, "0.30000000000000004"},
        {3.90625, "3.90625"}, {-412345.6, "-412345.6"}, {-42, "-42"}, {1e15, "1000000000000000"},
        {9007199254740991.0, "9007199254740991"}, {9007199254740992.0, "9007199254740992"},
        {-9007199254740994.0, "-9007199254740994"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(plainNumber(value), text);
    }
}

TEST(PlainNumber, RoundTripsThroughNumberValue)
{
    // These values are hard to read back: a third, the smallest subnormal 5e-324, the largest
    // double, and 4503599627370497, which is 2^52 + 1. Each one's text must hold no 'e' and read
    // back as the same double.
    const double values[] = {0.1, 2.00005, 1.0 / 3.0, 12345.6789, -9.87654321e-5, 1e300, 5e-324,
                             std::numeric_limits<double>::max(), 4503599627370497.0};
    for (double v : values) {
        const std::string text = plainNumber(v);
        // The text for 5e-324 runs to hundreds of digits, so the trace shows only its first 40
        // characters.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(text.find('e'), std::string::npos);
        EXPECT_EQ(numberValue(text), v);
    }
}

TEST(PlainNumber, NotFiniteValuesHaveAText)
{
    // Values that are not finite get fixed words instead of digits.
    EXPECT_EQ(plainNumber(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(plainNumber(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(plainNumber(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(LocaliseDecimal, ReplacesThePoint)
{
    // Only the point is replaced by the given sign. A text without a point comes back unchanged,
    // and passing '.' as the sign leaves the text as it is.
    EXPECT_EQ(localiseDecimal("123.4567", ','), "123,4567");
    EXPECT_EQ(localiseDecimal("1200", ','), "1200");
    EXPECT_EQ(localiseDecimal("-0.5", '.'), "-0.5");
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    // Exact halves go to the even neighbour in both signs (2.5 to 2, 3.5 to 4, -2.5 to -2), and
    // values a hair off the half round normally. Values above 2^52, such as 4503599627370497 and
    // 1e300, are already whole and come back unchanged.
    const std::pair<double, double> cases[] = {
        {2.5, 2},   {3.5, 4},           {-2.5, -2},       {-3.5, -4},       {0.5, 0},
        {1.5, 2},   {2.4999999, 2},     {2.5000001, 3},   {-0.4, 0},        {412345.6, 412346},
        {412346.5, 412346}, {412347.5, 412348}, {4503599627370497.0, 4503599627370497.0}, {1e300, 1e300},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(roundHalfEven(in), out);
    }
    // -0.4 rounds to zero, and that zero must not carry the sign bit.
    EXPECT_FALSE(std::signbit(roundHalfEven(-0.4)));
}

TEST(ToInteger, RoundsHalfEvenAndRefusesWhatDoesNotFit)
{
    // The value is rounded first and its range checked after. 32766.5 ties to the even 32766 and
    // fits, but 32767.5 ties to 32768, one past the int16 maximum, and so throws. Likewise
    // -32768.5 ties to -32768 and fits, while -32769.5 goes to -32770.
    EXPECT_EQ(toInt16(32766.5), 32766);
    EXPECT_EQ(toInt16(-32768.5), -32768);
    EXPECT_EQ(toInt16(2.5), 2);
    EXPECT_THROW(toInt16(32767.5), NumberOverflow);
    EXPECT_THROW(toInt16(-32769.5), NumberOverflow);
    EXPECT_THROW(toInt16(40000), NumberOverflow);
    // The same holds at 32 bits: 2147483646.5 ties to 2147483646 and fits, while 2147483647.5 ties
    // to 2147483648, one past the maximum.
    EXPECT_EQ(toInt32(2147483646.5), 2147483646);
    EXPECT_EQ(toInt32(-2147483648.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_THROW(toInt32(2147483647.5), NumberOverflow);
    EXPECT_THROW(toInt32(1e300), NumberOverflow);
    // NaN and both infinities have no integer value, so they must throw at both widths.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(toInt16(bad), NumberOverflow);
        EXPECT_THROW(toInt32(bad), NumberOverflow);
    }
}

TEST(FixedDecimals, HalfAwayFromZeroOnTheShortestText)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Rounding works on the shortest text of the value, not its binary value. 1.005 is stored just
    // below 1.005 yet gives "1.01", 0.125 gives "0.13", and 99.99995 carries into "100.0000". A
    // small negative that rounds to zero loses its minus sign, and zero decimals write no point.
    const Case cases[] = {
        {3.90625, 4, "3.9063"},  {0.78125, 4, "0.7813"}, {2.00005, 4, "2.0001"}, {-3.90625, 4, "-3.9063"},
        {0.040419, 4, "0.0404"}, {99.99995, 4, "100.0000"}, {5, 2, "5.00"},     {1.005, 2, "1.01"},
        {-0.00001, 4, "0.0000"}, {123.45678, 0, "123"},  {1e-300, 2, "0.00"},   {0.125, 2, "0.13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixedDecimals(c.value, c.decimals), c.text);
    }
}

TEST(RoundedDecimals, IsTheValueReadBackFromItsText)
{
    // The result is the double read back from the fixedDecimals digits: 3.90625 gives 3.9063, and
    // -2.00005 gives -2.0001.
    EXPECT_EQ(roundedDecimals(3.90625, 4), 3.9063);
    EXPECT_EQ(roundedDecimals(1.0 / 3.0, 4), 0.3333);
    EXPECT_EQ(roundedDecimals(2.5, 0), 2.0);
    EXPECT_EQ(roundedDecimals(-2.00005, 4), -2.0001);
}

// Coefficients are rounded without composing their text where that cannot change the result: the
// value must be the one its text reads back as, bit for bit, also right beside the halves.
TEST(RoundedDecimals, AgreesWithItsTextEverywhere)
{
    // Fixed edge values come first: zero, a value far below any decimal, a half at the fourth
    // decimal, and values beside 100000 where a carry adds a whole digit.
    std::vector<double> values = {0.0, 1e-300, 0.00005, 99999.99995, 99999.9999, 100000.0, 1e5 - 1e-9};
    // The fixed seed makes the 200000 random rounds identical on every run.
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 200000; ++i) {
        // The coefficients of the formulas: places over pigeons, points from a limit.
        const double place = static_cast<double>(random() % 6000 + 1);
        const double pigeons = static_cast<double>(random() % 9000 + 1);
        // For example, place 3 and pigeons 180 give 3000 / 180 = 16.666… and 178 * 100 / 180 =
        // 98.888…; pigeons above 5000 are capped at 5000 in the first formula.
        values.push_back(place * 1000 / (pigeons < 5000 ? pigeons : 5000));
        values.push_back((pigeons - place + 1) * 100 / pigeons);
        // Halves of the last decimal and their neighbouring doubles.
        const double half = (static_cast<double>(random() % 1000000000) + 0.5) / 10000;
        values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9)});
        // A random integer of up to 52 bits scaled by 2^-k, with k from 0 to 59, is always an
        // exact binary fraction whose size varies widely.
        values.push_back(std::ldexp(static_cast<double>(random() % (1ull << 52)), -static_cast<int>(random() % 60)));
    }
    for (double v : values)
        for (int decimals : {1, 2, 3, 4}) {
            const double byText = numberValue(fixedDecimals(v, decimals));
            const double rounded = roundedDecimals(v, decimals);
            // Comparing bytes rather than using == also catches a zero whose sign differs from
            // that of the text's reading.
            if (std::memcmp(&byText, &rounded, sizeof rounded) != 0)
                ADD_FAILURE() << plainNumber(v) << " to " << decimals << " decimals: " << plainNumber(rounded)
                              << " instead of " << plainNumber(byText);
        }
}

// Each test starts with LC_ALL, LC_NUMERIC and LANG unset and no pinned sign. Afterwards the saved
// values are put back and the sign is unpinned again, so tests that follow see the environment as
// it was.
class DecimalSignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* v = std::getenv(var);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(var);
        }
        setDecimalSign(0);
    }
    void TearDown() override
    {
        const char* vars[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                ::setenv(vars[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(vars[i]);
        }
        setDecimalSign(0);
    }
    // One entry per variable, in the order of the list; nullopt marks a variable that was not set,
    // so TearDown unsets it rather than setting it to an empty text.
    std::vector<std::optional<std::string>> saved_;
};

bool installed(const char* name)
{
    // This checks whether the C library can open the named locale for its numeric category. The
    // locale opened for the check is freed at once.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return false;
    ::freelocale(loc);
    return true;
}

TEST_F(DecimalSignTest, FollowsTheLocaleDataOfTheSystem)
{
    // What the C library's locale data say for these; the Spanish of Peru and Argentina write a
    // comma, that of Mexico and the United States a point.
    const std::pair<const char*, char> cases[] = {
        {"es_ES.UTF-8", ','}, {"es_PE.UTF-8", ','}, {"es_AR.UTF-8", ','}, {"es_CO.UTF-8", ','},
        {"es_MX.UTF-8", '.'}, {"es_US.UTF-8", '.'}, {"fr_FR.UTF-8", ','}, {"pt_BR.UTF-8", ','},
        {"de_CH.UTF-8", '.'}, {"en_US.UTF-8", '.'}, {"en_GB.UTF-8", '.'}, {"ja_JP.UTF-8", '.'},
        {"C", '.'},           {"POSIX", '.'},       {"C.UTF-8", '.'},
    };
    // Locales the system lacks are passed over, so only installed ones are checked. The test
    // reports itself skipped when the Spanish locales are missing.
    int checked = 0;
    for (const auto& [locale, sign] : cases) {
        SCOPED_TRACE(locale);
        if (!installed(locale))
            continue;
        ::setenv("LANG", locale, 1);
        EXPECT_EQ(decimalSign(), sign);
        ++checked;
    }
    if (!installed("es_ES.UTF-8"))
        GTEST_SKIP() << "the Spanish locales are not installed (Debian locales-all); only " << checked
                     << " locales checked";
}

TEST_F(DecimalSignTest, ALocaleThatIsNotInstalledWritesAPoint)
{
    ::setenv("LANG", "xx_QQ.UTF-8", 1);
    // A LANG that names no installed locale falls back to the point.
    EXPECT_EQ(decimalSign(), '.');
}

TEST_F(DecimalSignTest, LcAllThenLcNumericThenLang)
{
    if (!installed("es_ES.UTF-8"))
        GTEST_SKIP() << "the Spanish locales are not installed (Debian locales-all)";
    // Precedence runs LC_ALL over LC_NUMERIC over LANG. Once LC_ALL is set empty, LC_NUMERIC
    // decides again.
    EXPECT_EQ(decimalSign(), '.'); // nothing set
    ::setenv("LANG", "es_ES.UTF-8", 1);
    ::setenv("LC_NUMERIC", "en_US.UTF-8", 1);
    EXPECT_EQ(decimalSign(), '.');
    ::setenv("LC_ALL", "es_ES.UTF-8", 1);
    EXPECT_EQ(decimalSign(), ',');
    ::setenv("LC_ALL", "", 1); // an empty variable does not count
    EXPECT_EQ(decimalSign(), '.');
}

TEST_F(DecimalSignTest, APinnedSignWinsUntilReleased)
{
    if (!installed("es_ES.UTF-8"))
        GTEST_SKIP() << "the Spanish locales are not installed (Debian locales-all)";
    ::setenv("LANG", "es_ES.UTF-8", 1);
    // A pinned sign ignores the locale until it is set back to 0, and then the locale decides
    // again.
    setDecimalSign('.');
    EXPECT_EQ(decimalSign(), '.');
    setDecimalSign(0);
    EXPECT_EQ(decimalSign(), ',');
}

} // namespace
} // namespace pendolia

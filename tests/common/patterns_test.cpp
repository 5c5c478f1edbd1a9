/*
 * Checks the text shaping helpers against tables of inputs and expected outputs. Places, widths
 * and lengths are counted in UTF-8 characters, so a multi-byte letter takes one place. Bytes that
 * are not UTF-8 count one each and pass through unchanged. Number patterns round in two ways:
 * whole-number patterns go to the even neighbour, and patterns with decimals go half away from
 * zero on the shortest text, using the decimal sign the caller gives.
 */
#include "common/patterns.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace pendolia {
namespace {

TEST(FormatAt, PlacesTheTextFromTheRight)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    };
    // Characters fill the @ places from the right, so "93015" in "@@:@@:@@" leaves the first place
    // blank and gives " 9:30:15". Literal colons stay even where no text reaches them ("15" gives
    // "  :  :15"). A text with more characters than @ places comes back whole, without the
    // pattern.
    const Case cases[] = {
        {"93015", "@@:@@:@@", " 9:30:15"},
        {"093015", "@@:@@:@@", "09:30:15"},
        {"", "@", " "},
        {"N", "@", "N"},
        {"12:05:33", "@@@@@@@@", "12:05:33"},
        {"120533", "@@:@@:@@", "12:05:33"},
        {"15", "@@:@@:@@", "  :  :15"},
        {"AB", "@", "AB"},                // a longer text is shown whole
        {"1234567", "@@:@@:@@", "1234567"},
        {"ñ", "@@", " ñ"},                // characters, not bytes
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(formatAt(c.text, c.pattern), c.expected);
    }
}

TEST(FormatNumber, WholeNumberPatternsRoundHalfEven)
{
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    // Patterns without a point round half to even: 412346.5 gives 412346 and 412347.5 gives
    // 412348. -0.4 gives "0" with no sign, and a number wider than the pattern is written in full.
    const Case cases[] = {
        {412345.6, "0", "412346"},  {412346.5, "0", "412346"}, {412347.5, "#######0", "412348"},
        {2.5, "##0", "2"},          {3.5, "####0", "4"},       {0.4, "0", "0"},
        {-0.4, "0", "0"},           {-2.5, "0", "-2"},         {-7.6, "##0", "-8"},
        {1234567890123.0, "#######0", "1234567890123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected);
    }
}

TEST(FormatNumber, DecimalPatternsRoundHalfAwayOnTheShortestText)
{
    struct Case {
        double value;
        const char* pattern;
        char sign;
        const char* expected;
    };
    // The pattern sets the number of decimals and the third argument the sign written. 3000 / (180
    // * 412.346) is about 0.040419 and gives "0.0404", and 1.005 gives "1.01".
    const Case cases[] = {
        {3.90625, "0.0000", '.', "3.9063"},   {0.78125, "0.0000", '.', "0.7813"},
        {2.00005, "0.0000", '.', "2.0001"},   {-3.90625, "0.0000", '.', "-3.9063"},
        {3000 / (180 * 412.346), "0.0000", '.', "0.0404"}, {123.4567, "0.0000", ',', "123,4567"},
        {1.005, "0.00", '.', "1.01"},         {7, "0.00", ',', "7,00"},
        {-0.001, "0.00", '.', "0.00"},        {1234.5, "0.0000", '.', "1234.5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatNumber(c.value, c.pattern, c.sign), c.expected);
    }
}

TEST(FormatNumber, HugeAndNotFiniteValuesDoNotFail)
{
    // 1e300 is written out in full as 301 digits. Its negative under "0.0000" adds a minus sign,
    // the point and four zeros, for 307 characters, and the largest double takes 309 digits.
    const std::string whole = formatNumber(1e300, "0");
    EXPECT_EQ(whole.size(), 301u);
    EXPECT_EQ(whole.substr(0, 1), "1");
    const std::string dec = formatNumber(-1e300, "0.0000");
    EXPECT_EQ(dec.size(), 1 + 301 + 5u);
    EXPECT_EQ(dec.substr(dec.size() - 5), ".0000");
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::max(), "0").size(), 309u);
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::quiet_NaN(), "0.00"), "NaN");
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::infinity(), "0"), "Infinity");
}

TEST(FormatDate, Patterns)
{
    // Pattern letters may be upper or lower case: yy keeps the last two digits of the year, and
    // yyyy pads it to four ("0905").
    const DateTime d{2007, 3, 9, 14, 5, 0};
    EXPECT_EQ(formatDate(d, "dd/mm/yy"), "09/03/07");
    EXPECT_EQ(formatDate(d, "DD/MM/YYYY"), "09/03/2007");
    EXPECT_EQ(formatDate(d, "mm/dd/yyyy"), "03/09/2007");
    EXPECT_EQ(formatDate(d, "yyyy"), "2007");
    EXPECT_EQ(formatDate(DateTime{905, 12, 31}, "DD/MM/YYYY"), "31/12/0905");
    EXPECT_EQ(formatDate(DateTime{2000, 1, 1}, "dd/mm/yy"), "01/01/00");
}

TEST(ShortDate, TimeOnlyWhenThereIsOne)
{
    // The time is appended only when one of its fields is not zero, and a single second is enough.
    EXPECT_EQ(shortDate(DateTime{2007, 5, 20}), "20/05/2007");
    EXPECT_EQ(shortDate(DateTime{2007, 5, 20, 7, 30, 5}), "20/05/2007 07:30:05");
    EXPECT_EQ(shortDate(DateTime{2007, 5, 20, 0, 0, 1}), "20/05/2007 00:00:01");
}

TEST(FixedWidth, PadsAndCutsByCharacters)
{
    struct Case {
        const char* text;
        std::size_t width;
        const char* expected;
    };
    // Each text is cut or padded with spaces to exactly the width in characters, so "Muñoz" cut at
    // four gives "Muño". The second check confirms the length of every result.
    const Case cases[] = {
        {"123,4567", 6, "123,45"}, {"Club de Prueba", 4, "Club"}, {"7", 3, "7  "},
        {"", 2, "  "},             {"abc", 0, ""},                {"Muñoz", 4, "Muño"},
        {"Muñoz", 7, "Muñoz  "},  {"PEÑA ÁGUILA", 11, "PEÑA ÁGUILA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixedWidth(c.text, c.width), c.expected);
        EXPECT_EQ(textLength(fixedWidth(c.text, c.width)), c.width);
    }
}

TEST(TextLength, CountsCharactersNotBytes)
{
    EXPECT_EQ(textLength(""), 0u);
    // "Nº" and "€uro" hold multi-byte characters, yet each character counts once.
    EXPECT_EQ(textLength("Nº"), 2u);
    EXPECT_EQ(textLength("€uro"), 4u);
    EXPECT_EQ(textLength("Listado de Palomas del Grupo D  Categoria A"), 43u);
    EXPECT_EQ(textLength("\xff\xfe"), 2u); // stray bytes count one each
}

TEST(TrimBlanks, OnlySpacesAtBothEnds)
{
    // Only spaces are removed, so a leading tab stays.
    EXPECT_EQ(trimBlanks("  07-123  "), "07-123");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimBlanks(""), "");
    EXPECT_EQ(trimBlanks("\t07 1 "), "\t07 1");
}

TEST(CaseMapping, SpanishAndOtherLatinLetters)
{
    // Case mapping covers the accented Latin letters, including ÿ/Ÿ, œ/Œ, š/Š and ž/Ž. A character
    // with no single upper-case form, or one that is not a letter, is left as it is.
    EXPECT_EQ(upperText("josé muñoz peña"), "JOSÉ MUÑOZ PEÑA");
    EXPECT_EQ(upperText("áéíóúüñç àèìòù ÿ œ š ž"), "ÁÉÍÓÚÜÑÇ ÀÈÌÒÙ Ÿ Œ Š Ž");
    EXPECT_EQ(lowerText("ÁÉÍÓÚÜÑÇ Ÿ Œ Š Ž"), "áéíóúüñç ÿ œ š ž");
    EXPECT_EQ(upperText("si"), "SI");
    EXPECT_EQ(upperText("ß 12 º÷"), "ß 12 º÷"); // no single upper-case letter, not letters
    EXPECT_EQ(lowerText("×"), "×");
    EXPECT_EQ(upperText("a\xff" "b"), "A\xff" "B"); // bytes that are not UTF-8 are kept
}

} // namespace
} // namespace pendolia

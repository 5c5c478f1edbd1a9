/*
 * Tests Value, a field that holds Null, text, a number or a date/time. The tests cover how text(),
 * number(), date() and isText() read each kind and how Null differs from empty text. A last test
 * checks that each race row struct consists of Value members only, each matched by one lower-case
 * field name.
 */
#include "data/value.hpp"

#include <gtest/gtest.h>

#include "data/race_tables.hpp"

namespace pendolia {
namespace {

TEST(Value, NullIsNotTheEmptyText)
{
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_FALSE(Value("").isNull());
    // Null and empty text differ as values, even though both give "" as text.
    EXPECT_NE(Value(), Value(""));
    EXPECT_EQ(Value().text(), "");
    EXPECT_FALSE(Value().number());
    EXPECT_FALSE(Value().date());
}

TEST(Value, TextOfEachKind)
{
    EXPECT_EQ(Value("  07-123 ").text(), "  07-123 ");
    EXPECT_EQ(Value(412345.6).text(), "412345.6");
    // Numbers print without trailing zeros, so 1200.0 gives "1200".
    EXPECT_EQ(Value(1200.0).text(), "1200");
    EXPECT_EQ(Value(-0.5).text(), "-0.5");
    EXPECT_EQ(Value(DateTime{2007, 5, 20}).text(), "20/05/2007");
    // Dates show day/month/year, and the time is appended only when the value has one.
    EXPECT_EQ(Value(DateTime{2007, 5, 20, 7, 30, 5}).text(), "20/05/2007 07:30:05");
    // Only a stored text equals a text: not Null (whose text is ""), not a number that reads so.
    EXPECT_TRUE(Value("S").isText("S"));
    EXPECT_FALSE(Value("S ").isText("S"));
    EXPECT_FALSE(Value().isText(""));
    EXPECT_TRUE(Value("").isText(""));
    EXPECT_FALSE(Value(1200.0).isText("1200"));
}

TEST(Value, NumberOfEachKind)
{
    struct Case {
        Value value;
        std::optional<double> number;
    };
    // Text is read as a leading number after spaces, and trailing characters are ignored: "
    // -12.5abc" gives -12.5. "1e5" gives 1.0, so an exponent is not read. A date counts as days
    // plus the time as a fraction of a day: 07:30 adds 7.5/24 = 0.3125.
    const Case cases[] = {
        {Value(12.5), 12.5},
        {Value("  -12.5abc"), -12.5},
        {Value("0"), 0.0},
        {Value("1e5"), 1.0},
        {Value(".5"), 0.5},
        {Value(""), std::nullopt},   // a damaged field is not a real 0
        {Value("   "), std::nullopt},
        {Value("abc"), std::nullopt},
        {Value("-"), std::nullopt},
        {Value(DateTime{1900, 1, 1}), 2.0},
        {Value(DateTime{2007, 5, 20, 7, 30, 0}), 39222.3125},
    };
    for (const auto& c : cases) {
        // Labels each failure with the text of the case that failed.
        SCOPED_TRACE(c.value.text());
        EXPECT_EQ(c.value.number(), c.number);
    }
}

TEST(Value, DateOfEachKind)
{
    struct Case {
        Value value;
        std::optional<DateTime> date;
    };
    // Text dates are read in year-month-day form with dashes or day/month/year form with slashes.
    // Days and months may have one digit, and spaces around the date are allowed, as is a time
    // after it. A day the month lacks, a two-digit year, hour 25 or trailing characters give no
    // date, and a number is never read as a date.
    const Case cases[] = {
        {Value(DateTime{2007, 5, 20}), DateTime{2007, 5, 20}},
        {Value("2007-05-20"), DateTime{2007, 5, 20}},
        {Value("2007-05-20 07:30:05"), DateTime{2007, 5, 20, 7, 30, 5}},
        {Value("20/05/2007"), DateTime{2007, 5, 20}},
        {Value("1/2/2008"), DateTime{2008, 2, 1}},
        {Value(" 20/05/2007 07:30:05 "), DateTime{2007, 5, 20, 7, 30, 5}},
        {Value("29/02/2007"), std::nullopt},
        {Value("20/05/07"), std::nullopt},
        {Value("20/05/2007 25:00:00"), std::nullopt},
        {Value("20/05/2007x"), std::nullopt},
        {Value("mañana"), std::nullopt},
        {Value(""), std::nullopt},
        {Value(39222.0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.text());
        EXPECT_EQ(c.value.date(), c.date);
    }
    // A date shown as text reads back as the same date.
    const DateTime t{2006, 11, 3, 18, 0, 59};
    // The text of a date with a time, seconds included, reads back as the same date.
    EXPECT_EQ(Value(Value(t).text()).date(), t);
}

TEST(RaceTables, FieldNamesMatchTheRows)
{
    // One name per Value member of each row, lower case.
    EXPECT_EQ(concursoFieldNames().size(), sizeof(ConcursoRow) / sizeof(Value));
    // Dividing the struct size by the size of Value counts its members only when the row holds
    // nothing but Value fields.
    EXPECT_EQ(coldetaFieldNames().size(), sizeof(ColdetaRow) / sizeof(Value));
    EXPECT_EQ(sociosFieldNames().size(), sizeof(SocioRow) / sizeof(Value));
    EXPECT_EQ(clubFieldNames().size(), sizeof(ClubRow) / sizeof(Value));
    // Every field name of every row is in lower case.
    for (const auto* names : {&concursoFieldNames(), &coldetaFieldNames(), &sociosFieldNames(), &clubFieldNames()})
        for (const auto& name : *names)
            for (char c : name)
                EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
}

} // namespace
} // namespace pendolia

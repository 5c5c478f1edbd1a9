/*
 * Tests DateTime's two conversions. The first reads and writes ISO text, either "YYYY-MM-DD" or
 * the same date followed by " HH:MM:SS". The second reads and writes Jet day counts, where the
 * whole part counts days from 1899-12-30 and the fraction is the time of day. The cases cover
 * round trips, calendar checks, rounding up to midnight and the supported range.
 */
#include "common/date_time.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace pendolia {
namespace {

TEST(DateTimeIso, ReadsAndWritesBothForms)
{
    // A date-only text parses with a zero time, and iso() leaves out a midnight time, so
    // "2007-05-20 00:00:00" writes back as "2007-05-20".
    const auto d = DateTime::parseIso("2007-05-20");
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, (DateTime{2007, 5, 20}));
    EXPECT_EQ(d->iso(), "2007-05-20");
    const auto t = DateTime::parseIso("2008-02-29 07:30:05");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, (DateTime{2008, 2, 29, 7, 30, 5}));
    EXPECT_EQ(t->iso(), "2008-02-29 07:30:05");
    EXPECT_EQ(DateTime::parseIso("2007-05-20 00:00:00")->iso(), "2007-05-20");
}

TEST(DateTimeIso, RefusesImpossibleOrMalformedTexts)
{
    // Refused texts include a one-digit month or hour, a "T" or slashes as separators, day-first
    // order, hour 24, minute 60 and year 0. Also refused are days that do not exist: 2007-02-29,
    // 1900-02-29 (a century year not divisible by 400) and 2007-04-31.
    for (const char* bad : {"", "2007-5-20", "2007-02-29", "1900-02-29", "2007-13-01", "2007-00-10",
                            "2007-04-31", "0000-01-01", "2007-05-20 24:00:00", "2007-05-20 12:60:00",
                            "2007-05-20T12:00:00", "2007/05/20", "20/05/2007", "2007-05-20 1:02:03"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DateTime::parseIso(bad));
    }
    EXPECT_TRUE(DateTime::parseIso("2000-02-29"));
}

TEST(DateTimeJet, DaysSince18991230)
{
    struct Case {
        double days;
        DateTime date;
    };
    // Worked example: 39222.3125 is day 39222 plus 0.3125 × 24 = 7.5 hours, giving 07:30. For
    // -1.25 the whole part -1 gives 1899-12-29 and the 0.25 adds 06:00 forward from that midnight.
    // The range runs from -657434 (100-01-01) to 2958465 (9999-12-31).
    const Case cases[] = {
        {0, {1899, 12, 30}},
        {1, {1899, 12, 31}},
        {2, {1900, 1, 1}},
        {39222, {2007, 5, 20}},
        {39222.3125, {2007, 5, 20, 7, 30, 0}},
        {-1, {1899, 12, 29}},
        {-1.25, {1899, 12, 29, 6, 0, 0}}, // before the epoch the fraction still counts forward
        {2958465, {9999, 12, 31}},
        {-657434, {100, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        const auto d = DateTime::fromJetDays(c.days);
        ASSERT_TRUE(d);
        EXPECT_EQ(*d, c.date);
        // Each case must also convert back to exactly the same day count.
        EXPECT_DOUBLE_EQ(c.date.toJetDays(), c.days);
    }
}

TEST(DateTimeJet, ATimeThatRoundsToMidnightIsTheNextDay)
{
    // A fraction short of a whole day by 1e-9 day (about 86 microseconds) rounds up to the next
    // midnight. So -1.999999999 becomes 1899-12-30, one day after the 12-29 that -1 gives.
    EXPECT_EQ(*DateTime::fromJetDays(39222.999999999), (DateTime{2007, 5, 21}));
    EXPECT_EQ(*DateTime::fromJetDays(-1.999999999), (DateTime{1899, 12, 30}));
    EXPECT_EQ(*DateTime::fromJetDays(-2.999999999), (DateTime{1899, 12, 29}));
}

TEST(DateTimeJet, OutOfRangeOrNotFinite)
{
    // Not-a-number, infinity, ±1e12 and 2958466 (one day after 9999-12-31) all give an empty
    // result.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e12,
                       -1e12, 2958466.0}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DateTime::fromJetDays(bad));
    }
}

} // namespace
} // namespace pendolia

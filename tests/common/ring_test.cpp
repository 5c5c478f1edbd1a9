/*
 * Tests the two ring normalisers. normaliseRingBox brings a typed ring into year, dash and serial
 * without leading zeros, and it leaves a ring already in that form unchanged. normaliseRingBuilder
 * trims blanks from a stored ring and drops zeros after the dash.
 */
#include "common/ring.hpp"

#include <gtest/gtest.h>

namespace pendolia {
namespace {

TEST(RingBox, BringsTypedRingsIntoYearDashSerial)
{
    // After the two-digit year the separator may be a slash, a dash or nothing. Leading zeros of
    // the serial are dropped, and anything after the serial digits is cut ("07-12abc" gives
    // "07-12").
    const std::pair<const char*, const char*> cases[] = {
        {"07-00123", "07-123"},
        {"07/123", "07-123"},
        {"07123", "07-123"},
        {"07-123", "07-123"},
        {"07-001234", "07-1234"},
        {"07/1234", "07-1234"},
        {"071234", "07-1234"},
        {"07/00123", "07-123"},
        {"07-12abc", "07-12"},
    };
    for (const auto& [typed, ring] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(normaliseRingBox(typed), ring);
        EXPECT_EQ(normaliseRingBox(ring), ring); // a normalised ring stays as it is
    }
}

TEST(RingBox, EmptyAndBlankTextsAreLeftAlone)
{
    EXPECT_EQ(normaliseRingBox(""), "");
    EXPECT_EQ(normaliseRingBox(" "), " ");
    EXPECT_EQ(normaliseRingBox("     "), "     ");
}

TEST(RingBox, ShortAndOddTextsAreSafe)
{
    // Each step reads the box again, so the steps build on one another.
    const std::pair<const char*, const char*> cases[] = {
        {"7", "7-0"},          {"07", "07-0"},         {"07-", "07-0"},       {"07/", "07-0"},
        {"0-7123", "0---123"}, {"-", "---0"},          {"/", "/--0"},          {"ab", "ab-0"},
        {"0/7123", "0/--123"},  {"07-1/5", "07-1"},     {"ñ7123", "ñ7-123"},
    };
    for (const auto& [typed, ring] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(normaliseRingBox(typed), ring);
    }
}

TEST(RingBuilder, DropsLeadingZerosAfterTheDash)
{
    // Blanks around the text are trimmed. Only characters four to ten are taken as the serial, and
    // letters after its digits are cut.
    const std::pair<const char*, const char*> cases[] = {
        {"07-0012345", "07-12345"},
        {"07-1012345", "07-1012345"},
        {"  07-0012345  ", "07-12345"},
        {"07-00123456789", "07-12345"}, // characters four to ten only
        {"07-0", "07-0"},
        {"07", "07"},
        {"", ""},
        {"   ", ""},
        {"070012", "07-12"}, // only the fourth character is looked at
        {"07-0ABC", "07-0"},
    };
    for (const auto& [stored, ring] : cases) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(normaliseRingBuilder(stored), ring);
    }
}

} // namespace
} // namespace pendolia

#include <gtest/gtest.h>

#include "common/page_model.hpp"

namespace pendolia {
namespace {

TEST(PageModel, PlainTextExpandsBlanksAndColumnsInCharacters)
{
    // "ñ" is one column although two bytes.
    const PageLine line = LineBuilder().blanks(2).text("Muñoz").column(10).text("X").blanks(3).text("Y").build();
    EXPECT_EQ(line.plainText(), "  Muñoz  X   Y");
    // A column already reached or passed leaves the line as it is.
    EXPECT_EQ(LineBuilder().text("ABCDE").column(6).text("F").build().plainText(), "ABCDEF");
    EXPECT_EQ(LineBuilder().text("ABCDEFG").column(3).text("H").build().plainText(), "ABCDEFGH");
    EXPECT_EQ(LineBuilder().build().plainText(), "");
}

TEST(PageModel, BuilderCarriesSizeAndBoldToTheFollowingItems)
{
    const PageLine line = LineBuilder(10).text("a").size(12).bold(true).text("b").blanks(2).bold(false).text("c").build();
    ASSERT_EQ(line.steps.size(), 4u);
    EXPECT_EQ(line.pointSize, 10);
    EXPECT_EQ(line.steps[0].pointSize, 10);
    EXPECT_FALSE(line.steps[0].bold);
    EXPECT_EQ(line.steps[1].pointSize, 12);
    EXPECT_TRUE(line.steps[1].bold);
    EXPECT_EQ(line.steps[2].kind, PageStep::Kind::Blanks);
    EXPECT_TRUE(line.steps[2].bold);
    EXPECT_FALSE(line.steps[3].bold);
    // A size set before any item is the size of the line itself (an empty line's height).
    EXPECT_EQ(LineBuilder().size(12).build().pointSize, 12);
    EXPECT_TRUE(LineBuilder().centred().build().centred);
}

TEST(PageModel, LineHeightsScaleFrom216TwipsAt10Point)
{
    const struct {
        int points;
        int twips;
    } cases[] = {
        {10, 216},
        {12, 259}, // 259.2 rounds down
        {5, 108},
        {8, 173},  // 172.8 rounds up
        {14, 302}, // 302.4
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineHeightTwips(c.points), c.twips) << c.points << " point";
}

} // namespace
} // namespace pendolia

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QPdfWriter>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/checked_write.hpp"
#include "common/page_model.hpp"
#include "render/page_renderer.hpp"
#include "support/test_support.hpp"
#include "render/page_renderer.hpp"
#include "support/tools.hpp"

namespace pendolia {
namespace {

using test::TempDir;
using test::pdfTextLines;
using test::Tool;

// Column (from 1, in characters) where `word` starts in the first line that holds it.
int columnOf(const std::vector<std::string>& lines, const std::string& word)
{
    for (const auto& line : lines) {
        auto pos = line.find(word);
        if (pos != std::string::npos) {
            // Count characters, not bytes, before the word.
            int col = 1;
            for (std::size_t i = 0; i < pos; ++i)
                if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
                    ++col;
            return col;
        }
    }
    return -1;
}

class RendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApplication(true); }
};

// The pages are read back with pdftotext, at the cell of the fixed-width font they are printed in.
class RenderedTextTest : public RendererTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TOOL(Tool::Pdftotext);
        if (renderFontFamily("Courier New") != "Courier New")
            SKIP_WITHOUT_TOOL(Tool::LiberationMono);
    }
};

TEST_F(RendererTest, FontIsCourierNewOrItsMetricTwin)
{
    const std::string family = renderFontFamily("Courier New");
    if (family != "Courier New")
        SKIP_WITHOUT_TOOL(Tool::LiberationMono);
    EXPECT_TRUE(family == "Courier New" || family == "Liberation Mono") << family;
    QFont font(QString::fromStdString(family));
    EXPECT_TRUE(QFontInfo(font).exactMatch()) << family;
    EXPECT_TRUE(QFontInfo(font).fixedPitch());
}

// Columns measured in cells of each item's own font hold on paper: the page's items land in
// the columns the layout gives, whatever sizes and runs come before them.
TEST_F(RenderedTextTest, ColumnsLandWhereTheLayoutPutsThem)
{
    PageDocument doc;
    doc.title = "columns";
    Page page;
    page.lines.push_back(LineBuilder().text("Nº").column(9).text("Anilla").column(29).text("Socio").column(70)
                             .text("Dist").build());
    page.lines.push_back(LineBuilder().blanks(2).text("  1").blanks(2).text("ESP").text("07-1234   ")
                             .blanks(2).text("F").blanks(5).text("PÉREZ NUÑEZ").column(70).text("412345").build());
    page.lines.push_back(LineBuilder(10, true).blanks(10).text("BOLD").blanks(5).text("X").build());
    // At 12 point a cell is 7.2 points: 10 blanks are 12 cells of 10 point.
    page.lines.push_back(LineBuilder(12).blanks(10).text("BIG").build());
    doc.pages.push_back(page);
    for (const auto& line : page.lines)
        ASSERT_FALSE(line.plainText().empty());

    TempDir dir;
    const auto pdf = dir / "columns.pdf";
    renderToPdf(doc, pdf);
    const auto lines = pdfTextLines(pdf);
    ASSERT_FALSE(lines.empty());

    // A quarter-inch margin is 3 cells: column 1 of the layout is column 4 of the paper.
    const int origin = columnOf(lines, "Nº");
    ASSERT_EQ(origin, 4);
    EXPECT_EQ(columnOf(lines, "Anilla") - origin, 8);
    EXPECT_EQ(columnOf(lines, "Socio") - origin, 28);
    EXPECT_EQ(columnOf(lines, "Dist") - origin, 69);
    EXPECT_EQ(columnOf(lines, "ESP") - origin, 7);
    EXPECT_EQ(columnOf(lines, "07-1234") - origin, 10);
    EXPECT_EQ(columnOf(lines, "PÉREZ") - origin, 28);
    EXPECT_EQ(columnOf(lines, "412345") - origin, 69);
    EXPECT_EQ(columnOf(lines, "BOLD") - origin, 10);
    EXPECT_EQ(columnOf(lines, "X") - origin, 19);
    EXPECT_EQ(columnOf(lines, "BIG") - origin, 12);
}

TEST_F(RenderedTextTest, LineWiderThanThePaperShrinksTheDocumentInsteadOfCuttingIt)
{
    PageDocument doc;
    Page page;
    // 130 cells of 10 point are 780 points; A4 is 595 points wide.
    page.lines.push_back(LineBuilder().text("START").column(126).text("END").build());
    doc.pages.push_back(page);
    TempDir dir;
    const auto pdf = dir / "wide.pdf";
    renderToPdf(doc, pdf);
    const auto lines = pdfTextLines(pdf);
    EXPECT_EQ(columnOf(lines, "START"), 4);
    const int end = columnOf(lines, "END");
    // Shrunk evenly into the 559 points between the margins: END ends at the right margin.
    EXPECT_NEAR(end, 4 + 125 * (559.28 / 780.0), 1.5);
}

TEST_F(RenderedTextTest, EveryPageOfTheModelIsASheetAndOverlongPagesFlowOn)
{
    PageDocument doc;
    Page first;
    first.lines.push_back(LineBuilder().text("PAGE ONE").build());
    Page second;
    // 80 lines of 216 twips do not fit on one A4 sheet.
    for (int i = 1; i <= 80; ++i)
        second.lines.push_back(LineBuilder().text("row " + std::to_string(i)).build());
    doc.pages = {first, second};

    TempDir dir;
    const auto pdf = dir / "pages.pdf";
    renderToPdf(doc, pdf);
    const std::string bytes = test::readFile(pdf);
    std::size_t pages = 0;
    for (std::size_t pos = bytes.find("/Type /Page"); pos != std::string::npos; pos = bytes.find("/Type /Page", pos + 1))
        if (bytes.compare(pos, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 3u);

    const auto lines = pdfTextLines(pdf);
    EXPECT_NE(columnOf(lines, "row 80"), -1);
}

TEST_F(RenderedTextTest, CentredLineIsCentredOnThePage)
{
    PageDocument doc;
    Page page;
    page.lines.push_back(LineBuilder().text(std::string(80, '-')).build());
    page.lines.push_back(LineBuilder().text("MIDDLE").centred().build());
    doc.pages.push_back(page);
    TempDir dir;
    const auto pdf = dir / "centred.pdf";
    renderToPdf(doc, pdf);
    const auto lines = pdfTextLines(pdf);
    const int rule = columnOf(lines, "----");
    const int middle = columnOf(lines, "MIDDLE");
    ASSERT_GT(rule, 0);
    // The printable width holds 93 cells at 10 point; "MIDDLE" (6) starts about 43.5 cells in.
    EXPECT_NEAR(middle - rule, 43, 1);
}

TEST_F(RendererTest, FailedWriteNamesTheFileAndKeepsTheEarlierOne)
{
    PageDocument doc;
    doc.pages.push_back(Page{{LineBuilder().text("x").build()}});
    TempDir dir;
    const auto missing = dir / "no-such-folder" / "out.pdf";
    try {
        renderToPdf(doc, missing);
        FAIL() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "no se pudo grabar el archivo " + missing.string() + ": no existe el archivo o la carpeta");
    }

    const auto good = dir / "good.pdf";
    test::writeFile(good, "earlier");
    renderToPdf(doc, good);
    EXPECT_EQ(test::readFile(good).substr(0, 5), "%PDF-");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".pdf") << "left behind: " << entry.path();
}

} // namespace
} // namespace pendolia

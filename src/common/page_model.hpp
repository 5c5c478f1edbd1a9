#pragma once
// A printed page as the layouts describe it: lines of text items in a fixed-pitch font, with the
// two layout steps "n blanks" and "move to column n", font size and bold per item, and explicit
// page breaks. Built by library code (certificates, classification); drawn by the renderer in
// src/render on a printer or a PDF file.
#include <string>
#include <vector>

namespace pendolia {

struct PageStep {
    enum class Kind { Text, Blanks, Column };
    Kind kind = Kind::Text;
    std::string text;       // Kind::Text (UTF-8)
    int count = 0;          // Kind::Blanks: how many; Kind::Column: the column (from 1)
    double pointSize = 10;  // size of this item (blanks and columns measure in it too)
    bool bold = false;
};

struct PageLine {
    std::vector<PageStep> steps; // empty: an empty line (its height is that of `pointSize`)
    double pointSize = 10;       // size of an empty line, and the least height of the line
    bool centred = false;        // the whole line centred horizontally on the page

    // The plain text of the line, as it would appear in a fixed-pitch font with every item at
    // one character per column (blanks and column moves expanded). Used by tests.
    std::string plainText() const;
};

struct Page {
    std::vector<PageLine> lines;
};

struct PageDocument {
    std::string title;                     // shown by the printer queue / PDF metadata
    std::string fontFamily = "Courier New"; // the renderer falls back to a metric twin
    std::vector<Page> pages;
};

// Line heights in twips (1/1440 inch): 10 point lines are 216 twips apart, as the classification
// page's page-full rule counts them; other sizes scale with the point size.
int lineHeightTwips(double pointSize);

// Small builder so layouts read like the page they describe.
class LineBuilder {
public:
    explicit LineBuilder(double pointSize = 10, bool bold = false) : size_(pointSize), bold_(bold)
    {
        line_.pointSize = pointSize;
    }
    LineBuilder& text(std::string t);
    LineBuilder& blanks(int n);
    LineBuilder& column(int n);
    LineBuilder& size(double pointSize);
    LineBuilder& bold(bool on);
    LineBuilder& centred(bool on = true);
    PageLine build() const { return line_; }

private:
    PageLine line_;
    double size_;
    bool bold_;
};

} // namespace pendolia

/*
 * Builds the lines of a printed page and measures them. Each step LineBuilder adds takes the size
 * and bold in force at that moment, so size() and bold() affect only items added after them;
 * build() returns a copy, so the builder may go on. plainText expands the steps into a fixed-pitch
 * string, and lineHeightTwips gives the line spacing.
 */
#include "common/page_model.hpp"

#include <utility>

#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia {

std::string PageLine::plainText() const
{
    std::string out;
    std::size_t length = 0; // characters so far (UTF-8 texts count code points)
    for (const PageStep& step : steps) {
        switch (step.kind) {
        case PageStep::Kind::Text:
            out += step.text;
            length += textLength(step.text);
            break;
        case PageStep::Kind::Blanks:
            if (step.count > 0) {
                // A zero or negative count adds nothing.
                out.append(static_cast<std::size_t>(step.count), ' ');
                length += static_cast<std::size_t>(step.count);
            }
            break;
        case PageStep::Kind::Column:
            // A line already at or past the column goes on where it is.
            if (step.count > 0 && length + 1 < static_cast<std::size_t>(step.count)) {
                const std::size_t fill = static_cast<std::size_t>(step.count) - 1 - length;
                out.append(fill, ' ');
                length += fill;
            }
            break;
        }
    }
    return out;
}

int lineHeightTwips(double pointSize)
{
    // 216 twips per 10 points: 12 pt gives 259.2, so 259; an exact half goes to the even
    // neighbour.
    return static_cast<int>(roundHalfEven(216.0 * pointSize / 10.0));
}

LineBuilder& LineBuilder::text(std::string t)
{
    PageStep step;
    step.kind = PageStep::Kind::Text;
    step.text = std::move(t);
    step.pointSize = size_;
    step.bold = bold_;
    line_.steps.push_back(std::move(step));
    return *this;
}

LineBuilder& LineBuilder::blanks(int n)
{
    PageStep step;
    step.kind = PageStep::Kind::Blanks;
    step.count = n;
    step.pointSize = size_;
    step.bold = bold_;
    line_.steps.push_back(std::move(step));
    return *this;
}

LineBuilder& LineBuilder::column(int n)
{
    PageStep step;
    step.kind = PageStep::Kind::Column;
    step.count = n;
    step.pointSize = size_;
    step.bold = bold_;
    line_.steps.push_back(std::move(step));
    return *this;
}

LineBuilder& LineBuilder::size(double pointSize)
{
    size_ = pointSize;
    // Before the first item the size is also that of the line itself (an empty line's height).
    if (line_.steps.empty())
        line_.pointSize = pointSize;
    return *this;
}

LineBuilder& LineBuilder::bold(bool on)
{
    bold_ = on;
    return *this;
}

LineBuilder& LineBuilder::centred(bool on)
{
    line_.centred = on;
    return *this;
}

} // namespace pendolia

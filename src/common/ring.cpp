#include "common/ring.hpp"

#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "common/utf8.hpp"

namespace pendolia {

namespace {

// Characters `first` (1-based) onwards, at most `count` of them; "" past the end.
std::string_view mid(std::string_view text, std::size_t first, std::size_t count = std::string_view::npos)
{
    const std::size_t from = utf8::offsetOf(text, first - 1);
    std::string_view rest = text.substr(from);
    if (count == std::string_view::npos)
        return rest;
    return rest.substr(0, utf8::offsetOf(rest, count));
}

std::string_view left(std::string_view text, std::size_t count) { return mid(text, 1, count); }

// Year part, "-", and the number value of `serial` (leading zeros dropped).
std::string ringOf(std::string_view text, std::string_view serial)
{
    return std::string(left(text, 2)) + "-" + plainNumber(numberValue(serial));
}

} // namespace

std::string normaliseRingBox(std::string_view text)
{
    if (trimBlanks(text).empty())
        return std::string(text);
    // The box is rewritten step by step and each step reads it again, so the steps build on one
    // another exactly as the box does ("07-" gives "07-0", "7" gives "7-0").
    const std::string_view typedThird = mid(text, 3, 1);
    std::string box(text);
    if (box.find('-') != std::string::npos)
        box = ringOf(box, mid(box, 4));
    if (box.find('/') != std::string::npos)
        box = ringOf(box, mid(box, 4));
    if (typedThird != "/" && typedThird != "-")
        box = ringOf(box, mid(box, 3));
    return box;
}

std::string normaliseRingBuilder(std::string_view anilla)
{
    std::string ring = trimBlanks(anilla);
    if (mid(ring, 4, 1) == "0")
        return ringOf(ring, mid(ring, 4, 7));
    return ring;
}

} // namespace pendolia

/*
 * Implements the text patterns of the screens, pages and files on UTF-8 text, counting code points
 * rather than bytes. formatAt and fixedWidth place text in fixed slots, formatNumber and
 * formatDate read the tokens of a pattern and leave rounding to number_text, and upperText and
 * lowerText map each code point through case tables that cover Latin-1 and Latin Extended-A.
 */
#include "common/patterns.hpp"

#include <cstdio>
#include <vector>

#include "common/number_text.hpp"
#include "common/utf8.hpp"

namespace pendolia {

namespace {

// One view per code point, so a multi-byte letter fills a single "@" slot.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        utf8::next(text, pos);
        out.push_back(text.substr(start, pos - start));
    }
    return out;
}

std::string twoDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

std::string formatAt(std::string_view text, std::string_view pattern)
{
    const auto chars = characters(text);
    const auto slots = characters(pattern);
    std::size_t ats = 0;
    for (auto s : slots)
        ats += s == "@";
    if (chars.size() > ats)
        return std::string(text);
    // Fill the "@" from the right with the text's characters, blanks once the text runs out.
    std::vector<std::string_view> out(slots.size());
    std::size_t remaining = chars.size();
    // Example: "93015" in "@@:@@:@@" (six "@"): from the right the slots take 5, 1, 0, 3, 9 and
    // one blank, giving " 9:30:15".
    for (std::size_t i = slots.size(); i-- > 0;) {
        if (slots[i] == "@")
            out[i] = remaining > 0 ? chars[--remaining] : std::string_view(" ");
        else
            out[i] = slots[i];
    }
    std::string result;
    for (auto s : out)
        result += s;
    return result;
}

std::string formatNumber(double value, std::string_view pattern, char decimalSign)
{
    const std::size_t dot = pattern.find('.');
    // Without "." the part of the pattern is not read at all, so "0" and "####0" give the same
    // text: 2.5 gives "2", 3.5 gives "4".
    if (dot == std::string_view::npos)
        return plainNumber(roundHalfEven(value));
    int decimals = 0;
    // Each "0" or "#" after the dot is one decimal: "0.00" gives 2.
    for (char c : pattern.substr(dot + 1))
        decimals += c == '0' || c == '#';
    return localiseDecimal(fixedDecimals(value, decimals), decimalSign);
}

std::string formatDate(const DateTime& value, std::string_view pattern)
{
    // Compares against a lower-case token, upper-casing nothing but the pattern letter, so "DD"
    // and "dd" match alike.
    auto at = [&](std::size_t i, std::string_view token) {
        if (i + token.size() > pattern.size())
            return false;
        for (std::size_t k = 0; k < token.size(); ++k) {
            char c = pattern[i + k];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != token[k])
                return false;
        }
        return true;
    };
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        // "yyyy" is tried before "yy" so a four-letter year is not read as two short years.
        if (at(i, "yyyy")) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d", value.year);
            out += buf;
            i += 4;
        } else if (at(i, "yy")) {
            // Adding 100 keeps the result in 0..99 for a negative year: -5 gives 95.
            out += twoDigits(((value.year % 100) + 100) % 100);
            i += 2;
        } else if (at(i, "dd")) {
            out += twoDigits(value.day);
            i += 2;
        } else if (at(i, "mm")) {
            out += twoDigits(value.month);
            i += 2;
        } else {
            // Any other character is copied, a lone "y", "d" or "m" included.
            out += pattern[i++];
        }
    }
    return out;
}

// GCC 12 reports a false -Wrestrict inside std::string copies inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string shortDate(const DateTime& value)
{
    std::string out = formatDate(value, "DD/MM/YYYY");
    if (value.hasTime())
        out += " " + twoDigits(value.hour) + ":" + twoDigits(value.minute) + ":" + twoDigits(value.second);
    return out;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::string fixedWidth(std::string_view text, std::size_t width)
{
    // The cut counts code points: fixedWidth("Año", 5) gives "Año" plus two blanks, six bytes but
    // five characters.
    const std::size_t cut = utf8::offsetOf(text, width);
    std::string out(text.substr(0, cut));
    const std::size_t length = textLength(out);
    if (length < width)
        out.append(width - length, ' ');
    return out;
}

std::size_t textLength(std::string_view text)
{
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos; // a plain ASCII character, most of them
        else
            utf8::next(text, pos);
        ++count;
    }
    return count;
}

std::string trimBlanks(std::string_view text)
{
    // Only the space counts as a blank: "\t a " gives "\t a"; an all-blank text gives "".
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

namespace {

// Case pairs of the letters Windows-1252 can hold: ASCII, Latin-1 and Latin Extended-A.
char32_t upperOf(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // Latin-1 small letters sit 32 above their capitals; 0xF7 (a sign, not a letter) is skipped,
    // and 0xFF's capital lies at 0x178, outside Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    // In Latin Extended-A a capital sits at the even code of its pair in 0x100–0x137 and
    // 0x14A–0x177, and at the odd code in 0x139–0x148 and 0x179–0x17E; the five excluded codes
    // have no such pair. Example: 0x105 (odd, first range) gives 0x104; 0x142 (even, third range)
    // gives 0x141.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool evenUpper = c <= 0x137 || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (evenUpper && c % 2 == 1)
            return c - 1;
        if (oddUpper && c % 2 == 0)
            return c - 1;
    }
    return c;
}

char32_t lowerOf(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // The same tables in reverse; 0xD7 is a sign and is skipped.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool evenUpper = c <= 0x137 || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (evenUpper && c % 2 == 0)
            return c + 1;
        if (oddUpper && c % 2 == 1)
            return c + 1;
    }
    return c;
}

template <typename Map>
std::string mapText(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = utf8::next(text, pos);
        if (c == utf8::kReplacement && pos - start == 1) {
            out.append(text.substr(start, pos - start)); // keep bytes that are not UTF-8 as they are
            continue;
        }
        // Each mapped code point is encoded back as UTF-8.
        utf8::append(out, map(c));
    }
    return out;
}

} // namespace

std::string upperText(std::string_view text) { return mapText(text, upperOf); }
std::string lowerText(std::string_view text) { return mapText(text, lowerOf); }

} // namespace pendolia

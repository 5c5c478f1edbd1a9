/*
 * Converts one stored field Value to text, number or date on request. text() and number() handle
 * each alternative with the shared number and date formatters. date() returns a stored DateTime as
 * it is. For a text, date() tries ISO form first and then the day/month/year form read by
 * parseSpanishDate.
 */
#include "data/value.hpp"

#include <utility>

#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia {

namespace {

// "D/M/YYYY" or "DD/MM/YYYY", optionally followed by " H:MM:SS" or " HH:MM:SS".
std::optional<DateTime> parseSpanishDate(std::string_view text)
{
    std::size_t pos = 0;
    // Reads at most maxDigits digits from pos and reports whether at least minDigits were read;
    // for example, on 7/03/2024 with limits (1, 2) it reads 7 and stops at the slash.
    auto number = [&](std::size_t minDigits, std::size_t maxDigits, int& out) {
        std::size_t n = 0;
        int v = 0;
        while (pos < text.size() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
            v = v * 10 + (text[pos++] - '0');
            ++n;
        }
        out = v;
        return n >= minDigits;
    };
    auto expect = [&](char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    DateTime t;
    // The year needs exactly four digits, so 1/2/24 is rejected and 1/2/2024 is accepted.
    if (!number(1, 2, t.day) || !expect('/') || !number(1, 2, t.month) || !expect('/') || !number(4, 4, t.year))
        return std::nullopt;
    // The time part is all or nothing: once anything follows the date, a full time must run to the
    // end of the text, so 1/2/2024 9:05 is rejected.
    if (pos < text.size()) {
        if (!expect(' ') || !number(1, 2, t.hour) || !expect(':') || !number(2, 2, t.minute) || !expect(':') ||
            !number(2, 2, t.second) || pos != text.size())
            return std::nullopt;
    }
    // Let the ISO reader judge the calendar (month lengths, leap years) and the time of day.
    return DateTime::parseIso(t.iso());
}

} // namespace

std::string Value::text() &&
{
    // Moves out a stored text; every other alternative goes through the const overload.
    if (auto* s = std::get_if<std::string>(&v_))
        return std::move(*s);
    return std::as_const(*this).text();
}

std::string Value::text() const&
{
    if (const auto* s = std::get_if<std::string>(&v_))
        return *s;
    if (const auto* d = std::get_if<double>(&v_))
        return plainNumber(*d);
    if (const auto* t = std::get_if<DateTime>(&v_))
        return shortDate(*t);
    return {};
}

std::optional<double> Value::number() const
{
    if (const auto* d = std::get_if<double>(&v_))
        return *d;
    if (const auto* s = std::get_if<std::string>(&v_))
        return leadingNumber(*s);
    // A date becomes its count of Jet days.
    if (const auto* t = std::get_if<DateTime>(&v_))
        return t->toJetDays();
    return std::nullopt;
}

std::optional<DateTime> Value::date() const
{
    if (const auto* t = std::get_if<DateTime>(&v_))
        return *t;
    if (const auto* s = std::get_if<std::string>(&v_)) {
        // Blanks around the text are trimmed before either parse is tried.
        const std::string text = trimBlanks(*s);
        if (auto iso = DateTime::parseIso(text))
            return iso;
        return parseSpanishDate(text);
    }
    return std::nullopt;
}

} // namespace pendolia

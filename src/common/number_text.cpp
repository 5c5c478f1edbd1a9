#include "common/number_text.hpp"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <mutex>
#include <string>

#include <langinfo.h>
#include <locale.h>
#include <limits>
#include <system_error>

namespace pendolia {

namespace {

struct NumberScan {
    bool negative = false;
    std::string intDigits;
    std::string fracDigits;
    bool any() const { return !intDigits.empty() || !fracDigits.empty(); }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

NumberScan scanNumber(std::string_view text)
{
    NumberScan s;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        s.negative = text[i] == '-';
        ++i;
    }
    while (i < text.size() && isDigit(text[i]))
        s.intDigits += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            s.fracDigits += text[i++];
    }
    return s;
}

double valueOf(const NumberScan& s)
{
    if (!s.any())
        return 0.0;
    std::string t = s.negative ? "-" : "";
    t += s.intDigits.empty() ? "0" : s.intDigits;
    if (!s.fracDigits.empty())
        t += "." + s.fracDigits;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double (some non-zero whole digit) or too small (only fraction digits).
        const bool large = s.intDigits.find_first_not_of('0') != std::string::npos;
        v = large ? std::numeric_limits<double>::infinity() : 0.0;
        if (s.negative)
            v = -v;
    } else if (ec != std::errc()) {
        v = 0.0;
    }
    return v + 0.0; // no negative zero
}

} // namespace

double numberValue(std::string_view text) { return valueOf(scanNumber(text)); }

std::optional<double> leadingNumber(std::string_view text)
{
    NumberScan s = scanNumber(text);
    if (!s.any())
        return std::nullopt;
    return valueOf(s);
}

std::string plainNumber(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0.0)
        return "0";
    // A whole number below 2^53 (a count, a sum of kilometres) is its own shortest digits: every
    // whole number there is a double of its own.
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value)) {
        std::array<char, 24> whole{};
        const auto [end, ec] =
            std::to_chars(whole.data(), whole.data() + whole.size(), static_cast<long long>(value));
        (void)ec;
        return std::string(whole.data(), end);
    }
    // The shortest digits that read back as the same double, laid out without an exponent.
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    (void)ec;
    std::string_view sci(buf.data(), static_cast<std::size_t>(end - buf.data()));
    bool negative = false;
    if (!sci.empty() && sci.front() == '-') {
        negative = true;
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (isDigit(c))
            digits += c;
    int exponent = 0;
    std::string_view expText = sci.substr(e + 1);
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const long long point = static_cast<long long>(exponent) + 1; // digits before the decimal point
    const long long n = static_cast<long long>(digits.size());
    std::string out = negative ? "-" : "";
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= n) {
        out += digits;
        out.append(static_cast<std::size_t>(point - n), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

std::string localiseDecimal(std::string text, char decimalSign)
{
    for (char& c : text)
        if (c == '.')
            c = decimalSign;
    return text;
}

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    // Explicit rather than nearbyint(): the result must not depend on the FPU rounding mode.
    const double below = std::floor(value);
    const double diff = value - below; // exact: doubles with a fraction are far below 2^52
    double r;
    if (diff < 0.5)
        r = below;
    else if (diff > 0.5)
        r = below + 1.0;
    else
        r = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    return r + 0.0;
}

namespace {

template <typename Int>
Int toInt(double value, const char* what)
{
    const double r = roundHalfEven(value);
    // Compare as doubles before converting: converting an out-of-range double is undefined.
    if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        throw NumberOverflow(std::string("number out of range for ") + what + ": " + plainNumber(value));
    return static_cast<Int>(r);
}

} // namespace

std::int16_t toInt16(double value) { return toInt<std::int16_t>(value, "a 16-bit integer"); }
std::int32_t toInt32(double value) { return toInt<std::int32_t>(value, "a 32-bit integer"); }

namespace {

std::atomic<char> pinnedSign{0};

// The decimal sign the C library's locale data give for a locale name; '.' for C/POSIX and for a
// locale that is not installed on this system (every other program would fall back to C too).
char signOfLocale(const char* name)
{
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return '.';
    const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
    // A sign of more than one byte (U+066B) is not one this program's texts can hold.
    const char sign = radix && radix[0] && !radix[1] ? radix[0] : '.';
    ::freelocale(loc);
    return sign;
}

} // namespace

char decimalSign()
{
    if (char pinned = pinnedSign.load())
        return pinned;
    // The first of these that is set names the locale of numbers, as setlocale() would take it.
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            // Asked once per locale name: lists format many thousands of numbers.
            static std::mutex lock;
            static std::string lastName;
            static char lastSign = '.';
            const std::lock_guard<std::mutex> guard(lock);
            if (lastName != v) {
                lastSign = signOfLocale(v);
                lastName = v;
            }
            return lastSign;
        }
    }
    return '.';
}

void setDecimalSign(char sign) { pinnedSign.store(sign); }

char pinnedDecimalSign() { return pinnedSign.load(); }

double roundedDecimals(double value, int decimals)
{
    if (decimals <= 0)
        return roundHalfEven(value);
    // A build rounds hundreds of thousands of coefficients: most are taken without composing a
    // text. For 0 <= value < 100000 and up to four decimals, the shortest decimal text of the
    // value and value * 10^decimals differ by far less than 0.00001 of a last-decimal unit, so
    // whenever the scaled fraction is not within that of one half, the text rounds the way the
    // scaled number does; and the whole count of units divided by 10^decimals (both exact) is the
    // double nearest to the rounded text, which is what reading it back gives.
    if (decimals <= 4 && value >= 0 && value < 100000) {
        static constexpr double scales[] = {1, 10, 100, 1000, 10000};
        const double scale = scales[decimals];
        const double scaled = value * scale;
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > 1e-5)
            return (fraction < 0.5 ? whole : whole + 1) / scale;
    }
    return numberValue(fixedDecimals(value, decimals));
}

std::string fixedDecimals(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        return plainNumber(value);
    std::string plain = plainNumber(value);
    bool negative = false;
    if (!plain.empty() && plain.front() == '-') {
        negative = true;
        plain.erase(0, 1);
    }
    const std::size_t dot = plain.find('.');
    std::string whole = dot == std::string::npos ? plain : plain.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : plain.substr(dot + 1);
    const std::size_t n = static_cast<std::size_t>(decimals);
    bool roundUp = false;
    if (frac.size() > n) {
        roundUp = frac[n] >= '5'; // half away from zero on the decimal text
        frac.resize(n);
    } else {
        frac.append(n - frac.size(), '0');
    }
    std::string digits = whole + frac;
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0)
                digits.insert(digits.begin(), '1');
        }
    }
    const std::size_t wholeLen = digits.size() - n;
    std::string out;
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        out += '-';
    out += digits.substr(0, wholeLen);
    if (n > 0) {
        out += '.';
        out += digits.substr(wholeLen);
    }
    return out;
}

} // namespace pendolia

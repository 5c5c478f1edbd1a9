#pragma once
// Numbers read from and written to texts, with the rounding every rule of the program uses.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pendolia {

// Number value of a text: leading blanks skipped, optional sign, digits and one "." with digits;
// reading stops at the first character that cannot continue the number. No exponent ("1e5" -> 1),
// no inner blanks ("1 2" -> 1). Empty or non-numeric text gives 0.
double numberValue(std::string_view text);

// The same reading, but nullopt when no digit is read (empty, blank or non-numeric text), so a
// damaged field can be told apart from a real 0. A number too large for a double gives +/-inf.
std::optional<double> leadingNumber(std::string_view text);

// Shortest plain decimal text of a number: no leading blank, no exponent, no trailing zeros,
// "." as decimal sign ("1200", "678.7", "-0.5"). Use localiseDecimal() to show it to a person.
// Zero is "0" whatever its sign; NaN and infinities give "NaN", "Infinity", "-Infinity".
std::string plainNumber(double value);

// The value with exactly `decimals` decimals ("." as decimal sign), rounded half away from zero
// on plainNumber()'s text (3.90625 -> "3.9063"). A result that is all zeros has no minus sign.
std::string fixedDecimals(double value, int decimals);

// Replaces the "." of a plain number text with the decimal sign given (',' for Spanish).
std::string localiseDecimal(std::string text, char decimalSign);

// Rounds to a whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);

class NumberOverflow : public std::range_error {
public:
    using std::range_error::range_error;
};

// Half-even rounding followed by conversion; throws NumberOverflow when the result does not fit
// (or the value is not finite).
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

} // namespace pendolia

namespace pendolia {

// Decimal sign of the system locale for texts shown to the operator, as the C library's locale
// data give it for the locale named by LC_ALL / LC_NUMERIC / LANG: ',' for es_ES, '.' for es_MX,
// C/POSIX or English; '.' when that locale is not installed. setDecimalSign()
// pins it (tests, --json output); setDecimalSign(0) returns to the locale.
char decimalSign();
void setDecimalSign(char sign);
char pinnedDecimalSign(); // 0 when none is pinned

// The value a number has after being written with `decimals` decimals by formatNumber() and read
// back (what the work tables store for a coefficient: roundedDecimals(x, 4)).
double roundedDecimals(double value, int decimals);

} // namespace pendolia

#pragma once
// The text patterns of the screens, pages and files.
#include <string>
#include <string_view>

#include "common/date_time.hpp"

namespace pendolia {

// "@" pattern: the text placed right-aligned, one character per "@"; "@" left over on the left
// give blanks; other pattern characters (":") are copied; a text longer than the "@" count is
// returned whole. formatAt("93015", "@@:@@:@@") == " 9:30:15".
std::string formatAt(std::string_view text, std::string_view pattern);

// Number patterns. "0", "##0", "####0", "#######0": whole number, half to even, no leading blank.
// "0.00", "0.0000": that many decimals, half away from zero on the shortest decimal text of the
// value (3.90625 -> "3.9063"). The decimal sign is given ('.' by default).
std::string formatNumber(double value, std::string_view pattern, char decimalSign = '.');

// Date patterns "dd/mm/yy", "DD/MM/YYYY", "mm/dd/yyyy", "yyyy".
std::string formatDate(const DateTime& value, std::string_view pattern);

// The Spanish short date of the screens and pages: DD/MM/YYYY, plus " HH:MM:SS" when the value
// has a time of day.
std::string shortDate(const DateTime& value);

// Fixed-width field: the text placed from the left, padded with blanks on the right and cut at
// `width` characters. Width and cut count characters (code points of the UTF-8 text), not bytes.
std::string fixedWidth(std::string_view text, std::size_t width);

// Characters (code points) in a UTF-8 text.
std::size_t textLength(std::string_view text);

// Trims blanks at both ends: spaces only (a tab or a line break stays).
std::string trimBlanks(std::string_view text);

// Upper-cases a UTF-8 text, including the Spanish letters (ñ -> Ñ, ó -> Ó).
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);

} // namespace pendolia

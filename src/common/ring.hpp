#pragma once
// Ring numbers: two-digit year, "-", serial without leading zeros (07-1234).
#include <string>
#include <string_view>

namespace pendolia {

// What the ring boxes do when they lose the focus: 07-00123, 07/123 and 07123 give 07-123.
// Empty text, or a text of blanks, is returned unchanged.
std::string normaliseRingBox(std::string_view text);

// What the Grupo D builder does with a stored `anilla`: trimmed; if its fourth character is "0",
// the first two characters, "-", and the number value of characters four to ten
// (07-0012345 -> 07-12345; 07-1012345 unchanged).
std::string normaliseRingBuilder(std::string_view anilla);

} // namespace pendolia

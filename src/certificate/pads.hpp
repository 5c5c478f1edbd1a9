#pragma once
// The blanks before the figures of a certificate's history rows, on the printed page and in the
// text file alike: chosen by the length of the figure's text; 0 where a length has no entry, and
// the previous row's pad is kept then.
#include <cstddef>

namespace pendolia::certificate {

// Place and pigeons, 1 to 4 characters.
constexpr int figurePad(std::size_t length)
{
    return length >= 1 && length <= 4 ? 9 - static_cast<int>(length) : 0;
}

// Coefficient, 6 to 8 characters.
constexpr int coefficientPad(std::size_t length)
{
    return length >= 6 && length <= 8 ? 17 - static_cast<int>(length) : 0;
}

// The text file's place: one blank more before a place of one character.
constexpr int filePlacePad(std::size_t length)
{
    return length == 1 ? 9 : figurePad(length);
}

} // namespace pendolia::certificate

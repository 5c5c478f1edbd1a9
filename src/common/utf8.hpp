#pragma once
// Code points of UTF-8 texts, for the routines that count, cut or convert characters.
#include <string>
#include <string_view>

namespace pendolia::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it. A byte that does not start a valid
// sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short) gives
// U+FFFD and moves one byte on, so decoding always advances.
char32_t next(std::string_view text, std::size_t& pos);

void append(std::string& out, char32_t cp);

// Byte offset of the code point number `count` (or text.size() when there are fewer).
std::size_t offsetOf(std::string_view text, std::size_t count);

} // namespace pendolia::utf8

#pragma once
// Text files as the organisers expect them: Windows-1252, CR LF line ends.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/checked_write.hpp"

namespace pendolia {

// UTF-8 to Windows-1252; a character Windows-1252 cannot hold becomes "?".
std::string toWindows1252(std::string_view utf8);
// Windows-1252 to UTF-8 (the five undefined bytes become U+FFFD).
std::string fromWindows1252(std::string_view bytes);

// Writes the lines (UTF-8) as Windows-1252 with CR LF after each line; a control character inside
// a line is written as "?", like a character Windows-1252 cannot hold. A checked write
// (writeFileChecked): an earlier good file is never left half-written; throws FileWriteError
// naming the path on failure.
void writeTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

} // namespace pendolia

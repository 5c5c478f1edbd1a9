#pragma once
// Text files as the organisers expect them: Windows-1252, CR LF line ends.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pendolia {

// UTF-8 to Windows-1252; a character Windows-1252 cannot hold becomes "?".
std::string toWindows1252(std::string_view utf8);
// Windows-1252 to UTF-8 (the five undefined bytes become U+FFFD).
std::string fromWindows1252(std::string_view bytes);

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the lines (UTF-8) as Windows-1252 with CR LF after each line; a control character inside
// a line is written as "?", like a character Windows-1252 cannot hold. The file is written to a
// temporary file beside the target and renamed over it, so an earlier good file is never left
// half-written. Throws FileWriteError naming the path on failure.
void writeTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

// Writes `bytes` as the file `path` the same way: a temporary file beside it, synced, then renamed
// over it. Throws FileWriteError naming the path; an earlier file is then left as it was.
void writeFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// The reason of a system error number in Spanish ("No existe el archivo o la carpeta"), for the
// messages the operator reads; an error without a text of its own is named by its number.
std::string systemErrorText(int err);

} // namespace pendolia

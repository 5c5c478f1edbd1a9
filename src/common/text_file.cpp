#include "common/text_file.hpp"

#include <array>
#include <string>

#include "common/utf8.hpp"

namespace fs = std::filesystem;

namespace pendolia {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int byteOf(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

std::string toWindows1252(std::string_view utf8Text)
{
    std::string out;
    out.reserve(utf8Text.size());
    std::size_t pos = 0;
    while (pos < utf8Text.size()) {
        const int b = byteOf(utf8::next(utf8Text, pos));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string fromWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F) {
            const char32_t cp = kHighControls[b - 0x80];
            utf8::append(out, cp ? cp : utf8::kReplacement);
        } else {
            utf8::append(out, b);
        }
    }
    return out;
}

void writeTextFile(const fs::path& path, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const auto& line : lines) {
        std::string text = toWindows1252(line);
        // A value carrying a line break or another control character (a name from a damaged race
        // database) must not break the file's fixed-width lines: it cannot be held either.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        bytes += text;
        bytes += "\r\n";
    }
    writeFileChecked(path, bytes);
}

} // namespace pendolia

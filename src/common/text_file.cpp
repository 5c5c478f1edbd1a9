/*
 * Converts between UTF-8 and Windows-1252, and writes files so that a target is replaced only by a
 * complete, synced copy. Code points below 0x80 and from 0xA0 to 0xFF map straight to the same
 * byte; only bytes 0x80..0x9F go through kHighControls. writeTextFile converts each line, masks
 * control characters, adds CR LF and passes the whole text to writeFileReplacing. systemErrorText
 * turns errno values into the Spanish reasons used in FileWriteError messages.
 */
#include "common/text_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "common/utf8.hpp"

namespace fs = std::filesystem;

namespace pendolia {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns -1 when Windows-1252 has no byte for the code point. The code points U+0080..U+009F
// themselves are not in the table, so they also give -1.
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
        // Invalid UTF-8 decodes to U+FFFD, which has no byte, so it is written as "?".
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
        // Only this band differs from the code point; an undefined byte becomes U+FFFD.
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
        // Control characters are masked after conversion, so they become "?" whether they came
        // from the UTF-8 text or from a byte it held.
        std::string text = toWindows1252(line);
        // A value carrying a line break or another control character (a name from a damaged race
        // database) must not break the file's fixed-width lines: it cannot be held either.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        bytes += text;
        bytes += "\r\n";
    }
    writeFileReplacing(path, bytes);
}

// GCC 12 reports a false -Wrestrict inside std::string copies inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
void writeFileReplacing(const fs::path& path, std::string_view bytes)
{
    const auto fail = [&](int err) {
        throw FileWriteError("no se pudo grabar el archivo " + path.string() + ": " + systemErrorText(err));
    };
    // Written beside the target and renamed over it: the old file stays whole until the new one is.
    std::random_device random;
    std::string temp;
    int fd = -1;
    // Up to 21 names are tried. O_EXCL makes each open fail rather than reuse an existing file,
    // and any error other than EEXIST fails at once.
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(random()) + ".tmp")).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 20))
            fail(errno);
    }
    // Closes the file if still open, deletes the temporary file and throws through fail, so it
    // never returns to the caller.
    const auto abandon = [&](int err) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        fail(err);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // An interrupted write is retried, and a short write continues from `done` until every
            // byte is out.
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // Synced before the rename, so the new contents reach the disk before the old file is
    // replaced.
    if (::fsync(fd) != 0)
        abandon(errno);
    const int closed = ::close(fd);
    // Cleared before the check, so abandon does not close the descriptor a second time when close
    // failed.
    fd = -1;
    if (closed != 0)
        abandon(errno);
    // If the rename fails, the target still holds its earlier contents and abandon deletes the
    // temporary file.
    if (::rename(temp.c_str(), path.c_str()) != 0)
        abandon(errno);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace pendolia

namespace pendolia {

// Errors not listed fall back to a text carrying the errno number.
std::string systemErrorText(int err)
{
    switch (err) {
    case ENOENT: return "no existe el archivo o la carpeta";
    case EACCES:
    case EPERM: return "permiso denegado";
    case ENOSPC: return "no queda espacio en el disco";
    case EDQUOT: return "se ha superado la cuota de disco";
    case EROFS: return "el disco es de solo lectura";
    case EEXIST: return "ya existe";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case EIO: return "error de entrada/salida del disco";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos";
    case EBUSY: return "el archivo o la carpeta está en uso";
    case EINVAL: return "nombre o argumento no válido";
    case EFBIG: return "el archivo es demasiado grande";
    case EXDEV: return "no se puede mover entre discos distintos";
    default: return "error del sistema " + std::to_string(err);
    }
}

} // namespace pendolia

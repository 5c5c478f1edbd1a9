#pragma once
// The one way the program writes a file: whole or not at all. The bytes go to a temporary file
// beside the target, every write, the sync and the size are checked, and only then is it renamed
// over the target; an earlier file stays as it was until the new one is complete.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pendolia {

// A file that could not be written; the message names the full path and the reason in Spanish.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` as the file `path`:
//  - a symbolic link is written through: the file it leads to is replaced (beside that file);
//  - a destination that exists and is not a regular file (a folder, a device, a pipe) is refused;
//  - the temporary file is "." + file name + ".tmp" in the same folder; one left behind by an
//    interrupted run is taken over and removed by the next write to the same name, and two
//    writers of the same file at once do not mix (the second is refused while the first writes);
//  - a file that existed keeps its permissions.
// On failure the temporary file is removed, an earlier file is left untouched, and FileWriteError
// says "no se pudo grabar el archivo <full path>: <reason>".
void writeFileChecked(const std::filesystem::path& path, std::string_view bytes);

// The same write for a file made piece by piece, too big to be held whole: the temporary file is
// opened (with every check above) when the writer is made, bytes go to it as they come, and
// commit() syncs it, checks its size and renames it into place. A writer destroyed without a
// successful commit() removes its temporary file; the earlier file stays untouched.
//
//     CheckedFile file(path);
//     file.append(header);
//     file.writeAt(0, patched); // a part written before is written again
//     file.commit();
class CheckedFile {
public:
    explicit CheckedFile(const std::filesystem::path& path); // throws FileWriteError
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    // Writes at the end of what was written so far.
    void append(std::string_view bytes);
    // Writes at `offset`; a gap before it reads as zero bytes.
    void writeAt(std::uint64_t offset, std::string_view bytes);
    // The file's size: the end of the furthest bytes written.
    std::uint64_t size() const { return size_; }
    // Syncs, checks and renames the file into place; any failure removes the temporary file and
    // throws FileWriteError. Nothing can be written afterwards.
    void commit();

private:
    void discard() noexcept; // the temporary file closed and removed, when there is one
    [[noreturn]] void abandon(const std::string& reason);
    std::filesystem::path path_;   // as given, for the messages
    std::filesystem::path target_; // where symbolic links lead
    std::filesystem::path temp_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The name of the temporary file writeFileChecked uses for `path` (beside it).
std::filesystem::path checkedWriteTemporary(const std::filesystem::path& path);

// `path` as the messages name it: absolute, without "." and ".." parts.
std::string fullPathText(const std::filesystem::path& path);

// The reason of a system error number in Spanish ("no queda espacio en el disco"), for the
// messages the operator reads; a number without a text of its own gets the system's text.
std::string systemErrorText(int err);

} // namespace pendolia

#pragma once
// The one way the program writes a file: whole or not at all. The bytes go to a temporary file
// beside the target, every write, the sync and the size are checked, and only then is it renamed
// over the target; an earlier file stays as it was until the new one is complete.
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

// The name of the temporary file writeFileChecked uses for `path` (beside it).
std::filesystem::path checkedWriteTemporary(const std::filesystem::path& path);

// `path` as the messages name it: absolute, without "." and ".." parts.
std::string fullPathText(const std::filesystem::path& path);

// The reason of a system error number in Spanish ("no queda espacio en el disco"), for the
// messages the operator reads; a number without a text of its own gets the system's text.
std::string systemErrorText(int err);

} // namespace pendolia

#pragma once
// Where the "Documento" buttons write their text files. The operator types a folder as a Windows
// path text; the file name is joined to it with nothing in between, so "C:\Listas\" writes inside
// the folder and "C:\Listas" writes "C:\Listassport ..." beside it, as operators expect.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.hpp"
#include "common/text_file.hpp"

namespace pendolia {

// The folder text after the default rule: empty or "A:\" is the diskette drive "A:".
std::string outputFolderText(std::string_view typed);

// "EL Archivo " + file name + " ha sido Grabado" (the name without the folder).
std::string savedFileMessage(std::string_view fileName);

struct WrittenFile {
    std::string fileName;        // "sport DCategoria A.txt"
    std::string pathText;        // folder text + file name, as composed ("A:sport DCategoria A.txt")
    std::filesystem::path file;  // where it went on this system
    std::string message;         // savedFileMessage(fileName)
};

// Where writeOutputFile() would put `fileName` for the folder the operator typed (nothing is
// created): lets a window ask before it replaces an earlier file.
std::filesystem::path outputTarget(const PathResolver& resolver, std::string_view typedFolder,
                                   std::string_view fileName);

// Writes `lines` (UTF-8) as a Windows-1252 CR LF text file named `fileName` in the folder the
// operator typed:
//  1. the folder text gets the default rule above;
//  2. a folder text other than "A:" whose folder is missing is created, one level only;
//  3. the path text is folder text + file name, resolved through `resolver` (drive map);
//  4. the file is replaced whole or not at all (temporary file beside it, then renamed).
// A drive whose folder does not exist (a diskette drive without medium), a folder that cannot be
// created or a file that cannot be written throws FileWriteError naming the path text and where it
// leads on this system; an earlier file of the same name is then left as it was.
WrittenFile writeOutputFile(const PathResolver& resolver, std::string_view typedFolder,
                            std::string_view fileName, const std::vector<std::string>& lines);

} // namespace pendolia

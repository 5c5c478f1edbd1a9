#pragma once
// Where the "Documento" buttons write their text files. The operator types a folder as a Windows
// path text and the file name is joined to it; a folder text without its trailing separator is
// taken as the folder it names ("C:\Listas" writes inside C:\Listas, as "C:\Listas\" does).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/checked_write.hpp"
#include "common/paths.hpp"
#include "common/text_file.hpp"

namespace pendolia {

// The folder text after the default rule: empty or "A:\" is the diskette drive "A:".
std::string outputFolderText(std::string_view typed);

// "EL Archivo " + the full path of `file` + " ha sido Grabado".
std::string savedFileMessage(const std::filesystem::path& file);

struct WrittenFile {
    std::string fileName;        // "sport DCategoria A.txt"
    std::string pathText;        // folder text (with its separator) + file name ("A:sport DCategoria A.txt")
    std::filesystem::path file;  // where it went on this system
    std::string message;         // savedFileMessage(file)
};

// Makes the folder a folder text names, when it is missing:
//  - a drive-letter text ("C:\Archivos de Programa\Zurita\Datos\") gets every level it needs below
//    its drive's folder; the stand-in folder of an unmapped drive in the data folder is made too,
//    but the diskette drive "A:" and a drive mapped to a folder of this system are never made: a
//    missing one is a drive without medium;
//  - any other text gets one level only: a missing parent is an error.
// Throws FileWriteError naming the folder text and where it leads on this system.
void makeOutputFolder(const PathResolver& resolver, std::string_view folderText);

// Where writeOutputFile() would put `fileName` for the folder the operator typed (nothing is
// created): lets a window ask before it replaces an earlier file.
std::filesystem::path outputTarget(const PathResolver& resolver, std::string_view typedFolder,
                                   std::string_view fileName);

// Writes `lines` (UTF-8) as a Windows-1252 CR LF text file named `fileName` in the folder the
// operator typed:
//  1. the folder text gets the default rule above;
//  2. a folder text other than a drive alone ("A:") whose folder is missing is made
//     (makeOutputFolder);
//  3. the path text is the folder text + file name; a drive alone is joined as it is ("A:" gives
//     "A:sport ..."), a folder text lacking its trailing separator gets one; it is resolved
//     through `resolver` (drive map);
//  4. the file is replaced whole or not at all (writeFileChecked).
// A drive whose folder does not exist (a diskette drive without medium), a folder that cannot be
// created or a file that cannot be written throws FileWriteError naming where; an earlier file of
// the same name is then left as it was.
WrittenFile writeOutputFile(const PathResolver& resolver, std::string_view typedFolder,
                            std::string_view fileName, const std::vector<std::string>& lines);

} // namespace pendolia

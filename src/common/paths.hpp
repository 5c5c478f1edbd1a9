#pragma once
// Season codes, race-database paths and the Windows-style path texts operators type.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pendolia {

// Third and fourth characters of a season text as typed ("2007" -> "07", "207" -> "7", "07" -> "").
std::string seasonCode(std::string_view seasonText);

// folder text + "pal" + code + ".mdb", joined with nothing in between.
std::string raceDatabasePath(std::string_view folderText, std::string_view seasonCode);

// The folder text of categories A, B, C, E and Grupo C: `ruta` as stored, or the program
// (data) folder without a trailing separator when `ruta` is Null or empty.
std::string raceFolderText(const std::optional<std::string>& ruta, std::string_view programFolder);

// Whether a path text starts with a drive letter and ":" ("C:\Datos\", "a:").
bool isDrivePath(std::string_view pathText);
// Whether it is a drive letter and ":" and nothing else ("A:", "c:").
bool isDriveOnly(std::string_view pathText);

// The folder text with its trailing separator: "\" unless the text uses "/" only. Empty, a drive
// alone ("A:") and a text that already ends in a separator stay as they are.
std::string withFolderSeparator(std::string_view folderText);

// Resolves a path text as operators type it (C:\Datos\pal07.mdb) to a path on this system:
// a leading drive letter and ":" go through the drive map (letter -> folder; a letter without an
// entry maps to <dataDir>/drives/<letter lower-case>/, a relative folder of the map is taken from
// the data folder), "\" separates folders, and each name is matched without regard to case when
// the exact name does not exist. A text without a drive letter is an ordinary path ("\" still
// separates folders); a relative one is taken from the data folder.
class PathResolver {
public:
    PathResolver(std::filesystem::path dataDir, std::map<char, std::string> driveMap = {});
    std::filesystem::path resolve(std::string_view pathText) const;
    std::filesystem::path driveFolder(char letter) const;
    // Whether the drive map names a folder for the letter (else it is the stand-in in the data folder).
    bool driveMapped(char letter) const;

    // A folder text as a file name is joined to it: a text that names an existing folder and lacks
    // its trailing separator gets one ("C:\Datos" -> "C:\Datos\", "/srv/listas" -> "/srv/listas/");
    // any other text ("C:\Datos\", a drive alone, a folder that is not there) is kept as it is.
    std::string folderText(std::string_view text) const;

private:
    std::filesystem::path dataDir_;
    std::map<char, std::string> driveMap_; // upper-case letter -> folder
};

} // namespace pendolia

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

// Resolves a path text as operators type it (C:\Datos\pal07.mdb) to a path on this system:
// a leading drive letter and ":" go through the drive map (letter -> folder; a letter without an
// entry maps to <dataDir>/drives/<letter lower-case>/), "\" separates folders, and each name is
// matched without regard to case when the exact name does not exist. A text without a drive
// letter is an ordinary path ("\" still separates folders).
class PathResolver {
public:
    PathResolver(std::filesystem::path dataDir, std::map<char, std::string> driveMap = {});
    std::filesystem::path resolve(std::string_view pathText) const;
    std::filesystem::path driveFolder(char letter) const;

private:
    std::filesystem::path dataDir_;
    std::map<char, std::string> driveMap_; // upper-case letter -> folder
};

} // namespace pendolia

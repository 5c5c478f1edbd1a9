/*
 * Maps the Windows-style path texts operators type onto files of this system and builds season
 * codes and race-database path texts. PathResolver keeps a data folder and a drive map keyed by
 * upper-case letter; resolve sends a drive text to driveFolder and then walks each folder name
 * through matchName, which falls back to a case-insensitive match among the entries on disk. Other
 * texts are ordinary paths, read from the data folder when relative. withFolderSeparator and
 * folderText give a folder text the trailing separator a file name needs before it is joined.
 */
#include "common/paths.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "common/patterns.hpp"
#include "common/utf8.hpp"

namespace fs = std::filesystem;

namespace pendolia {

std::string seasonCode(std::string_view seasonText)
{
    const std::size_t from = utf8::offsetOf(seasonText, 2);
    std::string_view rest = seasonText.substr(from);
    return std::string(rest.substr(0, utf8::offsetOf(rest, 2)));
}

std::string raceDatabasePath(std::string_view folderText, std::string_view seasonCode)
{
    std::string path(folderText);
    path += "pal";
    path += seasonCode;
    path += ".mdb";
    return path;
}

std::string raceFolderText(const std::optional<std::string>& ruta, std::string_view programFolder)
{
    if (ruta && !ruta->empty())
        return *ruta;
    std::string folder(programFolder);
    // At least one character is kept, so a root "/" stays "/"; "C:\Pal\" gives "C:\Pal".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

namespace {

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Empty names from doubled or leading separators are dropped: "\Datos//x" gives "Datos", "x".
std::vector<std::string> splitFolders(std::string_view text)
{
    std::vector<std::string> names;
    std::string current;
    for (char c : text) {
        if (c == '\\' || c == '/') {
            if (!current.empty())
                names.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        names.push_back(std::move(current));
    return names;
}

// `folder / name`, or the entry of `folder` whose name differs from `name` only in case when no
// entry has exactly that name (the first in name order when several do).
fs::path matchName(const fs::path& folder, const std::string& name)
{
    fs::path exact = folder / name;
    std::error_code ec;
    // "." and ".." are returned as they are, since a directory listing never holds them.
    if (fs::exists(fs::symlink_status(exact, ec)) || name == "." || name == "..")
        return exact;
    const std::string wanted = lowerText(name);
    std::vector<std::string> matches;
    // A listing error (such as a missing folder) ends the loop, and the exact path is returned for
    // the caller to report.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (lowerText(entry) == wanted)
            matches.push_back(std::move(entry));
    }
    if (matches.empty())
        return exact;
    // The smallest name in byte order makes the choice stable among several case variants ("DATOS"
    // before "Datos").
    return folder / *std::min_element(matches.begin(), matches.end());
}

} // namespace

bool isDrivePath(std::string_view pathText)
{
    return pathText.size() >= 2 && isLetter(pathText[0]) && pathText[1] == ':';
}

bool isDriveOnly(std::string_view pathText)
{
    return pathText.size() == 2 && isDrivePath(pathText);
}

PathResolver::PathResolver(fs::path dataDir, std::map<char, std::string> driveMap) : dataDir_(std::move(dataDir))
{
    // Keys that are not letters and empty folders are dropped. Lower-case keys follow upper-case
    // ones in map order, so with both 'C' and 'c' the folder of 'c' is the one kept.
    for (auto& [letter, folder] : driveMap)
        if (isLetter(letter) && !folder.empty())
            driveMap_[upperLetter(letter)] = folder;
}

fs::path PathResolver::driveFolder(char letter) const
{
    const char upper = upperLetter(letter);
    if (auto it = driveMap_.find(upper); it != driveMap_.end()) {
        fs::path folder(it->second);
        return folder.is_absolute() ? folder : dataDir_ / folder;
    }
    const char lower = static_cast<char>(upper - 'A' + 'a');
    return dataDir_ / "drives" / std::string(1, lower);
}

bool PathResolver::driveMapped(char letter) const
{
    return driveMap_.count(upperLetter(letter)) > 0;
}

fs::path PathResolver::resolve(std::string_view pathText) const
{
    if (isDrivePath(pathText)) {
        // "A:", "A:\x" and "A:x" all start at the drive's folder.
        fs::path path = driveFolder(pathText[0]);
        // Names are matched level by level, so case matching works down the whole path:
        // "a:datos\X" and "A:\Datos\x" reach the same file.
        for (const std::string& name : splitFolders(pathText.substr(2)))
            path = matchName(path, name);
        return path;
    }
    if (pathText.empty())
        return dataDir_;
    std::string text(pathText);
    // Backslashes become slashes so a Windows text without a drive still separates folders here.
    std::replace(text.begin(), text.end(), '\\', '/');
    fs::path path(text);
    // A relative text is read from the data folder, whatever the current folder of the program.
    return path.is_absolute() ? path : dataDir_ / path;
}

std::string withFolderSeparator(std::string_view folderText)
{
    std::string folder(folderText);
    // A drive alone stays bare so the joined name stays relative to the drive's folder.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || isDriveOnly(folder))
        return folder;
    // The separator the text already uses: "/" for a path of this system, else "\".
    const bool slashes = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
    folder += slashes ? '/' : '\\';
    return folder;
}

std::string PathResolver::folderText(std::string_view text) const
{
    std::error_code ec;
    // Only a text naming an existing folder gets a separator; a missing folder is kept as typed.
    if (text.empty() || isDriveOnly(text) || !fs::is_directory(resolve(text), ec))
        return std::string(text);
    return withFolderSeparator(text);
}

} // namespace pendolia

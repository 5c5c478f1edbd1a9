/*
 * Turns the folder an operator types into a place on this system and writes a text file there.
 * writeOutputFile applies the default folder rule, makes the folder, joins the file name and
 * resolves the joined text through the PathResolver, in that order, so a missing drive or an
 * uncreatable folder throws before the file is opened. outputTarget runs the same joining and
 * resolving but creates nothing. Every error text names both the typed folder and the path it
 * reaches here.
 */
#include "common/output_destination.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace pendolia {

namespace {

std::string describe(std::string_view text, const fs::path& where)
{
    return std::string(text) + " (" + fullPathText(where) + ")";
}

char upperLetter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The folder text joined to the file name. A drive alone names the drive's current folder, so it is
// joined as it is; any other folder exists once written to (it is made when missing), so it gets
// its separator.
std::string outputPathText(const std::string& folderText, std::string_view fileName)
{
    return withFolderSeparator(folderText) + std::string(fileName);
}

} // namespace

std::string outputFolderText(std::string_view typed)
{
    // "A:\" is folded to the bare drive so the file name is later joined with no separator ("A:" +
    // name).
    if (typed.empty() || typed == "A:\\")
        return "A:";
    return std::string(typed);
}

std::string savedFileMessage(const fs::path& file)
{
    return "EL Archivo " + fullPathText(file) + " ha sido Grabado";
}

void makeOutputFolder(const PathResolver& resolver, std::string_view folderText)
{
    std::error_code ec;
    const fs::path folder = resolver.resolve(folderText);
    const bool drive = isDrivePath(folderText);
    if (drive) {
        const char letter = upperLetter(folderText[0]);
        const fs::path driveFolder = resolver.driveFolder(letter);
        if (!fs::is_directory(driveFolder, ec) && (letter == 'A' || resolver.driveMapped(letter)))
            throw FileWriteError("la unidad " + describe(folderText.substr(0, 2), driveFolder) + " no está disponible");
    }
    if (fs::is_directory(folder, ec))
        return;
    // symlink_status also catches a plain file or a dangling link bearing the folder's name, which
    // creation would otherwise fail on with a less clear error.
    if (fs::exists(fs::symlink_status(folder, ec)))
        throw FileWriteError("no se pudo crear la carpeta " + describe(folderText, folder) +
                             ": hay un archivo con ese nombre");
    if (drive)
        fs::create_directories(folder, ec);
    else
        fs::create_directory(folder, ec); // one level only, as the folder box promises
    if (ec)
        throw FileWriteError("no se pudo crear la carpeta " + describe(folderText, folder) + ": " +
                             systemErrorText(ec.value()));
}

fs::path outputTarget(const PathResolver& resolver, std::string_view typedFolder, std::string_view fileName)
{
    return resolver.resolve(outputPathText(outputFolderText(typedFolder), fileName));
}

WrittenFile writeOutputFile(const PathResolver& resolver, std::string_view typedFolder,
                            std::string_view fileName, const std::vector<std::string>& lines)
{
    const std::string folderText = outputFolderText(typedFolder);
    // The folder is made before the path is resolved and written, so every folder or drive failure
    // throws before the target file is touched.
    makeOutputFolder(resolver, folderText);

    WrittenFile written;
    written.fileName = std::string(fileName);
    written.pathText = outputPathText(folderText, fileName);
    written.file = resolver.resolve(written.pathText);
    written.message = savedFileMessage(written.file);
    writeTextFile(written.file, lines);
    return written;
}

} // namespace pendolia

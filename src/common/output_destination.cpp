#include "common/output_destination.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace pendolia {

namespace {

const std::string kDiskette = "A:";

std::string describe(std::string_view text, const fs::path& where)
{
    return std::string(text) + " (" + where.string() + ")";
}

} // namespace

std::string outputFolderText(std::string_view typed)
{
    if (typed.empty() || typed == "A:\\")
        return kDiskette;
    return std::string(typed);
}

std::string savedFileMessage(std::string_view fileName)
{
    return "EL Archivo " + std::string(fileName) + " ha sido Grabado";
}

fs::path outputTarget(const PathResolver& resolver, std::string_view typedFolder, std::string_view fileName)
{
    return resolver.resolve(outputFolderText(typedFolder) + std::string(fileName));
}

WrittenFile writeOutputFile(const PathResolver& resolver, std::string_view typedFolder,
                            std::string_view fileName, const std::vector<std::string>& lines)
{
    const std::string folderText = outputFolderText(typedFolder);
    const fs::path folder = resolver.resolve(folderText);
    std::error_code ec;
    if (folderText == kDiskette) {
        // The diskette drive is never created: a missing folder is a drive without medium.
        if (!fs::is_directory(folder, ec))
            throw FileWriteError("la unidad " + describe(folderText, folder) + " no está disponible");
    } else if (!fs::is_directory(folder, ec)) {
        if (fs::exists(fs::symlink_status(folder, ec)))
            throw FileWriteError("no se pudo crear la carpeta " + describe(folderText, folder) +
                                 ": hay un archivo con ese nombre");
        // One level only, as the folder box promises: a missing parent is an error.
        fs::create_directory(folder, ec);
        if (ec)
            throw FileWriteError("no se pudo crear la carpeta " + describe(folderText, folder) + ": " +
                                 systemErrorText(ec.value()));
    }

    WrittenFile written;
    written.fileName = std::string(fileName);
    written.pathText = folderText + written.fileName;
    written.file = resolver.resolve(written.pathText);
    written.message = savedFileMessage(written.fileName);
    if (fs::is_directory(written.file, ec))
        throw FileWriteError("no se pudo grabar el archivo " + describe(written.pathText, written.file) +
                             ": hay una carpeta con ese nombre");
    try {
        writeTextFile(written.file, lines);
    } catch (const FileWriteError& e) {
        throw FileWriteError(written.pathText + ": " + e.what());
    }
    return written;
}

} // namespace pendolia

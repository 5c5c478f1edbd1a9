#pragma once
// The classification as a fixed-width text document for a diskette or a folder, written from
// what the classification window shows (header boxes and list rows), never from the database.
#include <filesystem>
#include <string>
#include <vector>

#include "classification/classification.hpp"
#include "common/paths.hpp"

namespace pendolia {

// "Claf" + the race code in lower case + ".txt"; the destination text goes before it with
// nothing in between.
std::string classificationBaseName(const std::string& code);

// The lines of the document (UTF-8, without line ends): 17 header lines and one per list row.
std::vector<std::string> classificationDocumentLines(const ClassificationForm& form);

struct WrittenDocument {
    std::string fileName;       // destination (with its separator) + base name, as composed
    std::filesystem::path path; // where it landed on this system
    std::string message;        // "EL Archivo " + full path + " ha sido Grabado"
};

// The destination follows the folder rules of writeOutputFile (empty or "A:\" means the drive
// "A:"; a missing folder is made); the document replaces an earlier file whole (Windows-1252, CR LF).
// Throws FileWriteError naming the destination when it cannot be created or written.
WrittenDocument writeClassificationDocument(const ClassificationForm& form, const std::string& destinationText,
                                            const PathResolver& resolver);

} // namespace pendolia

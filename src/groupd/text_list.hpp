#pragma once
// The Grupo D ranking as a fixed-width text file for the exhibition's organisers ("Documento").
#include <string>
#include <string_view>
#include <vector>

#include "common/output_destination.hpp"
#include "common/paths.hpp"

namespace pendolia::groupd {

// One row of the ranking list, as the list shows it (texts of its columns).
struct TextListRow {
    std::string orden;
    std::string anilla;
    std::string licencia;
    std::string socio;
    std::string club;
    std::string km;
    std::string conc;
    std::string coef;
};

// "Categoria A" .. "Categoria E" for the category letters A to E (upper or lower case);
// throws std::invalid_argument for any other letter.
std::string categoryName(char category);

// "sport D" + category name + ".txt".
std::string textListFileName(char category);

// The lines of the file (UTF-8, without line ends): the heading block and one line per row.
std::vector<std::string> textListLines(char category, const std::vector<TextListRow>& rows);

// WriteTextList: the lines above written to the folder the operator typed (see writeOutputFile
// for the folder rules and failures).
WrittenFile writeTextList(const PathResolver& resolver, std::string_view typedFolder, char category,
                          const std::vector<TextListRow>& rows);

} // namespace pendolia::groupd

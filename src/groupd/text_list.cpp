/*
 * Lays out the Grupo D ranking as fixed-width text lines and writes them to a file named after the
 * category. The output is a seven-line heading block with the title centred in 95 columns, then
 * one line per row with its fields padded to set widths. Both the file name and the lines go
 * through categoryName, so a letter outside A to E throws before any text is built.
 */
#include "groupd/text_list.hpp"

#include <stdexcept>

#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia::groupd {

namespace {

// Width that the blank lines, the dashed rule and the title centring are measured against.
constexpr std::size_t kWidth = 95;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

} // namespace

std::string categoryName(char category)
{
    // Only ASCII lower-case letters are raised, so 'c' becomes "Categoria C". Any other character
    // is checked as given.
    const char upper = (category >= 'a' && category <= 'z') ? static_cast<char>(category - 'a' + 'A') : category;
    if (upper < 'A' || upper > 'E')
        throw std::invalid_argument(std::string("unknown Grupo D category: ") + category);
    return std::string("Categoria ") + upper;
}

std::string textListFileName(char category)
{
    return "sport D" + categoryName(category) + ".txt";
}

std::vector<std::string> textListLines(char category, const std::vector<TextListRow>& rows)
{
    const std::string title = "Listado de Palomas del Grupo D  " + categoryName(category);
    // For category A the title has 43 characters: (95 - 43) / 2 = 26 leading blanks. A title
    // longer than 95 gives a negative lead, which the title line clamps to zero.
    const double lead = roundHalfEven((static_cast<double>(kWidth) - static_cast<double>(textLength(title))) / 2.0);

    std::vector<std::string> lines;
    // Seven heading lines plus one per row.
    lines.reserve(rows.size() + 7);
    lines.push_back(blanks(kWidth));
    lines.push_back(blanks(kWidth));
    lines.push_back(blanks(lead > 0 ? static_cast<std::size_t>(lead) : 0) + title);
    lines.push_back(std::string(kWidth, '-'));
    lines.push_back(blanks(kWidth));
    lines.push_back(blanks(kWidth));
    lines.push_back(" Orden     Anilla      Licencia     Socio                        Club    KM     Conc     Coef ");
    for (const TextListRow& row : rows) {
        std::string line;
        // Each field is a fixed gap of blanks followed by its text at a fixed width, so fields
        // start in the same place on every row whose texts fit their widths.
        line += blanks(2) + fixedWidth(row.orden, 3);
        line += blanks(5) + fixedWidth(row.anilla, 10);
        line += blanks(5) + fixedWidth(row.licencia, 5);
        line += blanks(2) + fixedWidth(row.socio, 30);
        line += blanks(3) + fixedWidth(row.club, 4);
        line += blanks(3) + fixedWidth(row.km, 4);
        line += blanks(5) + fixedWidth(row.conc, 2);
        line += blanks(5) + fixedWidth(row.coef, 6);
        lines.push_back(std::move(line));
    }
    return lines;
}

WrittenFile writeTextList(const PathResolver& resolver, std::string_view typedFolder, char category,
                          const std::vector<TextListRow>& rows)
{
    // Built before anything touches the disk, so an unknown category writes nothing.
    const std::vector<std::string> lines = textListLines(category, rows);
    return writeOutputFile(resolver, typedFolder, textListFileName(category), lines);
}

} // namespace pendolia::groupd

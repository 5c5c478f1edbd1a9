/*
 * Turns what the classification window shows into a fixed-width text document and writes it to a
 * destination. The header block comes from the form's header fields, and rowLine makes one line
 * per list row. Both use the kWidth column width for the rule and for centring.
 * writeClassificationDocument first rejects a race code that cannot be part of a file name. It
 * then names the file from the code, hands the lines to writeOutputFile and copies the result into
 * a WrittenDocument.
 */
#include "classification/classification_document.hpp"

#include <algorithm>
#include <cmath>

#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "common/output_destination.hpp"

namespace pendolia {

namespace {

// Width of each rule line and the span that titles are centred in.
constexpr int kWidth = 95;

std::string blanks(int n)
{
    // A negative count gives an empty string, so the pad of an over-long title adds no blanks
    // instead of a huge size_t length.
    return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' ');
}

// A long title starts at the left margin rather than failing.
std::string centred(const std::string& text)
{
    // Half of the space left over goes to roundHalfEven: a 10-character title leaves 85 columns,
    // so 42.5 is rounded before the blanks are made.
    double pad = roundHalfEven((kWidth - static_cast<double>(textLength(text))) / 2);
    return blanks(static_cast<int>(pad)) + text;
}

std::string wholePart(const std::optional<double>& value)
{
    // Drops the fraction toward zero before formatting, so 1234.9 metres is shown as 1234. An
    // absent value gives an empty field.
    return value ? plainNumber(std::trunc(*value)) : std::string();
}

// Column widths follow the heading line of the document, with a blank between columns. Each field
// goes through fixedWidth at its own width.
std::string rowLine(const ClassificationRow& row)
{
    std::string line;
    line += fixedWidth(row.numero, 3) + " ";
    // Country and ring run together with no blank between them, under the single "Anilla" heading.
    line += fixedWidth(row.pais, 3) + fixedWidth(row.anilla, 10) + " ";
    line += fixedWidth(row.n, 1) + " ";
    line += fixedWidth(row.s1, 1) + " ";
    line += fixedWidth(row.s2, 1) + " ";
    line += fixedWidth(row.socio, 25) + " ";
    line += fixedWidth(row.club, 12) + " ";
    line += fixedWidth(row.hora, 8) + " ";
    line += fixedWidth(row.dia, 2) + " ";
    // The distance column shows the whole part of the numeric rowDistance, but only when the
    // distancia text is not empty. An empty box stays blank even when a number is held.
    line += fixedWidth(row.distancia.empty() ? std::string() : wholePart(row.rowDistance), 7) + " ";
    line += fixedWidth(row.velocidad, 9) + " ";
    line += fixedWidth(row.coef, 6);
    return line;
}

} // namespace

std::string classificationBaseName(const std::string& code)
{
    // For example, the code "AB12" gives "Clafab12.txt".
    return "Claf" + lowerText(code) + ".txt";
}

// Each field line starts with 5 blanks and uses fixed label texts and gaps, so the values line up
// in two columns. Spacer lines hold a single blank rather than nothing.
std::vector<std::string> classificationDocumentLines(const ClassificationForm& form)
{
    const RaceHeader& h = form.header;
    const std::string rule(kWidth, '-');
    std::vector<std::string> lines;
    lines.push_back(centred(trimBlanks(form.title)));
    lines.push_back(rule);
    lines.push_back(centred(trimBlanks(form.raceName)));
    for (int i = 0; i < 4; ++i)
        lines.push_back(" ");
    lines.push_back(blanks(5) + "             Fecha : " + fixedWidth(h.fecha, 10) + blanks(31) + "      Codigo : " +
                    fixedWidth(h.codigo, 4));
    lines.push_back(blanks(5) + "         Modalidad : " + fixedWidth(h.modalidad, 12) + blanks(33) + "H.Suelta : " +
                    fixedWidth(h.suelta, 5));
    // As in the rows, the nearest-loft distance shows only its whole part, and only when its box
    // text is not empty.
    lines.push_back(blanks(5) + "    P. mas Cercano : " + fixedWidth(h.cercano.empty() ? "" : wholePart(h.nearest), 7) +
                    blanks(36) + "  Ordenada : " + fixedWidth(h.ordenada, 10));
    lines.push_back(blanks(5) + "        Nº de Club : " + fixedWidth(h.clubs, 2) + blanks(39) + "      Abcisa : " +
                    fixedWidth(h.abcisa, 10));
    lines.push_back(blanks(5) + "Palomas Encestadas : " + fixedWidth(h.palomas, 4) + blanks(3) +
                    fixedWidth(h.porcentaje, 2) + "%" + blanks(5) + " Clasf: " + fixedWidth(h.premios, 3) +
                    blanks(23) + "Huso : " + fixedWidth(h.huso, 2));
    lines.push_back(blanks(5) + " Soc.Participantes : " + fixedWidth(h.socios, 3));
    lines.push_back(" ");
    lines.push_back(rule);
    lines.push_back("Ord Anilla        D S S    Socio                   Club        Comprob. D  Distanc Mtrs/Min. Coef.");
    lines.push_back(rule);
    for (const auto& row : form.rows)
        lines.push_back(rowLine(row));
    return lines;
}

WrittenDocument writeClassificationDocument(const ClassificationForm& form, const std::string& destinationText,
                                            const PathResolver& resolver)
{
    // The race code comes from the race database: in the file name it may not lead to another
    // folder, nor hold what no file name can.
    const std::string& code = form.header.codigo;
    // Backslash, slash, control characters below 0x20 and DEL are refused. The check runs before
    // anything is written, so a bad code leaves no file behind.
    if (std::any_of(code.begin(), code.end(), [](char c) {
            return c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        })) {
        std::string shown = code;
        // Only for the message: control characters below 0x20 are shown as '?'.
        std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
        throw FileWriteError("no se puede grabar la clasificación en " + destinationText + ": el código de concurso " +
                             shown + " no puede formar parte de un nombre de archivo");
    }
    // writeOutputFile gets the destination text, the base name and the lines. Its WrittenFile is
    // then copied field by field into the WrittenDocument.
    WrittenFile file = writeOutputFile(resolver, destinationText, classificationBaseName(code),
                                       classificationDocumentLines(form));
    WrittenDocument written;
    written.fileName = file.pathText;
    written.path = file.file;
    written.message = file.message;
    return written;
}

} // namespace pendolia

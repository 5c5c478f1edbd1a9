/*
 * Produces the Grupo C certificate as a fixed-width text file. certificateFileInput copies the
 * certificate's fields, and certificateFileLines lays them out as strings. writeCertificateFile
 * then hands those lines, with the fixed file name, to writeOutputFile. Unlike the printed page,
 * the file centres the federation name above a rule of dashes and always prints the ring line. It
 * also pads the summary figures to fixed widths and uses its own place pad.
 */
#include "certificate/certificate_file.hpp"

#include <algorithm>

#include "certificate/pads.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia::groupc {

namespace {

// Width of the top blank lines and of the dashed rule, and the field the federation name is
// centred in.
constexpr std::size_t kWidth = 95;

std::string blanks(std::size_t n) { return std::string(n, ' '); }
// A negative count gives an empty string instead of converting to a huge size_t.
std::string blanks(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '); }

} // namespace

CertificateFileInput certificateFileInput(const groupd::CertificateInput& c)
{
    CertificateFileInput in;
    in.anilla = c.anilla;
    in.licencia = c.licencia;
    in.socio = c.socio;
    in.km = c.km;
    in.conc = c.conc;
    in.coef = c.coef;
    in.sexo = c.sexo;
    in.history.reserve(c.history.size());
    for (const auto& h : c.history)
        in.history.push_back({h.concurso, h.fecha, h.dist, h.puesto, h.palomas, h.coef});
    in.date = c.date;
    in.federacion = c.federacion;
    in.presidente = c.presidente;
    in.domicilio = c.domicilio;
    return in;
}

std::string certificateFileName()
{
    return "sport C .txt";
}

std::vector<std::string> certificateFileLines(const CertificateFileInput& in)
{
    std::vector<std::string> lines;
    const auto add = [&](std::string line) { lines.push_back(std::move(line)); };

    add(blanks(kWidth));
    add(blanks(kWidth));
    // The federation's name centred in the 95 columns.
    const double lead = roundHalfEven((static_cast<double>(kWidth) - static_cast<double>(textLength(in.federacion))) / 2.0);
    add(blanks(static_cast<int>(std::max(0.0, lead))) + in.federacion);
    add(std::string(kWidth, '-'));
    add(blanks(kWidth));
    add(blanks(kWidth));
    add(blanks(10) + in.presidente);
    add(blanks(10) + in.domicilio);
    add(blanks(90));
    add(blanks(10) + "Hace constar que segun consta en los archivos de esta federación,la paloma que se");
    add(blanks(10) + "presenta por la categoria SPORT GRUPO C cuyas señas se anota , tiene el siguiente");
    add(blanks(10) + "historial deportivo :");
    for (int i = 0; i < 3; ++i)
        add(blanks(90));
    add(blanks(10) + " ANILLA         SEXO        LICENCIA  PROPIETARIO");
    // Sex and owner have widths here (6 and 30) that differ from the printed page (10 and 20).
    add(blanks(10) + fixedWidth(in.anilla, 10) + blanks(5) + fixedWidth(in.sexo, 6) + blanks(10) +
        fixedWidth(in.licencia, 5) + blanks(2) + fixedWidth(in.socio, 30));
    for (int i = 0; i < 3; ++i)
        add(blanks(90));
    add("                                      HISTORIAL PUNTUABLE");
    add(blanks(90));
    add("           Concurso                        Fecha     Distancia   Puesto  Palomas     Coeficiente ");

    // Each pad holds the last nonzero value chosen, so a length without an entry reuses the pad of
    // the row above.
    int p1 = 0, p2 = 0, p3 = 0;
    bool first = true;
    for (const auto& row : in.history) {
        // filePlacePad gives 9 blanks before a one-character place and 9 minus the length
        // otherwise. For example, "12" gets 7.
        if (int pad = certificate::filePlacePad(textLength(row.puesto)))
            p1 = pad;
        if (int pad = certificate::figurePad(textLength(row.palomas)))
            p2 = pad;
        const std::size_t coefLength = textLength(row.coef);
        // For example, a first-row coefficient of 5 characters has no entry and gets 17 - 5 = 12
        // blanks. On later rows an unlisted length keeps the previous p3.
        if (int pad = certificate::coefficientPad(coefLength))
            p3 = pad;
        else if (first)
            // No earlier line to take the pad from: put the figure's end where a 6 to 8
            // character coefficient ends (17 columns after the pigeons), at least one blank.
            p3 = std::max(1, 17 - static_cast<int>(coefLength));
        first = false;
        add(blanks(10) + fixedWidth(trimBlanks(row.concurso), 30) + blanks(2) + fixedWidth(row.fecha, 10) +
            blanks(3) + row.dist + blanks(p1) + row.puesto + blanks(p2) + row.palomas + blanks(p3) + row.coef);
    }

    add(blanks(90));
    add(blanks(40) + "RESUMEN");
    add(blanks(90));
    // Unlike the page, the summary uses the ranking row's own total coefficient, not a sum of the
    // history rows.
    add(blanks(10) + "Nº de Concursos. " + fixedWidth(in.conc, 2) + "        Suma de Km. " + fixedWidth(in.km, 4) +
        "  Suma de Coef. " + fixedWidth(in.coef, 6));
    add(blanks(90));
    add(blanks(90));
    add(blanks(15) + "Fecha: " + formatDate(in.date, "DD/MM/YYYY") + "                    Vº Bº El Presidente.");
    return lines;
}

WrittenFile writeCertificateFile(const PathResolver& resolver, std::string_view typedFolder,
                                 const CertificateFileInput& input)
{
    const std::vector<std::string> lines = certificateFileLines(input);
    // The lines are built in full before writing, so a failing write leaves nothing half-formed in
    // memory to clean up.
    return writeOutputFile(resolver, typedFolder, certificateFileName(), lines);
}

} // namespace pendolia::groupc

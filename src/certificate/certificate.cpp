/*
 * Builds the data and the page of a pigeon's certificate. certificateInput copies a ranking row,
 * its history rows, the chosen sex and the federation texts into a CertificateInput. It picks the
 * Grupo C phrase, or the Grupo D phrase of the build's category letter. certificatePage lays that
 * input out through LineBuilder, with fixed blank counts before each text and per-row pads from
 * the certificate pads. The history coefficients are read back as numbers with the current decimal
 * sign, summed, and written again for the summary line.
 */
#include "certificate/certificate.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "certificate/pads.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia::groupd {

namespace {

// A pad of 0 means the length has no entry, so the row keeps the previous row's pad. For example,
// pad 5 from a 4-character place stays 5 when the next place has 5 characters.
void keepOrSet(int& pad, int chosen)
{
    if (chosen > 0)
        pad = chosen;
}

PageLine emptyLine(double size)
{
    return LineBuilder(size).build();
}

} // namespace

std::string groupDCategoryPhrase(char category)
{
    // Lower-case letters are folded by hand, so 'c' and 'C' give the same phrase. Any other
    // character outside A to E throws, including the '?' passed for an empty category.
    const char upper = (category >= 'a' && category <= 'z') ? static_cast<char>(category - 'a' + 'A') : category;
    if (upper < 'A' || upper > 'E')
        throw std::invalid_argument(std::string("unknown Grupo D category: ") + category);
    // The digit is the letter's distance from 'A' plus one: 'C' is 2 after 'A', so '1' + 2 gives
    // "D3".
    return std::string("presenta por la categoria SPORT GRUPO D") + static_cast<char>('1' + (upper - 'A')) +
           " cuyas señas se anota , tiene el siguiente";
}

std::string groupCCategoryPhrase()
{
    return "presenta por la categoria SPORT GRUPO C cuyas señas se anota , tiene el siguiente";
}

CertificateInput certificateInput(const BuildRecord& build, const scoring::RankingRow& pigeon,
                                  const std::vector<scoring::HistoryRow>& history, std::string sex, DateTime date,
                                  const ExtraSettings& texts)
{
    CertificateInput in;
    in.anilla = pigeon.anilla;
    in.licencia = pigeon.licencia;
    in.socio = pigeon.socio;
    in.km = pigeon.km;
    in.conc = pigeon.conc;
    in.coef = pigeon.coef;
    in.sexo = std::move(sex);
    in.history.reserve(history.size());
    for (const scoring::HistoryRow& h : history)
        in.history.push_back({h.concurso, h.fecha, h.dist, h.puesto, h.palomas, h.coef, h.q});
    // Any group other than 'C' takes the Grupo D phrase. An empty category reaches
    // groupDCategoryPhrase as '?', and std::invalid_argument leaves this function.
    in.categoryPhrase = build.group == 'C' ? groupCCategoryPhrase()
                                           : groupDCategoryPhrase(build.category.empty() ? '?' : build.category[0]);
    in.date = date;
    in.presidente = texts.presidente;
    in.domicilio = texts.domicilio;
    in.federacion = texts.federacion;
    return in;
}

double readListNumber(std::string_view text, char decimalSign)
{
    // Every occurrence of the decimal sign becomes '.', so "0,1234" read with ',' gives 0.1234. A
    // '.' already in the text stays as it is.
    std::string plain(text);
    for (char& c : plain)
        if (c == decimalSign)
            c = '.';
    return numberValue(plain);
}

double coefficientSum(const std::vector<CertificateHistoryRow>& rows, char decimalSign)
{
    // Every history row is added, whatever its q mark.
    double sum = 0;
    for (const auto& row : rows)
        sum += readListNumber(row.coef, decimalSign);
    // 15 significant digits, as a person reading the figures would add them.
    char buf[64];
    // Printing with %.15g and reading the result back drops the binary error of the running sum.
    // For example, 0.1 + 0.1 + 0.1 gives 0.30000000000000004, which comes back as 0.3.
    std::snprintf(buf, sizeof buf, "%.15g", sum);
    return std::strtod(buf, nullptr);
}

std::string coefficientSumText(double sum, char decimalSign)
{
    return localiseDecimal(plainNumber(sum), decimalSign);
}

PageDocument certificatePage(const CertificateInput& in)
{
    // The sign is fetched once, so the history is read and the sum is written with the same sign.
    const char sign = decimalSign();
    Page page;
    auto& lines = page.lines;
    auto add = [&](PageLine line) { lines.push_back(std::move(line)); };

    for (int i = 0; i < 5; ++i)
        add(emptyLine(10));
    add(LineBuilder(10).blanks(10).text(in.presidente).build());
    add(LineBuilder(10).blanks(10).text(in.domicilio).build());
    add(emptyLine(10));
    add(LineBuilder(10)
            .blanks(10)
            .text("Hace constar que segun consta en los archivos de esta federación,la paloma que se")
            .build());
    add(LineBuilder(10).blanks(10).text(in.categoryPhrase).build());
    add(LineBuilder(10).blanks(10).text("historial deportivo :").build());
    add(emptyLine(10));
    add(emptyLine(10));

    // The column heading is printed even when there is no history, and its data line below is then
    // skipped.
    add(LineBuilder(12).blanks(10).text(" ANILLA         SEXO        LICENCIA  PROPIETARIO").build());
    // Without history the pigeon's data line is left out and the page stays at 12 point.
    double size = 12;
    if (!in.history.empty()) {
        add(LineBuilder(12, true)
                .blanks(10)
                .text(fixedWidth(in.anilla, 10))
                .blanks(5)
                .text(fixedWidth(in.sexo, 10))
                .blanks(5)
                .text(fixedWidth(in.licencia, 5))
                .blanks(2)
                .text(fixedWidth(in.socio, 20))
                .build());
        size = 10;
    }
    for (int i = 0; i < 3; ++i)
        add(emptyLine(size));
    add(LineBuilder(size).blanks(35).text("HISTORIAL PUNTUABLE").build());
    add(emptyLine(size));
    add(LineBuilder(size)
            .text("           Concurso              Fecha     Distancia Puesto  Palomas     Coeficiente ")
            .build());

    // The pads start at 0, so a first row whose lengths have no entry gets no blanks before those
    // figures. For example, a place "12" gives figurePad 7, and a coefficient "0.1234" gives
    // coefficientPad 11.
    int pad1 = 0, pad2 = 0, pad3 = 0;
    for (const auto& row : in.history) {
        keepOrSet(pad1, certificate::figurePad(textLength(row.puesto)));
        keepOrSet(pad2, certificate::figurePad(textLength(row.palomas)));
        keepOrSet(pad3, certificate::coefficientPad(textLength(row.coef)));
        // The distance text is written as it is, with no fixed width, so the figures after it move
        // with its length.
        add(LineBuilder(size)
                .blanks(10)
                .text(fixedWidth(trimBlanks(row.concurso), 20))
                .blanks(2)
                .text(fixedWidth(row.fecha, 10))
                .blanks(3)
                .text(row.dist)
                .blanks(pad1)
                .text(row.puesto)
                .blanks(pad2)
                .text(row.palomas)
                .blanks(pad3)
                .text(row.coef)
                .build());
    }
    // The sum is read from the same texts the rows print, so the summary matches the listed
    // figures.
    const double sum = coefficientSum(in.history, sign);

    add(emptyLine(size));
    add(LineBuilder(size).blanks(40).text("RESUMEN").build());
    add(emptyLine(size));
    add(LineBuilder(size)
            .blanks(10)
            .text("Nº de Concursos. ")
            .text(in.conc)
            .text("        Suma de Km. ")
            .text(in.km)
            .text("  Suma de Coef. ")
            .text(coefficientSumText(sum, sign))
            .build());
    add(emptyLine(size));
    add(emptyLine(size));
    add(LineBuilder(size)
            .blanks(10)
            .text("Fecha: ")
            .text(formatDate(in.date, "DD/MM/YYYY"))
            .text("                    Vº Bº El Presidente.")
            .build());

    PageDocument doc;
    // The page title carries the ring trimmed of blanks, while the data line above prints it
    // through fixedWidth.
    doc.title = "HISTORIAL PUNTUABLE " + trimBlanks(in.anilla);
    doc.pages.push_back(std::move(page));
    return doc;
}

} // namespace pendolia::groupd

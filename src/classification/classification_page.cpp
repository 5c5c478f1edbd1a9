/*
 * Builds the printed classification as pages of lines. Pages adds lines to the current page and
 * tracks the vertical position in twips, starting a new page on request. classificationPage first
 * adds the title and the header block from the form. It then takes the race's result rows from the
 * RaceSource, orders them by speed and picks a column layout from the race type of the first row.
 * One line is added per row, with member and club names looked up in indexes built from the
 * source. The rows stop at the prize quota, and each page break repeats a short page header and
 * the column heading.
 */
#include "classification/classification_page.hpp"

#include <algorithm>
#include <cmath>

#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia {

// Its columns line up with the Designation row line built in classificationPage.
const char* const kDesignationHeading =
    "   Nº   Anilla        D     Socio                         Club       Dist mts   Veloc m/m   Coef  ";
const char* const kTwoMarkHeading =
    " Nº   Anilla          S  S      Socio                   Club         Dist mts  Veloc m/m   Coef  ";

namespace {

enum class Layout { Designation, TwoMarks, None };

// Race types are compared exactly. Any other value, including the empty type when the race has no
// rows, gives None: no heading and no row lines are printed.
Layout layoutOf(const std::string& raceType)
{
    if (raceType == "F" || raceType == "N" || raceType == "A")
        return Layout::Designation;
    if (raceType == "P" || raceType == "S" || raceType == "R" || raceType == "E")
        return Layout::TwoMarks;
    return Layout::None;
}

// First character of a mark; a blank keeps the columns when the mark is empty.
std::string firstChar(const Value& mark)
{
    // Returns the first UTF-8 character whole. Continuation bytes (10xxxxxx) after the lead byte
    // are kept, so a two-byte letter is never split.
    std::string text = mark.text();
    if (text.empty())
        return " ";
    std::size_t end = 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return text.substr(0, end);
}

std::string wholeNumber(const std::optional<double>& value, const char* pattern)
{
    // An absent value gives an empty field; otherwise the number is formatted with the given
    // pattern.
    return value ? formatNumber(*value, pattern) : std::string();
}

PageLine emptyLine()
{
    return LineBuilder().build();
}

PageLine ruleLine()
{
    // 103 dashes wide, the width used for the rules of the printed page.
    return LineBuilder().text(std::string(103, '-')).build();
}

// Collects lines into pages. y_ is the height already used on the current page.
class Pages {
public:
    void add(PageLine line)
    {
        // The height, which depends on the line's point size, is added as the line is stored. y()
        // therefore gives the start of the next line.
        y_ += lineHeightTwips(line.pointSize);
        current_.lines.push_back(std::move(line));
    }
    // Vertical position where the next line starts, from the top of the page.
    int y() const { return y_; }
    void newPage()
    {
        // The finished page moves into pages_, and the current page and its height start again
        // from empty.
        pages_.push_back(std::move(current_));
        current_ = Page{};
        y_ = 0;
    }
    std::vector<Page> finish()
    {
        // The current page is pushed even when it is empty, so a document has at least one page.
        // pages_ is moved out, so finish is meant to be called once.
        pages_.push_back(std::move(current_));
        return std::move(pages_);
    }

private:
    std::vector<Page> pages_;
    Page current_;
    int y_ = 0;
};

} // namespace

PageDocument classificationPage(const ClassificationForm& form, const RaceSource& source, char decimalSign)
{
    const RaceHeader& h = form.header;
    const std::string& code = h.codigo;
    PageDocument doc;
    // The title uses the race code as held in the header, not trimmed.
    doc.title = "Clasificacion " + code;
    Pages pages;

    // First page: title, race name and the header block.
    pages.add(emptyLine());
    pages.add(emptyLine());
    pages.add(LineBuilder().text(trimBlanks(form.title)).centred().build());
    pages.add(ruleLine());
    pages.add(emptyLine());
    pages.add(LineBuilder(10, true).text(form.raceName).centred().build());
    pages.add(emptyLine());
    pages.add(emptyLine());
    pages.add(LineBuilder().blanks(2).text("              Fecha: ").text(formatAt(h.fecha, "@@@@@@@@"))
                  .column(70).text("   Codigo: ").text(code).build());
    pages.add(LineBuilder().blanks(2).text("          Modalidad: ").text(formatAt(h.modalidad, "@@@@@@@@@@@@"))
                  .column(70).text("H. Suelta: ").text(h.suelta).build());
    // The nearest-loft distance is printed only when its box text is not empty.
    pages.add(LineBuilder().blanks(2).text("Palomar mas Cercano: ")
                  .text(h.cercano.empty() ? std::string() : wholeNumber(h.nearest, "#######0"))
                  .column(70).text(" Ordenada: ").text(formatAt(h.ordenada, "@@@@@@@@@@")).build());
    pages.add(LineBuilder().blanks(2).text(" Club Participantes: ").text(wholeNumber(h.clubsValue, "##0"))
                  .column(70).text("   Abcisa: ").text(formatAt(h.abcisa, "@@@@@@@@@@")).build());
    // Percentage and prize count start at column 40, and the grid reference zone at column 70.
    pages.add(LineBuilder().blanks(2).text(" Palomas Encestadas: ").text(wholeNumber(h.wpalomas, "####0"))
                  .column(40).text(h.porcentaje).text(" % = ").text(h.premios)
                  .column(70).text("     Huso: ").text(h.huso).build());
    pages.add(LineBuilder().blanks(2).text("  Soc.Participantes: ").text(wholeNumber(h.sociosValue, "####0")).build());
    pages.add(emptyLine());
    pages.add(ruleLine());

    // Every result row of the race, clocked or not, fastest first.
    std::vector<const ColdetaRow*> rows;
    // Rows are matched on the exact code text of the header. A row whose code differs only in
    // surrounding blanks is left out here.
    for (const auto& r : source.rows)
        if (r.codigo.text() == code)
            rows.push_back(&r);
    // A row with a speed goes before one without a speed, and two speeds order from highest to
    // lowest. Rows without speed compare equal, and stable_sort keeps them in source order. For
    // example, speeds 1200, none, 1350 give 1350, 1200, none.
    std::stable_sort(rows.begin(), rows.end(), [](const ColdetaRow* a, const ColdetaRow* b) {
        auto va = a->velocidad.number();
        auto vb = b->velocidad.number();
        if (!vb)
            return va.has_value();
        return va && *va > *vb;
    });
    // The race type comes from the fastest row after sorting.
    const std::string raceType = rows.empty() ? std::string() : rows.front()->nasofe.text();
    const Layout layout = layoutOf(raceType);
    const char* heading = layout == Layout::Designation ? kDesignationHeading
                          : layout == Layout::TwoMarks  ? kTwoMarkHeading
                                                        : nullptr;
    if (heading)
        pages.add(LineBuilder(10, true).text(heading).build());
    pages.add(ruleLine());

    // A missing race row or a non-numeric copalomas counts as 0 pigeons.
    const double copalomas = source.race ? source.race->copalomas.number().value_or(0) : 0;
    // The quota is 20% of the pigeons basketed: 137 pigeons give 27.4, which roundHalfEven rounds.
    // Because the limit is checked after a row is added, a quota of 0 still prints the first row.
    const double quota = roundHalfEven(copalomas * 20 / 100);
    // The pigeon count used in the coefficient is capped at 500.
    const double n = copalomas <= 500 ? copalomas : 500;
    const MemberIndex members(source.socios);
    const ClubIndex clubs(source.clubs);
    // Only types A and N print the designation mark. Type F uses the same layout but leaves a
    // blank there.
    const bool designationMark = raceType == "A" || raceType == "N";

    int pageNumber = 1;
    int position = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ColdetaRow& r = *rows[i];
        ++position;
        std::string country = fixedWidth(trimBlanks(r.pais.text()), 3);
        std::string ring = fixedWidth(r.anilla.text(), 10);

        std::string name, clubName;
        // A row whose member is not found prints a blank name and a blank club.
        if (const SocioRow* member = members.find(r.socio.text())) {
            // Here the flag is compared as stored: only "Si" picks the second name.
            std::string notanden = member->snotanden.text();
            // The name is notanden in upper case when standen is exactly "Si" and notanden is not
            // empty. Otherwise it is snombre in upper case.
            name = member->standen.text() == "Si" && !notanden.empty() ? upperText(notanden)
                                                                        : upperText(member->snombre.text());
            if (const ClubRow* club = clubs.find(member->sclub.text()))
                clubName = upperText(club->cnombrea.text());
        }
        name = fixedWidth(name, 25);
        clubName = fixedWidth(clubName, 11);

        auto metres = r.distancia.number();
        std::optional<double> distance;
        // The distance is cut to whole metres before it is both printed and used in the
        // coefficient.
        if (metres)
            distance = std::trunc(*metres);
        std::string distanceText = distance ? plainNumber(*distance) : std::string();
        auto speed = r.velocidad.number();
        std::string speedText = formatAt(speed ? formatNumber(*speed, "0.0000", decimalSign) : std::string(),
                                         "@@@@@@@@@@");
        double coef = 0;
        // For example, position 3, n = 500 and 120000.9 metres (cut to 120000) give 3000 / (500 ×
        // 120000 / 1000) = 3000 / 60000 = 0.05. A zero n, or a missing or zero distance, leaves
        // the coefficient at 0.
        if (n > 0 && distance && *distance > 0)
            coef = (position * 1000.0) / (n * *distance / 1000);
        std::string coefText = formatNumber(coef, "0.0000", decimalSign);
        std::string positionText = formatAt(std::to_string(position), "@@@");

        // This is the height where the row starts, taken before the row is added. A row that
        // starts at or below kPageFullTwips is still printed on this page, and the break comes
        // after it.
        const int noted = pages.y();
        if (layout == Layout::Designation) {
            pages.add(LineBuilder().blanks(2).text(positionText).blanks(2).text(country).text(ring).blanks(2)
                          .text(designationMark ? firstChar(r.desid) : " ").blanks(5).text(name).blanks(3)
                          .text(clubName).blanks(2).text(distanceText).blanks(2).text(speedText).blanks(2)
                          .text(coefText).build());
        } else if (layout == Layout::TwoMarks) {
            pages.add(LineBuilder().blanks(2).text(positionText).blanks(2).text(country).text(ring).blanks(2)
                          .text(firstChar(r.macom)).blanks(2).text(firstChar(r.itali)).blanks(2).text(name)
                          .blanks(4).text(clubName).blanks(2).text(distanceText).blanks(2).text(speedText)
                          .blanks(2).text(coefText).build());
        }

        // The end test comes before the page test, so no page with only a header follows the last
        // printed row.
        if (i + 1 >= rows.size() || position >= quota)
            break;
        if (noted >= kPageFullTwips) {
            pages.newPage();
            ++pageNumber;
            pages.add(emptyLine());
            pages.add(emptyLine());
            // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            // The continuation header shows the code, the race name fitted to 25, the date fitted
            // to 10, and the page number.
            pages.add(LineBuilder().blanks(5).text(code).blanks(6).text(fixedWidth(form.raceName, 25))
                          .text(fixedWidth(h.fecha, 10)).blanks(35).text("Pag : ")
                          .text(" " + std::to_string(pageNumber)).build());
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            pages.add(emptyLine());
            pages.add(emptyLine());
            if (heading)
                pages.add(LineBuilder(10, true).text(heading).build());
            pages.add(ruleLine());
            pages.add(emptyLine());
        }
    }
    // The last page is kept here with whatever lines it holds.
    doc.pages = pages.finish();
    return doc;
}

} // namespace pendolia

/*
 * Loads one race's classification from rows already read. buildClassification checks the race row
 * and its pigeon count, then calls showRaceHeader for the header texts. It then calls
 * showClassificationList, which reads the header's pigeon count and race type. The list takes the
 * race's clocked results, sorts them by speed, stops at the prize quota and gives each row a
 * coefficient from its position. Member and club names come through MemberIndex and ClubIndex,
 * which map trimmed keys to the first row in key order. Every text is produced with the decimal
 * sign passed in.
 */
#include "classification/classification.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia {

namespace {

const char* const kZeroPigeons = " El Numero de Palomas enviadas es 0";

std::string numberText(double value, char decimalSign)
{
    return localiseDecimal(plainNumber(value), decimalSign);
}

std::string formatted(const std::optional<double>& value, const char* pattern, char decimalSign)
{
    return value ? formatNumber(*value, pattern, decimalSign) : std::string();
}

bool startsWithOneOf(const std::string& text, const char* letters)
{
    // True when the first byte is one of the letters; empty text is false. This checks only one
    // byte, so a race type code starting with "N" matches "NA".
    return !text.empty() && std::string_view(letters).find(text.front()) != std::string_view::npos;
}

// The code point at `index` (from 0) of a UTF-8 text, as its bytes; empty past the end.
std::string codePointAt(const std::string& text, std::size_t index)
{
    // Continuation bytes (10xxxxxx) are skipped, so seen counts lead bytes only. In "12:05:33",
    // index 2 is ":".
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (seen++ == index) {
            std::size_t end = i + 1;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                ++end;
            return text.substr(i, end - i);
        }
    }
    return {};
}

std::string memberName(const SocioRow* member)
{
    if (!member)
        return {};
    std::string notanden = member->snotanden.text();
    // A member whose standen reads "SI" in any case, and who has a non-empty snotanden, is shown
    // by that text upper-cased. Otherwise snombre is used. A member not found gives an empty name.
    if (upperText(member->standen.text()) == "SI" && !notanden.empty())
        return upperText(notanden);
    return upperText(member->snombre.text());
}

} // namespace

std::string shownText(const Value& value, char decimalSign)
{
    if (value.isNull())
        return {};
    if (value.isNumber())
        return numberText(*value.number(), decimalSign);
    if (value.isDate()) {
        DateTime d = *value.date();
        // A time of day alone is kept by Jet on the day 0 (30/12/1899).
        if (d.year == 1899 && d.month == 12 && d.day == 30 && d.hasTime()) {
            char buf[16];
            // Each field is printed with two digits, so 9:05:03 becomes "09:05:03".
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour, d.minute, d.second);
            return buf;
        }
        return shortDate(d);
    }
    return value.text();
}

MemberIndex::MemberIndex(const std::vector<SocioRow>& socios)
{
    // The members are searched in licence order; the first of equal trimmed licences wins.
    std::vector<const SocioRow*> sorted;
    for (const auto& s : socios)
        if (!s.slicencia.isNull())
            sorted.push_back(&s);
    // The stable sort keeps file order among equal licences. emplace below never replaces a key
    // already present, so the first row in that order stays.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SocioRow* a, const SocioRow* b) {
        return a->slicencia.text() < b->slicencia.text();
    });
    for (const SocioRow* s : sorted)
        byLicence_.emplace(trimBlanks(s->slicencia.text()), s);
}

const SocioRow* MemberIndex::find(const std::string& licence) const
{
    auto it = byLicence_.find(trimBlanks(licence));
    return it == byLicence_.end() ? nullptr : it->second;
}

ClubIndex::ClubIndex(const std::vector<ClubRow>& clubs)
{
    // Rows with a Null code are left out, so they can never be found.
    std::vector<const ClubRow*> sorted;
    for (const auto& c : clubs)
        if (!c.ccodigo.isNull())
            sorted.push_back(&c);
    std::stable_sort(sorted.begin(), sorted.end(), [](const ClubRow* a, const ClubRow* b) {
        return a->ccodigo.text() < b->ccodigo.text();
    });
    for (const ClubRow* c : sorted)
        byCode_.emplace(trimBlanks(c->ccodigo.text()), c);
}

const ClubRow* ClubIndex::find(const std::string& code) const
{
    auto it = byCode_.find(trimBlanks(code));
    return it == byCode_.end() ? nullptr : it->second;
}

std::string distanceClass(double averageMetres)
{
    // The average is rounded before comparing. For example, 299999.6 becomes 300000 and gives
    // "Medio Fondo ". Below 200000 the name is empty and the result is 12 blanks.
    const double average = roundHalfEven(averageMetres);
    const char* name = "";
    if (average >= 700000)
        name = "Gran Fondo  ";
    else if (average >= 500000)
        name = "Fondo";
    else if (average >= 300000)
        name = "Medio Fondo ";
    else if (average >= 200000)
        name = "Velocidad";
    return fixedWidth(name, 12);
}

std::optional<std::string> raceTypeName(const std::string& conasofe)
{
    static const std::pair<const char*, const char*> names[] = {
        {"N", "Nacional"}, {"S", "Social"}, {"F", "Federativo"}, {"R", "Rayon"},
        {"A", "Regional"}, {"P", "Pichon"}, {"E", "Exposicion"},
    };
    // Only an exact match counts, so "s" or "S " give nullopt.
    for (const auto& [code, name] : names)
        if (conasofe == code)
            return std::string(name);
    return std::nullopt;
}

std::string ageClassName(const std::string& coadujov)
{
    // Every code other than "A", including an empty one, gives "Jovenes".
    return coadujov == "A" ? "Adultas" : "Jovenes";
}

int listLength(double wpalomas)
{
    // For example, 37 pigeons give 7.4, rounded to 7 rows. 2 pigeons give 0.4, which rounds to 0
    // and is raised to 1. The negated test also sends NaN to 1, and a huge quota is clamped to
    // INT_MAX before the cast.
    double quota = roundHalfEven(wpalomas * 20 / 100);
    if (!(quota >= 1))
        return 1;
    return quota >= INT_MAX ? INT_MAX : static_cast<int>(quota);
}

double classificationCoefficient(int position, double wpalomas, double rowDistance)
{
    // For example, position 3 with 800 pigeons (capped to 500) at 250000 m gives 3000 / (500 x
    // 250) = 0.024.
    const double n = wpalomas <= 500 ? wpalomas : 500;
    if (n > 0 && rowDistance > 0)
        return (position * 1000.0) / (n * rowDistance / 1000);
    return 0;
}

std::string clockingTime(const std::string& comprobacion)
{
    // A ':' as the third code point means the time already has its colons, so it is kept as 8
    // characters. Otherwise the pattern inserts them.
    if (codePointAt(comprobacion, 2) == ":")
        return formatAt(comprobacion, "@@@@@@@@");
    return formatAt(comprobacion, "@@:@@:@@");
}

RaceHeader showRaceHeader(const std::string& code, const ConcursoRow& race,
                          const std::vector<ColdetaRow>& rows, bool hasLoadRows, char decimalSign)
{
    RaceHeader h;
    // Without exact-code rows the header stays unfilled, and tipo and edad keep their design
    // captions.
    if (!hasLoadRows)
        return h;

    // The distances are summed in member order, as the race rows are read for it.
    const std::string trimmedCode = trimBlanks(code);
    std::vector<const ColdetaRow*> raceRows;
    for (const auto& r : rows)
        if (trimBlanks(r.codigo.text()) == trimmedCode)
            raceRows.push_back(&r);
    std::stable_sort(raceRows.begin(), raceRows.end(), [](const ColdetaRow* a, const ColdetaRow* b) {
        return a->socio.text() < b->socio.text();
    });
    int count = 0;
    double total = 0;
    double nearest = 0;
    for (const ColdetaRow* r : raceRows) {
        // A result without a distance has nothing to add; it does not lower the average either.
        auto d = r->distancia.number();
        if (!d)
            continue;
        ++count;
        total += *d;
        // nearest is the smallest positive distance. Zero and negative distances are ignored, and
        // it stays 0 when none is positive.
        if (*d > 0 && (*d < nearest || nearest == 0))
            nearest = *d;
    }
    // With no readable distance the class box gets 12 blanks.
    h.modalidad = count > 0 ? distanceClass(total / count) : std::string(12, ' ');

    // Each value on its own: a missing or unreadable field leaves only its own box empty.
    h.fecha = shownText(race.cofecha, decimalSign);
    h.wpalomas = race.copalomas.number();
    h.palomas = h.wpalomas ? numberText(*h.wpalomas, decimalSign) : std::string();
    h.porcentaje = "20";
    if (h.wpalomas) {
        // wpalcl keeps the unrounded quota, while premios shows it rounded half to even. For
        // example, 37 pigeons give 7.4, shown as "7".
        h.wpalcl = *h.wpalomas * 20 / 100;
        h.premios = numberText(roundHalfEven(*h.wpalcl), decimalSign);
    }
    h.codigo = code;
    if (auto v = race.coclubreales.number()) {
        try {
            // When toInt16 throws NumberOverflow, clubs and clubsValue both stay empty. The socios
            // box below is handled the same way with toInt32.
            h.clubsValue = toInt16(*v);
            h.clubs = std::to_string(static_cast<int>(*h.clubsValue));
        } catch (const NumberOverflow&) {
        }
    }
    if (auto v = race.consocios.number()) {
        try {
            h.sociosValue = toInt32(*v);
            h.socios = std::to_string(static_cast<long>(*h.sociosValue));
        } catch (const NumberOverflow&) {
        }
    }
    h.suelta = shownText(race.cosuelta, decimalSign);
    h.ordenada = formatted(race.coordenada.number(), "0.00", decimalSign);
    h.abcisa = formatted(race.coabcisa.number(), "0.00", decimalSign);
    h.huso = shownText(race.cohuso, decimalSign);
    h.wnasofe = race.conasofe.text();
    h.wadujov = race.coadujov.text();
    // An unknown type code leaves tipo as "Label16".
    if (auto name = raceTypeName(h.wnasofe))
        h.tipo = *name;
    h.edad = ageClassName(h.wadujov);
    h.nearest = nearest;
    h.cercano = numberText(nearest, decimalSign);
    h.filled = true;
    return h;
}

std::vector<ClassificationRow> showClassificationList(const std::string& code, const RaceHeader& header,
                                                      const std::vector<ColdetaRow>& rows,
                                                      const std::vector<SocioRow>& socios,
                                                      const std::vector<ClubRow>& clubs, char decimalSign)
{
    const std::string trimmedCode = trimBlanks(code);
    std::vector<const ColdetaRow*> clocked;
    // Only rows of this race with a non-Null, non-empty clocking time take part in the list.
    for (const auto& r : rows)
        if (trimBlanks(r.codigo.text()) == trimmedCode && !r.comprobacion.isNull() &&
            !r.comprobacion.text().empty())
            clocked.push_back(&r);
    if (clocked.empty())
        return {};
    // Fastest first; a result without a speed goes last; ties keep the stored order.
    std::stable_sort(clocked.begin(), clocked.end(), [](const ColdetaRow* a, const ColdetaRow* b) {
        auto va = a->velocidad.number();
        auto vb = b->velocidad.number();
        // When b has no speed, a goes first only if it has one. Otherwise a goes first only with a
        // strictly greater speed, so a row without a speed never passes one with a speed.
        if (!vb)
            return va.has_value();
        return va && *va > *vb;
    });

    const double wpalomas = header.wpalomas.value_or(0);
    // A missing pigeon count is read as 0, which still lists one row. buildClassification stops
    // before this when the count is missing or zero.
    const int length = listLength(wpalomas);
    const MemberIndex members(socios);
    const ClubIndex clubIndex(clubs);
    // Race types starting with N or A fill the n column; types starting with S or P fill s1 and
    // s2.
    const bool designation = startsWithOneOf(header.wnasofe, "NA");
    const bool twoMarks = startsWithOneOf(header.wnasofe, "SP");

    std::vector<ClassificationRow> list;
    for (const ColdetaRow* r : clocked) {
        if (static_cast<int>(list.size()) >= length)
            break;
        ClassificationRow row;
        // Positions run from 1 in the sorted order, and the coefficient below grows with the
        // position.
        row.position = static_cast<int>(list.size()) + 1;
        auto distance = r->distancia.number();
        if (distance)
            row.rowDistance = roundHalfEven(*distance);
        row.numero = std::to_string(row.position);
        row.pais = trimBlanks(r->pais.text());
        row.anilla = r->anilla.text();
        // A Null mark is shown as an empty one.
        if (designation)
            row.n = formatAt(r->desid.text(), "@");
        if (twoMarks) {
            row.s1 = formatAt(r->macom.text(), "@");
            row.s2 = formatAt(r->itali.text(), "@");
        }
        row.socio = memberName(members.find(r->socio.text()));
        if (const ClubRow* club = clubIndex.find(r->club.text()))
            row.club = trimBlanks(club->cnombrea.text());
        // The clocking time goes through shownText first, so a time stored on day 0 arrives as
        // HH:MM:SS and is kept as it is.
        row.hora = clockingTime(shownText(r->comprobacion, decimalSign));
        row.dia = formatted(r->dia.number(), "0", decimalSign);
        row.distancia = formatted(distance, "0", decimalSign);
        row.velocidad = formatted(r->velocidad.number(), "0.0000", decimalSign);
        double coef = classificationCoefficient(row.position, wpalomas, row.rowDistance.value_or(0));
        row.coef = formatNumber(coef, "0.0000", decimalSign);
        list.push_back(std::move(row));
    }
    return list;
}

ClassificationForm buildClassification(const std::string& code, const RaceSource& source,
                                       const std::string& federacion, char decimalSign)
{
    ClassificationForm form;
    form.title = trimBlanks(federacion);
    if (!source.race)
        return form;
    const ConcursoRow& race = *source.race;
    form.raceName = upperText(trimBlanks(race.conombre.text()));

    // This compares codigo with code untrimmed. A blank difference that the trimmed reading of the
    // rows allows still leaves the outputs disabled and the header empty.
    bool hasLoadRows = std::any_of(source.rows.begin(), source.rows.end(),
                                   [&](const ColdetaRow& r) { return r.codigo.text() == code; });
    form.outputsEnabled = hasLoadRows;

    // A pigeon count that cannot be read is no count at all: the race is treated as one with 0.
    auto palomas = race.copalomas.number();
    if (!palomas || *palomas == 0) {
        // The form returns with the message, an empty header and no rows.
        form.message = kZeroPigeons;
        form.outputsEnabled = false;
        return form;
    }
    // The header is built first because the list reads its pigeon count and race type code.
    form.header = showRaceHeader(code, race, source.rows, hasLoadRows, decimalSign);
    form.rows = showClassificationList(code, form.header, source.rows, source.socios, source.clubs,
                                       decimalSign);
    return form;
}

} // namespace pendolia

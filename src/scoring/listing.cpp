#include "scoring/listing.hpp"

#include <algorithm>

#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia::scoring {

OwnerIndex::OwnerIndex(std::vector<SocioRow> members) : members_(std::move(members))
{
    // A licence held by several members names the first of them "order by snombre" would give:
    // a Null name before any other, then by code point, ties in table order. Only those
    // members are compared; the table is not sorted.
    auto before = [](const SocioRow& a, const SocioRow& b) {
        if (a.snombre.isNull() || b.snombre.isNull())
            return a.snombre.isNull() && !b.snombre.isNull();
        return a.snombre.text() < b.snombre.text();
    };
    byLicence_.reserve(members_.size());
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].slicencia.isNull())
            continue; // trim(Null) matches nothing
        const auto [it, added] = byLicence_.emplace(trimBlanks(members_[i].slicencia.text()), i);
        if (!added && before(members_[i], members_[it->second]))
            it->second = i;
    }
}

const SocioRow* OwnerIndex::find(std::string_view licence) const
{
    auto it = byLicence_.find(trimBlanks(licence));
    return it == byLicence_.end() ? nullptr : &members_[it->second];
}

const std::vector<std::string>& sociosRankingFields(bool withClub)
{
    static const std::vector<std::string> withClubFields{"slicencia", "snombre", "sclub"};
    static const std::vector<std::string> plain{"slicencia", "snombre"};
    return withClub ? withClubFields : plain;
}

namespace {

// The numbers of a list with the decimal sign looked up once for the whole list (the lookup
// reads the environment).
std::string numberWith(double value, char sign)
{
    return localiseDecimal(plainNumber(value), sign);
}

std::string numberWith(const std::optional<double>& value, char sign)
{
    return value ? numberWith(*value, sign) : std::string();
}

std::string coefWith(double value, char sign)
{
    return formatNumber(value, "0.0000", sign);
}

void fillRankingRow(RankingRow& r, const TotalsRow& t, long long position, const OwnerIndex& members, KmShown km,
                    char sign);

} // namespace

std::string shownNumber(double value)
{
    return numberWith(value, decimalSign());
}

std::string shownNumber(const std::optional<double>& value)
{
    return numberWith(value, decimalSign());
}

std::string shownCoef(double value)
{
    return coefWith(value, decimalSign());
}

// GCC 12 reports a false -Wrestrict inside std::string copies inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::vector<RankingRow> rankingRows(const std::vector<TotalsRow>& totals, const OwnerIndex& members,
                                    BetterCoef better, KmShown km)
{
    // Sorted by the two numbers held beside each row's place, not by the rows themselves: the
    // sort then reads one small array in order instead of jumping about the totals.
    struct Key {
        double races;
        double coef;
        std::size_t row;
    };
    std::vector<Key> order;
    order.reserve(totals.size());
    for (std::size_t i = 0; i < totals.size(); ++i)
        order.push_back({totals[i].concurso, totals[i].coef, i});
    std::stable_sort(order.begin(), order.end(), [better](const Key& x, const Key& y) {
        if (x.races != y.races)
            return x.races > y.races;
        return compareCoef(x.coef, y.coef, better) < 0;
    });
    std::vector<RankingRow> out;
    out.reserve(order.size());
    long long n = 0;
    const char sign = decimalSign();
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The totals are read in ranking order, that is, from all over: the rows a few places on
        // are asked for ahead.
        constexpr std::size_t kAhead = 8;
        if (i + kAhead < order.size()) {
            const auto* ahead = reinterpret_cast<const char*>(&totals[order[i + kAhead].row]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(TotalsRow) - 1);
        }
        fillRankingRow(out.emplace_back(), totals[order[i].row], ++n, members, km, sign);
    }
    return out;
}

RankingRow rankingRow(const TotalsRow& t, long long position, const OwnerIndex& members, KmShown km)
{
    RankingRow r;
    fillRankingRow(r, t, position, members, km, decimalSign());
    return r;
}

namespace {

// Fills an empty row in place (a national ranking has a hundred thousand of them).
void fillRankingRow(RankingRow& r, const TotalsRow& t, long long position, const OwnerIndex& members, KmShown km,
                    char sign)
{
    r.orden = std::to_string(position);
    r.anilla = t.anilla;
    r.licencia = t.licencia;
    if (const SocioRow* m = members.find(t.licencia)) {
        r.socio = m->snombre.text();
        r.club = m->sclub.text();
    } else {
        r.socio.assign(1, ' '); // a member not found shows one blank
    }
    // Grupo C showed a 16-bit whole number and failed above 32767; the whole number is shown.
    r.km = km == KmShown::Whole ? numberWith(roundHalfEven(t.distancia), sign) : numberWith(t.distancia, sign);
    r.conc = numberWith(t.concurso, sign);
    r.coef = coefWith(t.coef, sign);
}

} // namespace
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void noteRankingPositions(FateCollector& fates, const std::vector<RankingRow>& ranking)
{
    for (std::size_t i = 0; i < ranking.size(); ++i)
        if (PigeonVerdict* v = fates.verdictOf(ranking[i].anilla))
            v->orden = static_cast<int>(i + 1);
}

std::vector<HistoryRow> historyRows(const std::vector<ScoringRow>& rows, std::string_view ring,
                                    HistoryOrder order)
{
    // trim(anilla) = ring + " ": the comparison disregards trailing blanks.
    std::string wanted(ring);
    while (!wanted.empty() && wanted.back() == ' ')
        wanted.pop_back();
    std::vector<std::size_t> idx;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (trimBlanks(rows[i].anilla) == wanted)
            idx.push_back(i);
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
        if (int c = compareFecha(rows[a].fecha, rows[b].fecha))
            return c < 0;
        if (order == HistoryOrder::DateOnly)
            return false;
        return compareCoef(rows[a].coef, rows[b].coef,
                           order == HistoryOrder::DateThenHigherCoef ? BetterCoef::Higher : BetterCoef::Lower) < 0;
    });
    std::vector<HistoryRow> out;
    out.reserve(idx.size());
    const char sign = decimalSign();
    for (std::size_t i : idx) {
        const ScoringRow& s = rows[i];
        HistoryRow h;
        h.codigo = trimBlanks(s.codigo);
        h.concurso = trimBlanks(s.cnombre);
        h.fecha = s.fecha ? formatDate(*s.fecha, "dd/mm/yy") : std::string();
        h.palomas = numberWith(s.paloma, sign);
        h.socios = numberWith(s.socio, sign);
        h.puesto = numberWith(s.puesto, sign);
        h.dist = numberWith(s.distancia, sign);
        h.coef = coefWith(s.coef, sign);
        h.q = s.quitado;
        out.push_back(std::move(h));
    }
    return out;
}

} // namespace pendolia::scoring

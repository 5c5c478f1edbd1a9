#include "scoring/scoring_engine.hpp"

#include "common/at_once.hpp"
#include "common/key_order.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "common/progress.hpp"
#include "common/ring.hpp"

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>

namespace pendolia::scoring {

namespace {

std::optional<std::string> textOrNull(Value&& v)
{
    if (v.isNull())
        return std::nullopt;
    return std::move(v).text();
}

} // namespace

const std::vector<std::string>& concursoScoringFields()
{
    static const std::vector<std::string> fields{"cocodigo", "conombre", "cofecha", "copalomas", "consocios"};
    return fields;
}

const std::vector<std::string>& coldetaScoringFields()
{
    static const std::vector<std::string> fields{"codigo", "anilla", "socio", "distancia", "provi", "veinte"};
    return fields;
}

namespace {

// Rank of each text among the distinct texts, by code point: a hash pass and one sort of the
// distinct texts (orderOfKeys), so rows are never sorted by string comparisons themselves.
std::vector<std::uint32_t> textRanks(const std::vector<std::string_view>& texts, std::uint32_t& distinctCount)
{
    // Open addressing over a power-of-two table at most half full: ids of the distinct texts.
    std::size_t slots = 16;
    while (slots < texts.size() * 2)
        slots *= 2;
    constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> table(slots, kEmpty);
    const std::hash<std::string_view> hash;
    std::vector<std::string_view> distinct;
    std::vector<std::uint32_t> key(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::size_t slot = hash(texts[i]) & (slots - 1);
        while (table[slot] != kEmpty && distinct[table[slot]] != texts[i])
            slot = (slot + 1) & (slots - 1);
        if (table[slot] == kEmpty) {
            table[slot] = static_cast<std::uint32_t>(distinct.size());
            distinct.push_back(texts[i]);
        }
        key[i] = table[slot];
    }
    std::vector<std::uint32_t>().swap(table);
    const std::vector<std::uint32_t> byText = orderOfKeys(distinct);
    std::vector<std::uint32_t> rank(distinct.size());
    for (std::uint32_t r = 0; r < byText.size(); ++r)
        rank[byText[r]] = r;
    for (auto& k : key)
        k = rank[k];
    distinctCount = static_cast<std::uint32_t>(distinct.size());
    return key;
}

// A stretch of texts in order, as ranksOfOrderedRuns finds them.
struct OrderedRun {
    std::size_t from = 0, to = 0;         // its texts [from, to)
    // Its distinct texts, in order: copies, side by side, which the merge below reads one after
    // the other (the texts themselves lie far apart, one in each row of a table).
    std::vector<std::string> texts;
    std::vector<std::uint32_t> rank;     // the rank of each of them among all
};

// The runs of texts [from, to), each text's place among its run's distinct texts in `key`;
// nothing once they make more than `maxRuns`.
template <class TextAt>
std::optional<std::vector<OrderedRun>> runsOf(const TextAt& textAt, std::size_t from, std::size_t to,
                                              std::vector<std::uint32_t>& key, std::size_t maxRuns)
{
    std::vector<OrderedRun> runs;
    std::string_view previous;
    for (std::size_t i = from; i < to; ++i) {
        const std::string_view text = textAt(i);
        const int order = i == from ? -1 : text.compare(previous);
        if (order < 0) {
            if (runs.size() == maxRuns)
                return std::nullopt;
            if (!runs.empty())
                runs.back().to = i;
            runs.push_back({i, to, {std::string(text)}, {}});
        } else if (order > 0) {
            runs.back().texts.emplace_back(text);
        }
        key[i] = static_cast<std::uint32_t>(runs.back().texts.size() - 1);
        previous = text;
    }
    return runs;
}

// The same ranks as textRanks for texts that come as a few runs, each in order (a scoring
// table: every scan writes its pigeons in ring order): the distinct texts of the runs are merged
// rather than hashed and sorted. Nothing when the texts make more than `maxRuns` runs. A big
// table is looked through in two halves side by side; a run the cut splits is joined again.
template <class TextAt>
std::optional<std::vector<std::uint32_t>> ranksOfOrderedRuns(std::size_t count, const TextAt& textAt,
                                                            std::uint32_t& distinctCount, std::size_t maxRuns = 8)
{
    constexpr std::size_t kTextsWorthTwoThreads = 65536;
    const std::size_t parts = count >= kTextsWorthTwoThreads ? 2 : 1;
    std::vector<std::uint32_t> key(count); // first: which of its run's distinct texts
    std::vector<std::optional<std::vector<OrderedRun>>> pieces(parts);
    eachAtOnce(parts, [&](std::size_t p) {
        pieces[p] = runsOf(textAt, count * p / parts, count * (p + 1) / parts, key, maxRuns);
    });
    std::vector<OrderedRun> runs;
    for (auto& piece : pieces) {
        if (!piece)
            return std::nullopt;
        for (auto& run : *piece) {
            // The first run of a later half goes on with the last run of the one before unless
            // its first text comes before that run's last.
            if (!runs.empty() && run.from == runs.back().to && run.texts.front() >= runs.back().texts.back()) {
                OrderedRun& last = runs.back();
                const std::size_t same = run.texts.front() == last.texts.back() ? 1 : 0;
                const auto shift = static_cast<std::uint32_t>(last.texts.size() - same);
                last.texts.insert(last.texts.end(),
                                  std::make_move_iterator(run.texts.begin() + static_cast<std::ptrdiff_t>(same)),
                                  std::make_move_iterator(run.texts.end()));
                for (std::size_t i = run.from; i < run.to; ++i)
                    key[i] += shift;
                last.to = run.to;
                continue;
            }
            if (runs.size() == maxRuns)
                return std::nullopt;
            runs.push_back(std::move(run));
        }
    }
    // Merged: the least text at the head of any run takes the next rank in every run that holds it.
    std::vector<std::size_t> at(runs.size(), 0);
    for (auto& run : runs)
        run.rank.resize(run.texts.size());
    std::uint32_t rank = 0;
    for (;; ++rank) {
        const std::string* least = nullptr;
        for (std::size_t r = 0; r < runs.size(); ++r)
            if (at[r] < runs[r].texts.size() && (!least || runs[r].texts[at[r]] < *least))
                least = &runs[r].texts[at[r]];
        if (!least)
            break;
        const std::string_view text = *least;
        for (std::size_t r = 0; r < runs.size(); ++r)
            if (at[r] < runs[r].texts.size() && runs[r].texts[at[r]] == text)
                runs[r].rank[at[r]++] = rank;
    }
    distinctCount = rank;
    for (const auto& run : runs)
        for (std::size_t i = run.from; i < run.to; ++i)
            key[i] = run.rank[key[i]];
    return key;
}

// Stable counting sort of the indices of `key` by their dense key (ties in index order), leaving
// out those `skip` marks and those whose key is outside [from, to).
std::vector<std::size_t> bucketOrder(const std::vector<std::uint32_t>& key, std::uint32_t keys,
                                     const std::vector<char>* skip = nullptr, std::uint32_t from = 0,
                                     std::uint32_t to = UINT32_MAX)
{
    to = std::min(to, keys);
    from = std::min(from, to);
    auto wanted = [&](std::size_t i) { return key[i] >= from && key[i] < to && (!skip || !(*skip)[i]); };
    std::vector<std::size_t> start(std::size_t(to - from) + 1, 0);
    for (std::size_t i = 0; i < key.size(); ++i)
        if (wanted(i))
            ++start[key[i] - from + 1];
    for (std::size_t r = 0; r < to - from; ++r)
        start[r + 1] += start[r];
    std::vector<std::size_t> order(start[to - from]);
    for (std::size_t i = 0; i < key.size(); ++i)
        if (wanted(i))
            order[start[key[i] - from]++] = i;
    return order;
}

// One key per prize row whose byte order is the rows' order: anilla's bytes (a zero byte written
// as 0 0xFF), ended by 0 0, then 0 for a Null codigo, else 1 and codigo's bytes.
KeyList prizeRowKeys(const std::vector<PrizeRow>& rows)
{
    KeyList keys;
    keys.ends.reserve(rows.size());
    keys.bytes.reserve(rows.empty() ? 0 : rows.size() * (rows.front().anilla.size() + 8));
    for (const PrizeRow& r : rows) {
        if (r.anilla.find('\0') == std::string::npos) {
            keys.bytes += r.anilla;
        } else {
            for (const char c : r.anilla) {
                keys.bytes += c;
                if (c == '\0')
                    keys.bytes += '\xFF';
            }
        }
        keys.bytes.append(2, '\0');
        if (r.codigo) {
            keys.bytes += '\1';
            keys.bytes += *r.codigo;
        } else {
            keys.bytes += '\0';
        }
        keys.end();
    }
    return keys;
}

} // namespace

void sortPrizeRows(std::vector<PrizeRow>& rows)
{
    std::vector<std::uint32_t> order = orderOfKeys(prizeRowKeys(rows));
    // The rows are put in their places where they lie, one cycle of the order after the other
    // (order[k] is the row that goes to place k): no second table of rows is made and filled.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue; // in its place, or placed already
        PrizeRow held = std::move(rows[start]);
        std::size_t at = start;
        for (;;) {
            const std::size_t from = order[at];
            order[at] = static_cast<std::uint32_t>(at);
            if (from == start) {
                rows[at] = std::move(held);
                break;
            }
            __builtin_prefetch(&rows[order[from]]);
            rows[at] = std::move(rows[from]);
            at = from;
        }
    }
}

SeasonData loadSeason(RaceDatabase& db, std::string_view ring)
{
    return std::move(loadSeasons({&db}, ring).front());
}

std::vector<SeasonData> loadSeasons(const std::vector<RaceDatabase*>& dbs, std::string_view ring)
{
    std::string stage;
    if (progressWanted()) {
        stage = "Leyendo ";
        for (std::size_t i = 0; i < dbs.size(); ++i)
            stage += (i == 0 ? "" : i + 1 == dbs.size() ? " y " : ", ") + dbs[i]->shownPath();
    }
    reportProgress(stage);
    std::vector<SeasonData> seasons(dbs.size());
    // The races of every season first; a season whose races cannot be read ends the reading
    // there, after the prize rows of the seasons before it, as one season after the other would.
    std::exception_ptr failure;
    std::size_t readable = 0;
    for (; readable < dbs.size(); ++readable) {
        seasons[readable].dbPath = dbs[readable]->shownPath();
        try {
            seasons[readable].races = dbs[readable]->concurso(concursoScoringFields());
        } catch (...) {
            failure = std::current_exception();
            break;
        }
    }
    const std::string wanted(ring);
    auto keep = [&](const ColdetaRow& r) {
        if (!r.veinte.isText("S"))
            return false;
        return wanted.empty() || (!r.anilla.isNull() && r.anilla.text() == wanted);
    };
    // `keep` looks at the prize-list mark (and the ring asked for) only: the other fields of the
    // many rows outside the prize lists are never converted.
    std::vector<std::string> keepOn{"veinte"};
    if (!wanted.empty())
        keepOn.emplace_back("anilla");
    // Progress: the rows looked at in every season, of the rows their tables hold.
    std::vector<std::uint64_t> looked(readable, 0), held(readable, 0);
    auto lookedAt = [&](std::size_t i, std::uint64_t rowsLooked, std::uint64_t rowsHeld) {
        looked[i] = rowsLooked;
        held[i] = std::max(rowsHeld, rowsLooked);
        // Counted once every season has told its size: the bar's end never moves.
        if (std::find(held.begin(), held.end(), 0) != held.end())
            return;
        reportProgress(stage, std::accumulate(looked.begin(), looked.end(), std::uint64_t{0}),
                       std::accumulate(held.begin(), held.end(), std::uint64_t{0}));
    };
    std::vector<RaceDatabase::ColdetaScan> scans;
    for (std::size_t i = 0; i < readable; ++i) {
        std::vector<PrizeRow>* rows = &seasons[i].prizeRows;
        scans.push_back({dbs[i], ColdetaFields::Scoring, coldetaScoringFields(), keep,
                         [rows](ColdetaRow&& r) {
                             PrizeRow p;
                             p.anilla = std::move(r.anilla).text();
                             p.codigo = textOrNull(std::move(r.codigo));
                             p.socio = std::move(r.socio).text();
                             p.distancia = r.distancia.number();
                             p.provi = r.provi.number();
                             rows->push_back(std::move(p));
                         },
                         keepOn, [&lookedAt, i](std::uint64_t l, std::uint64_t h) { lookedAt(i, l, h); },
                         // Room for every row of the table: the rows kept never move as they
                         // come (untouched room costs no memory). A damaged file may say more
                         // rows than memory can hold room for: then the room grows as usual.
                         [rows](std::uint64_t held) {
                             try {
                                 rows->reserve(held);
                             } catch (const std::exception&) {
                             }
                         },
                         // A season read is put in order at once, while the others are still read.
                         [rows] { sortPrizeRows(*rows); }});
    }
    RaceDatabase::scanColdetaTogether(scans);
    if (failure)
        std::rethrow_exception(failure);
    return seasons;
}

RaceIndex::RaceIndex(const std::vector<ConcursoRow>& races)
{
    races_.reserve(races.size());
    byCode_.reserve(races.size());
    for (const auto& r : races) {
        if (r.cocodigo.isNull())
            continue;
        RaceFacts f;
        f.codigo = r.cocodigo.text();
        if (byCode_.count(f.codigo))
            continue; // the first row of a code is the one a search finds
        f.fecha = r.cofecha.date();
        f.nombre = r.conombre.text();
        f.pigeons = r.copalomas.number();
        f.members = r.consocios.number();
        byCode_.emplace(f.codigo, races_.size());
        races_.push_back(std::move(f));
    }
}

const RaceFacts* RaceIndex::find(const std::string& code) const
{
    auto it = byCode_.find(code);
    return it == byCode_.end() ? nullptr : &races_[it->second];
}

double kmOfDistance(double metres)
{
    return roundHalfEven(metres / 1000);
}

double placeLimit(double pigeons, double percentage)
{
    return roundHalfEven(pigeons * percentage / 100);
}

double coefficientOf(CoefRule rule, double place, double limit, double pigeons)
{
    if (rule == CoefRule::FromLimit)
        return (limit - place + 1) * 100 / limit;
    if (rule == CoefRule::PerPigeonsUncapped)
        return place * 1000 / pigeons;
    return place * 1000 / (pigeons < 5000 ? pigeons : 5000);
}

double storedCoef(double coef)
{
    return roundedDecimals(coef, 4);
}

void scanSeason(const SeasonData& season, const RaceIndex& races, const ScanRules& rules,
                std::vector<ScoringRow>& out, FateCollector* fates)
{
    std::string seasonLicence;
    if (rules.licenceFromFirstRow && !season.prizeRows.empty())
        seasonLicence = trimBlanks(season.prizeRows.front().socio);

    // At most one row per prize row: room for them all is taken at once (untouched room costs no
    // memory), so that growing never moves the rows already written.
    out.reserve(out.size() + season.prizeRows.size());

    // The rows come by ring: a pigeon's results one after the other, mostly of one owner. Its
    // ring and licence are made once for them all (a fixed ring once for every row).
    const PrizeRow* previous = nullptr;
    std::string ring = rules.fixedRing ? trimBlanks(*rules.fixedRing) : std::string();
    std::string licence;
    for (const PrizeRow& p : season.prizeRows) {
        if (!rules.fixedRing && (!previous || p.anilla != previous->anilla))
            ring = normaliseRingBuilder(p.anilla);
        if (!rules.licenceFromFirstRow && (!previous || p.socio != previous->socio))
            licence = trimBlanks(p.socio);
        previous = &p;
        const bool follow = fates && fates->follows(ring);
        std::string code;
        if (p.codigo)
            code = rules.trimRaceCode ? trimBlanks(*p.codigo) : *p.codigo;

        ResultFate fate;
        if (follow) {
            fate.season = rules.season;
            fate.tier = rules.tier;
            fate.anilla = ring;
            fate.codigo = code;
            fate.place = p.provi;
            fate.distanceMetres = p.distancia;
            fate.percentage = rules.percentage;
            fate.pigeonThreshold = rules.pigeonThreshold;
            fate.memberThreshold = rules.memberThreshold;
            fate.rangeFrom = rules.rangeFrom;
            fate.rangeTo = rules.rangeTo;
        }
        auto reject = [&](Fate why) {
            if (follow) {
                fate.fate = why;
                fates->results.push_back(std::move(fate));
            }
        };

        // A result whose race is not in `concurso` is skipped (it never takes another race's values).
        const RaceFacts* race = p.codigo ? races.find(code) : nullptr;
        if (!race) {
            reject(Fate::RaceNotFound);
            continue;
        }
        if (follow) {
            fate.fecha = race->fecha;
            fate.cnombre = race->nombre;
            fate.pigeons = race->pigeons;
            fate.members = race->members;
        }
        // A Null count, place or distance never counts (and never reaches a division).
        const char* missing = !race->pigeons ? "copalomas"
                              : !race->members ? "consocios"
                              : !p.provi ? "provi"
                              : !p.distancia ? "distancia"
                                             : nullptr;
        if (missing) {
            if (follow)
                fate.missingField = missing;
            reject(Fate::MissingValue);
            continue;
        }
        const double pigeons = *race->pigeons;
        const double members = *race->members;
        const double place = *p.provi;
        const double km = kmOfDistance(*p.distancia);
        const double limit = placeLimit(pigeons, rules.percentage);
        if (follow) {
            fate.km = km;
            fate.limit = limit;
        }
        if (!(pigeons > rules.pigeonThreshold)) {
            reject(Fate::TooFewPigeons);
            continue;
        }
        if (!(members > rules.memberThreshold)) {
            reject(Fate::TooFewMembers);
            continue;
        }
        // A limit of 0 (no pigeons inside the percentage) admits no place, not even a zero or
        // negative one that would otherwise divide by it.
        if (!(place < limit) || !(limit > 0)) {
            reject(Fate::PlaceOutsideLimit);
            continue;
        }
        if ((rules.rangeFrom && !(km > *rules.rangeFrom)) || (rules.rangeTo && !(km < *rules.rangeTo))) {
            reject(Fate::DistanceOutsideRange);
            continue;
        }

        ScoringRow& row = out.emplace_back();
        row.anilla = ring;
        row.codigo = std::move(code);
        row.socio = members;
        row.licencia = rules.licenceFromFirstRow ? seasonLicence : licence;
        row.distancia = km;
        row.coef = storedCoef(coefficientOf(rules.coefficient, place, limit, pigeons));
        row.sexo = rules.sexo;
        row.paloma = pigeons;
        row.fecha = race->fecha;
        row.puesto = place;
        row.cnombre = race->nombre;
        row.tramo = rules.tier;
        row.temporada = rules.season;
        if (follow) {
            fate.coef = row.coef;
            fate.fate = Fate::Counted;
            fates->noteWritten(out.size() - 1, std::move(fate));
        }
    }
}

ScoringSet::ScoringSet(std::vector<ScoringRow> rows) : rows_(std::move(rows)), removed_(rows_.size(), 0)
{
    auto ringAt = [this](std::size_t i) { return std::string_view(rows_[i].anilla); };
    if (auto ranks = ranksOfOrderedRuns(rows_.size(), ringAt, rings_)) {
        ring_ = std::move(*ranks);
    } else {
        std::vector<std::string_view> rings(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            rings[i] = ringAt(i);
        ring_ = textRanks(rings, rings_);
    }
}

std::vector<std::size_t> ScoringSet::byRing(RingSpan span) const
{
    return bucketOrder(ring_, rings_, &removed_, span.from, span.to);
}

std::vector<RingSpan> ScoringSet::spans(std::size_t parts) const
{
    std::vector<std::size_t> perRing(rings_, 0);
    for (std::uint32_t r : ring_)
        ++perRing[r];
    std::vector<RingSpan> out;
    parts = std::max<std::size_t>(parts, 1);
    std::size_t seen = 0;
    std::uint32_t from = 0;
    for (std::uint32_t r = 0; r < rings_; ++r) {
        seen += perRing[r];
        // A span ends once it holds its share of the rows.
        if (out.size() + 1 < parts && seen * parts >= (out.size() + 1) * rows_.size()) {
            out.push_back({from, r + 1});
            from = r + 1;
        }
    }
    if (from < rings_ || out.empty())
        out.push_back({from, rings_});
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>> ScoringSet::pigeonRuns(const std::vector<std::size_t>& order) const
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= order.size(); ++i) {
        if (i == order.size() || ring_[order[i]] != ring_[order[start]]) {
            if (i > start)
                runs.emplace_back(start, i);
            start = i;
        }
    }
    return runs;
}

std::vector<ScoringRow> ScoringSet::takeRemaining()
{
    compactRows(rows_, removed_);
    removed_.assign(rows_.size(), 0);
    return std::move(rows_);
}

std::pair<std::vector<ScoringRow>, std::vector<char>> ScoringSet::takeAll()
{
    return {std::move(rows_), std::move(removed_)};
}

void compactRows(std::vector<ScoringRow>& rows, const std::vector<char>& deleted)
{
    // Compacted in place: no second copy of a national table.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!deleted[i]) {
            if (kept != i)
                rows[kept] = std::move(rows[i]);
            ++kept;
        }
    rows.resize(kept);
}

int compareFecha(const std::optional<DateTime>& a, const std::optional<DateTime>& b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0); // Null first
    if (*a < *b)
        return -1;
    return *b < *a ? 1 : 0;
}


void applySameDayRule(ScoringSet& set, BetterCoef better, SameDayDates dates, FateCollector* fates, RingSpan span)
{
    const auto& rows = set.rows();
    auto order = set.byPigeon(
        [&](const ScoringRow& a, const ScoringRow& b) {
            if (int c = compareFecha(a.fecha, b.fecha))
                return c < 0;
            return compareCoef(a.coef, b.coef, better) < 0;
        },
        span);
    auto groups = [&](std::size_t a, std::size_t b) {
        const ScoringRow& first = rows[a];
        const ScoringRow& row = rows[b];
        if (!set.samePigeon(a, b) || !first.fecha || !row.fecha || !(*first.fecha == *row.fecha))
            return false;
        return dates == SameDayDates::EqualValue || !row.fecha->hasTime();
    };
    std::size_t first = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        const ScoringRow& head = rows[order[first]];
        if (!groups(order[first], order[k])) {
            first = k;
            continue;
        }
        set.remove(order[k]);
        if (fates)
            if (ResultFate* f = fates->written(order[k])) {
                f->fate = Fate::SameDayBetter;
                f->betterCodigo = head.codigo;
                f->betterCoef = head.coef;
            }
    }
}

PigeonTotals totalsOf(const ScoringSet& set, const std::vector<std::size_t>& order,
                      std::pair<std::size_t, std::size_t> run)
{
    const auto& rows = set.rows();
    PigeonTotals t;
    t.anilla = rows[order[run.first]].anilla;
    t.licencia = rows[order[run.first]].licencia;
    for (std::size_t k = run.first; k < run.second; ++k) {
        const ScoringRow& r = rows[order[k]];
        if (r.quitado == "S")
            continue;
        t.races += 1;
        t.km += r.distancia.value_or(0);
        t.coef += r.coef;
    }
    return t;
}

TotalsRow totalsRow(const PigeonTotals& t)
{
    TotalsRow row;
    row.anilla = t.anilla;
    row.licencia = t.licencia;
    row.concurso = t.races;
    row.distancia = t.km;
    row.coef = storedCoef(t.coef);
    return row;
}

PigeonVerdict pigeonVerdict(const PigeonTotals& t, bool ranked)
{
    PigeonVerdict v;
    v.anilla = t.anilla;
    v.licencia = t.licencia;
    v.ranked = ranked;
    v.races = t.races;
    v.km = t.km;
    v.coef = storedCoef(t.coef);
    return v;
}

std::string joinedText(const std::optional<double>& field)
{
    return field ? plainNumber(*field) : std::string();
}

std::int32_t loadedInt32(const std::optional<double>& field)
{
    if (!field)
        return 0;
    const double v = roundHalfEven(*field);
    if (!(v >= -2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    if (v > 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

std::string wholeText(const std::optional<double>& field)
{
    return plainNumber(field ? roundHalfEven(*field) : 0.0);
}

void writeWorkTables(WorkStore& store, const WorkTables& tables)
{
    reportProgress(kWritingWorkTables);
    store.replace(tables.scoring, tables.totals);
}

} // namespace pendolia::scoring

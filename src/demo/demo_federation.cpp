/*
 * Generates a demonstration federation from one seed: 20 clubs, 400 members, their pigeons, and
 * two seasons of races with clocked results. From those results it derives the conditions record
 * and the Grupo C targets. makeDemoFederation draws every value from one Random in a fixed order:
 * clubs, members, pigeons, then each season's schedule and races. Adding or moving a draw
 * therefore changes everything drawn after it. Each season keeps its tables in the order concurso,
 * coldeta, socios, club, and grupoCKilometres reads them by that position. installDemoFederation
 * refuses to replace stored conditions unless forced, writes the season files, then stores the
 * conditions with the demo folder as both data paths.
 */
#include "demo/demo_federation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "common/number_text.hpp"
#include "demo/race_json.hpp"
#include "data/settings_store.hpp"

namespace pendolia {

namespace {

// splitmix64: a small generator whose output is fixed by its definition, so a seed gives the same
// federation on every platform (the standard distributions are not specified that tightly).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        // The state advances by a fixed step on each call, and the two multiply-xorshift rounds
        // only scramble the returned copy, so the output depends only on the seed and how many
        // calls came before.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, the width of a double's significand, and scales them by 2^-53, so
    // every result is exact and strictly below 1.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; } // [0, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // The result is the floor of uniform() * n, so for positive n it lies in [0, n); for example
    // uniform 0.73 with n 5 gives 3.
    int below(int n) { return static_cast<int>(uniform() * n); }
    bool chance(double p) { return uniform() < p; }
    // About normal with mean 0 and deviation 1 (a sum of twelve uniforms: additions only).
    double normal()
    {
        // Twelve uniforms have mean 6 and variance 12 * 1/12 = 1, so subtracting 6 gives mean 0
        // and deviation 1, with values confined to (-6, 6).
        double s = 0;
        for (int i = 0; i < 12; ++i)
            s += uniform();
        return s - 6.0;
    }
    template <typename T>
    const T& pick(const std::vector<T>& v) { return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))]; }

private:
    std::uint64_t state_;
};

const std::vector<std::string> kClubPlaces = {
    "Alcañiz", "Peñíscola", "Logroño", "La Bañeza", "Ávila", "Córdoba", "Málaga", "Jaén", "Almería", "Cáceres",
    "Mérida", "Teruel", "Huesca", "Segovia", "Zamora", "Béjar", "Úbeda", "Cuéllar", "Peñafiel", "Castellón",
};
const std::vector<std::string> kFirstNames = {
    "José", "María", "Antonio", "Juan", "Francisco", "Manuel", "Carmen", "Jesús", "Ángel", "Rubén",
    "Íñigo", "Begoña", "Nuria", "Óscar", "Sebastián", "Tomás", "Lucía", "Inés", "Ramón", "Joaquín",
    "Andrés", "Pilar", "Fermín", "Concepción", "Martín", "Rocío", "Adrián", "Jerónimo", "Dolores", "Víctor",
};
const std::vector<std::string> kSurnames = {
    "García", "Martínez", "López", "Sánchez", "Pérez", "Gómez", "Martín", "Jiménez", "Ruiz", "Hernández",
    "Díaz", "Moreno", "Muñoz", "Álvarez", "Romero", "Alonso", "Gutiérrez", "Navarro", "Torres", "Domínguez",
    "Ibáñez", "Peña", "Núñez", "Castaño", "Cañete", "Ordóñez", "Muñiz", "Bermúdez", "Calderón", "Fernández",
};
const std::vector<std::string> kLoftNames = {
    "Los Álamos", "El Pinar", "La Alameda", "Santa Águeda", "Los Olivos", "El Cañaveral", "La Peña", "San Ginés",
};

// A race's start: its nominal distance selects it for a planned race, and its name and UTM
// coordinates go into the concurso row.
struct ReleasePoint {
    const char* name;
    double km;       // nominal distance to the federation's centre
    double northing; // UTM
    double easting;
    const char* zone;
};
// Release points from near to far, so that a season moves from speed races to the long ones.
const std::vector<ReleasePoint> kReleasePoints = {
    {"Alcázar de San Juan", 105, 4365120.35, 470210.80, "30"}, {"Manzanares", 140, 4318450.10, 457330.25, "30"},
    {"Valdepeñas", 170, 4293870.55, 465780.40, "30"},          {"Puertollano", 200, 4284110.90, 405620.15, "30"},
    {"Almadén", 230, 4293200.45, 343910.70, "30"},             {"Bailén", 260, 4218440.05, 427150.30, "30"},
    {"Linares", 280, 4217820.60, 443990.85, "30"},             {"Andújar", 305, 4210360.15, 409880.50, "30"},
    {"Córdoba", 340, 4195430.50, 345680.25, "30"},             {"Écija", 380, 4157020.85, 316150.60, "30"},
    {"Montilla", 395, 4159210.30, 356270.95, "30"},            {"Lucena", 420, 4141540.70, 368520.10, "30"},
    {"Antequera", 455, 4103230.25, 362430.45, "30"},           {"Osuna", 480, 4124960.80, 318470.35, "30"},
    {"Marchena", 505, 4133120.40, 288930.70, "30"},            {"Utrera", 535, 4115520.65, 252940.20, "30"},
    {"Jerez de la Frontera", 580, 4062390.10, 219760.55, "29"}, {"Algeciras", 615, 3999750.35, 279450.90, "30"},
    {"Tarifa", 640, 3988760.70, 267380.15, "30"},              {"Zafra", 665, 4256400.95, 727810.40, "29"},
    {"Huelva", 700, 4125740.20, 682250.65, "29"},              {"Ayamonte", 735, 4118460.55, 638520.30, "29"},
    {"Mértola", 770, 4169530.80, 612970.85, "29"},             {"Faro", 805, 4099860.15, 596220.10, "29"},
    {"Portimão", 840, 4111240.60, 540250.75, "29"},            {"Lagos", 865, 4107330.25, 525350.20, "29"},
    {"Sagres", 895, 4097710.90, 506120.55, "29"},
};

// offsetKm is added to the race distance of every member of the club; colonTimes picks the arrival
// clock format written for that club's results.
struct Club {
    std::string code, name;
    double offsetKm = 0;
    bool colonTimes = false; // clocks that print "HH:MM:SS" rather than "HHMMSS"
};

// club indexes clubs (m / 20). activity scales the chance of entering a race, and loftFactor adds
// to every pigeon's speed. standen and snotanden stay unset for about 40% of members.
struct Member {
    std::string licence, name;
    int club = 0;
    double offsetKm = 0;
    double activity = 0;
    double loftFactor = 0;
    JetValue standen, snotanden;
    std::string pais;
};

// lastSeason is the last year the pigeon can be entered. skill is a normal draw that raises or
// lowers its speed. designated marks it "D" in N and A races.
struct Pigeon {
    std::string ring;
    int member = 0;
    int birthYear = 0;
    double skill = 0;
    bool designated = false;
    int lastSeason = 0;
};

struct RaceSpec {
    int dayOffset = 0; // days after the season's first race day
    double km = 0;
    bool young = false;
    std::string type; // conasofe
};

// Keeps only the last two digits, zero-padded: 2024 gives "24" and 7 gives "07".
std::string twoDigits(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n % 100);
    return buf;
}

std::string clockText(long seconds, bool colons)
{
    char buf[16];
    // For example 27000 seconds gives h 7, m 30, s 0, written as "07:30:00" or "073000".
    const long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    std::snprintf(buf, sizeof buf, colons ? "%02ld:%02ld:%02ld" : "%02ld%02ld%02ld", h, m, s);
    return buf;
}

// Rounds to four decimals, the precision the coefficients and speeds are stored with.
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// The first Saturday of March (Jet day 0, 1899-12-30, was a Saturday).
DateTime firstSaturdayOfMarch(int year)
{
    // Since Jet day 0 is a Saturday, a whole day count divisible by 7 is a Saturday; the loop
    // steps forward from 1 March by at most six days.
    double days = DateTime{year, 3, 1}.toJetDays();
    while (std::fmod(days, 7.0) != 0)
        days += 1;
    return *DateTime::fromJetDays(days);
}

DateTime addDays(const DateTime& d, int days) { return *DateTime::fromJetDays(d.toJetDays() + days); }

// The 30 races of a season: adults every Saturday from March on, from 100 km to 900 km, a club
// race on the same day as a federation race now and then (so that a pigeon can score twice on one
// date), and the young birds' races on Sundays from late May.
std::vector<RaceSpec> seasonSchedule(Random& rng)
{
    // The 20 adult weeks run from 100 km at week 0 to 900 km at week 19, plus up to 10 km of
    // jitter either way; week 10, for example, is about 100 + 8000/19 ≈ 521 km.
    std::vector<RaceSpec> races;
    for (int week = 0; week < 20; ++week) {
        RaceSpec r;
        r.dayOffset = 7 * week;
        r.km = 100 + 800.0 * week / 19.0 + rng.between(-10, 10);
        if (r.km < 300)
            r.type = week % 2 ? "R" : "F";
        else if (r.km < 500)
            r.type = week % 2 ? "A" : "F";
        else
            r.type = week % 3 == 0 ? "F" : "N";
        // Week 10 is always type E, whatever its distance gave.
        if (week == 10)
            r.type = "E";
        races.push_back(r);
        // Weeks 3 and 8 add a same-day social race 15 to 40 km further, so 22 adult races plus 8
        // young ones make the 30.
        if (week == 3 || week == 8) {
            RaceSpec social = r;
            social.type = "S";
            social.km = r.km + rng.between(15, 40);
            races.push_back(social);
        }
    }
    // Young races fly on Sundays (offset +1) in weeks 12 to 19, from 100 km up to about 300 km.
    for (int week = 12; week < 20; ++week) {
        RaceSpec r;
        r.dayOffset = 7 * week + 1;
        r.km = 100 + 200.0 * (week - 12) / 7.0 + rng.between(-5, 5);
        r.young = true;
        r.type = "P";
        races.push_back(r);
    }
    // The stable sort orders races by day and keeps each social race after its federation race.
    // Race numbers follow this order.
    std::stable_sort(races.begin(), races.end(), [](const RaceSpec& a, const RaceSpec& b) { return a.dayOffset < b.dayOffset; });
    return races;
}

const ReleasePoint& releasePointFor(double km, std::set<std::size_t>& used)
{
    // Picks the point nearest in nominal km. A point already used this season counts 200 km
    // farther, so it is reused only when every other point is still farther off. Strict < keeps
    // the earlier point on ties. For example, 521 km picks Marchena (gap 16); if Marchena is used
    // it counts 216 and Utrera (gap 14) wins anyway.
    std::size_t best = 0;
    double bestGap = 1e9;
    for (std::size_t i = 0; i < kReleasePoints.size(); ++i) {
        double gap = std::fabs(kReleasePoints[i].km - km) + (used.count(i) ? 200 : 0);
        if (gap < bestGap) {
            bestGap = gap;
            best = i;
        }
    }
    used.insert(best);
    return kReleasePoints[best];
}

// The conditions record of the demo. Grupo D: category A the speed races up to 400 km, B the
// middle distance, C the long distance, D the three distance tiers, E every race; the minimum
// kilometres are such that a good share of the regular prize winners rank. The Grupo C targets
// are set from the results (see grupoCTargets).
Conditions demoConditions(int firstSeason)
{
    Conditions c;
    c.ciento = 20;
    c.concurso = firstSeason; // the configuration form keeps the first season here
    c.concursante = 10;
    c.palomas = 100;
    c.km1 = 800, c.ciento1 = 20, c.concurso1 = 5, c.concursante1 = 10, c.palomas1 = 100, c.distancia1 = 99, c.distancia11 = 400;
    c.categoria1 = "1";
    c.km2 = 1000, c.ciento2 = 20, c.concurso2 = 5, c.concursante2 = 10, c.palomas2 = 100, c.distancia2 = 299, c.distancia21 = 650;
    c.categoria2 = "2";
    c.km3 = 1200, c.ciento3 = 20, c.concurso3 = 4, c.concursante3 = 10, c.palomas3 = 100, c.distancia3 = 499, c.distancia31 = 1000;
    c.categoria3 = "3";
    c.km4 = 1600, c.ciento4 = 20, c.concurso4 = 8, c.concursante4 = 10, c.palomas4 = 100, c.distancia4 = 99, c.distancia41 = 1000;
    c.categoria4 = "4";
    c.km6 = 1000, c.ciento6 = 20, c.conc6 = 6, c.socio6 = 10;
    c.palomas61 = 100, c.palomas62 = 100, c.palomas63 = 100;
    c.dist611 = 99, c.dist612 = 400, c.dist621 = 399, c.dist622 = 700, c.dist631 = 699, c.dist632 = 1000;
    // ano1 and ano2 are the two seasons the federation generates.
    c.ano1 = firstSeason;
    c.ano2 = firstSeason + 1;
    c.km7 = 40; // share of the Grupo C target to fly in the first season, per cent
    // The second season's share of the target, read by grupoCTargets beside km7; the two shares
    // add up to 100.
    c.km30 = 60;
    return c;
}

// Kilometres each pigeon scores for Grupo C in the first season and in the other, under the
// conditions: prize-list results of races above the pigeon and member minimums, with the place
// inside the percentage, one result per race date (the lowest coefficient).
std::map<std::string, std::pair<double, double>> grupoCKilometres(const std::vector<DemoSeason>& seasons,
                                                                   const Conditions& c, int firstSeason)
{
    // For each ring and race date, only the result with the lowest coefficient is kept.
    struct Best {
        double coef, km;
    };
    std::map<std::string, std::map<DateTime, Best>> byRing;
    for (const auto& season : seasons) {
        // Positions 0 and 1 are concurso and coldeta, as makeDemoFederation stores them.
        const JetTable& concurso = season.tables[0];
        const JetTable& coldeta = season.tables[1];
        struct Race {
            DateTime date;
            double pigeons, members;
        };
        std::map<std::string, Race> races;
        for (const auto& r : concurso.rows)
            races[std::get<std::string>(r[0])] = {std::get<DateTime>(r[2]), std::get<double>(r[3]), std::get<double>(r[4])};
        for (const auto& r : coldeta.rows) {
            // Only prize-list results (column 6 "S") count.
            if (std::get<std::string>(r[6]) != "S")
                continue;
            const Race& race = races.at(std::get<std::string>(r[0]));
            const double place = std::get<double>(r[5]);
            // With 523 pigeons and ciento 20 the cut is 104.6, rounded half-even to 105, so places
            // 1 to 104 pass.
            const double cut = roundHalfEven(race.pigeons * *c.ciento / 100.0);
            // All three tests are strict: more pigeons than palomas, more members than
            // concursante, and a place below the cut.
            if (!(race.pigeons > *c.palomas && race.members > *c.concursante && place < cut))
                continue;
            // Fields above 5000 pigeons count as 5000; for example, place 12 of 523 gives 12000 /
            // 523 ≈ 22.94.
            const double coef = place * 1000.0 / std::min(race.pigeons, 5000.0);
            // Column 4 is in metres: 521345.7 m gives 521.3457, rounded half-even to 521 km.
            const double km = roundHalfEven(std::get<double>(r[4]) / 1000.0);
            // The first result of a date is stored; a later one replaces it only with a strictly
            // lower coefficient, so ties keep the earlier row.
            auto [it, added] = byRing[std::get<std::string>(r[1])].emplace(race.date, Best{coef, km});
            if (!added && coef < it->second.coef)
                it->second = {coef, km};
        }
    }
    std::map<std::string, std::pair<double, double>> km;
    for (const auto& [ring, dates] : byRing)
        for (const auto& [date, best] : dates)
            (date.year == firstSeason ? km[ring].first : km[ring].second) += best.km;
    return km;
}

// Sets the Grupo C targets so that about `males` pigeons reach the cocks' target and about
// `females` the hens' (lower) one; returns the rings that reach each.
void grupoCTargets(DemoFederation& demo, int firstSeason, std::size_t males, std::size_t females)
{
    Conditions& c = demo.conditions;
    const auto km = grupoCKilometres(demo.seasons, c, firstSeason);
    // With the demo conditions these are 0.40 and 0.60.
    const double share1 = *c.km7 / 100.0, share2 = *c.km30 / 100.0;
    // The largest target each pigeon reaches.
    std::vector<std::pair<double, std::string>> reach;
    for (const auto& [ring, k] : km)
        reach.emplace_back(std::min(k.first / share1, k.second / share2), ring);
    // Best reach first; equal reaches keep ring order, from the map.
    std::stable_sort(reach.begin(), reach.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Takes the reach of the count-th best pigeon (the last one when there are fewer), rounds it
    // down to whole hundreds and keeps it at least 100. Rounding down lets at least that many
    // pigeons reach it; for example, 1087 becomes 1000. An empty table gives 1000.
    auto targetFor = [&](std::size_t count) {
        if (reach.empty())
            return 1000.0;
        const double v = reach[std::min(count, reach.size()) - 1].first;
        return std::max(100.0, std::floor(v / 100.0) * 100.0);
    };
    c.ckm1 = targetFor(males);
    // The hens' target never exceeds the cocks'.
    c.ckm2 = std::min(*c.ckm1, targetFor(females));
    c.km = c.ckm1;
    for (const auto& [value, ring] : reach) {
        const auto& k = km.at(ring);
        auto reaches = [&](double target) {
            // Only the second-season part of the target is rounded half-even before the
            // comparison; the first is compared unrounded.
            return k.first >= target * share1 && k.second >= roundHalfEven(target * share2);
        };
        // Rings are listed in descending reach order. Every ring that reaches ckm1 also reaches
        // ckm2 ≤ ckm1, so each male ring also appears in the female list.
        if (reaches(*c.ckm1))
            demo.grupoCMales.push_back(ring);
        if (reaches(*c.ckm2))
            demo.grupoCFemales.push_back(ring);
    }
}

} // namespace

DemoFederation makeDemoFederation(const DemoOptions& options)
{
    // The seed is mixed into the start state; the same seed yields the same federation.
    Random rng(options.seed * 0x2545F4914F6CDD1Dull + 0x1234567ull);
    const int years[2] = {options.firstSeason, options.firstSeason + 1};

    // Clubs and members, the same in both seasons.
    std::vector<Club> clubs;
    // One club per place, coded "01" to "20"; every fourth, from the second on, is named Sociedad.
    for (std::size_t i = 0; i < kClubPlaces.size(); ++i) {
        Club c;
        c.code = twoDigits(static_cast<int>(i) + 1);
        c.name = (i % 4 == 1 ? "Sociedad Colombófila " : "Club Colombófilo ") + kClubPlaces[i];
        c.offsetKm = rng.between(-40, 40);
        c.colonTimes = rng.chance(0.5);
        clubs.push_back(c);
    }
    std::vector<Member> members;
    std::set<std::string> names;
    // 400 members, 20 to a club, so m / 20 spans the 20 clubs.
    for (int m = 0; m < 400; ++m) {
        Member mb;
        char licence[16];
        // Since m * 7 stays below 9000, this is 101 + 8m: m = 3 gives "0125". Licences rise with m
        // and keep four digits, up to 3293.
        std::snprintf(licence, sizeof licence, "%04d", 101 + m * 7 % 9000 + m);
        mb.licence = licence;
        // Redraws until the name is new, so no two members share a name.
        do {
            mb.name = rng.pick(kFirstNames) + " " + rng.pick(kSurnames) + " " + rng.pick(kSurnames);
        } while (!names.insert(mb.name).second);
        mb.club = m / 20;
        mb.offsetKm = rng.between(-6, 6);
        mb.activity = rng.between(0.55, 1.0);
        mb.loftFactor = rng.normal();
        mb.pais = rng.chance(0.03) ? "P" : "E";
        // Below 0.08 the member wants a loft name and has one; from 0.08 to 0.10 wants one and has
        // none; up to 0.60 declines; above that both fields stay unset.
        const double kind = rng.uniform();
        if (kind < 0.08) {
            mb.standen = std::string(rng.chance(0.25) ? "si" : "SI");
            // The surname is drawn even when the loft branch is taken, which keeps the sequence of
            // draws the same.
            const std::string& surname = kSurnames[static_cast<std::size_t>(rng.below(static_cast<int>(kSurnames.size())))];
            mb.snotanden = rng.chance(0.5) ? "Palomar " + rng.pick(kLoftNames) : "Hermanos " + surname;
        } else if (kind < 0.10) {
            mb.standen = std::string("SI"); // asks for the loft name but has none: shown by name
            mb.snotanden = std::string();
        } else if (kind < 0.60) {
            mb.standen = std::string("NO");
            mb.snotanden = std::string();
        }
        members.push_back(mb);
    }

    // Pigeons: each member's loft in the first season, most of it again in the second with the
    // year's youngsters added.
    std::vector<Pigeon> pigeons;
    std::map<int, int> serials;
    auto newPigeon = [&](int member, int birthYear, int season) {
        // Each birth year has its own serial, starting at 100000 to 149999 and growing by 1 to 37
        // per pigeon, so rings of one year are unique and rise; for example "23-100412".
        int& serial = serials[birthYear];
        if (serial == 0)
            serial = 100000 + rng.below(50000);
        serial += 1 + rng.below(37);
        Pigeon p;
        p.ring = twoDigits(birthYear) + "-" + std::to_string(serial);
        p.member = member;
        p.birthYear = birthYear;
        p.skill = rng.normal();
        p.designated = rng.chance(0.15);
        p.lastSeason = season;
        pigeons.push_back(p);
    };
    for (int m = 0; m < 400; ++m) {
        // Each member gets 6 to 11 adults born one to five years before the first season, and 2 to
        // 4 of that year's youngsters.
        const int adults = 6 + rng.below(6);
        for (int i = 0; i < adults; ++i)
            newPigeon(m, years[0] - 1 - rng.below(5), years[0]);
        const int young = 2 + rng.below(3);
        for (int i = 0; i < young; ++i)
            newPigeon(m, years[0], years[0]);
    }
    const std::size_t firstSeasonCount = pigeons.size();
    // About 78% of the first season's pigeons fly again; the rest keep their first-season
    // lastSeason.
    for (std::size_t i = 0; i < firstSeasonCount; ++i)
        if (rng.chance(0.78))
            pigeons[i].lastSeason = years[1];
    for (int m = 0; m < 400; ++m) {
        const int young = 3 + rng.below(4);
        for (int i = 0; i < young; ++i)
            newPigeon(m, years[1], years[1]);
    }

    // Built after the last pigeon is added; the Pigeon pointers taken below rely on the vector not
    // growing again.
    std::vector<std::vector<std::size_t>> loft(members.size());
    for (std::size_t i = 0; i < pigeons.size(); ++i)
        loft[static_cast<std::size_t>(pigeons[i].member)].push_back(i);

    DemoFederation demo;
    // Written to each concurso row; the prize count at the race uses the same 20 as a literal.
    const int ciento = 20; // prize percentage of every race

    for (int s = 0; s < 2; ++s) {
        const int year = years[s];
        const std::string yy = twoDigits(year);
        DemoSeason season;
        season.year = year;
        season.databaseName = "pal" + yy + ".mdb";
        season.descriptionName = "pal" + yy + ".json";
        JetTable concurso = *raceTableLayout("concurso");
        JetTable coldeta = *raceTableLayout("coldeta");
        JetTable socios = *raceTableLayout("socios");
        JetTable club = *raceTableLayout("club");

        const DateTime opening = firstSaturdayOfMarch(year);
        std::set<std::size_t> usedPoints;
        // Each season draws its own schedule, so distances and release points differ between
        // seasons.
        const auto schedule = seasonSchedule(rng);
        int raceNumber = 0;
        for (const auto& plan : schedule) {
            ++raceNumber;
            // Season digits then race number, for example "2407".
            const std::string code = yy + twoDigits(raceNumber);
            const DateTime date = addDays(opening, plan.dayOffset);
            const ReleasePoint& point = releasePointFor(plan.km, usedPoints);
            // Release is 07:00, or 06:30 beyond 600 km, plus 0 to 60 minutes in 15-minute steps.
            const long release = (plan.km > 600 ? 6 * 3600 + 30 * 60 : 7 * 3600) + 15 * 60 * rng.below(5);
            // In metres per minute: adults slow from 1450 at 100 km (500 km gives 1270), young
            // birds fly at 1250, then ±10% per race.
            const double baseSpeed = (plan.young ? 1250.0 : 1450.0 - 0.45 * (plan.km - 100)) * rng.between(0.9, 1.1);
            // Adult returns fall from 96% at 100 km to 64% at 900 km.
            const double returnRate = plan.young ? 0.85 : 0.96 - 0.32 * (plan.km - 100) / 800.0;
            double participation = plan.young ? 0.6 : (plan.km > 600 ? 0.45 : 0.75);
            if (plan.type == "S")
                participation *= 0.5;

            struct Clocked {
                const Pigeon* pigeon;
                double distance, speed;
                long arrival;
                int day;
            };
            std::vector<Clocked> clocked;
            int basketed = 0, taking = 0;
            std::set<int> clubsTaking;
            for (int m = 0; m < 400; ++m) {
                // A member enters with probability participation × activity.
                if (!rng.chance(participation * members[static_cast<std::size_t>(m)].activity))
                    continue;
                std::vector<const Pigeon*> eligible;
                for (std::size_t index : loft[static_cast<std::size_t>(m)]) {
                    const Pigeon& p = pigeons[index];
                    // The pigeon must still fly this year; young races take only birds born this
                    // year, adult races only older ones.
                    if (p.lastSeason >= year && (plan.young ? p.birthYear == year : p.birthYear < year))
                        eligible.push_back(&p);
                }
                if (eligible.empty())
                    continue;
                const Member& mb = members[static_cast<std::size_t>(m)];
                // Counted once the member has eligible pigeons, even if none of them is then
                // basketed.
                ++taking;
                clubsTaking.insert(mb.club);
                const double share = rng.between(0.3, 0.85);
                for (const Pigeon* p : eligible) {
                    if (!rng.chance(share))
                        continue;
                    ++basketed;
                    // Lost pigeons count as basketed but get no result.
                    if (!rng.chance(returnRate))
                        continue;
                    const double km = plan.km + clubs[static_cast<std::size_t>(mb.club)].offsetKm + mb.offsetKm;
                    // For example 521.34567 km becomes 5213456.7, rounded to 5213457, then divided
                    // by 10: 521345.7 m.
                    const double distance = std::round(km * 10000.0) / 10.0; // metres, one decimal
                    double speed = baseSpeed * (1 + 0.06 * p->skill + 0.03 * mb.loftFactor + 0.05 * rng.normal());
                    // The floor keeps the speed positive and the flight finite however low the
                    // normal draws fall.
                    speed = std::max(speed, 0.45 * baseSpeed);
                    // Metres divided by metres per minute gives minutes, times 60 gives whole
                    // seconds.
                    const long flight = std::lround(distance / speed * 60.0);
                    long arrival = release + flight;
                    int day = 1;
                    // Flying stops at dusk and goes on at dawn: 21:30 to 06:00 does not count.
                    while (arrival > 21 * 3600 + 30 * 60) {
                        arrival -= (21 * 3600 + 30 * 60) - 6 * 3600;
                        ++day;
                    }
                    // The stored speed is recomputed from the whole-second flight, which excludes
                    // the night stop; arrival is a time of day, not elapsed time.
                    clocked.push_back({p, distance, round4(distance / (static_cast<double>(flight) / 60.0)), arrival, day});
                }
            }
            // Fastest first; equal speeds are ordered by ring, so places do not depend on the
            // order of entry.
            std::stable_sort(clocked.begin(), clocked.end(), [](const Clocked& a, const Clocked& b) {
                return a.speed != b.speed ? a.speed > b.speed : a.pigeon->ring < b.pigeon->ring;
            });
            // With 523 basketed, 104.6 rounds to 105 prizes; places up to that get "S".
            const double prizes = roundHalfEven(basketed * 20.0 / 100.0);
            // The release time is always written with colons, whatever the clubs' clock formats.
            concurso.rows.push_back({code, "Suelta de " + std::string(point.name), date, static_cast<double>(basketed),
                                     static_cast<double>(taking), static_cast<double>(clubsTaking.size()),
                                     std::string(plan.young ? "J" : "A"), plan.type, clockText(release, true),
                                     point.northing, point.easting, std::string(point.zone), static_cast<double>(ciento)});
            for (std::size_t i = 0; i < clocked.size(); ++i) {
                const Clocked& c = clocked[i];
                const Member& mb = members[static_cast<std::size_t>(c.pigeon->member)];
                const Club& cl = clubs[static_cast<std::size_t>(mb.club)];
                // Places are 1-based and follow the sorted order.
                const double place = static_cast<double>(i + 1);
                const bool national = plan.type == "N" || plan.type == "A";
                const bool social = plan.type == "S" || plan.type == "P";
                // The "I" and "M" marks are random, and only in S and P races; "D" appears only
                // for designated pigeons in N and A races.
                coldeta.rows.push_back({code, c.pigeon->ring, mb.licence, cl.code, c.distance, place,
                                        std::string(place <= prizes ? "S" : "N"), c.speed,
                                        clockText(c.arrival, cl.colonTimes), mb.pais,
                                        std::string(social && rng.chance(0.2) ? "I" : ""),
                                        std::string(social && rng.chance(0.3) ? "M" : ""),
                                        std::string(national && c.pigeon->designated ? "D" : ""),
                                        static_cast<double>(c.day), plan.type});
            }
        }
        // Members and clubs are the same in both seasons but are written into each season's
        // tables.
        for (const auto& mb : members)
            socios.rows.push_back({mb.licence, mb.name, clubs[static_cast<std::size_t>(mb.club)].code, mb.standen, mb.snotanden});
        for (const auto& c : clubs)
            club.rows.push_back({c.code, c.name});
        // This order is the one grupoCKilometres relies on (0 concurso, 1 coldeta).
        season.tables = {std::move(concurso), std::move(coldeta), std::move(socios), std::move(club)};
        demo.seasons.push_back(std::move(season));
    }
    demo.conditions = demoConditions(years[0]);
    // Targets are chosen for about 6 pigeons at the cocks' target and 15 at the hens'.
    grupoCTargets(demo, years[0], 6, 15);
    return demo;
}

void writeDemoSeasons(const DemoFederation& demo, const std::filesystem::path& folder)
{
    std::error_code ec;
    // An existing folder is no error; a failure is reported as JetWriteError with the system
    // message.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw JetWriteError("cannot create the folder " + folder.string() + ": " + ec.message());
    for (const auto& season : demo.seasons) {
        // Each season gets a Jet 4 database and a description file beside it.
        writeJetDatabase(folder / season.databaseName, JetVersion::Jet4, season.tables);
        writeRaceDescriptionFile(season.tables, folder / season.descriptionName);
    }
}

std::string demoFolderText(const std::filesystem::path& folder)
{
    // Made absolute and normal, with a trailing separator added when missing; for example "demo"
    // becomes "/data/demo/".
    std::string text = std::filesystem::absolute(folder).lexically_normal().string();
    if (text.empty() || text.back() != std::filesystem::path::preferred_separator)
        text += std::filesystem::path::preferred_separator;
    return text;
}

DemoFederation installDemoFederation(SettingsStore& settings, const std::filesystem::path& folder,
                                     const DemoOptions& options)
{
    // The message names the folder that holds the settings file.
    const auto refuse = [&settings] {
        throw DemoRefused("la carpeta de datos " +
                          std::filesystem::absolute(settings.file()).lexically_normal().parent_path().string() +
                          " ya tiene condiciones grabadas; la demostración no las reemplaza sin --force");
    };
    // Checked before the seasons are written, and again where the conditions are written.
    if (!options.force && settings.loadConditions())
        refuse();
    DemoFederation federation = makeDemoFederation(options);
    writeDemoSeasons(federation, folder);
    // Both folders the builders read, the ordinary one and that of category D, are the demo's.
    const std::string text = demoFolderText(folder);
    federation.conditions.ruta = text;
    // Checked again inside the update, in case conditions were stored after the first check.
    settings.update([&](StoredSettings& stored) {
        if (!options.force && stored.conditions)
            refuse();
        stored.conditions = federation.conditions;
        // The category D folder gets the same text as ruta.
        stored.extra.rutad = text;
    });
    return federation;
}

} // namespace pendolia

// The whole Grupo D chain on a national-scale pair of seasons, against mdb-export.
//
// Writes two race databases with the Jet writer (1,000,000 coldeta rows each, a quarter of them
// in the prize lists, 120 races per season, 150,000 pigeons flying in both), stores conditions
// with pendolia-cli config set, then times, in the same run and on the same files:
//   - mdb-export of both seasons' coldeta to /dev/null (the yardstick: reading the rows once),
//   - pendolia-cli grupo-d for every category, A to E (read, build, qualify, write both work
//     tables, rank, print),
// each under /usr/bin/time -v, best of three after a warm-up, and reports the ratio and the peak
// resident memory.
//
//     grupo_d_bench [--cli PATH] [--dir DIR] [--runs N] [--keep]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "demo/jet_writer.hpp"
#include "demo/race_json.hpp"
#include "stopwatch.hpp"

using namespace pendolia;
namespace fs = std::filesystem;

namespace {

// Rows per season. Over 120 races this gives 8,333 entries to each race, and one more to each of
// the first 40, to take up the remainder.
constexpr int kRowsPerSeason = 1'000'000;
constexpr int kRaces = 120;
// The pool each race draws from. It is larger than any race's entries, so the partial shuffle
// always finds enough distinct pigeons. Both seasons use the same pool, so the same rings fly in
// both.
constexpr int kPigeons = 150'000;
// Members and clubs are assigned by pigeon number modulo these: pigeon 20,123 belongs to member
// L123 and club K123.
constexpr int kMembers = 20'000;
constexpr int kClubs = 200;

#ifndef PENDOLIA_CLI_PATH
// Default command, replaced by --cli. In run() a bare name is looked up on PATH.
#define PENDOLIA_CLI_PATH "pendolia-cli"
#endif

// Rows by column name, in the column order of the race table layout.
class TableRows {
public:
    // Copies the named table's layout and maps each column name to its position. The lookup result
    // is dereferenced, so the name must be one the layout knows.
    explicit TableRows(const std::string& table) : layout_(*raceTableLayout(table))
    {
        for (std::size_t i = 0; i < layout_.columns.size(); ++i)
            index_[layout_.columns[i].name] = i;
    }
    // Starts with every column default-constructed and fills only the named ones. An unknown name
    // makes at() throw std::out_of_range, so a misspelt column stops the benchmark instead of
    // being silently dropped.
    std::vector<JetValue> row(const std::map<std::string, JetValue>& values) const
    {
        std::vector<JetValue> out(layout_.columns.size());
        for (const auto& [name, v] : values)
            out.at(index_.at(name)) = v;
        return out;
    }
    const std::vector<JetColumn>& columns() const { return layout_.columns; }
    const std::string& name() const { return layout_.name; }

private:
    // Held by value, so the references returned by columns() and name() stay valid as long as this
    // object lives.
    JetTable layout_;
    std::map<std::string, std::size_t> index_;
};

// Zero-pads to three digits, so race 7 becomes "C007" and race codes sort in race order as text.
std::string pad3(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

// One season: races two to a date, entries drawn without repetition per race, places at random,
// the first quarter of each race in the prize list.
void writeSeason(const fs::path& file, int year, std::uint32_t seed)
{
    // One seeded generator drives lofts, draws, places and speeds, so a given seed writes the same
    // season every time.
    std::mt19937 rng(seed);
    // Each pigeon's own distance component, up to 250,000 m. It is added to every race the pigeon
    // flies, so its distances stay consistent from race to race.
    std::vector<double> loft(kPigeons);
    for (auto& l : loft)
        l = std::uniform_real_distribution<double>(0, 250'000)(rng);

    JetWriter w(file, JetVersion::Jet4);

    // Every race gets the quotient, and the first remainder races get one more, so the entries add
    // up exactly to kRowsPerSeason.
    std::vector<int> entries(kRaces, kRowsPerSeason / kRaces);
    for (int r = 0; r < kRowsPerSeason % kRaces; ++r)
        ++entries[r];
    std::vector<double> base(kRaces);
    TableRows concurso("concurso");
    w.beginTable(concurso.name(), concurso.columns());
    for (int r = 0; r < kRaces; ++r) {
        // Base distances repeat every 12 races in 55 km steps, from 100,000 m up to 705,000 m.
        // Race 13 gets 155,000 m.
        base[r] = 100'000 + (r % 12) * 55'000.0;
        // Two races per date, thirty days to a month from March. Races 0 and 1 fall on 1 March,
        // and races 60 and 61 on 1 April.
        DateTime date{year, 3 + (r / 2) / 30, 1 + (r / 2) % 30, 0, 0, 0};
        w.addRow(concurso.row({{"cocodigo", "C" + pad3(r)},
                               {"conombre", "Suelta " + std::to_string(r + 1)},
                               {"cofecha", date},
                               {"copalomas", double(entries[r])},
                               {"consocios", double(entries[r] / 8)},
                               {"coclubreales", double(kClubs)},
                               {"coadujov", std::string(r % 3 ? "A" : "J")},
                               {"conasofe", std::string("S")},
                               {"cosuelta", std::string("07:30")},
                               {"cociento", 20.0}}));
    }

    TableRows coldeta("coldeta");
    w.beginTable(coldeta.name(), coldeta.columns());
    std::vector<int> pigeons(kPigeons);
    std::iota(pigeons.begin(), pigeons.end(), 0);
    for (int r = 0; r < kRaces; ++r) {
        // The pigeons vector is not reset between races, so each draw starts from the previous
        // permutation. Swapping each slot with a random later one still leaves n distinct pigeons
        // in the first n slots.
        const int n = entries[r];
        for (int i = 0; i < n; ++i) // partial Fisher-Yates: n distinct pigeons
            std::swap(pigeons[i], pigeons[i + rng() % (kPigeons - i)]);
        // Places 1 to n are shuffled, so every entrant gets a distinct place that is unrelated to
        // its distance.
        std::vector<int> place(n);
        std::iota(place.begin(), place.end(), 1);
        std::shuffle(place.begin(), place.end(), rng);
        for (int i = 0; i < n; ++i) {
            const int p = pigeons[i];
            const double metres = base[r] + loft[p] + (rng() % 1000);
            // veinte is "S" for places up to n/4. With 8,334 entries that is places 1 to 2,083.
            // Distance gets up to 999 m of noise on top of base plus loft.
            w.addRow(coldeta.row({{"codigo", "C" + pad3(r)},
                                  {"anilla", "05-" + std::to_string(100000 + p)},
                                  {"socio", "L" + std::to_string(p % kMembers)},
                                  {"club", "K" + std::to_string(p % kClubs)},
                                  {"distancia", metres},
                                  {"provi", double(place[i])},
                                  {"veinte", std::string(place[i] <= n / 4 ? "S" : "N")},
                                  {"velocidad", 1000.0 + (rng() % 600000) / 1000.0},
                                  {"comprobacion", std::string("11:58:02")},
                                  {"pais", std::string("E")},
                                  {"itali", std::string("")},
                                  {"macom", std::string("")},
                                  {"desid", std::string("")},
                                  {"dia", 1.0},
                                  {"nasofe", std::string("S")}}));
        }
    }

    TableRows socios("socios");
    w.beginTable(socios.name(), socios.columns());
    for (int m = 0; m < kMembers; ++m)
        w.addRow(socios.row({{"slicencia", "L" + std::to_string(m)},
                             {"snombre", "Socio " + std::to_string(m)},
                             {"sclub", "K" + std::to_string(m % kClubs)}}));
    TableRows club("club");
    w.beginTable(club.name(), club.columns());
    for (int c = 0; c < kClubs; ++c)
        w.addRow(club.row({{"ccodigo", "K" + std::to_string(c)}, {"cnombrea", "Club " + std::to_string(c)}}));
    w.finish();
}

// seconds is the wall time parsed from the time report and peakKiB its maximum resident set size.
// exitCode is 128 when the process did not exit normally.
struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    int exitCode = 0;
};

// Runs a command under /usr/bin/time -v; its own output goes to /dev/null.
Measure timed(const std::vector<std::string>& command, const fs::path& scratch)
{
    // Every call truncates the same report file, so it only ever holds the latest command's
    // figures.
    const fs::path report = scratch / "time.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        // In the child, stdout goes to /dev/null and stderr goes to the report. /usr/bin/time -v
        // writes its figures there, together with anything the command itself prints on stderr.
        int null = ::open("/dev/null", O_WRONLY);
        int err = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 1);
        ::dup2(err, 2);
        // The char pointers point into args, which lives until execv replaces the process. If exec
        // fails, the child exits with 127.
        std::vector<std::string> args{"/usr/bin/time", "-v"};
        args.insert(args.end(), command.begin(), command.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Measure m;
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        // Returns the text after key on the current line, or an empty string when the key is not
        // there.
        auto value = [&](const char* key) -> std::string {
            auto at = line.find(key);
            return at == std::string::npos ? std::string() : line.substr(at + std::string(key).size());
        };
        // Splits the elapsed time on colons and folds it in base 60: "1:02.50" gives 62.5 s and
        // "1:00:03" gives 3603 s.
        if (auto v = value("Elapsed (wall clock) time (h:mm:ss or m:ss): "); !v.empty()) {
            // m:ss.ss or h:mm:ss
            double total = 0;
            std::stringstream parts(v);
            std::string part;
            while (std::getline(parts, part, ':'))
                total = total * 60 + std::stod(part);
            m.seconds = total;
        } else if (auto k = value("Maximum resident set size (kbytes): "); !k.empty()) {
            // The figure is in kilobytes. It is divided by 1024 when printed as MiB.
            m.peakKiB = std::stol(k);
        } else if (line.find("Command exited with non-zero status") != std::string::npos) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    return m;
}

// Like timed() but without /usr/bin/time. Only stdout is discarded, so the command's error
// messages still reach the terminal. execvp searches PATH for a bare name.
int run(const std::vector<std::string>& command)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

} // namespace

int main(int argc, char** argv)
{
    std::string cli = PENDOLIA_CLI_PATH;
    // The default scratch directory is per process. A fixed --dir together with --keep lets a
    // later run reuse the seasons already written.
    fs::path dir = fs::temp_directory_path() / ("pendolia-grupo-bench-" + std::to_string(::getpid()));
    int runs = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--cli" && i + 1 < argc)
            cli = argv[++i];
        else if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--cli PATH] [--dir DIR] [--runs N] [--keep]\n", argv[0]);
            return 2;
        }
    }
    const fs::path races = dir / "datos";
    const fs::path data = dir / "data";
    fs::create_directories(races);
    fs::create_directories(data);
    const fs::path s1 = races / "pal06.mdb";
    const fs::path s2 = races / "pal07.mdb";

    // Both seasons are rewritten when either file is missing, with fixed seeds 6 and 7, so a kept
    // directory skips the slow generation and holds the same data.
    if (!fs::exists(s1) || !fs::exists(s2)) {
        const double t = seconds([&] {
            writeSeason(s1, 2006, 6);
            writeSeason(s2, 2007, 7);
        });
        std::printf("wrote two seasons of %d coldeta rows (%d races, %d pigeons): %.1f s, %.0f + %.0f MiB\n",
                    kRowsPerSeason, kRaces, kPigeons, t, fs::file_size(s1) / 1048576.0,
                    fs::file_size(s2) / 1048576.0);
    }
    const std::string folder = races.string() + "/";
    // The seasons' folder is passed with a trailing slash. The year values match the years the two
    // seasons were written with.
    if (run({cli, "--data-dir", data.string(), "config", "set", "ruta=" + folder, "rutad=" + folder, "año1=2006",
             "año2=2007", "km1=1500", "ciento1=20", "concurso1=10", "concursante1=50", "palomas1=500",
             "distancia1=100", "distancia11=1000", "km6=1000", "ciento6=20", "conc6=10", "socio6=50",
             "palomas61=500", "palomas62=1000", "palomas63=2000", "dist611=100", "dist612=400", "dist621=300",
             "dist622=700", "dist631=500", "dist632=1100", "km2=1000", "ciento2=20", "concurso2=8",
             "concursante2=50", "palomas2=500", "distancia2=50", "distancia21=600", "km3=800", "ciento3=20",
             "concurso3=6", "concursante3=50", "palomas3=500", "distancia3=300", "distancia31=1100", "km4=500",
             "ciento4=25", "concurso4=5", "concursante4=50", "palomas4=500", "distancia4=0", "distancia41=1200"}) !=
        0) {
        std::fprintf(stderr, "pendolia-cli config set failed (%s)\n", cli.c_str());
        return 1;
    }

    // Adds the two exports' seconds, keeps the larger peak and ORs the exit codes, so a failure in
    // either export gives a non-zero code.
    auto exportBoth = [&] {
        Measure a = timed({"mdb-export", s1.string(), "coldeta"}, dir);
        Measure b = timed({"mdb-export", s2.string(), "coldeta"}, dir);
        return Measure{a.seconds + b.seconds, std::max(a.peakKiB, b.peakKiB), a.exitCode | b.exitCode};
    };
    auto grupoD = [&](const char* category) {
        return timed({cli, "--data-dir", data.string(), "grupo-d", "--category", category}, dir);
    };
    // Warm-up: both files in the page cache, the work database created.
    exportBoth();
    // Warm-up results are discarded.
    grupoD("A");

    // mdb-export of both seasons, then the five categories.
    const char* categories[] = {"A", "B", "C", "D", "E"};
    // Slot 0 holds the export and slots 1 to 5 hold categories A to E.
    constexpr int kMeasured = 1 + static_cast<int>(std::size(categories));
    Measure best[kMeasured];
    // Starting at 1e30 s means the first measured run always sets the best time.
    for (auto& b : best)
        b.seconds = 1e30;
    for (int r = 0; r < runs; ++r) {
        Measure m[kMeasured];
        m[0] = exportBoth();
        for (int k = 1; k < kMeasured; ++k)
            m[k] = grupoD(categories[k - 1]);
        for (int k = 0; k < kMeasured; ++k) {
            // Any failed command ends the benchmark before the results are printed. The scratch
            // directory is not removed in that case.
            if (m[k].exitCode != 0) {
                std::fprintf(stderr, "a measured command failed (run %d, #%d)\n", r + 1, k);
                return 1;
            }
            // The best time and the peak memory are kept independently, as the minimum seconds and
            // the maximum peak over all runs, so the two may come from different runs.
            if (m[k].seconds < best[k].seconds)
                best[k].seconds = m[k].seconds;
            best[k].peakKiB = std::max(best[k].peakKiB, m[k].peakKiB);
        }
    }
    std::printf("best of %d, wall clock; peak resident memory\n", runs);
    std::printf("  mdb-export coldeta, both seasons : %7.2f s  %6.0f MiB\n", best[0].seconds, best[0].peakKiB / 1024.0);
    // The ratio divides a category's best time by the export's best time: 2.00 means grupo-d took
    // twice as long as reading both seasons' rows once.
    for (int k = 1; k < kMeasured; ++k)
        std::printf("  pendolia-cli grupo-d category %s  : %7.2f s  %6.0f MiB  ratio %.2f\n", categories[k - 1],
                    best[k].seconds, best[k].peakKiB / 1024.0, best[k].seconds / best[0].seconds);
    if (!keep)
        fs::remove_all(dir);
    else
        std::printf("files kept in %s\n", dir.c_str());
    return 0;
}

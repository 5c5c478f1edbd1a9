// Writing a race database: 200,000 coldeta rows (the race table layout) to a Jet 4 and a Jet 3
// file, and the whole make-race-db road (JSON description parsed, then written). Best of three.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "demo/jet_writer.hpp"
#include "demo/race_json.hpp"

using namespace pendolia;

namespace {

// Size of the one coldeta table behind all three timings, so the Jet 4, Jet 3 and JSON figures are
// taken on the same rows.
constexpr int kRows = 200'000;

// Runs f three times and keeps the shortest wall time by the steady clock. The starting value of
// 1e9 s is larger than any run, so the first run always replaces it.
template <typename F>
double bestSeconds(F&& f)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

JetTable resultTable()
{
    // Copies the coldeta layout. The values pushed below follow its column order position by
    // position.
    JetTable t = *raceTableLayout("coldeta");
    t.rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        // Race codes cycle through thirty values, 2510 to 2539: row 0 gets "2510" and row 31 gets
        // "2511".
        const std::string race = "25" + std::to_string(10 + i % 30);
        // One value per layout column, in order. For row 5 the ring is "25-100005", the flag is
        // "S" (5 % 5 == 0), the time is "09:30:15" and the twelfth text is "". The rows mix two
        // clock formats, empty and non-empty texts, and a default JetValue.
        t.rows.push_back({race, std::to_string(20 + i % 6) + "-" + std::to_string(100000 + i), std::to_string(1000 + i % 400),
                          std::to_string(10 + i % 20), 100000.0 + i * 3.7, static_cast<double>(i % 2000 + 1),
                          std::string(i % 5 == 0 ? "S" : "N"), 1000.0 + (i % 997) / 7.0,
                          std::string(i % 2 ? "09:30:15" : "093015"), std::string("E"), std::string(""),
                          std::string(i % 3 ? "" : "M"), JetValue{}, 1.0, std::string("F")});
    }
    return t;
}

} // namespace

int main()
{
    // The directory is named by process id, so two benchmarks running at once do not share files.
    // It is removed at the end.
    const auto dir = std::filesystem::temp_directory_path() / ("pendolia-bench-jet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The rows are built once, outside every timing, so the three figures measure writing or
    // parsing only.
    const std::vector<JetTable> tables = {resultTable()};

    const double jet4 = bestSeconds([&] { writeJetDatabase(dir / "pal25.mdb", JetVersion::Jet4, tables); });
    const auto size4 = std::filesystem::file_size(dir / "pal25.mdb");
    const double jet3 = bestSeconds([&] { writeJetDatabase(dir / "pal25j3.mdb", JetVersion::Jet3, tables); });
    const auto size3 = std::filesystem::file_size(dir / "pal25j3.mdb");

    // The description is written from the same rows outside the timing, so the JSON road rebuilds
    // exactly the table written above.
    writeRaceDescriptionFile(tables, dir / "pal25.json");
    // Times the parse plus the Jet 4 write. Compared with the Jet 4 figure above, the difference
    // is what going through JSON costs.
    const double fromJson = bestSeconds([&] { makeRaceDatabase(dir / "pal25.json", dir / "pal25b.mdb", JetVersion::Jet4); });

    // Sizes are divided by 1e6, so they are decimal megabytes.
    std::printf("write %d coldeta rows, Jet 4: %.3f s (%.1f MB)\n", kRows, jet4, size4 / 1e6);
    std::printf("write %d coldeta rows, Jet 3: %.3f s (%.1f MB)\n", kRows, jet3, size3 / 1e6);
    std::printf("make-race-db road (%.1f MB of JSON parsed, then Jet 4 written): %.3f s\n",
                std::filesystem::file_size(dir / "pal25.json") / 1e6, fromJson);
    std::filesystem::remove_all(dir);
    return 0;
}

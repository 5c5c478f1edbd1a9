// A national season's worth of data: reading 1,000,000 coldeta rows from a Jet 4 file (scoring
// fields with the prize-list filter, then every field; mdb-export of the same table for
// comparison) and writing 1,000,000 rows to the work tables.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "data/race_database.hpp"
#include "data/work_store.hpp"
#include "demo/jet_writer.hpp"
#include "stopwatch.hpp"

using namespace pendolia;

namespace {

constexpr int kRows = 1'000'000;

// The coldeta columns are declared here rather than taken from the race table layout. Every row's
// values follow that declared order.
void writeSeason(const std::filesystem::path& file)
{
    JetWriter w(file, JetVersion::Jet4);
    w.beginTable("coldeta", {{"codigo", JetType::Text, 10},      {"anilla", JetType::Text, 15},
                             {"socio", JetType::Text, 10},       {"club", JetType::Text, 10},
                             {"distancia", JetType::Double},     {"provi", JetType::LongInteger},
                             {"veinte", JetType::Text, 1},       {"velocidad", JetType::Double},
                             {"comprobacion", JetType::Text, 10}, {"pais", JetType::Text, 5},
                             {"itali", JetType::Text, 10},       {"macom", JetType::Text, 10},
                             {"desid", JetType::Text, 10},       {"dia", JetType::LongInteger},
                             {"nasofe", JetType::Text, 10}});
    // veinte is "S" on every fifth row (i % 5 == 0), so the prize-list scan below keeps 200,000 of
    // the 1,000,000 rows.
    for (int i = 0; i < kRows; ++i)
        w.addRow({"V" + std::to_string(i % 300), "07-" + std::to_string(i), std::string("0042"), std::string("C1"),
                  412345.6 + i, static_cast<double>(i % 5000 + 1), std::string(i % 5 ? "N" : "S"), 1234.5,
                  std::string("08:12:33"), std::string("ES"), std::string("x"), std::string("y"), std::string("z"),
                  1.0, std::string("n")});
    w.finish();
}

} // namespace

int main()
{
    const auto dir = std::filesystem::temp_directory_path() / ("pendolia-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto season = dir / "pal07.mdb";

    std::printf("write %d-row Jet 4 file: %.2f s\n", kRows, seconds([&] { writeSeason(season); }));

    auto db = RaceDatabase::open(season, "pal07.mdb");
    long kept = 0;
    const double scoring = seconds([&] {
        // Reads the scoring fields for the named columns, with a filter that keeps rows whose
        // veinte equals "S". The sink only counts, so the time is the scan and the filter alone.
        db->scanColdeta(ColdetaFields::Scoring, {"codigo", "anilla", "socio", "distancia", "provi", "veinte"},
                        [](const ColdetaRow& r) { return r.veinte == Value("S"); }, [&](ColdetaRow&&) { ++kept; });
    });
    std::printf("read scoring fields, prize list only (%ld rows kept): %.2f s\n", kept, scoring);

    long all = 0;
    // No column list and no filter. The count is of every row the scan delivers.
    const double full = seconds([&] { db->scanColdeta(ColdetaFields::Classification, {}, {}, [&](ColdetaRow&&) { ++all; }); });
    std::printf("read every field (%ld rows): %.2f s\n", all, full);

    // The path is single-quoted and all output is discarded. The return value is ignored, so a
    // missing mdb-export still prints a time.
    const std::string exportCommand = "mdb-export '" + season.string() + "' coldeta > /dev/null 2>&1";
    std::printf("mdb-export of the same table: %.2f s\n", seconds([&] { (void)std::system(exportCommand.c_str()); }));

    // The rows are built before any timing. anilla uses i / 3, so each ring appears three times:
    // rows 0 to 2 all carry "07-0".
    std::vector<ScoringRow> rows(kRows);
    for (int i = 0; i < kRows; ++i) {
        ScoringRow& r = rows[static_cast<std::size_t>(i)];
        r.anilla = "07-" + std::to_string(i / 3);
        r.codigo = "V" + std::to_string(i % 300);
        r.socio = 40;
        r.licencia = "0042";
        r.distancia = 412;
        r.coef = 12.3456;
        r.paloma = 1500;
        r.fecha = DateTime{2007, 5, 1};
        r.puesto = i % 100;
        r.cnombre = "Peñíscola";
    }
    // One third as many totals rows as scoring rows, all of them identical.
    std::vector<TotalsRow> totals(kRows / 3, TotalsRow{"07-1", "0042", 5, 2000, 55.5});
    WorkStore work(dir / "grupod.db");
    std::printf("work tables, replace with %d + %d rows: %.2f s\n", kRows, kRows / 3,
                seconds([&] { work.replace(rows, totals); }));
    // The second replace runs on tables that are already full, so it measures replacing existing
    // contents.
    std::printf("work tables, replace again: %.2f s\n", seconds([&] { work.replace(rows, totals); }));
    // The rows read back are discarded; only the time is reported.
    std::printf("work tables, read all back: %.2f s\n", seconds([&] { (void)work.scoringRows(); }));

    std::filesystem::remove_all(dir);
    return 0;
}

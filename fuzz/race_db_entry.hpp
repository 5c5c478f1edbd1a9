#pragma once
// One input of the race-database fuzzer: arbitrary bytes taken as a season's palNN.mdb and driven
// through the reader and every consumer of its rows (Grupo D in all categories, Grupo C, the race
// classification with its document and printed pages, the work tables). Shared by the libFuzzer
// target and by the corpus replay test, so that both exercise exactly the same path.
//
// The only failure a damaged file may cause is RaceDbError; anything else escapes to the caller
// (the fuzzer reports it, the replay test fails).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "classification/classification.hpp"
#include "classification/classification_document.hpp"
#include "classification/classification_page.hpp"
#include "classification/classification_source.hpp"
#include "data/race_database.hpp"
#include "data/work_store.hpp"
#include "groupc/group_c.hpp"
#include "groupd/group_d.hpp"
#include "scoring/listing.hpp"
#include "scoring/scoring_engine.hpp"

namespace pendolia::fuzzing {

// What one input gave; the replay test checks the messages.
struct RaceDbOutcome {
    bool opened = false;         // RaceDatabase::open succeeded
    std::string error;           // the RaceDbError message, when there was one
    std::size_t prizeRows = 0;   // prize rows of the season
    std::size_t rankedPigeons = 0;
};

inline groupd::GroupDInputs fuzzGroupDInputs(groupd::Category category, const std::string& ring)
{
    groupd::GroupDInputs in;
    in.category = category;
    in.loaded.percentage = 20;
    in.loaded.members = 0;
    in.loaded.pigeons = {0, 10, 100};
    in.season1 = "2007";
    in.season2 = "2007";
    in.kms = "0";
    in.races = "3";
    in.from1 = "0";
    in.to1 = "100000";
    in.from2 = "100";
    in.to2 = "700";
    in.from3 = "-1e9";
    in.to3 = "1e9";
    in.ring = ring;
    return in;
}

inline groupc::GroupCInputs fuzzGroupCInputs(const std::string& ring, const std::string& sex)
{
    groupc::GroupCInputs in;
    in.wciento = 20;
    in.wconcursante = 0;
    in.wpalomas = 0;
    in.season1 = "2007";
    in.season2 = "2007";
    in.maleFirst = "100";
    in.femaleFirst = "50";
    in.maleSecond = "100";
    in.femaleSecond = "50";
    in.sex = sex;
    in.canilla = ring;
    return in;
}

// Everything downstream of the reader, on one open database.
inline void driveRaceDatabase(RaceDatabase& db, WorkStore* work, RaceDbOutcome& outcome)
{
    const scoring::SeasonData season = scoring::loadSeason(db);
    outcome.prizeRows = season.prizeRows.size();
    const scoring::OwnerIndex members(db.socios(scoring::sociosRankingFields(true)));

    for (auto category : {groupd::Category::A, groupd::Category::B, groupd::Category::C, groupd::Category::D,
                          groupd::Category::E}) {
        const auto in = fuzzGroupDInputs(category, "");
        const auto out = groupd::computeGroupD(in, &season, season, members);
        outcome.rankedPigeons += out.ranking.size();
        if (work)
            writeWorkTables(*work, out.tables);
        if (!out.ranking.empty())
            (void)groupd::pigeonHistory(out.tables.scoring, groupd::formulaOf(in), out.ranking.front().anilla);
    }

    // One pigeon, as the ring box asks for it: Grupo D with a ring filter and Grupo C.
    if (!season.prizeRows.empty()) {
        const std::string ring = season.prizeRows.front().anilla;
        const scoring::SeasonData one = scoring::loadSeason(db, ring);
        (void)groupd::computeGroupD(fuzzGroupDInputs(groupd::Category::A, ring), &one, one, members);
        for (const char* sex : {"Macho", "Hembra"})
            (void)groupc::computeGroupC(fuzzGroupCInputs(ring, sex), &one, one, members);
    }

    // The classification of the first races (each one reads the database again).
    std::size_t shown = 0;
    for (const auto& race : season.races) {
        if (shown == 3)
            break;
        if (race.cocodigo.isNull())
            continue;
        ++shown;
        const std::string code = race.cocodigo.text();
        const RaceSource source = readRaceSource(db, code);
        if (!source.race)
            continue;
        const ClassificationForm form = buildClassification(code, source, "FEDERACION", ',');
        (void)classificationDocumentLines(form);
        (void)classificationPage(form, source, ',');
    }
}

// Writes the bytes as `dir`/pal07.mdb and drives them through the whole chain.
inline RaceDbOutcome runRaceDbInput(const std::uint8_t* data, std::size_t size, const std::filesystem::path& dir,
                                    WorkStore* work)
{
    const auto file = dir / "pal07.mdb";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    RaceDbOutcome outcome;
    try {
        auto db = RaceDatabase::open(file, "C:\\Datos\\pal07.mdb");
        outcome.opened = true;
        driveRaceDatabase(*db, work, outcome);
    } catch (const RaceDbError& e) {
        outcome.error = e.what();
    }
    return outcome;
}

} // namespace pendolia::fuzzing

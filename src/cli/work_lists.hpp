#pragma once
// The lists the Grupo D and Grupo C windows show after a build, rebuilt from the current work
// tables for the commands that print or write them (grupo-d-history, write-list,
// write-certificate, print-certificate). The build record is read together with the tables and
// checked against what the command asks for; owners come from the second season's race
// database the build read.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/session.hpp"
#include "data/build_record.hpp"
#include "scoring/listing.hpp"

namespace pendolia::cli {

// The "build" object of --json: group, category, ring, sex, seasons, files, conditions, time.
nlohmann::json buildJson(const BuildRecord& build);

// The record, when it serves the request; else CliError saying what the work tables hold and
// which command to run first ("...; ejecute antes grupo-d --category E").
const BuildRecord& requireBuild(const std::optional<BuildRecord>& record, const OutputRequest& request);

struct BuildLists {
    BuildRecord build;
    std::vector<scoring::RankingRow> ranking; // when asked for
    std::optional<scoring::RankingRow> ranked; // the one row asked for, when ranked
    std::vector<scoring::HistoryRow> history; // of the ring asked for, else of a Grupo C build's pigeon
};

struct ListsWanted {
    bool ranking = true;
    std::optional<std::string> historyOf; // a ring; unset: the judged pigeon of a Grupo C build
    bool history = true;
};

// One row of the ranking alone, with its place, read without the rest of the ranking: the row of
// this ring, or the first row when no ring is named.
struct OneRankedRow {
    std::optional<std::string> ring;
};

// Reads the record and the work tables in one read (another program's build is seen whole or
// not at all), refuses as requireBuild does, and makes the lists in the order of the build.
// `oneRanked` fills BuildLists::ranked.
BuildLists readBuildLists(Session& session, const OutputRequest& request, const ListsWanted& wanted,
                          const std::optional<OneRankedRow>& oneRanked = std::nullopt);

} // namespace pendolia::cli

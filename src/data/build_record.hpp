#pragma once
// The record of the build that filled the work tables: the group, the category (Grupo D) or the
// judged pigeon and its sex (Grupo C), the ring filter, the seasons and race databases read, the
// condition values used and the time. It is written in the same transaction as the tables, so
// the tables never hold the rows of one build under the record of another. Every output that
// reads the tables checks the record first and refuses a request for anything else.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/date_time.hpp"

namespace pendolia {

struct BuildRecord {
    char group = 'D';              // 'D' (Grupo D) or 'C' (Grupo C)
    std::string category;          // Grupo D: "A" .. "E"; Grupo C: ""
    std::string ring;              // Grupo C: the judged pigeon; Grupo D: the ring filter, "" for all
    std::string sex;               // Grupo C: "Macho" or "Hembra"; Grupo D: ""
    std::string season1, season2;  // the season texts the build used
    std::optional<std::string> file1; // race database of the first season, when one was read
    std::string file2;                // race database of the second season (owners come from it)
    // Named condition values as the build used them, in a fixed order per group ("km",
    // "porcentaje", ...). New kinds of condition (a scoring formula, say) are added by name.
    std::vector<std::pair<std::string, std::string>> conditions;
    DateTime time;                 // when the build was written
    // Grows with every record written to the same work database; with the other fields it tells
    // a window whether the tables are still those of its own build.
    long long serial = 0;

    std::optional<std::string> condition(std::string_view name) const;
    bool operator==(const BuildRecord&) const = default;
};

// The local time of day now, to the second (the time of a build).
DateTime localTimeNow();

// What the work tables hold, in the operator's words: "Grupo D, categoria A",
// "Grupo D, categoria A (anilla 06-5)", "Grupo C (anilla 21-109071, Hembra)".
std::string describeBuild(const BuildRecord& record);

// What an output asks of the work tables. Unset values are taken from the build.
struct OutputRequest {
    std::optional<char> group;           // 'D' or 'C'; unset: whichever built the tables
    std::optional<std::string> category; // Grupo D
    std::optional<std::string> ring;     // Grupo C: the judged pigeon
    std::optional<std::string> sex;      // Grupo C
    std::optional<std::string> season2;
};

// Why the work tables cannot serve the request, in Spanish ("no hay ninguna tabla de trabajo
// elaborada", "las tablas de trabajo son del Grupo C (anilla 21-109071, Hembra)"); nullopt when
// they can. A missing record (a fresh work database, or one written before the record existed)
// is "no build yet". Categories compare without regard to case, rings with the blanks around
// them disregarded.
std::optional<std::string> buildMismatch(const std::optional<BuildRecord>& record, const OutputRequest& request);

} // namespace pendolia

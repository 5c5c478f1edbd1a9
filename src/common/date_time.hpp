#pragma once
// A calendar date with an optional time of day, as the race databases and work tables hold them.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pendolia {

struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool hasTime() const { return hour != 0 || minute != 0 || second != 0; }
    DateTime dateOnly() const { return {year, month, day, 0, 0, 0}; }
    auto operator<=>(const DateTime&) const = default;
    bool operator==(const DateTime&) const = default;

    // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"; nullopt for anything else or an impossible date.
    static std::optional<DateTime> parseIso(std::string_view text);
    // "YYYY-MM-DD", plus " HH:MM:SS" only when there is a time of day.
    std::string iso() const;

    // Jet keeps date/time values as days since 1899-12-30 (fraction = time of day).
    static std::optional<DateTime> fromJetDays(double days);
    double toJetDays() const;
};

} // namespace pendolia

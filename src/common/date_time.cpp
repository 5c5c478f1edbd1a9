/*
 * Converts DateTime values to and from ISO text and Jet day counts, using day numbers counted from
 * 1970-01-01 as common ground. parseIso checks the text's shape character by character, then the
 * calendar through validDate. fromJetDays and toJetDays go through civilFromDays and
 * daysFromCivil, shifted by kJetEpoch. A time of day is carried as seconds within the day.
 */
#include "common/date_time.hpp"

#include <cmath>
#include <cstdio>

namespace pendolia {

namespace {

// Gregorian rule: 1900 is not a leap year (divisible by 100), but 2000 is (divisible by 400).
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12 here; validDate checks the month before it asks for the day count.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 (proleptic Gregorian), after H. Hinnant's civil-days algorithm.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at the end of a year; January and
    // February belong to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is 25569 days before 1970-01-01, so this is -25569. fromJetDays adds it and toJetDays
// subtracts it.
const long long kJetEpoch = daysFromCivil(1899, 12, 30);

bool validDate(int y, int m, int d)
{
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

} // namespace

std::optional<DateTime> DateTime::parseIso(std::string_view text)
{
    DateTime t;
    auto digits = [&](std::size_t pos, std::size_t n, int& out) {
        if (pos + n > text.size())
            return false;
        int v = 0;
        for (std::size_t i = pos; i < pos + n; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            v = v * 10 + (text[i] - '0');
        }
        out = v;
        return true;
    };
    // Only these two exact lengths are accepted: no time zone, no fraction of a second, no 'T'
    // separator.
    if (!(text.size() == 10 || text.size() == 19))
        return std::nullopt;
    if (!digits(0, 4, t.year) || text[4] != '-' || !digits(5, 2, t.month) || text[7] != '-' || !digits(8, 2, t.day))
        return std::nullopt;
    if (text.size() == 19) {
        if (text[10] != ' ' || !digits(11, 2, t.hour) || text[13] != ':' || !digits(14, 2, t.minute) ||
            text[16] != ':' || !digits(17, 2, t.second))
            return std::nullopt;
        if (t.hour > 23 || t.minute > 59 || t.second > 59)
            return std::nullopt;
    }
    // "2023-02-29" passes every digit check but is refused here, because 2023 is not a leap year.
    if (!validDate(t.year, t.month, t.day))
        return std::nullopt;
    return t;
}

std::string DateTime::iso() const
{
    char buf[40];
    // Midnight counts as no time, so "2024-01-01 00:00:00" prints back as "2024-01-01".
    if (hasTime())
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::optional<DateTime> DateTime::fromJetDays(double days)
{
    // Jet stores negative dates as -(whole days) + fraction; keep to the range of years 1..9999.
    if (!std::isfinite(days) || days < -657434.0 || days > 2958465.99999)
        return std::nullopt;
    // For -1.25: whole is -1 and frac is 0.25, giving 21600 seconds, so the result is 1899-12-29
    // 06:00:00.
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    long long seconds = std::llround(frac * 86400.0);
    // For 0.9999999: the fraction rounds to 86400 seconds, so the result becomes the next day at
    // 00:00:00.
    if (seconds >= 86400) {
        // The time of day rounds up to midnight: the next calendar day, also before 1899-12-30
        // (there the whole part counts days back but the fraction still runs forward).
        seconds -= 86400;
        whole += 1;
    }
    DateTime t;
    civilFromDays(kJetEpoch + static_cast<long long>(whole), t.year, t.month, t.day);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

double DateTime::toJetDays() const
{
    double whole = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kJetEpoch);
    double frac = (hour * 3600 + minute * 60 + second) / 86400.0;
    // The mirror of fromJetDays: before the epoch the fraction is subtracted, so 1899-12-29 06:00
    // gives -1.25.
    return whole < 0 ? whole - frac : whole + frac;
}

} // namespace pendolia

/*
 * Describes the build held in the work tables and tells whether an output's request matches it.
 * buildMismatch checks the group first, then the category for Grupo D or the ring and sex for
 * Grupo C, then the second season, and returns the first mismatch as a Spanish sentence.
 */
#include "data/build_record.hpp"

#include <cctype>
#include <ctime>

namespace pendolia {

namespace {

std::string trimmed(std::string_view text)
{
    // Only spaces are trimmed; tabs stay.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::optional<std::string> BuildRecord::condition(std::string_view name) const
{
    // Linear search; the first entry with the name wins.
    for (const auto& [key, value] : conditions)
        if (key == name)
            return value;
    return std::nullopt;
}

DateTime localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string describeBuild(const BuildRecord& r)
{
    // Any group other than 'C' is described as Grupo D.
    if (r.group == 'C')
        return "Grupo C (anilla " + r.ring + ", " + r.sex + ")";
    std::string text = "Grupo D, categoria " + r.category;
    if (!r.ring.empty())
        text += " (anilla " + r.ring + ")";
    return text;
}

std::optional<std::string> buildMismatch(const std::optional<BuildRecord>& record, const OutputRequest& request)
{
    if (!record)
        return std::string("no hay ninguna tabla de trabajo elaborada");
    const std::string held = "las tablas de trabajo son del " + describeBuild(*record);
    if (request.group && record->group != *request.group)
        return held;
    if (record->group == 'D') {
        // A request of " a " matches a record category "A": the request is trimmed and both sides
        // are upper-cased.
        if (request.category && upper(trimmed(*request.category)) != upper(record->category))
            return held;
    } else {
        // A Grupo C build serves no request that names a category, not even an empty one.
        if (request.category)
            return held;
        if (request.ring && trimmed(*request.ring) != trimmed(record->ring))
            return held;
        // The sex must match exactly, case included.
        if (request.sex && *request.sex != record->sex)
            return held;
    }
    if (request.season2 && trimmed(*request.season2) != trimmed(record->season2))
        return held + ", segunda temporada " + record->season2;
    return std::nullopt;
}

} // namespace pendolia

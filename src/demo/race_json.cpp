#include "demo/race_json.hpp"

#include "common/checked_write.hpp"
#include "common/progress.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace pendolia {

namespace {

// Column types as a race-management program keeps them: codes, rings, licences, names, the
// one-letter marks and the clocking and release times are texts (a time such as 093015 must keep
// its leading zero, and some are written with colons); the race date is a date/time; distances
// (metres), speeds (metres per minute) and the release-point coordinates are doubles; counts,
// places, the prize percentage and the clocking day are long integers.
constexpr int kCode = 30;  // race, club and member codes, rings, licences
constexpr int kName = 100; // names of races, members and clubs, release places
constexpr int kMark = 10;  // one-letter marks and classes, countries, zones
constexpr int kTime = 20;  // clocking and release times

JetColumn text(const char* name, int length) { return {name, JetType::Text, length}; }
JetColumn longInt(const char* name) { return {name, JetType::LongInteger, 0}; }
JetColumn real(const char* name) { return {name, JetType::Double, 0}; }
JetColumn date(const char* name) { return {name, JetType::DateTime, 0}; }

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string jsonKind(const nlohmann::json& v)
{
    switch (v.type()) {
    case nlohmann::json::value_t::string:
        return "a text (" + v.dump() + ")";
    case nlohmann::json::value_t::boolean:
        return std::string("a boolean (") + (v.get<bool>() ? "true" : "false") + ")";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return "a number (" + v.dump() + ")";
    case nlohmann::json::value_t::array:
        return "a list";
    case nlohmann::json::value_t::object:
        return "an object";
    default:
        return "a value of another kind";
    }
}

// Field names are not case-sensitive ("Pais" and "pais" name the same field).
bool sameName(const std::string& lowerName, const std::string& key)
{
    if (lowerName.size() != key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerName[i])
            return false;
    }
    return true;
}

// `where` is made only when the value is refused.
template <typename Where>
JetValue cellFromJson(const JetColumn& column, const nlohmann::json& v, const Where& where)
{
    if (v.is_null())
        return JetValue{};
    switch (column.type) {
    case JetType::Text:
        if (!v.is_string())
            throw RaceJsonError(where() + "expected a text, found " + jsonKind(v));
        return v.get<std::string>();
    case JetType::LongInteger:
    case JetType::Integer: {
        if (!v.is_number())
            throw RaceJsonError(where() + "expected a whole number, found " + jsonKind(v));
        const double d = v.get<double>();
        const double lo = column.type == JetType::LongInteger ? -2147483648.0 : -32768.0;
        const double hi = column.type == JetType::LongInteger ? 2147483647.0 : 32767.0;
        if (std::trunc(d) != d || d < lo || d > hi)
            throw RaceJsonError(where() + "expected a whole number from " + std::to_string(static_cast<long long>(lo)) +
                                " to " + std::to_string(static_cast<long long>(hi)) + ", found " + v.dump());
        return d;
    }
    case JetType::Double:
        if (!v.is_number())
            throw RaceJsonError(where() + "expected a number, found " + jsonKind(v));
        return v.get<double>();
    case JetType::DateTime: {
        if (!v.is_string())
            throw RaceJsonError(where() + "expected a date \"YYYY-MM-DD\" or \"YYYY-MM-DD HH:MM:SS\", found " + jsonKind(v));
        auto d = DateTime::parseIso(v.get<std::string>());
        if (!d)
            throw RaceJsonError(where() + "expected a date \"YYYY-MM-DD\" or \"YYYY-MM-DD HH:MM:SS\", found " + v.dump());
        return *d;
    }
    }
    return JetValue{};
}

} // namespace

const std::vector<JetTable>& raceTableLayouts()
{
    static const std::vector<JetTable> layouts = {
        {"concurso",
         {text("cocodigo", kCode), text("conombre", kName), date("cofecha"), longInt("copalomas"),
          longInt("consocios"), longInt("coclubreales"), text("coadujov", kMark), text("conasofe", kMark),
          text("cosuelta", kTime), real("coordenada"), real("coabcisa"), text("cohuso", kMark),
          longInt("cociento")},
         {}},
        {"coldeta",
         {text("codigo", kCode), text("anilla", kCode), text("socio", kCode), text("club", kCode),
          real("distancia"), longInt("provi"), text("veinte", kMark), real("velocidad"),
          text("comprobacion", kTime), text("pais", kMark), text("itali", kMark), text("macom", kMark),
          text("desid", kMark), longInt("dia"), text("nasofe", kMark)},
         {}},
        {"socios",
         {text("slicencia", kCode), text("snombre", kName), text("sclub", kCode), text("standen", kMark),
          text("snotanden", kName)},
         {}},
        {"club", {text("ccodigo", kCode), text("cnombrea", kName)}, {}},
    };
    return layouts;
}

const JetTable* raceTableLayout(const std::string& name)
{
    for (const auto& t : raceTableLayouts())
        if (t.name == name)
            return &t;
    return nullptr;
}

std::vector<JetTable> raceTablesFromJson(const nlohmann::json& description)
{
    if (!description.is_object())
        throw RaceJsonError("the description must be a JSON object with the tables concurso, coldeta, socios, club");
    std::map<std::string, const nlohmann::json*> given;
    for (const auto& [key, value] : description.items()) {
        const JetTable* layout = raceTableLayout(lowerAscii(key));
        if (!layout)
            throw RaceJsonError("unknown table \"" + key + "\"; the tables are concurso, coldeta, socios, club");
        if (!given.emplace(layout->name, &value).second)
            throw RaceJsonError("table \"" + layout->name + "\" is given twice");
    }

    std::vector<JetTable> tables;
    for (const auto& layout : raceTableLayouts()) {
        auto it = given.find(layout.name);
        if (it == given.end())
            continue;
        const nlohmann::json& rows = *it->second;
        if (!rows.is_array())
            throw RaceJsonError(layout.name + ": expected a list of rows, found " + jsonKind(rows));
        JetTable table{layout.name, layout.columns, {}};
        table.rows.reserve(rows.size());
        std::size_t number = 0;
        for (const auto& row : rows) {
            ++number;
            // Only an error needs the text naming the row.
            auto rowText = [&] { return layout.name + ", row " + std::to_string(number); };
            if (!row.is_object())
                throw RaceJsonError(rowText() + ": a row must be a JSON object, found " + jsonKind(row));
            std::vector<JetValue> cells(layout.columns.size());
            std::vector<bool> seen(layout.columns.size(), false);
            for (auto it = row.begin(); it != row.end(); ++it) {
                const std::string& key = it.key();
                std::size_t index = layout.columns.size();
                for (std::size_t c = 0; c < layout.columns.size(); ++c)
                    if (sameName(layout.columns[c].name, key)) {
                        index = c;
                        break;
                    }
                if (index == layout.columns.size())
                    throw RaceJsonError(rowText() + ": unknown key \"" + key + "\"");
                if (seen[index])
                    throw RaceJsonError(rowText() + ", key \"" + key + "\": the field is given twice");
                seen[index] = true;
                cells[index] = cellFromJson(layout.columns[index], it.value(),
                                            [&] { return rowText() + ", key \"" + key + "\": "; });
            }
            table.rows.push_back(std::move(cells));
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

std::vector<JetTable> raceTablesFromJsonText(std::string_view text)
{
    nlohmann::json description;
    try {
        description = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw RaceJsonError(std::string("not valid JSON: ") + e.what());
    }
    return raceTablesFromJson(description);
}

nlohmann::ordered_json raceTablesToJson(const std::vector<JetTable>& tables)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& table : tables) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const auto& row : table.rows) {
            nlohmann::ordered_json r = nlohmann::ordered_json::object();
            for (std::size_t c = 0; c < table.columns.size() && c < row.size(); ++c) {
                const JetColumn& column = table.columns[c];
                const JetValue& v = row[c];
                if (const auto* s = std::get_if<std::string>(&v))
                    r[column.name] = *s;
                else if (const auto* d = std::get_if<double>(&v)) {
                    if (column.type == JetType::LongInteger || column.type == JetType::Integer)
                        r[column.name] = static_cast<long long>(*d);
                    else
                        r[column.name] = *d;
                } else if (const auto* t = std::get_if<DateTime>(&v))
                    r[column.name] = t->iso();
                else
                    r[column.name] = nullptr;
            }
            rows.push_back(std::move(r));
        }
        out[table.name] = std::move(rows);
    }
    return out;
}

void writeRaceDescriptionFile(const std::vector<JetTable>& tables, const std::filesystem::path& file)
{
    const nlohmann::ordered_json json = raceTablesToJson(tables);
    std::string text = "{";
    bool firstTable = true;
    for (const auto& [name, rows] : json.items()) {
        text += firstTable ? "\n" : ",\n";
        firstTable = false;
        text += nlohmann::json(name).dump() + ": [";
        bool firstRow = true;
        for (const auto& row : rows) {
            text += firstRow ? "\n  " : ",\n  ";
            firstRow = false;
            text += row.dump();
        }
        text += rows.empty() ? "]" : "\n]";
    }
    text += "\n}\n";

    try {
        writeFileChecked(file, text);
    } catch (const FileWriteError& e) {
        throw RaceJsonError(e.what());
    }
}

std::vector<std::pair<std::string, std::size_t>> makeRaceDatabase(const std::filesystem::path& description,
                                                                 const std::filesystem::path& database,
                                                                 JetVersion version)
{
    if (progressWanted())
        reportProgress("Leyendo " + description.string());
    std::ifstream in(description, std::ios::binary);
    if (!in)
        throw RaceJsonError("cannot read the description " + description.string());
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<JetTable> tables;
    try {
        tables = raceTablesFromJsonText(text.str());
    } catch (const RaceJsonError& e) {
        throw RaceJsonError(description.string() + ": " + e.what());
    }
    if (progressWanted())
        reportProgress("Escribiendo " + database.string());
    writeJetDatabase(database, version, tables);
    std::vector<std::pair<std::string, std::size_t>> written;
    for (const auto& t : tables)
        written.emplace_back(t.name, t.rows.size());
    return written;
}

} // namespace pendolia

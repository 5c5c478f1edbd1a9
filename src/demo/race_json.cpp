#include "demo/race_json.hpp"

#include "common/checked_write.hpp"
#include "common/progress.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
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

// One row of the description as the cells of its table. Throws RaceJsonError naming the row.
std::vector<JetValue> rowCells(const JetTable& layout, const nlohmann::json& row, std::size_t number)
{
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
        cells[index] =
            cellFromJson(layout.columns[index], it.value(), [&] { return rowText() + ", key \"" + key + "\": "; });
    }
    return cells;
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
            table.rows.push_back(rowCells(layout, row, number));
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

namespace {

// Builds one JSON value from the events of a streaming parse: a table that is not a list, or one
// row. Equal keys in an object keep the last value, as a whole parse does.
class ValueBuilder {
public:
    bool building() const { return building_; }
    void begin()
    {
        root_ = nlohmann::json();
        stack_.clear();
        building_ = true;
    }
    // Returns true when the value is complete.
    bool put(nlohmann::json value)
    {
        const bool container = value.is_object() || value.is_array();
        nlohmann::json* placed = place(std::move(value));
        if (container) {
            stack_.push_back(placed);
            return false;
        }
        return stack_.empty() && finish();
    }
    void key(const std::string& key) { key_ = key; }
    // The end of an object or list; true when the value is complete.
    bool close()
    {
        stack_.pop_back();
        return stack_.empty() && finish();
    }
    nlohmann::json& value() { return root_; }

private:
    nlohmann::json* place(nlohmann::json value)
    {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        nlohmann::json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        nlohmann::json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }
    bool finish()
    {
        building_ = false;
        return true;
    }
    nlohmann::json root_;
    std::vector<nlohmann::json*> stack_;
    std::string key_;
    bool building_ = false;
};

// A key of the description's object, in the order of the file.
struct GivenTable {
    std::string key;
    const JetTable* layout = nullptr; // nullptr: no table of that name
    bool isList = false;
    nlohmann::json value; // when it is not a list: what it is, for the message
    std::size_t rows = 0;
    std::optional<std::string> error; // the first row that cannot be used
};

// Reads the description with nlohmann's streaming (SAX) parser, one row at a time. In the check
// pass it lists the tables given and converts every row only to find the first fault of each; in
// a writing pass it gives the rows of the tables due, in their order, to the Jet writer.
class DescriptionReader : public nlohmann::json::json_sax_t {
public:
    struct Due {
        std::size_t given; // which key of the file
        const JetTable* layout;
    };

    // Check pass.
    explicit DescriptionReader(std::vector<GivenTable>& given) : given_(&given) {}
    // Writing pass: writes the due tables from `next` on, in that order, while the file allows.
    DescriptionReader(JetWriter& writer, const std::vector<Due>& due, std::size_t& next)
        : writer_(&writer), due_(&due), next_(&next)
    {
    }

    bool topIsObject() const { return topIsObject_; }
    const std::optional<std::string>& syntaxError() const { return syntaxError_; }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& v) override { return scalar(v); }
    bool binary(binary_t&) override { return true; } // JSON text has none

    bool start_object(std::size_t) override
    {
        if (skip_) {
            ++skip_;
            return true;
        }
        if (builder_.building()) {
            builder_.put(nlohmann::json::object());
            return true;
        }
        if (depth_ == 0) {
            topIsObject_ = true;
            ++depth_;
            return true;
        }
        startValue();
        builder_.put(nlohmann::json::object());
        return true;
    }
    bool key(string_t& key) override
    {
        if (skip_)
            return true;
        if (builder_.building())
            builder_.key(key);
        else if (depth_ == 1)
            startTable(key);
        return true;
    }
    bool end_object() override
    {
        if (!closedInner())
            --depth_;
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (skip_) {
            ++skip_;
            return true;
        }
        if (builder_.building()) {
            builder_.put(nlohmann::json::array());
            return true;
        }
        // A description that is not an object is refused after the parse, and a table not due
        // in a writing pass is passed over: their values are not kept.
        if (depth_ == 0 || (depth_ == 1 && !given_ && !writing())) {
            skip_ = 1;
            return true;
        }
        if (depth_ == 1) {
            // The rows of a table, one at a time.
            ++depth_;
            if (given_)
                given_->back().isList = true;
            else
                writer_->beginTable(due_->at(*next_).layout->name, due_->at(*next_).layout->columns);
            return true;
        }
        startValue();
        builder_.put(nlohmann::json::array());
        return true;
    }
    bool end_array() override
    {
        if (closedInner())
            return true;
        if (depth_ == 2 && writing())
            ++*next_;
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override
    {
        syntaxError_ = e.what();
        return false;
    }

private:
    bool writing() const { return writer_ && *next_ < due_->size() && due_->at(*next_).given == current_; }

    void startTable(const std::string& key)
    {
        ++keys_;
        current_ = keys_ - 1;
        rowNumber_ = 0;
        if (given_) {
            GivenTable t;
            t.key = key;
            t.layout = raceTableLayout(lowerAscii(key));
            given_->push_back(std::move(t));
        }
    }
    // A value below the top object: a table that is not a list (depth 1) or a row (depth 2).
    void startValue() { builder_.begin(); }
    bool scalar(nlohmann::json v)
    {
        if (skip_ || depth_ == 0)
            return true; // a description that is not an object: refused after the parse
        if (!builder_.building())
            startValue();
        if (builder_.put(std::move(v)))
            endValue();
        return true;
    }
    // The end of an object or array inside a passed-over value or a value being kept: true when
    // that was all there was to do.
    bool closedInner()
    {
        if (skip_) {
            --skip_;
            return true;
        }
        if (builder_.building()) {
            if (builder_.close())
                endValue();
            return true;
        }
        return false;
    }
    void endValue()
    {
        nlohmann::json& value = builder_.value();
        if (depth_ == 1) {
            if (given_)
                given_->back().value = std::move(value);
            return;
        }
        ++rowNumber_;
        if (given_) {
            GivenTable& t = given_->back();
            ++t.rows;
            if (t.layout && !t.error) {
                try {
                    (void)rowCells(*t.layout, value, rowNumber_);
                } catch (const RaceJsonError& e) {
                    t.error = e.what();
                }
            }
        } else if (writing()) {
            writer_->addRow(rowCells(*due_->at(*next_).layout, value, rowNumber_));
        }
    }

    std::vector<GivenTable>* given_ = nullptr;
    JetWriter* writer_ = nullptr;
    const std::vector<Due>* due_ = nullptr;
    std::size_t* next_ = nullptr;
    ValueBuilder builder_;
    int depth_ = 0; // 1: in the description's object, 2: in a table's list
    int skip_ = 0;  // depth inside a value passed over
    bool topIsObject_ = false;
    std::size_t keys_ = 0;
    std::size_t current_ = 0;
    std::size_t rowNumber_ = 0;
    std::optional<std::string> syntaxError_;
};

// One streaming pass over the description file.
void readDescription(const std::filesystem::path& description, DescriptionReader& reader)
{
    std::ifstream in(description, std::ios::binary);
    if (!in)
        throw RaceJsonError("cannot read the description " + description.string());
    nlohmann::json::sax_parse(in, &reader);
    if (reader.syntaxError())
        throw RaceJsonError(description.string() + ": not valid JSON: " + *reader.syntaxError());
}

} // namespace

std::vector<std::pair<std::string, std::size_t>> makeRaceDatabase(const std::filesystem::path& description,
                                                                 const std::filesystem::path& database,
                                                                 JetVersion version)
{
    // The description is read twice, a row at a time, so that a season of any size needs little
    // memory: first to find every fault (reported as a whole read of the description would
    // report them, before anything is written), then to write the tables.
    if (progressWanted())
        reportProgress("Leyendo " + description.string());
    std::vector<GivenTable> given;
    {
        DescriptionReader check(given);
        readDescription(description, check);
        if (!check.topIsObject())
            throw RaceJsonError(
                description.string() +
                ": the description must be a JSON object with the tables concurso, coldeta, socios, club");
    }
    auto refuse = [&](const std::string& what) { throw RaceJsonError(description.string() + ": " + what); };
    // A key given more than once counts with its last value; keys are looked at in sorted order.
    std::map<std::string, std::size_t> lastOfKey;
    for (std::size_t i = 0; i < given.size(); ++i)
        lastOfKey[given[i].key] = i;
    std::map<std::string, std::size_t> byTable;
    for (const auto& [key, index] : lastOfKey) {
        const JetTable* layout = given[index].layout;
        if (!layout)
            refuse("unknown table \"" + key + "\"; the tables are concurso, coldeta, socios, club");
        if (!byTable.emplace(layout->name, index).second)
            refuse("table \"" + layout->name + "\" is given twice");
    }
    std::vector<DescriptionReader::Due> due;
    std::vector<std::pair<std::string, std::size_t>> written;
    for (const auto& layout : raceTableLayouts()) {
        auto it = byTable.find(layout.name);
        if (it == byTable.end())
            continue;
        const GivenTable& t = given[it->second];
        if (!t.isList)
            refuse(layout.name + ": expected a list of rows, found " + jsonKind(t.value));
        if (t.error)
            refuse(*t.error);
        due.push_back({it->second, &layout});
        written.emplace_back(layout.name, t.rows);
    }

    if (progressWanted())
        reportProgress("Escribiendo " + database.string());
    JetWriter writer(database, version);
    // Tables are written in their fixed order; one pass writes as many as the file gives in that
    // order (all of them for a description the program wrote).
    std::size_t next = 0;
    while (next < due.size()) {
        const std::size_t before = next;
        DescriptionReader write(writer, due, next);
        readDescription(description, write);
        if (next == before)
            throw RaceJsonError(description.string() + ": the description changed while it was read");
    }
    writer.finish();
    return written;
}

} // namespace pendolia

/*
 * Keeps the program's settings in an SQLite file with two tables: `categoria`, whose first row by
 * categoria then rowid is the conditions record, and `ajustes`, key/value rows for the extra
 * settings. The constructor creates or completes the schema only when something is lacking, and
 * every write method runs inside a transaction. Column lists, schema and binding order all come
 * from conditionFields(), which keeps reads and writes aligned by position. importJet picks the
 * same record out of an old Jet settings database through JetFile.
 */
#include "data/settings_store.hpp"

#include <sqlite3.h>

#include <set>

#include "data/race_database.hpp"
#include "data/sqlite_db.hpp"

namespace pendolia {

namespace {

const char* const kExtraTable = "ajustes";

// Column names are quoted and kept in conditionFields() order; loadConditions reads result columns
// by that position and the INSERT binds in it.
std::string columnList()
{
    std::string list;
    for (const auto& f : conditionFields()) {
        if (!list.empty())
            list += ", ";
        list += sql::quoted(f.name);
    }
    return list;
}

// The row that is "the" conditions record: the first in the order of the start-up query.
const char* const kFirstRow = " FROM categoria ORDER BY \"categoria\", rowid LIMIT 1";

// Creates whichever tables are missing, then adds each condition field that categoria lacks, typed
// TEXT or REAL as the field says.
void createSchema(sqlite3* db, const std::filesystem::path& file)
{
    std::string columns;
    for (const auto& f : conditionFields()) {
        if (!columns.empty())
            columns += ", ";
        columns += sql::quoted(f.name) + (f.isText ? " TEXT" : " REAL");
    }
    sql::exec(db, "CREATE TABLE IF NOT EXISTS categoria (" + columns + ")", file);
    sql::exec(db, std::string("CREATE TABLE IF NOT EXISTS ") + kExtraTable + " (clave TEXT PRIMARY KEY, valor TEXT)", file);

    // A database made by an earlier version may lack fields: add them.
    std::set<std::string> present;
    {
        // The columns are collected before any ALTER, so the loop below compares against the table
        // as it was on entry.
        sql::Statement info(db, "SELECT name FROM pragma_table_info('categoria')", file);
        while (info.step())
            present.insert(info.text(0).value_or(""));
    }
    for (const auto& f : conditionFields()) {
        bool found = false;
        // A column counts as a field only when findConditionField maps its name to that very field
        // entry (compared by address), not by comparing the text directly.
        for (const auto& p : present)
            found = found || findConditionField(p) == &f;
        if (!found)
            sql::exec(db, "ALTER TABLE categoria ADD COLUMN " + sql::quoted(f.name) + (f.isText ? " TEXT" : " REAL"), file);
    }
}

// Whether both tables are there with every field of the record.
bool schemaComplete(sqlite3* db, const std::filesystem::path& file)
{
    {
        sql::Statement tables(db,
                              std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                          "('categoria', '") + kExtraTable + "')",
                              file);
        // Exactly two matching names means both categoria and ajustes exist; any other count sends
        // the caller to createSchema.
        if (!tables.step() || tables.integer(0) != 2)
            return false;
    }
    std::set<const ConditionField*> present;
    sql::Statement info(db, "SELECT name FROM pragma_table_info('categoria')", file);
    while (info.step())
        if (const ConditionField* f = findConditionField(info.text(0).value_or("")))
            present.insert(f);
    // Columns that map to no field are ignored and the set removes duplicates, so the schema
    // counts as complete only when every field is reached by some column.
    return present.size() == conditionFields().size();
}

// Updates the record row when one exists, else inserts one; any other rows in categoria are left
// untouched.
void writeConditions(sqlite3* db, const std::filesystem::path& file, const Conditions& c)
{
    const auto& fields = conditionFields();
    std::optional<long long> rowid;
    {
        sql::Statement find(db, std::string("SELECT rowid") + kFirstRow, file);
        if (find.step())
            rowid = find.integer(0);
    }
    std::string text;
    if (rowid) {
        for (const auto& f : fields)
            text += (text.empty() ? "" : ", ") + sql::quoted(f.name) + " = ?";
        text = "UPDATE categoria SET " + text + " WHERE rowid = ?";
    } else {
        std::string marks;
        for (std::size_t i = 0; i < fields.size(); ++i)
            marks += i ? ", ?" : "?";
        text = "INSERT INTO categoria (" + columnList() + ") VALUES (" + marks + ")";
    }
    sql::Statement write(db, text, file);
    int index = 1;
    for (const auto& f : fields) {
        if (f.isText)
            write.bind(index++, c.*(f.text));
        else
            write.bind(index++, c.*(f.number));
    }
    // With n fields the SET takes parameters 1..n, so the WHERE rowid is parameter n+1, which is
    // where index stands after the loop.
    if (rowid)
        write.bindInt(index, *rowid);
    write.step();
}

// Replaces the whole ajustes table: every row is deleted, then one row is inserted per key. The
// keys are four fixed names, "unidad." plus a drive letter, and formulaKey(letter). reset() lets
// the one prepared statement be reused for each row.
void writeExtra(sqlite3* db, const std::filesystem::path& file, const ExtraSettings& extra)
{
    sql::exec(db, std::string("DELETE FROM ") + kExtraTable, file);
    sql::Statement put(db, std::string("INSERT INTO ") + kExtraTable + " (clave, valor) VALUES (?, ?)", file);
    auto store = [&](const std::string& key, const std::string& value) {
        put.bind(1, std::optional<std::string>(key));
        put.bind(2, std::optional<std::string>(value));
        put.step();
        put.reset();
    };
    store("rutad", extra.rutad);
    store("presidente", extra.presidente);
    store("domicilio", extra.domicilio);
    store("federacion", extra.federacion);
    for (const auto& [letter, folder] : extra.unidades)
        store(std::string("unidad.") + letter, folder);
    for (const auto& [letter, formula] : extra.formulas)
        store(formulaKey(letter), std::string(formulaName(formula)));
}

} // namespace

// With ReadOnly access the constructor returns right after opening, so the schema is neither
// checked nor changed.
SettingsStore::SettingsStore(const std::filesystem::path& file, StoreAccess access) : file_(file)
{
    db_ = sql::open(file_, access);
    if (access == StoreAccess::ReadOnly)
        return;
    try {
        // The schema is made or completed only when it lacks something: opening an up-to-date
        // database writes nothing.
        if (!schemaComplete(db_, file_)) {
            sql::Transaction t(db_, file_);
            createSchema(db_, file_);
            t.commit();
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection is closed here
        // before rethrowing.
        sql::close(db_);
        db_ = nullptr;
        throw;
    }
}

SettingsStore::~SettingsStore()
{
    sql::close(db_);
}

std::optional<Conditions> SettingsStore::loadConditions() const
{
    sql::Statement read(db_, "SELECT " + columnList() + kFirstRow, file_);
    // An empty categoria table gives nullopt rather than a record of Nulls.
    if (!read.step())
        return std::nullopt;
    Conditions c;
    int column = 0;
    for (const auto& f : conditionFields()) {
        if (f.isText)
            c.*(f.text) = read.text(column++);
        else
            c.*(f.number) = read.number(column++);
    }
    return c;
}

void SettingsStore::saveConditions(const Conditions& conditions)
{
    sql::Transaction t(db_, file_);
    writeConditions(db_, file_, conditions);
    t.commit();
}

ExtraSettings SettingsStore::loadExtra() const
{
    ExtraSettings extra;
    sql::Statement read(db_, std::string("SELECT clave, valor FROM ") + kExtraTable, file_);
    while (read.step()) {
        // A stored formula that the category does not take is left out: the category then
        // scores by its usual formula. An unknown name (a later version's) is passed over.
        if (const auto key = parseExtraKey(read.text(0).value_or("")))
            setExtraValue(extra, *key, read.text(1).value_or(""));
    }
    return extra;
}

void SettingsStore::saveExtra(const ExtraSettings& extra)
{
    sql::Transaction t(db_, file_);
    writeExtra(db_, file_, extra);
    t.commit();
}

// Either part, or both, is written in one transaction, so they commit together or not at all.
void SettingsStore::save(const std::optional<Conditions>& conditions, const std::optional<ExtraSettings>& extra)
{
    sql::Transaction t(db_, file_);
    if (conditions)
        writeConditions(db_, file_, *conditions);
    if (extra)
        writeExtra(db_, file_, *extra);
    t.commit();
}

// Reads both parts, lets `change` edit a copy, and writes only what differs, all in one
// transaction. A change that leaves conditions empty writes no conditions, so the stored record
// stays.
void SettingsStore::update(const std::function<void(StoredSettings& settings)>& change)
{
    sql::Transaction t(db_, file_);
    StoredSettings before{loadConditions(), loadExtra()};
    StoredSettings after = before;
    change(after);
    const bool conditionsChanged = after.conditions && after.conditions != before.conditions;
    if (conditionsChanged)
        writeConditions(db_, file_, *after.conditions);
    if (after.extra != before.extra)
        writeExtra(db_, file_, after.extra);
    t.commit();
}

// Converts a RaceDbError into a StoreError, so Session's catch of StoreError also covers a damaged
// Jet file. No field is required, so a field the old table lacks arrives as Null. An empty table
// gives nullopt.
std::optional<Conditions> SettingsStore::importJet(const std::filesystem::path& mdbFile)
{
    const std::string shown = mdbFile.string();
    try {
        auto jet = JetFile::open(mdbFile, shown);
        if (!jet->hasTable("categoria"))
            throw StoreError(shown + ": falta la tabla categoria");
        const auto& fields = conditionFields();
        std::vector<std::string> names;
        for (const auto& f : fields)
            names.push_back(f.name);

        std::optional<Conditions> chosen;
        jet->scan("categoria", names, {}, 0, {}, [&](std::vector<Value>& values) {
            Conditions c;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const Value& v = values[i];
                if (fields[i].isText)
                    c.*(fields[i].text) = v.isNull() ? std::nullopt : std::optional<std::string>(v.text());
                else
                    c.*(fields[i].number) = v.number();
            }
            // The record is the first row in the order of `categoria` (Null first), as the
            // start-up query reads it.
            auto before = [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
                // Null sorts before any text. For rows "B", Null, "A" the choice goes "B", then
                // Null; "A" does not replace Null. Because the comparison is strict, ties keep the
                // earlier row in file order.
                if (!a)
                    return b.has_value();
                return b && *a < *b;
            };
            if (!chosen || before(c.categoria, chosen->categoria))
                chosen = std::move(c);
        });
        return chosen;
    } catch (const RaceDbError& e) {
        throw StoreError(e.what());
    }
}

} // namespace pendolia

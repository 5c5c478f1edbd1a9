#include "data/race_database.hpp"

#include <mdbtools.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

namespace pendolia {

namespace {

MdbHandle* handle(void* p) { return static_cast<MdbHandle*>(p); }

// Names are compared without regard to case: ASCII letters and Ñ/ñ (the field "año1").
std::string foldName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if (c == 0xC3 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x91) {
            out += "\xC3\xB1";
            ++i;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

bool sameName(const char* a, const std::string& b)
{
    return foldName(a) == foldName(b);
}

// Jet files begin with a database page whose header names the engine.
bool looksLikeJet(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[0x20] = {};
    if (!in.read(head, sizeof head))
        return false;
    if (head[0] != 0 || head[1] != 1 || head[2] != 0 || head[3] != 0)
        return false;
    if (std::memcmp(head + 4, "Standard Jet DB", 15) != 0 && std::memcmp(head + 4, "Standard ACE DB", 15) != 0)
        return false;
    const unsigned char version = static_cast<unsigned char>(head[0x14]);
    // Jet 3 pages are 2048 bytes, later versions 4096: the file holds at least the first page.
    in.seekg(0, std::ios::end);
    const auto size = static_cast<long long>(in.tellg());
    return version <= MDB_VER_ACCDB_2019 && size >= (version == MDB_VER_JET3 ? 2048 : 4096);
}

// libmdb converts text with iconv to the charset of $MDBICONV and reads Jet 3 text in the code page
// of the file header or $MDB_JET3_CHARSET. This program wants UTF-8, and Jet 3 text of the race
// program is Windows-1252, whatever the environment says.
bool setTextConversion(MdbHandle* mdb)
{
    const char* from = IS_JET3(mdb) ? "WINDOWS-1252" : "UCS-2LE";
    iconv_t in = iconv_open("UTF-8", from);
    if (in == reinterpret_cast<iconv_t>(-1))
        return false;
    if (mdb->iconv_in != reinterpret_cast<iconv_t>(-1))
        iconv_close(mdb->iconv_in);
    mdb->iconv_in = in;
    return true;
}

struct TableDefDeleter {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefDeleter>;

std::int64_t readInt64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

Value numberFromText(const char* text)
{
    if (!text)
        return Value::null();
    const char* end = text + std::strlen(text);
    double v = 0;
    auto [ptr, ec] = std::from_chars(text, end, v);
    if (ec != std::errc() || ptr == text)
        return Value::null();
    return Value(v);
}

// The value of one field of the current row (which lies in mdb->pg_buf).
Value convert(MdbHandle* mdb, MdbColumn* col, const MdbField& field)
{
    // A yes/no field keeps its value in the null mask; Jet's true is -1.
    if (col->col_type == MDB_BOOL)
        return Value(field.is_null ? 0.0 : -1.0);
    if (field.is_null)
        return Value::null();
    const unsigned char* p = mdb->pg_buf + field.start;
    const int size = field.siz;
    auto fits = [&](int n) { return size >= n && field.start >= 0 && field.start + n <= static_cast<int>(mdb->fmt->pg_size); };
    switch (col->col_type) {
    case MDB_BYTE:
        return fits(1) ? Value(static_cast<double>(p[0])) : Value::null();
    case MDB_INT:
        return fits(2) ? Value(static_cast<double>(static_cast<std::int16_t>(mdb_get_int16(mdb->pg_buf, field.start))))
                       : Value::null();
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return fits(4) ? Value(static_cast<double>(static_cast<std::int32_t>(mdb_get_int32(mdb->pg_buf, field.start))))
                       : Value::null();
    case MDB_FLOAT:
        return fits(4) ? Value(static_cast<double>(mdb_get_single(mdb->pg_buf, field.start))) : Value::null();
    case MDB_DOUBLE:
        return fits(8) ? Value(mdb_get_double(mdb->pg_buf, field.start)) : Value::null();
    case MDB_MONEY:
        return fits(8) ? Value(static_cast<double>(readInt64(p)) / 10000.0) : Value::null();
    case MDB_NUMERIC: {
        if (!fits(17))
            return Value::null();
        char* text = mdb_numeric_to_string(mdb, field.start, col->col_scale, col->col_prec);
        Value v = numberFromText(text);
        g_free(text);
        return v;
    }
    case MDB_DATETIME: {
        if (!fits(8))
            return Value::null();
        auto date = DateTime::fromJetDays(mdb_get_double(mdb->pg_buf, field.start));
        return date ? Value(*date) : Value::null();
    }
    case MDB_TEXT: {
        if (size <= 0)
            return Value(std::string());
        // 255 characters at most, up to 3 UTF-8 bytes each.
        char buf[2048];
        int n = mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(p), static_cast<std::size_t>(size), buf, sizeof buf);
        if (n < 0)
            n = 0;
        return Value(std::string(buf, static_cast<std::size_t>(n)));
    }
    case MDB_MEMO: {
        char* text = mdb_col_to_string(mdb, mdb->pg_buf, field.start, MDB_MEMO, size);
        Value v = Value(std::string(text ? text : ""));
        g_free(text);
        return v;
    }
    case MDB_REPID: {
        if (!fits(16))
            return Value::null();
        char* text = mdb_uuid_to_string_fmt(mdb->pg_buf, field.start, MDB_BRACES_4_2_2_8);
        Value v = Value(std::string(text ? text : ""));
        g_free(text);
        return v;
    }
    default:
        // Binary and OLE fields carry nothing this program reads.
        return Value::null();
    }
}

} // namespace

JetFile::JetFile(void* handle, std::string shownPath) : mdb_(handle), shownPath_(std::move(shownPath)) {}

JetFile::~JetFile()
{
    mdb_close(handle(mdb_));
}

std::unique_ptr<JetFile> JetFile::open(const std::filesystem::path& file, std::string shownPath)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        throw RaceDbError("no existe la base de datos " + shownPath);
    if (std::filesystem::is_directory(status) || !looksLikeJet(file))
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb)");
    // An absolute path keeps libmdb from searching $MDBPATH.
    const auto absolute = std::filesystem::absolute(file, ec);
    MdbHandle* mdb = mdb_open((ec ? file : absolute).c_str(), MDB_NOFLAGS);
    if (!mdb)
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb) o no se puede leer");
    std::unique_ptr<JetFile> jet(new JetFile(mdb, std::move(shownPath)));
    if (!setTextConversion(mdb))
        throw RaceDbError(jet->shownPath_ + ": no se puede convertir el texto de la base de datos");
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        throw RaceDbError(jet->shownPath_ + " no es una base de datos Jet (.mdb): no se puede leer su catálogo");
    return jet;
}

bool JetFile::isJet3() const
{
    return IS_JET3(handle(mdb_));
}

bool JetFile::hasTable(const std::string& table) const
{
    MdbHandle* mdb = handle(mdb_);
    for (unsigned i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && sameName(entry->object_name, table))
            return true;
    }
    return false;
}

void JetFile::scan(const std::string& tableName, const std::vector<std::string>& fields,
                   const std::vector<std::string>& required, std::size_t early,
                   const std::function<bool(const std::vector<Value>&)>& keep,
                   const std::function<void(std::vector<Value>&)>& row)
{
    MdbHandle* mdb = handle(mdb_);

    // The exact name first, then any spelling of it.
    MdbCatalogEntry* entry = nullptr;
    for (int pass = 0; pass < 2 && !entry; ++pass) {
        for (unsigned i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type != MDB_TABLE)
                continue;
            if (pass == 0 ? tableName == e->object_name : sameName(e->object_name, tableName)) {
                entry = e;
                break;
            }
        }
    }
    if (!entry)
        throw RaceDbError(shownPath_ + ": falta la tabla " + tableName);

    TableDefPtr table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()) || !table->columns)
        throw RaceDbError(shownPath_ + ": no se puede leer la tabla " + tableName);

    // Which column holds each wanted field (-1: the table lacks it).
    std::vector<int> columnOf(fields.size(), -1);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        for (int pass = 0; pass < 2 && columnOf[f] < 0; ++pass) {
            for (unsigned c = 0; c < table->num_cols; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
                if (pass == 0 ? fields[f] == col->name : sameName(col->name, fields[f])) {
                    columnOf[f] = static_cast<int>(c);
                    break;
                }
            }
        }
    }
    for (const auto& name : required) {
        bool found = false;
        for (unsigned c = 0; c < table->num_cols && !found; ++c)
            found = sameName(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c))->name, name);
        if (!found)
            throw RaceDbError(shownPath_ + ": falta el campo " + name + " en la tabla " + tableName);
    }

    early = std::min(early, fields.size());
    std::vector<MdbField> cracked(table->num_cols + 1);
    std::vector<Value> values(fields.size());
    auto fill = [&](std::size_t from, std::size_t to) {
        for (std::size_t f = from; f < to; ++f) {
            const int c = columnOf[f];
            values[f] = c < 0 ? Value::null()
                              : convert(mdb, static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c)), cracked[c]);
        }
    };

    // The rows of every data page of the table, as libmdb's own fetch walks them, but with the
    // null mask at hand so that Null stays apart from the empty text.
    mdb_rewind_table(table.get());
    table->cur_pg_num = 1;
    if (table->num_cols == 0 || !mdb_read_next_dpg(table.get()))
        return;
    do {
        const unsigned rows = static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset));
        for (unsigned r = 0; r < rows; ++r) {
            int start = 0;
            std::size_t size = 0;
            if (mdb_find_row(mdb, static_cast<int>(r), &start, &size) != 0 || size == 0)
                continue;
            if (start & 0x4000) // deleted row
                continue;
            start &= 0x1fff;
            if (mdb_crack_row(table.get(), start, size, cracked.data()) < 0)
                continue;
            fill(0, early);
            if (keep && !keep(values))
                continue;
            fill(early, fields.size());
            row(values);
        }
    } while (mdb_read_next_dpg(table.get()));
}

namespace {

template <typename Row>
struct FieldSlot {
    const char* name;
    Value Row::*member;
};

const std::vector<FieldSlot<ConcursoRow>>& concursoSlots()
{
    using R = ConcursoRow;
    static const std::vector<FieldSlot<R>> slots = {
        {"cocodigo", &R::cocodigo},   {"conombre", &R::conombre},     {"cofecha", &R::cofecha},
        {"copalomas", &R::copalomas}, {"consocios", &R::consocios},   {"coclubreales", &R::coclubreales},
        {"coadujov", &R::coadujov},   {"conasofe", &R::conasofe},     {"cosuelta", &R::cosuelta},
        {"coordenada", &R::coordenada}, {"coabcisa", &R::coabcisa},   {"cohuso", &R::cohuso},
        {"cociento", &R::cociento},
    };
    return slots;
}

// The scoring fields first: they are what `keep` decides on.
const std::vector<FieldSlot<ColdetaRow>>& coldetaSlots()
{
    using R = ColdetaRow;
    static const std::vector<FieldSlot<R>> slots = {
        {"codigo", &R::codigo},   {"anilla", &R::anilla},       {"socio", &R::socio},
        {"distancia", &R::distancia}, {"provi", &R::provi},     {"veinte", &R::veinte},
        {"club", &R::club},       {"velocidad", &R::velocidad}, {"comprobacion", &R::comprobacion},
        {"pais", &R::pais},       {"itali", &R::itali},         {"macom", &R::macom},
        {"desid", &R::desid},     {"dia", &R::dia},             {"nasofe", &R::nasofe},
    };
    return slots;
}
constexpr std::size_t kColdetaScoringFields = 6;

const std::vector<FieldSlot<SocioRow>>& socioSlots()
{
    using R = SocioRow;
    static const std::vector<FieldSlot<R>> slots = {
        {"slicencia", &R::slicencia}, {"snombre", &R::snombre}, {"sclub", &R::sclub},
        {"standen", &R::standen},     {"snotanden", &R::snotanden},
    };
    return slots;
}

const std::vector<FieldSlot<ClubRow>>& clubSlots()
{
    using R = ClubRow;
    static const std::vector<FieldSlot<R>> slots = {{"ccodigo", &R::ccodigo}, {"cnombrea", &R::cnombrea}};
    return slots;
}

template <typename Row>
std::vector<std::string> namesOf(const std::vector<FieldSlot<Row>>& slots, std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count && i < slots.size(); ++i)
        names.emplace_back(slots[i].name);
    return names;
}

template <typename Row>
std::vector<Row> wholeTable(JetFile& jet, const std::string& table, const std::vector<FieldSlot<Row>>& slots,
                            const std::vector<std::string>& required)
{
    std::vector<Row> rows;
    jet.scan(table, namesOf(slots, slots.size()), required, 0, {}, [&](std::vector<Value>& values) {
        Row r;
        for (std::size_t i = 0; i < slots.size(); ++i)
            r.*(slots[i].member) = std::move(values[i]);
        rows.push_back(std::move(r));
    });
    return rows;
}

class LibmdbRaceDatabase final : public RaceDatabase {
public:
    LibmdbRaceDatabase(std::unique_ptr<JetFile> jet, std::string shownPath)
        : RaceDatabase(std::move(shownPath)), jet_(std::move(jet))
    {
    }

    std::vector<ConcursoRow> concurso(const std::vector<std::string>& required) override
    {
        return wholeTable(*jet_, "concurso", concursoSlots(), required);
    }
    std::vector<SocioRow> socios(const std::vector<std::string>& required) override
    {
        return wholeTable(*jet_, "socios", socioSlots(), required);
    }
    std::vector<ClubRow> clubs(const std::vector<std::string>& required) override
    {
        return wholeTable(*jet_, "club", clubSlots(), required);
    }

    void scanColdeta(ColdetaFields fields, const std::vector<std::string>& required,
                     const std::function<bool(const ColdetaRow&)>& keep,
                     const std::function<void(ColdetaRow&&)>& row) override
    {
        const auto& slots = coldetaSlots();
        const std::size_t count = fields == ColdetaFields::Scoring ? kColdetaScoringFields : slots.size();
        std::vector<std::string> names = namesOf(slots, count);
        std::vector<Value ColdetaRow::*> members;
        for (std::size_t i = 0; i < count; ++i)
            members.push_back(slots[i].member);
        // A required field beyond the chosen set is read as well.
        for (const auto& name : required) {
            for (std::size_t i = count; i < slots.size(); ++i) {
                if (sameName(slots[i].name, name)) {
                    names.emplace_back(slots[i].name);
                    members.push_back(slots[i].member);
                }
            }
        }

        ColdetaRow current;
        std::function<bool(const std::vector<Value>&)> early;
        if (keep) {
            early = [&](const std::vector<Value>& values) {
                for (std::size_t i = 0; i < kColdetaScoringFields; ++i)
                    current.*(members[i]) = values[i];
                return keep(current);
            };
        }
        jet_->scan("coldeta", names, required, keep ? kColdetaScoringFields : 0, early, [&](std::vector<Value>& values) {
            ColdetaRow r;
            for (std::size_t i = 0; i < members.size(); ++i)
                r.*(members[i]) = std::move(values[i]);
            row(std::move(r));
        });
    }

private:
    std::unique_ptr<JetFile> jet_;
};

} // namespace

std::unique_ptr<RaceDatabase> RaceDatabase::open(const std::filesystem::path& file, std::string shownPath)
{
    auto jet = JetFile::open(file, shownPath);
    return std::make_unique<LibmdbRaceDatabase>(std::move(jet), std::move(shownPath));
}

} // namespace pendolia

#include "data/jet_values.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace pendolia::jet {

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

namespace {

std::int64_t readInt64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

// No program writes NaN or an infinity into a race table: such a value is damage, read as Null
// (a result with it does not count) rather than left to upset comparisons and sorting.
Value finite(double v)
{
    return std::isfinite(v) ? Value(v) : Value::null();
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
    return finite(v);
}

// Most text of a race table is plain ASCII: such a text is copied as it is, without the character
// conversion. Jet 4 keeps text as UTF-16 code units, or "compressed" (after the mark FF FE, runs of
// one byte per character and runs of two, switched by a zero byte), as libmdb reads it. Returns
// false for any text that is not all ASCII, holds a zero character or is longer than libmdb's
// buffer keeps (a damaged row): libmdb converts that one.
constexpr std::size_t kTextBuffer = 2048;

bool asciiText(bool jet3, const unsigned char* p, std::size_t size, std::string& out)
{
    out.clear();
    if (jet3) {
        if (size >= kTextBuffer)
            return false;
        for (std::size_t i = 0; i < size; ++i)
            if (p[i] >= 0x80 || p[i] == 0)
                return false;
        out.assign(reinterpret_cast<const char*>(p), size);
        return true;
    }
    out.reserve(size);
    if (size >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        bool compressed = true;
        for (std::size_t i = 2; i < size;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                if (p[i] >= 0x80)
                    return false;
                out += static_cast<char>(p[i++]);
            } else if (size - i >= 2) {
                if (p[i] >= 0x80 || p[i + 1] != 0)
                    return false;
                out += static_cast<char>(p[i]);
                i += 2;
            } else {
                return false; // an odd byte at the end
            }
        }
        return out.size() < kTextBuffer;
    }
    if (size % 2 != 0)
        return false;
    for (std::size_t i = 0; i < size; i += 2) {
        if (p[i] >= 0x80 || p[i] == 0 || p[i + 1] != 0)
            return false;
        out += static_cast<char>(p[i]);
    }
    return out.size() < kTextBuffer;
}

} // namespace

Value textValue(MdbHandle* mdb, const unsigned char* p, std::size_t size)
{
    if (size == 0)
        return Value(std::string());
    if (std::string text; asciiText(IS_JET3(mdb), p, size, text))
        return Value(std::move(text));
    // 255 characters at most, up to 3 UTF-8 bytes each.
    char buf[kTextBuffer];
    int n = mdb_unicode2ascii(mdb, reinterpret_cast<const char*>(p), size, buf, sizeof buf);
    if (n < 0)
        n = 0;
    return Value(std::string(buf, static_cast<std::size_t>(n)));
}

Value fieldValue(MdbHandle* mdb, MdbColumn* col, const MdbField& field)
{
    // A yes/no field keeps its value in the null mask; Jet's true is -1.
    if (col->col_type == MDB_BOOL)
        return Value(field.is_null ? 0.0 : -1.0);
    if (field.is_null)
        return Value::null();
    // A field lies inside its row's page; offsets from a damaged row may point anywhere.
    const int size = field.siz;
    if (field.start < 0 || size < 0 || field.start > static_cast<int>(mdb->fmt->pg_size) - size)
        return Value::null();
    const unsigned char* p = mdb->pg_buf + field.start;
    auto fits = [&](int n) { return size >= n; };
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
        return fits(4) ? finite(static_cast<double>(mdb_get_single(mdb->pg_buf, field.start))) : Value::null();
    case MDB_DOUBLE:
        return fits(8) ? finite(mdb_get_double(mdb->pg_buf, field.start)) : Value::null();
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
    case MDB_TEXT:
        return textValue(mdb, p, static_cast<std::size_t>(size));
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

} // namespace pendolia::jet

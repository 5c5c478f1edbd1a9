#include "data/race_database.hpp"

// glib first: mdbtools.h includes it inside extern "C", which C++ headers do not survive.
#include <glib.h>
#include <mdbtools.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "common/progress.hpp"

namespace pendolia {

namespace {

JetReading g_reading = JetReading::ChildProcess;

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

// libmdb walks a table's pages through its usage map without checking that there is one: a
// damaged file would crash it.
bool usageMapReadable(const MdbTableDef* table)
{
    return table->usage_map && table->map_sz > 0;
}

// The catalogue (MSysObjects, whose definition is on page 2) is read the same way.
bool catalogReadable(MdbHandle* mdb)
{
    MdbCatalogEntry msysobjects;
    std::memset(&msysobjects, 0, sizeof msysobjects);
    msysobjects.mdb = mdb;
    msysobjects.object_type = MDB_TABLE;
    msysobjects.table_pg = 2;
    std::snprintf(msysobjects.object_name, sizeof msysobjects.object_name, "%s", "MSysObjects");
    TableDefPtr table(mdb_read_table(&msysobjects));
    return table && usageMapReadable(table.get());
}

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

// The value of one field of the current row (which lies in mdb->pg_buf).
Value convert(MdbHandle* mdb, MdbColumn* col, const MdbField& field)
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

namespace {

// ---- Before libmdb sees the file ------------------------------------------------------------

struct JetGeometry {
    bool jet3 = false;
    std::uint64_t pageSize = 0;
    std::uint64_t pages = 0;
};

[[noreturn]] void damaged(const std::string& shownPath, const std::string& what)
{
    throw RaceDbError("la base de datos " + shownPath + " está dañada: " + what);
}

// What libmdb does not check: a regular file (a pipe or a device would block or never end) that
// begins with a Jet database page of a known version and holds whole pages. A file cut short by a
// failed copy or a truncated attachment would otherwise read as a season with fewer results.
JetGeometry checkJetFile(const std::filesystem::path& file, const std::string& shownPath)
{
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status))
        throw RaceDbError("no existe la base de datos " + shownPath);
    if (!std::filesystem::is_regular_file(status))
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb)");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw RaceDbError("no se puede leer la base de datos " + shownPath);
    unsigned char head[0x20] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[0] != 0 || head[1] != 1 || head[2] != 0 ||
        head[3] != 0 ||
        (std::memcmp(head + 4, "Standard Jet DB", 15) != 0 && std::memcmp(head + 4, "Standard ACE DB", 15) != 0))
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb)");
    const unsigned version = head[0x14];
    if (version > MDB_VER_ACCDB_2019)
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb) que se pueda leer (versión " +
                          std::to_string(version) + ")");
    JetGeometry g;
    g.jet3 = version == MDB_VER_JET3;
    g.pageSize = g.jet3 ? 2048 : 4096;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec)
        throw RaceDbError("no se puede leer la base de datos " + shownPath);
    // The catalogue's definition lies on page 2.
    if (size % g.pageSize != 0 || size < 3 * g.pageSize)
        damaged(shownPath, "el archivo está cortado");
    g.pages = size / g.pageSize;
    return g;
}

// ---- Reading with libmdb ------------------------------------------------------------------

struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;

MdbPtr openMdb(const std::filesystem::path& file, const std::string& shownPath, const JetGeometry& g)
{
    // An absolute path keeps libmdb from searching $MDBPATH.
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(file, ec);
    MdbPtr mdb(mdb_open((ec ? file : absolute).c_str(), MDB_NOFLAGS));
    if (!mdb)
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb) o no se puede leer");
    if (static_cast<std::uint64_t>(mdb->fmt->pg_size) != g.pageSize)
        damaged(shownPath, "el tamaño de página no corresponde a su versión");
    if (!setTextConversion(mdb.get()))
        throw RaceDbError(shownPath + ": no se puede convertir el texto de la base de datos");
    if (!catalogReadable(mdb.get()) || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw RaceDbError(shownPath + " no es una base de datos Jet (.mdb): no se puede leer su catálogo");
    return mdb;
}

std::vector<std::string> tableNames(MdbHandle* mdb)
{
    std::vector<std::string> names;
    for (unsigned i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE)
            names.emplace_back(entry->object_name);
    }
    return names;
}

using KeepFn = std::function<bool(const std::vector<Value>&)>;
using RowFn = std::function<void(std::vector<Value>&)>;

// Streams the rows of a table (see JetFile::scan); `progress` is called for each data page read and
// for each row looked at, kept or not.
void scanTable(MdbHandle* mdb, const JetGeometry& g, const std::string& shownPath, const std::string& tableName,
               const std::vector<std::string>& fields, const std::vector<std::string>& required, std::size_t early,
               const KeepFn& keep, const RowFn& row, const std::function<void()>& progress)
{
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
        throw RaceDbError(shownPath + ": falta la tabla " + tableName);
    if (entry->table_pg == 0 || entry->table_pg >= g.pages)
        damaged(shownPath, "la tabla " + tableName + " no está en el archivo");

    TableDefPtr table(mdb_read_table(entry));
    if (!table || !usageMapReadable(table.get()) || !mdb_read_columns(table.get()) || !table->columns)
        throw RaceDbError(shownPath + ": no se puede leer la tabla " + tableName + " (el archivo está dañado)");
    if (table->columns->len < table->num_cols)
        damaged(shownPath, "no se puede leer la tabla " + tableName);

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
            throw RaceDbError(shownPath + ": falta el campo " + name + " en la tabla " + tableName);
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
    if (table->num_cols == 0)
        return;

    // The data pages of the table in the order of its usage map, as libmdb's own fetch walks
    // them, but checked: each page further on than the last and inside the file. A map that
    // points past the end of the file means rows are missing, which must not pass as a season
    // with fewer results.
    std::uint32_t pg = 0;
    for (;;) {
        const gint32 next = mdb_map_find_next(mdb, table->usage_map, table->map_sz, pg);
        if (next == 0)
            break;
        if (next < 0 || static_cast<std::uint32_t>(next) <= pg)
            damaged(shownPath, "no se puede leer la tabla " + tableName);
        if (static_cast<std::uint64_t>(next) >= g.pages)
            damaged(shownPath, "faltan páginas de la tabla " + tableName);
        pg = static_cast<std::uint32_t>(next);
        if (mdb_read_pg(mdb, pg) != static_cast<ssize_t>(g.pageSize))
            damaged(shownPath, "no se puede leer la tabla " + tableName);
        if (progress)
            progress();
        // A map entry for a page that is not one of this table's data pages is passed over, as
        // libmdb does.
        if (mdb->pg_buf[0] != MDB_PAGE_DATA || static_cast<std::uint32_t>(mdb_get_int32(mdb->pg_buf, 4)) != entry->table_pg)
            continue;
        table->cur_phys_pg = pg;
        const unsigned rows = static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset));
        for (unsigned r = 0; r < rows; ++r) {
            int start = 0;
            std::size_t size = 0;
            if (mdb_find_row(mdb, static_cast<int>(r), &start, &size) != 0 || size == 0)
                continue;
            if (start & 0x4000) // deleted row
                continue;
            start &= 0x1fff;
            if (progress)
                progress();
            if (mdb_crack_row(table.get(), start, size, cracked.data()) < 0)
                continue;
            fill(0, early);
            if (keep && !keep(values))
                continue;
            fill(early, fields.size());
            row(values);
        }
    }
}

// ---- Reading in a child process -----------------------------------------------------------
//
// The child writes frames to a pipe: kind (1 byte), payload length (4 bytes), payload. Kinds:
// 'I' what open() learns (Jet 3 flag, table names), 'R' one row (its values), 'P' the child is
// still reading (its heartbeat), 'E' a RaceDbError message, 'D' done. Both ends are the same
// program on the same machine: numbers go in native byte order.
//
// Frames are gathered and written in large pieces, but never held longer than the heartbeat's
// pace: a long scan that keeps few rows or none (a ring filter over a big season, a slow folder)
// must still be heard by the parent well within its silence limit.

std::chrono::milliseconds g_timeout{20000};

// How often a busy child makes itself heard: a quarter of the silence limit, 200 ms at most.
std::chrono::steady_clock::duration heartbeatPace()
{
    const auto pace = std::min<std::chrono::milliseconds>(g_timeout / 4, std::chrono::milliseconds(200));
    return std::max<std::chrono::milliseconds>(pace, std::chrono::milliseconds(1));
}

enum : unsigned char { kNull = 0, kText = 1, kNumber = 2, kDate = 3 };

class ChildSink {
public:
    explicit ChildSink(int fd) : fd_(fd), pace_(heartbeatPace()), due_(std::chrono::steady_clock::now() + pace_)
    {
        buf_.reserve(kFlushAt + 4096);
    }

    void begin(char kind)
    {
        frame_ = buf_.size();
        buf_.push_back(kind);
        buf_.append(4, '\0');
    }
    void end()
    {
        const auto length = static_cast<std::uint32_t>(buf_.size() - frame_ - 5);
        std::memcpy(buf_.data() + frame_ + 1, &length, 4);
        if (buf_.size() >= kFlushAt || std::chrono::steady_clock::now() >= due_)
            flush();
    }
    // Called while the child works: once the pace is due, what is gathered goes out with a 'P'.
    void heartbeat()
    {
        if (std::chrono::steady_clock::now() >= due_)
            frame('P');
    }
    void frame(char kind, std::string_view payload = {})
    {
        begin(kind);
        putBytes(payload.data(), payload.size());
        end();
    }
    void putU8(unsigned char v) { buf_.push_back(static_cast<char>(v)); }
    void putU32(std::uint32_t v) { putBytes(&v, 4); }
    void putBytes(const void* p, std::size_t n) { buf_.append(static_cast<const char*>(p), n); }
    void putText(std::string_view text)
    {
        putU32(static_cast<std::uint32_t>(text.size()));
        putBytes(text.data(), text.size());
    }
    void putValue(const Value& v)
    {
        if (v.isNull()) {
            putU8(kNull);
        } else if (v.isNumber()) {
            putU8(kNumber);
            const double d = *v.number();
            putBytes(&d, sizeof d);
        } else if (v.isDate()) {
            putU8(kDate);
            const DateTime t = *v.date();
            const std::int32_t parts[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
            putBytes(parts, sizeof parts);
        } else {
            putU8(kText);
            putText(v.text());
        }
    }
    void flush()
    {
        std::size_t done = 0;
        while (done < buf_.size()) {
            const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(0); // the reader is gone
            done += static_cast<std::size_t>(n);
        }
        buf_.clear();
        due_ = std::chrono::steady_clock::now() + pace_;
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    int fd_;
    std::chrono::steady_clock::duration pace_;
    std::chrono::steady_clock::time_point due_;
    std::string buf_;
    std::size_t frame_ = 0;
};

// The parent's end: the child's frames, with its silence bounded and its end collected.
class ChildSource {
public:
    ChildSource(pid_t pid, int fd, std::string shownPath, std::string what)
        : pid_(pid), fd_(fd), shownPath_(std::move(shownPath)), what_(std::move(what))
    {
        buf_.resize(1 << 17);
    }
    ~ChildSource()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
        ::close(fd_);
    }
    ChildSource(const ChildSource&) = delete;
    ChildSource& operator=(const ChildSource&) = delete;

    struct Frame {
        char kind;
        const char* data;
        std::size_t size;
    };

    // The next frame; its payload stays valid until the next call. A child that ends without
    // saying so, or stays silent too long, read a damaged file.
    Frame next()
    {
        ensure(5);
        const char kind = buf_[begin_];
        std::uint32_t length = 0;
        std::memcpy(&length, buf_.data() + begin_ + 1, 4);
        ensure(5 + static_cast<std::size_t>(length));
        Frame f{kind, buf_.data() + begin_ + 5, length};
        begin_ += 5 + length;
        if (kind == 'E') {
            std::string message(f.data, f.size);
            reap();
            throw RaceDbError(message);
        }
        if (kind == 'D')
            reap();
        return f;
    }

private:
    void ensure(std::size_t n)
    {
        if (end_ - begin_ >= n)
            return;
        if (begin_ > 0) {
            std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (buf_.size() < n)
            buf_.resize(n);
        while (end_ < n) {
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(g_timeout.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                damaged(shownPath_, "la lectura de " + what_ + " no termina");
            const ssize_t got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                damaged(shownPath_, "no se puede leer " + what_);
            end_ += static_cast<std::size_t>(got);
        }
    }
    void reap()
    {
        if (pid_ <= 0)
            return;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    pid_t pid_;
    int fd_;
    std::string shownPath_;
    std::string what_; // "su catálogo", "la tabla coldeta": what was being read
    std::vector<char> buf_;
    std::size_t begin_ = 0, end_ = 0;
};

// Runs `body` in a forked child that sends its results through `ChildSink`; the parent reads them
// from the returned source. Whatever the child meets (a RaceDbError, any other failure, a crash,
// a hang) reaches the parent as RaceDbError naming the file.
template <class Body>
std::unique_ptr<ChildSource> startChild(const std::string& shownPath, const std::string& what, Body&& body)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw RaceDbError("no se puede leer la base de datos " + shownPath + ": " + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw RaceDbError("no se puede leer la base de datos " + shownPath + ": " + std::strerror(error));
    }
    if (pid == 0) {
        ::close(fds[0]);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        ::signal(SIGPIPE, SIG_DFL);
        // libmdb reports damage on stdout and stderr; the parent gives one clear message instead,
        // and a command's own output (pendolia-cli --json) must not get libmdb's lines mixed in.
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ChildSink sink(fds[1]);
        try {
            body(sink);
            sink.frame('D');
        } catch (const RaceDbError& e) {
            sink.frame('E', e.what());
        } catch (const std::exception& e) {
            sink.frame('E', "la base de datos " + shownPath + " está dañada: no se puede leer " + what + " (" +
                                e.what() + ")");
        } catch (...) {
            sink.frame('E', "la base de datos " + shownPath + " está dañada: no se puede leer " + what);
        }
        sink.flush();
        _exit(0);
    }
    ::close(fds[1]);
    return std::make_unique<ChildSource>(pid, fds[0], shownPath, what);
}

// Row values as the child encodes them.
class FrameReader {
public:
    FrameReader(const ChildSource::Frame& f) : p_(f.data), end_(f.data + f.size) {}
    bool atEnd() const { return p_ == end_; }
    unsigned char u8()
    {
        need(1);
        return static_cast<unsigned char>(*p_++);
    }
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        bytes(&v, 4);
        return v;
    }
    std::string text()
    {
        const std::uint32_t n = u32();
        need(n);
        std::string s(p_, n);
        p_ += n;
        return s;
    }
    Value value()
    {
        switch (u8()) {
        case kNull:
            return Value::null();
        case kNumber: {
            double d = 0;
            bytes(&d, sizeof d);
            return Value(d);
        }
        case kDate: {
            std::int32_t parts[6];
            bytes(parts, sizeof parts);
            return Value(DateTime{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]});
        }
        case kText:
            return Value(text());
        default:
            throw std::logic_error("frame");
        }
    }

private:
    void need(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - p_) < n)
            throw std::logic_error("frame");
    }
    void bytes(void* out, std::size_t n)
    {
        need(n);
        std::memcpy(out, p_, n);
        p_ += n;
    }
    const char* p_;
    const char* end_;
};

} // namespace

void setJetReading(JetReading reading)
{
    g_reading = reading;
}

JetReading jetReading()
{
    return g_reading;
}

void setJetReadTimeout(std::chrono::milliseconds timeout)
{
    g_timeout = timeout;
}

std::chrono::milliseconds jetReadTimeout()
{
    return g_timeout;
}

struct JetFile::State {
    std::filesystem::path file;
    JetGeometry geometry;
    MdbPtr mdb;                      // InProcess only
    std::vector<std::string> tables; // ChildProcess only: the catalogue's tables
};

JetFile::JetFile(std::unique_ptr<State> state, std::string shownPath)
    : state_(std::move(state)), shownPath_(std::move(shownPath))
{
}

JetFile::~JetFile() = default;

std::unique_ptr<JetFile> JetFile::open(const std::filesystem::path& file, std::string shownPath)
{
    auto state = std::make_unique<State>();
    state->file = file;
    state->geometry = checkJetFile(file, shownPath);
    if (g_reading == JetReading::InProcess) {
        state->mdb = openMdb(file, shownPath, state->geometry);
    } else {
        auto child = startChild(shownPath, "su catálogo", [&](ChildSink& sink) {
            MdbPtr mdb = openMdb(file, shownPath, state->geometry);
            sink.begin('I');
            const auto names = tableNames(mdb.get());
            sink.putU32(static_cast<std::uint32_t>(names.size()));
            for (const auto& name : names)
                sink.putText(name);
            sink.end();
        });
        for (;;) {
            const auto f = child->next();
            if (f.kind == 'D')
                break;
            if (f.kind != 'I')
                continue;
            FrameReader in(f);
            const std::uint32_t count = in.u32();
            for (std::uint32_t i = 0; i < count; ++i)
                state->tables.push_back(in.text());
        }
    }
    return std::unique_ptr<JetFile>(new JetFile(std::move(state), std::move(shownPath)));
}

bool JetFile::isJet3() const
{
    return state_->geometry.jet3;
}

bool JetFile::hasTable(const std::string& table) const
{
    if (state_->mdb) {
        for (const auto& name : tableNames(state_->mdb.get()))
            if (sameName(name.c_str(), table))
                return true;
        return false;
    }
    for (const auto& name : state_->tables)
        if (sameName(name.c_str(), table))
            return true;
    return false;
}

void JetFile::scan(const std::string& tableName, const std::vector<std::string>& fields,
                   const std::vector<std::string>& required, std::size_t early,
                   const std::function<bool(const std::vector<Value>&)>& keep,
                   const std::function<void(std::vector<Value>&)>& row)
{
    const JetGeometry& g = state_->geometry;
    if (state_->mdb) {
        scanTable(state_->mdb.get(), g, shownPath_, tableName, fields, required, early, keep, row,
                  [] { progressPulse(); });
        return;
    }
    auto child = startChild(shownPath_, "la tabla " + tableName, [&](ChildSink& sink) {
        MdbPtr mdb = openMdb(state_->file, shownPath_, g);
        scanTable(
            mdb.get(), g, shownPath_, tableName, fields, required, early, keep,
            [&](std::vector<Value>& values) {
                sink.begin('R');
                for (const auto& v : values)
                    sink.putValue(v);
                sink.end();
            },
            [&] { sink.heartbeat(); });
    });
    std::vector<Value> values(fields.size());
    for (;;) {
        const auto f = child->next();
        if (f.kind == 'D')
            return;
        if (f.kind == 'P')
            progressPulse(); // the child still reads: whoever waits may stop here
        if (f.kind != 'R')
            continue;
        FrameReader in(f);
        for (auto& v : values)
            v = in.value();
        row(values);
    }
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

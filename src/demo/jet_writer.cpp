#include "demo/jet_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "common/checked_write.hpp"

namespace pendolia {

// Page geometry of a Jet version. Jet 3 pages are 2048 bytes and Jet 4 pages 4096; Jet 4 data
// pages carry four more header bytes, and its table definitions are wider.
struct JetWriter::Layout {
    int pageSize;
    int rowCountOffset; // data page: where the row count sits; the row offsets follow it
    int mapRowSize;     // size of a table's usage-map row
    int columnsOffset;  // table definition: where the column entries start
    int columnEntrySize;
    bool jet4;
};

namespace {

const JetWriter::Layout kJet4{4096, 12, 64, 63, 25, true};
const JetWriter::Layout kJet3{2048, 8, 128, 43, 18, false};

// A data page holds at most this many rows: a row pointer keeps the row number in one byte.
constexpr int kMaxRowsPerPage = 255;

// Column type codes of the table definition.
constexpr std::uint8_t kCodeInteger = 0x03;
constexpr std::uint8_t kCodeLong = 0x04;
constexpr std::uint8_t kCodeDouble = 0x07;
constexpr std::uint8_t kCodeDate = 0x08;
constexpr std::uint8_t kCodeText = 0x0A;
constexpr std::uint8_t kCodeOle = 0x0B; // only the catalogue's property column, always Null

// Column flags: fixed length, and "may be Null".
constexpr std::uint8_t kFlagFixed = 0x01;
constexpr std::uint8_t kFlagNullable = 0x02;

// The catalogue: its definition is always on page 2. Its rows point at every table by the page
// of the table definition. Flags mark the system tables.
constexpr std::uint32_t kCatalogPage = 2;
constexpr std::uint32_t kMapHolderPage = 1;
constexpr double kTablesContainerId = 0x0F000001; // parent of the tables in the catalogue
constexpr double kObjectTypeTable = 1;
constexpr double kSystemFlags = -2147483646.0;    // 0x80000002 as a signed long

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

void append16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Strict UTF-8 decoding: a malformed text is refused rather than stored damaged.
bool decodeUtf8(const std::string& text, std::vector<char32_t>& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Windows-1252 byte of a code point, or -1 when the code page has none.
int windows1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    static const struct {
        char32_t cp;
        int byte;
    } high[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
        {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
        {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
        {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
        {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
        {0x017E, 0x9E}, {0x0178, 0x9F},
    };
    for (const auto& h : high)
        if (h.cp == cp)
            return h.byte;
    return -1;
}

// Text bytes as the version stores them: UCS-2 little endian (Jet 4) or Windows-1252 (Jet 3).
// Returns false, with the reason in `error`, when a character cannot be stored.
bool encodeText(bool jet4, const std::string& utf8, std::vector<std::uint8_t>& out, std::size_t& chars,
                std::string& error)
{
    std::vector<char32_t> cps;
    if (!decodeUtf8(utf8, cps)) {
        error = "the text is not valid UTF-8";
        return false;
    }
    out.clear();
    chars = cps.size();
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t cp = cps[i];
        if (jet4) {
            if (cp > 0xFFFF) {
                error = "a character beyond U+FFFF cannot be stored in a Jet 4 text";
                return false;
            }
            // FF FE at the start marks a compressed text for the readers.
            if (i == 0 && cp == 0xFEFF) {
                error = "a text cannot start with U+FEFF";
                return false;
            }
            append16(out, static_cast<std::uint32_t>(cp));
        } else {
            int b = windows1252(cp);
            if (b < 0) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
                error = std::string("the character ") + buf + " has no Windows-1252 code for a Jet 3 text";
                return false;
            }
            out.push_back(static_cast<std::uint8_t>(b));
        }
    }
    return true;
}

// The header page is obscured with RC4 under a fixed key from offset 0x18 on.
void rc4(std::vector<std::uint8_t>& data, std::size_t from, std::size_t length)
{
    const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + key[i % 4]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0, b = 0;
    for (std::size_t k = 0; k < length; ++k) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        data[from + k] ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
    }
}

std::string named(const std::string& name) { return "\"" + name + "\""; }

} // namespace

// A data page under construction: rows are stored from the end of the page towards its header,
// the row offsets follow the header.
class JetWriter::Page {
public:
    explicit Page(const Layout& layout) : layout_(layout) { reset(); }

    void reset()
    {
        bytes_.assign(static_cast<std::size_t>(layout_.pageSize), 0);
        rows_ = 0;
        low_ = layout_.pageSize;
    }
    int rows() const { return rows_; }
    int freeSpace() const { return low_ - (layout_.rowCountOffset + 2 + 2 * rows_); }
    bool fits(std::size_t length) const
    {
        return rows_ < kMaxRowsPerPage && static_cast<int>(length) + 2 <= freeSpace();
    }
    // Adds a row that fits; returns its number on the page.
    int add(const std::vector<std::uint8_t>& row)
    {
        low_ -= static_cast<int>(row.size());
        std::memcpy(bytes_.data() + low_, row.data(), row.size());
        put16(bytes_, static_cast<std::size_t>(layout_.rowCountOffset + 2 + 2 * rows_), static_cast<std::uint32_t>(low_));
        return rows_++;
    }
    // The finished page, owned by the table whose definition is on page `owner`.
    const std::vector<std::uint8_t>& seal(std::uint32_t owner)
    {
        bytes_[0] = 0x01;
        bytes_[1] = 0x01;
        put16(bytes_, 2, static_cast<std::uint32_t>(freeSpace()));
        put32(bytes_, 4, owner);
        put16(bytes_, static_cast<std::size_t>(layout_.rowCountOffset), static_cast<std::uint32_t>(rows_));
        return bytes_;
    }

private:
    const Layout& layout_;
    std::vector<std::uint8_t> bytes_;
    int rows_ = 0;
    int low_ = 0;
};

struct JetWriter::Column {
    std::string name;
    std::uint8_t code = kCodeText;
    bool fixed = false;
    int size = 0;      // bytes: the fixed width, or the most a text may take
    int maxChars = 0;  // Text
    int number = 0;    // position among all columns (the bit of the Null mask)
    int fixedOffset = 0;
    int varIndex = 0;
};

struct JetWriter::Table {
    std::string name;
    std::vector<Column> columns;
    int fixedSize = 0;
    int varCount = 0;
    bool system = false;
    std::uint32_t definitionPage = 0;
    std::uint64_t rows = 0;
    std::vector<std::uint32_t> dataPages;
    std::vector<std::uint8_t> usageMap;
    std::vector<std::uint8_t> freeMap;
    std::uint32_t usageMapPointer = 0; // page << 8 | row of the map rows
    std::uint32_t freeMapPointer = 0;
};

namespace {

bool validName(const std::string& name)
{
    if (name.empty() || name.size() > 64 || name.front() == ' ')
        return false;
    for (char c : name)
        if (c == '.' || c == '!' || c == '`' || c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

JetWriter::JetWriter(std::filesystem::path file, JetVersion version)
    : file_(std::move(file)), layout_(version == JetVersion::Jet4 ? &kJet4 : &kJet3),
      page_(std::make_unique<Page>(*layout_))
{
    auto name = file_.filename().string();
    if (name.empty())
        throw JetWriteError("no file name given for the database: " + file_.string());
    // The file is opened with the first page; a folder that is not there fails now, before any work.
    const std::filesystem::path folder = file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw JetWriteError("cannot create the database " + file_.string() + ": the folder " + folder.string() +
                            " does not exist");
    nextPage_ = 3; // 0 header, 1 usage maps, 2 catalogue definition
}

JetWriter::~JetWriter() = default;

void JetWriter::fail(const std::string& message)
{
    failed_ = true;
    out_.reset(); // the temporary file goes; an earlier database stays
    throw JetWriteError(message);
}

void JetWriter::writePage(std::uint32_t page, const std::vector<std::uint8_t>& bytes)
{
    // Pages go to the temporary file beside the database as they are done; pages written later
    // (usage maps, table definitions, the header) are put in their places when they are done.
    try {
        if (!out_)
            out_ = std::make_unique<CheckedFile>(file_);
        out_->writeAt(static_cast<std::uint64_t>(page) * static_cast<std::uint64_t>(layout_->pageSize),
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const FileWriteError& e) {
        fail(e.what());
    }
}

void JetWriter::beginTable(const std::string& name, const std::vector<JetColumn>& columns)
{
    if (finished_ || failed_)
        throw JetWriteError("the database " + file_.string() + " is already closed");
    endTable();
    if (!validName(name))
        throw JetWriteError("invalid table name " + named(name));
    for (const auto& t : tables_)
        if (lower(t->name) == lower(name))
            throw JetWriteError("table " + named(name) + " is given twice");
    if (name.size() >= 4 && lower(name.substr(0, 4)) == "msys")
        throw JetWriteError("table " + named(name) + ": names beginning with MSys are the system's");
    if (columns.empty() || columns.size() > 255)
        throw JetWriteError("table " + named(name) + " needs 1 to 255 columns");

    auto table = std::make_unique<Table>();
    table->name = name;
    std::set<std::string> seen;
    for (const auto& c : columns) {
        if (!validName(c.name))
            throw JetWriteError("table " + named(name) + ": invalid column name " + named(c.name));
        if (!seen.insert(lower(c.name)).second)
            throw JetWriteError("table " + named(name) + ": column " + named(c.name) + " is given twice");
        Column col;
        col.name = c.name;
        switch (c.type) {
        case JetType::Text:
            if (c.length < 1 || c.length > 255)
                throw JetWriteError("table " + named(name) + ", column " + named(c.name) +
                                    ": a text column holds 1 to 255 characters");
            col.code = kCodeText;
            col.maxChars = c.length;
            col.size = layout_->jet4 ? 2 * c.length : c.length;
            break;
        case JetType::LongInteger:
            col.code = kCodeLong;
            col.fixed = true;
            col.size = 4;
            break;
        case JetType::Integer:
            col.code = kCodeInteger;
            col.fixed = true;
            col.size = 2;
            break;
        case JetType::Double:
            col.code = kCodeDouble;
            col.fixed = true;
            col.size = 8;
            break;
        case JetType::DateTime:
            col.code = kCodeDate;
            col.fixed = true;
            col.size = 8;
            break;
        }
        table->columns.push_back(col);
    }
    // Fixed columns are laid out first in the row, in column order; texts follow.
    int number = 0;
    for (auto& col : table->columns) {
        col.number = number++;
        if (col.fixed) {
            col.fixedOffset = table->fixedSize;
            table->fixedSize += col.size;
        } else {
            col.varIndex = table->varCount++;
        }
    }
    table->definitionPage = allocatePage();
    // The definition must fit its page; check now rather than after the rows.
    (void)tableDefinition(*table);
    tables_.push_back(std::move(table));
    current_ = tables_.back().get();
    page_->reset();
}

void JetWriter::addRow(const std::vector<JetValue>& values)
{
    if (finished_ || failed_)
        throw JetWriteError("the database " + file_.string() + " is already closed");
    if (!current_)
        throw JetWriteError("a row was given before any table");
    addRowTo(*current_, values, current_->rows + 1);
}

std::vector<std::uint8_t> JetWriter::encodeRow(const Table& table, const std::vector<JetValue>& values,
                                               std::uint64_t rowNumber) const
{
    const bool jet4 = layout_->jet4;
    auto where = [&](const Column& c) {
        return "table " + named(table.name) + ", row " + std::to_string(rowNumber) + ", column " + named(c.name) + ": ";
    };
    if (values.size() != table.columns.size())
        throw JetWriteError("table " + named(table.name) + ", row " + std::to_string(rowNumber) + ": " +
                            std::to_string(values.size()) + " values given for " +
                            std::to_string(table.columns.size()) + " columns");

    const std::size_t countSize = jet4 ? 2 : 1;
    const std::size_t n = table.columns.size();
    std::vector<std::uint8_t> row(countSize + static_cast<std::size_t>(table.fixedSize), 0);
    if (jet4)
        put16(row, 0, static_cast<std::uint32_t>(n));
    else
        row[0] = static_cast<std::uint8_t>(n);

    std::vector<std::uint8_t> nullMask((n + 7) / 8, 0);
    std::vector<std::size_t> varOffsets(static_cast<std::size_t>(table.varCount), 0);
    std::vector<std::vector<std::uint8_t>> varData(static_cast<std::size_t>(table.varCount));

    for (std::size_t i = 0; i < n; ++i) {
        const Column& c = table.columns[i];
        const JetValue& v = values[i];
        if (std::holds_alternative<std::monostate>(v))
            continue;
        nullMask[static_cast<std::size_t>(c.number) / 8] |= static_cast<std::uint8_t>(1u << (c.number % 8));
        const std::size_t at = countSize + static_cast<std::size_t>(c.fixedOffset);
        switch (c.code) {
        case kCodeText: {
            const auto* text = std::get_if<std::string>(&v);
            if (!text)
                throw JetWriteError(where(c) + "a text column takes a text");
            std::size_t chars = 0;
            std::string error;
            auto& bytes = varData[static_cast<std::size_t>(c.varIndex)];
            if (!encodeText(jet4, *text, bytes, chars, error))
                throw JetWriteError(where(c) + error);
            if (chars > static_cast<std::size_t>(c.maxChars))
                throw JetWriteError(where(c) + "the text has " + std::to_string(chars) +
                                    " characters; the column holds " + std::to_string(c.maxChars));
            break;
        }
        case kCodeLong:
        case kCodeInteger: {
            const auto* number = std::get_if<double>(&v);
            if (!number)
                throw JetWriteError(where(c) + "an integer column takes a number");
            const double lo = c.code == kCodeLong ? -2147483648.0 : -32768.0;
            const double hi = c.code == kCodeLong ? 2147483647.0 : 32767.0;
            if (!std::isfinite(*number) || std::trunc(*number) != *number || *number < lo || *number > hi)
                throw JetWriteError(where(c) + "needs a whole number from " + std::to_string(static_cast<long long>(lo)) +
                                    " to " + std::to_string(static_cast<long long>(hi)));
            auto whole = static_cast<std::uint32_t>(static_cast<std::int32_t>(*number));
            if (c.code == kCodeLong)
                put32(row, at, whole);
            else
                put16(row, at, whole & 0xFFFF);
            break;
        }
        case kCodeDouble:
        case kCodeDate: {
            double number = 0;
            if (c.code == kCodeDouble) {
                const auto* d = std::get_if<double>(&v);
                if (!d)
                    throw JetWriteError(where(c) + "a number column takes a number");
                if (!std::isfinite(*d))
                    throw JetWriteError(where(c) + "the number is not finite");
                number = *d;
            } else {
                const auto* d = std::get_if<DateTime>(&v);
                if (!d)
                    throw JetWriteError(where(c) + "a date/time column takes a date");
                number = d->toJetDays();
            }
            std::uint64_t bits;
            std::memcpy(&bits, &number, sizeof bits);
            for (int k = 0; k < 8; ++k)
                row[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((bits >> (8 * k)) & 0xFF);
            break;
        }
        default:
            throw JetWriteError(where(c) + "this column only holds Null");
        }
    }

    for (int k = 0; k < table.varCount; ++k) {
        varOffsets[static_cast<std::size_t>(k)] = row.size();
        const auto& d = varData[static_cast<std::size_t>(k)];
        row.insert(row.end(), d.begin(), d.end());
    }
    const std::size_t eod = row.size();

    if (jet4) {
        if (table.varCount > 0) {
            // End of data, the variable-column offsets last to first, their count.
            append16(row, static_cast<std::uint32_t>(eod));
            for (int k = table.varCount - 1; k >= 0; --k)
                append16(row, static_cast<std::uint32_t>(varOffsets[static_cast<std::size_t>(k)]));
            append16(row, static_cast<std::uint32_t>(table.varCount));
        }
    } else if (table.varCount > 0) {
        // Jet 3 offsets are single bytes; a jump table tells, for each 256-byte stretch of the
        // row, which offset is the first to lie beyond it. Its size depends on the whole row's
        // length, which includes the jump table itself, hence the loop.
        const std::size_t entries = static_cast<std::size_t>(table.varCount) + 1; // offsets and end of data
        std::size_t jumps = 0;
        for (;;) {
            std::size_t length = eod + entries + jumps + 1 + nullMask.size();
            std::size_t needed = (length - 1) / 256;
            if (needed == jumps)
                break;
            jumps = needed;
        }
        std::vector<std::size_t> all(varOffsets.begin(), varOffsets.end());
        all.push_back(eod);
        row.push_back(static_cast<std::uint8_t>(eod & 0xFF));
        for (int k = table.varCount - 1; k >= 0; --k)
            row.push_back(static_cast<std::uint8_t>(varOffsets[static_cast<std::size_t>(k)] & 0xFF));
        // Jump entries, last first; one beyond the end of data is a filler (0xFF).
        for (std::size_t j = jumps; j-- > 0;) {
            std::uint8_t entry = 0xFF;
            for (std::size_t k = 0; k < all.size(); ++k)
                if (all[k] >= 256 * (j + 1)) {
                    entry = static_cast<std::uint8_t>(k);
                    break;
                }
            row.push_back(entry);
        }
        row.push_back(static_cast<std::uint8_t>(table.varCount));
    }
    row.insert(row.end(), nullMask.begin(), nullMask.end());

    const std::size_t room = static_cast<std::size_t>(layout_->pageSize - layout_->rowCountOffset - 4);
    if (row.size() > room)
        throw JetWriteError("table " + named(table.name) + ", row " + std::to_string(rowNumber) + ": the row takes " +
                            std::to_string(row.size()) + " bytes; a page holds at most " + std::to_string(room));
    return row;
}

void JetWriter::addRowTo(Table& table, const std::vector<JetValue>& values, std::uint64_t rowNumber)
{
    auto row = encodeRow(table, values, rowNumber);
    if (!page_->fits(row.size()))
        flushDataPage(table);
    page_->add(row);
    ++table.rows;
}

void JetWriter::flushDataPage(Table& table)
{
    if (page_->rows() == 0)
        return;
    const std::uint32_t number = allocatePage();
    if (number > 0xFFFFFF)
        fail("the database " + file_.string() + " grows beyond the pages a Jet file can address");
    writePage(number, page_->seal(table.definitionPage));
    table.dataPages.push_back(number);
    page_->reset();
}

void JetWriter::buildUsageMap(Table& table)
{
    const auto size = static_cast<std::size_t>(layout_->mapRowSize);
    // No page has room to spare: the free-space map is empty.
    table.freeMap.assign(size, 0);
    table.usageMap.assign(size, 0);
    if (table.dataPages.empty())
        return;
    const std::uint32_t first = table.dataPages.front();
    const std::uint32_t last = table.dataPages.back();
    const std::uint32_t inlineBits = static_cast<std::uint32_t>((size - 5) * 8);
    if (last - first < inlineBits) {
        // Type 0: the bitmap is in the row, counted from its first page.
        put32(table.usageMap, 1, first);
        for (auto p : table.dataPages) {
            auto bit = p - first;
            table.usageMap[5 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
        return;
    }
    // Type 1: the row lists bitmap pages; bitmap page k covers the pages from k * bitsPerPage on.
    table.usageMap[0] = 0x01;
    const std::uint32_t bitsPerPage = static_cast<std::uint32_t>((layout_->pageSize - 4) * 8);
    const std::uint32_t slots = static_cast<std::uint32_t>((size - 1) / 4);
    std::vector<std::uint8_t> bitmap;
    std::uint32_t k = first / bitsPerPage;
    std::size_t i = 0;
    while (i < table.dataPages.size()) {
        if (k >= slots)
            fail("table " + named(table.name) + " is larger than a Jet usage map can describe");
        bitmap.assign(static_cast<std::size_t>(layout_->pageSize), 0);
        bitmap[0] = 0x05;
        bitmap[1] = 0x01;
        for (; i < table.dataPages.size() && table.dataPages[i] / bitsPerPage == k; ++i) {
            auto bit = table.dataPages[i] % bitsPerPage;
            bitmap[4 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
        const std::uint32_t mapPage = allocatePage();
        writePage(mapPage, bitmap);
        put32(table.usageMap, 1 + 4 * k, mapPage);
        ++k;
    }
}

void JetWriter::endTable()
{
    if (!current_)
        return;
    flushDataPage(*current_);
    buildUsageMap(*current_);
    current_ = nullptr;
}

std::vector<std::uint8_t> JetWriter::tableDefinition(const Table& t) const
{
    const Layout& L = *layout_;
    const bool jet4 = L.jet4;
    const auto n = static_cast<std::uint32_t>(t.columns.size());
    std::vector<std::uint8_t> b(static_cast<std::size_t>(L.pageSize) * 2, 0);
    b[0] = 0x02;
    b[1] = 0x01;
    const std::uint8_t tableType = t.system ? 0x53 : 0x4E;
    const auto rows = static_cast<std::uint32_t>(t.rows);
    if (jet4) {
        put32(b, 16, rows);
        b[40] = tableType;
        put16(b, 41, n);
        put16(b, 43, static_cast<std::uint32_t>(t.varCount));
        put16(b, 45, n);
        put32(b, 55, t.usageMapPointer);
        put32(b, 59, t.freeMapPointer);
    } else {
        b[2] = 'V';
        b[3] = 'C';
        put32(b, 12, rows);
        b[20] = tableType;
        put16(b, 21, n);
        put16(b, 23, static_cast<std::uint32_t>(t.varCount));
        put16(b, 25, n);
        put32(b, 35, t.usageMapPointer);
        put32(b, 39, t.freeMapPointer);
    }
    std::size_t pos = static_cast<std::size_t>(L.columnsOffset);
    for (const auto& c : t.columns) {
        const std::uint8_t flags = static_cast<std::uint8_t>((c.fixed ? kFlagFixed : 0) | kFlagNullable);
        const std::uint32_t varIndex = c.fixed ? 0 : static_cast<std::uint32_t>(c.varIndex);
        const std::uint32_t fixedOffset = c.fixed ? static_cast<std::uint32_t>(c.fixedOffset) : 0;
        b[pos] = c.code;
        if (jet4) {
            put16(b, pos + 5, static_cast<std::uint32_t>(c.number));
            put16(b, pos + 7, varIndex);
            put16(b, pos + 9, static_cast<std::uint32_t>(c.number));
            if (c.code == kCodeText)
                put16(b, pos + 11, 0x0409); // general sort order
            b[pos + 15] = flags;
            put16(b, pos + 21, fixedOffset);
            put16(b, pos + 23, static_cast<std::uint32_t>(c.size));
        } else {
            put16(b, pos + 1, static_cast<std::uint32_t>(c.number));
            put16(b, pos + 3, varIndex);
            put16(b, pos + 5, static_cast<std::uint32_t>(c.number));
            if (c.code == kCodeText) {
                put16(b, pos + 7, 0x0409); // general sort order
                put16(b, pos + 9, 1252);   // code page
            }
            b[pos + 13] = flags;
            put16(b, pos + 14, fixedOffset);
            put16(b, pos + 16, static_cast<std::uint32_t>(c.size));
        }
        pos += static_cast<std::size_t>(L.columnEntrySize);
    }
    for (const auto& c : t.columns) {
        std::vector<std::uint8_t> name;
        std::size_t chars = 0;
        std::string error;
        if (!encodeText(jet4, c.name, name, chars, error))
            throw JetWriteError("table " + named(t.name) + ", column name " + named(c.name) + ": " + error);
        if (jet4) {
            put16(b, pos, static_cast<std::uint32_t>(name.size()));
            pos += 2;
        } else {
            b[pos++] = static_cast<std::uint8_t>(name.size());
        }
        std::copy(name.begin(), name.end(), b.begin() + static_cast<std::ptrdiff_t>(pos));
        pos += name.size();
    }
    // The list of per-column usage maps (memo columns) is empty: just its end mark.
    put16(b, pos, 0xFFFF);
    pos += 2;
    if (pos > static_cast<std::size_t>(L.pageSize))
        throw JetWriteError("table " + named(t.name) + ": the definition of its columns does not fit a page; use fewer or shorter column names");
    put32(b, 8, static_cast<std::uint32_t>(pos - 8));
    if (jet4)
        put16(b, 2, static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(L.pageSize) - static_cast<std::ptrdiff_t>(pos) - 8)));
    b.resize(static_cast<std::size_t>(L.pageSize));
    return b;
}

void JetWriter::finish()
{
    if (finished_)
        return;
    if (failed_)
        throw JetWriteError("the database " + file_.string() + " could not be written");
    endTable();

    // The catalogue: one row per table, itself included.
    Table catalog;
    catalog.name = "MSysObjects";
    catalog.system = true;
    catalog.definitionPage = kCatalogPage;
    {
        auto column = [&](const char* name, std::uint8_t code, int size, int chars) {
            Column c;
            c.name = name;
            c.code = code;
            c.fixed = code != kCodeText && code != kCodeOle;
            c.size = size;
            c.maxChars = chars;
            catalog.columns.push_back(c);
        };
        column("Id", kCodeLong, 4, 0);
        column("ParentId", kCodeLong, 4, 0);
        column("Name", kCodeText, layout_->jet4 ? 256 : 128, 128);
        column("Type", kCodeInteger, 2, 0);
        column("DateCreate", kCodeDate, 8, 0);
        column("DateUpdate", kCodeDate, 8, 0);
        column("Flags", kCodeLong, 4, 0);
        column("LvProp", kCodeOle, 0, 0);
        int number = 0;
        for (auto& c : catalog.columns) {
            c.number = number++;
            if (c.fixed) {
                c.fixedOffset = catalog.fixedSize;
                catalog.fixedSize += c.size;
            } else {
                c.varIndex = catalog.varCount++;
            }
        }
    }
    page_->reset();
    auto entry = [&](std::uint32_t page, const std::string& name, double flags) {
        addRowTo(catalog, {static_cast<double>(page), kTablesContainerId, name, kObjectTypeTable,
                           JetValue{}, JetValue{}, flags, JetValue{}},
                 catalog.rows + 1);
    };
    entry(kCatalogPage, catalog.name, kSystemFlags);
    for (const auto& t : tables_)
        entry(t->definitionPage, t->name, 0);
    flushDataPage(catalog);
    buildUsageMap(catalog);

    // Usage-map rows: page 1 first, further pages when there are many tables.
    std::vector<Table*> all;
    all.push_back(&catalog);
    for (auto& t : tables_)
        all.push_back(t.get());
    Page holder(*layout_);
    std::uint32_t holderPage = kMapHolderPage;
    for (Table* t : all) {
        for (int which = 0; which < 2; ++which) {
            const auto& map = which == 0 ? t->usageMap : t->freeMap;
            if (!holder.fits(map.size())) {
                writePage(holderPage, holder.seal(0));
                holder.reset();
                holderPage = allocatePage();
            }
            const int row = holder.add(map);
            (which == 0 ? t->usageMapPointer : t->freeMapPointer) = (holderPage << 8) | static_cast<std::uint32_t>(row);
        }
    }
    writePage(holderPage, holder.seal(0));

    writePage(catalog.definitionPage, tableDefinition(catalog));
    for (const auto& t : tables_)
        writePage(t->definitionPage, tableDefinition(*t));

    // Header page: the format signature and version, then the obscured block with the code page
    // and sort order (no password, no encryption key).
    std::vector<std::uint8_t> header(static_cast<std::size_t>(layout_->pageSize), 0);
    header[1] = 0x01;
    std::memcpy(header.data() + 4, "Standard Jet DB", 15);
    header[0x14] = layout_->jet4 ? 0x01 : 0x00;
    put16(header, 0x3C, 1252);
    if (layout_->jet4)
        put16(header, 0x6E, 0x0409);
    else
        put16(header, 0x3A, 0x0409);
    rc4(header, 0x18, layout_->jet4 ? 128 : 126);
    writePage(0, header);

    // Synced, checked and renamed into place: an earlier database stays until this one is complete.
    try {
        out_->commit();
    } catch (const FileWriteError& e) {
        fail(e.what());
    }
    out_.reset();
    finished_ = true;
}

void writeJetDatabase(const std::filesystem::path& file, JetVersion version, const std::vector<JetTable>& tables)
{
    JetWriter writer(file, version);
    for (const auto& t : tables) {
        writer.beginTable(t.name, t.columns);
        for (const auto& r : t.rows)
            writer.addRow(r);
    }
    writer.finish();
}

} // namespace pendolia

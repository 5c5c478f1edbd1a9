/*
 * Turns an ExportTable into CSV text or an .xlsx workbook, and parses the shown cell texts back
 * into numbers, dates and times for typed workbook cells. csvText builds the whole text in memory,
 * and writeCsvFile hands it to writeFileReplacing. writeXlsxFile has libxlsxwriter write to a
 * randomly named temporary file beside the target, syncs it and renames it over the target; on any
 * failure it deletes the temporary file and throws FileWriteError. A number, date or time cell
 * whose text does not parse is written as a plain string instead.
 */
#include "common/table_export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include <xlsxwriter.h>

#include "common/text_file.hpp"

namespace fs = std::filesystem;

namespace pendolia {

namespace {

// Strips only spaces and tabs from both ends; a line break or other blank stays, and the number,
// date and time parsers then reject the text.
std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

// An empty text counts as not digits, so a missing field fails the callers' checks, as the hour
// does in ":30".
bool allDigits(std::string_view t)
{
    if (t.empty())
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Expects allDigits to have passed already; the callers limit each field to two or four digits, so
// "07" gives 7 and the value cannot grow large.
int digitsValue(std::string_view t)
{
    int v = 0;
    for (char c : t)
        v = v * 10 + (c - '0');
    return v;
}

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12; cellDate checks the month before calling.
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// "HH:MM:SS" or "HH:MM" as hour, minute, second.
bool clock(std::string_view t, int& h, int& m, int& s)
{
    // Example: "9:05" has one colon, so mm is "05" and ss defaults to "0", giving 9, 5, 0. A
    // trailing colon, as in "12:30:", leaves ss empty and fails.
    const std::size_t a = t.find(':');
    if (a == std::string_view::npos)
        return false;
    const std::size_t b = t.find(':', a + 1);
    const std::string_view hh = t.substr(0, a);
    const std::string_view mm = t.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
    const std::string_view ss = b == std::string_view::npos ? std::string_view("0") : t.substr(b + 1);
    if (hh.size() > 2 || mm.size() != 2 || ss.size() > 2 || !allDigits(hh) || !allDigits(mm) || !allDigits(ss))
        return false;
    h = digitsValue(hh);
    m = digitsValue(mm);
    s = digitsValue(ss);
    // Values are range-checked only after parsing, so "24:00" and "12:60" are refused.
    return h < 24 && m < 60 && s < 60;
}

bool needsQuotes(const std::string& cell)
{
    // An empty cell is written bare, so nothing stands between its separators.
    if (cell.empty())
        return false;
    if (cell.front() == ' ' || cell.back() == ' ')
        return true;
    // Only the separator ";", the quote and line breaks force quotes; a comma never does, since
    // cells are split on ";".
    return cell.find_first_of(";\"\r\n") != std::string::npos;
}

std::string csvCell(const std::string& cell)
{
    if (!needsQuotes(cell))
        return cell;
    std::string out = "\"";
    for (char c : cell) {
        // Quotes inside are doubled: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\ .
std::string sheetName(const std::string& title)
{
    std::string name;
    // Replacing byte by byte is enough, because the forbidden characters are ASCII and the bytes
    // of a multi-byte UTF-8 character are never ASCII.
    for (char c : title)
        name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '-';
    if (name.empty())
        name = "Lista";
    // Cut on a character boundary of the UTF-8 text.
    std::size_t chars = 0, pos = 0;
    while (pos < name.size()) {
        const auto lead = static_cast<unsigned char>(name[pos]);
        // Sequence length comes from the lead byte alone. The loop counts characters, so the cut
        // falls before the 32nd character, never inside one.
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (++chars > 31)
            return name.substr(0, pos);
        pos += len;
    }
    return name;
}

// GCC 12 reports a false -Wrestrict inside std::string copies inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string tempBeside(const fs::path& path)
{
    std::random_device random;
    // A hidden name with a random number, in the target's own folder, so the final rename moves
    // the file within one folder.
    return (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(random()) + ".tmp"))
        .string();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The message names the path and the reason. Being noreturn, it lets callers go on as if the
// failure branch were impossible.
[[noreturn]] void failWrite(const fs::path& path, const std::string& reason)
{
    throw FileWriteError("no se pudo grabar el archivo " + path.string() + ": " + reason);
}

} // namespace

// Rebuilds the number as a text with "." as its point for std::stod. The sign is kept only when it
// is "-", and the first decimalSign or "." becomes "."; with ',' the text "-3,5" gives -3.5, while
// "1.234,5" fails at its second point.
std::optional<double> cellNumber(std::string_view text, char decimalSign)
{
    std::string_view t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    std::string plain;
    std::size_t i = 0;
    if (t[0] == '-' || t[0] == '+') {
        if (t[0] == '-')
            plain += '-';
        i = 1;
    }
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
        } else if ((c == decimalSign || c == '.') && !point) {
            plain += '.';
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign, a lone point or a trailing point ("5.") is refused; a leading point passes, so
    // "-,5" becomes "-.5".
    if (!digits || plain.back() == '.')
        return std::nullopt;
    // std::stod throws when the value lies beyond the range of a double, for example hundreds of
    // digits; that case also gives nullopt.
    try {
        return std::stod(plain);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DateTime> cellDate(std::string_view text)
{
    std::string_view t = trimmed(text);
    std::string_view timePart;
    // Splits at the first blank: "07/03/2008 14:05" gives the date "07/03/2008" and the time
    // "14:05".
    if (const std::size_t blank = t.find(' '); blank != std::string_view::npos) {
        timePart = trimmed(t.substr(blank + 1));
        t = t.substr(0, blank);
    }
    const std::size_t a = t.find('/');
    // The second slash is looked for only when there is a first one; a text with fewer than two
    // slashes is refused.
    const std::size_t b = a == std::string_view::npos ? a : t.find('/', a + 1);
    if (b == std::string_view::npos)
        return std::nullopt;
    const std::string_view dd = t.substr(0, a), mm = t.substr(a + 1, b - a - 1), yy = t.substr(b + 1);
    if (dd.empty() || dd.size() > 2 || mm.empty() || mm.size() > 2 || (yy.size() != 2 && yy.size() != 4) ||
        !allDigits(dd) || !allDigits(mm) || !allDigits(yy))
        return std::nullopt;
    DateTime d;
    d.day = digitsValue(dd);
    d.month = digitsValue(mm);
    d.year = digitsValue(yy);
    // The pivot is 30: "29" gives 2029, "30" gives 1930.
    if (yy.size() == 2)
        d.year += d.year < 30 ? 2000 : 1900;
    // Day is checked against the real month length, so 29/02/1900 is refused and 29/02/2000
    // passes.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month))
        return std::nullopt;
    // A time, when present, must parse as well, or the whole cell is refused; a trailing blank
    // with nothing after it leaves the date alone.
    if (!timePart.empty() && !clock(timePart, d.hour, d.minute, d.second))
        return std::nullopt;
    return d;
}

std::optional<int> cellTime(std::string_view text)
{
    int h = 0, m = 0, s = 0;
    if (!clock(trimmed(text), h, m, s))
        return std::nullopt;
    // Example: "01:02:03" gives 3600 + 120 + 3 = 3723.
    return h * 3600 + m * 60 + s;
}

std::string csvText(const ExportTable& table)
{
    // Starts with the UTF-8 byte-order mark; each line then ends with CR LF.
    std::string out = "\xEF\xBB\xBF";
    // Writes exactly `count` cells. With three columns, a row {"a"} gives "a;;", and cells past
    // the last column are dropped.
    auto line = [&out](const std::vector<std::string>& cells, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                out += ';';
            if (i < cells.size())
                out += csvCell(cells[i]);
        }
        out += "\r\n";
    };
    std::vector<std::string> headings;
    for (const auto& c : table.columns)
        headings.push_back(c.heading);
    line(headings, headings.size());
    for (const auto& row : table.rows)
        line(row, table.columns.size());
    return out;
}

void writeCsvFile(const ExportTable& table, const fs::path& path) { writeFileReplacing(path, csvText(table)); }

void writeXlsxFile(const ExportTable& table, const fs::path& path)
{
    std::error_code ec;
    // A folder with the target's name is refused before any work, so no temporary file is made for
    // it.
    if (fs::is_directory(path, ec))
        failWrite(path, "hay una carpeta con ese nombre");
    const std::string temp = tempBeside(path);
    // libxlsxwriter writes the file only in workbook_close, so errors in creating or zipping it
    // show up there.
    lxw_workbook* book = workbook_new(temp.c_str());
    if (!book)
        failWrite(path, "no se pudo empezar el libro");
    // sheetName replaces forbidden characters, so an odd title still yields a sheet.
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName(table.title).c_str());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
    lxw_format* timeFormat = workbook_add_format(book);
    format_set_num_format(timeFormat, "hh:mm:ss");

    // Column widths from the longest text, so the sheet opens readable.
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        // Width counts bytes, capped at 60 plus a margin of 2: a longest text of 10 gives 12, one
        // of 200 gives 62.
        std::size_t widest = table.columns[c].heading.size();
        for (const auto& row : table.rows)
            if (c < row.size())
                widest = std::max(widest, row[c].size());
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             static_cast<double>(std::min<std::size_t>(widest, 60) + 2), nullptr);
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), table.columns[c].heading.c_str(), bold);
    }
    lxw_error status = LXW_NO_ERROR;
    // Stops at the first failed write; status carries it to the check after the loop.
    for (std::size_t r = 0; r < table.rows.size() && status == LXW_NO_ERROR; ++r) {
        const auto& row = table.rows[r];
        const auto xr = static_cast<lxw_row_t>(r + 1);
        for (std::size_t c = 0; c < table.columns.size() && c < row.size(); ++c) {
            const auto xc = static_cast<lxw_col_t>(c);
            const std::string& text = row[c];
            // An empty text leaves the cell blank rather than writing an empty string.
            if (text.empty())
                continue;
            // A typed cell whose text does not parse breaks out to the string write, so an odd
            // value in a number column still appears as text.
            switch (table.columns[c].kind) {
            case CellKind::Number:
                if (auto v = cellNumber(text, table.decimalSign)) {
                    status = worksheet_write_number(sheet, xr, xc, *v, nullptr);
                    continue;
                }
                break;
            case CellKind::Date:
                if (auto d = cellDate(text)) {
                    lxw_datetime when{d->year, d->month, d->day, d->hour, d->minute, static_cast<double>(d->second)};
                    // The date-and-time format is used only when the text carried a time.
                    status = worksheet_write_datetime(sheet, xr, xc, &when, d->hasTime() ? dateTimeFormat : dateFormat);
                    continue;
                }
                break;
            case CellKind::Time:
                if (auto s = cellTime(text)) {
                    // A time becomes a fraction of a day: 12:00:00 gives 43200 / 86400 = 0.5.
                    status = worksheet_write_number(sheet, xr, xc, *s / 86400.0, timeFormat);
                    continue;
                }
                break;
            case CellKind::Text:
                break;
            }
            status = worksheet_write_string(sheet, xr, xc, text.c_str(), nullptr);
        }
    }
    // The book is still closed to free it; the close result is not checked, because the earlier
    // write error is the one reported.
    if (status != LXW_NO_ERROR) {
        workbook_close(book);
        ::unlink(temp.c_str());
        failWrite(path, lxw_strerror(status));
    }
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        // errno is saved before unlink can change it. Only the create and zip errors come from a
        // system call, so only they get the system reason.
        const int err = errno;
        ::unlink(temp.c_str());
        failWrite(path, closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_ZIP_FILE_OPERATION
                            ? systemErrorText(err)
                            : std::string(lxw_strerror(closed)));
    }
    // On the disk before it replaces an earlier file.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    // The temporary file is reopened to sync it, so the new contents are on disk before they
    // replace the target.
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        failWrite(path, systemErrorText(err));
    }
    ::close(fd);
    // The rename replaces the target in one step; if it fails, the earlier file is left as it was
    // and the temporary file is deleted.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        failWrite(path, systemErrorText(err));
    }
}

} // namespace pendolia

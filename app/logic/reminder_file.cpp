#include "reminder_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "csv.h"
#include "shift_jis.h"

namespace {

constexpr const char* col_time = "時間";
constexpr const char* col_period = "お知らせ期間(分)";
constexpr const char* col_marker = "起床・入眠";
constexpr const char* col_message = "アクション";

struct Entry {
    std::int64_t minute = 0;
    double period = 0;
    std::size_t first_line = 0;   // its lines, cut in file order
    std::size_t line_count = 0;
};

std::string hex_bytes(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", b);
        out += buf;
    }
    return out;
}

int line_at(std::string_view bytes, std::size_t offset)
{
    // 0x0A is never the second byte of a Shift_JIS character, so counting it is exact.
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

std::string decode_error(std::string_view bytes, const ShiftJisResult& d)
{
    std::string where = "line " + std::to_string(line_at(bytes, d.offset)) + ": ";
    bool two = d.bad_bytes.size() == 2;
    if (d.truncated)
        return where + "the file ends inside a two-byte character (byte " + hex_bytes(d.bad_bytes) + ")";
    std::string msg = where + (two ? "bytes " : "byte ") + hex_bytes(d.bad_bytes) +
                      (two ? " are" : " is") + " not Shift_JIS";
    // Windows reads the user-defined area as private-use characters, which show as nothing.
    const bool private_use = d.cp932_char.size() == 3 && static_cast<unsigned char>(d.cp932_char[0]) == 0xEE;
    if (private_use)
        msg += " (a Windows user-defined character)";
    else if (!d.cp932_char.empty())
        msg += " (a Windows-only character, " + d.cp932_char + ")";
    return msg;
}

// Strips ASCII white space and the full-width space from both ends. Times are typed by
// hand in Japanese input modes, where a full-width space slips in easily; compare
// period_number, which takes what a spreadsheet writes for a number cell.
std::string_view trim(std::string_view s)
{
    auto space_at_front = [&](std::string_view v) -> std::size_t {
        if (v.empty()) return 0;
        unsigned char c = v.front();
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        if (v.substr(0, 3) == "\xE3\x80\x80") return 3;  // U+3000
        return 0;
    };
    auto space_at_back = [&](std::string_view v) -> std::size_t {
        if (v.empty()) return 0;
        unsigned char c = v.back();
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        if (v.size() >= 3 && v.substr(v.size() - 3) == "\xE3\x80\x80") return 3;
        return 0;
    };
    for (std::size_t k; (k = space_at_front(s)) != 0;) s.remove_prefix(k);
    for (std::size_t k; (k = space_at_back(s)) != 0;) s.remove_suffix(k);
    return s;
}

// A decimal whole number, optionally signed; full-width digits count as digits.
// Bounded so that minutes and seconds of day never overflow.
std::optional<std::int64_t> whole_number(std::string_view s)
{
    s = trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t value = 0;
    int digits = 0;
    while (!s.empty()) {
        int d;
        if (s.front() >= '0' && s.front() <= '9') {
            d = s.front() - '0';
            s.remove_prefix(1);
        } else if (s.size() >= 3 && s.substr(0, 2) == "\xEF\xBC" &&
                   static_cast<unsigned char>(s[2]) >= 0x90 && static_cast<unsigned char>(s[2]) <= 0x99) {
            d = static_cast<unsigned char>(s[2]) - 0x90;  // U+FF10 to U+FF19
            s.remove_prefix(3);
        } else {
            return std::nullopt;
        }
        if (++digits > 9) return std::nullopt;
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> minute_of_day(std::string_view cell)
{
    std::size_t colon = cell.find(':');
    if (colon == std::string_view::npos || cell.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    auto h = whole_number(cell.substr(0, colon));
    auto m = whole_number(cell.substr(colon + 1));
    if (!h || !m) return std::nullopt;
    return *h * 60 + *m;
}

// A plain decimal number, whole or fractional, with ASCII digits only; surrounding
// spaces and tabs are allowed, as spreadsheets sometimes write them. Narrower than
// trim(): a number cell in a spreadsheet never holds full-width characters, and a
// period written with them is more likely a mistake than a number.
std::optional<double> period_number(std::string_view cell)
{
    std::string_view s = cell;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.' || s.front() == '-'))
        return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A message cut after every 14th character; a character is a UTF-8 lead byte with the
// bytes that continue it.
void cut_message(std::string_view message, std::vector<std::string>& out)
{
    auto is_lead = [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; };
    for (std::size_t at = 0; at < message.size();) {
        std::size_t end = at + 1;
        for (int chars = 1; end < message.size(); ++end)
            if (is_lead(message[end]) && ++chars > Text_line) break;
        out.emplace_back(message.substr(at, end - at));
        at = end;
    }
}

// Entries in ascending minute, those of equal minute in file order. Times almost always
// lie within a day or two, where counting them is much cheaper than comparing.
void sort_by_minute(std::vector<Entry>& entries)
{
    if (entries.empty()) return;
    auto [lo, hi] = std::minmax_element(entries.begin(), entries.end(),
                                        [](const Entry& a, const Entry& b) { return a.minute < b.minute; });
    const std::int64_t low = lo->minute, span = hi->minute - lo->minute + 1;
    if (span > 4 * 1440 + static_cast<std::int64_t>(entries.size())) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.minute < b.minute; });
        return;
    }
    std::vector<std::size_t> start(static_cast<std::size_t>(span) + 1, 0);
    for (const Entry& e : entries) ++start[static_cast<std::size_t>(e.minute - low) + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<Entry> sorted(entries.size());
    for (const Entry& e : entries) sorted[start[static_cast<std::size_t>(e.minute - low)]++] = e;
    entries.swap(sorted);
}

// A cell as it stands in an error message, kept to one line: control characters are
// written as escapes, since a quoted cell may hold line breaks.
std::string quoted(std::string_view s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The columns the reader needs, found by their headers.
struct Columns {
    std::size_t time = 0, period = 0;
    std::optional<std::size_t> marker, message;   // needed only once a row counts
};

std::string missing(const char* name) { return std::string("has no column ") + quoted(name) + " with a value in it"; }

std::string at_line(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// A column counts only when some data row has a value in it; the first such column
// with the header wins. A value beyond the header's last column is refused, since it
// is almost always a message with an unquoted comma.
Result<Columns> find_columns(const CsvResult& csv)
{
    const CsvRecord& header_row = csv.records.front();
    const std::size_t width = header_row.count;
    std::vector<bool> has_value(width, false);
    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        const CsvRecord& rec = csv.records[r];
        for (std::size_t c = 0; c < rec.count; ++c) {
            const std::string_view value = csv.cell(rec, c);
            if (value.empty()) continue;
            if (c >= width)
                return failure(at_line(rec.line, "cell " + std::to_string(c + 1) + " " + quoted(value) +
                                                     " lies beyond the last column " +
                                                     "(a comma in a message needs the message in double quotes)"));
            has_value[c] = true;
        }
    }
    auto column = [&](const char* name) -> std::optional<std::size_t> {
        for (std::size_t c = 0; c < width; ++c)
            if (csv.cell(header_row, c) == name && has_value[c]) return c;
        return std::nullopt;
    };
    auto time = column(col_time);
    auto period = column(col_period);
    if (!time) return failure(missing(col_time));
    if (!period) return failure(missing(col_period));
    return success(Columns{*time, *period, column(col_marker), column(col_message)});
}

// The rows that count, in file order: the wake-up time and bedtime set, every message
// cut into lines. A row counts when it has both a time and a period.
struct Rows {
    std::vector<Entry> entries;
    std::vector<std::string> cut;   // the lines of every entry, in file order
};

Result<Rows> read_rows(const CsvResult& csv, const Columns& col, ReminderFile& file)
{
    Rows rows;
    rows.entries.reserve(csv.records.size());
    rows.cut.reserve(csv.records.size() * 2);
    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        const CsvRecord& rec = csv.records[r];
        const std::string_view t = csv.cell(rec, col.time);
        const std::string_view p = csv.cell(rec, col.period);
        if (t.empty() || p.empty()) continue;
        if (!col.marker) return failure(missing(col_marker));
        if (!col.message) return failure(missing(col_message));
        auto minute = minute_of_day(t);
        if (!minute) return failure(at_line(rec.line, std::string(col_time) + " " + quoted(t) + " is not hours:minutes"));
        auto period = period_number(p);
        if (!period) return failure(at_line(rec.line, std::string(col_period) + " " + quoted(p) + " is not a number"));
        const std::string_view marker = csv.cell(rec, *col.marker);
        if (marker == "起床") file.wakeup_time = *minute;
        if (marker == "入眠") {
            // Compared with the wake-up time read so far, so a bedtime row above the
            // wake-up row is not moved to the next day.
            file.sleep_time = *minute;
            if (file.wakeup_time >= file.sleep_time) file.sleep_time += 1440;
        }
        // Cut while the file is read in order: walking the messages in time order would
        // jump all over the text.
        const std::size_t first = rows.cut.size();
        cut_message(csv.cell(rec, *col.message), rows.cut);
        rows.entries.push_back({*minute, *period, first, rows.cut.size() - first});
    }
    return success(std::move(rows));
}

// The line table: entries in time order, each entry's lines together, the group's
// first line carrying the count.
LineTable build_table(Rows& rows)
{
    sort_by_minute(rows.entries);
    LineTable lines;
    lines.reserve(rows.cut.size());
    for (std::size_t index = 0; index < rows.entries.size(); ++index) {
        const Entry& e = rows.entries[index];
        for (std::size_t k = 0; k < e.line_count; ++k) {
            Line line;
            line.時間 = e.minute;
            line.区分1 = static_cast<int>(index);
            line.区分2 = k == 0 ? static_cast<int>(e.line_count) : 0;
            line.お知らせ期間_分 = e.period;
            line.アクション = std::move(rows.cut[e.first_line + k]);
            lines.push_back(std::move(line));
        }
    }
    if (lines.empty()) lines.push_back(placeholder_line());
    return lines;
}

}  // namespace

Line placeholder_line()
{
    // Zero in every column and a period of 0, so that it never shows.
    Line placeholder;
    placeholder.区分2 = 1;
    placeholder.区分4 = 0;
    placeholder.アクション = "0";
    return placeholder;
}

LoadResult load_reminder_file(std::string_view bytes)
{
    ShiftJisResult decoded = decode_shift_jis(bytes);
    if (!decoded.ok) return failure(decode_error(bytes, decoded));
    CsvResult csv = parse_csv(decoded.text);
    if (!csv.ok) return failure(at_line(csv.error_line, csv.error));
    if (csv.records.empty()) return failure("is empty: its first row must name the columns");
    Result<Columns> columns = find_columns(csv);
    if (!columns.ok) return failure(columns.error);
    ReminderFile file;
    Result<Rows> rows = read_rows(csv, columns.value, file);
    if (!rows.ok) return failure(rows.error);
    file.lines = build_table(rows.value);
    return success(std::move(file));
}

std::string wake_sleep_line(const ReminderFile& file)
{
    return "起床時間： " + std::to_string(file.wakeup_time) + " 睡眠時間： " + std::to_string(file.sleep_time);
}

namespace {

std::string format_period(double p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", p);
    return buf;
}

std::string format_row(std::size_t i, const Line& l)
{
    return std::to_string(i) + "\t" + std::to_string(l.時間) + "\t" + std::to_string(l.区分1) + "\t" +
           std::to_string(l.区分2) + "\t" + std::to_string(l.区分3) + "\t" + std::to_string(l.区分4) + "\t" +
           format_period(l.お知らせ期間_分) + "\t" + l.アクション;
}

}  // namespace

std::string format_line_table(const LineTable& lines)
{
    // Long tables are shortened to their first and last rows, so that a large file
    // does not flood the terminal at every start.
    constexpr std::size_t shown_in_full = 60, head = 5;
    std::string out = "\t時間\t区分1\t区分2\t区分3\t区分4\tお知らせ期間(分)\tアクション\n";
    auto add = [&](std::size_t i) { out += format_row(i, lines[i]) + "\n"; };
    if (lines.size() <= shown_in_full) {
        for (std::size_t i = 0; i < lines.size(); ++i) add(i);
    } else {
        for (std::size_t i = 0; i < head; ++i) add(i);
        out += "...\n";
        for (std::size_t i = lines.size() - head; i < lines.size(); ++i) add(i);
    }
    out += "[" + std::to_string(lines.size()) + " rows x 7 columns]";
    return out;
}

#include "reminder_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "board.h"
#include "characters.h"
#include "csv.h"
#include "reasons.h"
#include "shift_jis.h"

namespace {

constexpr const char* col_time = "時間";
constexpr const char* col_period = "お知らせ期間(分)";
constexpr const char* col_marker = "起床・入眠";
constexpr const char* col_message = "アクション";

struct Entry {
    std::int64_t minute = 0;
    double period = 0;
    std::uint32_t first_line = 0;   // its lines, cut in file order
    std::uint32_t line_count = 0;   // a 64 MiB file holds fewer lines than this counts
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

int lines_in(std::string_view bytes)
{
    // 0x0A is never the second byte of a Shift_JIS character, so counting it is exact.
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Added to a refusal of a file that is UTF-8 rather than Shift_JIS: how to save it
// again, in the words of the programs the user has.
std::string utf8_hint(bool utf8)
{
    if (!utf8) return "";
#ifdef _WIN32
    // Excel's entry for Shift_JIS; its "CSV UTF-8" entry is how such files come about.
    return reason("; the file looks like UTF-8: save it in Excel as \"CSV (Comma delimited)\"");
#else
    return reason("; the file looks like UTF-8: save it as Shift_JIS (\"CSV (Shift_JIS)\" in the spreadsheet's save "
                  "dialog, or iconv -f UTF-8 -t SHIFT_JIS)");
#endif
}

// A line that names the file and then says what is wrong with it.
std::string about_file(const std::string& what) { return std::string(reminder_file_name) + " " + what; }

// Where a fault is, as the user finds it: the file's line, and the spreadsheet's row
// as well once a cell with a line break above has made the two differ (0: not known).
std::string at_line(int line, int row, const std::string& what)
{
    if (row == 0 || row == line) return about_file(reason("line %d: %s", line, what.c_str()));
    return about_file(reason("line %d (row %d): %s", line, row, what.c_str()));
}

std::string decode_error(int line, int row, const ShiftJisResult& d, bool utf8)
{
    const std::string bytes = hex_bytes(d.bad_bytes);
    if (d.truncated)
        return at_line(line, row, reason("the file ends inside a two-byte character (byte %s)", bytes.c_str()) + utf8_hint(utf8));
    std::string msg = d.bad_bytes.size() == 2 ? reason("bytes %s are not Shift_JIS", bytes.c_str())
                                              : reason("byte %s is not Shift_JIS", bytes.c_str());
    // Windows reads the user-defined area as private-use characters, which show as nothing.
    const bool private_use = d.cp932_char.size() == 3 && static_cast<unsigned char>(d.cp932_char[0]) == 0xEE;
    if (private_use)
        msg += reason(" (a Windows user-defined character)");
    else if (!d.cp932_char.empty())
        msg += reason(" (a Windows-only character, %s)", d.cp932_char.c_str());
    return at_line(line, row, msg + utf8_hint(utf8));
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

// A line break typed inside a cell (Alt+Enter in Excel: CR LF or LF, and a lone CR as
// old Macs wrote it) ends a line of the card. Each piece between breaks goes to
// `piece`; an empty one, from two breaks in a row or one at the end, gives no line,
// since a line holds 1 to 14 characters. The same for Shift_JIS and UTF-8: neither has
// CR or LF inside a character.
template <class Piece>
void message_pieces(std::string_view message, Piece piece)
{
    for (std::size_t at = 0; at < message.size();) {
        std::size_t end = message.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = message.size();
        if (end > at) piece(message.substr(at, end - at));
        if (end == message.size()) break;
        at = end + (message.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

// A message, decoded to UTF-8, cut into the lines of its card: each piece cut after
// every 14th character, each slice handed to `take`.
template <class Take>
void cut_message(std::string_view message, Take take)
{
    message_pieces(message, [&](std::string_view piece) {
        for (std::size_t at = 0; at < piece.size();) {
            std::size_t end = at;
            for (int chars = 0; chars < Text_line && end < piece.size(); ++chars) end += utf8_step(piece.substr(end));
            take(piece.substr(at, end - at));
            at = end;
        }
    });
}

// The characters of Shift_JIS bytes that decode, counted without decoding them.
std::size_t shift_jis_characters(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) i += std::max<std::size_t>(shift_jis_length(s.substr(i)), 1);
    return n;
}

// The lines that cut_message makes of a message, counted on its Shift_JIS bytes.
std::size_t message_lines(std::string_view shift_jis)
{
    std::size_t lines = 0;
    message_pieces(shift_jis, [&](std::string_view piece) {
        lines += (shift_jis_characters(piece) + Text_line - 1) / Text_line;
    });
    return lines;
}

// The entry index of every entry, given in file order: entries in ascending minute,
// those of equal minute in file order. Times almost always lie within a day or two,
// where counting them is much cheaper than comparing; the entries themselves are not
// moved or copied, since the table beside them is what takes the memory.
std::vector<std::uint32_t> entry_indices(const std::vector<Entry>& entries)
{
    std::vector<std::uint32_t> index(entries.size());
    if (entries.empty()) return index;
    auto [lo, hi] = std::minmax_element(entries.begin(), entries.end(),
                                        [](const Entry& a, const Entry& b) { return a.minute < b.minute; });
    const std::int64_t low = lo->minute, span = hi->minute - lo->minute + 1;
    if (span > 4 * 1440 + static_cast<std::int64_t>(entries.size())) {
        std::vector<std::uint32_t> order(entries.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return entries[a].minute < entries[b].minute; });
        for (std::size_t k = 0; k < order.size(); ++k) index[order[k]] = static_cast<std::uint32_t>(k);
        return index;
    }
    std::vector<std::uint32_t> start(static_cast<std::size_t>(span) + 1, 0);
    for (const Entry& e : entries) ++start[static_cast<std::size_t>(e.minute - low) + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    for (std::size_t k = 0; k < entries.size(); ++k)
        index[k] = start[static_cast<std::size_t>(entries[k].minute - low)]++;
    return index;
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

// A UTF-8 file can pass for Shift_JIS by chance; then its headers are what do not
// match, and the refusal says what the file is.
std::string missing(const char* name, bool utf8 = false)
{
    return about_file(reason("has no column %s with a value in it", quoted(name).c_str()) + utf8_hint(utf8));
}

// The file is read more than once; a file that a later reading finds different is
// refused rather than half believed.
std::string changed() { return about_file(reason("changed while it was read")); }

std::string unreadable(const std::string& why) { return unreadable_line(why); }

// A cell as UTF-8 text. ASCII stands for itself, which covers most times and periods;
// anything else goes through the decoder. The whole file decoded before, so a cell
// that does not decode now comes from a file changed meanwhile.
std::optional<std::string_view> text_of(std::string_view raw, std::string& scratch)
{
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return raw;
    ShiftJisResult d = decode_shift_jis(raw);
    if (!d.ok) return std::nullopt;
    scratch = std::move(d.text);
    return std::string_view(scratch);
}

Failure csv_failure(const CsvReader& csv)
{
    if (csv.error_line() == 0) return failure(unreadable(csv.error()));
    return failure(at_line(csv.error_line(), csv.error_row(), csv.error()));
}

// A column counts only when some data row has a value in it; the first such column
// with the header wins. A value beyond the header's last column is refused, since it
// is almost always a message with an unquoted comma. A fault of the CSV itself
// anywhere in the file comes first, so the whole file is read before any other fault
// is named.
Result<Columns> find_columns(ByteSource& source, bool utf8)
{
    if (!source.rewind()) return failure(unreadable(source.error()));
    CsvReader csv(source);
    if (!csv.next()) {
        if (csv.failed()) return csv_failure(csv);
        return failure(about_file(reason("is empty: its first row must name the columns")));
    }
    std::vector<std::string> header;   // decoded, and kept: the reader's views last one record
    std::string scratch;
    for (std::size_t c = 0; c < csv.size(); ++c) {
        auto name = text_of(csv.cell(c), scratch);
        if (!name) return failure(changed());
        header.emplace_back(*name);
    }
    const std::size_t width = header.size();
    std::vector<bool> has_value(width, false);
    std::string beyond;   // the first value beyond the last column, if any
    while (csv.next()) {
        for (std::size_t c = 0; c < csv.size(); ++c) {
            const std::string_view value = csv.cell(c);
            if (value.empty()) continue;
            if (c >= width) {
                if (beyond.empty()) {
                    auto text = text_of(value, scratch);
                    if (!text) return failure(changed());
                    beyond = at_line(csv.line(), csv.row(), reason("cell %d %s lies beyond the last column (a comma in a "
                                                        "message needs the message in double quotes)",
                                                        static_cast<int>(c + 1), quoted(*text).c_str()));
                }
                continue;
            }
            has_value[c] = true;
        }
    }
    if (csv.failed()) return csv_failure(csv);
    if (!beyond.empty()) return failure(beyond);
    auto column = [&](const char* name) -> std::optional<std::size_t> {
        for (std::size_t c = 0; c < width; ++c)
            if (header[c] == name && has_value[c]) return c;
        return std::nullopt;
    };
    auto time = column(col_time);
    auto period = column(col_period);
    if (!time) return failure(missing(col_time, utf8));
    if (!period) return failure(missing(col_period, utf8));
    return success(Columns{*time, *period, column(col_marker), column(col_message)});
}

// The rows that count, in file order, with the number of lines of each message. A row
// counts when it has both a time and a period.
struct Rows {
    std::vector<Entry> entries;
    std::size_t line_count = 0;     // of all entries together
    int first_too_long_line = 0;    // the file line of the first message too long for the board
    int first_too_long_row = 0;     // and its row
    std::size_t first_too_long = 0; // its line count
    std::size_t too_long = 0;       // how many such messages
};

bool is_entry(const CsvReader& csv, const Columns& col)
{
    return !csv.cell(col.time).empty() && !csv.cell(col.period).empty();
}

// Checks every entry and sets the wake-up time and the bedtime; the messages are cut
// later, once their number of lines is known, so that the table is allocated once.
Result<Rows> read_rows(ByteSource& source, const Columns& col, ReminderFile& file)
{
    if (!source.rewind()) return failure(unreadable(source.error()));
    Rows rows;
    CsvReader csv(source);
    csv.next();   // the header
    std::string time_text, period_text, marker_text;
    while (csv.next()) {
        if (!is_entry(csv, col)) continue;
        if (!col.marker) return failure(missing(col_marker));
        if (!col.message) return failure(missing(col_message));
        const auto t = text_of(csv.cell(col.time), time_text);
        const auto p = text_of(csv.cell(col.period), period_text);
        const auto marker = text_of(csv.cell(*col.marker), marker_text);
        if (!t || !p || !marker) return failure(changed());
        auto minute = minute_of_day(*t);
        if (!minute) return failure(at_line(csv.line(), csv.row(), reason("%s %s is not hours:minutes", col_time, quoted(*t).c_str())));
        auto period = period_number(*p);
        if (!period) return failure(at_line(csv.line(), csv.row(), reason("%s %s is not a number", col_period, quoted(*p).c_str())));
        if (*marker == "起床") file.wakeup_time = *minute;
        if (*marker == "入眠") {
            // Compared with the wake-up time read so far, so a bedtime row above the
            // wake-up row is not moved to the next day.
            file.sleep_time = *minute;
            if (file.wakeup_time >= file.sleep_time) file.sleep_time += 1440;
        }
        const std::size_t count = message_lines(csv.cell(*col.message));
        if (count > static_cast<std::size_t>(board_lines) && rows.too_long++ == 0) {
            rows.first_too_long_line = csv.line();
            rows.first_too_long_row = csv.row();
            rows.first_too_long = count;
        }
        rows.entries.push_back({*minute, *period, 0, static_cast<std::uint32_t>(count)});
        rows.line_count += count;
    }
    if (csv.failed()) return csv_failure(csv);
    return success(std::move(rows));
}

// The line table: entries in time order, each entry's lines together, the group's
// first line carrying the count. The messages are cut in file order, where reading
// the file runs straight through it, into a table allocated once; the lines are then
// moved into time order in place.
Result<LineTable> build_table(ByteSource& source, const Columns& col, Rows& rows)
{
    if (!source.rewind()) return failure(unreadable(source.error()));
    LineTable lines;
    lines.reserve(std::max<std::size_t>(rows.line_count, 1));
    {
        CsvReader csv(source);
        csv.next();   // the header
        std::size_t e = 0;
        std::string message_text;
        while (csv.next()) {
            if (!is_entry(csv, col)) continue;
            const auto message = text_of(csv.cell(*col.message), message_text);
            if (!message || e == rows.entries.size()) return failure(changed());
            Entry& entry = rows.entries[e++];
            entry.first_line = static_cast<std::uint32_t>(lines.size());
            // Counted in the reading before; a file changed since could give more lines
            // than the table was sized for.
            std::size_t count = 0;
            cut_message(*message, [&](std::string_view slice) {
                if (++count > entry.line_count) return;
                Line& line = lines.emplace_back();
                line.時間 = entry.minute;
                line.お知らせ期間_分 = entry.period;
                line.アクション = slice;
            });
            if (count != entry.line_count) return failure(changed());
        }
        if (csv.failed()) return csv_failure(csv);
        if (e != rows.entries.size()) return failure(changed());
    }

    // Each entry's index, its lines' group columns, and where its lines go: after the
    // lines of every entry with a lower index. Then a walk along the cycles of that
    // permutation puts them there.
    const std::vector<std::uint32_t> index = entry_indices(rows.entries);
    std::vector<std::uint32_t> to(lines.size());
    {
        std::vector<std::uint32_t> start(rows.entries.size() + 1, 0);
        for (std::size_t e = 0; e < rows.entries.size(); ++e) start[index[e] + 1] = rows.entries[e].line_count;
        for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        for (std::size_t e = 0; e < rows.entries.size(); ++e) {
            const Entry& entry = rows.entries[e];
            for (std::uint32_t k = 0; k < entry.line_count; ++k) {
                Line& line = lines[entry.first_line + k];
                line.区分1 = static_cast<int>(index[e]);
                line.区分2 = k == 0 ? static_cast<int>(entry.line_count) : 0;
                to[entry.first_line + k] = start[index[e]] + k;
            }
        }
    }
    for (std::size_t i = 0; i < to.size(); ++i)
        while (to[i] != i) {
            const std::uint32_t j = to[i];
            std::swap(lines[i], lines[j]);
            std::swap(to[i], to[j]);
        }
    if (lines.empty()) lines.push_back(placeholder_line());
    return success(std::move(lines));
}

}  // namespace

std::string unreadable_line(const std::string& why)
{
    return reason("%s: cannot be read: %s", reminder_file_name, why.c_str());
}

Line placeholder_line()
{
    // Zero in every column and a period of 0, so that it never shows.
    Line placeholder;
    placeholder.区分2 = 1;
    placeholder.区分4 = 0;
    placeholder.アクション = "0";
    return placeholder;
}

namespace {

// One warning for all messages too long for the board, naming the first, so that a
// file full of them does not flood standard error.
std::string too_long_warning(const Rows& rows)
{
    std::string w = reason("the message takes %d lines, but the board shows %d at most: it is left off the board",
                           static_cast<int>(rows.first_too_long), static_cast<int>(board_lines));
    if (rows.too_long > 1) w += reason(" (and %d more messages like it)", static_cast<int>(rows.too_long - 1));
    return at_line(rows.first_too_long_line, rows.first_too_long_row, w);
}

// What one reading of the whole file finds before any of it is parsed: the first NUL
// byte, the first bytes that are not Shift_JIS, and whether it is UTF-8.
struct Scan {
    int nul_line = 0;              // 0: none
    std::optional<ShiftJisResult> bad;
    int bad_line = 0;
    bool utf8 = true, beyond_ascii = false, byte_order_mark = false;   // utf8: so far
};

// Read in pieces that end after a line feed, which never stands inside a Shift_JIS or
// a UTF-8 character, so each piece decodes and checks as it would within the file.
Result<Scan> scan(ByteSource& source)
{
    Scan found;
    if (!source.rewind()) return failure(unreadable(source.error()));
    std::string pending;
    std::size_t pending_at = 0;   // file offset of pending[0]
    int lines_before = 0;         // line feeds before pending[0]
    bool at_end = false;
    std::size_t next_read = 4096;   // small first, so that a small file costs little
    while (!at_end) {
        const std::size_t old = pending.size();
        const std::size_t n = append_next_read(source, pending, next_read);
        if (n == 0) {
            if (!source.error().empty()) return failure(unreadable(source.error()));
            at_end = true;
        }
        // Only the new part can hold a line feed: the old part had none, or it was cut.
        const std::size_t feed = std::string_view(pending).substr(old).rfind('\n');
        const std::size_t cut = at_end ? pending.size() : feed == std::string_view::npos ? 0 : old + feed + 1;
        if (cut == 0) continue;
        const std::string_view piece(pending.data(), cut);
        if (pending_at == 0) found.byte_order_mark = piece.substr(0, 3) == "\xEF\xBB\xBF";
        if (found.nul_line == 0) {
            const std::size_t nul = piece.find('\0');
            if (nul != std::string_view::npos) found.nul_line = lines_before + 1 + lines_in(piece.substr(0, nul));
        }
        if (!found.bad) {
            ShiftJisResult d = decode_shift_jis(piece);
            if (!d.ok) {
                found.bad_line = lines_before + 1 + lines_in(piece.substr(0, d.offset));
                d.offset += pending_at;
                d.text.clear();
                found.bad = std::move(d);
            }
        }
        if (found.utf8) found.utf8 = is_utf8(piece);
        if (!found.beyond_ascii)
            found.beyond_ascii = std::any_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        lines_before += lines_in(piece);
        pending_at += cut;
        pending.erase(0, cut);
    }
    return success(std::move(found));
}

// The spreadsheet's row of a file line, for a fault that the first reading found by
// its line alone: the record that the line belongs to. Read for a refusal only. 0 when
// the file cannot tell (it cannot be read again).
int row_of_line(ByteSource& source, int line)
{
    if (!source.rewind()) return 0;
    CsvReader csv(source);
    int row = 0;
    while (csv.next()) {
        if (csv.line() > line) return row;
        row = csv.row();
    }
    // A quoted cell that is never closed runs to the end, the line among its own.
    if (csv.failed()) return csv.error_line() != 0 && csv.error_line() <= line ? csv.error_row() : 0;
    return row;
}

}  // namespace

LoadResult load_reminder_file(ByteSource& source)
{
    Result<Scan> scanned = scan(source);
    if (!scanned.ok) return failure(scanned.error);
    const Scan& s = scanned.value;
    // A NUL byte is never text, and no spreadsheet writes one; left in a cell it would
    // cut the message wherever the text is handled as a C string.
    if (s.nul_line)
        return failure(at_line(s.nul_line, row_of_line(source, s.nul_line),
                               reason("a NUL byte (00) stands in a cell: a reminder file holds text only")));
    const bool utf8 = s.byte_order_mark || (s.utf8 && s.beyond_ascii);
    if (s.bad) return failure(decode_error(s.bad_line, row_of_line(source, s.bad_line), *s.bad, utf8));
    // The file is read three more times, a record at a time: for its columns, for its
    // rows, and for the messages; no reading keeps more than the record it is at.
    Result<Columns> columns = find_columns(source, utf8);
    if (!columns.ok) return failure(columns.error);
    ReminderFile file;
    Result<Rows> rows = read_rows(source, columns.value, file);
    if (!rows.ok) return failure(rows.error);
    Result<LineTable> lines = build_table(source, columns.value, rows.value);
    if (!lines.ok) return failure(lines.error);
    file.lines = std::move(lines.value);
    if (rows.value.too_long > 0) file.warnings.push_back(too_long_warning(rows.value));
    return success(std::move(file));
}

LoadResult load_reminder_file(std::string_view bytes)
{
    MemorySource source(bytes);
    return load_reminder_file(source);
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
           format_period(l.お知らせ期間_分) + "\t" + std::string(l.アクション);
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

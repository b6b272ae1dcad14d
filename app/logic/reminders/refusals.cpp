#include "refusals.h"

#include <cstdio>

#include "app/logic/board.h"
#include "app/logic/reasons.h"
#include "app/logic/reminder_file.h"
#include "csv.h"

namespace reminders {

namespace {

std::string about_file(const std::string& what) { return std::string(reminder_file_name) + " " + what; }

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

}  // namespace

std::string at_line(int line, int row, const std::string& what)
{
    if (row == 0 || row == line) return about_file(reason("line %d: %s", line, what.c_str()));
    return about_file(reason("line %d (row %d): %s", line, row, what.c_str()));
}

// Control characters are written as escapes, since a quoted cell may hold line breaks.
std::string quoted(std::string_view cell)
{
    std::string out = "\"";
    for (unsigned char c : cell) {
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

std::string nul_byte(int line, int row)
{
    return at_line(line, row, reason("a NUL byte (00) stands in a cell: a reminder file holds text only"));
}

std::string not_shift_jis(int line, int row, const ShiftJisResult& decoded, bool utf8)
{
    const std::string bytes = hex_bytes(decoded.bad_bytes);
    if (decoded.truncated)
        return at_line(line, row, reason("the file ends inside a two-byte character (byte %s)", bytes.c_str()) + utf8_hint(utf8));
    std::string msg = decoded.bad_bytes.size() == 2 ? reason("bytes %s are not Shift_JIS", bytes.c_str())
                                                    : reason("byte %s is not Shift_JIS", bytes.c_str());
    // Windows reads the user-defined area as private-use characters, which show as nothing.
    const std::string& windows = decoded.cp932_char;
    const bool private_use = windows.size() == 3 && static_cast<unsigned char>(windows[0]) == 0xEE;
    if (private_use)
        msg += reason(" (a Windows user-defined character)");
    else if (!windows.empty())
        msg += reason(" (a Windows-only character, %s)", windows.c_str());
    return at_line(line, row, msg + utf8_hint(utf8));
}

std::string empty_file() { return about_file(reason("is empty: its first row must name the columns")); }

std::string beyond_the_last_column(int line, int row, std::size_t cell, std::string_view text)
{
    return at_line(line, row,
                   reason("cell %d %s lies beyond the last column (a comma in a message needs the message in double quotes)",
                          static_cast<int>(cell + 1), quoted(text).c_str()));
}

// A UTF-8 file can pass for Shift_JIS by chance; then its headers are what do not
// match, and the refusal says what the file is.
std::string missing_column(const char* name, bool utf8)
{
    return about_file(reason("has no column %s with a value in it", quoted(name).c_str()) + utf8_hint(utf8));
}

std::string not_a_time(int line, int row, const char* column, std::string_view cell)
{
    return at_line(line, row, reason("%s %s is not hours:minutes", column, quoted(cell).c_str()));
}

std::string not_a_number(int line, int row, const char* column, std::string_view cell)
{
    return at_line(line, row, reason("%s %s is not a number", column, quoted(cell).c_str()));
}

std::string changed() { return about_file(reason("changed while it was read")); }

std::string csv_fault(const CsvReader& csv)
{
    if (csv.source_failed()) return unreadable_line(csv.source_error());
    return at_line(csv.error_line(), csv.error_row(), reason("a quoted cell is not closed"));
}

std::string too_long(int line, int row, std::size_t lines, std::size_t messages)
{
    std::string w = reason("the message takes %d lines, but the board shows %d at most: it is left off the board",
                           static_cast<int>(lines), board_lines);
    if (messages > 1) w += reason(" (and %d more messages like it)", static_cast<int>(messages - 1));
    return at_line(line, row, w);
}

}  // namespace reminders

std::string unreadable_line(const std::string& why)
{
    return reason("%s: cannot be read: %s", reminder_file_name, why.c_str());
}

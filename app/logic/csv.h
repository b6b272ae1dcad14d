// CSV as spreadsheet programs write it: commas, double-quote quoting with doubled
// quotes inside, line breaks inside quotes, LF or CRLF line ends, an optional last
// line break. Works on decoded text, so a multi-byte character can never be taken
// for a separator.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    int line = 0;               // physical line (from 1) on which the record starts
    std::size_t first = 0;      // its cells are cells[first] to cells[first + count - 1]
    std::size_t count = 0;
};

// The cells are views into the parsed text, or into `unescaped` for the few cells whose
// doubled quotes had to be undone; the text must outlive the result.
struct CsvResult {
    bool ok = false;
    std::vector<CsvRecord> records;
    std::vector<std::string_view> cells;
    std::deque<std::string> unescaped;
    int error_line = 0;         // when not ok: the line of the record with the fault
    std::string error;          // when not ok

    std::string_view cell(const CsvRecord& r, std::size_t column) const
    {
        return column < r.count ? cells[r.first + column] : std::string_view();
    }
};

CsvResult parse_csv(std::string_view text);

// CSV as spreadsheet programs write it: commas, double-quote quoting with doubled
// quotes inside, line breaks inside quotes, LF or CRLF line ends, an optional last
// line break. Works on decoded text, so a multi-byte character can never be taken
// for a separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    int line = 0;                     // physical line (from 1) on which the record starts
    std::vector<std::string> cells;
};

struct CsvResult {
    bool ok = false;
    std::vector<CsvRecord> records;
    int error_line = 0;               // when not ok: the line of the record with the fault
    std::string error;                // when not ok
};

CsvResult parse_csv(std::string_view text);

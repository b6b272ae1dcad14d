// The columns of the reminder file, found by their headers, and the rows that count,
// read in file order: a row counts when it has both a time and a period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/byte_source.h"
#include "base/result.h"

class CsvReader;

namespace reminders {

struct Columns {
    std::size_t time = 0, period = 0;
    std::optional<std::size_t> marker, message;   // needed only once a row counts
};

// A column counts only when some data row has a value in it; the first such column
// with the header wins. A value beyond the header's last column is refused, since it
// is almost always a message with an unquoted comma. A fault of the CSV itself
// anywhere in the file comes first, so the whole file is read before any other fault
// is named. utf8: the scan found the file to look like UTF-8, which a refusal tells.
Result<Columns> find_columns(ByteSource& source, bool utf8);

struct Entry {
    std::int64_t minute = 0;
    double period = 0;
    std::uint32_t first_line = 0;   // its lines, set when the table is made
    std::uint32_t line_count = 0;   // a 64 MiB file holds fewer lines than this counts
};

struct Rows {
    std::vector<Entry> entries;
    std::size_t line_count = 0;   // of all entries together
    std::int64_t wakeup_time = 0, sleep_time = 0;
    int first_too_long_line = 0;      // the file line of the first message too long for the board
    int first_too_long_row = 0;       // and its row
    std::size_t first_too_long = 0;   // its line count
    std::size_t too_long = 0;         // how many such messages
};

// Checks every row that counts, and sets the wake-up time and the bedtime; the
// messages are only counted in lines here, so that the table is allocated once.
Result<Rows> read_rows(ByteSource& source, const Columns& col);

bool is_entry(const CsvReader& csv, const Columns& col);

}  // namespace reminders

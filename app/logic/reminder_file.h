// Reading the reminder file: bytes in, the wake-up time, the bedtime and the line
// table out. No file system and no SDL here, so tests and the fuzzer feed it bytes.
// The loader's jobs are each in a file of reminders/: the scan of the bytes, the
// cells, the columns and rows, the table, and the words of its refusals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_source.h"
#include "base/result.h"
#include "line_table.h"

inline constexpr const char* reminder_file_name = "リマインダーテキスト.csv";

struct ReminderFile {
    std::int64_t wakeup_time = 0;
    std::int64_t sleep_time = 0;
    LineTable lines;
    // Faults that do not stop the start, each a whole line like an error's.
    std::vector<std::string> warnings;
};

// When not ok, the error is the whole line that refuses the file, its name first, as
// in `リマインダーテキスト.csv line 7: 時間 "7:30:00" is not hours:minutes`.
using LoadResult = Result<ReminderFile>;

LoadResult load_reminder_file(std::string_view bytes);
// The same, read from the source piece by piece: the file is never held whole.
LoadResult load_reminder_file(ByteSource& source);

// The line for a file that cannot be read at all or to its end, with the reason in
// the system's words (`リマインダーテキスト.csv: cannot be read: Is a directory`).
std::string unreadable_line(const std::string& why);

// The one line of a file without reminders, so that the table is never empty.
Line placeholder_line();

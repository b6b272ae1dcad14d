// The first reading of the reminder file, before any of it is parsed as CSV: the first
// NUL byte, the first bytes that are not Shift_JIS, and whether the file is UTF-8.
#pragma once

#include <optional>

#include "app/logic/shift_jis.h"
#include "base/byte_source.h"
#include "base/result.h"

namespace reminders {

struct Scan {
    int nul_line = 0;   // 0: none
    std::optional<ShiftJisResult> bad;
    int bad_line = 0;
    bool utf8 = true, beyond_ascii = false, byte_order_mark = false;   // utf8: so far

    // Saved as UTF-8 (with the mark, or well-formed and beyond ASCII), not as Shift_JIS.
    bool looks_utf8() const { return byte_order_mark || (utf8 && beyond_ascii); }
};

// Fails only when the source does, with the line that says so.
Result<Scan> scan(ByteSource& source);

// The spreadsheet's row of a file line, for a fault that the scan found by its line
// alone: the record that the line belongs to. Read for a refusal only. 0 when the file
// cannot tell (it cannot be read again).
int row_of_line(ByteSource& source, int line);

}  // namespace reminders

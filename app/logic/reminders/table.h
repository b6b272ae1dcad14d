// The line table made of the rows that count: every message cut into the lines of its
// card, the lines in the order of their reminders' times.
#pragma once

#include "app/logic/line_table.h"
#include "base/byte_source.h"
#include "base/result.h"
#include "rows.h"

namespace reminders {

// The messages are read once more, a record at a time; `rows` gets each entry's first
// line. A file whose messages differ from what read_rows counted is refused.
Result<LineTable> build_table(ByteSource& source, const Columns& col, Rows& rows);

}  // namespace reminders

// The loader, its readings of the file in their order: the scan of the bytes, the
// columns, the rows that count, the table. Each reading goes through the file from
// its start to its end, a piece or a record at a time, and hands what it found to the
// next; none keeps more of the file than the record it is at.
#include "app/logic/reminder_file.h"

#include "refusals.h"
#include "rows.h"
#include "scan.h"
#include "table.h"

LoadResult load_reminder_file(ByteSource& source)
{
    using namespace reminders;
    Result<Scan> scanned = scan(source);
    if (!scanned.ok) return failure(scanned.error);
    const Scan& s = scanned.value;
    // A NUL byte is never text, and no spreadsheet writes one; left in a cell it would
    // cut the message wherever the text is handled as a C string.
    if (s.nul_line) return failure(nul_byte(s.nul_line, row_of_line(source, s.nul_line)));
    if (s.bad) return failure(not_shift_jis(s.bad_line, row_of_line(source, s.bad_line), *s.bad, s.looks_utf8()));
    Result<Columns> columns = find_columns(source, s.looks_utf8());
    if (!columns.ok) return failure(columns.error);
    Result<Rows> rows = read_rows(source, columns.value);
    if (!rows.ok) return failure(rows.error);
    Result<LineTable> lines = build_table(source, columns.value, rows.value);
    if (!lines.ok) return failure(lines.error);
    ReminderFile file;
    file.wakeup_time = rows.value.wakeup_time;
    file.sleep_time = rows.value.sleep_time;
    file.lines = std::move(lines.value);
    const Rows& r = rows.value;
    if (r.too_long > 0) file.warnings.push_back(too_long(r.first_too_long_line, r.first_too_long_row, r.first_too_long, r.too_long));
    return success(std::move(file));
}

LoadResult load_reminder_file(std::string_view bytes)
{
    MemorySource source(bytes);
    return load_reminder_file(source);
}

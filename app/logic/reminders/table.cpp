#include "table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/logic/reminder_file.h"
#include "cells.h"
#include "csv.h"
#include "refusals.h"

namespace reminders {

namespace {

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

}  // namespace

// The line table: entries in time order, each entry's lines together, the group's
// first line carrying the count. The messages are cut in file order, where reading
// the file runs straight through it, into a table allocated once; the lines are then
// moved into time order in place.
Result<LineTable> build_table(ByteSource& source, const Columns& col, Rows& rows)
{
    if (!source.rewind()) return failure(unreadable_line(source.error()));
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
        if (csv.failed()) return failure(csv_fault(csv));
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

}  // namespace reminders

Line placeholder_line()
{
    // Zero in every column and a period of 0, so that it never shows.
    Line placeholder;
    placeholder.区分2 = 1;
    placeholder.区分4 = 0;
    placeholder.アクション = "0";
    return placeholder;
}

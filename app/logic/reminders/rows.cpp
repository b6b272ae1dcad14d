/*
 * Turns the CSV records of the reminder file into column positions and then into checked entries,
 * rewinding the source and parsing it from the start for each of the two. find_columns goes
 * through the whole file before it settles the positions, and read_rows and is_entry look cells up
 * by them. read_rows keeps numbers only: minutes, periods and line counts. The first row that
 * counts and holds a bad cell ends its reading.
 */
#include "rows.h"

#include <string>
#include <string_view>

#include "app/logic/board.h"
#include "app/logic/reminder_file.h"
#include "cells.h"
#include "csv.h"
#include "refusals.h"

namespace reminders {

namespace {

constexpr const char* col_time = "時間";
constexpr const char* col_period = "お知らせ期間(分)";
constexpr const char* col_marker = "起床・入眠";
constexpr const char* col_message = "アクション";

}  // namespace

Result<Columns> find_columns(ByteSource& source, bool utf8)
{
    if (!source.rewind()) return failure(unreadable_line(source.error()));
    CsvReader csv(source);
    if (!csv.next()) {
        if (csv.failed()) return failure(csv_fault(csv));
        return failure(empty_file());
    }
    std::vector<std::string> header;   // decoded, and kept: the reader's views last one record
    std::string scratch;
    for (std::size_t c = 0; c < csv.size(); ++c) {
        auto name = text_of(csv.cell(c), scratch);
        if (!name) return failure(changed());
        // Copied because the name may be a view of scratch, which the next header cell reuses.
        header.emplace_back(*name);
    }
    const std::size_t width = header.size();
    std::vector<bool> has_value(width, false);
    std::string beyond;   // the first value beyond the last column, if any
    while (csv.next()) {
        for (std::size_t c = 0; c < csv.size(); ++c) {
            const std::string_view value = csv.cell(c);
            // Empty cells are passed over before the width check, so trailing commas beyond the
            // header do no harm.
            if (value.empty()) continue;
            if (c >= width) {
                // Kept until the loop ends, so that a CSV fault further down is reported first.
                // With four headers, a value at c = 4 is named as cell 5.
                if (beyond.empty()) {
                    auto text = text_of(value, scratch);
                    if (!text) return failure(changed());
                    beyond = beyond_the_last_column(csv.line(), csv.row(), c, *text);
                }
                continue;
            }
            has_value[c] = true;
        }
    }
    if (csv.failed()) return failure(csv_fault(csv));
    if (!beyond.empty()) return failure(beyond);
    auto column = [&](const char* name) -> std::optional<std::size_t> {
        for (std::size_t c = 0; c < width; ++c)
            if (header[c] == name && has_value[c]) return c;
        return std::nullopt;
    };
    auto time = column(col_time);
    auto period = column(col_period);
    if (!time) return failure(missing_column(col_time, utf8));
    if (!period) return failure(missing_column(col_period, utf8));
    return success(Columns{*time, *period, column(col_marker), column(col_message)});
}

bool is_entry(const CsvReader& csv, const Columns& col)
{
    // A row too short to reach a column reads as empty there and does not count. A cell holding
    // just a space is not empty, so its row counts and is checked.
    return !csv.cell(col.time).empty() && !csv.cell(col.period).empty();
}

Result<Rows> read_rows(ByteSource& source, const Columns& col)
{
    if (!source.rewind()) return failure(unreadable_line(source.error()));
    Rows rows;
    CsvReader csv(source);
    csv.next();   // the header
    // One buffer for each cell, since the three views are in use together and a shared one would
    // be overwritten.
    std::string time_text, period_text, marker_text;
    while (csv.next()) {
        if (!is_entry(csv, col)) continue;
        if (!col.marker) return failure(missing_column(col_marker));
        if (!col.message) return failure(missing_column(col_message));
        const auto t = text_of(csv.cell(col.time), time_text);
        const auto p = text_of(csv.cell(col.period), period_text);
        const auto marker = text_of(csv.cell(*col.marker), marker_text);
        if (!t || !p || !marker) return failure(changed());
        auto minute = minute_of_day(*t);
        if (!minute) return failure(not_a_time(csv.line(), csv.row(), col_time, *t));
        auto period = period_number(*p);
        if (!period) return failure(not_a_number(csv.line(), csv.row(), col_period, *p));
        if (*marker == "起床") rows.wakeup_time = *minute;
        if (*marker == "入眠") {
            // Compared with the wake-up time read so far, so a bedtime row above the
            // wake-up row is not moved to the next day.
            rows.sleep_time = *minute;
            // Waking at 7:00 (420) with bedtime at 1:00 (60) gives 1500; bedtime at 23:00 (1380)
            // stays.
            if (rows.wakeup_time >= rows.sleep_time) rows.sleep_time += 1440;
        }
        const std::size_t count = message_lines(csv.cell(*col.message));
        // The counter moves only for a message over the limit, and its old value is 0 just once,
        // so later ones leave the first's details alone.
        if (count > static_cast<std::size_t>(board_lines) && rows.too_long++ == 0) {
            rows.first_too_long_line = csv.line();
            rows.first_too_long_row = csv.row();
            rows.first_too_long = count;
        }
        rows.entries.push_back({*minute, *period, 0, static_cast<std::uint32_t>(count)});
        rows.line_count += count;
    }
    // next() also returns false on a fault, which would otherwise pass for the end of the file.
    if (csv.failed()) return failure(csv_fault(csv));
    return success(std::move(rows));
}

}  // namespace reminders

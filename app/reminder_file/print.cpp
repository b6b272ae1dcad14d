/*
 * Builds the start-up text as strings and leaves the printing to the caller; the table is a
 * header, tab-separated rows from format_row and a closing count.
 */
#include "print.h"

#include <cstdio>

namespace {

std::string format_period(double p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", p);
    return buf;
}

// The fields must keep the order of the header in format_line_table; the leading index has no
// heading there.
std::string format_row(std::size_t i, const Line& l)
{
    return std::to_string(i) + "\t" + std::to_string(l.時間) + "\t" + std::to_string(l.区分1) + "\t" +
           std::to_string(l.区分2) + "\t" + std::to_string(l.区分3) + "\t" + std::to_string(l.区分4) + "\t" +
           format_period(l.お知らせ期間_分) + "\t" + std::string(l.アクション);
}

}  // namespace

std::string wake_sleep_line(const ReminderFile& file)
{
    return "起床時間： " + std::to_string(file.wakeup_time) + " 睡眠時間： " + std::to_string(file.sleep_time);
}

std::string format_line_table(const LineTable& lines)
{
    // With 61 rows, 0 to 4 and 56 to 60 are shown; twice head must stay within shown_in_full, or
    // rows could repeat.
    constexpr std::size_t shown_in_full = 60, head = 5;
    std::string out = "\t時間\t区分1\t区分2\t区分3\t区分4\tお知らせ期間(分)\tアクション\n";
    auto add = [&](std::size_t i) { out += format_row(i, lines[i]) + "\n"; };
    if (lines.size() <= shown_in_full) {
        for (std::size_t i = 0; i < lines.size(); ++i) add(i);
    } else {
        for (std::size_t i = 0; i < head; ++i) add(i);
        out += "...\n";
        for (std::size_t i = lines.size() - head; i < lines.size(); ++i) add(i);
    }
    out += "[" + std::to_string(lines.size()) + " rows x 7 columns]";
    return out;
}

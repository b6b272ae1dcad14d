// Small line tables for board tests: reminders given as (time, period, lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/logic/board.h"
#include "app/logic/reminder_file.h"

struct Reminder {
    std::int64_t time;
    double period;
    int lines;
};

inline LineTable table_of(const std::vector<Reminder>& reminders)
{
    LineTable t;
    int index = 0;
    for (const Reminder& r : reminders) {
        for (int k = 0; k < r.lines; ++k) {
            Line l;
            l.時間 = r.time;
            l.区分1 = index;
            // Only a reminder's first line carries its line count and the rest hold 0, so three
            // lines give 3, 0, 0.
            l.区分2 = k == 0 ? r.lines : 0;
            l.お知らせ期間_分 = r.period;
            l.アクション = "r" + std::to_string(index) + "." + std::to_string(k);
            t.push_back(l);
        }
        // Counts up even for a reminder with no lines, so 区分1 can skip a number.
        ++index;
    }
    if (t.empty()) t.push_back(placeholder_line());
    return t;
}

// Seconds since midnight, whereas the table's times are minutes: at(13, 5) is 47100.
inline std::int64_t at(int h, int m, int s = 0) { return h * 3600 + m * 60 + s; }

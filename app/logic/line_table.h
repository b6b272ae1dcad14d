// The line table: every reminder's message cut into display lines, one row a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Characters per board line.
constexpr int Text_line = 14;

struct Line {
    std::int64_t 時間 = 0;        // minute of day of the reminder, not reduced modulo 1440
    int 区分1 = 0;                // entry index of the reminder
    int 区分2 = 0;                // lines in the group on its first line, 0 on the others
    int 区分3 = 0;                // out_of_window, on_board or pushed_off, below
    int 区分4 = 1;                // 1 unacknowledged, 0 acknowledged
    double お知らせ期間_分 = 0;   // notice period in minutes
    std::string アクション;       // 1 to 14 characters of the message
};

// The values of 区分3, which the board sets at every render pass.
enum : int {
    out_of_window = 0,   // its notice window does not cover this minute
    on_board = 1,        // in its window and on the board, unless acknowledged
    pushed_off = 2,      // in its window, but its group did not fit
};

using LineTable = std::vector<Line>;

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
    int 区分3 = 0;                // 0 out of window, 1 on the board, 2 pushed off
    int 区分4 = 1;                // 1 unacknowledged, 0 acknowledged
    double お知らせ期間_分 = 0;   // notice period in minutes
    std::string アクション;       // 1 to 14 characters of the message
};

using LineTable = std::vector<Line>;

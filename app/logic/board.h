// The reminder board: which lines are on it, in what order, where their cards stand,
// and what a click on a card acknowledges.
#pragma once

#include <cstdint>
#include <vector>

#include "frame.h"
#include "layout.h"
#include "line_table.h"

// Whether `line_count` lines in `group_count` cards fit on the board, above the stop
// button.
constexpr bool board_fits(std::int64_t line_count, std::int64_t group_count)
{
    const std::int64_t gaps = group_count > 0 ? (group_count - 1) * commentgroup_gap : 0;
    return line_count * comment_gap + gaps + Pos_y_comment + comment_bottom_room < Pos_y_comment_limit;
}

// The most lines the board shows at once: a reminder of more lines never fits, alone.
constexpr int board_lines = [] {
    int n = 0;
    while (board_fits(n + 1, 1)) ++n;
    return n;
}();

// A set of group numbers that finds the highest member at or below a number in a few
// word reads, whatever the size of the set: one bit per group, and above them levels
// of one bit per non-empty word of the level below, up to a single word.
class GroupSet {
public:
    void resize(std::size_t n);
    void insert(std::size_t g);
    void erase(std::size_t g);
    bool contains(std::size_t g) const { return (levels_[0][g >> 6] >> (g & 63)) & 1; }
    // The highest member at or below g, or -1.
    std::int64_t highest_at_or_below(std::int64_t g) const;

private:
    std::vector<std::vector<std::uint64_t>> levels_;
};

// Lists of groups by the minute of day they belong to, packed in one array.
struct MinuteIndex {
    std::vector<std::uint32_t> from;    // 1441 entries: minute x holds at[from[x]] to at[from[x + 1]]
    std::vector<std::uint32_t> at;
};

// The display lists hold line numbers, filled from the front; only the filled slots
// are kept, so a list's size is its number of filled slots.
//
// Everything else is kept so that a render pass costs what changes, not what the table
// holds: the groups whose window opens and closes at each minute and those that start
// at each minute are indexed once, and between passes the board keeps which groups are
// in their window and which of them compete for room on it.
struct Board {
    std::vector<int> order_list;       // lines to show in this pass, in table order
    std::vector<int> order_list_now;   // this pass's display order, top to bottom
    std::vector<int> order_list_old;   // the previous pass's display order

    std::vector<int> first_line;       // of every group, in table order
    MinuteIndex opens, closes;         // groups whose window opens or closes at a minute
    MinuteIndex starts;                // groups whose start second is second 0 of a minute
    std::vector<char> in_window;       // per group, as of `minute`
    GroupSet competing;                // in their window, unacknowledged, not too long
    std::vector<int> kept;             // the groups on the board in the last pass, last first

    bool started = false;              // the first pass reads every group's window
    std::int64_t minute = 0;           // the minute of day of the last pass
    std::int64_t reached = 0;          // local time, in seconds, up to which groups were re-armed
};

Board make_board(const LineTable& lines);

struct ClickLatch {
    bool click_status = false;
    int mouse_y = 0;
};

struct BoardRequests {
    bool chime = false;        // new lines appeared: sound_flg1
    bool acknowledge = false;  // a card was clicked: sound_flg2
};

bool in_notice_window(const Line& line, std::int64_t m);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (month 1 to 12).
std::int64_t day_number(int year, int month, int day);

// One board step on local date `day` (a day_number), minute of day m and second of day
// s. Appends the cards and lines to `frame`, and always releases the click latch.
//
// A reminder is re-armed when the local time has passed its start second since the
// previous pass, however far the clock moved: a suspend, a step forward or a pass held
// by a long clip does not lose it. A step back within the same date re-arms nothing
// until the clock is past the furthest time already seen that day, so a repeated hour
// or a small correction does not bring back what was acknowledged; a step back to an
// earlier date starts counting again from there.
BoardRequests board_step(LineTable& lines, Board& board, std::int64_t day, std::int64_t m, std::int64_t s,
                         ClickLatch& latch, Frame& frame);

// The reminder board: which lines are on it, in what order, where their cards stand,
// and what a click on a card acknowledges.
#pragma once

#include <cstdint>
#include <vector>

#include "frame.h"
#include "line_table.h"

// The display lists hold line numbers, filled from the front; only the filled slots
// are kept, so a list's size is its number of filled slots.
struct Board {
    std::vector<int> order_list;       // lines to show in this pass, in table order
    std::vector<int> order_list_now;   // this pass's display order, top to bottom
    std::vector<int> order_list_old;   // the previous pass's display order
    std::vector<int> groups_in_window; // scratch: first lines of the groups in their window
    std::vector<char> mark;            // scratch, one per line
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

// One board step for minute of day m and second of day s. Appends the cards and
// lines to `frame`, and always releases the click latch.
BoardRequests board_step(LineTable& lines, Board& board, std::int64_t m, std::int64_t s, ClickLatch& latch,
                         Frame& frame);

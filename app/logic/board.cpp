#include "board.h"

#include "layout.h"

Board make_board(const LineTable& lines)
{
    Board b;
    b.order_list.reserve(lines.size());
    b.order_list_now.reserve(lines.size());
    b.order_list_old.reserve(lines.size());
    b.groups_in_window.reserve(lines.size());
    b.mark.assign(lines.size(), 0);
    return b;
}

bool in_notice_window(const Line& line, std::int64_t m)
{
    // The second form catches windows that opened the day before and run past midnight.
    const double t = static_cast<double>(line.時間);
    const double end = t + line.お知らせ期間_分;
    auto covers = [&](double minute) { return t <= minute && minute < end; };
    return covers(static_cast<double>(m)) || covers(static_cast<double>(m + 1440));
}

namespace {

bool fits(std::int64_t line_count, std::int64_t group_count)
{
    const std::int64_t gaps = group_count > 0 ? (group_count - 1) * commentgroup_gap : 0;
    return line_count * comment_gap + gaps + Pos_y_comment + 20 < Pos_y_comment_limit;
}

}  // namespace

BoardRequests board_step(LineTable& lines, Board& board, std::int64_t m, std::int64_t s, ClickLatch& latch,
                         Frame& frame)
{
    BoardRequests req;
    const int n_lines = static_cast<int>(lines.size());

    // Visibility and the re-arm at each reminder's start second. Lines of a group share
    // their time and period, so the window is tested once per group.
    board.groups_in_window.clear();
    for (int first = 0; first < n_lines;) {
        const int n = lines[first].区分2 > 0 ? lines[first].区分2 : 1;
        const bool in_window = in_notice_window(lines[first], m);
        const bool rearm = s == lines[first].時間 * 60;
        for (int l = first; l < first + n; ++l) {
            lines[l].区分3 = out_of_window;
            if (rearm) lines[l].区分4 = 1;
        }
        if (in_window) board.groups_in_window.push_back(first);
        first += n;
    }

    // Overflow pushes off whole groups from the lowest table position, so what stays is
    // the longest run of in-window groups, counted from the end of the table, that fits.
    // Only groups that compete for room count: an acknowledged group is not drawn and
    // takes none, and a group too long for an empty board is left off on its own, so
    // that it cannot hide the groups before it.
    board.order_list.clear();
    std::int64_t line_count = 0, group_count = 0;
    bool full = false;
    for (auto g = board.groups_in_window.rbegin(); g != board.groups_in_window.rend(); ++g) {
        const int first = *g;
        const int n = lines[first].区分2;
        int state = on_board;
        if (lines[first].区分4 == 1) {
            if (!fits(n, 1) || full || !fits(line_count + n, group_count + 1)) {
                state = pushed_off;
                full = full || fits(n, 1);
            } else {
                line_count += n;
                ++group_count;
            }
        }
        for (int l = first; l < first + n; ++l) lines[l].区分3 = state;
    }
    for (int first : board.groups_in_window)
        if (lines[first].区分3 == on_board && lines[first].区分4 == 1)
            for (int l = first; l < first + lines[first].区分2; ++l) board.order_list.push_back(l);

    // Lines that stay keep their place at the top; new lines follow in table order.
    enum : char { unmarked, to_show, placed };
    for (int l : board.order_list) board.mark[l] = to_show;
    board.order_list_now.clear();
    for (int l : board.order_list_old)
        if (board.mark[l] == to_show) {
            board.order_list_now.push_back(l);
            board.mark[l] = placed;
        }
    for (int l : board.order_list) {
        if (board.mark[l] != placed) {
            board.order_list_now.push_back(l);
            req.chime = true;
        }
        board.mark[l] = unmarked;
    }
    board.order_list_old = board.order_list_now;

    // Cards and texts. A clicked card is still drawn in this pass and gone from the next.
    int gap_total = 0;
    for (std::size_t i = 0; i < board.order_list_now.size(); ++i) {
        const int l = board.order_list_now[i];
        if (i > 0 && lines[l].区分1 != lines[board.order_list_now[i - 1]].区分1) gap_total += commentgroup_gap;
        const int y = Pos_y_comment + comment_gap * static_cast<int>(i) + gap_total;
        if (lines[l].区分2 != 0) {
            const int n = lines[l].区分2;
            const int top = y - 3;
            const int height = comment_gap * n + 11;
            if (latch.click_status && top <= latch.mouse_y && latch.mouse_y <= top + height) {
                for (int k = l; k < l + n; ++k) lines[k].区分4 = 0;
                req.acknowledge = true;
            }
            frame.ops.push_back(rect_op(DrawOp::Card, Pos_x_comment, top, picture_frame_width, height, color1));
        }
        frame.ops.push_back(text_op(FontId::Font4, backcolor, Pos_x_comment, y, lines[l].アクション));
    }
    latch.click_status = false;
    return req;
}

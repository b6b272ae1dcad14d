#include "board.h"

#include <algorithm>
#include <cmath>

#include "layout.h"

void GroupSet::resize(std::size_t n)
{
    levels_.clear();
    std::size_t bits = n;
    do {
        levels_.emplace_back(std::max<std::size_t>((bits + 63) / 64, 1), 0);
        bits = levels_.back().size();
    } while (levels_.back().size() > 1);
}

void GroupSet::insert(std::size_t g)
{
    for (auto& level : levels_) {
        level[g >> 6] |= std::uint64_t{1} << (g & 63);
        g >>= 6;
    }
}

void GroupSet::erase(std::size_t g)
{
    for (auto& level : levels_) {
        if ((level[g >> 6] &= ~(std::uint64_t{1} << (g & 63))) != 0) break;
        g >>= 6;
    }
}

std::int64_t GroupSet::highest_at_or_below(std::int64_t g) const
{
    if (g < 0) return -1;
    auto highest_bit = [](std::uint64_t w) { return static_cast<std::uint64_t>(63 - __builtin_clzll(w)); };
    std::size_t level = 0;
    std::uint64_t pos = static_cast<std::uint64_t>(g);
    // Up until a word holds a member at or below pos; the top level is one word.
    for (;;) {
        const std::uint64_t at_or_below = (pos & 63) == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << (pos & 63)) - 1;
        const std::uint64_t w = levels_[level][pos >> 6] & at_or_below;
        if (w != 0) {
            pos = (pos & ~std::uint64_t{63}) | highest_bit(w);
            break;
        }
        if ((pos >> 6) == 0) return -1;
        pos = (pos >> 6) - 1;
        ++level;
    }
    // Down along the highest bit of each word.
    while (level > 0) {
        --level;
        pos = pos * 64 + highest_bit(levels_[level][pos]);
    }
    return static_cast<std::int64_t>(pos);
}

bool in_notice_window(const Line& line, std::int64_t m)
{
    // The second form catches windows that opened the day before and run past midnight.
    const double t = static_cast<double>(line.時間);
    const double end = t + line.お知らせ期間_分;
    auto covers = [&](double minute) { return t <= minute && minute < end; };
    return covers(static_cast<double>(m)) || covers(static_cast<double>(m + 1440));
}

std::int64_t day_number(int year, int month, int day)
{
    // Counted in eras of 400 years from a year that begins in March, so that the leap
    // day ends a year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

namespace {

constexpr std::int64_t minutes_per_day = 1440, seconds_per_day = 86400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

int group_size(const LineTable& lines, int first) { return lines[first].区分2 > 0 ? lines[first].区分2 : 1; }

// Calls edge(x, opens) for every minute of day x at which the line's window opens or
// closes as the clock goes round. Its state can change only where m or m + 1440 meets
// the window's start or its end (m < T + P for a whole m is m < ceil(T + P)), and at
// the turn from 23:59 to 00:00; at each such minute the window test itself decides.
template <class Edge>
void window_edges(const Line& line, Edge edge)
{
    const double t = static_cast<double>(line.時間);
    const double end = std::ceil(t + line.お知らせ期間_分);
    std::int64_t at[5];
    int n = 0;
    at[n++] = 0;
    for (double v : {t, end, t - minutes_per_day, end - minutes_per_day})
        if (v > 0 && v < minutes_per_day && std::find(at, at + n, static_cast<std::int64_t>(v)) == at + n)
            at[n++] = static_cast<std::int64_t>(v);
    for (int k = 0; k < n; ++k) {
        const bool now = in_notice_window(line, at[k]);
        const bool before = in_notice_window(line, at[k] == 0 ? minutes_per_day - 1 : at[k] - 1);
        if (now != before) edge(at[k], now);
    }
}

// Builds an index from every group's minutes, given by each(g, add) calling add(x).
template <class Each>
MinuteIndex index_by_minute(std::size_t groups, Each each)
{
    MinuteIndex index;
    index.from.assign(minutes_per_day + 1, 0);
    for (std::size_t g = 0; g < groups; ++g) each(g, [&](std::int64_t x) { ++index.from[x + 1]; });
    for (std::int64_t x = 0; x < minutes_per_day; ++x) index.from[x + 1] += index.from[x];
    index.at.resize(index.from[minutes_per_day]);
    std::vector<std::uint32_t> next(index.from.begin(), index.from.end() - 1);
    for (std::size_t g = 0; g < groups; ++g)
        each(g, [&](std::int64_t x) { index.at[next[x]++] = static_cast<std::uint32_t>(g); });
    return index;
}

template <class Visit>
void for_each_at(const MinuteIndex& index, std::int64_t x, Visit visit)
{
    for (std::uint32_t k = index.from[x]; k < index.from[x + 1]; ++k) visit(index.at[k]);
}

void set_state(LineTable& lines, int first, int state)
{
    const int n = group_size(lines, first);
    for (int l = first; l < first + n; ++l) lines[l].区分3 = state;
}

// Gives group g the state its window and its acknowledgement call for: off the board
// out of its window; counted on the board but not drawn once acknowledged; left off when
// it cannot fit on an empty board; otherwise competing for room, pushed off until the
// fit puts it on the board.
void refresh(LineTable& lines, Board& b, std::size_t g)
{
    const int first = b.first_line[g];
    int state = out_of_window;
    bool competes = false;
    if (b.in_window[g]) {
        if (lines[first].区分4 == 0) {
            state = on_board;
        } else {
            state = pushed_off;
            competes = board_fits(group_size(lines, first), 1);
        }
    }
    if (competes)
        b.competing.insert(g);
    else
        b.competing.erase(g);
    set_state(lines, first, state);
}

void rearm(LineTable& lines, Board& b, std::size_t g)
{
    const int first = b.first_line[g];
    if (lines[first].区分4 == 1) return;
    const int n = group_size(lines, first);
    for (int l = first; l < first + n; ++l) lines[l].区分4 = 1;
    refresh(lines, b, g);
}

// Re-arms every group whose start second lies in (from, to], local seconds, from < to.
// Start seconds are second 0 of a minute, so the minutes are walked, at most a day of
// them; a day or more re-arms everything.
void rearm_between(LineTable& lines, Board& b, std::int64_t from, std::int64_t to)
{
    if (to - from >= seconds_per_day) {
        for (std::size_t g = 0; g < b.first_line.size(); ++g) rearm(lines, b, g);
        return;
    }
    for (std::int64_t minute = floor_div(from, 60) + 1; minute <= floor_div(to, 60); ++minute)
        for_each_at(b.starts, floor_mod(minute, minutes_per_day), [&](std::uint32_t g) { rearm(lines, b, g); });
}

bool holds(const std::vector<int>& list, int l) { return std::find(list.begin(), list.end(), l) != list.end(); }

}  // namespace

Board make_board(const LineTable& lines)
{
    Board b;
    const std::size_t slots = std::min<std::size_t>(lines.size(), static_cast<std::size_t>(board_lines));
    b.order_list.reserve(slots);
    b.order_list_now.reserve(slots);
    b.order_list_old.reserve(slots);

    for (int first = 0; first < static_cast<int>(lines.size()); first += group_size(lines, first))
        b.first_line.push_back(first);
    const std::size_t groups = b.first_line.size();
    auto edges = [&](bool opening) {
        return index_by_minute(groups, [&](std::size_t g, auto add) {
            window_edges(lines[b.first_line[g]], [&](std::int64_t x, bool opens) {
                if (opens == opening) add(x);
            });
        });
    };
    b.opens = edges(true);
    b.closes = edges(false);
    b.starts = index_by_minute(groups, [&](std::size_t g, auto add) {
        add(floor_mod(lines[b.first_line[g]].時間, minutes_per_day));
    });
    b.in_window.assign(groups, 0);
    b.competing.resize(groups);
    b.kept.reserve(slots);
    return b;
}

BoardRequests board_step(LineTable& lines, Board& board, std::int64_t day, std::int64_t m, std::int64_t s,
                         ClickLatch& latch, Frame& frame)
{
    BoardRequests req;
    const std::size_t groups = board.first_line.size();

    // The re-arm by crossing, then the windows that opened or closed since the last pass.
    // The first pass reads every window; later ones only the groups the index names.
    const std::int64_t now = day * seconds_per_day + s;
    if (!board.started) {
        board.started = true;
        board.reached = now;
        board.minute = m;
        for (std::size_t g = 0; g < groups; ++g) {
            board.in_window[g] = in_notice_window(lines[board.first_line[g]], m);
            refresh(lines, board, g);
        }
    } else {
        if (now > board.reached) {
            rearm_between(lines, board, board.reached, now);
            board.reached = now;
        } else if (floor_div(now, seconds_per_day) < floor_div(board.reached, seconds_per_day)) {
            board.reached = now;
        }
        for (std::int64_t x = board.minute; x != m;) {
            x = x + 1 == minutes_per_day ? 0 : x + 1;
            auto set = [&](bool in) {
                return [&, in](std::uint32_t g) {
                    board.in_window[g] = in;
                    refresh(lines, board, g);
                };
            };
            for_each_at(board.closes, x, set(false));
            for_each_at(board.opens, x, set(true));
        }
        board.minute = m;
    }

    // Overflow pushes off whole groups from the lowest table position, so what stays is
    // the longest run of competing groups, counted from the end of the table, that fits.
    // Acknowledged groups are not drawn and take no room, and a group too long for an
    // empty board is left off on its own: neither hides the groups before it.
    for (int g : board.kept)
        if (board.competing.contains(static_cast<std::size_t>(g))) set_state(lines, board.first_line[g], pushed_off);
    board.kept.clear();
    std::int64_t line_count = 0;
    for (std::int64_t g = board.competing.highest_at_or_below(static_cast<std::int64_t>(groups) - 1); g >= 0;
         g = board.competing.highest_at_or_below(g - 1)) {
        const int n = group_size(lines, board.first_line[g]);
        if (!board_fits(line_count + n, static_cast<std::int64_t>(board.kept.size()) + 1)) break;
        line_count += n;
        board.kept.push_back(static_cast<int>(g));
    }
    board.order_list.clear();
    for (auto g = board.kept.rbegin(); g != board.kept.rend(); ++g) {
        const int first = board.first_line[*g];
        set_state(lines, first, on_board);
        for (int l = first; l < first + group_size(lines, first); ++l) board.order_list.push_back(l);
    }

    // Lines that stay keep their place at the top; new lines follow in table order.
    board.order_list_now.clear();
    for (int l : board.order_list_old)
        if (holds(board.order_list, l)) board.order_list_now.push_back(l);
    for (int l : board.order_list)
        if (!holds(board.order_list_now, l)) {
            board.order_list_now.push_back(l);
            req.chime = true;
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
                const auto g = std::upper_bound(board.first_line.begin(), board.first_line.end(), l) - 1;
                refresh(lines, board, static_cast<std::size_t>(g - board.first_line.begin()));
                req.acknowledge = true;
            }
            frame.ops.push_back(rect_op(DrawOp::Card, Pos_x_comment, top, picture_frame_width, height, color1));
        }
        frame.ops.push_back(text_op(FontId::Font4, backcolor, Pos_x_comment, y, lines[l].アクション));
    }
    latch.click_status = false;
    return req;
}

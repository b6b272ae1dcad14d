// The reference board step: every step written out one after another, with the
// display lists as N slots where N marks an empty slot. Slow on purpose: it is the
// independent yardstick the real board step is checked against, and the one place
// outside the board where the tests spell out the fit rule.
#pragma once

#include <cstdint>
#include <vector>

#include "app/logic/line_table.h"

// The fit rule: lines drawn 24 px apart, 20 px more between cards, starting at 13
// with 20 px for the last line, must stay above 428.
inline bool oracle_fits(int lines, int groups)
{
    return lines * 24 + (groups > 0 ? (groups - 1) * 20 : 0) + 13 + 20 < 428;
}

struct OracleBoard {
    std::vector<int> order_list, order_list_now, order_list_old;   // N slots each
    bool started = false;
    std::int64_t reached = 0;   // local seconds up to which reminders were re-armed
    explicit OracleBoard(int n) : order_list(n, n), order_list_now(n, n), order_list_old(n, n) {}
};

struct OracleCard {
    int top, height;
};

struct OracleOutcome {
    bool sound_flg1 = false, sound_flg2 = false;
    std::vector<OracleCard> cards;
    std::vector<std::pair<int, int>> texts;   // (line, y) in drawing order
};

// The re-arm by crossing: a reminder's start second recurs daily at its time of day, and
// it is re-armed when the local time (day × 86400 + s) passed one since the time reached.
// A step back re-arms nothing; to an earlier date it starts again from there.
inline void oracle_rearm(LineTable& t, OracleBoard& b, std::int64_t day, std::int64_t s)
{
    const std::int64_t now = day * 86400 + s;
    if (!b.started) {
        b.started = true;
        b.reached = now;
        return;
    }
    if (now <= b.reached) {
        const std::int64_t reached_day = b.reached >= 0 ? b.reached / 86400 : -((-b.reached + 86399) / 86400);
        if (day < reached_day) b.reached = now;
        return;
    }
    for (Line& l : t) {
        const std::int64_t start = ((l.時間 * 60) % 86400 + 86400) % 86400;
        // The first second after the time reached that is this reminder's start second.
        const std::int64_t first = b.reached + 1 + (((start - (b.reached + 1)) % 86400) + 86400) % 86400;
        if (first <= now) l.区分4 = 1;
    }
    b.reached = now;
}

inline OracleOutcome oracle_board_step(LineTable& t, OracleBoard& b, std::int64_t day, std::int64_t m,
                                       std::int64_t s, bool& click_status, int mouse_y)
{
    OracleOutcome out;
    const int N = static_cast<int>(t.size());
    // Lines per reminder, to tell the reminders too long for an empty board.
    // (By the reminder's index, which may pass N: a reminder left out still takes one.)
    std::vector<int> lines_of;
    for (const Line& l : t) {
        if (l.区分1 >= static_cast<int>(lines_of.size())) lines_of.resize(l.区分1 + 1, 0);
        ++lines_of[l.区分1];
    }
    auto too_long = [&](const Line& l) { return !oracle_fits(lines_of[l.区分1], 1); };
    for (auto& l : t) l.区分3 = 0;
    oracle_rearm(t, b, day, s);
    for (;;) {
        int count = 0, groups = 0, prev = -1;
        for (int i = 0; i < N; ++i) {
            Line& l = t[i];
            const double T = static_cast<double>(l.時間), P = l.お知らせ期間_分;
            const bool in = (T <= m && m < T + P) || (T <= m + 1440 && m + 1440 < T + P);
            if (in && too_long(l)) l.区分3 = 2;
            if (in && l.区分3 != 2) {
                l.区分3 = 1;
                if (l.区分4 == 1) {   // acknowledged lines are not drawn and take no room
                    ++count;
                    if (prev == -1 || t[prev].区分1 != l.区分1) ++groups;
                    prev = i;
                }
            }
        }
        if (oracle_fits(count, groups)) break;
        int lowest = -1;
        for (int i = 0; i < N; ++i)
            if (t[i].区分3 == 1 && t[i].区分4 == 1) { lowest = i; break; }
        for (auto& l : t)
            if (l.区分1 == t[lowest].区分1) l.区分3 = 2;
    }
    int k = 0;
    b.order_list.assign(N, N);
    for (int i = 0; i < N; ++i)
        if (t[i].区分3 == 1 && t[i].区分4 == 1) b.order_list[k++] = i;
    b.order_list_now.assign(N, N);
    int now = 0;
    for (int a = 0; a < N && b.order_list_old[a] != N; ++a)
        for (int c = 0; c < N && b.order_list[c] != N; ++c)
            if (b.order_list[c] == b.order_list_old[a]) b.order_list_now[now++] = b.order_list_old[a];
    for (int c = 0; c < N && b.order_list[c] != N; ++c) {
        bool there = false;
        for (int d = 0; d < now; ++d)
            if (b.order_list_now[d] == b.order_list[c]) there = true;
        if (!there) {
            b.order_list_now[now++] = b.order_list[c];
            out.sound_flg1 = true;
        }
    }
    b.order_list_old = b.order_list_now;
    int gap_total = 0;
    for (int i = 0; i < N && b.order_list_now[i] != N; ++i) {
        const int l = b.order_list_now[i];
        if (i > 0 && t[l].区分1 != t[b.order_list_now[i - 1]].区分1) gap_total += 20;
        const int y = 13 + 24 * i + gap_total;
        if (t[l].区分2 != 0) {
            const int n = t[l].区分2;
            const int top = y - 3, height = 24 * n + 11;
            if (click_status && top <= mouse_y && mouse_y <= top + height) {
                for (int r = l; r < l + n; ++r) t[r].区分4 = 0;
                out.sound_flg2 = true;
            }
            out.cards.push_back({top, height});
        }
        out.texts.push_back({l, y});
    }
    click_status = false;
    return out;
}

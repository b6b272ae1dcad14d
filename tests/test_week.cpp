// Seven simulated days of frame passes over a busy reminder file: windows across
// midnight, an overflowing board, acknowledgements by taps and held presses (one card
// each), and a daylight-saving change of the local clock. Every render pass is checked against what a user expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "app/logic/frame_pass.h"
#include "board_fixture.h"
#include "board_oracle.h"
#include "sim_world.h"

namespace {

struct Group {
    std::int64_t time;
    double period;
    int first, lines;
};

bool covers(const Group& g, std::int64_t m)
{
    auto in = [&](double x) { return g.time <= x && x < g.time + g.period; };
    return in(static_cast<double>(m)) || in(static_cast<double>(m + 1440));
}


}  // namespace

TEST(Week, EveryRenderPassShowsWhatTheUserExpects)
{
    const std::vector<Reminder> reminders = {
        {0, 1440, 1},   {30, 45, 2},   {360, 90, 4},  {420, 30, 3},  {425, 60, 5},  {430, 20, 2},
        {440, 15, 4},   {720, 0.5, 1}, {721, 1.5, 2}, {900, 120, 6}, {905, 60, 6},  {910, 30, 5},
        {1020, 0, 3},   {1380, 90, 2}, {1430, 30, 7}, {1439, 5, 1},  {1470, 30, 2}, {1200, -5, 1},
    };
    ReminderFile file;
    file.wakeup_time = 420;
    file.sleep_time = 1380;
    file.lines = table_of(reminders);
    Lunedra app = make_lunedra(file);
    std::vector<Group> groups;
    for (int first = 0; first < static_cast<int>(app.file.lines.size()); first += app.file.lines[first].区分2)
        groups.push_back({app.file.lines[first].時間, app.file.lines[first].お知らせ期間_分, first,
                          app.file.lines[first].区分2});
    auto group_of_text = [&](const std::string& text) {
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (app.file.lines[groups[g].first].アクション == text) return static_cast<int>(g);
        return -1;
    };

    SimWorld w;
    w.keep_frames = false;
    w.companion_starts = false;
    w.set_local(23, 55, 0, 13);
    const std::int64_t dst_at = w.now_ms + 3 * 86400000LL + 2 * 3600000LL;   // day 3, 02:00: clocks go forward
    EngineRandom random(99);
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> percent(0, 9999);   // a press every ten minutes or so

    std::set<int> acknowledged;              // groups the user has clicked away
    std::vector<int> previous_order;         // groups shown in the last render pass, top to bottom
    int pending_click_y = -1;                // a press that the next render pass will take
    int hold_passes = 0, hold_y = 0;         // a press held on over further passes
    std::int64_t last_render_second = -1;    // local time of the last render pass, in seconds
    int renders = 0, clicks = 0, chimes = 0, pushed_off_seen = 0;
    const std::size_t capacity = app.board.order_list_now.capacity();

    const std::int64_t end = w.now_ms + 7 * 86400000LL;
    while (w.now_ms < end) {
        if (w.now_ms >= dst_at && w.utc_offset_s == 9 * 3600) w.utc_offset_s += 3600;
        w.events.clear();
        // Now and then the user taps a card, or holds the button on it for up to two
        // seconds while the cards below move up under the pointer: seldom enough that the
        // board still overflows, since acknowledged cards make room.
        if (hold_passes > 0) {
            --hold_passes;
            w.pointer = {250, hold_y, true};
        } else if (!previous_order.empty() && pending_click_y < 0 && !app.latch.click_status && percent(rng) == 0) {
            std::vector<const DrawOp*> cards;
            for (const DrawOp& op : w.last_shown.ops)
                if (op.kind == DrawOp::Card) cards.push_back(&op);
            const DrawOp* card = cards[std::uniform_int_distribution<std::size_t>(0, cards.size() - 1)(rng)];
            const int y = card->y + 5;
            w.tap(250, y);
            const bool held = percent(rng) % 2 == 0;
            w.pointer = {250, held ? y : 0, held};
            hold_passes = held ? std::uniform_int_distribution<int>(0, 40)(rng) : 0;
            hold_y = y;
            pending_click_y = y;   // the latch is free: the press is taken, once
        } else {
            w.pointer = {250, 0, false};
        }
        const LocalTime now = w.local_time();   // as the pass reads it, before its sleep and clips
        const std::int64_t local_second = w.now_ms / 1000 + w.utc_offset_s;
        ASSERT_EQ(w.pass(app, random), PassEnd::Continue);
        if (std::find(w.events.begin(), w.events.end(), "show") == w.events.end()) continue;

        // A render pass: what the board shows now.
        ++renders;
        const std::int64_t m = now.hour * 60 + now.minute;
        std::vector<int> order;
        for (const DrawOp& op : w.last_shown.ops)
            if (op.kind == DrawOp::Text && op.x == Pos_x_comment) {
                const int g = group_of_text(op.text);
                if (g >= 0 && (order.empty() || order.back() != g)) order.push_back(g);
            }

        // Re-armed when the local clock passed its start second since the last render
        // pass: an acknowledged reminder may show again. The clock only goes forward here.
        for (std::int64_t t = last_render_second + 1; last_render_second >= 0 && t <= local_second; ++t)
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (t % 86400 == ((groups[g].time * 60) % 86400 + 86400) % 86400) acknowledged.erase(static_cast<int>(g));
        last_render_second = local_second;

        // The fit rule: acknowledged groups are not drawn and take no room; of the others
        // in their window, what is pushed off is the front, and no more than needed.
        std::vector<int> competing;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (!covers(groups[g], m)) continue;
            if (acknowledged.count(static_cast<int>(g)))
                ASSERT_EQ(app.file.lines[groups[g].first].区分3, 1) << "an acknowledged group is pushed off";
            else
                competing.push_back(static_cast<int>(g));
        }
        std::size_t pushed = 0;
        while (pushed < competing.size() && app.file.lines[groups[competing[pushed]].first].区分3 == 2) ++pushed;
        for (std::size_t k = pushed; k < competing.size(); ++k)
            ASSERT_EQ(app.file.lines[groups[competing[k]].first].区分3, 1) << "a pushed-off group is not at the front";
        int lines_kept = 0;
        for (std::size_t k = pushed; k < competing.size(); ++k) lines_kept += groups[competing[k]].lines;
        ASSERT_TRUE(oracle_fits(lines_kept, static_cast<int>(competing.size() - pushed)));
        if (pushed > 0) {
            ASSERT_FALSE(oracle_fits(lines_kept + groups[competing[pushed - 1]].lines,
                                     static_cast<int>(competing.size() - pushed + 1)));
            ++pushed_off_seen;
        }

        // Every unacknowledged, not pushed-off reminder in its window is on the board, and nothing else.
        const std::set<int> expected(competing.begin() + static_cast<std::ptrdiff_t>(pushed), competing.end());
        ASSERT_EQ(std::set<int>(order.begin(), order.end()), expected)
            << "day " << now.day << " " << now.hour << ":" << now.minute << ":" << now.second;

        // Kept cards stay in their order at the top; new ones follow; the chime sounds
        // exactly when something new appeared.
        std::vector<int> kept, added;
        for (int g : previous_order)
            if (expected.count(g)) kept.push_back(g);
        for (int g : order)
            if (std::find(kept.begin(), kept.end(), g) == kept.end()) added.push_back(g);
        ASSERT_TRUE(std::equal(kept.begin(), kept.end(), order.begin()));
        ASSERT_TRUE(std::is_sorted(added.begin(), added.end()));
        const bool chimed = std::count(w.events.begin(), w.events.end(), "sound1") == 1;
        ASSERT_EQ(chimed, !added.empty()) << "day " << now.day << " " << now.hour << ":" << now.minute << ":"
                                          << now.second << " shown " << ::testing::PrintToString(order)
                                          << " before " << ::testing::PrintToString(previous_order)
                                          << " events " << ::testing::PrintToString(w.events);
        chimes += chimed;

        // A latched press acknowledges the card under it, which is still drawn this pass.
        int hit = -1;
        if (pending_click_y >= 0) {
            std::size_t card_index = 0;
            for (const DrawOp& op : w.last_shown.ops)
                if (op.kind == DrawOp::Card) {
                    if (op.y <= pending_click_y && pending_click_y <= op.y + op.h) hit = order[card_index];
                    ++card_index;
                }
            pending_click_y = -1;
            if (hit >= 0) {
                acknowledged.insert(hit);
                ++clicks;
            }
        }
        ASSERT_EQ(std::count(w.events.begin(), w.events.end(), "sound2") == 1, hit >= 0);
        previous_order = order;
        ASSERT_EQ(app.board.order_list_now.capacity(), capacity);   // nothing grows as days go by
    }
    EXPECT_GT(renders, 7 * 86400 * 9);
    EXPECT_GT(clicks, 50);
    EXPECT_GT(chimes, 100);
    EXPECT_GT(pushed_off_seen, 1000);
}

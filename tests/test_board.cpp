#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "app/logic/board.h"
#include "board_fixture.h"
#include "board_oracle.h"

namespace {

// Runs board steps on one table, as the render passes do.
struct BoardRun {
    LineTable lines;
    Board board;
    Frame frame;
    explicit BoardRun(std::vector<Reminder> r) : lines(table_of(r)), board(make_board(lines)) {}

    BoardRequests step(std::int64_t second_of_day, int click_y = -1)
    {
        ClickLatch latch{click_y >= 0, click_y < 0 ? 0 : click_y};
        frame.ops.clear();
        BoardRequests req = board_step(lines, board, second_of_day / 60, second_of_day, latch, frame);
        EXPECT_FALSE(latch.click_status);
        return req;
    }
    std::vector<int> shown_groups() const
    {
        std::vector<int> g;
        for (int l : board.order_list_now)
            if (lines[l].区分2 != 0) g.push_back(lines[l].区分1);
        return g;
    }
    std::vector<std::pair<int, int>> cards() const   // (top, height)
    {
        std::vector<std::pair<int, int>> c;
        for (const DrawOp& op : frame.ops)
            if (op.kind == DrawOp::Card) c.push_back({op.y, op.h});
        return c;
    }
    std::vector<int> text_rows() const
    {
        std::vector<int> y;
        for (const DrawOp& op : frame.ops)
            if (op.kind == DrawOp::Text) y.push_back(op.y);
        return y;
    }
};

}  // namespace

TEST(Board, TwoRemindersAppearChimeStackAndGoWhenAcknowledged)
{
    BoardRun run({{450, 30, 2}, {465, 30, 1}});   // A at 7:30, B at 7:45
    EXPECT_FALSE(run.step(at(7, 29, 59)).chime);
    EXPECT_TRUE(run.shown_groups().empty());

    BoardRequests req = run.step(at(7, 30));
    EXPECT_TRUE(req.chime);
    EXPECT_EQ(run.text_rows(), (std::vector<int>{13, 37}));
    EXPECT_EQ(run.cards(), (std::vector<std::pair<int, int>>{{10, 59}}));
    EXPECT_FALSE(run.step(at(7, 30, 1)).chime);   // still there: no new chime

    req = run.step(at(7, 45));
    EXPECT_TRUE(req.chime);
    EXPECT_EQ(run.text_rows(), (std::vector<int>{13, 37, 81}));
    EXPECT_EQ(run.cards(), (std::vector<std::pair<int, int>>{{10, 59}, {78, 35}}));

    req = run.step(at(7, 50), 80);   // a click on B
    EXPECT_TRUE(req.acknowledge);
    EXPECT_EQ(run.cards().size(), 2u);   // B is still drawn in the pass of its click
    EXPECT_EQ(run.lines[2].区分4, 0);
    run.step(at(7, 50, 1));
    EXPECT_EQ(run.shown_groups(), std::vector<int>{0});

    run.step(at(8, 0));
    EXPECT_TRUE(run.shown_groups().empty());   // A's window closed, B acknowledged

    // The next day: A returns at 7:30, and B, re-armed at its start second, at 7:45.
    EXPECT_TRUE(run.step(at(7, 30)).chime);
    EXPECT_TRUE(run.step(at(7, 45)).chime);
    EXPECT_EQ(run.shown_groups(), (std::vector<int>{0, 1}));
}

TEST(Board, FitTestLimits)
{
    struct Case { std::vector<int> group_lines; std::vector<int> shown; };
    const Case cases[] = {
        {{16}, {0}},
        {{17}, {}},                     // one reminder too long is never shown
        {{2, 3, 17}, {0, 1}},           // and hides nothing, before it or after it
        {{17, 1, 15}, {2}}, {{17, 1, 14}, {1, 2}}, {{1, 20, 14}, {0, 2}},
        {{1, 14}, {0, 1}}, {{1, 15}, {1}},
        {{1, 1, 12}, {0, 1, 2}}, {{1, 1, 13}, {1, 2}},
        {{1, 1, 1, 10}, {0, 1, 2, 3}}, {{1, 1, 1, 11}, {1, 2, 3}},
        {{1, 1, 1, 1, 9}, {0, 1, 2, 3, 4}}, {{1, 1, 1, 1, 10}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<Reminder> r;
        for (int n : c.group_lines) r.push_back({600, 60, n});
        BoardRun run(r);
        run.step(at(10, 0, 30));
        EXPECT_EQ(run.shown_groups(), c.shown) << ::testing::PrintToString(c.group_lines);
    }
}

TEST(Board, AcknowledgedCardsTakeNoRoom)
{
    // Three cards of 7 lines: two fit, the first in the table is pushed off. As soon as
    // a shown card is acknowledged it makes room: the third appears, with a chime.
    BoardRun run({{600, 60, 7}, {601, 60, 7}, {602, 60, 7}});
    run.step(at(10, 2, 30));
    EXPECT_EQ(run.shown_groups(), (std::vector<int>{1, 2}));
    EXPECT_EQ(run.lines[0].区分3, 2);
    EXPECT_TRUE(run.step(at(10, 2, 31), 20).acknowledge);
    EXPECT_TRUE(run.step(at(10, 2, 32)).chime);
    EXPECT_EQ(run.shown_groups(), (std::vector<int>{2, 0}));
    EXPECT_TRUE(run.step(at(10, 2, 33), 20).acknowledge);
    EXPECT_FALSE(run.step(at(10, 2, 34)).chime);
    EXPECT_EQ(run.shown_groups(), std::vector<int>{0});
    EXPECT_EQ(run.text_rows().front(), 13);
    EXPECT_EQ(run.lines[7].区分3, 1);   // in its window, acknowledged, not pushed off

    // Across midnight: an acknowledged 23:50 card no longer pushes off the 00:05 one.
    BoardRun night({{5, 60, 8}, {1430, 60, 8}});
    night.step(at(23, 55));
    EXPECT_TRUE(night.step(at(23, 55, 1), 20).acknowledge);
    EXPECT_TRUE(night.step(at(0, 5, 30)).chime);
    EXPECT_EQ(night.shown_groups(), std::vector<int>{0});
}

TEST(Board, PushOffFollowsTablePositionAcrossMidnight)
{
    // At 00:10 the 00:05 reminder stands before the 23:50 one in the table and goes first.
    BoardRun run({{5, 30, 10}, {1430, 30, 6}});
    run.step(at(0, 10));
    EXPECT_EQ(run.shown_groups(), std::vector<int>{1});
}

TEST(Board, AGroupThatFitsAgainIsNewAndIsAppendedAtTheBottom)
{
    BoardRun run({{600, 60, 10}, {610, 20, 6}, {620, 30, 1}});
    EXPECT_TRUE(run.step(at(10, 5)).chime);
    EXPECT_TRUE(run.step(at(10, 10)).chime);   // the second pushes the first off
    EXPECT_EQ(run.shown_groups(), std::vector<int>{1});
    EXPECT_TRUE(run.step(at(10, 20)).chime);
    EXPECT_EQ(run.shown_groups(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(run.step(at(10, 30)).chime);   // the second's window closed: the first fits again
    EXPECT_EQ(run.shown_groups(), (std::vector<int>{2, 0}));
}

TEST(Board, GroupsAppearingTogetherAreAppendedInTableOrder)
{
    BoardRun run({{600, 30, 1}, {600, 30, 2}, {601, 30, 1}, {602, 30, 1}});
    run.step(at(10, 1));
    EXPECT_EQ(run.shown_groups(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(run.step(at(10, 2)).chime);
    EXPECT_EQ(run.shown_groups(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Board, NoticeWindows)
{
    struct Case { std::int64_t time; double period; int h, m; bool shown; };
    const Case cases[] = {
        {1430, 30, 23, 49, false}, {1430, 30, 23, 50, true}, {1430, 30, 0, 19, true}, {1430, 30, 0, 20, false},
        {600, 0, 10, 0, false}, {600, -5, 10, 0, false},
        {600, 0.5, 10, 0, true}, {600, 0.5, 10, 1, false},
        {600, 1.5, 10, 1, true}, {600, 1.5, 10, 2, false},
        {600, 1440, 9, 59, true}, {0, 1440, 23, 59, true}, {600, 5000, 3, 0, true},
        {1470, 30, 0, 29, false}, {1470, 30, 0, 30, true}, {1470, 30, 0, 59, true}, {1470, 30, 1, 0, false},
    };
    for (const Case& c : cases) {
        Line l;
        l.時間 = c.time;
        l.お知らせ期間_分 = c.period;
        EXPECT_EQ(in_notice_window(l, c.h * 60 + c.m), c.shown)
            << c.time << " + " << c.period << " at " << c.h << ":" << c.m;
    }
}

TEST(Board, ReminderAfterMidnightIsNeverReArmed)
{
    BoardRun run({{1470, 30, 1}});   // 24:30
    run.step(at(0, 30));
    run.step(at(0, 31), 15);
    for (int day = 0; day < 2; ++day)
        for (int m = 30; m < 60; ++m) {
            run.step(at(0, m));
            EXPECT_TRUE(run.shown_groups().empty());
        }
}

TEST(Board, ClickBands)
{
    // Cards: A rows 10..68 (band 10..69), B rows 78..112 (band 78..113).
    struct Case { int y; int acknowledged; };
    const Case cases[] = {{9, -1}, {10, 0}, {69, 0}, {70, -1}, {77, -1}, {78, 1}, {113, 1}, {114, -1}};
    for (const Case& c : cases) {
        BoardRun run({{450, 30, 2}, {465, 30, 1}});
        run.step(at(7, 50));
        BoardRequests req = run.step(at(7, 50, 1), c.y);
        EXPECT_EQ(req.acknowledge, c.acknowledged >= 0) << c.y;
        for (int g = 0; g < 2; ++g) {
            const int first = g == 0 ? 0 : 2;
            EXPECT_EQ(run.lines[first].区分4, g == c.acknowledged ? 0 : 1) << c.y;
        }
    }
}

TEST(Board, AClickInTheStartSecondIsUndoneByTheReArm)
{
    BoardRun run({{600, 30, 1}});
    run.step(at(10, 0));
    EXPECT_TRUE(run.step(at(10, 0), 15).acknowledge);
    EXPECT_EQ(run.lines[0].区分4, 0);
    EXPECT_FALSE(run.step(at(10, 0)).chime);   // re-armed in the same second: stays, no chime
    EXPECT_EQ(run.lines[0].区分4, 1);
    EXPECT_EQ(run.shown_groups(), std::vector<int>{0});
}

TEST(Board, AHeldButtonTakesCardsInTurn)
{
    BoardRun run({{600, 30, 1}, {601, 30, 1}, {602, 30, 1}});
    run.step(at(10, 3));
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_TRUE(run.step(at(10, 3, 1 + pass), 20).acknowledge);
        EXPECT_EQ(run.lines[pass].区分4, 0);
    }
    EXPECT_FALSE(run.step(at(10, 3, 5), 20).acknowledge);   // the board is empty now
    EXPECT_TRUE(run.shown_groups().empty());
}

TEST(Board, PlaceholderTableStaysEmpty)
{
    BoardRun run({});
    for (std::int64_t s = 0; s < 86400; s += 37) {
        BoardRequests req = run.step(s, 20);
        EXPECT_FALSE(req.chime || req.acknowledge);
    }
    EXPECT_TRUE(run.frame.ops.empty());
}

namespace {

// A random table in the loader's shape, with windows across midnight, overflow, and now
// and then a message too long for the board.
LineTable random_table(std::mt19937& rng)
{
    std::uniform_int_distribution<int> groups(0, 12), lines(1, 6), minute(-30, 1500), choice(0, 9);
    const double periods[] = {0, 0.5, 1, 1.5, 5, 30, 90, 600, 1440, 3000};
    std::vector<Reminder> r;
    const int n = groups(rng);
    for (int i = 0; i < n; ++i) {
        const int n_lines = choice(rng) == 0 ? 16 + choice(rng) % 4 : lines(rng);
        r.push_back({minute(rng), periods[choice(rng)], n_lines});
    }
    std::stable_sort(r.begin(), r.end(), [](const Reminder& a, const Reminder& b) { return a.time < b.time; });
    return table_of(r);
}

std::string describe(const LineTable& t)
{
    std::ostringstream o;
    for (const Line& l : t)
        if (l.区分2) o << "(" << l.時間 << "+" << l.お知らせ期間_分 << " x" << l.区分2 << ")";
    return o.str();
}

}  // namespace

TEST(Board, AgreesWithTheReferenceBoardStepOnRandomDays)
{
    std::mt19937 rng(20261218);
    for (int trial = 0; trial < 400; ++trial) {
        LineTable fast = random_table(rng), slow = fast;
        Board board = make_board(fast);
        OracleBoard oracle(static_cast<int>(slow.size()));
        std::uniform_int_distribution<int> jump(1, 900), click(0, 5), y(0, 430);
        std::int64_t s = std::uniform_int_distribution<int>(0, 86399)(rng);
        for (int pass = 0; pass < 300; ++pass) {
            s = (s + jump(rng)) % 86400;
            const bool clicked = click(rng) == 0;
            const int mouse_y = y(rng);
            ClickLatch latch{clicked, mouse_y};
            bool oracle_click = clicked;
            Frame frame;
            const BoardRequests req = board_step(fast, board, s / 60, s, latch, frame);
            const OracleOutcome want = oracle_board_step(slow, oracle, s / 60, s, oracle_click, mouse_y);

            std::vector<std::pair<int, int>> cards, texts;
            for (const DrawOp& op : frame.ops) {
                if (op.kind == DrawOp::Card) cards.push_back({op.y, op.h});
                if (op.kind == DrawOp::Text) texts.push_back({0, op.y});
            }
            std::vector<std::pair<int, int>> want_cards, want_texts;
            for (const OracleCard& c : want.cards) want_cards.push_back({c.top, c.height});
            for (const auto& t : want.texts) want_texts.push_back({0, t.second});
            std::vector<int> want_now(oracle.order_list_now.begin(),
                                      std::find(oracle.order_list_now.begin(), oracle.order_list_now.end(),
                                                static_cast<int>(slow.size())));
            bool same_columns = true;
            for (std::size_t i = 0; i < fast.size(); ++i)
                same_columns &= fast[i].区分3 == slow[i].区分3 && fast[i].区分4 == slow[i].区分4;
            const bool same = req.chime == want.sound_flg1 && req.acknowledge == want.sound_flg2 &&
                              cards == want_cards && texts == want_texts && board.order_list_now == want_now &&
                              same_columns;
            ASSERT_TRUE(same) << "trial " << trial << " pass " << pass << " at second " << s
                              << (clicked ? " click y " + std::to_string(mouse_y) : std::string()) << " table "
                              << describe(fast);
        }
    }
}

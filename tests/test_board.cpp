#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>

#include "app/logic/board.h"
#include "app/logic/state.h"
#include "board_fixture.h"
#include "board_oracle.h"
#include "sim_world.h"

namespace {

// Runs board steps on one table, as the render passes do. A second of day earlier than
// the last one is on the next day, unless the step says which day it is.
struct BoardRun {
    LineTable lines;
    Board board;
    Frame frame;
    std::int64_t day = 20000, last_second = -1;
    explicit BoardRun(std::vector<Reminder> r) : lines(table_of(r)), board(make_board(lines)) {}

    BoardRequests step(std::int64_t second_of_day, int click_y = -1)
    {
        if (second_of_day < last_second) ++day;
        return step_on(day, second_of_day, click_y);
    }
    BoardRequests step_on(std::int64_t on_day, std::int64_t second_of_day, int click_y = -1)
    {
        day = on_day;
        last_second = second_of_day;
        ClickLatch latch{click_y >= 0, click_y < 0 ? 0 : click_y};
        frame.ops.clear();
        BoardRequests req = board_step(lines, board, day, second_of_day / 60, second_of_day, latch, frame);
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

TEST(Board, ReArmedWhenItsStartSecondWasPassed)
{
    // A 07:00 reminder open for two hours, acknowledged at 07:05 on day 0; then the clock
    // goes as the steps say. Shown: whether its card is on the board after the last step.
    struct Step { int day; std::int64_t second; };
    struct Case { const char* what; std::vector<Step> steps; bool shown, chime; };
    const Case cases[] = {
        {"next morning, pass by pass", {{0, at(23, 59, 59)}, {1, at(0, 0)}, {1, at(6, 59, 59)}, {1, at(7, 0)}}, true, true},
        {"not yet", {{1, at(6, 59, 59)}}, false, false},
        {"a suspend over the start second", {{0, at(7, 6)}, {1, at(7, 30)}}, true, true},
        {"a step forward onto the start second", {{1, at(7, 0)}}, true, true},
        {"a step forward of three days", {{3, at(8, 0)}}, true, true},
        {"a step back over the start second, same day", {{0, at(6, 59, 50)}, {0, at(7, 0, 10)}}, false, false},
        {"a step back of a day", {{-1, at(7, 5)}, {-1, at(8, 0)}}, false, false},
        {"a step back of a day, then the next morning", {{-1, at(7, 5)}, {-1, at(23, 0)}, {0, at(7, 1)}},
         true, true},
        {"a step back of an hour, then forward", {{0, at(6, 5)}, {0, at(7, 6)}, {0, at(7, 30)}}, false, false},
    };
    for (const Case& c : cases) {
        BoardRun run({{420, 120, 1}});
        run.step_on(0, at(7, 5));
        ASSERT_TRUE(run.step_on(0, at(7, 5, 1), 15).acknowledge);
        run.step_on(0, at(7, 5, 2));
        ASSERT_TRUE(run.shown_groups().empty());
        BoardRequests req;
        for (const Step& st : c.steps) req = run.step_on(st.day, st.second);
        EXPECT_EQ(run.shown_groups().size(), c.shown ? 1u : 0u) << c.what;
        EXPECT_EQ(req.chime, c.chime) << c.what;
    }
}

TEST(Board, AReminderAfterMidnightIsReArmedWhenItsWindowOpens)
{
    BoardRun run({{1470, 30, 1}});   // 24:30: open from 00:30 to 00:59
    run.step(at(0, 30));
    EXPECT_TRUE(run.step(at(0, 31), 15).acknowledge);
    run.step(at(0, 59));
    EXPECT_TRUE(run.shown_groups().empty());
    EXPECT_TRUE(run.step(at(0, 30)).chime);   // the next day
    EXPECT_EQ(run.shown_groups(), std::vector<int>{0});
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

TEST(Board, AClickInTheStartSecondHolds)
{
    // The start second is passed once: later passes in the same second re-arm nothing.
    BoardRun run({{600, 30, 1}});
    run.step(at(9, 59, 59));
    EXPECT_TRUE(run.step(at(10, 0)).chime);
    EXPECT_TRUE(run.step(at(10, 0), 15).acknowledge);
    run.step(at(10, 0));
    EXPECT_EQ(run.lines[0].区分4, 0);
    EXPECT_TRUE(run.shown_groups().empty());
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

// A random table in the loader's shape, of at least `target` lines, with windows across
// midnight, overflow, and now and then a message too long for the board. Of a large
// table only a share `live` of the reminders ever shows (the others have a period of 0),
// so that the reference board can step through it.
LineTable random_table(std::mt19937& rng, int target, double live = 1.0)
{
    std::uniform_int_distribution<int> lines(1, 6), minute(-30, 1500), choice(0, 9);
    std::bernoulli_distribution shows(live);
    const double periods[] = {0, 0.5, 1, 1.5, 5, 30, 90, 600, 1440, 3000};
    std::vector<Reminder> r;
    for (int total = 0; total < target;) {
        const int n_lines = choice(rng) == 0 ? 16 + choice(rng) % 4 : lines(rng);
        r.push_back({minute(rng), shows(rng) ? periods[choice(rng)] : 0.0, n_lines});
        total += n_lines;
    }
    std::stable_sort(r.begin(), r.end(), [](const Reminder& a, const Reminder& b) { return a.time < b.time; });
    return table_of(r);
}

std::string describe(const LineTable& t)
{
    std::ostringstream o;
    for (std::size_t l = 0; l < t.size(); ++l)
        if (t[l].区分2 && t[l].お知らせ期間_分 > 0)
            o << "(line " << l << ": " << t[l].時間 << "+" << t[l].お知らせ期間_分 << " x" << t[l].区分2 << ")";
    return o.str();
}

// Render passes on a random clock, mostly forward, now and then a step back within the
// day or by a day, or a suspend of days, with random clicks: the board step and the
// reference board step must draw the same, ask for the same sounds and leave the same
// columns.
::testing::AssertionResult agrees_with_the_reference(LineTable fast, std::mt19937& rng, int passes)
{
    LineTable slow = fast;
    Board board = make_board(fast);
    OracleBoard oracle(static_cast<int>(slow.size()));
    std::uniform_int_distribution<int> jump(1, 900), click(0, 5), y(0, 430), clock(0, 39), back(1, 7200);
    std::int64_t s = std::uniform_int_distribution<int>(0, 86399)(rng), day = 20000;
    for (int pass = 0; pass < passes; ++pass) {
        const int how = clock(rng);
        if (how == 0) {
            s = std::max<std::int64_t>(0, s - back(rng));
        } else if (how == 1) {
            --day;
        } else if (how == 2) {
            day += 1 + click(rng);
        } else {
            s += jump(rng);
            if (s >= 86400) {
                s -= 86400;
                ++day;
            }
        }
        const bool clicked = click(rng) == 0;
        const int mouse_y = y(rng);
        ClickLatch latch{clicked, mouse_y};
        bool oracle_click = clicked;
        Frame frame;
        const BoardRequests req = board_step(fast, board, day, s / 60, s, latch, frame);
        const OracleOutcome want = oracle_board_step(slow, oracle, day, s / 60, s, oracle_click, mouse_y);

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
        std::size_t differing_line = fast.size();
        for (std::size_t i = 0; i < fast.size() && differing_line == fast.size(); ++i)
            if (fast[i].区分3 != slow[i].区分3 || fast[i].区分4 != slow[i].区分4) differing_line = i;
        const bool same = req.chime == want.sound_flg1 && req.acknowledge == want.sound_flg2 &&
                          cards == want_cards && texts == want_texts && board.order_list_now == want_now &&
                          differing_line == fast.size();
        if (!same)
            return ::testing::AssertionFailure()
                   << "pass " << pass << " on day " << day << " at second " << s
                   << (clicked ? " click y " + std::to_string(mouse_y) : std::string()) << ", first differing line "
                   << differing_line << "; shown " << ::testing::PrintToString(board.order_list_now) << ", wanted "
                   << ::testing::PrintToString(want_now) << "; table " << describe(fast);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Board, AgreesWithTheReferenceBoardStepOnRandomDays)
{
    std::mt19937 rng(20261218);
    for (int trial = 0; trial < 400; ++trial)
        ASSERT_TRUE(agrees_with_the_reference(random_table(rng, trial % 40), rng, 300)) << "trial " << trial;
    for (int trial = 0; trial < 100; ++trial)
        ASSERT_TRUE(agrees_with_the_reference(random_table(rng, 100), rng, 300)) << "trial " << trial;
}

TEST(Board, AgreesWithTheReferenceBoardStepOnAMillionLines)
{
    // About 300 000 reminders, of which some 80 show, spread through the table: the board
    // must find the few that compete for room among all the others.
    std::mt19937 rng(19);
    LineTable table = random_table(rng, 1000000, 1.0 / 4000);
    ASSERT_GE(table.size(), 1000000u);
    EXPECT_TRUE(agrees_with_the_reference(std::move(table), rng, 60));
}

namespace {

// Lunedra in simulated time with two reminders: 06:59 for a minute and 07:00 for two
// hours. The 07:00 card is acknowledged at 07:05 on 12-18.
struct Morning {
    Lunedra app;
    SimWorld w;
    EngineRandom random{7};
    Morning()
    {
        ReminderFile file;
        file.wakeup_time = 300;
        file.sleep_time = 1380;
        file.lines = table_of({{419, 1, 1}, {420, 120, 1}});
        app = make_lunedra(std::move(file));
        w.keep_frames = false;
        w.companion_starts = false;
        w.set_local(7, 5, 0, 18);
        run_for(2);
        EXPECT_TRUE(card_shown());
        w.pointer = {250, 20, true};
        w.pass(app, random);
        w.pointer = {250, 20, false};
        run_for(2);
        EXPECT_FALSE(card_shown());
        w.events.clear();
    }
    void run_for(double seconds)
    {
        const std::int64_t end = w.now_ms + static_cast<std::int64_t>(seconds * 1000);
        while (w.now_ms < end) w.pass(app, random);
    }
    bool card_shown() const
    {
        for (const DrawOp& op : w.last_shown.ops)
            if (op.kind == DrawOp::Text && op.text == "r1.0") return true;
        return false;
    }
    int chimes() const { return static_cast<int>(std::count(w.events.begin(), w.events.end(), "sound1")); }
};

}  // namespace

TEST(BoardInTheFrameLoop, ACardAcknowledgedYesterdayComesBackWhenItsStartWasNotSeen)
{
    struct Case {
        const char* what;
        std::function<void(Morning&)> clock;
        int chimes;   // the 07:00 card's, and the 06:59 one's where it was seen
    };
    const Case cases[] = {
        {"suspended from 07:10 until 07:30 the next day",
         [](Morning& m) {
             m.w.set_local(7, 10, 0, 18);
             m.run_for(1);
             m.w.set_local(7, 30, 0, 19);
             m.run_for(2);
         },
         1},
        {"the clock stepped forward over 07:00",
         [](Morning& m) {
             m.w.set_local(6, 59, 40, 19);
             m.run_for(1);
             m.w.set_local(7, 0, 40, 19);
             m.run_for(2);
         },
         2},
        {"the 06:59 chime held the loop through 07:00",
         [](Morning& m) {
             m.w.chime_seconds = 75;
             m.w.set_local(6, 58, 59, 19);
             m.run_for(80);
         },
         2},
        {"the clock set back a day, then the next morning",
         [](Morning& m) {
             m.w.set_local(7, 10, 0, 17);
             m.run_for(2);
             EXPECT_FALSE(m.card_shown()) << "a step back re-armed it";
             m.w.set_local(6, 59, 59, 18);
             m.run_for(2);
         },
         2},
    };
    for (const Case& c : cases) {
        Morning m;
        c.clock(m);
        EXPECT_TRUE(m.card_shown()) << c.what;
        EXPECT_EQ(m.chimes(), c.chimes) << c.what;
    }
}

TEST(BoardInTheFrameLoop, TheClockSetBackADayDoesNotBringBackWhatWasAcknowledged)
{
    Morning m;
    m.w.set_local(7, 10, 0, 17);
    m.run_for(5);
    EXPECT_FALSE(m.card_shown());
    m.w.set_local(6, 59, 50, 17);   // and back over 07:00 on that same day
    m.run_for(20);
    EXPECT_FALSE(m.card_shown());
    EXPECT_EQ(m.chimes(), 1);   // the 06:59 one only
}

TEST(BoardInTheFrameLoop, TheRepeatedHourOfAnAutumnNightDoesNotBringBackACard)
{
    // A 02:30 card acknowledged at 02:35; at 03:00 the clock falls back to 02:00, and
    // the hour from 02:00 to 03:00 comes again. The card stays away until the next night.
    ReminderFile file;
    file.wakeup_time = 420;
    file.sleep_time = 1380;
    file.lines = table_of({{150, 60, 1}});
    Lunedra app = make_lunedra(std::move(file));
    SimWorld w;
    w.keep_frames = false;
    w.companion_starts = false;
    EngineRandom random{3};
    auto run_until_local = [&](int h, int m) {
        while (w.local_time().hour != h || w.local_time().minute != m) w.pass(app, random);
        w.pass(app, random);
    };
    auto shown = [&] {
        for (const DrawOp& op : w.last_shown.ops)
            if (op.kind == DrawOp::Card) return true;
        return false;
    };
    w.set_local(2, 35, 0, 18);
    w.pass(app, random);
    ASSERT_TRUE(shown());
    w.pointer = {250, 20, true};
    w.pass(app, random);
    w.pointer = {250, 20, false};
    run_until_local(2, 59);
    EXPECT_FALSE(shown());
    run_until_local(3, 0);
    w.utc_offset_s -= 3600;   // 03:00 becomes 02:00
    w.events.clear();
    run_until_local(2, 45);
    EXPECT_FALSE(shown());
    EXPECT_EQ(std::count(w.events.begin(), w.events.end(), "sound1"), 0);
    w.set_local(2, 29, 59, 19);
    run_until_local(2, 30);
    EXPECT_TRUE(shown());
    EXPECT_EQ(std::count(w.events.begin(), w.events.end(), "sound1"), 1);
}

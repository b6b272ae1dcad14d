#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/logic/clock_face.h"
#include "app/logic/frame_pass.h"
#include "app/logic/reminder_file.h"
#include "board_fixture.h"
#include "scripted_random.h"
#include "sim_world.h"

namespace {

Lunedra app_with(std::vector<Reminder> reminders, std::int64_t wakeup = 420, std::int64_t sleep = 1380)
{
    ReminderFile file;
    file.wakeup_time = wakeup;
    file.sleep_time = sleep;
    file.lines = table_of(reminders);
    return make_lunedra(std::move(file));
}

int count(const std::vector<std::string>& v, const std::string& s)
{
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

int sprite_drawn(const Frame& f)
{
    for (const DrawOp& op : f.ops)
        if (op.kind == DrawOp::Image && op.x == Pos_x_anime && op.y == Pos_y_anime) return op.image;
    return -1;
}

const MouseState on_button{380, 440, true};

}  // namespace

TEST(FramePass, FirstPassRendersAndTicksThenTheCadenceHolds)
{
    Lunedra app = app_with({});
    SimWorld w;
    w.set_local(10, 0, 0, 18);
    w.now_ms += 300;   // mid-second, so no pass lands exactly on an edge
    ScriptedRandom random;
    random.fallback = 15;   // awake random choice 15 gives state 0
    w.pass(app, random);
    EXPECT_EQ(w.shown.size(), 1u);
    EXPECT_EQ(random.asked.size(), 1u);
    for (int i = 0; i < 39; ++i) w.pass(app, random);   // 2 s more in 50 ms passes
    EXPECT_EQ(w.shown.size(), 20u);                         // every other pass renders
    EXPECT_EQ(random.asked.size(), 2u);                     // and one tick a second
}

TEST(FramePass, MinuteEdgeForcesRenderAndTick)
{
    Lunedra app = app_with({});
    SimWorld w;
    w.set_local(10, 0, 59);
    w.now_ms += 960;
    ScriptedRandom random;
    random.fallback = 15;
    w.pass(app, random);   // renders and ticks at 10:00:59.960
    w.pass(app, random);   // 10:01:00.010: 50 ms later, a new minute
    EXPECT_EQ(w.shown.size(), 2u);
    EXPECT_EQ(random.asked.size(), 2u);
}

TEST(FramePass, StepsOfTheWallClockNeitherFreezeNorRaceTheWindow)
{
    // The cadence runs on the steady clock: after a step of the wall clock, back or
    // forward, within a minute or by a day, the window is drawn about ten times a second
    // and ticks once a second, each frame with the time the wall clock reads.
    struct Case { const char* name; std::int64_t step_ms; };
    const Case cases[] = {{"back 30 s", -30'000}, {"back one day", -86'400'000}, {"forward 30 s", 30'000},
                          {"back 3 s", -3'000}};
    for (const Case& c : cases) {
        Lunedra app = app_with({});
        SimWorld w;
        w.companion_starts = false;
        w.set_local(10, 0, 40);
        w.now_ms += 300;
        ScriptedRandom random;
        random.fallback = 15;
        for (int i = 0; i < 20; ++i) w.pass(app, random);
        w.now_ms += c.step_ms;
        w.shown.clear();
        random.asked.clear();
        const std::int64_t step_at = w.steady_ms;
        std::vector<std::int64_t> shown_at;
        while (shown_at.empty() || w.steady_ms < shown_at.front() + 5000) {
            const std::string want = clock_texts(w.local_time()).time;
            const std::size_t before = w.shown.size();
            w.pass(app, random);
            if (w.shown.size() == before) continue;
            shown_at.push_back(w.steady_ms);
            EXPECT_EQ(w.shown.back().ops.at(6).text, want) << c.name;
        }
        EXPECT_LE(shown_at.front() - step_at, 100) << c.name << ": the first frame after the step";
        for (std::size_t i = 1; i < shown_at.size(); ++i)
            ASSERT_LE(shown_at[i] - shown_at[i - 1], 150) << c.name << ": a gap in the drawing";
        EXPECT_GE(shown_at.size(), 45u) << c.name;
        EXPECT_LE(shown_at.size(), 52u) << c.name;
        EXPECT_GE(random.asked.size(), 5u) << c.name;
        EXPECT_LE(random.asked.size(), 6u) << c.name;
    }
}

TEST(FramePass, StartAtMidnightHasNoMinuteEdge)
{
    Lunedra app = app_with({}, 0, 0);
    SimWorld w;
    w.set_local(0, 0, 10);
    ScriptedRandom random;
    random.script = {15};   // the random choice 15 gives state 0; the sleeping draws take 0
    w.pass(app, random);
    EXPECT_EQ(count(w.said, "MP3go2_起床"), 0);   // a wake-up at 0:00 waits for the next midnight
    EXPECT_EQ(w.shown.size(), 1u);                  // but it renders and ticks
    EXPECT_EQ(app.animation_flg1, 0);
    for (int i = 0; i < 1200; ++i) w.pass(app, random);   // a minute on: 00:01
    EXPECT_EQ(count(w.events, "start"), 0);
}

TEST(FramePass, FirstFrameStateInsideAndOutsideTheAwakeWindow)
{
    struct Case { int h, m; int want_state; };
    const Case cases[] = {{6, 59, 20}, {7, 0, 2}, {23, 0, 2}, {23, 1, 20}};
    for (const Case& c : cases) {
        Lunedra app = app_with({});
        SimWorld w;
        w.companion_starts = false;
        w.set_local(c.h, c.m, 30);
        ScriptedRandom random;
        random.fallback = 0;   // the random choice 0 gives state 2
        w.pass(app, random);
        EXPECT_EQ(app.animation_flg1, c.want_state) << c.h << ":" << c.m;
        EXPECT_EQ(sprite_drawn(w.shown.at(0)), sprite_of(c.want_state));
    }
}

TEST(FramePass, RepertoireSwitchesAtTheMinuteEdge)
{
    Lunedra app = app_with({});
    SimWorld w;
    w.companion_starts = false;
    w.set_local(6, 59, 58);
    EngineRandom random(1);
    while (w.local_time().minute == 59) w.pass(app, random);
    EXPECT_GE(app.animation_flg1, 20);
    w.pass(app, random);   // the first pass at 07:00 ticks awake
    EXPECT_LE(app.animation_flg1, 11);
}

TEST(FramePass, ExactlyOneTickAfterALongClip)
{
    Lunedra app = app_with({{600, 30, 1}});
    SimWorld w;
    w.chime_seconds = 8;
    w.set_local(10, 0, 20);
    ScriptedRandom random;
    random.fallback = 15;
    w.pass(app, random);   // the card is new: the chime holds the loop for 8.25 s
    EXPECT_EQ(w.events, (std::vector<std::string>{"show", "sound1"}));
    const std::size_t draws = random.asked.size();
    w.pass(app, random);
    EXPECT_EQ(random.asked.size(), draws + 1);
}

TEST(FramePass, ChimeThenAcknowledgeAfterTheFrameIsShown)
{
    Lunedra app = app_with({{600, 30, 1}, {601, 30, 1}});
    SimWorld w;
    w.set_local(10, 0, 30);
    ScriptedRandom random;
    w.pass(app, random);
    w.set_local(10, 1, 0);
    w.pointer = {10, 20, true};   // a click over the first card as the second appears
    w.said.clear();
    w.events.clear();
    w.pass(app, random);
    EXPECT_EQ(w.events, (std::vector<std::string>{"show", "sound1", "sound2"}));
    EXPECT_EQ(w.said, (std::vector<std::string>{"MP3go", "MP3go2"}));
}

TEST(FramePass, ClickLatchHoldsThePressedRowUntilTheBoardTakesIt)
{
    Lunedra app = app_with({{600, 30, 1}, {600, 30, 1}});
    SimWorld w;
    w.set_local(10, 0, 30);
    w.now_ms += 10;
    ScriptedRandom random;
    w.pass(app, random);             // renders and chimes for the new cards
    w.pass(app, random);             // renders after the chime; the next pass does not
    w.pointer = {200, 20, true};     // pressed over the first card
    w.pass(app, random);             // latched, no render
    EXPECT_TRUE(app.latch.click_status);
    w.pointer = {200, 60, false};    // released and moved to the second card
    w.pass(app, random);             // the render takes the latched row 20
    EXPECT_FALSE(app.latch.click_status);
    EXPECT_EQ(app.file.lines[0].区分4, 0);
    EXPECT_EQ(app.file.lines[1].区分4, 1);
}

TEST(FramePass, StopButtonHitBoxAndButtons)
{
    struct Case { MouseState mouse; bool hover, pressed; };
    const Case cases[] = {
        {{369, 429, true}, true, true},   {{423, 460, true}, true, true},
        {{368, 440, true}, false, false}, {{424, 440, true}, false, false},
        {{380, 428, true}, false, false}, {{380, 461, true}, false, false},
        {{380, 440, false}, true, false},   // right or middle button: hover only
    };
    for (const Case& c : cases) {
        Lunedra app = app_with({});
        SimWorld w;
        w.set_local(12, 0, 0);
        w.pointer = c.mouse;
        ScriptedRandom random;
        w.pass(app, random);
        bool hover_drawn = false;
        for (const DrawOp& op : w.shown.at(0).ops)
            if (op.kind == DrawOp::Image && op.x == 368) hover_drawn = op.image == button1_sound_stop_off;
        EXPECT_EQ(hover_drawn, c.hover) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(count(w.said, "ボタン押された"), c.pressed ? 1 : 0) << c.mouse.x << "," << c.mouse.y;
    }
}

TEST(FramePass, StopLatchOverFramePasses)
{
    // The latch is served in the pass of the press and the five after it; the count
    // rests at -1. A press while no companion runs searches nothing.
    Lunedra app = app_with({});
    SimWorld w;
    w.set_local(12, 0, 0);
    ScriptedRandom random;
    w.pointer = on_button;
    w.pass(app, random);
    w.pointer = {};
    std::vector<std::pair<int, int>> latch;
    latch.push_back({app.stop.sound_stop_button_flg, app.stop.sound_stop_button_count});
    for (int i = 0; i < 6; ++i) {
        w.pass(app, random);
        latch.push_back({app.stop.sound_stop_button_flg, app.stop.sound_stop_button_count});
    }
    EXPECT_EQ(latch, (std::vector<std::pair<int, int>>{{1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}, {0, -1}, {0, -1}}));
    EXPECT_EQ(count(w.said, "ボタン押された"), 1);
    EXPECT_EQ(count(w.events, "kill dawnbell"), 0);
}

TEST(FramePass, HeldStopButtonEndsTheCompanionOnce)
{
    Lunedra app = app_with({});
    app.alarm_flg = 1;
    SimWorld w;
    w.set_local(12, 0, 0);
    ScriptedRandom random;
    w.pointer = on_button;
    for (int i = 0; i < 10; ++i) w.pass(app, random);
    w.pointer = {};
    int passes_until_clear = 0;
    while (app.stop.sound_stop_button_flg == 1) {
        w.pass(app, random);
        ++passes_until_clear;
    }
    EXPECT_EQ(count(w.said, "ボタン押された"), 10);
    EXPECT_EQ(count(w.events, "kill dawnbell"), 1);
    EXPECT_EQ(app.alarm_flg, 0);
    EXPECT_EQ(passes_until_clear, 5);
}

TEST(FramePass, PressShortlyBeforeTheWakeUpLaunchEndsTheCompanionOnePassLater)
{
    // The press falls k passes before the launch pass (k = 0: in the launch pass itself).
    for (int k = 0; k <= 5; ++k) {
        Lunedra app = app_with({});
        SimWorld w;
        w.set_local(7, 0, 0);
        w.now_ms += 10 - 50 * k;
        ScriptedRandom random;
        w.pointer = on_button;
        w.pass(app, random);
        w.pointer = {};
        while (count(w.events, "start") == 0) w.pass(app, random);
        EXPECT_EQ(w.passes, k + 1);
        w.events.clear();
        w.pass(app, random);
        EXPECT_EQ(count(w.events, "kill dawnbell"), k <= 4 ? 1 : 0) << "press " << k << " passes before";
        EXPECT_EQ(app.alarm_flg, k <= 4 ? 0 : 1) << k;
    }
}

TEST(FramePass, WakeUpLaunchOncePerMinuteEdge)
{
    Lunedra app = app_with({});
    SimWorld w;
    w.set_local(6, 59, 50);
    ScriptedRandom random;
    for (int i = 0; i < 20 * 75; ++i) w.pass(app, random);   // past 07:01
    EXPECT_EQ(count(w.said, "MP3go2_起床"), 1);
    EXPECT_EQ(count(w.events, "start"), 1);
    EXPECT_EQ(app.alarm_flg, 1);

    Lunedra failing = app_with({});
    SimWorld nobody;
    nobody.companion_starts = false;
    nobody.set_local(7, 0, 5);   // started inside the wake-up minute: launches at once
    failing.file.wakeup_time = 420;
    nobody.pass(failing, random);
    EXPECT_EQ(count(nobody.said, "MP3go2_起床"), 1);
    EXPECT_EQ(failing.alarm_flg, 0);
}

TEST(FramePass, QuitPrintsAndEndsTheCompanionOnlyWhenStarted)
{
    for (int alarm : {0, 1}) {
        Lunedra app = app_with({});
        app.alarm_flg = alarm;
        SimWorld w;
        w.set_local(12, 0, 0);
        w.quit_pending = true;
        ScriptedRandom random;
        EXPECT_EQ(w.pass(app, random), PassEnd::Quit);
        EXPECT_EQ(w.said, std::vector<std::string>{"終了"});
        EXPECT_EQ(count(w.events, "kill dawnbell"), alarm);
        EXPECT_TRUE(w.shown.empty());
    }
}

TEST(FramePass, ShownFrameHoldsEverythingInDrawingOrder)
{
    Lunedra app = app_with({{720, 30, 2}});
    SimWorld w;
    w.set_local(12, 0, 1);
    ScriptedRandom random;
    w.pass(app, random);
    std::vector<DrawOp::Kind> kinds;
    for (const DrawOp& op : w.shown.at(0).ops) kinds.push_back(op.kind);
    EXPECT_EQ(kinds, (std::vector<DrawOp::Kind>{DrawOp::Fill, DrawOp::Outline, DrawOp::Image, DrawOp::Text,
                                                DrawOp::Text, DrawOp::Text, DrawOp::Text, DrawOp::Card,
                                                DrawOp::Text, DrawOp::Text, DrawOp::Image}));
    const DrawOp& outline = w.shown[0].ops[1];
    EXPECT_EQ((std::vector<int>{outline.x, outline.y, outline.w, outline.h}), (std::vector<int>{17, 478, 400, 120}));
}

namespace {

int acknowledged(const Lunedra& app)
{
    int n = 0;
    for (const Line& l : app.file.lines) n += l.区分2 != 0 && l.区分4 == 0;
    return n;
}

std::vector<Reminder> one_line_cards(int n)
{
    std::vector<Reminder> r;
    for (int i = 0; i < n; ++i) r.push_back({600, 30, 1});
    return r;
}

}  // namespace

TEST(FramePass, EveryTapIsSeenOnceWhereItWasMade)
{
    // Taps quicker than a pass: the button is up whenever a pass polls it, so only the
    // queued press tells. Spaced by a number of passes: 2 is ten taps a second.
    for (int spacing : {2, 3, 7, 30}) {
        Lunedra app = app_with(one_line_cards(8));   // as many as the board holds
        SimWorld w;
        w.ack_seconds = 0;
        w.set_local(10, 0, 30);
        ScriptedRandom random;
        w.pass(app, random);   // the cards appear
        w.pointer = {200, 300, false};   // the pointer rests elsewhere
        for (int tap = 0; tap < 10; ++tap) {
            w.tap(380, 440);   // the stop button
            w.pass(app, random);
            for (int k = 1; k < spacing; ++k) w.pass(app, random);
        }
        EXPECT_EQ(count(w.said, "ボタン押された"), 10) << "spacing " << spacing;
        for (int tap = 0; tap < 8; ++tap) {
            w.tap(200, Pos_y_comment + 5);   // whatever card is on top
            w.pass(app, random);
            for (int k = 1; k < spacing; ++k) w.pass(app, random);
        }
        for (int k = 0; k < 4; ++k) w.pass(app, random);
        EXPECT_EQ(acknowledged(app), 8) << "spacing " << spacing;
        EXPECT_EQ(count(w.said, "MP3go2"), 8) << "spacing " << spacing;
    }
}

TEST(FramePass, ASecondTapBeforeTheBoardTookTheFirstActsOnNothingThatMoved)
{
    Lunedra app = app_with({{600, 30, 1}, {600, 30, 1}});
    SimWorld w;
    w.ack_seconds = 0;
    w.set_local(10, 0, 30);
    w.now_ms += 10;
    ScriptedRandom random;
    w.pass(app, random);   // renders and chimes for the new cards
    w.pass(app, random);   // renders after the chime; the next pass does not
    w.tap(200, 20);        // on the first card
    w.pass(app, random);
    EXPECT_TRUE(app.latch.click_status);
    w.tap(200, 20);        // again, before the board has taken the first tap
    w.pass(app, random);
    EXPECT_EQ(app.file.lines[0].区分4, 0);
    for (int k = 0; k < 10; ++k) w.pass(app, random);
    EXPECT_EQ(app.file.lines[1].区分4, 1);   // the card that moved up under it stays
}

TEST(FramePass, AHeldPressAcknowledgesOneCard)
{
    // Held on the top card of six: the card that moves up under the pointer stays until
    // the button has come up and gone down again. With a sound device the acknowledge
    // sound holds the loop; without one it returns at once.
    struct Case { double ack_seconds; int held_ms; };
    const Case cases[] = {{0, 300}, {0.63, 300}, {0, 1200}, {0.63, 1200}, {0, 5000}};
    for (const Case& c : cases) {
        Lunedra app = app_with(one_line_cards(6));
        SimWorld w;
        w.ack_seconds = c.ack_seconds;
        w.set_local(10, 0, 30);
        ScriptedRandom random;
        w.pass(app, random);
        w.pass(app, random);
        const MouseState top{200, Pos_y_comment + 5, true};
        for (int press = 1; press <= 2; ++press) {
            w.tap(top.x, top.y);   // the press's own event, with the button still down
            w.pointer = top;
            const std::int64_t until = w.steady_ms + c.held_ms;
            while (w.steady_ms < until) w.pass(app, random);
            w.pointer.left = false;
            for (int k = 0; k < 10; ++k) w.pass(app, random);
            EXPECT_EQ(acknowledged(app), press) << c.ack_seconds << " s, " << c.held_ms << " ms";
            EXPECT_EQ(count(w.said, "MP3go2"), press) << c.ack_seconds << " s, " << c.held_ms << " ms";
        }
    }
}

namespace {

// Europe/Berlin in 2026: summer time from 29 March 01:00 UTC to 25 October 01:00 UTC.
std::int64_t berlin(std::int64_t unix_s)
{
    const std::int64_t spring = SimWorld::unix_ms(2026, 3, 29, 1, 0, 0, 0) / 1000;
    const std::int64_t autumn = SimWorld::unix_ms(2026, 10, 25, 1, 0, 0, 0) / 1000;
    return unix_s >= spring && unix_s < autumn ? 7200 : 3600;
}

void run_for(SimWorld& w, Lunedra& app, RandomSource& random, double seconds)
{
    const std::int64_t until = w.steady_ms + static_cast<std::int64_t>(seconds * 1000);
    while (w.steady_ms < until) w.pass(app, random);
}

// A pass at a local time; the wall clock is set there, the steady clock goes on.
void set_wall(SimWorld& w, int h, int m, int s, int day = 18)
{
    w.set_local(h, m, s, day);
    w.now_ms += 20;
}

struct WakeUpCase {
    const char* name;
    std::vector<Reminder> reminders;
    std::function<void(SimWorld&, Lunedra&, RandomSource&)> story;   // what the clock and the user do
    std::vector<std::string> starts;   // local times of the wake-up launches, "hh:mm:ss"
    const char* warning;               // the start of the one warning, or none
};

std::string hms(const LocalTime& t)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

// Notes the local time of every start of the companion.
struct AlarmWorld : SimWorld {
    std::vector<std::string> starts;
    bool start_companion() override
    {
        starts.push_back(hms(local_time()));
        return SimWorld::start_companion();
    }
};

}  // namespace

TEST(FramePass, TheWakeUpMelodyRingsOnceADayWhateverTheClockDoes)
{
    // A wake-up time of 07:00 (02:30 on the daylight-saving nights).
    const WakeUpCase cases[] = {
        {"the minute edge", {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) { set_wall(w, 6, 59, 50); run_for(w, a, r, 80); },
         {"07:00:00"}, nullptr},
        {"started inside the minute", {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) { set_wall(w, 7, 0, 30); run_for(w, a, r, 60); },
         {"07:00:30"}, nullptr},
        {"a start held past the minute before its first pass", {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 59, 58);
             wake_up_watch_start(a.wake, w.local_time(), w.steady_milliseconds());
             w.advance(122'000);   // loading, and waiting for the window to be mapped
             run_for(w, a, r, 60);
         },
         {"07:02:00"}, nullptr},
        {"a start held 61 minutes past the minute", {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 59, 58);
             wake_up_watch_start(a.wake, w.local_time(), w.steady_milliseconds());
             w.advance(3662'000);
             run_for(w, a, r, 60);
         },
         {}, "the wake-up time 07:00 passed while Lunedra stood still or the computer slept, from 06:59 to 08:01"},
        {"started after the minute", {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) { set_wall(w, 7, 1, 0); run_for(w, a, r, 60); }, {},
         nullptr},
        {"the clock jumps over the minute",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 58, 30);
             run_for(w, a, r, 5);
             set_wall(w, 7, 3, 0);
             run_for(w, a, r, 60);
         },
         {"07:03:00"}, nullptr},
        {"a chime holds the loop through the minute",
         {{419, 10, 1}},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             w.chime_seconds = 75;
             set_wall(w, 6, 59, 50);
             run_for(w, a, r, 120);
         },
         {"07:01:05"}, nullptr},
        {"the clock jumps 61 minutes past it",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 58, 30);
             run_for(w, a, r, 5);
             set_wall(w, 8, 1, 0);
             run_for(w, a, r, 60);
         },
         {}, "the wake-up time 07:00 passed while the clock jumped from 06:58 to 08:01: more than 60 minutes late"},
        {"the clock jumps a day and four minutes",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 9, 0, 0, 18);
             run_for(w, a, r, 5);
             set_wall(w, 9, 4, 0, 19);
             run_for(w, a, r, 60);
         },
         {}, "the wake-up time 07:00 passed while the clock jumped from 2026-12-18 09:00 to 2026-12-19 09:04: "
             "more than 60 minutes late"},
        {"the computer sleeps until 60 minutes past it",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 30, 0);
             run_for(w, a, r, 5);
             w.advance(90 * 60 * 1000 - 5000);   // asleep: no passes, both clocks run
             run_for(w, a, r, 5);
         },
         {"08:00:00"}, nullptr},
        {"the computer sleeps all night",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 23, 0, 0, 17);
             run_for(w, a, r, 5);
             w.advance(10LL * 3600 * 1000);
             run_for(w, a, r, 5);
         },
         {}, "the wake-up time 07:00 passed while Lunedra stood still or the computer slept, from "
             "2026-12-17 23:00 to 2026-12-18 09:00"},
        {"the clock steps back across the minute while it rings",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 59, 55);
             run_for(w, a, r, 11);   // to 07:00:06
             set_wall(w, 6, 59, 50);
             run_for(w, a, r, 60);
         },
         {"07:00:00"}, nullptr},
        {"the clock steps back across the minute after it rang",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 59, 55);
             run_for(w, a, r, 65);
             w.companion_runs = false;   // the melody has ended
             set_wall(w, 6, 58, 0);
             run_for(w, a, r, 180);
         },
         {"07:00:00"}, nullptr},
        {"the clock steps back a day after it rang",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 59, 55, 18);
             run_for(w, a, r, 60);
             w.companion_runs = false;
             set_wall(w, 7, 30, 0, 17);   // the same morning, a day earlier
             run_for(w, a, r, 60);
             w.advance(23LL * 3600 * 1000 + 25 * 60 * 1000);   // asleep until 06:56 on the 18th
             run_for(w, a, r, 300);
         },
         {"07:00:00", "07:00:00"}, nullptr},
        {"a melody of a day still playing at the next",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             set_wall(w, 6, 59, 55, 17);
             run_for(w, a, r, 60);
             w.advance(24LL * 3600 * 1000 - 120'000);
             run_for(w, a, r, 120);
         },
         {"07:00:00"}, nullptr},
        {"autumn: the repeated hour",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             w.zone = berlin;
             w.now_ms = SimWorld::unix_ms(2026, 10, 25, 2, 25, 0, 7200);   // summer time
             run_for(w, a, r, 10 * 60);
             w.companion_runs = false;   // the melody has ended before the hour comes again
             run_for(w, a, r, 2 * 3600);
         },
         {"02:30:00"}, nullptr},
        {"spring: the missing hour",
         {},
         [](SimWorld& w, Lunedra& a, RandomSource& r) {
             w.zone = berlin;
             w.now_ms = SimWorld::unix_ms(2026, 3, 29, 1, 55, 0, 3600);   // winter time
             run_for(w, a, r, 3600);
         },
         {"03:00:00"}, nullptr},
    };
    for (const WakeUpCase& c : cases) {
        const bool dst_night = std::string(c.name).find("hour") != std::string::npos;
        Lunedra app = app_with(c.reminders, dst_night ? 150 : 420);
        AlarmWorld w;
        w.keep_frames = false;
        ScriptedRandom random;
        c.story(w, app, random);
        EXPECT_EQ(w.starts, c.starts) << c.name;
        EXPECT_EQ(count(w.said, "MP3go2_起床"), static_cast<int>(c.starts.size())) << c.name;
        if (c.warning) {
            EXPECT_EQ(w.warned.size(), 1u) << c.name;
            if (!w.warned.empty()) {
                EXPECT_EQ(w.warned[0].rfind(c.warning, 0), 0u) << c.name << ": " << w.warned[0];
            }
        } else {
            EXPECT_TRUE(w.warned.empty()) << c.name << ": " << ::testing::PrintToString(w.warned);
        }
    }
}

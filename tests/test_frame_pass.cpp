#include <gtest/gtest.h>

#include <algorithm>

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

TEST(FramePass, ClockSetBackWithinTheMinuteHoldsTheWindowStill)
{
    Lunedra app = app_with({});
    SimWorld w;
    w.set_local(10, 0, 30);
    ScriptedRandom random;
    w.pass(app, random);
    const std::size_t shown = w.shown.size();
    w.now_ms -= 5000;   // the clock goes back five seconds, same minute
    for (int i = 0; i < 90; ++i) w.pass(app, random);   // 4.5 s of passes
    EXPECT_EQ(w.shown.size(), shown);
    for (int i = 0; i < 20; ++i) w.pass(app, random);
    EXPECT_GT(w.shown.size(), shown);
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

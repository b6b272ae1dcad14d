#include "frame_pass.h"

#include "board.h"
#include "clock_face.h"
#include "layout.h"

namespace {

// Draws the button and runs its action while the left button is down over it. It
// reacts to the button's state as polled, so a held press acts in every pass. ic is
// the image shown while the pointer is away ("inactive"), ac the one while it is over
// the button ("active").
template <class Action>
void button1(Frame& frame, const MouseState& mouse, int x, int y, int w, int h, int ic, int ac, Action action)
{
    if (over_button(mouse, x, y, w, h)) {
        frame.ops.push_back(image_op(ac, x, y));
        if (mouse.left) action();
    } else {
        frame.ops.push_back(image_op(ic, x, y));
    }
}

// The board's latch. While it is free it follows the pointer and takes a press: one
// from the event queue always (even if the button is up again), a held button only if
// it came up since the board took the last press. A press while the latch is still
// taken (a second one within a render pass) is let go: by the time the board could
// take it, the cards it was aimed at have moved.
void latch_click(Lunedra& app, const MouseState& polled)
{
    if (app.latch.click_status) return;
    if (polled.pressed) {
        app.latch.click_status = true;
        app.latch.mouse_y = polled.press_y;
        app.click_used = false;
        return;
    }
    if (!polled.left) app.click_used = false;
    app.latch.click_status = polled.left && !app.click_used;
    app.latch.mouse_y = polled.y;
}

}  // namespace

PassEnd frame_pass(Lunedra& app, FrameWorld& world, RandomSource& random)
{
    Frame frame;
    frame.ops.push_back(rect_op(DrawOp::Fill, 0, 0, screen_x, screen_y, backcolor));
    frame.ops.push_back(
        rect_op(DrawOp::Outline, Pos_x_clock_back, Pos_y_clock_back, W_clock_back, H_clock_back, color1));

    if (world.take_quit_event()) {
        world.say("終了");
        if (app.alarm_flg == 1) world.kill_pid("dawnbell");
        return PassEnd::Quit;
    }

    const MouseState polled = world.mouse();
    const MouseState mouse = as_seen(polled);
    button1(frame, mouse, Pos_x_soundstopB, Pos_y_soundstopB, button_soundstop_w, button_soundstop_h,
            button1_sound_stop_on, button1_sound_stop_off, [&] {
                world.say("ボタン押された");
                sound_stop_button1(app.stop);
            });
    if (serve_stop_latch(app.stop, app.alarm_flg)) world.kill_pid("dawnbell");

    const LocalTime now = world.local_time();
    const std::int64_t steady = world.steady_milliseconds();
    const std::int64_t time_real = now.hour * 60 + now.minute;
    const std::int64_t time_real_s = now.hour * 3600 + now.minute * 60 + now.second;

    latch_click(app, polled);

    const bool minute_edge = time_real != app.real_befor_time;
    if (minute_edge) {
        // Set back so that the first pass of every minute renders and ticks.
        app.real_befor_time = time_real;
        app.time_di_ms = steady - 200;
        app.time_di_ms2 = steady - 1000;
    }
    const WakeUpDecision wake = wake_up_step(app.wake, app.file.wakeup_time, now, steady, minute_edge);
    if (wake.action == WakeUpAction::Launch && !world.companion_running()) {
        world.say("MP3go2_起床");
        if (world.start_companion()) {
            app.alarm_flg = 1;
            wake_up_started(app.wake, wake.day, steady);
        }
    } else if (wake.action == WakeUpAction::Missed) {
        world.warn(wake_up_missed_line(app.file.wakeup_time, wake, now));
    }

    if (steady - app.time_di_ms >= 100) {
        app.time_di_ms = steady;
        draw_clock(now, frame);
        // The board takes a latched press once; the button has to come up before it
        // latches again, so the card that moves up under a held press stays.
        if (app.latch.click_status) app.click_used = true;
        const BoardRequests req = board_step(app.file.lines, app.board, day_number(now.year, now.month, now.day),
                                             time_real, time_real_s, app.latch, frame);
        if (req.chime) app.sound_flg1 = 1;
        if (req.acknowledge) app.sound_flg2 = 1;
        if (steady - app.time_di_ms2 >= 1000) {
            app.time_di_ms2 = steady;
            app.animation_flg1 = animation_tick(
                app.animation_flg1, is_awake(app.file.wakeup_time, app.file.sleep_time, time_real), random);
        }
        frame.ops.push_back(image_op(sprite_of(app.animation_flg1), Pos_x_anime, Pos_y_anime));
        world.show(frame);
        if (app.sound_flg1 == 1) {
            world.say("MP3go");
            world.sound1();
            app.sound_flg1 = 0;
        }
        if (app.sound_flg2 == 1) {
            world.say("MP3go2");
            world.sound2();
            app.sound_flg2 = 0;
        }
    }
    world.sleep(0.05);
    return PassEnd::Continue;
}

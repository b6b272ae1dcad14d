"""Cases of taps and held presses, and of a wall clock that jumps under the alarm.

Registered into cases.py's table by register(); tests/wine runs the press cases too.
"""

import calendar
import os
import time

import harness as h
from harness import check

# Six one-line cards; nine are as many as the board holds.
CARD_TEXTS = ["一つ目", "二つ目", "三つ目", "四つ目", "五つ目", "六つ目", "七つ目", "八つ目", "九つ目"]


def tap(run, x, y, hold_ms):
    """One press and release at (x, y), held hold_ms; 0 is as quick as X can be."""
    run.move_mouse(x, y)
    if hold_ms:
        run._xdotool("mousedown", "1", "sleep", "%.3f" % (hold_ms / 1000), "mouseup", "1")
    else:
        run._xdotool("mousedown", "1", "mouseup", "1")


def register(cases):
    case, table, reminders = cases.case, cases.table, cases.reminders

    def cards_at_nine(run, count, audio):
        run.write_reminders(reminders(*["9:00,30,,%s" % t for t in CARD_TEXTS[:count]] + ["7:00,0,起床,朝"]))
        run.start("2026-12-18 09:00:30", audio=audio)
        run.find_window()
        run.wait_line("MP3go")
        cases.wait_board(run, cases.cards_stacked(*[[t] for t in CARD_TEXTS[:count]]))
        time.sleep(2)   # the chime (1.2 s) holds the loop: presses meanwhile wait in the queue

    # Each row: where the taps land, and how long each is held (ms).
    TAPS = {
        "stop_button_0ms": ("stop", 0),
        "stop_button_10ms": ("stop", 10),
        "card_0ms": ("card", 0),
        "card_10ms": ("card", 10),
    }

    @table("presses/taps", TAPS)
    def presses_taps(ctx, row):
        where, hold_ms = row
        with ctx.run() as run:
            if where == "stop":
                cards_at_nine(run, 1, "dummy")
                for i in range(10):
                    tap(run, run.px(cases.STOP_BUTTON[0]), run.px(cases.STOP_BUTTON[1]), hold_ms)
                    time.sleep(0.3)
                    seen = run.stdout_lines().count("ボタン押された")
                    check(seen == i + 1, "%d taps on the stop button, %d seen" % (i + 1, seen))
                return
            # Each tap on the top card takes it away; the next one comes after the answer.
            cards_at_nine(run, 9, "dummy")
            for i in range(9):
                tap(run, run.px(300), run.px(cases.FIRST_TEXT_Y + 10), hold_ms)
                seen = h.poll(lambda: run.stdout_lines().count("MP3go2") > i, 3)
                check(seen, "%d taps on the top card, %d seen" % (i + 1, run.stdout_lines().count("MP3go2")))
            cases.wait_board(run, [])
            check(run.stdout_lines().count("MP3go2") == 9, "stdout: %r" % run.stdout_lines())

    # Each row: the audio driver (with a device the confirmation sound holds the loop for
    # 0.9 s, without one it returns at once) and how long the press is held (ms).
    HELD = {
        "300ms_sound_device": ("disk", 300),
        "300ms_no_sound_device": ("no-such-driver", 300),
        "1200ms_sound_device": ("disk", 1200),
    }

    @table("presses/held_on_the_top_card", HELD)
    def presses_held(ctx, row):
        # The cards below move up under the pointer while it is held: one goes, not more.
        audio, hold_ms = row
        with ctx.run() as run:
            cards_at_nine(run, 6, audio)
            tap(run, 300, cases.FIRST_TEXT_Y + 10, hold_ms)
            run.wait_line("MP3go2")
            time.sleep(1.5)
            cases.wait_board(run, cases.cards_stacked(*[[t] for t in CARD_TEXTS[1:6]]))
            check(run.stdout_lines().count("MP3go2") == 1, "stdout: %r" % run.stdout_lines())

    # ---------------------------------------------------------- a clock that jumps

    def jumping_clock(run, start):
        """Starts the faked clock at `start` (UTC, as the run's TZ); returns a function that
        sets it to another time, from which it runs on."""
        path = os.path.join(run.workdir, "faketime")

        def set_clock(when):
            offset = calendar.timegm(time.strptime(when, "%Y-%m-%d %H:%M:%S")) - time.time()
            with open(path + ".new", "w") as f:
                f.write("%+d\n" % round(offset))
            os.replace(path + ".new", path)

        set_clock(start)
        return set_clock, {"FAKETIME": None, "FAKETIME_TIMESTAMP_FILE": path, "FAKETIME_NO_CACHE": "1"}

    def launches(run):
        return run.stdout_lines().count("MP3go2_起床")

    def jump_over_the_minute(run, set_clock):
        run.wait_line("[2 rows x 7 columns]")
        time.sleep(1)
        set_clock("2026-12-18 07:03:00")
        run.wait_line("MP3go2_起床", timeout=5)
        cases.companion(run)

    def step_back_across_the_minute(run, set_clock):
        run.wait_line("MP3go2_起床", timeout=15)
        pid = cases.companion(run)
        time.sleep(2)
        set_clock("2026-12-18 06:59:54")
        time.sleep(10)   # the wake-up minute begins once more
        check(launches(run) == 1, "stdout: %r" % run.stdout_lines())
        check(h.processes_named("dawnbell", os.path.realpath(run.dir)) in ([pid], []), "a second dawnbell runs")

    def jump_past_the_hour(run, set_clock):
        run.wait_line("[2 rows x 7 columns]")
        time.sleep(1)
        set_clock("2026-12-18 08:01:30")
        line = h.poll(lambda: run.stderr_lines(), 5)
        check(line and len(line) == 1 and line[0].startswith("the wake-up time 07:00 passed while the clock jumped "
                                                             "from 06:58 to 08:01"), "stderr: %r" % line)
        time.sleep(1)
        check(launches(run) == 0, "stdout: %r" % run.stdout_lines())

    # Each row: where the clock starts, and what it does then.
    JUMPS = {
        "over_the_wakeup_minute": ("2026-12-18 06:58:35", jump_over_the_minute),
        "back_across_the_wakeup_minute": ("2026-12-18 06:59:55", step_back_across_the_minute),
        "past_the_wakeup_time_by_an_hour": ("2026-12-18 06:58:35", jump_past_the_hour),
    }

    @table("alarm/clock_jumps", JUMPS)
    def alarm_clock_jumps(ctx, row):
        start, story = row
        with ctx.run() as run:
            run.write_reminders(cases.WAKEUP_FILE)
            set_clock, env = jumping_clock(run, start)
            run.start(start, audio="dummy", env_extra=env)
            run.find_window()
            story(run, set_clock)
            check(launches(run) <= 1, "stdout: %r" % run.stdout_lines())
            check(run.proc.poll() is None, "Lunedra ended: %r" % run.stderr_lines())
            # Closed, Lunedra ends and collects its dawnbell: none is left to later cases.
            run.request_close()
            check(run.wait_exit() == 0, "exit status %s" % run.proc.returncode)

    @case("alarm/start_held_past_the_wakeup_minute")
    def alarm_start_held_past_the_wakeup_minute(ctx):
        # Started at 06:59:58 on a display whose window manager does not map the window yet
        # (it is still starting, or the machine is busy): the start waits for its window
        # until 07:02. The wake-up minute began during the start, so the melody starts in
        # the first pass, late, instead of never that day.
        from Xlib import X
        with ctx.run() as run:
            run.write_reminders(cases.WAKEUP_FILE)
            set_clock, env = jumping_clock(run, "2026-12-18 06:59:58")
            x = run.xvfb.x
            x.screen().root.change_attributes(event_mask=X.SubstructureRedirectMask)
            x.sync()
            run.start("2026-12-18 06:59:58", audio="dummy", env_extra=env)

            def map_request():
                while x.pending_events():
                    e = x.next_event()
                    if e.type == X.MapRequest:
                        return e.window
                return None

            window = h.poll(map_request, 15)
            check(window is not None, "Lunedra never asked to map its window; stderr %r" % run.stderr_lines())
            set_clock("2026-12-18 07:02:00")
            time.sleep(1)
            check("MP3go2_起床" not in run.stdout_lines(), "it rang before its window was mapped")
            window.map()
            x.screen().root.change_attributes(event_mask=0)
            x.sync()
            run.wait_line("MP3go2_起床", timeout=15)
            cases.companion(run)
            check(launches(run) == 1 and run.stderr_lines() == [], "stdout %r, stderr %r" % (
                run.stdout_lines(), run.stderr_lines()))

    @case("clock/stepped_back_30s_keeps_drawing")
    def clock_stepped_back(ctx):
        # An NTP step back within the minute: the window shows the new time at once and
        # goes on second by second, instead of standing still for 30 s.
        with ctx.run() as run:
            set_clock, env = jumping_clock(run, "2026-12-18 10:30:40")
            run.start("2026-12-18 10:30:40", audio="dummy", env_extra=env)
            run.find_window()
            run.wait_line("[15 rows x 7 columns]")
            time.sleep(1)
            set_clock("2026-12-18 10:30:10")
            stepped = time.monotonic()
            candidates = ["10:30:%02d" % s for s in range(9, 20)]
            references, shown = {}, []
            while time.monotonic() < stepped + 4:
                clock = cases.panel_matches(run, run.screenshot(), (0, 0), candidates, references)
                if clock and clock not in shown:
                    shown.append(clock)
                time.sleep(0.2)
            check(len(shown) >= 3 and shown == sorted(shown),
                  "the panel after the step showed %r, wanted the time from 10:30:10 on, second by second" % shown)

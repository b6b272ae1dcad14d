#!/usr/bin/python3
"""Lunedra's end-to-end cases: the program started in a demo copy under Xvfb with a
faked clock, watched through its stdout, its window's pixels and its audio capture.

    cases.py --list                          the case names, one a line
    cases.py BIN_DIR DEMO_DIR RENDER_TEXT CASE   runs one case; status 0 when it passes
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

# Run from the source tree: leave no __pycache__ behind in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402
from harness import BACKCOLOR, COLOR1, check  # noqa: E402

HEADER = "時間,お知らせ期間(分),起床・入眠,アクション"

# Where the board and the panel stand in the window (as the user sees them).
BOARD_BOTTOM = 428          # cards live above this row; the stop button starts here
CARD_PROBE_X = 419          # a column inside every card, right of any 14-character line
TEXT_X = 176
FIRST_TEXT_Y = 13
LINE_STEP = 24
GROUP_GAP = 20
STOP_BUTTON = (396, 444)    # the middle of the stop button
SPRITE = (10, 10, 150, 200)

CASES = h.Cases()
case, table = CASES.case, CASES.table


def reminders(*rows):
    return "\n".join((HEADER,) + rows) + "\n"


def card(first_text_y, *lines):
    """A card as the user sees it: where its first line stands and its lines."""
    return (first_text_y, list(lines))


def cards_stacked(*groups):
    """Cards one under the other from the top of the board."""
    out, y = [], FIRST_TEXT_Y
    for lines in groups:
        out.append(card(y, *lines))
        y += LINE_STEP * len(lines) + GROUP_GAP
    return out


def card_rows(run, img):
    """The runs of rows the cards cover, as the probe column shows them.

    At other scales one column will not do: the cards' corners, drawn finer, leave the
    probe column a row later at the top and bottom, and a 14-character line (its font
    size rounded up, 26 px at 1.5) reaches it. A row counts there when a column one
    layout pixel further in or two further out has the card's colour."""
    if run.scale == 1:
        return h.colour_runs(img, CARD_PROBE_X, 0, BOARD_BOTTOM, COLOR1)
    columns = [run.px(CARD_PROBE_X - 1), run.px(CARD_PROBE_X + 2)]
    return h.colour_runs(img, columns, 0, run.px(BOARD_BOTTOM), COLOR1)


def board_problem(run, img, cards):
    """None when the board shows exactly these cards; otherwise what is wrong.

    The probe column gives each card's rows; a reference picture of the same texts on
    the card colour gives the words (away from the rounded corners). All of it where the
    run's scale puts it."""
    px = run.px
    runs = card_rows(run, img)
    wanted = [(px(y - 3), px(y + LINE_STEP * len(lines) + 8) - 1) for y, lines in cards]
    if runs != wanted:
        return "card rows %r, wanted %r" % (runs, wanted)
    if not cards:
        return None
    ops = []
    for y, lines in cards:
        ops.append(("fill", *run.box(169, y - 3, 255, LINE_STEP * len(lines) + 11), COLOR1))
        for i, text in enumerate(lines):
            ops.append(("text", px(17), px(TEXT_X), px(y + LINE_STEP * i), BACKCOLOR, text))
    ref = run.render(img.width, img.height, BACKCOLOR, ops)
    for y, lines in cards:
        left, top, width, height = run.box(174, y - 1, 244, LINE_STEP * len(lines) + 7)
        differing, largest = h.region_difference(img, left, top, ref, left, top, width, height)
        if differing:
            return "the card at y=%d differs from %r in %d pixels (by up to %d)" % (y, lines, differing, largest)
    return None


def wait_board(run, cards, timeout=10):
    found = []

    def ok(img):
        found[:] = [board_problem(run, img, cards)]
        return found[0] is None

    try:
        return run.wait_screen(ok, timeout, "the cards %r" % (cards,))
    except h.CaseFailure as e:
        raise h.CaseFailure("%s: %s" % (e, found[0] if found else "no screenshot"))


def offset_seconds(byte_offset):
    return byte_offset / h.AUDIO_FRAME_BYTES / h.AUDIO_RATE


def sound_runs(run):
    """The stretches of sound in the whole capture, in seconds from its start."""
    frames = h.audio_frames(run.audio_file)
    return [(a / h.AUDIO_RATE, b / h.AUDIO_RATE) for a, b in h.loud_runs(frames)]


def only_line(lines, what):
    check(len(lines) == 1, "%s: wanted one line on stderr, got %r" % (what, lines))
    return lines[0]


# ------------------------------------------------------------------ start and end

@case("quiet_end")
def quiet_end(ctx):
    with ctx.run() as run:
        os.remove(run.path(h.REMINDER_FILE))
        run.watch_maps()
        run.start("2026-12-18 10:00:00", audio="dummy")
        status = run.wait_exit()
        check(status == 0, "exit status %s, wanted 0" % status)
        check(run.stdout_lines() == [], "stdout: %r" % run.stdout_lines())
        check(run.stderr_lines() == [], "stderr: %r" % run.stderr_lines())
        check(not lunedra_windows_mapped(run), "a window was mapped with no reminder file")


def lunedra_windows_mapped(run):
    """The windows mapped since run.watch_maps(); under Wine only those that are Lunedra's,
    since Wine maps windows of its own while a program starts."""
    return run.lunedra_mapped() if hasattr(run, "lunedra_mapped") else run.mapped_windows()


def remove(relative):
    def change(run):
        target = run.path(relative)
        (shutil.rmtree if os.path.isdir(target) else os.remove)(target)
    return change


def empty_folder(relative):
    def change(run):
        shutil.rmtree(run.path(relative))
        os.mkdir(run.path(relative))
    return change


# Each row: what is broken in the copy, and how the one line on stderr begins ({dir}
# is the working directory).
STARTUP_FAILURES = {
    "sound1_missing": (remove("sound1"), 'sound folder "sound1" is missing in {dir}'),
    "sound2_missing": (remove("sound2"), 'sound folder "sound2" is missing in {dir}'),
    "sound1_empty": (empty_folder("sound1"), 'sound folder "sound1" is empty in {dir}'),
    "sprite_missing": (remove("image/anime/anime4_1_3_ni14_z3.png"), "image/anime/anime4_1_3_ni14_z3.png: cannot "),
    "button_missing": (remove("image/button_sound_stop_off2.png"), "image/button_sound_stop_off2.png: cannot "),
    "font_missing": (remove("mplus-1p-light.ttf"), "mplus-1p-light.ttf: cannot "),
}


@table("startup_failure", STARTUP_FAILURES)
def startup_failure(ctx, row):
    change, wanted = row
    with ctx.run() as run:
        change(run)
        run.watch_maps()
        run.start("2026-12-18 10:00:00", audio="dummy")
        status = run.wait_exit()
        check(status == 1, "exit status %s, wanted 1" % status)
        line = only_line(run.stderr_lines(), "start-up failure")
        prefix = wanted.format(dir=os.path.realpath(run.dir))
        check(line.startswith(prefix), "stderr %r does not begin with %r" % (line, prefix))
        check(run.stdout_lines() == [], "stdout: %r" % run.stdout_lines())
        # Watched from before the start to after the end, so even a window shown for an
        # instant would have been seen.
        check(run.mapped_windows() == [], "a window was mapped: %r" % run.mapped_windows())
        check(run.windows_named_now() == [], "a window named %s exists" % h.CAPTION)


SJIS_HEADER = HEADER.encode("shift_jis")

# Each row: the file's bytes, and what the stderr line holds after its "line 3: ".
MALFORMED_FILES = {
    "time_with_seconds": (reminders("6:30,10,起床,顔を洗う", "7:30:00,10,,朝ごはん").encode("shift_jis"),
                          '時間 "7:30:00"'),
    # ① exists only in Microsoft's code page 932, as bytes 87 40.
    "windows_only_character": (SJIS_HEADER + b"\n" + "6:30,10,起床,顔を洗う\n".encode("shift_jis")
                               + b"8:00,10,," + b"\x87\x40" + "ゴミ出し\n".encode("shift_jis"),
                               "87 40"),
    "period_not_a_number": (reminders("6:30,10,起床,顔を洗う", "9:00,abc,,散歩").encode("shift_jis"),
                            'お知らせ期間(分) "abc"'),
}


@table("malformed_file", MALFORMED_FILES)
def malformed_file(ctx, row):
    data, detail = row
    with ctx.run() as run:
        run.write_reminders(raw=data)
        run.watch_maps()
        run.start("2026-12-18 10:00:00", audio="dummy")
        status = run.wait_exit()
        check(status == 1, "exit status %s, wanted 1" % status)
        # The refusal comes before the window: no empty window stands behind the message.
        check(not lunedra_windows_mapped(run), "a window was mapped for a refused file")
        line = only_line(run.stderr_lines(), "malformed file")
        prefix = h.REMINDER_FILE + " line 3: "
        check(line.startswith(prefix) and detail in line, "stderr %r: wanted %r ... %r" % (line, prefix, detail))
        check(run.stdout_lines() == [], "nothing is printed before the file is read: %r" % run.stdout_lines())


DEMO_TABLE_HEAD = "\t時間\t区分1\t区分2\t区分3\t区分4\tお知らせ期間(分)\tアクション"
# A few rows of the demo file's table: the long morning message cut into three lines,
# the quoted message with its comma kept whole, and the last row.
DEMO_TABLE_ROWS = {
    1: "1\t420\t1\t3\t0\t1\t30\tおはようございます。カーテン",
    2: "2\t420\t1\t0\t0\t1\t30\tを開けて、朝の光をたっぷり浴",
    5: "5\t720\t3\t1\t0\t1\t1440\t水を一杯, 深呼吸を一回",
    14: "14\t1380\t9\t0\t0\t1\t30\tみなさい。",
}


@table("normal_start", {"close_request": "close", "sigterm": "sigterm"})
def normal_start(ctx, how):
    with ctx.run() as run:
        run.start("2026-12-18 10:30:00", audio="dummy")
        run.find_window()
        check(run.window_name() == h.CAPTION, "caption %r" % run.window_name())
        check(run.window_size() == (434, 614), "window size %r" % (run.window_size(),))
        end = run.wait_line("[15 rows x 7 columns]")
        lines = run.stdout_lines()
        check(lines[0] == "起床時間： 420 睡眠時間： 1380", "first line %r" % lines[0])
        check(lines[1] == DEMO_TABLE_HEAD, "table head %r" % lines[1])
        rows = lines[2:end]
        check([r.split("\t")[0] for r in rows] == [str(i) for i in range(15)], "table rows %r" % rows)
        for i, wanted in DEMO_TABLE_ROWS.items():
            check(rows[i] == wanted, "row %d is %r, wanted %r" % (i, rows[i], wanted))
        if how == "close":
            run.request_close()
        else:
            run.terminate()
        status = run.wait_exit()
        check(status == 0, "exit status %s, wanted 0" % status)
        after = run.stdout_lines()[end + 1:]
        check(after.count("終了") == 1 and after[-1] == "終了", "lines after the table: %r" % after)


@case("reminder_file_is_a_folder")
def reminder_file_is_a_folder(ctx):
    with ctx.run() as run:
        os.remove(run.path(h.REMINDER_FILE))
        os.mkdir(run.path(h.REMINDER_FILE))
        run.start("2026-12-18 10:00:00", audio="dummy")
        status = run.wait_exit()
        check(status == 1, "exit status %s, wanted 1" % status)
        check(run.stderr_lines() == [h.REMINDER_FILE + ": cannot be read: Is a directory"],
              "stderr: %r" % run.stderr_lines())
        check(run.stdout_lines() == [], "stdout: %r" % run.stdout_lines())


def fifo(run):
    os.remove(run.path(h.REMINDER_FILE))
    os.mkfifo(run.path(h.REMINDER_FILE))


def link_to(target_of):
    def change(run):
        target = target_of(run)
        os.remove(run.path(h.REMINDER_FILE))
        os.symlink(target, run.path(h.REMINDER_FILE))
    return change


def make_fifo_beside(run):
    path = os.path.join(run.workdir, "pipe")
    os.mkfifo(path)
    return path


def oversized(run):
    # A real file just past the limit: a valid header, then an ignored column's padding.
    with open(run.path(h.REMINDER_FILE), "wb") as f:
        f.write(("メモ," + HEADER + "\n").encode("shift_jis"))
        f.truncate(64 * 1024 * 1024 + 1)


# Each row: what stands behind the reminder file's name, and the one line on stderr.
# None of them may block or grow memory: each is refused at once, before a frame.
UNREADABLE_REMINDER_FILES = {
    "fifo": (fifo, "not a regular file but a FIFO"),
    "link_to_fifo": (link_to(make_fifo_beside), "not a regular file but a FIFO"),
    "link_to_dev_zero": (link_to(lambda run: "/dev/zero"), "not a regular file but a character device"),
    "above_64_mib": (oversized, "larger than 64 MiB"),
}


@table("reminder_file_unreadable", UNREADABLE_REMINDER_FILES)
def reminder_file_unreadable(ctx, row):
    change, reason = row
    with ctx.run() as run:
        change(run)
        run.start("2026-12-18 10:00:00", audio="dummy")
        status = run.wait_exit(timeout=10)
        check(status == 1, "exit status %s, wanted 1" % status)
        check(run.stderr_lines() == [h.REMINDER_FILE + ": cannot be read: " + reason], "stderr: %r" % run.stderr_lines())
        check(run.stdout_lines() == [], "stdout: %r" % run.stdout_lines())


@case("message_too_long_for_the_board")
def message_too_long_for_the_board(ctx):
    # 17 lines of 14 characters and one more: left off the board, so the user is told
    # at start instead of waiting for a card that never comes. Standing in the table
    # between two reminders that are due with it, it hides neither.
    with ctx.run() as run:
        run.write_reminders(reminders("7:00,0,起床,朝", "9:00,30,,お茶を淹れる", "9:05,40,," + "長" * (14 * 16 + 1),
                                      "9:06,30,,水を飲む"))
        run.start("2026-12-18 09:06:10", audio="dummy")
        run.find_window()
        run.wait_line("[20 rows x 7 columns]")
        wait_board(run, cards_stacked(["お茶を淹れる"], ["水を飲む"]))
        check(run.stderr_lines() == [h.REMINDER_FILE + " line 4: the message takes 17 lines, but the board shows 16 "
                                     "at most: it is left off the board"], "stderr: %r" % run.stderr_lines())


@case("card_back_after_a_suspend")
def card_back_after_a_suspend(ctx):
    # A card acknowledged in the morning; then the clock jumps to the next morning, past
    # the card's start second, as after a suspend: the card is back, with its chime.
    with ctx.run() as run:
        clock = os.path.join(run.workdir, "faketime.rc")
        with open(clock, "w") as f:
            f.write("@2026-12-18 07:05:00\n")
        run.write_reminders(reminders("4:00,0,起床,朝", "7:00,120,,お茶を淹れる"))
        run.start("2026-12-18 07:05:00", audio="dummy",
                  env_extra={"FAKETIME": None, "FAKETIME_TIMESTAMP_FILE": clock, "FAKETIME_NO_CACHE": "1"})
        run.find_window()
        first = run.wait_line("MP3go")
        wait_board(run, [card(FIRST_TEXT_Y, "お茶を淹れる")])
        run.click(300, FIRST_TEXT_Y + 5)
        run.wait_line("MP3go2", after=first + 1)
        wait_board(run, [])
        with open(clock, "w") as f:
            f.write("@2026-12-19 07:30:00\n")
        run.wait_line("MP3go", after=first + 1)
        wait_board(run, [card(FIRST_TEXT_Y, "お茶を淹れる")])


@case("no_audio_output")
def no_audio_output(ctx):
    # No sound device: one warning at start, then a clock and board that stay silent.
    with ctx.run() as run:
        run.write_reminders(reminders("9:00,10,,お茶を淹れる", "7:00,0,起床,朝"))
        run.start("2026-12-18 08:59:58", audio="no-such-driver")
        run.find_window()
        run.wait_line("MP3go", timeout=20)
        wait_board(run, [card(FIRST_TEXT_Y, "お茶を淹れる")])
        errors = run.stderr_lines()
        check(len(errors) == 1 and errors[0].startswith("no audio output ("), "stderr: %r" % errors)
        run.request_close()
        status = run.wait_exit()
        check(status == 0 and run.stdout_lines()[-1] == "終了", "status %s, stdout %r" % (status, run.stdout_lines()))


@case("audio_output_arrives_and_leaves")
def audio_output_arrives_and_leaves(ctx):
    # A sound server that starts after Lunedra (audio that arrives after login) is found
    # by the next chime; one that goes away makes the next sound warn once and return.
    with ctx.run() as run:
        pulse = h.PulseServer(run.workdir)
        try:
            run.write_reminders(reminders("9:00,10,,お茶を淹れる", "7:00,0,起床,朝"))
            run.start("2026-12-18 08:59:53", audio="pulseaudio", env_extra={"PULSE_SERVER": pulse.server})
            run.find_window()
            run.wait_line("[2 rows x 7 columns]")
            errors = run.stderr_lines()
            check(len(errors) == 1 and errors[0].startswith("no audio output ("), "stderr at start: %r" % errors)
            pulse.start()
            run.wait_line("MP3go", timeout=20)
            check(h.poll(lambda: pulse.heard() > 2000, 5), "the chime never reached the sound server")
            wait_board(run, [card(FIRST_TEXT_Y, "お茶を淹れる")])
            # The loop stands while the chime plays: once the clock moves, it has ended
            # (a server that leaves during a play is a case of its own).
            before = cases_hostile.panel_pixels(run.screenshot())
            check(h.poll(lambda: cases_hostile.panel_pixels(run.screenshot()) != before, 5), "the clock stood still")
            pulse.stop()
            run.hold_click_until(300, 25, "MP3go2")
            lost = h.poll(lambda: run.stderr_lines()[1:], 5)
            check(lost and len(lost) == 1 and lost[0].startswith("no audio output (")
                  and lost[0].endswith("sound2/confirm.mp3 was not played"), "stderr after the server left: %r" % lost)
            run.request_close()
            status = run.wait_exit()
            check(status == 0 and run.stdout_lines()[-1] == "終了", "status %s, stdout %r" % (status, run.stdout_lines()))
        finally:
            pulse.stop()


def chime_as(make):
    def change(run):
        os.remove(run.path("sound1/chime.mp3"))
        make(run.path("sound1/chime.mp3"))
    return change


# The chime's clip replaced after start-up by something that is no file: the chime is
# skipped in one line at once and the window goes on.
CHIME_NOT_A_FILE = {
    "fifo": os.mkfifo,
    "folder": os.mkdir,
    "link_to_device": lambda p: os.symlink("/dev/zero", p),
}


@table("chime_not_a_regular_file", CHIME_NOT_A_FILE)
def chime_not_a_regular_file(ctx, make):
    with ctx.run() as run:
        run.write_reminders(reminders("9:00,10,,お茶を淹れる", "7:00,0,起床,朝"))
        run.start("2026-12-18 08:59:56", audio="dummy")
        run.find_window()
        run.wait_line("[2 rows x 7 columns]")
        chime_as(make)(run)
        run.wait_line("MP3go", timeout=20)
        wanted = "sound1/chime.mp3: cannot be played: not a regular file"
        check(h.poll(lambda: run.stderr_lines() == [wanted], 3), "stderr: %r" % run.stderr_lines())
        wait_board(run, [card(FIRST_TEXT_Y, "お茶を淹れる")])
        run.request_close()
        check(run.wait_exit(5) == 0 and run.stdout_lines()[-1] == "終了", "stdout %r" % run.stdout_lines())


# ------------------------------------------------------------------ the board

@case("reminder_chime")
def reminder_chime(ctx):
    with ctx.run() as run:
        run.write_reminders(reminders("9:00,10,,お茶を淹れる", "7:00,0,起床,朝"))
        run.start("2026-12-18 08:59:56")
        run.find_window()
        run.wait_line("[2 rows x 7 columns]")
        at = run.wait_line("MP3go", timeout=20)
        seen = time.monotonic()
        wait_board(run, [card(FIRST_TEXT_Y, "お茶を淹れる")])
        # Nothing was played before the reminder opened: the device was not even open.
        # Then the chime (1.2 s) in a play of its own, and the device closed again.
        plays = run.wait_plays(1)
        time.sleep(0.5)
        check(len([p for p in run.capture.plays if p.sounds()]) == 1, "plays with sound: %d" % len(run.capture.plays))
        early = [len(p.data) for p in run.capture.plays if p.opened_at < seen - 0.3]
        check(all(n < h.seconds_to_bytes(0.2) for n in early), "bytes played before the reminder: %r" % early)
        play = plays[0]
        sounds = play.sounds()
        check(len(sounds) == 1, "sounds in the chime's play (s): %r" % sounds)
        start, end = sounds[0]
        check(abs(play.opened_at + start - seen) < 0.3 and 0.8 < end - start < 1.5,
              "the chime at %.2f-%.2f s of a play that opened %.2f s after MP3go was seen"
              % (start, end, play.opened_at - seen))
        check(play.closed_at - play.opened_at < end + 0.6, "the device stayed open %.2f s for a chime of %.2f s"
              % (play.closed_at - play.opened_at, end))
        check(run.stdout_lines()[at:].count("MP3go") == 1, "stdout: %r" % run.stdout_lines())


CLICK_FIRST = "朝の薬を飲む"
CLICK_SECOND = ["洗濯物を干してから、ベランダ", "の鉢に水をやる"]


@case("click_acknowledges")
def click_acknowledges(ctx):
    with ctx.run() as run:
        run.write_reminders(reminders("9:00,30,,朝の薬を飲む", "9:00,30,,洗濯物を干してから、ベランダの鉢に水をやる",
                                      "7:00,0,起床,朝"))
        run.start("2026-12-18 09:00:30")
        run.find_window()
        run.wait_line("MP3go")
        wait_board(run, cards_stacked([CLICK_FIRST], CLICK_SECOND))
        # Any x will do: a click counts by its height. Held until the program answers,
        # because the chime still blocks the loop.
        ack = run.hold_click_until(run.px(300), run.px(25), "MP3go2")
        seen = time.monotonic()
        # The second card takes the first's place; it is not acknowledged by the same press.
        wait_board(run, cards_stacked(CLICK_SECOND))
        plays = run.wait_plays(2)
        time.sleep(0.5)
        check(board_problem(run, run.screenshot(), cards_stacked(CLICK_SECOND)) is None,
              "the second card did not stay")
        check(run.stdout_lines()[ack:].count("MP3go2") == 1, "stdout: %r" % run.stdout_lines())
        # The chime, then one short sound: the confirmation (0.6 s), not the chime again.
        check(len([p for p in run.capture.plays if p.sounds()]) == 2, "plays: %d" % len(run.capture.plays))
        sounds = plays[1].sounds()
        check(len(sounds) == 1, "sounds in the second play (s): %r" % sounds)
        start, end = sounds[0]
        check(abs(plays[1].opened_at + start - seen) < 0.3 and 0.3 < end - start < 0.9,
              "the sound after the click at %.2f-%.2f s of a play that opened %.2f s after MP3go2 was seen"
              % (start, end, plays[1].opened_at - seen))


def kana_message(tag):
    kana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろ"
    message = tag + kana[:44]
    return message, [message[i:i + 14] for i in range(0, len(message), 14)]


@case("overflow_hides_earliest")
def overflow_hides_earliest(ctx):
    spring, spring_lines = kana_message("春")
    summer, summer_lines = kana_message("夏")
    autumn, autumn_lines = kana_message("秋")
    winter, winter_lines = kana_message("冬")
    with ctx.run() as run:
        # Not in time order in the file: the earliest time is what goes, not the first row.
        run.write_reminders(reminders("8:10,120,," + summer, "8:00,120,," + spring,
                                      "8:30,120,," + winter, "8:20,120,," + autumn, "7:00,0,起床,朝"))
        run.start("2026-12-18 08:40:00")
        run.find_window()
        run.wait_line("MP3go")
        check(len(spring_lines) == 4, "four lines each")
        wait_board(run, cards_stacked(summer_lines, autumn_lines, winter_lines))


@case("window_across_midnight")
def window_across_midnight(ctx):
    with ctx.run() as run:
        # At 00:05: one window runs on past midnight, one closed at this very minute,
        # one opens at it and one opens later.
        run.write_reminders(reminders("23:50,30,,夜更かし注意", "23:35,30,,もう寝る時間", "0:05,10,,今から",
                                      "0:10,30,,まだ早い", "7:00,0,起床,朝"))
        run.start("2026-12-19 00:05:00")
        run.find_window()
        run.wait_line("MP3go")
        # In table order, which sorts by the time of day.
        wait_board(run, cards_stacked(["今から"], ["夜更かし注意"]))


# A message typed with line breaks in its cell (Excel's Alt+Enter writes LF inside the
# quotes; other programs CR LF): after 3, 14 and 15 characters. Each piece is its own
# line, cut at 14 like a whole message, and no break is drawn as a character.
IN_CELL_PIECES = ("お茶の", "きょうのよていはこちらですよね", "あいうえおかきくけこさしすせ", "ゴミ")
IN_CELL_MESSAGE = "%s\n%s\r\n%s\n%s" % IN_CELL_PIECES


@case("in_cell_line_breaks")
def in_cell_line_breaks(ctx):
    with ctx.run() as run:
        run.write_reminders(reminders("7:00,0,起床,朝", '9:00,30,,"%s"' % IN_CELL_MESSAGE, "9:00,30,,次の予定"))
        run.start("2026-12-18 09:00:10", audio="dummy")
        run.find_window()
        wanted = ["お茶の", "きょうのよていはこちらですよ", "ね", "あいうえおかきくけこさしすせ", "ゴミ"]
        check([len(line) for line in wanted] == [3, 14, 1, 14, 2], "the pieces as the test means them")
        wait_board(run, cards_stacked(wanted, ["次の予定"]))
        # The printed table shows the same lines, one row each.
        end = run.wait_line("[7 rows x 7 columns]")
        rows = [line.split("\t")[-1] for line in run.stdout_lines()[2:end]]
        check(rows == ["朝"] + wanted + ["次の予定"], "the table's messages: %r" % rows)


SYMBOLS_CARD = "【重要】※薬→水♪ｱｲｳｴｵ"   # 14 characters: one line
MPLUS_ORIGINAL = "/usr/share/fonts/opentype/mplus/Mplus1-Light.otf"


@case("symbols_and_half_width_katakana")
def symbols_and_half_width_katakana(ctx):
    # Characters that M+ 1 alone has no glyph for: every one is drawn, none as a box.
    with ctx.run() as run:
        run.write_reminders(reminders("7:00,0,起床,朝", "9:00,30,," + SYMBOLS_CARD))
        run.start("2026-12-18 09:00:10", audio="dummy")
        run.find_window()
        img = wait_board(run, [card(FIRST_TEXT_Y, SYMBOLS_CARD)])
        # Each character on its own, against the font's empty box (.notdef, here for a
        # private-use character no font has): no character may look like it.
        box = run.render(40, 40, COLOR1, [("text", 17, 0, 0, BACKCOLOR, "\ue000")])
        for ch in SYMBOLS_CARD:
            glyph = run.render(40, 40, COLOR1, [("text", 17, 0, 0, BACKCOLOR, ch)])
            check(h.region_difference(glyph, 0, 0, box, 0, 0, 40, 40)[0] > 0, "%s is drawn as a box" % ch)
        # And the card is not what the font without the merged glyphs would show.
        boxes = run.render(img.width, img.height, COLOR1, [("text", 17, TEXT_X, FIRST_TEXT_Y, BACKCOLOR, SYMBOLS_CARD)],
                           font=MPLUS_ORIGINAL)
        differing, _ = h.region_difference(img, 174, FIRST_TEXT_Y - 1, boxes, 174, FIRST_TEXT_Y - 1, 244, 24)
        check(differing > 100, "the card looks like boxes: %d pixels differ" % differing)


# ------------------------------------------------------------------ the clock panel

# Each row: the frozen time, then date, weekday, marker and time as the panel shows them.
CLOCK_TIMES = {
    "morning": ("2026-12-21 09:07:03", "2026 12/21", "月曜日", "AM", "09:07:03"),
    "afternoon": ("2026-12-20 13:05:09", "2026 12/20", "日曜日", "PM", "01:05:09"),
    "midnight_hour": ("2027-01-06 00:30:00", "2027 01/06", "水曜日", "AM", "00:30:00"),
    "noon_hour": ("2026-12-19 12:00:00", "2026 12/19", "土曜日", "PM", "12:00:00"),
}


@table("clock_texts", CLOCK_TIMES)
def clock_texts(ctx, row):
    fake, date, weekday, marker, clock = row
    with ctx.run() as run:
        run.write_reminders(reminders("7:00,0,起床,おはよう", "23:00,0,入眠,おやすみ"))
        run.start(fake, frozen=True, audio="dummy")
        run.find_window()
        run.wait_line("[2 rows x 7 columns]")
        px = run.px
        ref = run.render(px(434), px(614), BACKCOLOR, [
            ("text", px(30), px(44), px(482), COLOR1, date),
            ("text", px(30), px(309), px(482), COLOR1, weekday),
            ("text", px(30), px(44), px(547), COLOR1, marker),
            ("text", px(70), px(94), px(507), COLOR1, clock),
        ])
        # Inside the panel's outline, clear of its rounded corners.
        x, y, w, hgt = run.box(16, 476, 402, 124)
        diff = []

        def same(img):
            diff[:] = [h.region_difference(img, x, y, ref, x, y, w, hgt)]
            return diff[0][0] == 0

        try:
            run.wait_screen(same, 10, "the panel for %s" % fake)
        except h.CaseFailure as e:
            raise h.CaseFailure("%s: %d pixels differ (by up to %d) from %r" % (e, diff[0][0], diff[0][1], row))


# ------------------------------------------------------------------ the character

AWAKE_FIRST = ["anime3_2_4.png", "anime3_2_4_sunti.png", "anime3_2_4_se.png", "anime3_2_4_te.png",
               "anime3_2_4_me_Ruete.png"]
ASLEEP_FIRST = ["anime4_1_3_ni1.png"]

# Wake-up 7:00 and bedtime 23:00, both minutes counting as awake.
SPRITE_TIMES = {
    "daytime": ("2026-12-18 12:00:00", AWAKE_FIRST),
    "bedtime_minute": ("2026-12-18 23:00:30", AWAKE_FIRST),
    "after_bedtime": ("2026-12-18 23:01:00", ASLEEP_FIRST),
    "before_wakeup": ("2026-12-18 06:59:30", ASLEEP_FIRST),
}


@table("first_sprite", SPRITE_TIMES)
def first_sprite(ctx, row):
    fake, allowed = row
    with ctx.run() as run:
        x, y, w, hgt = run.box(*SPRITE)
        run.write_reminders(reminders("7:00,0,起床,おはよう", "23:00,0,入眠,おやすみ"))
        anime = run.art("anime")
        refs = {name: h.composite_on(os.path.join(anime, name), BACKCOLOR, w, hgt) for name in sorted(os.listdir(anime))}
        # The wall clock stands still, so the character stays awake or asleep. Its
        # animation ticks on the steady clock, so a screenshot taken more than a second
        # after the first frame (a slow machine, a large window) shows a later sprite.
        run.start(fake, frozen=True, audio="dummy")
        run.find_window()
        run.wait_line("[2 rows x 7 columns]")
        scores = {}

        def drawn(img):
            scores.clear()
            for name, ref in refs.items():
                scores[name] = h.region_difference(img, x, y, ref, 0, 0, w, hgt)
            best = min(scores, key=lambda n: scores[n])
            # ImageMagick and SDL round alpha blending a little differently.
            return best if scores[best][1] <= 3 else None

        found = []
        try:
            run.wait_screen(lambda img: found.append(drawn(img)) or found[-1], 10, "a sprite at (10,10)")
        except h.CaseFailure as e:
            best = sorted(scores.items(), key=lambda kv: kv[1])[:3]
            raise h.CaseFailure("%s; closest: %r" % (e, best))
        # Awake sprites are drawn as anime3_…, sleeping ones as anime4_…, and a tick
        # never leaves the family while the wall clock stands still.
        family = allowed[0].split("_")[0] + "_"
        check(found[-1] in allowed or found[-1].startswith(family),
              "the first sprite at %s is %s, wanted one of %r or a later %s… sprite" % (fake, found[-1], allowed, family))


# ------------------------------------------------------------------ the wake-up alarm

def companion(run, timeout=10):
    cwd = os.path.realpath(run.dir)
    pids = h.poll(lambda: h.processes_named("dawnbell", cwd), timeout)
    check(pids and len(pids) == 1, "dawnbell processes from the demo copy: %r (%s); Lunedra %d; stdout %r" % (
        pids, h.describe_processes(pids or []), run.proc.pid, run.stdout_lines()))
    return pids[0]


def gone(pid, timeout=10):
    check(h.poll(lambda: h.process_state(pid) in (None, "Z"), timeout) is not None, "dawnbell %d still runs" % pid)


# The harness's own count: a program named dawnbell that forks, as dawnbell's SDL does to
# start a D-Bus helper, is one start while its fork lives; a second start is two. Under
# alarm/, so that no Lunedra of another case ends these meanwhile.
@case("alarm/a_fork_of_dawnbell_is_no_second_start")
def alarm_a_fork_of_dawnbell_is_no_second_start(ctx):
    folder = tempfile.mkdtemp(prefix="lunedra-e2e-fork-")
    procs = []
    try:
        program = os.path.join(folder, "dawnbell")
        shutil.copy(sys.executable, program)   # an executable of that name that can fork
        forking = "import os, time\nos.fork()\ntime.sleep(60)\n"
        cwd = os.path.realpath(folder)
        for starts in (1, 2):
            procs.append(subprocess.Popen([program, "-c", forking], cwd=folder))
            every = h.poll(lambda: len(h.processes_named("dawnbell", cwd, forks=True)) == 2 * starts, 10)
            check(every, "with their forks: %r" % h.processes_named("dawnbell", cwd, forks=True))
            got = h.processes_named("dawnbell", cwd)
            check(got == sorted(p.pid for p in procs), "%d started, counted %r (%s)" % (
                starts, got, h.describe_processes(h.processes_named("dawnbell", cwd, forks=True))))
    finally:
        for pid in h.processes_named("dawnbell", os.path.realpath(folder), forks=True):
            h._kill(pid)
        for p in procs:
            p.wait(5)
        shutil.rmtree(folder, ignore_errors=True)


WAKEUP_FILE = reminders("7:00,30,起床,おはよう", "23:00,30,入眠,おやすみ")


def ringing(run):
    """Starts Lunedra just before its wake-up minute; returns the index of "MP3go2_起床"
    and the pid of the dawnbell it started."""
    run.write_reminders(WAKEUP_FILE)
    run.start("2026-12-18 06:59:55", audio="dummy")
    run.find_window()
    alarm = run.wait_line("MP3go2_起床", timeout=20)
    return alarm, companion(run)


@case("alarm/stop_button")
def alarm_stop_button(ctx):
    with ctx.run() as run:
        alarm, pid = ringing(run)
        killed = run.hold_click_until(run.px(STOP_BUTTON[0]), run.px(STOP_BUTTON[1]), "killed: %d" % pid, after=alarm)
        lines = run.stdout_lines()
        check(lines[killed - 1] == str(pid), "the line before %r is %r" % (lines[killed], lines[killed - 1]))
        check("ボタン押された" in lines[alarm:killed - 1], "no button line before the kill: %r" % lines[alarm:])
        gone(pid)
        time.sleep(0.5)
        check(run.proc.poll() is None, "Lunedra ended with the alarm")
        check(sum(l.startswith("killed: ") for l in run.stdout_lines()) == 1,
              "one kill for a held press: %r" % run.stdout_lines())


@case("alarm/close_while_ringing")
def alarm_close_while_ringing(ctx):
    with ctx.run() as run:
        alarm, pid = ringing(run)
        run.request_close()
        status = run.wait_exit()
        check(status == 0, "exit status %s, wanted 0" % status)
        lines = run.stdout_lines()[alarm:]
        check(lines[-3:] == ["終了", str(pid), "killed: %d" % pid], "the last lines: %r" % lines)
        gone(pid)


# Each row: the start, how long to watch, and whether the alarm rings meanwhile.
MIDNIGHT_WAKEUP = {
    # The first pass already lies in the wake-up minute, so it is not a new minute.
    "start_inside_minute": ("2026-12-18 00:00:48", 14, False),
    "start_before_minute": ("2026-12-17 23:59:56", 14, True),
}


@table("alarm/midnight_wakeup", MIDNIGHT_WAKEUP)
def alarm_midnight_wakeup(ctx, row):
    fake, watch, rings = row
    with ctx.run() as run:
        run.write_reminders(reminders("0:00,30,起床,おはよう", "8:00,30,入眠,おやすみ"))
        run.start(fake, audio="dummy")
        run.find_window()
        run.wait_line("[2 rows x 7 columns]")
        if rings:
            run.wait_line("MP3go2_起床", timeout=watch)
            companion(run)
            return
        cwd = os.path.realpath(run.dir)
        deadline = run.started_at + watch
        while time.monotonic() < deadline:
            check("MP3go2_起床" not in run.stdout_lines(), "the alarm rang: %r" % run.stdout_lines())
            check(h.processes_named("dawnbell", cwd) == [], "dawnbell started")
            check(run.proc.poll() is None, "Lunedra ended: %r" % run.stderr_lines())
            time.sleep(0.2)


# What a dawnbell started by Lunedra says through its exit status, in one line of
# Lunedra's: each row changes the demo copy and gives the audio driver.
def text_clip(run):
    os.remove(run.path("dawnbell/wakeup.mp3"))
    with open(run.path("dawnbell/wakeup.mp3"), "w") as f:
        f.write("no sound here\n")


SILENT_ALARM = {
    "no_audio_output": (None, "no-such-driver", "dawnbell: no audio output, the wake-up melody did not play"),
    "clip_refused": (text_clip, "dummy", "dawnbell: its clip cannot be played, the wake-up melody did not play"),
}


@table("alarm/silent_alarm_is_reported", SILENT_ALARM)
def alarm_silent_alarm_is_reported(ctx, row):
    change, driver, line = row
    with ctx.run() as run:
        if change:
            change(run)
        run.write_reminders(WAKEUP_FILE)
        run.start("2026-12-18 06:59:55", audio=driver)
        run.find_window()
        run.wait_line("MP3go2_起床", timeout=20)
        said = h.poll(lambda: line in run.stderr_lines(), 10)
        check(said, "no line %r on stderr: %r" % (line, run.stderr_lines()))
        time.sleep(0.5)
        check(run.stderr_lines().count(line) == 1, "stderr: %r" % run.stderr_lines())
        check(run.proc.poll() is None, "Lunedra ended: %r" % run.stderr_lines())


# Lunedra ends without closing its window: dawnbell ends with it and its sound stops.
def kill_lunedra(run):
    run.proc.kill()


def kill_x_server(run):
    # A lost display (a logout): Xlib ends Lunedra with status 1.
    run.xvfb.proc.kill()


LUNEDRA_ENDS = {"sigkill": kill_lunedra, "x_server_killed": kill_x_server}


@table("alarm/dawnbell_ends_with_lunedra", LUNEDRA_ENDS)
def alarm_dawnbell_ends_with_lunedra(ctx, end):
    with ctx.run() as run:
        alarm, pid = ringing(run)
        end(run)
        run.wait_exit()
        gone(pid, timeout=5)


def start_dawnbell(ctx, run, driver, parent_script=None):
    """dawnbell started by hand in the demo copy, with its capture going to the run's FIFO;
    through `sh -c parent_script` ($DAWNBELL is the program) if given."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": run.workdir, "LANG": "C.UTF-8",
           "SDL_AUDIODRIVER": driver}
    if driver == "disk":
        fifo = os.path.join(run.workdir, "audio.fifo")
        run.capture = h.AudioCapture(fifo, run.audio_file)
        env["SDL_DISKAUDIOFILE"] = fifo
    program = os.path.join(ctx.bin_dir, "dawnbell")
    argv = [program] if parent_script is None else ["/bin/sh", "-c", parent_script]
    env["DAWNBELL"] = program
    err = open(run.stderr_path, "wb")
    run.outputs.append(err)
    return subprocess.Popen(argv, cwd=run.dir, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=err)


def sox_wav(path):
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", "-t", "wav", path, "synth", "1", "sine", "440"],
                   check=True, timeout=30)


# Each row puts something in place of the wake-up clip: a file that is no MP3 is refused
# when it is played (status 1); a folder or a FIFO is no clip at all (status 3).
REFUSED = (1, "dawnbell/wakeup.mp3: cannot be played: ")
NO_CLIP = (3, 'sound folder "dawnbell" holds no visible file in ')
UNPLAYABLE_CLIPS = {
    "text_file": (lambda p: open(p, "w").write("no sound here\n"), REFUSED),
    "empty_file": (lambda p: open(p, "wb").close(), REFUSED),
    "wav": (sox_wav, REFUSED),
    "folder": (os.mkdir, NO_CLIP),
    "fifo": (os.mkfifo, NO_CLIP),
}


@table("alarm/dawnbell_unplayable_clip", UNPLAYABLE_CLIPS)
def alarm_dawnbell_unplayable_clip(ctx, row):
    make, (wanted, line) = row
    with ctx.run() as run:
        clip = run.path("dawnbell/wakeup.mp3")
        os.remove(clip)
        make(clip)
        proc = start_dawnbell(ctx, run, "dummy")
        try:
            status = proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            raise h.CaseFailure("dawnbell still runs 5 s later")
        lines = run.stderr_lines()
        check(status == wanted, "exit status %s, wanted %s; stderr %r" % (status, wanted, lines))
        check(len(lines) == 1 and lines[0].startswith(line), "stderr: %r" % lines)


@table("alarm/dawnbell_ends_on_signal", {"sigterm": signal.SIGTERM, "sigint": signal.SIGINT})
def alarm_dawnbell_ends_on_signal(ctx, sig):
    with ctx.run() as run:
        proc = start_dawnbell(ctx, run, "disk")
        try:
            check(h.poll(lambda: run.capture.plays and len(run.capture.plays[0].data) > h.seconds_to_bytes(1), 10),
                  "dawnbell never played: status %s, stderr %r, %d plays"
                  % (proc.poll(), run.stderr_lines(), len(run.capture.plays)))
            proc.send_signal(sig)
            status = proc.wait(5)
        finally:
            if proc.poll() is None:
                proc.kill()
        check(status == -sig, "exit status %s, wanted %d" % (status, -sig))
        check(h.poll(lambda: run.capture.plays[0].closed_at is not None, 2), "the sound went on")


# Started by hand from a shell: dawnbell plays to its end while the shell stays, and ends
# with the shell when the shell is killed.
@case("alarm/dawnbell_started_by_hand")
def alarm_dawnbell_started_by_hand(ctx):
    with ctx.run() as run:
        shutil.copy(run.path("sound2/confirm.mp3"), run.path("dawnbell/wakeup.mp3"))   # 0.6 s
        shell = start_dawnbell(ctx, run, "dummy", '"$DAWNBELL"; echo $? > status; sleep 30')
        try:
            ended = h.poll(lambda: os.path.exists(run.path("status")) and open(run.path("status")).read().strip(), 10)
            check(ended == "0", "dawnbell under a shell that stays: %r, stderr %r" % (ended, run.stderr_lines()))
        finally:
            shell.kill()
            shell.wait()

        shell = start_dawnbell(ctx, run, "dummy", '"$DAWNBELL" & echo $! > pid; wait')
        try:
            pid = h.poll(lambda: os.path.exists(run.path("pid")) and open(run.path("pid")).read().strip(), 10)
            check(pid, "no dawnbell started")
            pid = int(pid)
            time.sleep(0.5)
            check(h.process_state(pid) not in (None, "Z"), "dawnbell ended before its shell")
            shell.kill()
            shell.wait()
            gone(pid, timeout=5)
        finally:
            if shell.poll() is None:
                shell.kill()


# ------------------------------------------------------------------ a good desktop citizen

DEMO_START = "2026-12-18 10:30:00"
PANEL_BOX = (16, 476, 402, 124)     # inside the panel's outline, clear of its corners


def panel_reference(run, clock):
    """The panel of 18 December 2026 with the time text `clock`, as SDL_ttf draws it."""
    return run.render(434, 614, BACKCOLOR, [
        ("text", 30, 44, 482, COLOR1, "2026 12/18"),
        ("text", 30, 309, 482, COLOR1, "金曜日"),
        ("text", 30, 44, 547, COLOR1, "AM"),
        ("text", 70, 94, 507, COLOR1, clock),
    ])


def clock_candidates(run, taken_at, start=DEMO_START):
    """The times a running clock started at `start` can show in a screenshot taken at
    `taken_at` (monotonic), a little slack either way for the start-up."""
    hh, mm, ss = (int(v) for v in start.split()[1].split(":"))
    elapsed = int(taken_at - run.started_at)
    out = []
    for s in range(max(0, elapsed - 2), elapsed + 2):
        t = hh * 3600 + mm * 60 + ss + s
        out.append("%02d:%02d:%02d" % (t // 3600 % 12, t // 60 % 60, t % 60))
    return out


def panel_matches(run, img, origin, candidates, references):
    """The candidate time whose reference panel the screenshot shows at `origin`, or None."""
    x, y, w, hgt = PANEL_BOX
    ox, oy = origin
    for clock in candidates:
        if clock not in references:
            references[clock] = panel_reference(run, clock)
        if h.region_difference(img, ox + x, oy + y, references[clock], x, y, w, hgt)[0] == 0:
            return clock
    return None


def wait_running_panel(run, origin=(0, 0), grab=None, timeout=10):
    """Waits for a screenshot whose panel shows the running clock exactly; returns the time."""
    grab = grab or run.screenshot
    references, found = {}, []

    def good():
        taken = time.monotonic()
        img = grab()
        found[:] = [panel_matches(run, img, origin, clock_candidates(run, taken), references), img]
        return found[0]

    if h.poll(good, timeout, interval=0.2) is None:
        if found:
            found[1].save(os.path.join(run.workdir, "last-panel.ppm"))
        raise h.CaseFailure("the panel never showed the running clock exactly within %ss" % timeout)
    return found[0]


@case("desktop/screensaver_and_compositor")
def desktop_screensaver_and_compositor(ctx):
    from Xlib import X
    from Xlib.ext import screensaver
    with ctx.run() as run:
        x = run.xvfb.x
        # `xset s 2 0`: blank after two idle seconds.
        x.set_screen_saver(2, 0, X.DefaultBlanking, X.DefaultExposures)
        x.sync()
        run.start(DEMO_START, audio="dummy")
        win = run.find_window()
        run.wait_line("[15 rows x 7 columns]")
        root = x.screen().root
        on = h.poll(lambda: root.screensaver_query_info().state == screensaver.StateOn, 10, interval=0.2)
        check(on, "the screen saver never came on while Lunedra ran (state %d)" % root.screensaver_query_info().state)
        check(run.proc.poll() is None, "Lunedra ended: %r" % run.stderr_lines())
        bypass = x.intern_atom("_NET_WM_BYPASS_COMPOSITOR")
        prop = x.create_resource_object("window", win).get_full_property(bypass, X.AnyPropertyType)
        check(prop is None, "the window has _NET_WM_BYPASS_COMPOSITOR = %r" % (prop and list(prop.value),))


def xdg_runtime_dir(run):
    path = os.path.join(run.workdir, "xdg-runtime")
    os.makedirs(path, mode=0o700, exist_ok=True)
    return path


# Each row: what else is wrong in the copy (nothing is looked at before the display).
NO_DISPLAY = {
    "demo": None,
    "no_reminder_file": remove(h.REMINDER_FILE),
    "no_sound_folder": remove("sound1"),
}


@table("no_display", NO_DISPLAY)
def no_display(ctx, change):
    with ctx.run() as run:
        if change:
            change(run)
        run.start(DEMO_START, audio="disk",
                  env_extra={"DISPLAY": None, "WAYLAND_DISPLAY": None, "XDG_RUNTIME_DIR": xdg_runtime_dir(run)})
        status = run.wait_exit()
        check(status == 1, "exit status %s, wanted 1" % status)
        line = only_line(run.stderr_lines(), "no display")
        check(line.startswith("no display: "), "stderr %r" % line)
        check(run.stdout_lines() == [], "stdout: %r" % run.stdout_lines())
        check(run.audio_size() == 0, "audio was opened")


@case("no_display/offscreen_asked_for")
def no_display_offscreen_asked_for(ctx):
    # A caller who asks for the offscreen driver gets it.
    with ctx.run() as run:
        run.start(DEMO_START, audio="dummy", env_extra={"DISPLAY": None, "WAYLAND_DISPLAY": None,
                                                       "XDG_RUNTIME_DIR": xdg_runtime_dir(run),
                                                       "SDL_VIDEODRIVER": "offscreen"})
        run.wait_line("[15 rows x 7 columns]")
        time.sleep(0.5)
        run.terminate()
        check(run.wait_exit() == 0, "exit status %s" % run.proc.returncode)
        check(run.stdout_lines()[-1] == "終了", "stdout: %r" % run.stdout_lines())


@case("streams/closed")
def streams_closed(ctx):
    # A launcher that closes standard output and error.
    with ctx.run() as run:
        # Without the faked clock: libfaketime opens files of its own first, which would
        # fill the gap that the launcher left.
        run.start(DEMO_START, audio="dummy", shell='exec "$0" >&- 2>&-', env_extra={"LD_PRELOAD": None})
        run.find_window()
        run.wait_screen(lambda img: img.pixel(100, 471) == COLOR1 and img.pixel(CARD_PROBE_X, 20) == COLOR1, 10,
                        "the first frame")
        run.terminate()
        status = run.wait_exit(10)
        check(status == 0, "exit status %s, wanted 0" % status)


@case("streams/pipe_closed_by_reader")
def streams_pipe_closed_by_reader(ctx):
    with ctx.run() as run:
        head = os.path.join(run.workdir, "head.txt")
        status_file = os.path.join(run.workdir, "status.txt")
        run.start(DEMO_START, audio="dummy",
                  shell='"$0" | head -n 2 > %s; echo "${PIPESTATUS[0]}" > %s' % (head, status_file))
        run.find_window()
        check(h.poll(lambda: h.processes_named("head", os.path.realpath(run.dir)) == [] and os.path.getsize(head) > 0,
                     10), "head did not end")
        with open(head, encoding="utf-8") as f:
            check(f.read().splitlines() == ["起床時間： 420 睡眠時間： 1380", DEMO_TABLE_HEAD], "head read other lines")
        # Nobody reads any more; the clock goes on and the table's rest and "終了" go nowhere.
        time.sleep(1.5)
        pids = h.processes_named("lunedra", os.path.realpath(run.dir))
        check(len(pids) == 1, "Lunedra is gone after its reader: %r" % pids)
        wait_running_panel(run)
        os.kill(pids[0], h.signal.SIGTERM)
        run.wait_exit(10)
        with open(status_file) as f:
            status = f.read().strip()
        check(status == "0", "Lunedra's exit status %s, wanted 0" % status)


def frame_problem(img, ref, origin=(0, 0)):
    """Where the frame at `origin` differs from the reference screenshot, the sprite and
    the panel (which move on their own) left aside; None when it does not."""
    ox, oy = origin
    sx, sy, sw, sh = SPRITE
    for x, y, w, hgt in [(sx + sw, 0, 434 - sx - sw, 470), (0, sy + sh, sx + sw, 470 - sy - sh), (0, 0, 434, sy)]:
        differing, largest = h.region_difference(img, ox + x, oy + y, ref, x, y, w, hgt)
        if differing:
            return "%d pixels differ in (%d,%d %dx%d)" % (differing, x, y, w, hgt)
    return None


@case("window/resized_by_others")
def window_resized_by_others(ctx):
    with ctx.run(screen="800x800x24") as run:
        run.start(DEMO_START, audio="dummy")
        win = run.find_window()
        run.wait_line("MP3go")
        before = run.wait_screen(lambda img: board_problem(run, img, DEMO_CARDS) is None, 10, "the demo's cards")
        run._xdotool("windowsize", str(win), "600", "700")
        # Asked back to its own size, it shows its running frame again.
        check(h.poll(lambda: run.window_size() == (434, 614), 5), "the window stays %r" % (run.window_size(),))
        wait_running_panel(run)
        problem = frame_problem(run.screenshot(), before)
        check(problem is None, "after a resize and back: %s" % problem)
        # Resized once more to the same size, as a window manager that insists: the frame
        # runs on in the top-left corner, the rest is background.
        run._xdotool("windowsize", str(win), "600", "700")
        check(h.poll(lambda: run.window_size() == (600, 700), 5), "the window is %r" % (run.window_size(),))
        time.sleep(0.5)
        check(run.window_size() == (600, 700), "the window was resized back: %r" % (run.window_size(),))
        wait_running_panel(run)
        img = run.screenshot("large")
        problem = frame_problem(img, before)
        check(problem is None, "in a larger window: %s" % problem)
        beyond = [(x, y) for y in range(0, 700, 7) for x in range(0, 600, 7)
                  if (x >= 434 or y >= 614) and img.pixel(x, y) != BACKCOLOR]
        check(not beyond, "%d probes beyond the frame are not background, e.g. %r" % (len(beyond), beyond[:3]))


# The cards of the demo file at 10:30.
DEMO_CARDS = cards_stacked(["今日もゆっくりいきましょう。"], ["水を一杯, 深呼吸を一回"])


def truncate_font(path):
    os.truncate(path, 0)


def overwrite_font(path):
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        f.write(bytes((i * 151 + 7) % 256 for i in range(size)))


@table("font_changes_under_lunedra", {"truncated": truncate_font, "overwritten": overwrite_font})
def font_changes_under_lunedra(ctx, change):
    with ctx.run() as run:
        font = run.path("mplus-1p-light.ttf")
        kept = os.path.join(run.workdir, "font-copy.ttf")
        shutil.copyfile(font, kept)
        run.start(DEMO_START, audio="dummy")
        run.find_window()
        run.wait_line("[15 rows x 7 columns]")
        run.wait_screen(lambda img: img.pixel(CARD_PROBE_X, 20) == COLOR1, 10, "the first card")
        change(font)
        # Every second brings digits the clock has not drawn yet.
        time.sleep(3)
        check(run.proc.poll() is None, "Lunedra ended (status %s) when its font changed" % run.proc.returncode)
        shots = []
        for _ in range(4):
            shots.append((time.monotonic(), run.screenshot()))
            time.sleep(0.5)
        # The references are drawn from the font as it was.
        shutil.copyfile(kept, font)
        references = {}
        matched = [panel_matches(run, img, (0, 0), clock_candidates(run, taken), references) for taken, img in shots]
        check(all(matched), "the panel after the change does not show the running clock: %r" % matched)
        check(len(set(matched)) > 1, "the clock stood still: %r" % matched)
        problem = board_problem(run, shots[-1][1], DEMO_CARDS)
        check(problem is None, "the board after the change: %s" % problem)


def png_claiming(width, height):
    """A PNG file whose header claims the size; the picture data is a few bytes only."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))


@table("huge_image", {"icon": "image/icon/眠.png", "sprite": "image/anime/anime3_2_4.png"})
def huge_image(ctx, relative):
    with ctx.run() as run:
        with open(run.path(relative), "wb") as f:
            f.write(png_claiming(16000, 16000))
        run.watch_maps()
        run.start(DEMO_START, audio="dummy")
        status = run.wait_exit()
        check(status == 1, "exit status %s, wanted 1" % status)
        line = only_line(run.stderr_lines(), "huge image")
        check(line.startswith(relative + ": cannot load: ") and "16000" in line, "stderr %r" % line)
        check(run.mapped_windows() == [], "a window was mapped")


def covered_by_another_window(run):
    from Xlib import X
    x = run.xvfb.x
    screen = x.screen()
    cover = screen.root.create_window(0, 0, 434, 614, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                                      background_pixel=screen.white_pixel, override_redirect=True)
    cover.map()
    x.sync()
    time.sleep(0.3)
    cover.unmap()
    x.sync()
    cover.destroy()
    x.sync()


def unmapped_and_mapped(run):
    run._xdotool("windowunmap", str(run.window))
    time.sleep(0.3)
    run._xdotool("windowmap", str(run.window))


@table("window/shows_whole_frame_again", {"uncovered": covered_by_another_window, "mapped_again": unmapped_and_mapped})
def window_shows_whole_frame_again(ctx, hide):
    # Xvfb keeps no copy of a covered or unmapped window: what the window shows afterwards
    # is only what Lunedra sends it again.
    with ctx.run() as run:
        run.start(DEMO_START, audio="dummy")
        run.find_window()
        run.wait_line("MP3go")
        before = run.wait_screen(lambda img: board_problem(run, img, DEMO_CARDS) is None, 10, "the demo's cards")
        time.sleep(1.8)   # the chime stands the loop
        for _ in range(3):
            hide(run)
            # The frames that follow change only the clock and the sprite, yet the board
            # and everything else come back at the next render pass.
            time.sleep(0.25)
            img = run.screenshot("shown-again")
            problem = frame_problem(img, before)
            check(problem is None, "shown again: %s" % problem)
        wait_running_panel(run)


# ------------------------------------------------------------------ Wayland

class Weston:
    """weston with its x11 backend, in a window on the run's own X server."""

    def __init__(self, run):
        self.runtime = xdg_runtime_dir(run)
        self.socket = "wayland-lunedra"
        env = dict(os.environ, DISPLAY=run.xvfb.name, XDG_RUNTIME_DIR=self.runtime, HOME=run.workdir)
        self.log = open(os.path.join(run.workdir, "weston.log"), "wb")
        self.proc = h.subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=640", "--height=720",
             "--socket=" + self.socket, "--no-config", "--idle-time=0"],
            env=env, stdin=h.subprocess.DEVNULL, stdout=self.log, stderr=h.subprocess.STDOUT, start_new_session=True)
        path = os.path.join(self.runtime, self.socket)
        if not h.poll(lambda: os.path.exists(path) or self.proc.poll() is not None, 20) or self.proc.poll() is not None:
            self.stop()
            raise h.CaseFailure("weston did not start (see %s)" % self.log.name)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except h.subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self.log.close()


def root_screenshot(run):
    out = h.subprocess.run([h.IMPORT, "-window", "root", "-depth", "8", "ppm:-"], env=run._xenv(),
                           capture_output=True, timeout=30)
    check(out.returncode == 0, "import failed: %r" % out.stderr)
    return h.parse_ppm(out.stdout)


def frame_origin(img):
    """The top-left corner of Lunedra's frame in a screenshot: its first row is all
    background colour, 434 pixels of it."""
    for y in range(img.height):
        row = img.data[y * img.width * 3:(y + 1) * img.width * 3]
        at = row.find(bytes(BACKCOLOR) * 434)
        while at >= 0 and at % 3:
            at = row.find(bytes(BACKCOLOR) * 434, at + 1)
        if at >= 0:
            return at // 3, y
    return None


@case("wayland/weston")
def wayland_weston(ctx):
    with ctx.run(screen="640x720x24") as run:
        weston = Weston(run)
        try:
            run.start(DEMO_START, audio="dummy",
                      env_extra={"SDL_VIDEODRIVER": "wayland", "WAYLAND_DISPLAY": weston.socket,
                                 "XDG_RUNTIME_DIR": weston.runtime, "DISPLAY": None})
            end = run.wait_line("[15 rows x 7 columns]")
            check(run.stdout_lines()[1] == DEMO_TABLE_HEAD, "stdout: %r" % run.stdout_lines()[:3])
            origin = h.poll(lambda: frame_origin(root_screenshot(run)), 10, interval=0.2)
            check(origin, "no frame on weston's screen")
            wait_running_panel(run, origin, grab=lambda: root_screenshot(run))
            check(run.proc.poll() is None, "Lunedra ended: %r" % run.stderr_lines())
            run.terminate()
            status = run.wait_exit(10)
            check(status == 0, "exit status %s, wanted 0; stderr %r" % (status, run.stderr_lines()))
            check(run.stdout_lines()[end + 1:][-1:] == ["終了"], "stdout after the table: %r" % run.stdout_lines()[end + 1:])
        finally:
            weston.stop()


# Options, one Lunedra per folder and desktop notices live in a file of their own.
import instance_cases  # noqa: E402
instance_cases.register(sys.modules[__name__])

# Hostile pictures, sound servers, displays and memory.
import cases_hostile  # noqa: E402
cases_hostile.register(sys.modules[__name__])

# Taps, held presses and a clock that jumps live in a file of their own.
import press_and_clock_cases  # noqa: E402
press_and_clock_cases.register(sys.modules[__name__])

# Close requests, by the window manager and by SIGTERM, while the pointer moves too.
import close_cases  # noqa: E402
close_cases.register(sys.modules[__name__])


# ------------------------------------------------------------------ running

class Context:
    def __init__(self, bin_dir, demo_dir, helper, scale=1):
        self.bin_dir, self.demo_dir, self.helper = bin_dir, demo_dir, helper
        self.scale = scale

    def run(self, **kw):
        kw.setdefault("scale", self.scale)
        return h.Run(self.bin_dir, self.demo_dir, self.helper, **kw)

    def at_scale(self, scale):
        return Context(self.bin_dir, self.demo_dir, self.helper, scale)


# ------------------------------------------------------------------ at other scales

def box_filtered(img, n):
    """The picture n times smaller, each pixel the rounded mean of an n x n block."""
    w, hgt = img.width // n, img.height // n
    out = bytearray(w * hgt * 3)
    for y in range(hgt):
        rows = [img.data[((y * n + dy) * img.width) * 3:((y * n + dy) * img.width + w * n) * 3] for dy in range(n)]
        for x in range(w):
            for c in range(3):
                total = sum(row[(x * n + dx) * 3 + c] for row in rows for dx in range(n))
                out[(y * w + x) * 3 + c] = (total + n * n // 2) // (n * n)
    return h.Image(w, hgt, bytes(out))


def scaled_frame_difference(small, big_down):
    """Per channel: the mean absolute difference, and the share of pixels that differ by
    more than 24 in that channel."""
    means, shares = [], []
    count = small.width * small.height
    for c in range(3):
        a, b = small.data[c::3], big_down.data[c::3]
        diffs = [abs(p - q) for p, q in zip(a, b)]
        means.append(sum(diffs) / count)
        shares.append(sum(d > 24 for d in diffs) / count)
    return means, shares


def set_x_resources(run, text):
    """The resource database on the root window, as xrdb or a desktop's settings daemon puts it."""
    from Xlib import Xatom
    x = run.xvfb.x
    x.screen().root.change_property(x.intern_atom("RESOURCE_MANAGER"), Xatom.STRING, 8, text.encode())
    x.sync()


# What the desktop says, and the window Lunedra opens for it (and a warning, if any).
DESKTOP_SCALES = {
    "xft_dpi_192": ({}, "Xft.dpi:\t192\nXft.antialias:\t1\n", (868, 1228), None),
    "xft_dpi_120": ({}, "Xft.dpi:\t120\n", (543, 768), None),
    "gdk_scale_over_xft_dpi": ({"GDK_SCALE": "2"}, "Xft.dpi:\t96\n", (868, 1228), None),
    "lunedra_scale_over_both": ({"LUNEDRA_SCALE": "1.5", "GDK_SCALE": "2"}, "Xft.dpi:\t192\n", (651, 921), None),
    "lunedra_scale_refused": ({"LUNEDRA_SCALE": "1.3"}, "Xft.dpi:\t144\n", (651, 921),
                              "LUNEDRA_SCALE=1.3 is not a scale Lunedra draws at (1, 1.25, 1.5, 1.75, 2, 2.5, 3); "
                              "it is ignored"),
    "nothing_said": ({}, None, (434, 614), None),
}


@table("scale/from_desktop", DESKTOP_SCALES)
def scale_from_desktop(ctx, row):
    env, resources, size, warning = row
    with ctx.run(screen="1000x1300x24") as run:
        if resources is not None:
            set_x_resources(run, resources)
        run.start(DEMO_START, audio="dummy", env_extra=env)
        run.find_window()
        run.wait_line("MP3go")
        check(h.poll(lambda: run.window_size() == size, 5), "the window is %r, wanted %r" % (run.window_size(), size))
        run.scale = round(size[0] / 434 * 4) / 4   # the board's cards where that scale puts them
        wait_board(run, DEMO_CARDS)
        wanted = [warning] if warning else []
        check(run.stderr_lines() == wanted, "stderr %r, wanted %r" % (run.stderr_lines(), wanted))


def region_of(img, x, y, w, hgt):
    return h.Image(w, hgt, b"".join(img.data[((y + r) * img.width + x) * 3:((y + r) * img.width + x + w) * 3]
                                    for r in range(hgt)))


# The parts of the 1x frame compared, with the tolerance of each (per channel: the mean
# absolute difference, and the share of pixels off by more than 24). The art is
# rasterised from its SVG at each size, which differs only in its anti-aliased edges;
# texts differ more, because glyphs hinted for 34 px are not the 17 px glyphs made
# sharper. Measured on this frame: the art 0.23 and 0.03 %, the cards 1.0 and 1.3 %, the
# panel 1.6 and 2.7 % (on the demo's 10:30 frame up to 3.0 and 4.2 %); a part one pixel
# of the layout out of place gives 3.9 to 9.5 and 4 to 11 %.
SCALE_REGIONS = {
    "sprite": ((10, 10, 150, 170), 1.0, 0.01),
    "stop button": ((366, 426, 60, 37), 1.0, 0.01),
    "cards": ((169, 8, 256, 100), 3.5, 0.05),
    "panel": ((10, 470, 414, 136), 3.5, 0.05),
}


@case("scale/twice_the_size_box_filtered_is_the_1x_frame")
def scale_box_filtered(ctx):
    # One still minute with two cards, the panel, the button and the character, drawn at
    # 1 and at 2: box-filtered down by 2, the 2x frame is the 1x frame within the
    # tolerances above.
    frames = {}
    for scale in (1, 2):
        with ctx.at_scale(scale).run() as run:
            # After bedtime: the one sprite that can come first (first_sprite), the
            # same in both frames.
            run.write_reminders(reminders("7:00,0,起床,おはよう", "23:00,0,入眠,おやすみ", "23:30,30,,朝の薬を飲む",
                                          "23:30,30,,洗濯物を干してから、ベランダの鉢に水をやる"))
            run.start("2026-12-18 23:30:10", frozen=True, audio="dummy")
            run.find_window()
            check(run.window_size() == (run.px(434), run.px(614)), "the window at %g is %r" % (scale, run.window_size()))
            wait_board(run, cards_stacked([CLICK_FIRST], CLICK_SECOND))
            time.sleep(0.5)
            frames[scale] = run.screenshot("frame-%g" % scale)
    down = box_filtered(frames[2], 2)
    problems = []
    for name, ((x, y, w, hgt), most_mean, most_share) in SCALE_REGIONS.items():
        means, shares = scaled_frame_difference(region_of(frames[1], x, y, w, hgt), region_of(down, x, y, w, hgt))
        print("%s: mean difference per channel %s, share off by more than 24 %s"
              % (name, ["%.2f" % m for m in means], ["%.2f%%" % (100 * f) for f in shares]))
        if max(means) >= most_mean or max(shares) >= most_share:
            problems.append("%s: means %r, shares %r" % (name, means, shares))
    check(not problems, "the 2x frame box-filtered down differs from the 1x one: %s" % "; ".join(problems))
    # And it is a finer drawing, not the 1x frame enlarged: an enlarged frame would have
    # every 2 x 2 block of one colour.
    big = frames[2]
    uneven = sum(1 for y in range(0, big.height, 2) for x in range(0, big.width, 2)
                 if len({big.pixel(x, y), big.pixel(x + 1, y), big.pixel(x, y + 1), big.pixel(x + 1, y + 1)}) > 1)
    check(uneven > 2000, "only %d blocks of 2 x 2 hold more than one colour: the 1x frame enlarged?" % uneven)


# The checks of where the cards, the clock texts and the character stand and of what a
# click on a card or the stop button does, run again with Lunedra drawing at these
# scales: each check expects every position and size scaled as the program scales them.
SCALES = {"at_2x": 2, "at_1.5x": 1.5}
AT_SCALES = (["click_acknowledges", "overflow_hides_earliest", "alarm/stop_button", "presses/taps/stop_button_0ms",
              "presses/taps/card_0ms"]
             + ["clock_texts/" + row for row in CLOCK_TIMES] + ["first_sprite/" + row for row in SPRITE_TIMES])
for name in AT_SCALES:
    for suffix, scale in SCALES.items():
        CASES["%s/%s" % (name, suffix)] = (lambda ctx, fn=CASES[name], scale=scale: fn(ctx.at_scale(scale)))


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    if len(argv) != 5 or argv[4] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    bin_dir, demo_dir, helper, name = argv[1:]
    if not os.environ.get("LUNEDRA_VERSION"):
        print("LUNEDRA_VERSION is not set (CTest sets it from the build)", file=sys.stderr)
        return 2
    try:
        CASES[name](Context(os.path.abspath(bin_dir), os.path.abspath(demo_dir), os.path.abspath(helper)))
    except Exception:
        traceback.print_exc()
        print("FAIL", name)
        return 1
    print("PASS", name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

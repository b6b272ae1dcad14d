"""The Windows side of tests/e2e/instance_cases.py: options, one Lunedra per folder and
warnings in a message box, for lunedra.exe and dawnbell.exe under Wine. Registered into
wine_cases.py's table by register()."""

import os
import re
import shlex
import subprocess
import time

import harness as h
import instance_cases as ic
from harness import check


def start_with(run, wine, program, args, streams=True, env_extra=None, fake_time="2026-12-18 07:00:00"):
    """Starts program.exe with arguments in the run's folder as WineRun.start starts
    lunedra.exe: with standard handles (files), or without, as Explorer starts it."""
    env = {"WINEPREFIX": run.prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "NO_FAKE_STAT": "1"}
    env.update(env_extra or {})
    quoted = " ".join(shlex.quote(a) for a in args)
    if streams:
        command = "exec %s %s.exe %s" % (wine, program, quoted)
    else:
        command = "exec %s start /wait /unix %s %s" % (wine, shlex.quote(os.path.join(run.dir, program + ".exe")), quoted)
    return h.Run.start(run, fake_time, True, "dummy", env_extra=env, shell=command)


def boxes(run, title):
    out = subprocess.run(["xdotool", "search", "--name", "^%s$" % title], env=run._xenv(),
                         capture_output=True, text=True, timeout=10)
    return out.stdout.split()


def register(w):
    """Adds these cases to the table of wine_cases.py (the module w)."""
    register_single_instance(w)
    register_notices(w)

    @w.table("options/console", {name: ic.OPTIONS[name] for name in (
        "lunedra_help", "lunedra_version", "dawnbell_version", "lunedra_unknown", "dawnbell_unknown")})
    def options_console(ctx, row):
        program, args, status, out, err = row
        with ctx.run() as run:
            run.write_reminders(ic.WAKEUP_FILE)
            start_with(run, w.WINE, program, args)
            got = run.wait_exit(30)
            check(got == status, "%s %r: status %s, wanted %s; stderr %r" % (program, args, got, status,
                                                                              run.stderr_lines()))
            lines = run.stdout_lines()
            if out[-1:] == [""]:
                check(lines[:len(out)] == out, "stdout begins %r, wanted %r" % (lines[:3], out))
            else:
                check(lines == out, "stdout %r, wanted %r" % (lines, out))
            check(run.stderr_lines() == err, "stderr %r, wanted %r" % (run.stderr_lines(), err))
            check(run.windows_named_now() == [], "a window named %s exists" % h.CAPTION)

    # Started as Explorer starts a program, with no console to print on: the text is
    # shown in a message box, and the program ends once it is closed.
    @w.table("options/from_explorer", {
        "lunedra_help": ("lunedra", ["--help"], 0, ic.usage("lunedra")),
        "dawnbell_unknown": ("dawnbell", ["--ring"], 2, "dawnbell: unexpected argument: --ring"),
    })
    def options_from_explorer(ctx, row):
        program, args, status, wanted = row
        with ctx.run() as run:
            run.write_reminders(ic.WAKEUP_FILE)
            start_with(run, w.WINE, program, args, streams=False, env_extra={"WINEDEBUG": "trace+win"})
            found = h.poll(lambda: boxes(run, "Lunedra"), 30, interval=0.1)
            check(found, "no box named Lunedra; %s" % (
                "still runs" if run.proc.poll() is None else "ended with %s" % run.proc.returncode))
            time.sleep(0.3)
            check(run.proc.poll() is None, "ended with the box still open")
            # Wine's trace of window texts shows what the box says (a long text cut short,
            # so by its beginning).
            def said():
                return any(':trace:win:set_window_text L"' + wanted in l for l in h.Run._lines(run.stderr_path))
            check(h.poll(said, 10), "the box does not say %r: %r" % (
                wanted, [t for t in w.window_texts(h.Run._lines(run.stderr_path)) if len(t) > 20]))
            check(run.windows_named_now() == [], "a window named %s exists" % h.CAPTION)
            run._xdotool("windowactivate", "--sync", found[0])
            run._xdotool("key", "Return")
            check(run.wait_exit(20) == status, "exit status %s, wanted %s" % (run.proc.returncode, status))


def windows_folder(path):
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def register_single_instance(w):
    @w.case("single_instance/same_folder")
    def same_folder(ctx):
        # A second lunedra.exe in the folder brings the first one's window to the front
        # and ends with one line; a killed one leaves the folder free for the next.
        with ctx.run() as run:
            run.start("2026-12-18 10:30:00", audio="dummy")
            window = run.find_window()
            run.wait_line("[15 rows x 7 columns]", timeout=30)
            covering = ic.cover(run)
            check(ic.stacked_above(run, covering, window), "the other window is not above Lunedra's")
            with ic.Beside(run) as second:
                start_with(second, w.WINE, "lunedra", [], fake_time="2026-12-18 10:30:05")
                status = second.wait_exit(30)
                check(status == 0, "the second start: status %s, stderr %r" % (status, second.stderr_lines()))
                wanted = ["Lunedra is already running in %s" % windows_folder(run.dir)]
                check(second.stdout_lines() == wanted, "the second start printed %r" % second.stdout_lines())
            # Wine 8 does not tell the window manager which window it made the foreground
            # one, so what shows is the raise above the other window.
            check(h.poll(lambda: ic.stacked_above(run, window, covering), 10), "the first window was not raised")
            check(run.windows_named_now() == [str(window)], "windows: %r" % run.windows_named_now())
            check(run.proc.poll() is None, "the first Lunedra ended")

            run.proc.kill()
            run.proc.wait(10)
            with ic.Beside(run, tag="third") as third:
                start_with(third, w.WINE, "lunedra", [], fake_time="2026-12-18 10:30:10")
                third.find_window(30)
                third.wait_line("[15 rows x 7 columns]", timeout=30)
                check(third.proc.poll() is None, "the start after the kill ended: %r" % third.stderr_lines())


def register_notices(w):
    @w.case("notices/message_box")
    def message_box(ctx):
        # No audio output, and standard error is a file nobody reads: the warning is
        # shown in a box of its own, and the clock goes on while the box is open. Its
        # window is drawn and its close box ends it.
        with ctx.run() as run:
            run.start("2026-12-18 10:30:00", audio="no-such-driver", env_extra={"WINEDEBUG": "trace+win"})
            run.find_window(30)
            found = h.poll(lambda: boxes(run, "Lunedra"), 30, interval=0.1)
            check(found, "no box named Lunedra; stderr ends %r" % run.stderr_lines()[-3:])
            wanted = 'set_window_text L"no audio output ('
            check(h.poll(lambda: any(wanted in l for l in h.Run._lines(run.stderr_path)), 10),
                  "the box does not tell of the missing output")
            # In the corner of the screen, where it leaves the board and the stop button
            # to be seen and pressed.
            # (Looked at until it has its place: the box exists a moment before it is laid out.)
            def top():
                geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]], env=run._xenv(),
                                          capture_output=True, text=True, timeout=10).stdout
                return int(re.search(r"^Y=(-?\d+)$", geometry, re.M).group(1))
            check(h.poll(lambda: top() >= 461, 10), "the box stands over the board or the stop button: y %d" % top())
            run.wait_line("[15 rows x 7 columns]", timeout=30)
            run.screenshot()   # drawn, with the box open
            check(boxes(run, "Lunedra"), "the box went away by itself")
            run.request_close()
            check(run.wait_exit(20) == 0, "exit status %s, wanted 0" % run.proc.returncode)
            check(run.stdout_lines()[-1:] == ["終了"], "stdout ends %r" % run.stdout_lines()[-3:])

"""Cases of the event pump: a close request, by the window manager or by SIGTERM, ends
Lunedra at once, also while the pointer moves over its window; and what Lunedra changes
in its environment for SDL's start stays its own. Registered into cases.py's table by
register().

Each close case prints how long Lunedra took from the request to its end.
"""

import contextlib
import os
import select
import subprocess
import threading
import time

import harness as h
import instance_cases
from harness import check

# No reminder in its window: no chime holds the loop while the close comes.
QUIET_REMINDERS = ("7:00,30,起床,おはよう", "23:00,30,入眠,おやすみ")


def close_by_window_manager(run):
    """_NET_CLOSE_WINDOW to the root window, as a pager or `wmctrl -c` asks for it: the
    window manager then sends the window WM_DELETE_WINDOW."""
    from Xlib import X
    from Xlib.protocol import event as xevent
    x = run.xvfb.x
    window = x.create_resource_object("window", run.window)
    message = xevent.ClientMessage(window=window, client_type=x.intern_atom("_NET_CLOSE_WINDOW"),
                                   data=(32, [X.CurrentTime, 2, 0, 0, 0]))   # 2: from a pager
    x.screen().root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    x.flush()


class PointerInMotion:
    """xdotool moving the pointer to and fro across the window, one move after another,
    until the block ends."""

    def __init__(self, run):
        self.run, self.moves = run, 0
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._move, daemon=True)

    def _move(self):
        points = [(60, 300), (380, 320), (200, 120), (300, 560)]
        while not self.stopping.is_set():
            x, y = points[self.moves % len(points)]
            subprocess.run(["xdotool", "mousemove", "--window", str(self.run.window), str(x), str(y)],
                           env=self.run._xenv(), timeout=10, capture_output=True)   # the last may find no window
            self.moves += 1

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join(15)
        return False


def wait_end(proc, since, timeout):
    """Seconds from `since` (time.monotonic) until the process ends, to the millisecond:
    its pidfd becomes readable then. None if it still runs after the timeout."""
    fd = os.pidfd_open(proc.pid)
    try:
        ready, _, _ = select.select([fd], [], [], timeout)
    finally:
        os.close(fd)
    return time.monotonic() - since if ready else None


def register(cases):
    case, table = cases.case, cases.table

    # Each row: how the close comes, and whether the pointer moves over the window meanwhile.
    CLOSES = {name + suffix: (how, moving)
              for name, how in (("window_manager", "the window manager"), ("sigterm", "SIGTERM"))
              for suffix, moving in (("", False), ("_while_the_pointer_moves", True))}

    @table("close", CLOSES)
    def close(ctx, row):
        how, moving = row
        with ctx.run(screen="640x800x24") as run:   # room for openbox's frame
            wm = instance_cases.window_manager(run)
            try:
                run.write_reminders(cases.reminders(*QUIET_REMINDERS))
                run.start(cases.DEMO_START, audio="dummy")
                run.find_window()
                cases.wait_running_panel(run)
                before = run.stdout_lines()
                pointer = PointerInMotion(run) if moving else None
                with pointer or contextlib.nullcontext():
                    time.sleep(1)   # a second of passes: quiet ones, or ones with motion to read
                    t0 = time.monotonic()
                    if how == "SIGTERM":
                        run.terminate()
                    else:
                        close_by_window_manager(run)
                    took = wait_end(run.proc, t0, 20)
                check(took is not None, "Lunedra still runs 20 s after the close by %s; stdout since: %r"
                      % (how, run.stdout_lines()[len(before):]))
                print("closed by %s%s: ended %.0f ms after the request" % (
                    how, " while the pointer moved (%d moves)" % pointer.moves if pointer else "", took * 1000))
                status = run.wait_exit(5)
                check(status == 0, "exit status %s, wanted 0; stderr %r" % (status, run.stderr_lines()))
                after = run.stdout_lines()[len(before):]
                check(after == ["終了"], "lines after the close: %r" % after)
            finally:
                wm.kill()
                wm.wait(5)

    @case("alarm/dawnbell_gets_the_environment_unchanged")
    def dawnbell_environment(ctx):
        # Lunedra starts SDL without an input method by changing two variables for
        # SDL_Init alone: the dawnbell it starts later sees them as the user set them.
        with ctx.run() as run:
            run.write_reminders(cases.WAKEUP_FILE)
            run.start("2026-12-18 06:59:55", audio="dummy",
                      env_extra={"XMODIFIERS": "@im=kinput2", "XCOMPOSEFILE": None})
            run.find_window()
            run.wait_line("MP3go2_起床", timeout=20)
            pid = cases.companion(run)
            with open("/proc/%d/environ" % pid, "rb") as f:
                env = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
            check(env.get(b"XMODIFIERS") == b"@im=kinput2", "dawnbell's XMODIFIERS: %r" % env.get(b"XMODIFIERS"))
            check(b"XCOMPOSEFILE" not in env, "dawnbell's XCOMPOSEFILE: %r" % env.get(b"XCOMPOSEFILE"))

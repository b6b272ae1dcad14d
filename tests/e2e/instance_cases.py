"""Cases about how Lunedra and dawnbell meet the desktop around them: their options, one
Lunedra per working folder, and warnings shown as desktop notices. Registered into
cases.py's table by register()."""

import copy
import os
import shlex
import shutil
import subprocess
import time

import harness as h
from harness import check

VERSION = os.environ.get("LUNEDRA_VERSION", "")


def usage(program):
    return "Usage: %s [--help | --version]" % program


# program, arguments | status, what stdout holds (its first line, or all of it), stderr
OPTIONS = {
    "lunedra_help": ("lunedra", ["--help"], 0, [usage("lunedra"), ""], []),
    "lunedra_version": ("lunedra", ["--version"], 0, ["lunedra " + VERSION], []),
    "dawnbell_help": ("dawnbell", ["--help"], 0, [usage("dawnbell"), ""], []),
    "dawnbell_version": ("dawnbell", ["--version"], 0, ["dawnbell " + VERSION], []),
    "lunedra_unknown": ("lunedra", ["--helpme"], 2, [],
                        ["lunedra: unexpected argument: --helpme", usage("lunedra")]),
    "lunedra_empty": ("lunedra", [""], 2, [], ["lunedra: unexpected argument: ", usage("lunedra")]),
    "lunedra_option_and_more": ("lunedra", ["--version", "now"], 2, [],
                                ["lunedra: unexpected argument: now", usage("lunedra")]),
    "dawnbell_unknown": ("dawnbell", ["-h"], 2, [], ["dawnbell: unexpected argument: -h", usage("dawnbell")]),
}

WAKEUP_FILE = None   # set by register(): the reminder file of the alarm cases
e2e = None           # cases.py, for its helpers


def options(ctx, row):
    # At the wake-up minute, with the clock standing still there: a program that started
    # in spite of its argument would open its window and ring, or play the melody.
    program, args, status, out, err = row
    with ctx.run() as run:
        run.write_reminders(WAKEUP_FILE)
        run.watch_maps()
        shell = 'exec "$(dirname "$0")/%s" "$@"' % program
        run.start("2026-12-18 07:00:00", frozen=True, audio="dummy", shell=shell + " " + " ".join(
            "'%s'" % a for a in args))
        got = run.wait_exit(5)
        check(got == status, "%s %r: status %s, wanted %s; stderr %r" % (program, args, got, status,
                                                                          run.stderr_lines()))
        lines = run.stdout_lines()
        if status == 0 and out[-1:] == [""]:
            check(lines[:len(out)] == out, "stdout begins %r, wanted %r" % (lines[:3], out))
            check("  --version  show the version and end" in lines, "no --version in the help: %r" % lines)
        else:
            check(lines == out, "stdout %r, wanted %r" % (lines, out))
        check(run.stderr_lines() == err, "stderr %r, wanted %r" % (run.stderr_lines(), err))
        check(run.mapped_windows() == [], "a window was mapped")
        check(h.processes_named("dawnbell", os.path.realpath(run.dir)) == [], "a dawnbell runs")


def register(cases):
    """Adds these cases to the table of cases.py (the module e2e)."""
    global WAKEUP_FILE, e2e
    e2e = cases
    WAKEUP_FILE = cases.WAKEUP_FILE
    cases.table("options", OPTIONS)(options)
    cases.case("single_instance/same_folder")(single_instance_same_folder)
    cases.case("single_instance/after_sigkill")(single_instance_after_sigkill)
    cases.case("single_instance/other_folder")(single_instance_other_folder)
    cases.table("notices/silent_alarm", NOTICE_ROUTES)(notices_silent_alarm)
    cases.case("notices/once_a_day")(notices_once_a_day)


# ------------------------------------------------------------------ one Lunedra per folder

LOCK_FILE = ".lunedra.lock"


class Beside:
    """A second start on the same display: in the same folder, or in another one."""

    def __init__(self, run, folder=None, tag="second"):
        self.first_dir = run.dir
        self.run = copy.copy(run)
        self.run.proc, self.run.outputs, self.run.capture = None, [], None
        self.run.dir = folder or run.dir
        self.run.stdout_path = os.path.join(run.workdir, tag + "-stdout.txt")
        self.run.stderr_path = os.path.join(run.workdir, tag + "-stderr.txt")

    def __enter__(self):
        return self.run

    def __exit__(self, *exc):
        if self.run.proc is not None and self.run.proc.poll() is None:
            h._kill(self.run.proc.pid)
            self.run.proc.wait(5)
        # In a folder of its own, whatever runs there is the second start's.
        if self.run.dir != self.first_dir:
            for name in ("lunedra", "dawnbell"):
                for pid in h.processes_named(name, os.path.realpath(self.run.dir), forks=True):
                    h._kill(pid)
        for f in self.run.outputs:
            f.close()
        return False


def window_manager(run):
    """openbox on the run's display: only a window manager acts on _NET_ACTIVE_WINDOW."""
    log = open(os.path.join(run.workdir, "openbox.log"), "wb")
    run.outputs.append(log)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=run._xenv(), stdout=log, stderr=subprocess.STDOUT,
                          start_new_session=True)
    x = run.xvfb.x
    check_atom = x.intern_atom("_NET_SUPPORTING_WM_CHECK")
    up = h.poll(lambda: wm.poll() is not None or x.screen().root.get_full_property(check_atom, 0) is not None, 10)
    check(up and wm.poll() is None, "openbox did not start")
    return wm


def active_window(run):
    """The window the window manager has made active (_NET_ACTIVE_WINDOW), or None."""
    x = run.xvfb.x
    prop = x.screen().root.get_full_property(x.intern_atom("_NET_ACTIVE_WINDOW"), 0)
    return prop.value[0] if prop is not None and len(prop.value) else None


def cover(run):
    """Another program's window, over Lunedra's and made active, as the user had it."""
    x = run.xvfb.x
    screen = x.screen()
    win = screen.root.create_window(0, 0, 600, 700, 0, screen.root_depth, background_pixel=screen.white_pixel)
    win.set_wm_name("another program")
    win.map()
    x.sync()
    found = h.poll(lambda: subprocess.run(["xdotool", "search", "--name", "^another program$"], env=run._xenv(),
                                          capture_output=True, text=True).stdout.split(), 10)
    check(found, "the other window never appeared")
    run._xdotool("windowactivate", "--sync", found[0])
    check(h.poll(lambda: active_window(run) == int(found[0]), 10), "the other window is not active")
    return int(found[0])


def frame_holds(run, window):
    """Whether the active window is the window or the window manager's frame around it."""
    active = active_window(run)
    if active in (None, 0):
        return False
    if active == window:
        return True
    try:
        tree = run.xvfb.x.create_resource_object("window", active).query_tree()
    except Exception:
        return False
    return any(child.id == window for child in tree.children)


def top_level(run, window):
    """The child of the root that holds the window: the window manager's frame around it."""
    x = run.xvfb.x
    root = x.screen().root.id
    w = x.create_resource_object("window", window)
    while True:
        parent = w.query_tree().parent
        if parent.id == root:
            return w.id
        w = parent


def stacked_above(run, window, other):
    """Whether the window stands above the other in the stacking order of the screen."""
    order = [c.id for c in run.xvfb.x.screen().root.query_tree().children]   # bottom first
    return order.index(top_level(run, window)) > order.index(top_level(run, other))


def lock_holder(run):
    with open(run.path(LOCK_FILE)) as f:
        return f.read()


def flock_free(run):
    """What a launcher asks: whether the folder's lock can be taken (flock -n)."""
    return subprocess.run(["flock", "-n", run.path(LOCK_FILE), "true"], timeout=10).returncode == 0


def single_instance_same_folder(ctx):
    # A second start while the first rings: the first is shown, the second ends at once
    # with one line, and the alarm goes on ringing once.
    with ctx.run(screen="800x800x24") as run:
        wm = window_manager(run)
        try:
            run.write_reminders(WAKEUP_FILE)
            run.start("2026-12-18 06:59:56", audio="dummy")
            window = run.find_window()
            run.wait_line("MP3go2_起床", timeout=20)
            ringing = h.poll(lambda: h.processes_named("dawnbell", os.path.realpath(run.dir)), 10)
            check(ringing and len(ringing) == 1, "dawnbell processes: %r" % ringing)
            check(lock_holder(run) == "%d\n" % run.proc.pid, "the lock file holds %r" % lock_holder(run))
            check(not flock_free(run), "flock -n takes the lock of a running Lunedra")
            cover(run)
            check(not frame_holds(run, window), "Lunedra's window is active under the other one")
            with Beside(run) as second:
                second.start("2026-12-18 07:00:03", audio="dummy")
                status = second.wait_exit(10)
                check(status == 0, "the second start: status %s, stderr %r" % (status, second.stderr_lines()))
                check(second.stdout_lines() == ["Lunedra is already running in %s" % os.path.realpath(run.dir)],
                      "the second start printed %r" % second.stdout_lines())
                check(second.stderr_lines() == [], "the second start: stderr %r" % second.stderr_lines())
            check(h.poll(lambda: frame_holds(run, window), 10), "the first window was not made active: %r" %
                  active_window(run))
            check(run.windows_named_now() == [str(window)], "windows: %r" % run.windows_named_now())
            time.sleep(1)
            check(h.processes_named("dawnbell", os.path.realpath(run.dir)) == ringing,
                  "dawnbell processes now: %r" % h.processes_named("dawnbell", os.path.realpath(run.dir)))
            check(run.stdout_lines().count("MP3go2_起床") == 1, "stdout: %r" % run.stdout_lines())
            check(run.proc.poll() is None, "the first Lunedra ended")
        finally:
            wm.kill()
            wm.wait(5)


def single_instance_after_sigkill(ctx):
    # A Lunedra killed with no chance to let go: the next start in its folder runs.
    with ctx.run() as run:
        run.start("2026-12-18 10:30:00", audio="dummy")
        run.find_window()
        run.proc.kill()
        run.proc.wait(10)
        check(flock_free(run), "the lock of a killed Lunedra is still held")
        with Beside(run) as second:
            second.start("2026-12-18 10:30:05", audio="dummy")
            second.find_window()
            second.wait_line("[15 rows x 7 columns]")
            check(lock_holder(run) == "%d\n" % second.proc.pid, "the lock file holds %r" % lock_holder(run))
            check(second.proc.poll() is None, "the second start ended: %r" % second.stderr_lines())


def single_instance_other_folder(ctx):
    # Folders are independent: a Lunedra in another folder starts beside the first.
    with ctx.run() as run:
        run.start("2026-12-18 10:30:00", audio="dummy")
        run.find_window()
        other = os.path.join(run.workdir, "other")
        shutil.copytree(run.dir, other, symlinks=True, ignore=shutil.ignore_patterns(LOCK_FILE))
        with Beside(run, other) as second:
            second.start("2026-12-18 10:30:05", audio="dummy")
            check(h.poll(lambda: len(run.windows_named_now()) == 2, 15), "windows: %r; second: %r" % (
                run.windows_named_now(), second.stderr_lines()))
            check(second.proc.poll() is None and run.proc.poll() is None, "a Lunedra ended")
            check(lock_holder(second) == "%d\n" % second.proc.pid, "the other lock holds %r" % lock_holder(second))


# ------------------------------------------------------------------ warnings on the desktop

NOTIFIERS = ("notify-send", "gdbus")


class FakeNotifiers:
    """notify-send and gdbus first on PATH, recording what they were asked to show; one
    that is marked failing ends with status 1 as it would without a notification service,
    one that is left out is not there at all."""

    def __init__(self, run, working, present=NOTIFIERS):
        self.dir = os.path.join(run.workdir, "fakes")
        self.log = os.path.join(run.workdir, "notified")
        os.makedirs(self.dir)
        for name in present:
            with open(os.path.join(self.dir, name), "w") as f:
                f.write("#!/bin/sh\n%s\n{ printf '%%s\\0' %s \"$@\"; printf '\\036'; } >>%s\n" % (
                    "" if name in working else "exit 1", name, shlex.quote(self.log)))
            os.chmod(os.path.join(self.dir, name), 0o755)
        # Nothing else on PATH: the system's own gdbus must not answer in their place.
        self.path = self.dir

    def calls(self):
        """Each call as its argument list, the program's name first."""
        try:
            with open(self.log, "rb") as f:
                blob = f.read()
        except FileNotFoundError:
            return []
        return [record.decode("utf-8").split("\0")[:-1] for record in blob.split(b"\036")[:-1]]


def gvariant(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def notice_of(tool, line, title="Lunedra"):
    """The call that shows the line, as the tool is called."""
    if tool == "notify-send":
        return ["notify-send", "--app-name=Lunedra", "--icon=lunedra", "--urgency=critical", "--", title, line]
    return ["gdbus", "call", "--session", "--dest=org.freedesktop.Notifications",
            "--object-path=/org/freedesktop/Notifications", "--method=org.freedesktop.Notifications.Notify",
            "Lunedra", "0", "lunedra", gvariant(title), gvariant(line), "[]", '{"urgency": <byte 2>}', "0"]


NO_OUTPUT = "dawnbell: no audio output, the wake-up melody did not play"

# notifiers that work, that are there | the one that shows, or None for no notice;
# whether standard error is a terminal
NOTICE_ROUTES = {
    "notify_send": (("notify-send", "gdbus"), NOTIFIERS, "notify-send", False),
    "gdbus_without_notify_send": (("gdbus",), ("gdbus",), "gdbus", False),
    "no_service": ((), NOTIFIERS, None, False),
    "terminal": (NOTIFIERS, NOTIFIERS, None, True),
}


def notices_silent_alarm(ctx, row):
    # No audio output at all: Lunedra says so at start, and at the wake-up minute it
    # tells of dawnbell's failure. Both reach the desktop; dawnbell's own line, which
    # Lunedra's tells of, does not come a second time.
    working, present, tool, terminal = row
    with ctx.run() as run:
        fakes = FakeNotifiers(run, working, present)
        run.write_reminders(WAKEUP_FILE)
        shell = 'exec /usr/bin/script -qefc "$0" /dev/null' if terminal else None
        run.start("2026-12-18 06:59:56", audio="no-such-driver", env_extra={"PATH": fakes.path}, shell=shell)

        def lines():
            # Under a terminal standard output carries the lines of standard error too.
            return [l.rstrip("\r") for l in (run.stdout_lines() if terminal else run.stderr_lines())]

        check(h.poll(lambda: NO_OUTPUT in lines(), 20), "no line %r: %r" % (NO_OUTPUT, lines()))
        time.sleep(1)   # a notice shown later still counts
        warnings = [l for l in lines() if l.startswith(("no audio output", "dawnbell"))]
        check(len(warnings) == 3 and warnings[1].startswith("no audio output") and "dawnbell/" in warnings[1],
              "Lunedra's start, dawnbell's own line and Lunedra's about it: %r" % warnings)
        wanted = [] if tool is None else [notice_of(tool, warnings[0]), notice_of(tool, warnings[2])]
        # A notifier that fails records nothing: what is recorded is what was shown, and
    # a failing notify-send is all there is to try.
        check(fakes.calls() == wanted, "notices %r, wanted %r" % (fakes.calls(), wanted))
        check(run.proc.poll() is None, "Lunedra ended: %r" % lines())


def notices_once_a_day(ctx):
    # A chime and a confirmation sound that cannot be played: the same kind of failure
    # at every play, shown once a day. Just before midnight the first chime is shown, the
    # confirmation sound after it is not; after midnight the next chime is shown again.
    with ctx.run() as run:
        fakes = FakeNotifiers(run, NOTIFIERS)
        for clip in ("sound1/chime.mp3", "sound2/confirm.mp3"):
            with open(run.path(clip), "w") as f:
                f.write("no sound here\n")
        run.write_reminders(e2e.reminders("23:59,5,,寝る前に", "0:00,5,,日付が変わった", "7:00,30,起床,朝",
                                          "23:00,30,入眠,夜"))
        run.start("2026-12-18 23:59:50", audio="dummy", env_extra={"PATH": fakes.path})
        run.find_window()
        first = run.wait_line("MP3go")
        acknowledged = run.hold_click_until(e2e.CARD_PROBE_X, e2e.FIRST_TEXT_Y + 5, "MP3go2", after=first)
        run.wait_line("MP3go", after=acknowledged + 1, timeout=20)
        time.sleep(1)
        refused = [l for l in run.stderr_lines() if ": cannot be played: " in l]
        check([l.split(":")[0] for l in refused] == ["sound1/chime.mp3", "sound2/confirm.mp3", "sound1/chime.mp3"],
              "stderr: %r" % run.stderr_lines())
        wanted = [notice_of("notify-send", refused[0]), notice_of("notify-send", refused[2])]
        check(fakes.calls() == wanted, "notices %r, wanted %r" % (fakes.calls(), wanted))

#!/usr/bin/python3
"""lunedra.exe and dawnbell.exe under Wine, as a Windows user meets them: each case in
its own Xvfb display with openbox as the window manager, the programs in one folder with
their DLLs, the images, the font, the reminder file and the sound folders (the layout
of the zip), and the clock faked by libfaketime.

Most cases are those of tests/e2e, run here against the Windows programs; the alarm
cases are Windows' own, since Windows gives processes ids of its own.

    wine_cases.py --list                                   the case names, one a line
    wine_cases.py BIN_DIR DEMO_DIR RENDER_TEXT WINEPREFIX CASE   runs one case
"""

import os
import shutil
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
import cases as e2e  # noqa: E402
import harness as h  # noqa: E402
from harness import check  # noqa: E402

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"

# What the user of Windows meets as well; the rest of tests/e2e is about Linux only
# (signals, ALSA) or repeats these.
SHARED_CASES = [
    "quiet_end",
    "malformed_file/windows_only_character",
    "normal_start/close_request",
    "reminder_chime",
    "click_acknowledges",
    "clock_texts/afternoon",
    "first_sprite/daytime",
]
CASES = {name: e2e.CASES[name] for name in SHARED_CASES}


def case(name):
    def register(fn):
        CASES[name] = fn
        return fn
    return register


def table(prefix, rows):
    def register(fn):
        for row_name, row in rows.items():
            CASES["%s/%s" % (prefix, row_name)] = (lambda ctx, row=row: fn(ctx, row))
        return fn
    return register


def wine_processes(exe_name, prefix):
    """Unix pids of the Windows processes of this Wine prefix whose program is exe_name."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                argv0 = f.read().split(b"\0")[0].decode("utf-8", "replace")
            with open("/proc/%s/environ" % entry, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if not argv0.replace("\\", "/").lower().endswith("/" + exe_name) and argv0.lower() != exe_name:
            continue
        if ("WINEPREFIX=" + prefix).encode() not in env:
            continue
        if h.process_state(int(entry)) in (None, "Z"):
            continue
        found.append(int(entry))
    return sorted(found)


class RoomyXvfb(h.Xvfb):
    """A screen with room for the window and openbox's frame around it: on a screen of the
    window's own size, the frame would squeeze the window and Wine would let it shrink."""

    def __init__(self, workdir, size="800x800x24"):
        super().__init__(workdir, size)


h.Xvfb = RoomyXvfb   # the one the harness's Run starts


class WineRun(h.Run):
    prefix = None

    def __init__(self, bin_dir, demo_dir, helper=None):
        super().__init__(bin_dir, demo_dir, helper)
        # The working folder is the program folder, as in the zip.
        for name in os.listdir(bin_dir):
            if name.endswith((".exe", ".dll")) and not name.endswith("_tests.exe"):
                shutil.copy(os.path.join(bin_dir, name), self.dir)
        # Wine destroys a window in 2 s without a window manager, in milliseconds with one.
        self.wm_log = open(os.path.join(self.workdir, "openbox.log"), "wb")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self._xenv(), stdout=self.wm_log,
                                   stderr=subprocess.STDOUT, start_new_session=True)

    def start(self, fake_time, frozen=False, audio="disk"):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", self.workdir),
            "DISPLAY": self.xvfb.name,
            "TZ": "UTC",
            "LANG": "C.UTF-8",
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "LD_PRELOAD": h.FAKETIME_LIB,
            "FAKETIME": fake_time if frozen else "@" + fake_time,
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            # Faked file times would make Wine think its prefix changed and rebuild it.
            "NO_FAKE_STAT": "1",
            "SDL_AUDIODRIVER": audio,
        }
        if audio == "disk":
            env["SDL_DISKAUDIOFILE"] = self.audio_file
        out, err = open(self.stdout_path, "wb"), open(self.stderr_path, "wb")
        self.outputs += [out, err]
        self.proc = subprocess.Popen([WINE, "lunedra.exe"], cwd=self.dir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.started_at = time.monotonic()
        return self

    @staticmethod
    def _lines(path):
        # Windows text: lines end in CR LF.
        return [line.rstrip("\r") for line in h.Run._lines(path)]

    def stderr_lines(self):
        # Wine's own complaints about the missing 32-bit half and sound cards are not the program's.
        return [l for l in super().stderr_lines() if "ALSA lib" not in l and not l.startswith("wine: ")]

    def watch_maps(self):
        super().watch_maps()
        self.map_names = []

    def lunedra_mapped(self):
        """Whether a window with Lunedra's caption or size was mapped since watch_maps().
        Wine maps windows of its own while a program starts, so not every map counts."""
        from Xlib import X
        x = self.xvfb.x
        x.sync()
        while x.pending_events():
            e = x.next_event()
            if e.type != X.MapNotify:
                continue
            try:
                g = e.window.get_geometry()
                self.map_names.append((e.window.get_wm_name(), g.width, g.height))
            except Exception:
                self.map_names.append((None, 0, 0))   # gone already: too short-lived to have been Lunedra's
        return [m for m in self.map_names if m[0] == h.CAPTION or m[1:] == (434, 614)]

    def screenshot(self, name=None):
        # Wine maps the window before it has its final size; a picture is taken of the
        # window as the user sees it, once it has.
        img = None
        for _ in range(50):
            img = super().screenshot(name)
            if (img.width, img.height) == (434, 614):
                break
            time.sleep(0.1)
        return img

    def terminate(self):
        raise h.CaseFailure("Windows sends no SIGTERM; this case does not apply")

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
        for pid in wine_processes("dawnbell.exe", self.prefix):
            h._kill(pid)
        if self.wm.poll() is None:
            self.wm.kill()
            self.wm.wait(5)
        self.wm_log.close()
        super().close()


# ------------------------------------------------------------------ start-up failures

def windows_path(path):
    """A folder of the Linux file system as Wine's programs name it."""
    return "Z:" + os.path.realpath(path).replace("/", "\\")


@table("startup_failure", {name: e2e.STARTUP_FAILURES[name] for name in ("sound1_missing", "font_missing")})
def startup_failure(ctx, row):
    change, wanted = row
    with ctx.run() as run:
        change(run)
        run.watch_maps()
        run.start("2026-12-18 10:00:00", audio="dummy")
        status = run.wait_exit()
        check(status == 1, "exit status %s, wanted 1" % status)
        line = e2e.only_line(run.stderr_lines(), "start-up failure")
        prefix = wanted.format(dir=windows_path(run.dir))
        check(line.startswith(prefix), "stderr %r does not begin with %r" % (line, prefix))
        check(run.stdout_lines() == [], "stdout: %r" % run.stdout_lines())
        check(run.windows_named_now() == [], "a window named %s exists" % h.CAPTION)
        check(not run.lunedra_mapped(), "Lunedra's window was mapped")


# ------------------------------------------------------------------ the wake-up alarm

def ringing(run):
    """Starts Lunedra just before the wake-up minute; returns the index of "MP3go2_起床"
    and the unix pid of the dawnbell.exe that it started."""
    run.write_reminders(e2e.WAKEUP_FILE)
    run.start("2026-12-18 06:59:55", audio="dummy")
    run.find_window()
    alarm = run.wait_line("MP3go2_起床", timeout=20)
    pids = h.poll(lambda: wine_processes("dawnbell.exe", run.prefix), 10)
    check(pids and len(pids) == 1, "dawnbell.exe processes: %r" % pids)
    return alarm, pids[0]


def killed_pair(lines):
    """The index of the first "killed: N" line that follows a line "N"; None without one."""
    for i in range(1, len(lines)):
        if lines[i].startswith("killed: ") and lines[i - 1] == lines[i][len("killed: "):] and lines[i - 1].isdigit():
            return i
    return None


@case("alarm/stop_button")
def alarm_stop_button(ctx):
    with ctx.run() as run:
        alarm, pid = ringing(run)
        killed = run.hold_click_until(*e2e.STOP_BUTTON, lambda l: l.startswith("killed: "), after=alarm)
        lines = run.stdout_lines()
        check(killed_pair(lines[alarm:]) == killed - alarm, "the id and killed lines: %r" % lines[alarm:])
        check("ボタン押された" in lines[alarm:killed - 1], "no button line before the kill: %r" % lines[alarm:])
        e2e.gone(pid)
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
        check(len(lines) >= 3 and lines[-3] == "終了" and killed_pair(lines[-2:]) == 1, "the last lines: %r" % lines)
        e2e.gone(pid)


@case("alarm/companion_ends_with_lunedra")
def alarm_companion_ends_with_lunedra(ctx):
    # Lunedra ended from outside, with no chance to end its companion: the job that
    # holds dawnbell.exe ends it too.
    with ctx.run() as run:
        _, pid = ringing(run)
        run.proc.kill()
        run.proc.wait(10)
        e2e.gone(pid)


# ------------------------------------------------------------------ running

class Context:
    def __init__(self, bin_dir, demo_dir, helper):
        self.bin_dir, self.demo_dir, self.helper = bin_dir, demo_dir, helper

    def run(self):
        return WineRun(self.bin_dir, self.demo_dir, self.helper)


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    if len(argv) != 6 or argv[5] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    bin_dir, demo_dir, helper, prefix, name = argv[1:]
    WineRun.prefix = os.path.abspath(prefix)
    env = dict(os.environ, WINEPREFIX=WineRun.prefix, WINEDEBUG="-all")
    if not os.path.isdir(WineRun.prefix):
        subprocess.run([WINE, "wineboot", "-i"], env=env, capture_output=True, timeout=120)
    # One wineserver for the case, with the real clock: the programs' clocks are faked
    # in their own processes.
    subprocess.run([WINESERVER, "-p30"], env=env, timeout=30)   # status 2: one runs already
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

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
import re
import shlex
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
    "presses/taps/stop_button_0ms",
    "presses/taps/stop_button_10ms",
    "presses/taps/card_0ms",
    "presses/taps/card_10ms",
    "presses/held_on_the_top_card/300ms_sound_device",
    "presses/held_on_the_top_card/300ms_no_sound_device",
    "clock_texts/afternoon",
    "first_sprite/daytime",
    # dawnbell.exe's exit code, read by Lunedra from the handle it keeps.
    "alarm/silent_alarm_is_reported/no_audio_output",
    "alarm/silent_alarm_is_reported/clip_refused",
]
CASES = h.Cases({name: e2e.CASES[name] for name in SHARED_CASES})
case, table = CASES.case, CASES.table

# On a screen of 144 DPI (150 %), set as a Windows user sets it: the same checks of where
# the cards, the clock texts and the character stand and of a click on a card, at 1.5.
DPI_144_CASES = ["click_acknowledges", "clock_texts/afternoon", "first_sprite/daytime"]
for _name in DPI_144_CASES:
    CASES["dpi_144/" + _name] = (lambda ctx, fn=e2e.CASES[_name]: fn(ctx.at_scale(1.5)))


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


def set_log_pixels(run, dpi):
    """The DPI Windows programs in the prefix see (Control Panel, Display), as a user sets it.
    On the run's display, since the Wine session belongs to the display its first program
    met; and with no pipe of ours, which the session's own processes would hold open."""
    subprocess.run([WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(dpi), "/f"], env=dict(run._xenv(), WINEPREFIX=run.prefix, WINEDEBUG="-all"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=60)


def log_pixels(prefix):
    """LogPixels as the prefix's saved registry holds it (96 when it is not set)."""
    try:
        with open(os.path.join(prefix, "user.reg"), encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return 96
    m = re.search(r'\[Control Panel\\\\Desktop\][^\[]*?"LogPixels"=dword:([0-9a-f]+)', text)
    return int(m.group(1), 16) if m else 96


class WineRun(h.Run):
    """With a scale, the prefix's DPI is set to 96 times it for the run, as a user of a
    dense screen has it; Lunedra finds the scale there itself (LUNEDRA_SCALE is X11's)."""
    prefix = None

    def __init__(self, bin_dir, demo_dir, helper=None, scale=1):
        # A larger window gets a screen with room for openbox's frame around it.
        screen = None if scale == 1 else "%dx%dx24" % (h.scaled(434, scale) + 200, h.scaled(614, scale) + 200)
        super().__init__(bin_dir, demo_dir, helper, screen=screen, scale=scale)
        # The working folder is the program folder, as in the zip.
        for name in os.listdir(bin_dir):
            if name.endswith((".exe", ".dll")) and not name.endswith("_tests.exe"):
                shutil.copy(os.path.join(bin_dir, name), self.dir)
        catalogues = os.path.join(bin_dir, "..", "share", "locale")
        if os.path.isdir(catalogues) and not os.path.isdir(os.path.join(self.dir, "locale")):
            shutil.copytree(catalogues, os.path.join(self.dir, "locale"))
        # Wine destroys a window in 2 s without a window manager, in milliseconds with one.
        self.wm_log = open(os.path.join(self.workdir, "openbox.log"), "wb")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self._xenv(), stdout=self.wm_log,
                                   stderr=subprocess.STDOUT, start_new_session=True)

    def start(self, fake_time, frozen=False, audio="disk", env_extra=None, shell=None, console=None, streams=True,
              unset=()):
        """As on Linux (the faked clock, the audio capture, the output files), with
        lunedra.exe run by Wine in this case's own Wine session. With console (a file),
        its standard output is a terminal instead, which Wine turns into a Windows
        console, and the terminal's screen is written to that file. Without streams it
        is started through the shell by Windows' start command, as Explorer starts a
        program, and has no standard handles. The names in unset are taken out of the
        Windows environment that lunedra.exe sees (by cmd), while Wine itself still
        has them."""
        wine_env = {
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            # Faked file times would make Wine think its prefix changed and rebuild it.
            "NO_FAKE_STAT": "1",
        }
        wine_env.update(env_extra or {})
        wine_env["LUNEDRA_SCALE"] = None
        # Every run sets the DPI it needs: a run at 1 after a case that set 144 and
        # was killed before it could set it back still sees 96.
        dpi = int(round(96 * self.scale))
        if log_pixels(self.prefix) != dpi or self.scale != 1:
            set_log_pixels(self, dpi)
            self.set_dpi = True
        check(shell is None, "a shell around lunedra.exe is Linux's")
        command = "exec %s lunedra.exe" % WINE
        if unset:
            command = "exec %s cmd /c %s" % (WINE, shlex.quote("".join("set %s=&& " % n for n in unset) + "lunedra.exe"))
        if console:
            command = "exec script -q -f -e -c %s %s" % (shlex.quote(command), shlex.quote(console))
        if not streams:
            command = "exec %s start /wait /unix %s" % (WINE, shlex.quote(os.path.join(self.dir, "lunedra.exe")))
        return super().start(fake_time, frozen, audio, env_extra=wine_env, shell=command)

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
        return [m for m in self.map_names if m[0] == h.CAPTION or m[1:] == (self.px(434), self.px(614))]

    def screenshot(self, name=None):
        # Wine maps the window before it has its final size; a picture is taken of the
        # window as the user sees it, once it has.
        img = None
        for _ in range(50):
            img = super().screenshot(name)
            if (img.width, img.height) == (self.px(434), self.px(614)):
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
        if getattr(self, "set_dpi", False) and self.scale != 1:
            set_log_pixels(self, 96)


@case("dpi_144/window")
def dpi_144_window(ctx):
    # The window is 434 x 614 times 1.5, drawn at 1.5 from the start, not stretched.
    with ctx.at_scale(1.5).run() as run:
        run.start(e2e.DEMO_START, audio="dummy")
        run.find_window()
        check(h.poll(lambda: run.window_size() == (651, 921), 10), "the window is %r" % (run.window_size(),))
        e2e.wait_board(run, e2e.DEMO_CARDS)
        time.sleep(0.5)
        check(run.window_size() == (651, 921), "the window became %r" % (run.window_size(),))


# ------------------------------------------------------------------ a console

@case("console_output")
def console_output(ctx):
    # Started from a console, the lines show as characters, whatever its code page.
    with ctx.run() as run:
        transcript = os.path.join(run.workdir, "console.txt")

        def screen():
            with open(transcript, "rb") as f:
                text = f.read().decode("utf-8", "replace")
            return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text).replace("\r", "")

        run.start("2026-12-18 10:30:00", audio="dummy", console=transcript)
        run.find_window()
        check(h.poll(lambda: "起床時間： 420 睡眠時間： 1380" in screen(), 10), "the console shows %r" % screen()[-300:])
        # The chime of the first pass is said once the window draws, which on a slow
        # machine can come well after the window is mapped; closing earlier is no fault.
        check(h.poll(lambda: "\nMP3go\n" in screen(), 20), "the console shows %r" % screen()[-300:])
        run.request_close()
        check(run.wait_exit() == 0, "exit status %s" % run.proc.returncode)
        lines = [l.rstrip() for l in screen().splitlines() if l.strip() and not l.startswith("Script done")]
        check(lines[-2:] == ["MP3go", "終了"], "the console ends with %r" % lines[-3:])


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


@case("startup_failure/japanese")
def startup_failure_japanese(ctx):
    # On a Japanese Windows the line is Japanese, from the catalogue beside the program.
    # Wine takes its display language from LANG; lunedra.exe sees no LANG, as on Windows,
    # so the language comes from Windows' own setting.
    with ctx.run() as run:
        e2e.STARTUP_FAILURES["sound1_missing"][0](run)
        run.start("2026-12-18 10:00:00", audio="dummy", env_extra={"LANG": "ja_JP.UTF-8"}, unset=("LANG", "LC_ALL"))
        check(run.wait_exit() == 1, "exit status %s, wanted 1" % run.proc.returncode)
        line = e2e.only_line(run.stderr_lines(), "start-up failure")
        wanted = "音のフォルダー「sound1」がありません。場所: %s" % windows_path(run.dir)
        check(line == wanted, "stderr %r, wanted %r" % (line, wanted))


FAILURE_BOX = "Lunedra could not start"


def window_texts(trace_lines):
    """The texts Windows' windows were given, from Wine's trace of its window channel."""
    texts = []
    for line in trace_lines:
        m = re.search(r':trace:win:set_window_text L"(.*)"$', line)
        if m:
            texts.append(re.sub(r'\\(x[0-9a-fA-F]{4}|.)',
                                lambda e: chr(int(e.group(1)[1:], 16)) if len(e.group(1)) == 5 else e.group(1),
                                m.group(1)))
    return texts


@case("startup_failure/from_explorer")
def startup_failure_from_explorer(ctx):
    # Started as Explorer or the Start menu starts it (by the shell, with no standard
    # handles), Lunedra has no standard error: the line of a refused start is shown in a
    # message box, and Lunedra ends once the box is closed.
    with ctx.run() as run:
        e2e.STARTUP_FAILURES["sound1_missing"][0](run)
        # Wine's trace of window texts shows what the box says.
        run.start("2026-12-18 10:00:00", audio="dummy", streams=False, env_extra={"WINEDEBUG": "trace+win"})

        def boxes():
            out = subprocess.run(["xdotool", "search", "--name", "^%s$" % FAILURE_BOX], env=run._xenv(),
                                 capture_output=True, text=True, timeout=10)
            return out.stdout.split()

        found = h.poll(boxes, 30, interval=0.1)
        check(found, "no window named %r; Lunedra %s" % (
            FAILURE_BOX, "still runs" if run.proc.poll() is None else "ended with %s" % run.proc.returncode))
        time.sleep(0.5)
        check(run.proc.poll() is None, "Lunedra ended with the box still open")
        check(run.windows_named_now() == [], "a window named %s exists" % h.CAPTION)
        wanted = e2e.STARTUP_FAILURES["sound1_missing"][1].format(dir=windows_path(run.dir))
        texts = window_texts(h.Run._lines(run.stderr_path))
        check(wanted in texts, "the box does not say %r: %r" % (wanted, texts))
        run._xdotool("windowactivate", "--sync", found[0])
        run._xdotool("key", "Return")
        check(run.wait_exit(20) == 1, "exit status %s, wanted 1" % run.proc.returncode)
        own = [l for l in run.stderr_lines() if not re.match(r"[0-9a-f]{4}:", l)]
        check(own == [], "lines on a standard error Lunedra does not have: %r" % own)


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
    # Playing: it has found its clip in the working folder it inherited. (Windows starts
    # it suspended and lets it run once it is in Lunedra's job.)
    check(h.poll(lambda: playing(pids[0]), 10), "dawnbell.exe never opened dawnbell/wakeup.mp3")
    return alarm, pids[0]


def playing(pid):
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for fd in fds:
        target = h._readlink("/proc/%d/fd/%s" % (pid, fd)) or ""
        if target.endswith("/dawnbell/wakeup.mp3"):
            return True
    return False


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


# ------------------------------------------------------------------ the downloads

def package(ctx, pattern):
    import glob
    found = sorted(glob.glob(os.path.join(ctx.bin_dir, "..", pattern)))
    check(len(found) == 1, "%s in the build folder: %r (scripts/build-windows makes it)" % (pattern, found))
    return os.path.realpath(found[0])


def run_and_close(run):
    """Lunedra opens its window with its caption and table, and ends on the close request."""
    run.start("2026-12-18 10:30:00", audio="dummy")
    run.find_window()
    check(run.window_name() == h.CAPTION, "caption %r" % run.window_name())
    end = run.wait_line("[15 rows x 7 columns]")
    run.request_close()
    check(run.wait_exit() == 0, "exit status %s" % run.proc.returncode)
    after = run.stdout_lines()[end + 1:]
    check(after and after[-1] == "終了" and after.count("終了") == 1, "after the table: %r" % after)


# What each licence file must say: the font's own licence travels with the font, and
# FreeType's credit with SDL2_ttf.dll, which holds it.
LICENCES = {
    "Lunedra.txt": ("License: Expat", "The goals of the Open Font License (OFL)", "Attribution 4.0 International"),
    "SDL2.txt": ("Sam Lantinga",),
    "SDL2_image.txt": ("Sam Lantinga",),
    "SDL2_ttf.txt": ("Sam Lantinga",),
    "SDL2_mixer.txt": ("Sam Lantinga",),
    "freetype.txt": ("The FreeType Project LICENSE",),
    "libintl.txt": ("GNU LESSER GENERAL PUBLIC LICENSE",),
    "mingw-w64.txt": ("winpthreads",),
}


def check_licences(folder):
    check(os.path.isdir(folder), "no licenses folder")
    check(sorted(os.listdir(folder)) == sorted(LICENCES), "licences: %r" % sorted(os.listdir(folder)))
    for name, phrases in LICENCES.items():
        with open(os.path.join(folder, name), "rb") as f:
            text = f.read()
        check(b"\r\n" in text and b"\n" not in text.replace(b"\r\n", b""), "%s has bare LF line ends" % name)
        for phrase in phrases:
            check(phrase.encode() in text, "%s does not say %r" % (name, phrase))


@case("package/zip")
def package_zip(ctx):
    import zipfile
    archive = package(ctx, "lunedra-*-windows-x64.zip")
    top = os.path.basename(archive)[:-len(".zip")]
    unpacked = os.path.join(os.path.dirname(archive), "zip-test")
    shutil.rmtree(unpacked, ignore_errors=True)
    with zipfile.ZipFile(archive) as z:
        names = z.namelist()
        check(all(n.startswith(top + "/") for n in names), "one top folder %s: %r" % (top, names[:5]))
        check(all(i.flag_bits & 0x800 for i in z.infolist() if not i.filename.isascii()),
              "the Japanese names are marked as UTF-8")
        z.extractall(unpacked)
    folder = os.path.join(unpacked, top)
    for wanted in ("lunedra.exe", "dawnbell.exe", "SDL2.dll", "SDL2_image.dll", "SDL2_ttf.dll", "SDL2_mixer.dll",
                   "libintl-8.dll", "locale/ja/LC_MESSAGES/lunedra.mo",
                   "mplus-1p-light.ttf", h.REMINDER_FILE, "README.txt", "image/icon/眠.png",
                   "sound1/chime.mp3", "sound2/confirm.mp3", "dawnbell/wakeup.mp3"):
        check(os.path.isfile(os.path.join(folder, wanted)), "%s is not in the zip" % wanted)
    with open(os.path.join(folder, h.REMINDER_FILE), "rb") as f:
        f.read().decode("shift_jis")   # the example is Shift_JIS, as Excel saves it
    check_licences(os.path.join(folder, "licenses"))
    try:
        # Started in the unpacked folder itself, as a double click does.
        with WineRun(folder, folder) as run:
            run_and_close(run)
    finally:
        shutil.rmtree(unpacked, ignore_errors=True)


class Installed:
    """A Wine prefix of its own with its own home, so that Documents is a folder of the test."""

    def __init__(self, workdir):
        self.home = os.path.join(workdir, "home")
        os.makedirs(self.home)
        self.prefix = os.path.join(workdir, "prefix")
        self.env = dict(os.environ, HOME=self.home, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.wine("wineboot", "-i")
        user = os.path.join(self.prefix, "drive_c", "users", os.environ.get("USER") or "root")
        if not os.path.isdir(user):
            user = [os.path.join(self.prefix, "drive_c", "users", u)
                    for u in os.listdir(os.path.join(self.prefix, "drive_c", "users")) if u != "Public"][0]
        self.programs = os.path.join(user, "AppData", "Local", "Programs", "Lunedra")
        self.documents = os.path.realpath(os.path.join(user, "Documents"))
        self.workdir = os.path.join(self.documents, "Lunedra")
        menu = os.path.join(user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")
        self.entry = os.path.join(menu, "Lunedra.lnk")
        self.autostart = os.path.join(menu, "StartUp", "Lunedra.lnk")   # as Wine spells it

    def wine(self, *args, timeout=120, check_status=True):
        out = subprocess.run([WINE, *args], env=self.env, capture_output=True, timeout=timeout)
        if check_status:
            check(out.returncode == 0, "wine %r: status %d, %r" % (args, out.returncode, out.stderr[-500:]))
        return out.returncode

    def finish(self):
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=60)


@case("package/installer")
def package_installer(ctx):
    import tempfile
    setup = package(ctx, "LunedraSetup-*.exe")
    workdir = tempfile.mkdtemp(prefix="lunedra-setup-")
    try:
        inst = Installed(workdir)
        inst.wine(setup, "/S", "/AUTOSTART")
        inst.finish()
        for wanted in ("lunedra.exe", "dawnbell.exe", "SDL2.dll", "mplus-1p-light.ttf", "image/icon/眠.png",
                       "licenses/Lunedra.txt", "locale/ja/LC_MESSAGES/lunedra.mo", "uninstall.exe"):
            check(os.path.isfile(os.path.join(inst.programs, wanted)), "%s not installed" % wanted)
        for wanted in (h.REMINDER_FILE, "sound1/chime.mp3", "sound2/confirm.mp3", "dawnbell/wakeup.mp3"):
            check(os.path.isfile(os.path.join(inst.workdir, wanted)), "%s not in Documents\\Lunedra" % wanted)
        check(os.path.isfile(inst.entry), "no Start-menu entry")
        check(os.path.isfile(inst.autostart), "/AUTOSTART made no Startup entry")

        # The user's own reminders and sound outlive a second install.
        mine = e2e.reminders("8:15,20,,自分の予定", "7:00,0,起床,朝").encode("shift_jis")
        with open(os.path.join(inst.workdir, h.REMINDER_FILE), "wb") as f:
            f.write(mine)
        os.remove(os.path.join(inst.workdir, "sound1", "chime.mp3"))
        shutil.copy(os.path.join(inst.workdir, "sound2", "confirm.mp3"), os.path.join(inst.workdir, "sound1", "mine.mp3"))
        inst.wine(setup, "/S")
        inst.finish()
        with open(os.path.join(inst.workdir, h.REMINDER_FILE), "rb") as f:
            check(f.read() == mine, "the second install overwrote the reminder file")
        check(os.listdir(os.path.join(inst.workdir, "sound1")) == ["mine.mp3"],
              "sound1 after the second install: %r" % os.listdir(os.path.join(inst.workdir, "sound1")))

        # The entry starts Lunedra in its working folder, where it finds the user's files.
        xvfb = RoomyXvfb(workdir)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(inst.env, DISPLAY=xvfb.name),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            env = dict(inst.env, DISPLAY=xvfb.name, SDL_AUDIODRIVER="dummy")
            starter = subprocess.Popen([WINE, "start", "/unix", inst.entry], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            xenv = dict(os.environ, DISPLAY=xvfb.name)

            def window():
                out = subprocess.run(["xdotool", "search", "--name", "^%s$" % h.CAPTION], env=xenv,
                                     capture_output=True, text=True, timeout=10)
                return out.stdout.split()

            ids = h.poll(window, 30, interval=0.2)
            check(ids, "the Start-menu entry opened no Lunedra window")
            # Started anywhere but in Documents\\Lunedra, it would have found no sound1
            # folder and ended before opening a window.
            pids = wine_processes("lunedra.exe", inst.prefix)
            check(len(pids) == 1, "lunedra.exe processes: %r" % pids)
            for pid in pids:
                h._kill(pid)
            starter.wait(30)
        finally:
            wm.kill()
            xvfb.stop()

        inst.wine(os.path.join(inst.programs, "uninstall.exe"), "/S")
        # The uninstaller runs on from a copy of itself; it is done when the folder is gone.
        check(h.poll(lambda: not os.path.exists(inst.programs), 60, interval=0.2),
              "the programs are still there: %r" % (os.listdir(inst.programs) if os.path.exists(inst.programs) else None))
        inst.finish()
        check(not os.path.exists(inst.entry) and not os.path.exists(inst.autostart), "a shortcut is left")
        key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lunedra"
        check(inst.wine("reg", "query", key, check_status=False) != 0, "the uninstall entry is left")
        with open(os.path.join(inst.workdir, h.REMINDER_FILE), "rb") as f:
            check(f.read() == mine, "the uninstaller touched the user's reminder file")
        check(os.path.isfile(os.path.join(inst.workdir, "sound1", "mine.mp3")), "the user's sound is gone")
    finally:
        subprocess.run([WINESERVER, "-k"], env=dict(os.environ, WINEPREFIX=os.path.join(workdir, "prefix")),
                       capture_output=True, timeout=30)
        shutil.rmtree(workdir, ignore_errors=True)


# Options, one Lunedra per folder and warnings in a message box.
import instance_wine_cases  # noqa: E402
instance_wine_cases.register(sys.modules[__name__])


# ------------------------------------------------------------------ running

class Context:
    def __init__(self, bin_dir, demo_dir, helper, scale=1):
        self.bin_dir, self.demo_dir, self.helper = bin_dir, demo_dir, helper
        self.scale = scale

    def run(self):
        return WineRun(self.bin_dir, self.demo_dir, self.helper, scale=self.scale)

    def at_scale(self, scale):
        return Context(self.bin_dir, self.demo_dir, self.helper, scale)


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    if len(argv) != 6 or argv[5] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if not os.environ.get("LUNEDRA_VERSION"):
        print("LUNEDRA_VERSION is not set (CTest sets it from the build)", file=sys.stderr)
        return 2
    bin_dir, demo_dir, helper, prefix, name = argv[1:]
    WineRun.prefix = os.path.abspath(prefix)
    env = dict(os.environ, WINEPREFIX=WineRun.prefix, WINEDEBUG="-all")
    # A Wine session belongs to the display its first window program met: its desktop
    # process stays there. So every case starts a session of its own, with the real
    # clock (the programs' clocks are faked in their own processes), and ends it.
    subprocess.run([WINESERVER, "-k"], env=env, capture_output=True, timeout=30)
    subprocess.run([WINESERVER, "-w"], env=env, capture_output=True, timeout=30)
    # The build made the prefix; this makes it only when it has gone since.
    subprocess.run([os.path.join(here, "wine-run"), "--make-prefix", WineRun.prefix], check=True, timeout=600)
    # The server goes on in the background: it must not hold a pipe of ours open.
    subprocess.run([WINESERVER, "-p30"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    try:
        CASES[name](Context(os.path.abspath(bin_dir), os.path.abspath(demo_dir), os.path.abspath(helper)))
    except Exception:
        traceback.print_exc()
        print("FAIL", name)
        return 1
    finally:
        subprocess.run([WINESERVER, "-k"], env=env, capture_output=True, timeout=30)
    print("PASS", name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

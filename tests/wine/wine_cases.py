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
    "in_cell_line_breaks",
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


# The file held as Excel holds an open CSV: Windows' own words for it, in the user's
# language, and where to look. The start ends before a window opens.
HELD_HINTS = {
    "english": ("C.UTF-8", "; the file is open in another program, such as Excel: close it there and start Lunedra again"),
    "japanese": ("ja_JP.UTF-8", "。ファイルが Excel などほかのプログラムで開かれています: そちらで閉じてから Lunedra を起動し直してください"),
}


@table("reminder_file_held", HELD_HINTS)
def reminder_file_held(ctx, row):
    lang, hint = row
    with ctx.run() as run:
        holder = subprocess.Popen([WINE, os.environ["LUNEDRA_HOLD_FILE"], windows_path(run.path(h.REMINDER_FILE))],
                                  env=dict(os.environ, WINEPREFIX=run.prefix, WINEDEBUG="-all"),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            check(holder.stdout.readline().strip() == b"held", "the stand-in for Excel did not hold the file")
            run.watch_maps()
            run.start("2026-12-18 10:00:00", audio="dummy", env_extra={"LANG": lang}, unset=("LANG", "LC_ALL"))
            check(run.wait_exit() == 1, "exit status %s, wanted 1" % run.proc.returncode)
            line = e2e.only_line(run.stderr_lines(), "a held reminder file")
            start = h.REMINDER_FILE + (": cannot be read: " if lang == "C.UTF-8" else ": 読み込めません: ")
            check(line.startswith(start) and line.endswith(hint), "stderr %r: wanted %r ... %r" % (line, start, hint))
            words = line[len(start):-len(hint)]
            check(words and "Permission denied" not in words, "not Windows' own words: %r" % words)
            if lang != "C.UTF-8":
                check(not words.isascii(), "Windows' words are not in Japanese: %r" % words)
            check(not run.lunedra_mapped(), "a window was mapped for a file that cannot be read")
        finally:
            holder.stdin.close()
            holder.wait(10)


@case("utf8_file/japanese")
def utf8_file_japanese(ctx):
    # A file saved by Excel's "CSV UTF-8": the way back is Excel's own entry, by the name
    # a Japanese Excel gives it, and nothing Windows does not have.
    with ctx.run() as run:
        run.write_reminders(raw=(e2e.HEADER + "\n7:00,30,起床,おはよう\n").encode("utf-8-sig"))
        run.start("2026-12-18 10:00:00", audio="dummy", env_extra={"LANG": "ja_JP.UTF-8"}, unset=("LANG", "LC_ALL"))
        check(run.wait_exit() == 1, "exit status %s, wanted 1" % run.proc.returncode)
        line = e2e.only_line(run.stderr_lines(), "a UTF-8 file")
        wanted = "このファイルは UTF-8 のようです: Excel で「CSV (コンマ区切り)」として保存してください"
        check(line.startswith(h.REMINDER_FILE + " 1 行目: ") and line.endswith(wanted), "stderr %r" % line)
        check("iconv" not in line and "Shift_JIS)" not in line, "a hint for another system: %r" % line)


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
        example = f.read()
    example.decode("shift_jis")   # the example is Shift_JIS, as Excel saves it
    crlf_example(example, ctx.demo_dir)
    with open(os.path.join(folder, "README.txt"), "rb") as f:
        check("同じフォルダー" in f.read().decode("utf-8-sig"), "the zip's read-me is not the zip's own")
    check_licences(os.path.join(folder, "licenses"))
    try:
        # Started in the unpacked folder itself, as a double click does.
        with WineRun(folder, folder) as run:
            run_and_close(run)
    finally:
        shutil.rmtree(unpacked, ignore_errors=True)


class Installed:
    """A Wine prefix of its own with its own home, so that Documents is a folder of the
    test, and (once display() is called) a screen with openbox for the programs."""

    def __init__(self, workdir, lang=None):
        self.workdir_root = workdir
        self.home = os.path.join(workdir, "home")
        os.makedirs(self.home)
        self.prefix = os.path.join(workdir, "prefix")
        self.env = dict(os.environ, HOME=self.home, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", SDL_AUDIODRIVER="dummy")
        if lang:
            # Wine's display language, which the installer follows.
            self.env.update(LANG=lang, LC_ALL=lang)
        self.xvfb = self.wm = None
        self.wine("wineboot", "-i")
        user = os.path.join(self.prefix, "drive_c", "users", os.environ.get("USER") or "root")
        if not os.path.isdir(user):
            user = [os.path.join(self.prefix, "drive_c", "users", u)
                    for u in os.listdir(os.path.join(self.prefix, "drive_c", "users")) if u != "Public"][0]
        self.programs = os.path.join(user, "AppData", "Local", "Programs", "Lunedra")
        self.documents = os.path.realpath(os.path.join(user, "Documents"))
        self.workdir = os.path.join(self.documents, "Lunedra")
        self.menu = os.path.join(user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")
        self.entry = os.path.join(self.menu, "Lunedra", "Lunedra.lnk")
        self.autostart = os.path.join(self.menu, "StartUp", "Lunedra.lnk")   # as Wine spells it

    def wine(self, *args, timeout=120, check_status=True):
        # Into a file, not a pipe: a Lunedra that the installer starts would hold a pipe
        # open, and the call would wait for its end.
        with open(os.path.join(self.workdir_root, "wine.log"), "ab+") as log:
            start = log.seek(0, os.SEEK_END)
            status = subprocess.run([WINE, *args], env=self.env, stdout=subprocess.DEVNULL, stderr=log,
                                    timeout=timeout).returncode
            log.seek(start)
            if check_status:
                check(status == 0, "wine %r: status %d, %r" % (args, status, log.read()[-500:]))
        return status

    def finish(self):
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=60)

    def display(self):
        # Room for Lunedra beside the installer's window.
        self.xvfb = RoomyXvfb(self.workdir_root, "1280x800x24")
        self.env["DISPLAY"] = self.xvfb.name
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)

    def xdotool(self, *args):
        out = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.xvfb.name),
                             capture_output=True, text=True, timeout=10)
        return out.stdout.split()

    def windows_named(self, name, exact=True):
        return self.xdotool("search", "--name", "^%s%s" % (re.escape(name), "$" if exact else ""))

    def lunedras(self):
        return wine_processes("lunedra.exe", self.prefix)

    def start_lunedra(self):
        """Starts Lunedra by the Start-menu entry, as the user does; returns its unix pid."""
        subprocess.Popen([WINE, "start", "/unix", self.entry], env=self.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
        check(h.poll(lambda: self.windows_named(h.CAPTION), 30, interval=0.2),
              "the Start-menu entry opened no Lunedra window")
        pids = self.lunedras()
        check(len(pids) == 1, "lunedra.exe processes: %r" % pids)
        return pids[0]

    def program_files(self):
        found = []
        for folder, _, files in os.walk(self.programs):
            found += [os.path.relpath(os.path.join(folder, f), self.programs) for f in files]
        return sorted(found)

    def screenshot(self, path):
        subprocess.run([h.IMPORT, "-window", "root", path], env=dict(os.environ, DISPLAY=self.xvfb.name),
                       check=True, capture_output=True, timeout=30)

    def close(self):
        for pid in self.lunedras() + wine_processes("dawnbell.exe", self.prefix):
            h._kill(pid)
        if self.wm is not None:
            self.wm.kill()
            self.wm.wait(5)
        if self.xvfb is not None:
            self.xvfb.stop()
        subprocess.run([WINESERVER, "-k"], env=self.env, capture_output=True, timeout=30)


def installed_case(fn, lang=None):
    """A case with a fresh prefix, removed afterwards."""
    def run(ctx):
        import tempfile
        workdir = tempfile.mkdtemp(prefix="lunedra-setup-")
        inst = None
        try:
            inst = Installed(workdir, lang)
            fn(ctx, inst)
        finally:
            if inst is not None:
                inst.close()
            shutil.rmtree(workdir, ignore_errors=True)
    return run


def reg_values(inst, key):
    """The values of a registry key, by name: (type, data text)."""
    out = subprocess.run([WINE, "reg", "query", key], env=inst.env, capture_output=True, timeout=60)
    values = {}
    for line in out.stdout.decode("utf-8", "replace").splitlines():
        m = re.match(r"\s+(\S+)\s+(REG_\w+)\s+(.*?)\s*$", line)
        if m:
            values[m.group(1)] = (m.group(2), m.group(3))
    return values


def lnk_mentions(path, text):
    with open(path, "rb") as f:
        data = f.read()
    return text.encode("utf-16-le") in data or text.encode("utf-8") in data


def crlf_example(data, demo):
    """The Windows example must be the Linux one with CR LF line ends and nothing else."""
    with open(os.path.join(demo, h.REMINDER_FILE), "rb") as f:
        linux = f.read()
    check(b"\r" not in linux, "the Linux example has CR bytes")
    check(data == linux.replace(b"\n", b"\r\n"), "the example is not the Linux one with CR LF line ends")


UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lunedra"
MENU_NAMES = {"ja": ("リマインダーのフォルダーを開く", "リマインダーを編集"),
              "en": ("Open the reminder folder", "Edit the reminders")}


def package_installer(ctx, inst):
    setup = package(ctx, "LunedraSetup-*.exe")
    inst.wine(setup, "/S", "/AUTOSTART")
    inst.finish()
    for wanted in ("lunedra.exe", "dawnbell.exe", "SDL2.dll", "mplus-1p-light.ttf", "image/icon/眠.png",
                   "licenses/Lunedra.txt", "locale/ja/LC_MESSAGES/lunedra.mo", "uninstall.exe"):
        check(os.path.isfile(os.path.join(inst.programs, wanted)), "%s not installed" % wanted)
    for wanted in (h.REMINDER_FILE, "sound1/chime.mp3", "sound2/confirm.mp3", "dawnbell/wakeup.mp3"):
        check(os.path.isfile(os.path.join(inst.workdir, wanted)), "%s not in Documents\\Lunedra" % wanted)
    with open(os.path.join(inst.workdir, h.REMINDER_FILE), "rb") as f:
        crlf_example(f.read(), ctx.demo_dir)
    check(os.path.isfile(inst.entry), "no Start-menu entry")
    check(os.path.isfile(inst.autostart), "/AUTOSTART made no Startup entry")
    # On this (Japanese) Windows the two ways to the user's files carry Japanese names.
    folder_entry, edit_entry = (os.path.join(os.path.dirname(inst.entry), n + ".lnk") for n in MENU_NAMES["ja"])
    check(os.path.isfile(folder_entry) and os.path.isfile(edit_entry),
          "Start-menu folder: %r" % os.listdir(os.path.dirname(inst.entry)))
    check(lnk_mentions(folder_entry, "explorer.exe") and lnk_mentions(folder_entry, "Lunedra"),
          "the folder entry does not open Documents\\Lunedra in Explorer")
    check(lnk_mentions(edit_entry, h.REMINDER_FILE), "the edit entry does not open the reminder file")
    # The installed read-me says where the user's files are; the zip's does not.
    with open(os.path.join(inst.programs, "README.txt"), "rb") as f:
        readme = f.read().decode("utf-8-sig")
    check("ドキュメント" in readme and "Documents" in readme and "リマインダーを編集" in readme,
          "the installed read-me does not lead to Documents\\Lunedra")
    check("同じフォルダー" not in readme, "the installed read-me is the zip's")
    entry = reg_values(inst, UNINSTALL_KEY)
    version = os.environ["LUNEDRA_VERSION"]
    for name, wanted in (("DisplayName", "Lunedra"), ("DisplayVersion", version),
                         ("Publisher", "The Lunedra maintainers")):
        check(entry.get(name, (None, None))[1] == wanted, "uninstall entry %s: %r" % (name, entry.get(name)))
    check(entry.get("URLInfoAbout", ("", ""))[1].startswith("https://"), "URLInfoAbout: %r" % (entry.get("URLInfoAbout"),))
    check(entry.get("DisplayIcon", ("", ""))[1].lower().endswith("lunedra.exe,0"), "DisplayIcon %r" % (entry.get("DisplayIcon"),))
    size = entry.get("EstimatedSize", ("", "0"))
    check(size[0] == "REG_DWORD" and int(size[1], 0) * 1024 >= sum(
        os.path.getsize(os.path.join(inst.programs, f)) for f in inst.program_files()) * 0.9,
        "EstimatedSize %r" % (size,))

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
    # Started anywhere but in Documents\\Lunedra, it would have found no sound1 folder and
    # ended before opening a window.
    inst.display()
    h._kill(inst.start_lunedra())

    inst.wine(os.path.join(inst.programs, "uninstall.exe"), "/S")
    # The uninstaller runs on from a copy of itself; it is done when the folder is gone.
    check(h.poll(lambda: not os.path.exists(inst.programs), 60, interval=0.2),
          "the programs are still there: %r" % (os.listdir(inst.programs) if os.path.exists(inst.programs) else None))
    inst.finish()
    check(not os.path.exists(os.path.dirname(inst.entry)) and not os.path.exists(inst.autostart), "a shortcut is left")
    check(inst.wine("reg", "query", UNINSTALL_KEY, check_status=False) != 0, "the uninstall entry is left")
    with open(os.path.join(inst.workdir, h.REMINDER_FILE), "rb") as f:
        check(f.read() == mine, "the uninstaller touched the user's reminder file")
    check(os.path.isfile(os.path.join(inst.workdir, "sound1", "mine.mp3")), "the user's sound is gone")


OLD_COPY = b"\0old copy of Lunedra's installer test"


def mark_installed(inst):
    """Marks every installed file as an old copy; the programs still run with the mark."""
    for name in inst.program_files():
        with open(os.path.join(inst.programs, name), "ab") as f:
            f.write(OLD_COPY)


def installed_and_marked_old(ctx, inst):
    """Installs the package, marks its files as old copies and shows the display; gives
    the installer and the list of installed files, to see later what an update replaced."""
    setup = package(ctx, "LunedraSetup-*.exe")
    inst.wine(setup, "/S")
    inst.finish()
    mark_installed(inst)
    before = inst.program_files()
    inst.display()
    return setup, before


def old_copies(inst):
    left = []
    for name in inst.program_files():
        with open(os.path.join(inst.programs, name), "rb") as f:
            if f.read().endswith(OLD_COPY):
                left.append(name)
    return left


def uninstall_and_wait(inst):
    status = inst.wine(os.path.join(inst.programs, "uninstall.exe"), "/S", check_status=False)
    # The uninstaller runs on from a copy of itself.
    h.poll(lambda: not os.path.exists(os.path.join(inst.programs, "uninstall.exe")), 60, interval=0.2)
    inst.finish()
    return status


def update_over_running(ctx, inst):
    # With start at sign-in, Lunedra normally runs when an update comes.
    setup = package(ctx, "LunedraSetup-*.exe")
    inst.wine(setup, "/S", "/AUTOSTART")
    inst.finish()
    mark_installed(inst)
    inst.display()
    old = inst.start_lunedra()
    # Not waited for with wineserver -w: the installer leaves a new Lunedra running.
    status = inst.wine(setup, "/S", check_status=False)
    check(status == 0, "the update over a running Lunedra ended with status %d" % status)
    check(old_copies(inst) == [], "files left from before the update: %r" % old_copies(inst))
    check(h.poll(lambda: h.process_state(old) in (None, "Z"), 10), "the old Lunedra still runs")
    # Started again by the installer, in Documents\\Lunedra: elsewhere it would have found
    # no sound folders and opened no window.
    check(h.poll(lambda: inst.windows_named(h.CAPTION), 30, interval=0.2), "Lunedra was not started again")
    new = inst.lunedras()
    check(len(new) == 1 and new[0] != old, "lunedra.exe after the update: %r (old %d)" % (new, old))


def uninstall_running(ctx, inst):
    setup = package(ctx, "LunedraSetup-*.exe")
    inst.wine(setup, "/S")
    inst.finish()
    inst.display()
    old = inst.start_lunedra()
    status = uninstall_and_wait(inst)
    check(status == 0, "the uninstaller ended with status %d" % status)
    left = inst.program_files() if os.path.exists(inst.programs) else []
    check(left == [], "program files left: %r" % left)
    check(h.process_state(old) in (None, "Z"), "Lunedra still runs")
    check(inst.wine("reg", "query", UNINSTALL_KEY, check_status=False) != 0, "the uninstall entry is left")
    check(not os.path.exists(os.path.dirname(inst.entry)), "the Start-menu folder is left")


def busy_lunedra(inst):
    """A Lunedra that cannot answer for longer than the installer waits: its chime (the
    17-s wake-up clip here) plays as it starts, and the loop stands while a clip plays."""
    shutil.copy(os.path.join(inst.workdir, "dawnbell", "wakeup.mp3"), os.path.join(inst.workdir, "sound1", "chime.mp3"))
    pid = inst.start_lunedra()
    return pid


def update_over_stuck(ctx, inst):
    # A Lunedra that does not end in time: the update stops with an error, before it has
    # replaced anything, rather than report success over old files.
    setup, before = installed_and_marked_old(ctx, inst)
    busy_lunedra(inst)
    status = inst.wine(setup, "/S", check_status=False)
    check(status == 2, "the update over a Lunedra that did not end: status %d, wanted 2" % status)
    check(sorted(old_copies(inst)) == before, "the stopped update replaced %r" % sorted(set(before) - set(old_copies(inst))))


def uninstall_stuck(ctx, inst):
    setup = package(ctx, "LunedraSetup-*.exe")
    inst.wine(setup, "/S")
    inst.finish()
    inst.display()
    busy_lunedra(inst)
    status = inst.wine(os.path.join(inst.programs, "uninstall.exe"), "/S", "_?=" + windows_path(inst.programs),
                       check_status=False)
    check(status == 2, "the uninstaller over a Lunedra that did not end: status %d, wanted 2" % status)
    # Nothing can be removed later without the uninstaller and its entry.
    check(os.path.isfile(os.path.join(inst.programs, "uninstall.exe")), "the uninstaller removed itself")
    check(inst.wine("reg", "query", UNINSTALL_KEY, check_status=False) == 0, "the uninstall entry is gone")


def shown_to_user(inst, name):
    """A screenshot of the whole screen, kept with the case and, when LUNEDRA_SCREENSHOTS
    names a folder, there too (the pictures in docs/windows come from such a run)."""
    path = os.path.join(inst.workdir_root, name + ".png")
    inst.screenshot(path)
    folder = os.environ.get("LUNEDRA_SCREENSHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        shutil.copy(path, os.path.join(folder, name + ".png"))


def interactive_update(ctx, inst, answer):
    # The installer started by hand over a running Lunedra says so before it closes it;
    # the user may say no, and then nothing is replaced.
    setup, before = installed_and_marked_old(ctx, inst)
    old = inst.start_lunedra()
    title = "Lunedra %s Setup" % os.environ["LUNEDRA_VERSION"]   # NSIS ends it with a space
    installer = subprocess.Popen([WINE, setup], env=inst.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        pages = h.poll(lambda: inst.windows_named(title, exact=False), 30, interval=0.2)
        check(pages, "no installer window")
        time.sleep(1)
        inst.xdotool("windowactivate", "--sync", pages[0], "key", "Return")   # Install
        box = h.poll(lambda: [w for w in inst.windows_named(title, exact=False) if w not in pages], 20, interval=0.2)
        check(box, "the installer did not ask before closing Lunedra")
        check(inst.lunedras() == [old], "Lunedra was closed before the user answered")
        time.sleep(1)
        if answer == "ok":
            shown_to_user(inst, "installer-asks-to-close-lunedra")
        inst.xdotool("windowactivate", "--sync", box[0], "key", "Return" if answer == "ok" else "Escape")
        if answer == "cancel":
            time.sleep(3)
            check(inst.lunedras() == [old], "lunedra.exe after the user said no: %r" % inst.lunedras())
            check(sorted(old_copies(inst)) == before, "files were replaced after the user said no")
            return
        check(h.poll(lambda: h.process_state(old) in (None, "Z"), 15), "the old Lunedra still runs")
        # Started again by the installer once the files are in place.
        check(h.poll(lambda: [p for p in inst.lunedras() if p != old] and inst.windows_named(h.CAPTION), 30,
                     interval=0.2), "Lunedra was not started again")
        time.sleep(2)
        shown_to_user(inst, "installer-done-lunedra-running-again")
        check(old_copies(inst) == [], "files left from before the update: %r" % old_copies(inst))
        inst.xdotool("windowactivate", "--sync", pages[0], "key", "Return")   # Finish
        check(installer.wait(30) == 0, "the installer ended with status %s" % installer.returncode)
        check(len(inst.lunedras()) == 1, "lunedra.exe after Finish: %r" % inst.lunedras())
    finally:
        if installer.poll() is None:
            installer.kill()


# As the Japanese user of the trial: the names in the Start menu are Japanese.
CASES["package/installer"] = installed_case(package_installer, lang="ja_JP.UTF-8")
for _name, _fn in (("update_over_running", update_over_running), ("uninstall_running", uninstall_running),
                   ("update_over_stuck", update_over_stuck), ("uninstall_stuck", uninstall_stuck)):
    CASES["package/installer/" + _name] = installed_case(_fn)
for _answer in ("ok", "cancel"):
    CASES["package/installer/interactive_update/" + _answer] = installed_case(
        lambda ctx, inst, a=_answer: interactive_update(ctx, inst, a))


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

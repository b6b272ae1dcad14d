"""Running Lunedra as a user would, under a private X server and a faked clock.

Every run gets its own Xvfb display and its own copy of build/demo, so cases can run
side by side. Whatever a run starts is ended in Run.close(), which the cases call from
a finally block (through the context manager), also when an assertion fails.
"""

import array
import math
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
# The project's one way each to start an X server, a sound server, and Lunedra on a demo copy.
import demo  # noqa: E402
import pulse  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

# python3-xlib is imported where it is used, so that listing the cases needs nothing
# beyond the standard library.

# The version comes from the build (CTest sets LUNEDRA_VERSION from project()).
CAPTION = "Lunedra_v" + os.environ.get("LUNEDRA_VERSION", "")
REMINDER_FILE = "リマインダーテキスト.csv"
# ImageMagick by full path: another `convert`/`import` may come first on PATH.
IMPORT = "/usr/bin/import"
CONVERT = "/usr/bin/convert"

BACKCOLOR = (35, 38, 53)
COLOR1 = (151, 132, 99)

# What SDL_mixer opens by default and the disk driver writes: 44100 Hz, S16LE, stereo.
AUDIO_RATE = 44100
AUDIO_FRAME_BYTES = 4


class CaseFailure(AssertionError):
    pass


class Cases(dict):
    """The cases of a suite by name, each its own CTest test; `case` and `table` are the
    decorators that register them."""

    def case(self, name):
        def register(fn):
            self[name] = fn
            return fn
        return register

    def table(self, prefix, rows):
        """Registers one case per row of a table, named prefix/row."""
        def register(fn):
            for row_name, row in rows.items():
                self["%s/%s" % (prefix, row_name)] = (lambda ctx, row=row: fn(ctx, row))
            return fn
        return register


def check(condition, message):
    if not condition:
        raise CaseFailure(message)


def poll(predicate, timeout, interval=0.02):
    """Returns the predicate's first truthy value, or None when the time is up."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


# ---------------------------------------------------------------- pictures

class Image:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        o = (y * self.width + x) * 3
        return tuple(self.data[o:o + 3])

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self.data)


def parse_ppm(blob):
    fields, i = [], 0
    while len(fields) < 4:
        while blob[i:i + 1].isspace():
            i += 1
        if blob[i:i + 1] == b"#":
            while blob[i:i + 1] not in (b"\n", b""):
                i += 1
            continue
        j = i
        while not blob[j:j + 1].isspace():
            j += 1
        fields.append(blob[i:j])
        i = j
    check(fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit binary PPM: %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    data = blob[i + 1:i + 1 + width * height * 3]
    check(len(data) == width * height * 3, "PPM data is short")
    return Image(width, height, data)


def image_file(path):
    """Any picture ImageMagick reads, as RGB without alpha."""
    out = subprocess.run([CONVERT, path, "-depth", "8", "ppm:-"], capture_output=True, check=True, timeout=30)
    return parse_ppm(out.stdout)


def composite_on(png, background, width, height):
    """The PNG laid over a plain background, as an RGBA blit onto the window does it."""
    colour = "rgb(%d,%d,%d)" % background
    out = subprocess.run([CONVERT, "-size", "%dx%d" % (width, height), "xc:" + colour, png,
                          "-composite", "-depth", "8", "ppm:-"], capture_output=True, check=True, timeout=30)
    return parse_ppm(out.stdout)


def region_difference(a, ax, ay, b, bx, by, width, height):
    """(pixels that differ, largest channel difference) between two equal-sized regions."""
    differing, largest = 0, 0
    for row in range(height):
        oa = ((ay + row) * a.width + ax) * 3
        ob = ((by + row) * b.width + bx) * 3
        ra = a.data[oa:oa + width * 3]
        rb = b.data[ob:ob + width * 3]
        if ra == rb:
            continue
        for k in range(0, width * 3, 3):
            d = max(abs(ra[k] - rb[k]), abs(ra[k + 1] - rb[k + 1]), abs(ra[k + 2] - rb[k + 2]))
            if d:
                differing += 1
                largest = max(largest, d)
    return differing, largest


def colour_runs(img, x, y0, y1, colour):
    """The runs of rows y0 <= y < y1 where column x (or any of the columns, given a list) has
    exactly the colour, as (top, bottom) inclusive."""
    columns = x if isinstance(x, (list, tuple)) else [x]
    runs, start = [], None
    for y in range(y0, y1):
        inside = any(img.pixel(c, y) == colour for c in columns)
        if inside and start is None:
            start = y
        elif not inside and start is not None:
            runs.append((start, y - 1))
            start = None
    if start is not None:
        runs.append((start, y1 - 1))
    return runs


# ---------------------------------------------------------------- sound

def audio_frames(path, start_byte=0, end_byte=None):
    """The samples of a disk-driver capture between two byte offsets, whole frames only."""
    with open(path, "rb") as f:
        f.seek(start_byte)
        blob = f.read() if end_byte is None else f.read(max(0, end_byte - start_byte))
    blob = blob[:len(blob) - len(blob) % AUDIO_FRAME_BYTES]
    samples = array.array("h")
    samples.frombytes(blob)
    return samples


def peak(samples):
    return max((abs(s) for s in samples), default=0)


def loud_runs(samples, threshold=200, gap_seconds=0.1):
    """Stretches of sound as (first frame, last frame), with pauses shorter than the gap bridged."""
    gap = int(gap_seconds * AUDIO_RATE)
    runs, start, last = [], None, None
    for frame in range(len(samples) // 2):
        if abs(samples[2 * frame]) >= threshold or abs(samples[2 * frame + 1]) >= threshold:
            if start is None:
                start = frame
            elif frame - last > gap:
                runs.append((start, last))
                start = frame
            last = frame
    if start is not None:
        runs.append((start, last))
    return runs


def seconds_to_bytes(seconds):
    return int(seconds * AUDIO_RATE) * AUDIO_FRAME_BYTES


class Play:
    """One opening of the audio device: when its first block came, when it closed (None
    while open), and what it played."""

    def __init__(self, opened_at):
        self.opened_at, self.closed_at, self.data = opened_at, None, bytearray()

    def samples(self):
        blob = bytes(self.data[:len(self.data) - len(self.data) % AUDIO_FRAME_BYTES])
        out = array.array("h")
        out.frombytes(blob)
        return out

    def sounds(self):
        """Stretches of sound as (start, end) in seconds from the play's first block."""
        if self.closed_at is not None and hasattr(self, "_sounds"):
            return self._sounds
        runs = [(a / AUDIO_RATE, b / AUDIO_RATE) for a, b in loud_runs(self.samples())]
        if self.closed_at is not None:
            self._sounds = runs
        return runs


class AudioCapture:
    """SDL's disk driver writes into a FIFO that this thread drains, so that every opening
    of the device is seen as a play of its own: the clip player opens the device for
    each clip and closes it after, and the driver would start a plain file anew each
    time. All that is played is also appended to `whole`, in the order it came."""

    def __init__(self, fifo, whole):
        os.mkfifo(fifo)
        self.fifo, self.whole = fifo, open(whole, "wb")
        self.lock = threading.Lock()
        self.plays = []
        self.stopping = False
        self.thread = threading.Thread(target=self._drain, daemon=True)
        self.thread.start()

    def _drain(self):
        while not self.stopping:
            # Held open for reading, so that the driver's open for writing never blocks.
            fd = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
            play = None
            try:
                while not self.stopping:
                    ready, _, _ = select.select([fd], [], [], 0.05)
                    if not ready:
                        continue
                    chunk = os.read(fd, 65536)
                    if not chunk:   # the writer closed the device
                        break
                    with self.lock:
                        if play is None:
                            play = Play(time.monotonic())
                            self.plays.append(play)
                        play.data += chunk
                        self.whole.write(chunk)
                        self.whole.flush()
            finally:
                os.close(fd)
                with self.lock:
                    if play is not None:
                        play.closed_at = time.monotonic()

    def closed_plays(self):
        with self.lock:
            return [p for p in self.plays if p.closed_at is not None]

    def stop(self):
        self.stopping = True
        self.thread.join(5)
        self.whole.close()


# ---------------------------------------------------------------- processes

def _readlink(path):
    try:
        return os.readlink(path)
    except OSError:
        return None


def processes_named(name, cwd, forks=False):
    """Pids of live processes whose executable is called `name` and whose working directory is cwd.

    A library may fork inside such a program to start a helper: dawnbell's SDL forks one
    to start a D-Bus session bus where there is a display and no bus. Until the helper's
    exec it is a copy of the program in the same folder, and on a busy machine it stays
    one long enough to be seen. Such a fork (its parent is one of the processes found)
    is not another start of the program, and is left out unless `forks` is true."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        exe = _readlink("/proc/%s/exe" % entry)
        if exe is None:
            continue
        if os.path.basename(exe.replace(" (deleted)", "")) != name:
            continue
        if _readlink("/proc/%s/cwd" % entry) != cwd:
            continue
        stat = process_stat(int(entry))
        if stat is None or stat[0] == "Z":
            continue
        found[int(entry)] = int(stat[1])
    return sorted(pid for pid, parent in found.items() if forks or parent not in found)


def process_stat(pid):
    """The fields of /proc/PID/stat after the name (state, parent, ...), or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def process_state(pid):
    stat = process_stat(pid)
    return stat[0] if stat else None


def describe_processes(pids):
    """What the system says of each process, for a failure message: its parent, state,
    start (clock ticks after boot), threads, command line and the parent it was started by."""
    out = []
    for pid in pids:
        try:
            fields = process_stat(pid)
            if fields is None:
                raise OSError
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                cmdline = f.read().split(b"\0")
            with open("/proc/%d/environ" % pid, "rb") as f:
                named = [v for v in f.read().split(b"\0") if v.startswith(b"LUNEDRA_PARENT_PID=")]
            out.append("%d: state %s, parent %s, started %s, threads %s, %r, %r" % (
                pid, fields[0], fields[1], fields[19], fields[17], cmdline, named))
        except (OSError, IndexError):
            out.append("%d: gone" % pid)
    return "; ".join(out)


def _kill(pid, sig=signal.SIGKILL):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


# ---------------------------------------------------------------- a sound server

class PulseServer(pulse.PulseServer):
    """The private PulseAudio daemon (scripts/lib/pulse.py), with what reaches its sink
    recorded from the start."""

    def __init__(self, workdir):
        super().__init__(workdir, sink="e2e")
        self.recording = os.path.join(workdir, "monitor.raw")

    def start(self):
        try:
            super().start()
        except RuntimeError as e:
            raise CaseFailure(str(e))
        self.record(open(self.recording, "wb"), rate=AUDIO_RATE)

    def heard(self):
        """The loudest sample that reached the sink so far."""
        return peak(audio_frames(self.recording)) if os.path.exists(self.recording) else 0


# ---------------------------------------------------------------- the X server

class Xvfb:
    """A private X server on a display number it picks itself (-displayfd), so that
    parallel cases never race for one."""

    def __init__(self, workdir, size="434x614x24"):
        self.log = open(os.path.join(workdir, "xvfb.log"), "wb")
        try:
            self.proc, self.name = start_xvfb(size, log=self.log)
        except RuntimeError:
            self.log.close()
            raise CaseFailure("Xvfb did not report a display (see %s)" % self.log.name)
        from Xlib import display as xdisplay
        self.x = xdisplay.Display(self.name)

    def stop(self):
        try:
            if getattr(self, "x", None) is not None:
                self.x.close()
        except Exception:
            pass
        stop_xvfb(self.proc)
        self.log.close()


# ---------------------------------------------------------------- a run of Lunedra

def scaled(length, s):
    """A length of the layout in pixels at scale s, rounded as the program rounds it."""
    return int(math.floor(abs(length) * s + 0.5)) * (1 if length >= 0 else -1)


class Run:
    """A demo copy, an X server and (once started) Lunedra in that copy. With a scale,
    Lunedra is asked to draw at it (LUNEDRA_SCALE) and the screen is that much larger."""

    def __init__(self, bin_dir, demo_dir, helper=None, screen=None, scale=1):
        self.bin_dir, self.helper = bin_dir, helper
        self.scale = scale
        if screen is None:
            screen = "%dx%dx24" % (self.px(434), self.px(614))
        self.workdir = tempfile.mkdtemp(prefix="lunedra-e2e-")
        self.dir = demo.copy_demo(demo_dir, self.workdir)
        self.audio_file = os.path.join(self.workdir, "audio.raw")
        self.capture = None
        self.stdout_path = os.path.join(self.workdir, "stdout.txt")
        self.stderr_path = os.path.join(self.workdir, "stderr.txt")
        self.proc = None
        self.outputs = []
        self.window = None
        self.failed = False
        self.map_watch = None
        try:
            self.xvfb = Xvfb(self.workdir, screen)
        except BaseException:
            shutil.rmtree(self.workdir, ignore_errors=True)
            raise

    # -- context manager: whatever happens, nothing is left running
    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        self.failed = kind is not None
        self.close()
        return False

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            _kill(self.proc.pid)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                pass
        # The companion outlives Lunedra when Lunedra is killed, and so does a Lunedra that
        # a shell started; both are found by their folder.
        for pid in processes_named("lunedra", os.path.realpath(self.dir), forks=True):
            _kill(pid)
        for pid in processes_named("dawnbell", os.path.realpath(self.dir), forks=True):
            _kill(pid)
        for f in self.outputs:
            f.close()
        if self.capture is not None:
            self.capture.stop()
        self.xvfb.stop()
        if self.failed and os.environ.get("LUNEDRA_E2E_KEEP"):
            print("kept for inspection:", self.workdir)
        else:
            shutil.rmtree(self.workdir, ignore_errors=True)

    def px(self, length):
        """Where a length of the layout lands in this run's window."""
        return scaled(length, self.scale)

    def box(self, x, y, w, h):
        """A rectangle of the layout in this run's window: its edges scaled."""
        return self.px(x), self.px(y), self.px(x + w) - self.px(x), self.px(y + h) - self.px(y)

    def art(self, relative):
        """The folder of the demo copy that holds this run's art: image/anime at 1,
        image/2x/anime at 2."""
        if self.scale == 1:
            return self.path("image/" + relative)
        return self.path("image/%gx/%s" % (self.scale, relative))

    # -- the demo copy
    def path(self, relative):
        return os.path.join(self.dir, relative)

    def write_reminders(self, text=None, raw=None):
        """Writes the reminder file from UTF-8 text (saved as Shift_JIS, as the build does)
        or from raw bytes."""
        data = raw if raw is not None else text.encode("shift_jis")
        with open(self.path(REMINDER_FILE), "wb") as f:
            f.write(data)

    def watch_maps(self):
        """From now on, every window mapped on the display is recorded."""
        from Xlib import X
        root = self.xvfb.x.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.xvfb.x.sync()
        self.map_watch = []

    def mapped_windows(self):
        from Xlib import X
        x = self.xvfb.x
        x.sync()
        while x.pending_events():
            e = x.next_event()
            if e.type == X.MapNotify:
                self.map_watch.append(e.window.id)
        return list(self.map_watch)

    # -- the program
    def start(self, fake_time, frozen=False, audio="disk", env_extra=None, shell=None):
        """Starts Lunedra in the demo copy with the clock at fake_time ("YYYY-MM-DD hh:mm:ss");
        the clock runs on from there unless frozen. env_extra adds to the environment (None
        removes a name); shell is a bash command line that runs Lunedra as "$0"."""
        env = demo.lunedra_env(self.xvfb.name, self.workdir, fake_time, frozen, audio)
        if self.scale != 1:
            env["LUNEDRA_SCALE"] = "%g" % self.scale
        if audio == "disk":
            fifo = os.path.join(self.workdir, "audio.fifo")
            self.capture = AudioCapture(fifo, self.audio_file)
            env["SDL_DISKAUDIOFILE"] = fifo
        for name, value in (env_extra or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        wrapper = ["/bin/bash", "-c", shell] if shell is not None else []
        # Files, not pipes: the program never blocks on a full pipe, and a case reads
        # what it printed so far at any moment.
        out, err = open(self.stdout_path, "wb"), open(self.stderr_path, "wb")
        self.outputs += [out, err]
        self.proc = demo.start(self.bin_dir, self.dir, env, wrapper, stdout=out, stderr=err)
        self.started_at = time.monotonic()
        return self

    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise CaseFailure("Lunedra still runs %ss later; stdout: %r" % (timeout, self.stdout_lines()))

    # -- what it prints
    @staticmethod
    def _lines(path):
        with open(path, "rb") as f:
            blob = f.read()
        # A line counts once its newline is out: the program flushes whole lines.
        complete = blob[:blob.rfind(b"\n") + 1]
        return complete.decode("utf-8", errors="replace").splitlines()

    def stdout_lines(self):
        return self._lines(self.stdout_path)

    def stderr_lines(self):
        # SDL's disk audio driver announces itself on stderr; that is not the program speaking.
        return [l for l in self._lines(self.stderr_path) if not l.startswith("CRITICAL: ")]

    def wait_line(self, wanted, timeout=15, after=0):
        """Waits for a stdout line equal to `wanted` (or satisfying it, if callable) at
        index >= after; returns its index."""
        match = wanted if callable(wanted) else (lambda line: line == wanted)

        def found():
            lines = self.stdout_lines()
            for i in range(after, len(lines)):
                if match(lines[i]):
                    return i + 1  # truthy also for index 0
            if self.proc.poll() is not None:
                raise CaseFailure("Lunedra ended (status %s) before printing %r; stdout: %r; stderr: %r"
                                  % (self.proc.returncode, wanted, lines, self.stderr_lines()))
            return None

        index = poll(found, timeout)
        if index is None:
            raise CaseFailure("no line %r within %ss; stdout: %r" % (wanted, timeout, self.stdout_lines()))
        return index - 1

    # -- its window
    def find_window(self, timeout=15):
        def found():
            ids = self.windows_named_now()
            if not ids and self.proc.poll() is not None:
                raise CaseFailure("Lunedra ended (status %s) without a window; stderr: %r"
                                  % (self.proc.returncode, self.stderr_lines()))
            return ids

        ids = poll(found, timeout, interval=0.05)
        check(ids, "no window named %s within %ss; stderr: %r" % (CAPTION, timeout, self.stderr_lines()))
        self.window = int(ids[0])
        return self.window

    def windows_named_now(self):
        out = subprocess.run(["xdotool", "search", "--name", "^%s$" % CAPTION], env=self._xenv(),
                             capture_output=True, text=True, timeout=10)
        return out.stdout.split()

    def window_name(self):
        out = subprocess.run(["xdotool", "getwindowname", str(self.window)], env=self._xenv(),
                             capture_output=True, text=True, timeout=10, check=True)
        return out.stdout.rstrip("\n")

    def window_size(self):
        g = self.xvfb.x.create_resource_object("window", self.window).get_geometry()
        return g.width, g.height

    def screenshot(self, name=None):
        out = subprocess.run([IMPORT, "-window", str(self.window), "-depth", "8", "ppm:-"], env=self._xenv(),
                             capture_output=True, timeout=30)
        check(out.returncode == 0, "import failed: %r" % out.stderr)
        img = parse_ppm(out.stdout)
        if name:
            img.save(os.path.join(self.workdir, name + ".ppm"))
        return img

    def wait_screen(self, predicate, timeout=10, what="the expected picture"):
        """Takes screenshots until one satisfies the predicate; returns it."""
        last = []

        def good():
            last[:] = [self.screenshot()]
            return predicate(last[0])

        if poll(good, timeout, interval=0.1) is None:
            if last:
                last[0].save(os.path.join(self.workdir, "last-screenshot.ppm"))
            raise CaseFailure("the window never showed %s within %ss" % (what, timeout))
        return last[0]

    # -- the user's hand
    def _xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self._xenv(), check=True, timeout=10)

    def move_mouse(self, x, y):
        self._xdotool("mousemove", "--window", str(self.window), str(x), str(y))

    def click(self, x, y):
        # SDL polls the button state, so it has to stay down for a few of its passes.
        self.move_mouse(x, y)
        self._xdotool("mousedown", "1")
        time.sleep(0.1)
        self._xdotool("mouseup", "1")

    def hold_click_until(self, x, y, line, timeout=15, after=0):
        """Presses at (x, y) and releases as soon as the line is printed, so that the press
        lands even while a clip blocks the loop and acts in exactly one pass."""
        self.move_mouse(x, y)
        self._xdotool("mousedown", "1")
        try:
            return self.wait_line(line, timeout, after)
        finally:
            self._xdotool("mouseup", "1")

    def request_close(self):
        """WM_DELETE_WINDOW, as a window manager sends it for the close box."""
        from Xlib import X
        from Xlib.protocol import event as xevent
        x = self.xvfb.x
        win = x.create_resource_object("window", self.window)
        protocols = x.intern_atom("WM_PROTOCOLS")
        delete = x.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=win, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        win.send_event(message, event_mask=X.NoEventMask)
        x.flush()

    def terminate(self):
        self.proc.send_signal(signal.SIGTERM)

    def _xenv(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.xvfb.name
        return env

    # -- its sound
    def audio_size(self):
        try:
            return os.path.getsize(self.audio_file)
        except OSError:
            return 0

    def wait_plays(self, count, timeout=15):
        """Waits until `count` plays with sound in them have ended; returns those plays."""
        def ended():
            plays = [p for p in self.capture.closed_plays() if p.sounds()]
            return plays if len(plays) >= count else None

        plays = poll(ended, timeout, interval=0.05)
        if plays is None:
            raise CaseFailure("%d plays with sound wanted within %ss; plays so far: %r" % (
                count, timeout, [(p.opened_at - self.started_at, p.sounds()) for p in self.capture.plays]))
        return plays

    def wait_audio(self, size, timeout=15):
        """Waits until the capture holds at least `size` bytes (the disk driver writes in real time)."""
        if poll(lambda: self.audio_size() >= size, timeout, interval=0.05) is None:
            raise CaseFailure("the audio capture stayed at %d bytes, %d wanted" % (self.audio_size(), size))

    # -- reference pictures
    def render(self, width, height, background, ops, font=None):
        """A picture from tests/e2e/render_text.cpp: ops are ("fill", x, y, w, h, rgb) and
        ("text", size, x, y, rgb, text), drawn with the demo's font or the one given."""
        out = os.path.join(self.workdir, "reference-%d.ppm" % time.monotonic_ns())
        args = [self.helper, out, str(width), str(height), "%d,%d,%d" % background,
                font or self.path("mplus-1p-light.ttf")]
        for op in ops:
            if op[0] == "fill":
                _, x, y, w, h, c = op
                args.append("fill:%d,%d,%d,%d,%d,%d,%d" % (x, y, w, h, *c))
            else:
                _, size, x, y, c, text = op
                args.append("text:%d,%d,%d,%d,%d,%d,%s" % (size, x, y, *c, text))
        subprocess.run(args, check=True, timeout=30)
        with open(out, "rb") as f:
            return parse_ppm(f.read())

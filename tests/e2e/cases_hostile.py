"""Hostile pictures, sound servers that die or hang, displays of odd depths and memory
that runs out: each ends in one clear line or goes on drawing, never in a crash, a hang
or gigabytes. Registered into cases.py's table by register()."""

import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import time
import zlib

import harness as h
from harness import check

C = None          # cases.py, for its helpers; set by register()
CASES = h.Cases()
case, table = CASES.case, CASES.table


def register(cases_module):
    global C
    C = cases_module
    cases_module.CASES.update(CASES)


def wait_exit_with_usage(run, timeout=15):
    """(exit status, seconds from the start, peak resident KiB) of Lunedra, which is waited
    for here by its pid, so that the figures are its own and no other child's."""
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(run.proc.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            raise h.CaseFailure("Lunedra still runs %ss later" % timeout)
        time.sleep(0.002)
    elapsed = time.monotonic() - run.started_at
    run.proc.returncode = os.waitstatus_to_exitcode(status)
    return run.proc.returncode, elapsed, usage.ru_maxrss


# ------------------------------------------------------------------ pictures

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def png_claiming(width, height):
    """A PNG header claiming the size, with a few bytes of picture data only."""
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(b"\0" * 64)) + png_chunk(b"IEND", b""))


def transparent_png(side):
    """A real, decodable RGBA PNG of side x side transparent pixels (a few KiB)."""
    rows = (b"\0" + b"\0" * (4 * side)) * side
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


SVG_30000 = (b'<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000">'
             b'<rect width="30000" height="30000" fill="#123"/></svg>\n')
PNM_60000 = b"P6\n60000 60000\n255\n" + b"\0" * 100
# BITMAPFILEHEADER and BITMAPINFOHEADER of a 24-bit picture, 50000 pixels a side.
BMP_50000 = (b"BM" + struct.pack("<IHHI", 54 + 100, 0, 0, 54)
             + struct.pack("<IiiHHIIiiII", 40, 50000, 50000, 1, 24, 0, 0, 2835, 2835, 0, 0) + b"\0" * 100)

ICON = "image/icon/眠.png"
SPRITE = "image/anime/anime3_2_4_se.png"
BUTTON = "image/button_sound_stop_off2.png"

# Each row: the picture replaced, its new bytes, and what the one line says after the
# path. Each is refused from its header, before anything is decoded.
PICTURES = {
    "svg": (ICON, SVG_30000, "cannot load: not a PNG image"),
    "pnm": (SPRITE, PNM_60000, "cannot load: not a PNG image"),
    "bmp": (BUTTON, BMP_50000, "cannot load: not a PNG image"),
    "png_over_the_side_limit": (SPRITE, png_claiming(1025, 16),
                                "cannot load: the image is 1025 x 16 pixels, more than 1024 x 1024"),
}

# Peak memory and time a refusal before decoding may take: the whole start-up to that
# point (SDL, the display connection) and nothing of what the header claims.
REFUSAL_PEAK_KIB = 50 * 1024
REFUSAL_SECONDS = 2.0   # a bound against hanging; the figures are printed


@table("picture_refused", PICTURES)
def picture_refused(ctx, row):
    relative, data, wanted = row
    with ctx.run() as run:
        with open(run.path(relative), "wb") as f:
            f.write(data)
        run.watch_maps()
        run.start(C.DEMO_START, audio="dummy")
        status, elapsed, peak_kib = wait_exit_with_usage(run)
        print("refused after %.0f ms, peak %.1f MiB" % (elapsed * 1000, peak_kib / 1024))
        check(status == 1, "exit status %s, wanted 1; stderr %r" % (status, run.stderr_lines()))
        line = C.only_line(run.stderr_lines(), "refused picture")
        check(line.startswith(relative + ": " + wanted), "stderr %r, wanted %r" % (line, relative + ": " + wanted))
        check(run.mapped_windows() == [], "a window was mapped")
        check(peak_kib < REFUSAL_PEAK_KIB, "peak %d KiB for a refused header" % peak_kib)
        check(elapsed < REFUSAL_SECONDS, "refused only after %.1f s" % elapsed)


def sprite_paths(run):
    return sorted(os.path.join("image/anime", n) for n in os.listdir(run.path("image/anime")))


@table("picture_budget", {"over": 16, "within": 15})
def picture_budget(ctx, count):
    # 64 MiB for all pictures decoded: each 1024 x 1024 sprite takes 4 MiB, the icon and
    # the other pictures a little. Fifteen such sprites fit, sixteen do not, whichever
    # of them comes sixteenth.
    big = transparent_png(1024)
    with ctx.run() as run:
        replaced = sprite_paths(run)[:count]
        for relative in replaced:
            with open(run.path(relative), "wb") as f:
                f.write(big)
        run.start(C.DEMO_START, audio="dummy")
        if count == 16:
            status, elapsed, peak_kib = wait_exit_with_usage(run, 30)
            print("refused after %.0f ms, peak %.1f MiB" % (elapsed * 1000, peak_kib / 1024))
            check(status == 1, "exit status %s, wanted 1; stderr %r" % (status, run.stderr_lines()))
            line = C.only_line(run.stderr_lines(), "over the budget")
            m = re.fullmatch(r"(.*): cannot load: the pictures would take more than 64 MiB", line)
            check(m and m.group(1) in replaced, "stderr %r" % line)
            check(peak_kib < 120 * 1024, "peak %d KiB: more was decoded than the budget allows" % peak_kib)
        else:
            run.find_window()
            run.wait_line("[15 rows x 7 columns]")
            C.wait_running_panel(run)
            check(run.stderr_lines() == [], "stderr: %r" % run.stderr_lines())
            run.request_close()
            check(run.wait_exit(10) == 0, "exit status %s" % run.proc.returncode)


# ------------------------------------------------------------------ displays

GL_LIBRARY = re.compile(r"/(libGLX[^/]*|libGL\.so[^/]*|[^/]*_dri\.so|libLLVM[^/]*)$")


def gl_libraries(pid):
    with open("/proc/%d/maps" % pid) as f:
        return sorted({m.group(1) for line in f for m in [GL_LIBRARY.search(line.rstrip("\n"))] if m})


# Each row: the screen's depth, the environment added, and whether the window surface
# goes through OpenGL. A 30-bit screen has no pixel format that SDL's plain path knows;
# everywhere else the plain path is taken, whatever the environment asks for.
DEPTHS = {
    "30": ("434x614x30", {}, True),
    "16": ("434x614x16", {}, False),
    "24_acceleration_asked_by_environment": ("434x614x24", {"SDL_FRAMEBUFFER_ACCELERATION": "1"}, False),
}


# Channels of fewer bits (16-bit screens) or more (30-bit ones, read back as 8) round
# each colour a little.
DEPTH_TOLERANCE = 12


def frame_within_tolerance(run, img, references):
    """None when the demo's cards and the running clock's panel are in the screenshot, to
    within the rounding of the screen's depth; otherwise what is not."""
    x, y, w, hgt = C.PANEL_BOX
    panel, closest = None, []
    for clock in C.clock_candidates(run, time.monotonic()):
        if clock not in references:
            references[clock] = C.panel_reference(run, clock)
        closest.append(h.region_difference(img, x, y, references[clock], x, y, w, hgt))
        if closest[-1][1] <= DEPTH_TOLERANCE:
            panel = clock
    if panel is None:
        return "the panel shows no running clock: %r" % closest
    if "cards" not in references:
        ops = []
        for top, lines in C.DEMO_CARDS:
            ops.append(("fill", 169, top - 3, 255, C.LINE_STEP * len(lines) + 11, h.COLOR1))
            ops += [("text", 17, C.TEXT_X, top + C.LINE_STEP * i, h.BACKCOLOR, t) for i, t in enumerate(lines)]
        references["cards"] = run.render(434, 614, h.BACKCOLOR, ops)
    # The board from its top to the stop button, the sprite's corner left aside.
    differing, largest = h.region_difference(img, 174, 0, references["cards"], 174, 0, 244, C.BOARD_BOTTOM)
    if largest > DEPTH_TOLERANCE:
        return "the board differs in %d pixels, by up to %d" % (differing, largest)
    return None


@table("display_depth", DEPTHS)
def display_depth(ctx, row):
    screen, env, accelerated = row
    with ctx.run(screen=screen) as run:
        run.start(C.DEMO_START, audio="dummy", env_extra=env)
        run.find_window()
        run.wait_line("[15 rows x 7 columns]")
        references, problem = {}, []

        def drawn(img):
            problem[:] = [frame_within_tolerance(run, img, references)]
            return problem[0] is None
        try:
            run.wait_screen(drawn, 10, "the demo's frame")
        except h.CaseFailure as e:
            raise h.CaseFailure("%s: %s" % (e, problem[0] if problem else "no screenshot"))
        gl = gl_libraries(run.proc.pid)
        check(bool(gl) == accelerated, "OpenGL libraries mapped: %r, wanted %s" % (gl, "some" if accelerated else "none"))
        check(run.stderr_lines() == [], "stderr: %r" % run.stderr_lines())
        run.request_close()
        check(run.wait_exit(10) == 0, "exit status %s" % run.proc.returncode)


@case("display_depth/8_refused")
def display_depth_8_refused(ctx):
    # 256 colours from a palette: neither way can draw there.
    with ctx.run(screen="434x614x8") as run:
        run.start(C.DEMO_START, audio="dummy")
        status = run.wait_exit()
        check(status == 1, "exit status %s, wanted 1" % status)
        line = C.only_line(run.stderr_lines(), "depth 8")
        check(line == "cannot draw in the window: Unknown window pixel format", "stderr %r" % line)


# ------------------------------------------------------------------ sound servers

def start_dawnbell_on(ctx, run, pulse):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": run.workdir, "LANG": "C.UTF-8",
           "SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": pulse.server}
    err = open(run.stderr_path, "wb")
    run.outputs.append(err)
    return subprocess.Popen([os.path.join(ctx.bin_dir, "dawnbell")], cwd=run.dir, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)


WAKEUP_SECONDS = 17.56   # dawnbell/wakeup.mp3 of the demo


# Each row: how the sound server goes away while dawnbell plays, and by when dawnbell must
# have ended after it: at once for a server that died; for one that answers nothing any
# more, once the clip's time is up and the server has had its 2 s to answer.
LOST_SERVERS = {
    "killed": (signal.SIGKILL, lambda played: 2.0),
    "stopped": (signal.SIGSTOP, lambda played: WAKEUP_SECONDS - played + 0.25 + 2.0 + 3.0),
}


# Under alarm/: Lunedra ends every dawnbell it can see, so these share the alarm cases' lock.
@table("alarm/dawnbell_loses_its_sound_server", LOST_SERVERS)
def sound_server_lost_while_dawnbell_plays(ctx, row):
    sig, bound = row
    with ctx.run() as run:
        pulse = h.PulseServer(run.workdir)
        proc = None
        try:
            pulse.start()
            proc = start_dawnbell_on(ctx, run, pulse)
            started = time.monotonic()
            check(h.poll(lambda: pulse.heard() > 2000 or proc.poll() is not None, 10) and proc.poll() is None,
                  "the melody never reached the sound server: status %s, stderr %r" % (proc.poll(), run.stderr_lines()))
            time.sleep(0.3)
            os.kill(pulse.daemon.pid, sig)
            gone = time.monotonic()
            limit = bound(gone - started)
            try:
                status = proc.wait(limit + 5)
            except subprocess.TimeoutExpired:
                raise h.CaseFailure("dawnbell still plays %.0f s after its sound server went" % (limit + 5))
            took = time.monotonic() - gone
            print("dawnbell ended %.0f ms after the server went (bound %.0f ms)" % (took * 1000, limit * 1000))
            lines = run.stderr_lines()
            check(status == 2, "exit status %s, wanted 2 (no audio output); stderr %r" % (status, lines))
            check(lines == ["dawnbell/wakeup.mp3: the audio output was lost while it played"], "stderr %r" % lines)
            check(took < limit, "dawnbell ended only %.1f s after the server went" % took)
        finally:
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()
            if pulse.daemon is not None and pulse.daemon.poll() is None:
                os.kill(pulse.daemon.pid, signal.SIGCONT)
            pulse.stop()


def panel_pixels(img):
    x, y, w, hgt = C.PANEL_BOX
    return b"".join(img.data[((y + r) * img.width + x) * 3:((y + r) * img.width + x + w) * 3] for r in range(hgt))


@case("sound_server/stopped_before_a_chime")
def sound_server_stopped_before_a_chime(ctx):
    # A sound server that answers nothing (stopped, hung): the chime gives up on it with
    # one line, and the clock goes on; so does closing the window.
    with ctx.run() as run:
        pulse = h.PulseServer(run.workdir)
        try:
            pulse.start()
            run.write_reminders(C.reminders("9:00,10,,お茶を淹れる", "7:00,0,起床,朝"))
            run.start("2026-12-18 08:59:55", audio="pulseaudio", env_extra={"PULSE_SERVER": pulse.server})
            run.find_window()
            run.wait_line("[2 rows x 7 columns]")
            check(run.stderr_lines() == [], "stderr at start: %r" % run.stderr_lines())
            os.kill(pulse.daemon.pid, signal.SIGSTOP)
            run.wait_line("MP3go", timeout=20)
            chimed = time.monotonic()
            shown = panel_pixels(run.screenshot())
            redrawn = h.poll(lambda: panel_pixels(run.screenshot()) != shown, 6, interval=0.05)
            took = time.monotonic() - chimed
            print("the clock moved again %.0f ms after the chime began" % (took * 1000))
            check(redrawn and took < 3, "the window was not redrawn within 3 s of the chime (%.1f s)" % took)
            C.wait_board(run, [C.card(C.FIRST_TEXT_Y, "お茶を淹れる")])
            wanted = ("no audio output (the sound server did not answer within 2 s): "
                      "sound1/chime.mp3 was not played")
            check(run.stderr_lines() == [wanted], "stderr %r" % run.stderr_lines())
            run.request_close()
            status = run.wait_exit(5)
            check(status == 0 and run.stdout_lines()[-1] == "終了", "status %s, stdout %r"
                  % (status, run.stdout_lines()[-3:]))
        finally:
            if pulse.daemon is not None and pulse.daemon.poll() is None:
                os.kill(pulse.daemon.pid, signal.SIGCONT)
            pulse.stop()


@case("streams/one_write_per_line")
def one_write_per_line(ctx):
    # Lunedra and its dawnbell share one standard error: a line and its end must be one
    # write, or the other's line can come between them. Over a datagram socket every
    # write arrives as a message of its own.
    with ctx.run() as run:
        shutil.rmtree(run.path("sound1"))
        ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_DGRAM)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": run.workdir, "LANG": "C.UTF-8",
               "DISPLAY": run.xvfb.name, "SDL_AUDIODRIVER": "dummy"}
        proc = subprocess.Popen([os.path.join(run.bin_dir, "lunedra")], cwd=run.dir, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=theirs)
        theirs.close()
        try:
            status = proc.wait(15)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        ours.setblocking(False)
        writes = []
        while True:
            try:
                writes.append(ours.recv(65536).decode("utf-8"))
            except BlockingIOError:
                break
        ours.close()
        wanted = 'sound folder "sound1" is missing in %s\n' % os.path.realpath(run.dir)
        check(status == 1 and writes == [wanted], "status %s, writes %r, wanted [%r]" % (status, writes, wanted))


# ------------------------------------------------------------------ memory

@case("out_of_memory/million_rows")
def out_of_memory_million_rows(ctx):
    # A reminder file of a million rows needs more than 128 MiB of address space to load.
    with ctx.run() as run:
        rows = "".join("%d:%02d,1,,お茶を淹れる%d\n" % (i // 60 % 24, i % 60, i) for i in range(1000000))
        run.write_reminders(C.HEADER + "\n7:00,0,起床,朝\n" + rows)
        run.start(C.DEMO_START, audio="dummy", shell='ulimit -v %d && exec "$0"' % (128 * 1024))
        status = run.wait_exit(60)
        lines = run.stderr_lines()
        check(status == 1, "exit status %s, wanted 1; stderr %r" % (status, lines))
        check(lines == ["out of memory while reading the reminder file"], "stderr %r" % lines)


def dawnbell_in_little_memory(run, kib):
    """Lunedra from a folder of its own, beside a dawnbell that starts with at most kib KiB
    of address space (the real one, exec'd by a script: the same process, the same name)."""
    own = os.path.join(run.workdir, "bin")
    os.mkdir(own)
    shutil.copy2(os.path.join(run.bin_dir, "lunedra"), own)
    script = os.path.join(own, "dawnbell")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nulimit -v %d && exec "%s"\n' % (kib, os.path.join(run.bin_dir, "dawnbell")))
    os.chmod(script, 0o755)
    run.bin_dir = own


@case("alarm/dawnbell_out_of_memory")
def dawnbell_out_of_memory(ctx):
    # A sound folder of 100 000 long names takes dawnbell more memory to list than 40 MiB
    # leave it: Lunedra tells that from a clip it could not play.
    with ctx.run() as run:
        for i in range(100000):
            open(run.path("dawnbell/%06d%s" % (i, "x" * 240)), "w").close()
        dawnbell_in_little_memory(run, 40 * 1024)
        run.write_reminders(C.WAKEUP_FILE)
        run.start("2026-12-18 06:59:55", audio="dummy")
        run.find_window()
        run.wait_line("MP3go2_起床", timeout=20)
        wanted = ["out of memory while starting", "dawnbell: out of memory, the wake-up melody stopped or did not play"]
        said = h.poll(lambda: run.stderr_lines() == wanted, 10)
        check(said, "stderr %r, wanted %r" % (run.stderr_lines(), wanted))
        check(run.proc.poll() is None, "Lunedra ended: %r" % run.stderr_lines())


@case("wayland/plain_surface_asked_by_environment")
def wayland_plain_surface_asked_by_environment(ctx):
    # Wayland has no plain framebuffer in SDL: the accelerated surface stays, whatever the
    # environment asks for.
    with ctx.run(screen="640x720x24") as run:
        weston = C.Weston(run)
        try:
            run.start(C.DEMO_START, audio="dummy",
                      env_extra={"SDL_VIDEODRIVER": "wayland", "WAYLAND_DISPLAY": weston.socket,
                                 "XDG_RUNTIME_DIR": weston.runtime, "DISPLAY": None,
                                 "SDL_FRAMEBUFFER_ACCELERATION": "0"})
            run.wait_line("[15 rows x 7 columns]")
            origin = h.poll(lambda: C.frame_origin(C.root_screenshot(run)), 10, interval=0.2)
            check(origin, "no frame on weston's screen; stderr %r" % run.stderr_lines())
            C.wait_running_panel(run, origin, grab=lambda: C.root_screenshot(run))
            run.terminate()
            check(run.wait_exit(10) == 0, "exit status %s" % run.proc.returncode)
        finally:
            weston.stop()

#!/usr/bin/env python3
"""Lunedra on a copy of a build's demo folder, with a faked clock: the one way the tests,
the benchmarks and the scripts start it there.

Each run gets a copy of BUILD/demo of its own, so that what a run changes or breaks
stays in its copy, and the clock is faked by libfaketime for Lunedra's process alone.
As a module: copy_demo(), fake_clock(), lunedra_env(), start(). From a shell:

    demo.py exec BUILD WORKDIR [--at "YYYY-MM-DD hh:mm:ss"] [--audio DRIVER]

copies BUILD/demo to WORKDIR/demo and becomes Lunedra there (the same process, so the
caller's $! is Lunedra's pid), on the caller's DISPLAY.
"""

import os
import shutil
import subprocess
import sys

# Debian's libfaketime, the one that fakes the time of the process it is preloaded into.
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def copy_demo(demo_dir, workdir):
    """A copy of the demo folder demo_dir at workdir/demo; returns the copy's path."""
    copy = os.path.join(workdir, "demo")
    shutil.copytree(demo_dir, copy, symlinks=True)
    return copy


def fake_clock(when, frozen=False):
    """The environment that sets the wall clock to `when` ("YYYY-MM-DD hh:mm:ss", local
    time), running on from there unless frozen. Only the wall clock is faked: the
    monotonic clock, which SDL's timers and the frame cadence read, stays real."""
    return {
        "LD_PRELOAD": FAKETIME_LIB,
        # An absolute time without "@" stands still; with "@" it runs on from there.
        "FAKETIME": when if frozen else "@" + when,
        "FAKETIME_DONT_FAKE_MONOTONIC": "1",
    }


def lunedra_env(display, home, when=None, frozen=False, audio="dummy", extra=None):
    """A clean environment for Lunedra: its own HOME, the display, UTC, a UTF-8 locale,
    the audio driver, the faked clock when `when` is given, then `extra` (where a value
    of None removes the name)."""
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "DISPLAY": display,
        "TZ": "UTC",
        "LANG": "C.UTF-8",
        "SDL_AUDIODRIVER": audio,
    }
    if when is not None:
        env.update(fake_clock(when, frozen))
    for name, value in (extra or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def program(bin_dir, name="lunedra"):
    return os.path.join(bin_dir, name)


def start(bin_dir, folder, env, wrapper=(), **popen):
    """Starts BIN_DIR/lunedra with `folder` (a demo copy) as its working directory and
    returns the process. `wrapper` comes before the program on the command line (a
    shell line that runs it as "$0", valgrind...); standard input is /dev/null, and
    the rest of `popen` goes to subprocess.Popen."""
    popen.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.Popen([*wrapper, program(bin_dir)], cwd=folder, env=env, **popen)


def main(argv):
    if len(argv) < 3 or argv[0] != "exec":
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build, workdir, rest = os.path.abspath(argv[1]), os.path.abspath(argv[2]), argv[3:]
    when, audio = None, "dummy"
    while rest:
        if rest[0] == "--at" and len(rest) > 1:
            when, rest = rest[1], rest[2:]
        elif rest[0] == "--audio" and len(rest) > 1:
            audio, rest = rest[1], rest[2:]
        else:
            print("demo.py exec: unknown argument %r" % rest[0], file=sys.stderr)
            return 2
    if not os.environ.get("DISPLAY"):
        print("demo.py exec: no DISPLAY", file=sys.stderr)
        return 2
    folder = copy_demo(os.path.join(build, "demo"), workdir)
    # The scale asked for by the caller goes through (scripts/screenshot at 2x).
    scale = {"LUNEDRA_SCALE": os.environ["LUNEDRA_SCALE"]} if os.environ.get("LUNEDRA_SCALE") else None
    env = lunedra_env(os.environ["DISPLAY"], workdir, when, audio=audio, extra=scale)
    os.chdir(folder)
    os.execve(program(os.path.join(build, "bin")), [program(os.path.join(build, "bin"))], env)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

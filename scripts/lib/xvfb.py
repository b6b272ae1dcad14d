#!/usr/bin/env python3
"""A private Xvfb for tests, benchmarks and scripts: the one way this project starts one.

Xvfb picks a free display number itself and writes it to a pipe once it accepts
clients (-displayfd), so parallel runs never race for a number and nobody sleeps and
hopes. As a module: start_xvfb(). From a shell:

    xvfb.py run [--size WxHxD] -- COMMAND...   run COMMAND with DISPLAY set, then stop
    xvfb.py start [--size WxHxD]               start one and print "PID :N"; it runs on
                                              until the caller ends it
"""

import os
import subprocess
import sys
import time


def start_xvfb(size="434x614x24", log=None, extra=(), timeout=20):
    """Starts Xvfb in a session of its own; returns (process, display name)."""
    read_end, write_end = os.pipe()
    out = log if log is not None else subprocess.DEVNULL
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp", "-noreset", *extra],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
        start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    finally:
        os.close(read_end)
    if not number.strip().isdigit():
        stop_xvfb(proc)
        raise RuntimeError("Xvfb did not report a display number")
    return proc, ":" + number.strip().decode()


def stop_xvfb(proc):
    """SIGTERM first, so that Xvfb removes its lock file; SIGKILL if it will not go."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(5)


def main(argv):
    if not argv or argv[0] not in ("run", "start"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    mode, args, size = argv[0], argv[1:], "434x614x24"
    if args[:1] == ["--size"] and len(args) >= 2:
        size, args = args[1], args[2:]
    if mode == "start":
        proc, name = start_xvfb(size)
        print(proc.pid, name, flush=True)
        return 0
    if args[:1] == ["--"]:
        args = args[1:]
    if not args:
        print("xvfb.py run: no command", file=sys.stderr)
        return 2
    proc, name = start_xvfb(size)
    try:
        command = subprocess.Popen(args, env=dict(os.environ, DISPLAY=name))
        try:
            return command.wait()
        except KeyboardInterrupt:
            # Ctrl-C reached the command as well (the same process group): it ends on its own.
            return command.wait()
    finally:
        stop_xvfb(proc)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

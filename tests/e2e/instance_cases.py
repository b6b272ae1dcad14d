"""Cases about how Lunedra and dawnbell meet the desktop around them: their options, one
Lunedra per working folder, and warnings shown as desktop notices. Registered into
cases.py's table by register()."""

import os
import signal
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


def register(e2e):
    """Adds these cases to the table of cases.py (the module e2e)."""
    global WAKEUP_FILE
    WAKEUP_FILE = e2e.WAKEUP_FILE
    e2e.table("options", OPTIONS)(options)

#!/usr/bin/env bash
# lunedra-setup --check prints the line that Lunedra stops with, byte for byte: for every
# reason the loader refuses a file, for what stands behind the name (a folder, a FIFO,
# a device, a file above the limit) and for a file saved as UTF-8, the installed Lunedra
# is started on the file in Xvfb and its standard error compared with that of --check
# on the same folder, and with that of lunedra-reminders to-utf8 where that refuses the
# file too, in English and in Japanese. Nothing may block: each program has 20 s.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/prefix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
helper=$prefix/libexec/lunedra/lunedra-reminders
cases=$scratch/cases
mkdir "$cases"

# Each case: a folder made by lunedra-setup, its reminder file then replaced; beside
# it, `expect` holds a piece of the refusal (or "window" for a file Lunedra reads), so
# that a case that no longer reaches its reason fails instead of comparing two other
# lines.
python3 - "$cases" "$setup" <<'PY'
import os, subprocess, sys
cases, setup = sys.argv[1], sys.argv[2]
name = "リマインダーテキスト.csv"
header = "時間,お知らせ期間(分),起床・入眠,アクション\n"
sj = lambda text: text.encode("shift_jis")
mib64 = 64 << 20

def padded(size):
    # A loadable file of `size` bytes, the padding in a column the loader ignores.
    head, tail = sj("メモ," + header + '"'), sj('",7:00,30,起床,a\n')
    return head + b"x" * (size - len(head) - len(tail)) + tail

def file(data):
    def make(path):
        with open(path, "wb") as f:
            f.write(data)
    return make

def sparse(size):
    def make(path):
        with open(path, "wb") as f:
            f.write(sj("メモ," + header))
            f.truncate(size)
    return make

def fifo(path):
    os.mkfifo(path)

def folder(path):
    os.mkdir(path)

def link_to(target):
    def make(path):
        os.symlink(target, path)
    return make

long_message = "長" * (14 * 16 + 1)
table = {
    "empty": (file(b""), "is empty"),
    "no_period_column": (file(sj("時間,アクション\n7:00,a\n")), "お知らせ期間(分)"),
    "no_time_value": (file(sj(header + ",5,,a\n")), '"時間"'),
    "no_marker_column": (file(sj("時間,お知らせ期間(分),アクション\n7:00,5,a\n")), "起床・入眠"),
    "no_message_value": (file(sj(header + "7:00,5,-,\n")), "アクション"),
    "time": (file(sj(header + "8:00,5,-,a\n7:30:00,5,-,b\n")), "7:30:00"),
    "period": (file(sj(header + "7:30,abc,-,b\n")), "abc"),
    "beyond_the_last_column": (file(sj(header + "7:30,5,-,b,extra\n")), "extra"),
    "quote_not_closed": (file(sj(header + '7:30,5,-,"open\n')), "line 2"),
    "row_after_a_line_break": (file(sj(header + '7:00,5,-,"one\ntwo"\n9:00,abc,-,x\n')), "(row 3)"),
    "windows_only": (file(sj(header) + b"8:00,5,-,\x87\x40\n"), "87 40"),
    "user_defined": (file(sj(header) + b"\xf0\x40\n"), "F0 40"),
    "not_shift_jis": (file(sj(header) + b"\x80\n"), "80"),
    "cut_in_a_character": (file(sj(header) + b"7:30,5,-,a\x82"), "82"),
    # UTF-8 but for an overlong NUL: not UTF-8, so neither hinted at nor copied as such.
    "overlong_utf8": (file((header + "7:00,30,起床,おはよう").encode() + b"\xc0\x80\n"), "Shift_JIS"),
    "nul": (file(sj(header + "7:30,5,-,a") + b"\0\n"), "00"),
    "utf8": (file((header + "7:00,30,起床,おはよう\n").encode()), "UTF-8"),
    "utf8_with_mark": (file(b"\xef\xbb\xbf" + (header + "7:00,30,起床,おはよう\n").encode()), "UTF-8"),
    "folder": (folder, "cannot be read"),
    "fifo": (fifo, "FIFO"),
    "link_to_a_fifo": (link_to("../fifo-beside"), "FIFO"),
    "link_to_dev_zero": (link_to("/dev/zero"), "character device"),
    "above_64_mib": (sparse(mib64 + 1), "64 MiB"),
    "at_64_mib": (file(padded(mib64)), "window"),
    "too_long_for_the_board": (file(sj(header + "7:00,5,起床,a\n9:00,5,-," + long_message + "\n")), "window"),
}
os.mkfifo(os.path.join(cases, "fifo-beside"))
for case, (make, expect) in table.items():
    where = os.path.join(cases, case)
    subprocess.run([setup, where], check=True, stdout=subprocess.DEVNULL)
    os.remove(os.path.join(where, name))
    make(os.path.join(where, name))
    with open(os.path.join(cases, case + ".expect"), "w") as f:
        f.write(expect)
PY

start_xvfb
out=$scratch/out
compared=0
for lang in C.UTF-8 ja_JP.UTF-8; do
    for expect_file in "$cases"/*.expect; do
        case=$(basename "$expect_file" .expect)
        folder=$cases/$case
        expect=$(cat "$expect_file")
        mkdir -p "$out/$lang/$case"
        o=$out/$lang/$case
        # Lunedra, as a user starts it in the folder; a window means it read the file.
        (cd "$folder" && exec env LC_ALL="$lang" SDL_AUDIODRIVER=dummy timeout 20 "$prefix/bin/lunedra") \
            >"$o/lunedra.out" 2>"$o/lunedra.err" &
        pid=$!
        started+=("$pid")
        if [ "$expect" = window ]; then
            wid=$(wait_for_window "$pid") || fail "$case: no window; stderr: $(cat "$o/lunedra.err")"
            kill -TERM "$(xdotool getwindowpid "$wid")"
        fi
        lunedra_status=0
        wait "$pid" || lunedra_status=$?
        forget "$pid"
        check_status=0
        LC_ALL=$lang timeout 20 "$setup" --check "$folder" >"$o/check.out" 2>"$o/check.err" || check_status=$?
        if [ "$expect" = window ]; then
            [ "$lunedra_status" -eq 0 ] || fail "$case ($lang): Lunedra ended with $lunedra_status: $(cat "$o/lunedra.err")"
            [ "$check_status" -eq 0 ] || fail "$case ($lang): --check ended with $check_status: $(cat "$o/check.err")"
            grep -q "^起床時間： 420 " "$o/lunedra.out" || fail "$case ($lang): Lunedra read no file: $(head -c 300 "$o/lunedra.out")"
        else
            [ "$lunedra_status" -eq 1 ] || fail "$case ($lang): Lunedra ended with $lunedra_status, wanted 1 at once"
            [ "$check_status" -eq 1 ] || fail "$case ($lang): --check ended with $check_status, wanted 1 at once"
            [ ! -s "$o/lunedra.out" ] || fail "$case ($lang): Lunedra printed: $(head -c 300 "$o/lunedra.out")"
            [ ! -s "$o/check.out" ] || fail "$case ($lang): --check printed: $(cat "$o/check.out")"
            [ "$(wc -l <"$o/lunedra.err")" -eq 1 ] || fail "$case ($lang): Lunedra's stderr: $(cat "$o/lunedra.err")"
            grep -q "^$reminder_file" "$o/lunedra.err" || fail "$case ($lang): Lunedra's line: $(cat "$o/lunedra.err")"
            [ "$lang" != C.UTF-8 ] || grep -qF -- "$expect" "$o/lunedra.err" ||
                fail "$case: Lunedra's line lacks \"$expect\": $(cat "$o/lunedra.err")"
            # Where the copy for an editor cannot be made either, it says the same.
            to_utf8_status=0
            LC_ALL=$lang timeout 20 "$helper" to-utf8 "$folder/$reminder_file" "$o/copy" 2>"$o/to-utf8.err" ||
                to_utf8_status=$?
            if [ "$to_utf8_status" -ne 0 ]; then
                [ "$to_utf8_status" -eq 1 ] || fail "$case ($lang): to-utf8 ended with $to_utf8_status"
                cmp -s "$o/lunedra.err" "$o/to-utf8.err" ||
                    fail "$case ($lang): to-utf8 says"$'\n'"$(cat "$o/to-utf8.err")"$'\n'"where Lunedra says"$'\n'"$(cat "$o/lunedra.err")"
            fi
        fi
        # The comparison itself: standard error, byte for byte (the warnings of a file
        # that is read, the refusal of one that is not).
        cmp -s "$o/lunedra.err" "$o/check.err" ||
            fail "$case ($lang): --check says"$'\n'"$(cat "$o/check.err")"$'\n'"where Lunedra says"$'\n'"$(cat "$o/lunedra.err")"
        compared=$((compared + 1))
    done
done
# A file that is UTF-8 but for an overlong form is no UTF-8 file: no hint, and no copy.
! grep -q "looks like UTF-8" "$out/C.UTF-8/overlong_utf8/lunedra.err" ||
    fail "an overlong form passed for UTF-8: $(cat "$out/C.UTF-8/overlong_utf8/lunedra.err")"
[ -s "$out/C.UTF-8/overlong_utf8/to-utf8.err" ] && [ ! -e "$out/C.UTF-8/overlong_utf8/copy" ] ||
    fail "to-utf8 took a file with an overlong form for UTF-8"
# The file too long for the board is read by both, and both warn of it.
grep -q "16" "$out/C.UTF-8/too_long_for_the_board/check.err" ||
    fail "no warning of the message too long for the board: $(cat "$out/C.UTF-8/too_long_for_the_board/check.err")"
echo "ok: --check and Lunedra agree on $compared starts"

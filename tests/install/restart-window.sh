#!/usr/bin/env bash
# The edit reaches the window: Lunedra started from the menu shows no card; an edit adds
# a reminder for now; lunedra-setup --edit writes it back, closes that Lunedra and starts
# it again, and the new card is on the board of the new window. One notice says so.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
dir=$scratch/work
"$setup" "$dir" >/dev/null
mkdir "$scratch/home" "$scratch/fakes"
cat >"$scratch/fakes/notify-send" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >>"$scratch/notified"
EOF
chmod +x "$scratch/fakes/notify-send"

# A day whose one reminder is far from now, so that the board starts empty; the edit
# adds one whose window holds this minute for the next half hour.
far=$(date -d '+6 hours' +%-H:%M)
now=$(date +%-H:%M)
# The wake-up time is far too, so that no dawnbell rings during the test.
printf '時間,お知らせ期間(分),起床・入眠,アクション\r\n%s,0,起床,朝\r\n%s,5,,遠い\r\n' "$far" "$far" |
    iconv -f UTF-8 -t SHIFT_JIS >"$dir/$reminder_file"
cat >"$scratch/add-now" <<EOF
#!/bin/sh
printf '%s,30,,新しいカード\r\n' "$now" >>"\$1"
EOF
chmod +x "$scratch/add-now"

# Rows of the board's probe column in the card colour, in a screenshot of window $1.
card_rows() {
    import -window "$1" "$scratch/shot.png" 2>/dev/null || return 1
    python3 - "$scratch/shot.png" <<'PY'
import subprocess, sys
# The probe column x=419, rows 0-427, as text pixels.
out = subprocess.run(["convert", sys.argv[1], "-crop", "1x428+419+0", "txt:-"], capture_output=True, text=True).stdout
print(sum(1 for line in out.splitlines() if "(151,132,99" in line.replace(" ", "")))
PY
}

# Pixels of the card colour in the whole window.
colour_pixels() {
    import -window "$1" "$scratch/whole.png" 2>/dev/null || { echo 0; return; }
    convert "$scratch/whole.png" -fill black +opaque 'rgb(151,132,99)' -fill white -opaque 'rgb(151,132,99)' \
        -format '%[fx:int(mean*w*h)]' info:
}

envs=(env -u XDG_STATE_HOME HOME="$scratch/home" PATH="$scratch/fakes:$PATH" SDL_AUDIODRIVER=dummy)
start_xvfb
"${envs[@]}" "$setup" --start "$dir" >/dev/null 2>"$scratch/start.err" &
launcher=$!
started+=("$launcher")
wid=$(wait_for_window "$launcher") || fail "no window; stderr: $(cat "$scratch/start.err")"
first=$(xdotool getwindowpid "$wid")
# Once the clock is drawn (its texts are in the card colour too), the board has no card.
for ((i = 0; i < 100; i++)); do
    [ "$(colour_pixels "$wid")" -eq 0 ] || break
    sleep 0.1
done
[ "$(colour_pixels "$wid")" -gt 0 ] || fail "the window was never drawn"
[ "$(card_rows "$wid")" -eq 0 ] || fail "a card is on the board before the edit"
# What the launcher finds the running Lunedra by.
[ -s "$dir/.lunedra.lock" ] || fail "Lunedra holds no .lunedra.lock in its working folder"

status=0
timeout 120 "${envs[@]}" VISUAL="$scratch/add-now" "$setup" --edit "$dir" >"$scratch/out" 2>"$scratch/err" </dev/null ||
    status=$?
[ "$status" -eq 0 ] || fail "--edit: status $status: $(cat "$scratch/err")"
grep -qx "restarted: $dir" "$scratch/out" || fail "--edit did not restart Lunedra: $(cat "$scratch/out")"
[ "$(grep -cxF "Lunedra restarted with the edited reminders" "$scratch/notified")" -eq 1 ] ||
    fail "not one notice of the restart: $(cat "$scratch/notified" 2>/dev/null)"
! kill -0 "$first" 2>/dev/null || fail "the first Lunedra still runs"
wait "$launcher" 2>/dev/null || true
forget "$launcher"

# The new Lunedra, started by the launcher: its window, with the new card on it.
for ((i = 0; i < 200; i++)); do
    wid=$(xdotool search --name "^Lunedra_v" 2>/dev/null | head -n1) || true
    [ -z "$wid" ] || break
    sleep 0.1
done
[ -n "$wid" ] || fail "no window after the restart"
second=$(xdotool getwindowpid "$wid")
started+=("$second")
[ "$second" != "$first" ] || fail "the window is still the first Lunedra's"
for ((i = 0; i < 100; i++)); do
    rows=$(card_rows "$wid") || rows=0
    [ "$rows" -eq 0 ] || break
    sleep 0.2
done
[ "$rows" -gt 0 ] || fail "the new card is not on the board after the restart"
echo "ok: the edit shows in the restarted window ($rows card rows)"

#!/usr/bin/env bash
# The launcher of the menu entry and of autostart, lunedra-setup --start, as a desktop
# runs it: nobody reads standard error, so a start-up failure must reach the desktop
# with Lunedra's own line and the folder. Fake notifiers first on PATH record what they
# were asked to show; one that fails stands for a desktop without that service.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
log=$scratch/notified

fakes=$scratch/fakes
mkdir "$fakes"
for name in notify-send gdbus zenity kdialog; do
    cat >"$fakes/$name" <<EOF
#!/bin/sh
[ -e "$fakes/$name.fails" ] && exit 1
{ printf '%s\0' "$name" "\$@"; printf '\036'; } >>"$log"
EOF
    chmod +x "$fakes/$name"
done
# Only these notifiers work: the others fail as they would without their service.
notifiers() {
    local name
    rm -f "$fakes"/*.fails
    for name in notify-send gdbus zenity kdialog; do
        [[ " $* " == *" $name "* ]] || touch "$fakes/$name.fails"
    done
}

bare="$scratch/no sound folders"
mkdir "$bare"
cp "$prefix/share/lunedra/examples/$reminder_file" "$bare/"
empty=$scratch/no-reminders
"$setup" "$empty" >/dev/null
rm "$empty/$reminder_file"
good=$scratch/good
mkdir "$scratch/home"
"$setup" "$good" >/dev/null

# Starts the launcher in folder $1 as a menu does (standard error not a terminal, under
# a new X server) and, with expect=window, closes the window with SIGTERM once it is
# there. Leaves the status, stderr and what was notified.
launch() {
    local folder=$1 expect=$2 pid wid
    rm -f "$log"
    start_xvfb
    env -u XDG_STATE_HOME PATH="$fakes:$PATH" HOME="$scratch/home" SDL_AUDIODRIVER=dummy "$setup" --start "$folder" >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    started+=("$pid")
    if [ "$expect" = window ]; then
        wid=$(wait_for_window "$pid") || fail "${name-}: no window; stderr: $(cat "$scratch/err")"
        kill -TERM "$(xdotool getwindowpid "$wid")"
    fi
    status=0
    wait "$pid" || status=$?
    forget "$pid"
    stop "$xvfb_pid"
}

# What the notifier was called with, one argument a line.
notified() { [ -s "$log" ] && tr '\0' '\n' <"$log" | tr -d '\036'; }
calls() { tr -cd '\036' <"$log" | wc -c; }

failure_line="sound folder \"sound1\" is missing in $bare"
# gdbus takes its strings in GVariant's text form, quoted and escaped.
gvariant_line="sound folder \\\"sound1\\\" is missing in $bare"
# name|folder|notifiers that work|window or exit|status|notifier used|its title|its text
cases=(
    "start-up failure|$bare|notify-send gdbus|exit|1|notify-send|Lunedra could not start|$failure_line"$'\n'"Folder: $bare"
    "no notify-send: gdbus|$bare|gdbus zenity|exit|1|gdbus|\"Lunedra could not start\"|\"$gvariant_line"$'\n'"Folder: $bare\""
    "no notification service: zenity|$bare|zenity kdialog|exit|1|zenity||--text=Lunedra could not start"$'\n\n'"$failure_line"$'\n'"Folder: $bare"
    "no reminder file|$empty|notify-send|window-or-exit|0|notify-send|Lunedra has no reminders|There is no $reminder_file in $empty, so Lunedra ended at once. lunedra-setup $empty copies the example into it."
    "a good start|$good|notify-send|window|0|||"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name folder working expect want_status via title text <<<"${case//$'\n'/$'\x1f'}"
    title=${title//$'\x1f'/$'\n'} text=${text//$'\x1f'/$'\n'}
    notifiers $working
    # Without its reminder file Lunedra may end before its window is seen.
    [ "$expect" != window-or-exit ] || expect=exit
    launch "$folder" "$expect"
    [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status; stderr: $(cat "$scratch/err")"
    if [ -z "$via" ]; then
        [ ! -s "$log" ] || fail "$name: notified: $(notified)"
        echo "ok: $name"
        continue
    fi
    [ "$(calls)" -eq 1 ] || fail "$name: not one notification: $(notified)"
    args=$(notified)
    [ "$(head -n1 <<<"$args")" = "$via" ] || fail "$name: shown by $(head -n1 <<<"$args"), not $via"
    [ -z "$title" ] || grep -qxF -- "$title" <<<"$args" || fail "$name: no title \"$title\" in: $args"
    [[ "$args" == *"$text"* ]] || fail "$name: the text is not"$'\n'"$text"$'\n'"in:"$'\n'"$args"
    # Lunedra's standard error still reaches the launcher's.
    if [ "$want_status" -ne 0 ]; then
        grep -qxF -- "$failure_line" "$scratch/err" || fail "$name: stderr: $(cat "$scratch/err")"
    fi
    echo "ok: $name"
done

# A Lunedra whose window had opened and that then ends abnormally has not failed to
# start: the launcher says it ended unexpectedly, with the signal or the status.
# name|how it ends|what the notification says
ends=(
    "killed|kill -KILL|Lunedra was ended by the signal KILL"
    "crashed|kill -SEGV|Lunedra was ended by the signal SEGV"
    "its X connection closed (xkill)|xkill -id|Lunedra ended with status 1"
)
notifiers notify-send
for case in "${ends[@]}"; do
    IFS='|' read -r name how want <<<"$case"
    rm -f "$log"
    start_xvfb
    env -u XDG_STATE_HOME PATH="$fakes:$PATH" HOME="$scratch/home" SDL_AUDIODRIVER=dummy "$setup" --start "$good" >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    started+=("$pid")
    wid=$(wait_for_window "$pid") || fail "$name: no window; stderr: $(cat "$scratch/err")"
    # The launcher counts the window as open a second or more after Lunedra's start
    # lines; give it that and more.
    sleep 3
    case $how in
    xkill*) $how "$wid" >/dev/null ;;
    *) $how "$(xdotool getwindowpid "$wid")" ;;
    esac
    status=0
    wait "$pid" || status=$?
    forget "$pid"
    stop "$xvfb_pid"
    [ "$status" -ne 0 ] || fail "$name: the launcher ended with status 0"
    [ "$(calls)" -eq 1 ] || fail "$name: not one notification: $(notified)"
    args=$(notified)
    grep -qxF "Lunedra ended unexpectedly" <<<"$args" || fail "$name: not \"ended unexpectedly\": $args"
    grep -qF -- "$want" <<<"$args" || fail "$name: no \"$want\" in: $args"
    grep -qF -- "Folder: $good" <<<"$args" || fail "$name: no folder in: $args"
    echo "ok: $name after the window opened"
done

# A menu start's standard output goes to a small log below XDG_STATE_HOME, moved aside
# once it has grown past its limit, and not to the session's log.
state=$scratch/state
mkdir -p "$state/lunedra"
head -c 300000 /dev/zero | tr '\0' x >"$state/lunedra/lunedra.log"
notifiers notify-send
start_xvfb
env PATH="$fakes:$PATH" XDG_STATE_HOME="$state" SDL_AUDIODRIVER=dummy "$setup" --start "$good" >"$scratch/out" 2>"$scratch/err" &
pid=$!
started+=("$pid")
wid=$(wait_for_window "$pid") || fail "log: no window; stderr: $(cat "$scratch/err")"
kill -TERM "$(xdotool getwindowpid "$wid")"
wait "$pid" || fail "log: status $?"
forget "$pid"
stop "$xvfb_pid"
[ ! -s "$scratch/out" ] || fail "log: Lunedra's lines went to the session: $(head -c 300 "$scratch/out")"
grep -qx "起床時間： 420 睡眠時間： 1380" "$state/lunedra/lunedra.log" || fail "log: no start line in the log"
[ "$(stat -c %s "$state/lunedra/lunedra.log")" -lt 262144 ] || fail "log: the log was not moved aside"
[ "$(stat -c %s "$state/lunedra/lunedra.log.1")" -eq 300000 ] || fail "log: the older part was not kept as lunedra.log.1"
echo "ok: a menu start writes its lines to a small log"

# From a terminal the launcher becomes Lunedra: the line is on the terminal and no
# notifier is asked.
rm -f "$log"
notifiers notify-send gdbus zenity kdialog
start_xvfb
status=0
env PATH="$fakes:$PATH" SDL_AUDIODRIVER=dummy script -qec "$(printf '%q ' "$setup" --start "$bare")" /dev/null \
    >"$scratch/terminal" </dev/null || status=$?
stop "$xvfb_pid"
[ "$status" -eq 1 ] || fail "terminal: status $status"
grep -qF -- "$failure_line" "$scratch/terminal" || fail "terminal: not shown on the terminal: $(cat "$scratch/terminal")"
[ ! -s "$log" ] || fail "terminal: notified: $(notified)"
echo "ok: a start from a terminal is unchanged"

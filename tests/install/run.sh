#!/usr/bin/env bash
# The installed program as a user starts it: from a folder holding only what
# lunedra-setup put there, so that its pictures and font can only come from the bundle.
# The install is moved after installing, to show that nothing in it depends on where it
# was installed. Each start gets its own X server.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

installed="$scratch/installed here"
install_into "$installed"
prefix="$scratch/moved there"
mv "$installed" "$prefix"
examples=$prefix/share/lunedra/examples

work="$scratch/work folder"
"$prefix/bin/lunedra-setup" "$work" >/dev/null
mkdir "$scratch/links"
ln -s "$prefix/bin/lunedra" "$scratch/links/lunedra"
home="$scratch/home"
mkdir "$home"
bare="$scratch/no sound folders"
mkdir "$bare"
cp "$examples/$reminder_file" "$bare/"
# A bundle without its font is no bundle: the program falls back to the working folder.
cp -a "$prefix" "$scratch/fontless"
rm "$scratch/fontless/share/lunedra/mplus-1p-light.ttf"

# Runs "$@" in folder $1 with the environment of the case, under a new X server; with
# expect=window, waits for the window, asks it to close with SIGTERM and leaves the
# status, stdout and stderr in $status, $scratch/out and $scratch/err.
start() {
    local folder=$1 expect=$2
    shift 2
    start_xvfb
    (cd "$folder" && exec env SDL_AUDIODRIVER=dummy "$@") >"$scratch/out" 2>"$scratch/err" &
    local pid=$! wid
    started+=("$pid")
    if [ "$expect" = window ]; then
        wid=$(wait_for_window "$pid") || fail "${name-}: no window; stderr: $(cat "$scratch/err")"
        # The window's own process: a launcher may stand between it and ours.
        kill -TERM "$(xdotool getwindowpid "$wid")"
    fi
    status=0
    wait "$pid" || status=$?
    forget "$pid"
    stop "$xvfb_pid"
}

# How the program is started: name|folder|command and its arguments.
window_cases=(
    "moved prefix|$work|$prefix/bin/lunedra"
    "link on PATH|$work|env|PATH=$scratch/links:$PATH|lunedra"
    "desktop entry|$home|desktop-entry"
)
for case in "${window_cases[@]}"; do
    IFS='|' read -ra fields <<<"$case"
    name=${fields[0]} folder=${fields[1]} argv=("${fields[@]:2}")
    if [ "${argv[0]}" = desktop-entry ]; then
        # As a launcher runs it: the words of Exec, looked up on PATH, in the user's home.
        read -ra argv <<<"$(sed -n 's/^Exec=//p' "$prefix/share/applications/lunedra.desktop")"
        argv=(env -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" PATH="$prefix/bin:$PATH" "${argv[@]}")
    fi
    start "$folder" window "${argv[@]}"
    [ "$status" -eq 0 ] || fail "$name: status $status; stderr: $(cat "$scratch/err")"
    [ ! -s "$scratch/err" ] || fail "$name: stderr: $(cat "$scratch/err")"
    out=$scratch/out
    # From a menu, Lunedra's lines go to its log instead of the session's.
    [ "$name" != "desktop entry" ] || out=$home/.local/state/lunedra/lunedra.log
    grep -qx "起床時間： 420 睡眠時間： 1380" "$out" || fail "$name: the reminder file was not read: $(cat "$out")"
    grep -qx "終了" "$out" || fail "$name: no 終了 on closing: $(cat "$out")"
    echo "ok: $name"
done
for entry in "${example_entries[@]}"; do
    diff -r "$examples/$entry" "$home/.local/share/lunedra/$entry" >/dev/null ||
        fail "desktop entry: ~/.local/share/lunedra/$entry is not the example"
done

# name|folder|program|the start of its one line on stderr
failing_cases=(
    "no sound folders|$bare|$prefix/bin/lunedra|sound folder \"sound1\" is missing in $bare"
    "bundle without font|$work|$scratch/fontless/bin/lunedra|image/icon/眠.png: cannot load: "
)
for case in "${failing_cases[@]}"; do
    IFS='|' read -r name folder program want <<<"$case"
    start "$folder" exit "$program"
    [ "$status" -eq 1 ] || fail "$name: status $status, not 1"
    [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$name: stderr is not one line: $(cat "$scratch/err")"
    case $(cat "$scratch/err") in
    "$want"*) ;;
    *) fail "$name: stderr: $(cat "$scratch/err"), wanted $want" ;;
    esac
    [ ! -s "$scratch/out" ] || fail "$name: stdout: $(cat "$scratch/out")"
    echo "ok: $name"
done

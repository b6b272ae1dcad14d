#!/usr/bin/env bash
# lunedra-setup --autostart and --no-autostart in a scratch XDG_CONFIG_HOME (or HOME):
# the one entry they write or remove, that it validates and runs the launcher of this
# installation, and that nothing else in the configuration is touched.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup

# Another program's autostart entry and another file of the configuration, which must
# stay as they are.
seed() {
    mkdir -p "$1/autostart" "$1/other"
    printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$1/autostart/other.desktop"
    printf 'x\n' >"$1/other/settings"
}
# Every file but Lunedra's entry, with its bytes.
others() { (cd "$1" && find . -type f ! -path ./autostart/lunedra.desktop -exec md5sum {} + | sort); }

folder="$scratch/my folder"
# name|how the configuration folder is named|PATH finds this install|folder argument|Exec expected
cases=(
    "XDG_CONFIG_HOME, on PATH|xdg|yes||lunedra-setup --start"
    "HOME, not on PATH|home|no||\"$prefix/bin/lunedra-setup\" --start"
    "a folder named|xdg|yes|$folder|lunedra-setup --start \"$folder\""
)
for case in "${cases[@]}"; do
    IFS='|' read -r name how on_path dir want_exec <<<"$case"
    home=$scratch/home-$RANDOM
    mkdir "$home"
    if [ "$how" = xdg ]; then
        config=$scratch/config-$RANDOM
        envs=(HOME="$home" XDG_CONFIG_HOME="$config")
    else
        config=$home/.config
        envs=(-u XDG_CONFIG_HOME HOME="$home")
    fi
    path=$PATH
    [ "$on_path" = no ] || path=$prefix/bin:$PATH
    seed "$config"
    others "$config" >"$scratch/before"
    args=(--autostart)
    [ -z "$dir" ] || args+=("$dir")
    for round in first again; do
        env "${envs[@]}" PATH="$path" "$setup" "${args[@]}" >"$scratch/out" 2>"$scratch/err" ||
            fail "$name: --autostart ($round): status $?: $(cat "$scratch/err")"
    done
    entry=$config/autostart/lunedra.desktop
    [ "$(cat "$scratch/out")" = "autostart: $entry" ] || fail "$name: said $(cat "$scratch/out")"
    report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] || fail "$name: desktop-file-validate: $report"
    [ "$(sed -n 's/^Exec=//p' "$entry")" = "$want_exec" ] || fail "$name: Exec=$(sed -n 's/^Exec=//p' "$entry")"
    # A session skips the entry once the package is gone, instead of failing at login.
    want_try=lunedra-setup
    [ "$on_path" = yes ] || want_try=$prefix/bin/lunedra-setup
    grep -qxF "TryExec=$want_try" "$entry" || fail "$name: not TryExec=$want_try: $(grep TryExec "$entry")"
    [ "$(find "$config/autostart" -name '.lunedra*' | wc -l)" -eq 0 ] || fail "$name: left a temporary file"
    others "$config" | diff "$scratch/before" - || fail "$name: --autostart changed other files"

    env "${envs[@]}" PATH="$path" "$setup" --no-autostart >"$scratch/out" 2>&1 || fail "$name: --no-autostart: $(cat "$scratch/out")"
    [ ! -e "$entry" ] || fail "$name: --no-autostart left $entry"
    others "$config" | diff "$scratch/before" - || fail "$name: --no-autostart changed other files"
    env "${envs[@]}" PATH="$path" "$setup" --no-autostart >"$scratch/out" 2>&1 || fail "$name: a second --no-autostart failed"
    echo "ok: $name"
done

# The entry starts Lunedra as a session would run it: the words of Exec, from PATH.
config=$scratch/run-config
home=$scratch/run-home
mkdir "$home"
env HOME="$home" XDG_CONFIG_HOME="$config" PATH="$prefix/bin:$PATH" "$setup" --autostart >/dev/null
read -ra argv <<<"$(sed -n 's/^Exec=//p' "$config/autostart/lunedra.desktop")"
start_xvfb
env -u XDG_DATA_HOME HOME="$home" PATH="$prefix/bin:$PATH" SDL_AUDIODRIVER=dummy "${argv[@]}" >"$scratch/out" 2>"$scratch/err" &
pid=$!
started+=("$pid")
wid=$(wait_for_window "$pid") || fail "autostart entry: no window; stderr: $(cat "$scratch/err")"
kill -TERM "$(xdotool getwindowpid "$wid")"
wait "$pid" || fail "autostart entry: status $?"
forget "$pid"
[ -f "$home/.local/share/lunedra/$reminder_file" ] || fail "autostart entry: the working folder was not made"
echo "ok: the autostart entry starts Lunedra"

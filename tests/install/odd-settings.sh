#!/usr/bin/env bash
# lunedra-setup under odd settings: a folder where the autostart entry goes, folder
# names a desktop entry cannot hold, relative XDG variables, no HOME, and a full TMPDIR.
# Each is refused with a line that says why, or handled as the XDG rules say, and a
# failure from the menu still reaches the desktop with its real line.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
fakes=$scratch/fakes
mkdir "$fakes"
cat >"$fakes/notify-send" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >>"$scratch/notified"
EOF
cat >"$fakes/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >"$scratch/opened"
EOF
chmod +x "$fakes"/*

# Refusals of --autostart: name|what stands at autostart/lunedra.desktop|folder named|the line
newline_folder="$scratch/two"$'\n'"lines"
latin1_folder="$scratch/caf"$'\xe9'
cases=(
    "a folder at the entry|folder||lunedra-setup: CONFIG/autostart/lunedra.desktop is a folder (or a link to one): move it away first"
    "a link to a folder at the entry|link||lunedra-setup: CONFIG/autostart/lunedra.desktop is a folder (or a link to one): move it away first"
    "a line break in the folder|none|$newline_folder|lunedra-setup: the folder name $newline_folder holds a line break, which a desktop entry cannot hold"
    "a folder name that is not UTF-8|none|$latin1_folder|lunedra-setup: the folder name is not UTF-8, which a desktop entry cannot hold"
)
for case in "${cases[@]}"; do
    # Split at the bars by hand: one folder name holds a line break.
    IFS=$'\x1f' read -r -d '' name what folder want < <(printf '%s\0' "${case//|/$'\x1f'}") || true
    config=$scratch/config-$RANDOM
    mkdir -p "$config/autostart"
    case $what in
    folder) mkdir "$config/autostart/lunedra.desktop" ;;
    link) mkdir "$config/elsewhere" && ln -s ../elsewhere "$config/autostart/lunedra.desktop" ;;
    esac
    args=(--autostart)
    [ -z "$folder" ] || args+=("$folder")
    status=0
    env XDG_CONFIG_HOME="$config" "$setup" "${args[@]}" >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 1 ] || fail "$name: status $status, not 1"
    [ "$(cat "$scratch/err")" = "${want//CONFIG/$config}" ] || fail "$name: stderr: $(cat "$scratch/err")"
    [ ! -s "$scratch/out" ] || fail "$name: stdout: $(cat "$scratch/out")"
    # Nothing written: no entry, and no temporary file in the folder or what it leads to.
    [ -z "$(find "$config" -name '.lunedra*')" ] || fail "$name: left $(find "$config" -name '.lunedra*')"
    [ "$what" != none ] || [ ! -e "$config/autostart/lunedra.desktop" ] || fail "$name: an entry was written"
    echo "ok: $name"
done

# Relative XDG variables are ignored: the entry and the working folder are those below
# HOME, and nothing appears below the current directory.
# name|variable|command|the path it must use
home=$scratch/home
mkdir -p "$home" "$scratch/cwd"
cases=(
    "relative XDG_CONFIG_HOME|XDG_CONFIG_HOME=config|--autostart|autostart: $home/.config/autostart/lunedra.desktop"
    "relative XDG_DATA_HOME|XDG_DATA_HOME=data|--open|$home/.local/share/lunedra"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name variable command want <<<"$case"
    rm -f "$scratch/opened"
    (cd "$scratch/cwd" && env HOME="$home" "$variable" PATH="$fakes:$PATH" "$setup" "$command") >"$scratch/out" 2>"$scratch/err" ||
        fail "$name: status $?: $(cat "$scratch/err")"
    said=$(cat "$scratch/out")
    [ "$command" != --open ] || said=$(cat "$scratch/opened")
    [ "$said" = "$want" ] || fail "$name: used $said, not $want"
    [ -z "$(ls -A "$scratch/cwd")" ] || fail "$name: made $(ls -A "$scratch/cwd") in the current directory"
    echo "ok: $name"
done

# Neither HOME nor XDG_DATA_HOME: a start from the menu cannot find its folder, and the
# desktop says so.
rm -f "$scratch/notified"
status=0
env -u HOME -u XDG_DATA_HOME PATH="$fakes:$PATH" "$setup" --start >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
[ "$status" -eq 1 ] || fail "no HOME: status $status"
grep -qx "neither XDG_DATA_HOME nor HOME is set; name the folder" "$scratch/notified" ||
    fail "no HOME: the desktop was not told: $(cat "$scratch/notified" 2>/dev/null)"
echo "ok: no HOME from the menu reaches the desktop"

# A full TMPDIR (a tmpfs filled up, in a mount namespace of its own): a start-up failure
# from the menu still shows Lunedra's own line, and --edit says what it cannot make.
bare=$scratch/bare
mkdir "$bare"
cp "$prefix/share/lunedra/examples/$reminder_file" "$bare/"
edit_dir=$scratch/edit
"$setup" "$edit_dir" >/dev/null
full=$scratch/full-tmp
mkdir "$full"
rm -f "$scratch/notified"
status=0
unshare --map-root-user --mount bash -c '
    mount -t tmpfs -o size=16k,nr_inodes=2 tmpfs "$1" || exit 99
    dd if=/dev/zero of="$1/filler" bs=1k 2>/dev/null
    touch "$1/more" 2>/dev/null
    env TMPDIR="$1" HOME="$2/home" PATH="$3:$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$4" --start "$5" \
        >"$2/start.out" 2>"$2/start.err" </dev/null
    echo $? >"$2/start.status"
    env TMPDIR="$1" VISUAL=true PATH="$3:$PATH" "$4" --edit "$6" >"$2/edit.out" 2>"$2/edit.err" </dev/null
    echo $? >"$2/edit.status"' \
    full "$full" "$scratch" "$fakes" "$setup" "$bare" "$edit_dir" || status=$?
[ "$status" -ne 99 ] || fail "full TMPDIR: cannot mount a tmpfs here (unshare --map-root-user --mount)"
[ "$(cat "$scratch/start.status")" -eq 1 ] || fail "full TMPDIR: --start status $(cat "$scratch/start.status")"
grep -qxF "sound folder \"sound1\" is missing in $bare" "$scratch/notified" ||
    fail "full TMPDIR: the desktop did not get Lunedra's line: $(cat "$scratch/notified")"
[ "$(cat "$scratch/edit.status")" -eq 1 ] || fail "full TMPDIR: --edit status $(cat "$scratch/edit.status")"
[ "$(cat "$scratch/edit.err")" = "lunedra-setup: cannot make a temporary folder in $full" ] ||
    fail "full TMPDIR: --edit said: $(cat "$scratch/edit.err")"
echo "ok: a full TMPDIR"

#!/usr/bin/env bash
# lunedra-setup from an install: what it copies into folders that already hold some of
# the user's things, that it never touches those, what it says, and how it is started.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
examples=$prefix/share/lunedra/examples
mkdir "$scratch/links"
ln -s "$prefix/bin/lunedra-setup" "$scratch/links/lunedra-setup"

# What the user had before: nothing, their own reminder file (Shift_JIS, unlike the
# example), their own chime beside a dangling link where sound2 would go, or a folder
# set up before.
make_none() { :; }
make_reminder() {
    mkdir -p "$1"
    printf '\x8e\x9e\x8a\xd4,x\r\n7:15,5\r\n' >"$1/$reminder_file"
}
make_chime() {
    mkdir -p "$1/sound1"
    printf 'not the example' >"$1/sound1/mine.mp3"
    ln -s "$scratch/nowhere" "$1/sound2"
}
make_all() { "$prefix/bin/lunedra-setup" "$1" >/dev/null; }

# How lunedra-setup is run, and how it must then say to start Lunedra.
run_direct() { "$prefix/bin/lunedra-setup" "$1"; }
run_link() { "$scratch/links/lunedra-setup" "$1"; }
run_path() { PATH="$prefix/bin:$PATH" lunedra-setup "$1"; }
quoted_program="'$prefix/bin/lunedra'"
declare -A start_word=([direct]=$quoted_program [link]=$quoted_program [path]=lunedra)

# name|folder (under the scratch folder)|made before|run as|entries kept as they were
cases=(
    "new nested folder|new/my folder|none|direct|"
    "own reminder file|own|reminder|link|$reminder_file"
    "own chime, link in the way|chime|chime|path|sound1 sound2"
    "set up before|again|all|direct|$reminder_file sound1 sound2 dawnbell"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name folder made run kept <<<"$case"
    dir=$scratch/$folder
    "make_$made" "$dir"
    rm -rf "$scratch/before"
    [ ! -e "$dir" ] || cp -a "$dir" "$scratch/before"

    "run_$run" "$dir" >"$scratch/out" 2>"$scratch/err" || fail "$name: status $?; stderr: $(cat "$scratch/err")"
    [ ! -s "$scratch/err" ] || fail "$name: stderr: $(cat "$scratch/err")"

    expected=
    for entry in "${example_entries[@]}"; do
        if [[ " $kept " == *" $entry "* ]]; then
            # Byte for byte, and a link stays a link.
            diff -r --no-dereference "$scratch/before/$entry" "$dir/$entry" >/dev/null 2>&1 ||
                fail "$name: $entry was changed"
            expected+="skipped $entry: already in $dir"$'\n'
        else
            diff -r "$examples/$entry" "$dir/$entry" >/dev/null || fail "$name: $entry is not the example"
            expected+="copied $entry"$'\n'
        fi
    done
    case $dir in
    *" "*) shown_dir="'$dir'" ;;
    *) shown_dir=$dir ;;
    esac
    expected+="Start Lunedra with:"$'\n'"  cd $shown_dir && ${start_word[$run]}"
    [ "$(cat "$scratch/out")" = "$expected" ] ||
        fail "$name: it said"$'\n'"$(cat "$scratch/out")"$'\n'"instead of"$'\n'"$expected"
    echo "ok: $name"
done

# Refusals: name|arguments|status|stderr holds
touch "$scratch/a file"
refusals=(
    "no folder named||2|usage: lunedra-setup DIR"
    "folder is a file|$scratch/a file|1|lunedra-setup: cannot make the folder $scratch/a file"
    "unknown option|--overwrite|2|usage: lunedra-setup DIR"
)
for case in "${refusals[@]}"; do
    IFS='|' read -r name arg want_status want <<<"$case"
    args=()
    [ -z "$arg" ] || args=("$arg")
    status=0
    "$prefix/bin/lunedra-setup" "${args[@]}" >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status"
    grep -qF -- "$want" "$scratch/err" || fail "$name: stderr lacks \"$want\": $(cat "$scratch/err")"
    echo "ok: $name"
done

# --version prints the version of the build and starts nothing; with more it is refused.
out=$("$prefix/bin/lunedra-setup" --version) || fail "--version: status $?"
[ "$out" = "lunedra-setup $LUNEDRA_VERSION" ] || fail "--version said $out"
status=0
"$prefix/bin/lunedra-setup" --version extra >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "--version with an argument: status $status"
echo "ok: --version"

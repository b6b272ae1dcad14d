#!/usr/bin/env bash
# lunedra-setup --edit never loses an edit: through a link, against a file someone else
# changed, against a second --edit, with several refused edits in a row, with an editor
# that removes its file, and when it is ended by a signal. Every message names only
# files that exist. The editors are small scripts standing in for the user.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
demo_utf8=$LUNEDRA_SOURCE/assets/demo/reminders.csv
side=リマインダーテキスト.edited-utf8
mkdir "$scratch/editors" "$scratch/tmp"
chmod 1777 "$scratch/tmp"

editor() {
    cat >"$scratch/editors/$1"
    chmod +x "$scratch/editors/$1"
}
# A later dinner: an edit Lunedra accepts.
editor later-dinner <<'EOF'
#!/bin/sh
sed -i 's/^18:30,30,,/19:00,30,,/' "$1"
EOF
# A heart, which Shift_JIS lacks: an edit that is refused, a different one each time.
editor heart <<EOF
#!/bin/sh
n=\$(cat "$scratch/hearts" 2>/dev/null || echo 0)
n=\$((n + 1))
echo \$n >"$scratch/hearts"
sed -i "s/明日の準備/明日の準備 \$n ♡/" "\$1"
EOF
# Someone else writes the reminder file while the user edits.
editor meanwhile <<EOF
#!/bin/sh
cp "$scratch/other.sjis" "\$REMINDERS.new" && mv "\$REMINDERS.new" "\$REMINDERS"
sed -i 's/^18:30,30,,/19:00,30,,/' "\$1"
EOF
# A second --edit of the same folder while this one runs.
editor second-edit <<EOF
#!/bin/sh
status=0
env VISUAL="$scratch/editors/later-dinner" "$setup" --edit "\$FOLDER" >"$scratch/second.out" 2>"$scratch/second.err" </dev/null || status=\$?
echo \$status >"$scratch/second.status"
sed -i 's/^22:30,30,,/22:00,30,,/' "\$1"
EOF
# An editor that removes the file it was given.
editor remover <<'EOF'
#!/bin/sh
rm -f "$1"
EOF

sjis() { iconv -f UTF-8 -t SHIFT_JIS; }
sed 's/^18:30,30,,/19:00,30,,/' "$demo_utf8" | sjis >"$scratch/later-dinner.sjis"
sed 's/^22:30,30,,/22:00,30,,/' "$demo_utf8" | sjis >"$scratch/earlier-bed.sjis"
sed 's/^12:00,45,,/12:30,45,,/' "$demo_utf8" | sjis >"$scratch/other.sjis"

# Every "kept in FILE" of a run names a file that exists and is not empty.
kept_files_exist() {
    local named
    while IFS= read -r named; do
        [ -s "$named" ] || fail "$1: the message names $named, which does not exist or is empty"
    done < <(sed -n 's/.*your edit is kept in //p' "$scratch/err")
}

# name|how the folder is laid out|editor|runs|status|the file afterwards|what is kept beside it
# (layout link: the reminder file is a link to a file in another folder; runs: how
# many times --edit runs one after the other)
cases=(
    "through a link|link|later-dinner|1|0|later-dinner|"
    "changed by someone else meanwhile|plain|meanwhile|1|1|other|1"
    "a second --edit at once|plain|second-edit|1|0|earlier-bed|"
    "refused edits in a row|plain|heart|3|1|demo|3"
    "the editor removes the copy|plain|remover|1|1|demo|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name layout editor runs want_status want_file want_kept <<<"$case"
    dir="$scratch/$name"
    "$setup" "$dir" >/dev/null
    file=$dir/$reminder_file
    real=$file
    if [ "$layout" = link ]; then
        mkdir "$dir/elsewhere"
        mv "$file" "$dir/elsewhere/real.csv"
        ln -s elsewhere/real.csv "$file"
        real=$dir/elsewhere/real.csv
    fi
    rm -f "$scratch/hearts" "$scratch/second".*
    for ((run = 1; run <= runs; run++)); do
        status=0
        timeout 60 env VISUAL="$scratch/editors/$editor" TMPDIR="$scratch/tmp" REMINDERS="$real" FOLDER="$dir" \
            "$setup" --edit "$dir" >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
        [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status: $(cat "$scratch/err")"
        kept_files_exist "$name"
    done
    if [ "$layout" = link ]; then
        [ -L "$file" ] || fail "$name: the link was replaced by a file"
        [ "$(readlink "$file")" = elsewhere/real.csv ] || fail "$name: the link points elsewhere now"
        [ -z "$(find "$dir/elsewhere" -name '.lunedra-*')" ] || fail "$name: a temporary file is left beside the target"
    fi
    case $want_file in
    demo) cmp -s "$prefix/share/lunedra/examples/$reminder_file" "$real" || fail "$name: the reminder file was changed" ;;
    *) cmp -s "$scratch/$want_file.sjis" "$real" || fail "$name: the reminder file does not hold the $want_file version" ;;
    esac
    count=$(find "$dir" -maxdepth 1 -name "$side*.csv" | wc -l)
    [ "$count" -eq "${want_kept:-0}" ] || fail "$name: $count edits kept, not ${want_kept:-0}: $(ls "$dir")"
    for ((n = 1; n <= ${want_kept:-0}; n++)); do
        kept=$dir/$side.csv
        [ "$n" -eq 1 ] || kept=$dir/$side-$n.csv
        [ -s "$kept" ] || fail "$name: $kept is missing or empty"
        case $editor in
        heart) grep -q "明日の準備 $n ♡" "$kept" || fail "$name: $kept does not hold edit $n" ;;
        meanwhile) grep -q '^19:00,30,,' "$kept" || fail "$name: $kept does not hold the edit" ;;
        esac
    done
    case $name in
    "changed by someone else meanwhile")
        grep -qxF "lunedra-setup: $file was changed since the copy was made, so it is left as it is" "$scratch/err" ||
            fail "$name: stderr: $(cat "$scratch/err")"
        ;;
    "a second --edit at once")
        [ "$(cat "$scratch/second.status")" = 1 ] || fail "$name: the second --edit ended with $(cat "$scratch/second.status")"
        [ "$(cat "$scratch/second.err")" = "lunedra-setup: the reminders in $dir are being edited already (another lunedra-setup --edit runs)" ] ||
            fail "$name: the second --edit said: $(cat "$scratch/second.err")"
        [ ! -s "$scratch/second.out" ] || fail "$name: the second --edit said on stdout: $(cat "$scratch/second.out")"
        ;;
    "the editor removes the copy")
        grep -qxF "lunedra-setup: the editor removed the copy, so the reminder file is unchanged" "$scratch/err" ||
            fail "$name: stderr: $(cat "$scratch/err")"
        ;;
    esac
    [ -z "$(find "$scratch/tmp" -mindepth 1)" ] || fail "$name: left $(ls "$scratch/tmp")"
    echo "ok: $name"
done

# A reminder file that cannot be edited at all (①, bytes 87 40): its reason once, on
# standard error and on the desktop.
mkdir "$scratch/desktop"
cat >"$scratch/desktop/notify-send" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >>"$scratch/notified"
EOF
chmod +x "$scratch/desktop/notify-send"
dir=$scratch/circled
"$setup" "$dir" >/dev/null
printf '時間,お知らせ期間(分),起床・入眠,アクション\r\n7:00,5,起床,' | sjis >"$dir/$reminder_file"
printf '\x87\x40\r\n' >>"$dir/$reminder_file"
status=0
env VISUAL="$scratch/editors/later-dinner" PATH="$scratch/desktop:$PATH" TMPDIR="$scratch/tmp" "$setup" --edit "$dir" \
    >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
[ "$status" -eq 1 ] || fail "①: status $status"
want="$reminder_file line 2: bytes 87 40 are not Shift_JIS (a Windows-only character, ①)"
[ "$(cat "$scratch/err")" = "$want" ] || fail "①: stderr is not the one line: $(cat "$scratch/err")"
[ "$(grep -cF "bytes 87 40" "$scratch/notified")" -eq 1 ] || fail "①: the desktop did not get the reason once: $(cat "$scratch/notified")"
echo "ok: the reason is said once"

# Ended by a signal while the editor is open: the temporary folder goes, and what the
# user had changed in the copy is kept beside the file.
editor slow <<EOF
#!/bin/sh
sed -i 's/^18:30,30,,/19:00,30,,/' "\$1"
echo \$\$ >"$scratch/editing.new" && mv "$scratch/editing.new" "$scratch/editing"
exec sleep 60
EOF
for signal in TERM INT HUP; do
    dir=$scratch/signal-$signal
    "$setup" "$dir" >/dev/null
    rm -f "$scratch/editing"
    # With job control on, bash does not make the background job ignore SIGINT.
    set -m
    env VISUAL="$scratch/editors/slow" TMPDIR="$scratch/tmp" "$setup" --edit "$dir" >"$scratch/out" 2>"$scratch/err" </dev/null &
    pid=$!
    set +m
    started+=("$pid")
    for ((i = 0; i < 200; i++)); do
        [ ! -e "$scratch/editing" ] || break
        sleep 0.1
    done
    [ -e "$scratch/editing" ] || fail "SIG$signal: the editor did not start"
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    forget "$pid"
    # The editor is the user's and stays open; the test ends it by its own id.
    kill "$(cat "$scratch/editing")" 2>/dev/null || true
    [ "$status" -ne 0 ] || fail "SIG$signal: --edit ended with status 0"
    [ -z "$(find "$scratch/tmp" -mindepth 1 -name 'lunedra-edit.*')" ] || fail "SIG$signal: left $(ls "$scratch/tmp")"
    grep -q '^19:00,30,,' "$dir/$side.csv" || fail "SIG$signal: the edit was not kept: $(cat "$scratch/err")"
    kept_files_exist "SIG$signal"
    cmp -s "$prefix/share/lunedra/examples/$reminder_file" "$dir/$reminder_file" || fail "SIG$signal: the reminder file was changed"
    echo "ok: SIG$signal"
done

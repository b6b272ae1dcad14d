#!/usr/bin/env bash
# lunedra-setup --check and --edit from an install: the reminder file read as Lunedra
# reads it, edited as UTF-8 and written back in Shift_JIS only when Lunedra can read
# the result; whatever goes wrong, the original stays byte for byte and the edit is
# kept. The editors are small scripts standing in for the user.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
helper=$prefix/libexec/lunedra/lunedra-reminders
demo_utf8=$LUNEDRA_SOURCE/assets/demo/reminders.csv
side_name=リマインダーテキスト.edited-utf8.csv

# The decoder and its inverse give back the demo file byte for byte.
"$helper" to-utf8 "$prefix/share/lunedra/examples/$reminder_file" "$scratch/demo.utf8" || fail "to-utf8 of the demo failed"
cmp -s "$demo_utf8" "$scratch/demo.utf8" || fail "the demo decodes to other text than assets/demo/reminders.csv"
"$helper" to-shift-jis "$scratch/demo.utf8" "$scratch/demo.sjis" || fail "to-shift-jis of the demo failed"
cmp -s "$prefix/share/lunedra/examples/$reminder_file" "$scratch/demo.sjis" || fail "the demo does not survive the round trip"
echo "ok: round trip of the demo file"

# An edited copy that is not well-formed UTF-8 (an overlong NUL, a surrogate, a
# character cut off) is refused with its line; its bytes are never echoed, nothing is
# written.
for bad in 'a\xc0\x80' 'a\xed\xa0\x80' 'a\xe3\x81'; do
    printf "時間,お知らせ期間(分),起床・入眠,アクション\n7:00,5,起床,$bad\n" >"$scratch/bad.utf8"
    : >"$scratch/bad.sjis"
    status=0
    "$helper" to-shift-jis "$scratch/bad.utf8" "$scratch/bad.sjis" 2>"$scratch/err" || status=$?
    [ "$status" -eq 1 ] || fail "to-shift-jis of $bad: status $status"
    [ "$(cat "$scratch/err")" = "$reminder_file line 2: the edited text is not UTF-8" ] ||
        fail "to-shift-jis of $bad: $(od -c "$scratch/err")"
    [ ! -s "$scratch/bad.sjis" ] || fail "to-shift-jis of $bad wrote $(od -c "$scratch/bad.sjis")"
done
echo "ok: to-shift-jis refuses what is not UTF-8"

# --check: what the day looks like, or Lunedra's own line.
mkdir "$scratch/checked"
"$setup" "$scratch/checked" >/dev/null
"$setup" --check "$scratch/checked" >"$scratch/out" 2>"$scratch/err" || fail "--check: status $?: $(cat "$scratch/err")"
grep -qx "$reminder_file: wake-up time 07:00, bedtime 23:00" "$scratch/out" || fail "--check: $(cat "$scratch/out")"
grep -qx "  07:00-07:30  おはようございます。カーテンを開けて、朝の光をたっぷり浴びましょう。" "$scratch/out" ||
    fail "--check lacks the morning card: $(cat "$scratch/out")"
grep -qx "  all day      今日もゆっくりいきましょう。" "$scratch/out" || fail "--check lacks the all-day card: $(cat "$scratch/out")"
printf '時間,お知らせ期間(分),起床・入眠,アクション\r\n7:30:00,5,起床,x\r\n' |
    iconv -f UTF-8 -t SHIFT_JIS >"$scratch/checked/$reminder_file"
status=0
"$setup" --check "$scratch/checked" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] || fail "--check of a bad file: status $status"
[ "$(cat "$scratch/err")" = "$reminder_file line 2: 時間 \"7:30:00\" is not hours:minutes" ] ||
    fail "--check of a bad file: $(cat "$scratch/err")"
echo "ok: --check"

# The timeline, in the order of the reminders' times, for windows across midnight,
# past 24:00, fractional, all day and never.
printf '%s\r\n' '時間,お知らせ期間(分),起床・入眠,アクション' '6:30,20,起床,朝' '1:00,30,入眠,夜' \
    '23:50,30,,またぐ' '24:30,15,,翌日' '7:00,1.5,,半端' '9:00,0,,出ない' '0:00,1440,,ずっと' |
    iconv -f UTF-8 -t SHIFT_JIS >"$scratch/checked/$reminder_file"
"$setup" --check "$scratch/checked" >"$scratch/out" 2>"$scratch/err" || fail "--check of the timeline: $(cat "$scratch/err")"
expected="$reminder_file: wake-up time 06:30, bedtime 01:00 (the next day)
7 reminders on the board during the day:
  all day      ずっと
  01:00-01:30  夜
  06:30-06:50  朝
  07:00-07:02  半端
  never        出ない
  23:50-00:20  またぐ
  00:30-00:45  翌日"
[ "$(cat "$scratch/out")" = "$expected" ] || fail "--check timeline:"$'\n'"$(cat "$scratch/out")"$'\n'"instead of"$'\n'"$expected"
echo "ok: --check across midnight, past 24:00, fractional, all day, never"

# Editors: each gets the UTF-8 copy as its one argument.
mkdir "$scratch/editors"
cat >"$scratch/editors/later-dinner" <<'EOF'
#!/bin/sh
sed -i 's/^18:30,30,,/19:00,30,,/' "$1"
EOF
cat >"$scratch/editors/heart" <<'EOF'
#!/bin/sh
sed -i 's/明日の準備/明日の準備 ♡/' "$1"
EOF
cat >"$scratch/editors/no-colon" <<'EOF'
#!/bin/sh
sed -i 's/^21:00,/2100,/' "$1"
EOF
cat >"$scratch/editors/gives-up" <<'EOF'
#!/bin/sh
sed -i 's/明日の準備/明日の/' "$1"
exit 3
EOF
chmod +x "$scratch/editors"/*
mkdir "$scratch/tmp"
chmod 1777 "$scratch/tmp"
sed 's/^18:30,30,,/19:00,30,,/' "$demo_utf8" | iconv -f UTF-8 -t SHIFT_JIS >"$scratch/later-dinner.sjis"

# name|editor|who runs it|status|the line on stderr|what the folder then holds
# (saved: the expected bytes; kept: the original and the edit beside it; stranded: the
# original, the edit left where the editor had it)
cases=(
    "changed and saved|later-dinner|user|0||saved"
    "character Shift_JIS lacks|heart|user|1|$reminder_file line 10: \"♡\" cannot be written in Shift_JIS|kept"
    "Lunedra would refuse it|no-colon|user|1|$reminder_file line 10: 時間 \"2100\" is not hours:minutes|kept"
    "editor fails|gives-up|user|1|lunedra-setup: the editor failed|kept"
    "read-only folder|later-dinner|read-only|1|lunedra-setup: cannot write in DIR|stranded"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name editor who want_status want_line outcome <<<"$case"
    dir="$scratch/edit $editor $who"
    "$setup" "$dir" >/dev/null
    original=$dir/$reminder_file
    cp "$original" "$scratch/before"
    run=(env VISUAL="$scratch/editors/$editor" TMPDIR="$scratch/tmp" "$setup" --edit "$dir")
    if [ "$who" = read-only ]; then
        chmod a-w "$dir"
        # root writes anywhere, so the folder's owner runs it as someone who cannot.
        if [ "$(id -u)" -eq 0 ]; then
            chmod a+rx "$scratch"
            run=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${run[@]}")
        fi
    fi
    status=0
    "${run[@]}" >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status: $(cat "$scratch/err")"
    if [ -n "$want_line" ]; then
        grep -qxF -- "${want_line//DIR/$dir}" "$scratch/err" || fail "$name: stderr lacks \"$want_line\": $(cat "$scratch/err")"
    fi
    case $outcome in
    saved)
        cmp -s "$scratch/$editor.sjis" "$original" || fail "$name: the saved file is not the edit in Shift_JIS"
        grep -qx "saved: $original" "$scratch/out" || fail "$name: stdout: $(cat "$scratch/out")"
        [ ! -e "$dir/$side_name" ] || fail "$name: an edit was kept beside the file"
        ;;
    kept | stranded)
        cmp -s "$scratch/before" "$original" || fail "$name: the reminder file was changed"
        edit=$dir/$side_name
        [ "$outcome" = kept ] || edit=$(sed -n "s/.*your edit is kept in //p" "$scratch/err")
        [ -f "$edit" ] || fail "$name: the edit was not kept: $(cat "$scratch/err")"
        grep -q "your edit is kept in $edit\$" "$scratch/err" || fail "$name: stderr does not say where the edit is"
        cp "$demo_utf8" "$scratch/expected-edit"
        "$scratch/editors/$editor" "$scratch/expected-edit" || true
        cmp -s "$scratch/expected-edit" "$edit" || fail "$name: the kept edit is not what the editor wrote"
        ;;
    esac
    # No temporary file is left in the folder.
    leftovers=$(find "$dir" -maxdepth 1 -name '.lunedra-edit.*')
    [ -z "$leftovers" ] || fail "$name: left $leftovers"
    chmod u+w "$dir"
    echo "ok: $name"
done

mkdir "$scratch/desktop"
# --open hands the working folder to xdg-open, making the default one first.
cat >"$scratch/desktop/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$scratch/opened"
EOF
chmod +x "$scratch/desktop/xdg-open"
home=$scratch/open-home
mkdir "$home"
env -u XDG_DATA_HOME HOME="$home" PATH="$scratch/desktop:$PATH" "$setup" --open >/dev/null 2>"$scratch/err" ||
    fail "--open: status $?: $(cat "$scratch/err")"
[ "$(cat "$scratch/opened")" = "$home/.local/share/lunedra" ] || fail "--open opened $(cat "$scratch/opened")"
[ -f "$home/.local/share/lunedra/$reminder_file" ] || fail "--open did not make the folder"
echo "ok: --open"

# From the menu's action the reason reaches the desktop too.
cat >"$scratch/desktop/notify-send" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$scratch/notified"
EOF
chmod +x "$scratch/desktop/notify-send"
dir=$scratch/menu-edit
"$setup" "$dir" >/dev/null
status=0
env VISUAL="$scratch/editors/heart" PATH="$scratch/desktop:$PATH" TMPDIR="$scratch/tmp" "$setup" --edit "$dir" >/dev/null 2>&1 </dev/null || status=$?
[ "$status" -eq 1 ] || fail "menu edit: status $status"
grep -qxF "The reminders were not saved" "$scratch/notified" || fail "menu edit: notified $(cat "$scratch/notified")"
grep -qxF "$reminder_file line 10: \"♡\" cannot be written in Shift_JIS" "$scratch/notified" ||
    fail "menu edit: the reason is not in the notification: $(cat "$scratch/notified")"
echo "ok: a failed edit from the menu is shown on the desktop"

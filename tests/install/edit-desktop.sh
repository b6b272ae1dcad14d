#!/usr/bin/env bash
# lunedra-setup --edit with the editors of a desktop session: the copy goes to the
# application for plain text (never to a viewer), an editor that returns at once is
# followed save by save until the user says it is finished, and with no editor at all
# the user hears it at once. xdg-open, xdg-mime, run-mailcap, the GUI editor and the
# notifier are small fakes that behave as those of an openbox session do.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
demo_utf8=$LUNEDRA_SOURCE/assets/demo/reminders.csv
side=リマインダーテキスト.edited-utf8.csv
fakes=$scratch/fakes
mkdir "$fakes" "$scratch/tmp"
chmod 1777 "$scratch/tmp"
log=$scratch/notified
click=$scratch/finished

# xdg-mime knows a default for plain text only when the case says so, a desktop entry
# in XDG_DATA_HOME; xdg-open opens a .txt with it and anything else (a .csv) through
# run-mailcap's viewer, as xdg-open does on a session without a desktop environment
# (where the real one even goes by the content, and takes a CSV file for text/csv).
cat >"$fakes/xdg-mime" <<EOF
#!/bin/sh
[ "\$*" = "query default text/plain" ] && [ -e "$scratch/has-text-editor" ] && echo gui-editor.desktop
exit 0
EOF
data=$scratch/data
mkdir -p "$data/applications"
cat >"$data/applications/gui-editor.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=GUI editor
Exec="$fakes/gui-editor" %f
MimeType=text/plain;
EOF
cat >"$fakes/xdg-open" <<EOF
#!/bin/sh
case \$1 in
*.txt) [ -e "$scratch/has-text-editor" ] && exec "$fakes/gui-editor" "\$1" ;;
esac
exec run-mailcap --action=view "\$1"
EOF
cat >"$fakes/run-mailcap" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$scratch/viewed"
EOF
# The GUI editor hands the file to its running instance and returns at once; that
# instance, once the user sees it, saves each version listed in \$scratch/saves (a sed expression a line,
# "mv:" before it for a save by rename), each after the launcher has answered the one
# before, and the user then clicks "Finished".
cat >"$fakes/gui-editor" <<EOF
#!/bin/bash
copy=\$1
printf '%s\n' "\$1" >>"$scratch/opened"
(
    # The user saves once the editor is open, by which time the launcher asks.
    for ((t = 0; t < 300; t++)); do
        grep -qF Finished "$log" 2>/dev/null && break
        [ ! -e "$scratch/asked on the terminal" ] || break
        sleep 0.1
    done
    i=0
    while IFS= read -r save; do
        i=\$((i + 1))
        case \$save in
        mv:*) sed "\${save#mv:}" "\$copy" >"\$copy.new" && mv "\$copy.new" "\$copy" ;;
        *) sed -i "\$save" "\$copy" ;;
        esac
        for ((t = 0; t < 300; t++)); do
            answers=\$((\$(grep -c '^saved: ' "$scratch/out") + \$(grep -c 'your edit is kept in ' "$scratch/err")))
            [ "\$answers" -lt "\$i" ] || break
            sleep 0.1
        done
    done <"$scratch/saves"
    touch "$click"
) >/dev/null 2>&1 </dev/null &
exit 0
EOF
# A notifier that records what it shows and, asked to wait for a button, waits for the
# click.
cat >"$fakes/notify-send" <<EOF
#!/bin/sh
{ printf '%s\0' notify-send "\$@"; printf '\036'; } >>"$log"
case " \$* " in
*" --wait "*)
    i=0
    while [ ! -e "$click" ] && [ \$i -lt 600 ]; do sleep 0.1; i=\$((i + 1)); done
    echo finished
    ;;
esac
EOF
chmod +x "$fakes"/*
notified() { [ -s "$log" ] && tr '\0' '\n' <"$log" | tr -d '\036'; }

later_dinner='s/^18:30,30,,/19:00,30,,/'
earlier_bed='s/^22:30,30,,/22:00,30,,/'
heart='s/明日の準備/明日の準備 ♡/'
unheart='s/明日の準備 ♡/明日の準備/'
# inotifywait that cannot watch, as when the user's inotify watches are used up: the
# launcher looks once a second instead.
mkdir "$scratch/no-inotify"
printf '#!/bin/sh\necho >>"%s"\necho "Failed to watch: No space left on device" >&2\nexit 1\n' "$scratch/inotify-calls" \
    >"$scratch/no-inotify/inotifywait"
chmod +x "$scratch/no-inotify/inotifywait"
# name|the saves, § between them|status|saved: lines|the edits the file then holds|the edits kept beside it|inotify
cases=(
    "two saves in a row|$later_dinner§$earlier_bed|0|2|$later_dinner;$earlier_bed||yes"
    "a refused save between two accepted|$later_dinner§$heart§mv:$unheart;$earlier_bed|0|2|$later_dinner;$earlier_bed|$later_dinner;$heart|yes"
    "a save by rename|mv:$later_dinner|0|1|$later_dinner||yes"
    "the last save refused|$later_dinner§$heart|1|1|$later_dinner|$later_dinner;$heart|yes"
    "two saves, inotify unusable|$later_dinner§$earlier_bed|0|2|$later_dinner;$earlier_bed||no"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name saves want_status want_saved held kept inotify <<<"$case"
    path=$fakes:$PATH
    [ "$inotify" = yes ] || path=$scratch/no-inotify:$path
    dir="$scratch/$name"
    "$setup" "$dir" >/dev/null
    rm -f "$scratch/opened" "$scratch/viewed" "$log" "$click" "$scratch/out" "$scratch/err" "$scratch/has-text-editor"
    touch "$scratch/out" "$scratch/err"
    touch "$scratch/has-text-editor"
    printf '%s\n' "${saves//§/$'\n'}" >"$scratch/saves"
    status=0
    # As the menu's action runs it: no terminal anywhere, no editor variables.
    timeout 120 env -u VISUAL -u EDITOR XDG_DATA_HOME="$data" PATH="$path" TMPDIR="$scratch/tmp" "$setup" --edit "$dir" \
        >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status: $(cat "$scratch/err")"
    [ ! -e "$scratch/viewed" ] || fail "$name: the copy went to a viewer: $(cat "$scratch/viewed")"
    # Once inotifywait has failed, it is not asked again (and again, at full speed).
    [ "$inotify" = yes ] || [ "$(wc -l <"$scratch/inotify-calls")" -eq 1 ] ||
        fail "$name: inotifywait was run $(wc -l <"$scratch/inotify-calls") times"
    [[ "$(cat "$scratch/opened")" == *.txt ]] || fail "$name: the editor was given $(cat "$scratch/opened"), not a .txt"
    [ "$(grep -c '^saved: ' "$scratch/out")" -eq "$want_saved" ] || fail "$name: not $want_saved saves written back: $(cat "$scratch/out")"
    sed "$held" "$demo_utf8" | iconv -f UTF-8 -t SHIFT_JIS | cmp -s - "$dir/$reminder_file" ||
        fail "$name: the reminder file does not hold the accepted saves"
    if [ -n "$kept" ]; then
        sed "$kept" "$demo_utf8" | cmp -s - "$dir/$side" || fail "$name: the refused save is not what $side holds"
        grep -qF "The reminders were not saved" <(notified) || fail "$name: the refusal was not shown: $(notified)"
    else
        [ ! -e "$dir/$side" ] || fail "$name: an edit was kept beside the file"
    fi
    grep -qF "Finished" <(notified) || fail "$name: the user was not asked when the edit is finished: $(notified)"
    leftovers=$(find "$dir" "$scratch/tmp" -mindepth 1 -maxdepth 1 -name '.lunedra-*' -o -mindepth 1 -maxdepth 1 -name 'lunedra-edit.*')
    [ -z "$leftovers" ] || fail "$name: left $leftovers"
    echo "ok: $name"
done

# From a terminal the question is asked there: the user presses Enter once done.
dir=$scratch/terminal
"$setup" "$dir" >/dev/null
rm -f "$log" "$click" "$scratch/asked on the terminal" "$scratch/out" "$scratch/err"
touch "$scratch/out" "$scratch/err"
printf '%s\n' "$later_dinner" "$earlier_bed" >"$scratch/saves"
# On a pseudo-terminal: seen the question, the editor may save; once it has saved all,
# Enter. The launcher's lines go to the files the editor watches as well.
python3 - "$scratch" "$fakes/gui-editor" "$setup" "$dir" <<'PY' || fail "terminal: $(cat "$scratch/err")"
import os, pty, select, sys, time
scratch, editor, setup, folder = sys.argv[1:]
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(VISUAL=editor, TMPDIR=scratch + "/tmp")
    os.execvp("sh", ["sh", "-c", '"$0" --edit "$1" | tee -a "$2/out"', setup, folder, scratch])
seen, asked, answered = b"", False, False
deadline = time.time() + 120
while time.time() < deadline:
    if select.select([fd], [], [], 0.1)[0]:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    if not asked and "Say here when you have finished editing".encode() in seen:
        open(scratch + "/asked on the terminal", "w").close()
        asked = True
    if asked and not answered and os.path.exists(scratch + "/finished"):
        os.write(fd, b"\n")
        answered = True
_, status = os.waitpid(pid, 0)
open(scratch + "/err", "wb").write(seen)
sys.exit(0 if asked and answered and os.waitstatus_to_exitcode(status) == 0 else 1)
PY
[ "$(grep -c '^saved: ' "$scratch/out")" -eq 2 ] || fail "terminal: not 2 saves written back: $(cat "$scratch/out")"
sed "$later_dinner;$earlier_bed" "$demo_utf8" | iconv -f UTF-8 -t SHIFT_JIS | cmp -s - "$dir/$reminder_file" ||
    fail "terminal: the reminder file does not hold both saves"
! grep -qF Finished "$log" 2>/dev/null || fail "terminal: the desktop was asked instead: $(notified)"
echo "ok: asked on the terminal"

# No editor for plain text: the user hears it at once, from the menu on the desktop as
# well, and nothing is opened or viewed; the file stays as it was.
rm -f "$scratch/opened" "$scratch/viewed" "$log" "$scratch/has-text-editor"
dir=$scratch/no-editor
"$setup" "$dir" >/dev/null
cp "$dir/$reminder_file" "$scratch/before"
for how in menu terminal-less-editor; do
    status=0
    envs=(-u VISUAL -u EDITOR)
    # $EDITOR is a terminal editor: without a terminal it is no editor either.
    [ "$how" = menu ] || envs=(-u VISUAL EDITOR=vi)
    timeout 20 env "${envs[@]}" XDG_DATA_HOME="$data" PATH="$fakes:$PATH" TMPDIR="$scratch/tmp" "$setup" --edit "$dir" \
        >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "no editor ($how): status $status: $(cat "$scratch/err")"
    grep -q "^lunedra-setup: no editor for plain text: " "$scratch/err" || fail "no editor ($how): stderr: $(cat "$scratch/err")"
    [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "no editor ($how): not one line: $(cat "$scratch/err")"
    [ ! -e "$scratch/opened" ] && [ ! -e "$scratch/viewed" ] || fail "no editor ($how): something was opened"
    grep -qF "no editor for plain text" <(notified) || fail "no editor ($how): not shown on the desktop: $(notified)"
    cmp -s "$scratch/before" "$dir/$reminder_file" || fail "no editor ($how): the reminder file was changed"
    rm -f "$log"
done
echo "ok: no editor for plain text is said at once"

# Told of an editor that cannot be started (the default for plain text is there, but
# its program is not), the user hears that at once too.
touch "$scratch/has-text-editor"
sed -i "s|^Exec=.*|Exec=$fakes/missing-editor %f|" "$data/applications/gui-editor.desktop"
cat >"$fakes/gui-editor" <<'EOF'
#!/bin/sh
exit 4
EOF
status=0
timeout 20 env -u VISUAL -u EDITOR XDG_DATA_HOME="$data" PATH="$fakes:$PATH" TMPDIR="$scratch/tmp" "$setup" --edit "$dir" \
    >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
[ "$status" -eq 1 ] || fail "editor not started: status $status"
grep -qx "lunedra-setup: the desktop could not open an editor for plain text" "$scratch/err" || fail "editor not started: $(cat "$scratch/err")"
cmp -s "$scratch/before" "$dir/$reminder_file" || fail "editor not started: the reminder file was changed"
echo "ok: an editor the desktop cannot start is said at once"

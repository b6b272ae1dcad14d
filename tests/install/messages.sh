#!/usr/bin/env bash
# The languages of the installed programs, from an install that was moved after
# installing (so the catalogue is found beside the programs, not where it was put):
# lines on standard error in Japanese under a Japanese locale and in English under C,
# standard output never translated, and numbers read with a period whatever the locale.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

for want in ja_JP.utf8 de_DE.utf8; do
    locale -a | grep -qix "$want" || fail "the locale $want is not generated (scripts/install-deps makes it)"
done

installed=$scratch/installed
install_into "$installed"
prefix=$scratch/moved
mv "$installed" "$prefix"
examples=$prefix/share/lunedra/examples

# A bundle without its font: Lunedra falls back to the working folder and cannot load
# the icon there; the sound folders are there, so that is the first line it writes.
cp -a "$prefix" "$scratch/fontless"
rm "$scratch/fontless/share/lunedra/mplus-1p-light.ttf"
work=$scratch/work
"$prefix/bin/lunedra-setup" "$work" >/dev/null
bell=$scratch/bell
mkdir "$bell"
cp -R "$examples/dawnbell" "$bell/"
touch "$scratch/a file"
# A reminder file that the loader refuses, and a folder without dawnbell's sound folder.
refused=$scratch/refused
mkdir "$refused" "$scratch/bell-less"
printf '時間,お知らせ期間(分),起床・入眠,アクション\r\n7:30:00,5,起床,a\r\n' | iconv -f UTF-8 -t SHIFT_JIS >"$refused/$reminder_file"

# name|LANG|folder|command|exit status|the start of its line on standard error
cases=(
    "lunedra, Japanese|ja_JP.UTF-8|$work|$scratch/fontless/bin/lunedra|1|image/icon/眠.png: 読み込めません: "
    "lunedra, C|C|$work|$scratch/fontless/bin/lunedra|1|image/icon/眠.png: cannot load: "
    "dawnbell, Japanese|ja_JP.UTF-8|$bell|env SDL_AUDIODRIVER=none-such $prefix/bin/dawnbell|2|音声出力がありません ("
    "dawnbell, C|C|$bell|env SDL_AUDIODRIVER=none-such $prefix/bin/dawnbell|2|no audio output ("
    "lunedra-setup, Japanese|ja_JP.UTF-8|$scratch|$prefix/bin/lunedra-setup $scratch/a file|1|lunedra-setup: フォルダー $scratch/a file を作れません"
    "lunedra-setup, C|C|$scratch|$prefix/bin/lunedra-setup $scratch/a file|1|lunedra-setup: cannot make the folder $scratch/a file"
    "lunedra-reminders, Japanese|ja_JP.UTF-8|$scratch|$prefix/libexec/lunedra/lunedra-reminders check $scratch|1|$reminder_file: 読み込めません: ディレクトリです"
    "lunedra-reminders refusing, Japanese|ja_JP.UTF-8|$refused|$prefix/libexec/lunedra/lunedra-reminders check $refused/$reminder_file|1|$reminder_file 2 行目: 時間 \"7:30:00\" は「時:分」の形ではありません"
    "lunedra-reminders refusing, C|C|$refused|$prefix/libexec/lunedra/lunedra-reminders check $refused/$reminder_file|1|$reminder_file line 2: 時間 \"7:30:00\" is not hours:minutes"
    "dawnbell without its folder, Japanese|ja_JP.UTF-8|$scratch/bell-less|$prefix/bin/dawnbell|3|音のフォルダー「dawnbell」がありません。場所: $scratch/bell-less"
    "dawnbell without its folder, C|C|$scratch/bell-less|$prefix/bin/dawnbell|3|sound folder \"dawnbell\" is missing in $scratch/bell-less"
)
start_xvfb
for case in "${cases[@]}"; do
    IFS='|' read -r name lang folder command want_status want <<<"$case"
    # The command's words; the one path with a space is the last argument of lunedra-setup.
    case $command in
    *"a file") read -ra argv <<<"${command% "$scratch/a file"}"; argv+=("$scratch/a file") ;;
    *) read -ra argv <<<"$command" ;;
    esac
    status=0
    (cd "$folder" && exec env -u LC_ALL -u LANGUAGE -u LC_MESSAGES LANG="$lang" SDL_AUDIODRIVER=dummy "${argv[@]}") \
        >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq "$want_status" ] || fail "$name: status $status; stderr: $(cat "$scratch/err")"
    found=no
    while IFS= read -r line; do
        [[ "$line" != "$want"* ]] || found=yes
    done <"$scratch/err"
    [ "$found" = yes ] || fail "$name: stderr: $(cat "$scratch/err"), wanted a line starting $want"
    echo "ok: $name"
done

# A period of 1.5 minutes under a locale whose decimal separator is a comma: the table
# Lunedra prints says 1.5, and the reminder shows for the two minutes 07:00 and 07:01.
# Standard output is the same under Japanese as under C.
comma=$scratch/comma
"$prefix/bin/lunedra-setup" "$comma" >/dev/null
printf '時間,お知らせ期間(分),起床・入眠,アクション\r\n7:00,1.5,起床,おはよう\r\n' | iconv -f UTF-8 -t SHIFT_JIS >"$comma/$reminder_file.new"
mv "$comma/$reminder_file.new" "$comma/$reminder_file"
for lang in de_DE.UTF-8 ja_JP.UTF-8 C; do
    (cd "$comma" && exec env -u LC_ALL LANG=$lang SDL_AUDIODRIVER=dummy "$prefix/bin/lunedra") >"$scratch/out.$lang" 2>"$scratch/err" &
    pid=$!
    started+=("$pid")
    wid=$(wait_for_window "$pid") || { wait "$pid"; fail "$lang: no window (status $?); stderr: $(cat "$scratch/err")"; }
    kill -TERM "$pid"
    wait "$pid" || fail "$lang: status $?"
    forget "$pid"
    grep -qP '^0\t420\t0\t1\t0\t1\t1\.5\tおはよう$' "$scratch/out.$lang" || fail "$lang: the period is not 1.5: $(cat "$scratch/out.$lang")"
done
cmp -s "$scratch/out.C" "$scratch/out.ja_JP.UTF-8" || fail "standard output differs under Japanese: $(diff "$scratch/out.C" "$scratch/out.ja_JP.UTF-8")"
env -u LC_ALL LANG=de_DE.UTF-8 "$prefix/libexec/lunedra/lunedra-reminders" check "$comma/$reminder_file" >"$scratch/out" ||
    fail "lunedra-reminders check under de_DE failed"
grep -q '^  07:00-07:02  おはよう$' "$scratch/out" || fail "de_DE: the 1.5-minute reminder: $(cat "$scratch/out")"
echo "ok: 1.5 is 1.5 under de_DE.UTF-8; standard output the same in every language"

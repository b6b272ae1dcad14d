#!/usr/bin/env bash
# The tree `cmake --install` makes: exactly the expected files with their modes, the
# bundle and the examples the same bytes as the build's demo folder, icons of the sizes
# their folders claim, a desktop entry that validates and names what was installed, and
# man pages that format without a warning.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"

grep -v '^#' "$here/expected-files.txt" | LC_ALL=C sort -k3 >"$scratch/expected"
(cd "$prefix" && find . -mindepth 1 \( -type f -o -type l \) -printf '%y %m %P\n') | LC_ALL=C sort -k3 >"$scratch/actual"
diff -u "$scratch/expected" "$scratch/actual" || fail "the installed files differ from expected-files.txt (- expected, + installed)"

# Each installed file against what it was copied from; the programs are left out, as
# the install may rewrite them.
while read -r _ _ path; do
    case $path in
    share/lunedra/examples/*) from=$LUNEDRA_BUILD/demo/${path#share/lunedra/examples/} ;;
    share/lunedra/*) from=$LUNEDRA_BUILD/demo/${path#share/lunedra/} ;;
    share/man/man1/lunedra.1) continue ;; # re-encoded; compared as formatted below
    bin/lunedra-setup)
        # The one change the install makes: the version, written in.
        sed "s/@PROJECT_VERSION@/$LUNEDRA_VERSION/" "$LUNEDRA_SOURCE/packaging/lunedra-setup" >"$scratch/lunedra-setup"
        from=$scratch/lunedra-setup
        ;;
    share/man/ja/man1/lunedra.1) continue ;;
    share/applications/* | share/man/man1/* | share/man/ja/man1/* | share/doc/lunedra/*) from=$LUNEDRA_SOURCE/packaging/${path##*/} ;;
    share/icons/hicolor/scalable/apps/lunedra.svg) from=$LUNEDRA_SOURCE/assets/art/icon.svg ;;
    *) continue ;;
    esac
    cmp -s "$from" "$prefix/$path" || fail "$path is not a copy of $from"
done <"$scratch/actual"

for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/lunedra.png"
    got=$(/usr/bin/python3 -c '
import struct, sys
head = open(sys.argv[1], "rb").read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", "not a PNG"
print("%dx%d" % struct.unpack(">II", head[16:24]))' "$icon") || fail "$icon cannot be read as a PNG"
    [ "$got" = "${size}x${size}" ] || fail "$icon is $got, not ${size}x${size}"
done

entry="$prefix/share/applications/lunedra.desktop"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
# A launcher runs the first word of Exec from PATH and looks the icon up by name.
key() { sed -n "s/^$1=//p" "$entry"; }
read -r program _ <<<"$(key Exec)"
[ -x "$prefix/bin/$program" ] || fail "Exec names $program, which is not in bin/"
[ -x "$prefix/bin/$(key TryExec)" ] || fail "TryExec names $(key TryExec), which is not in bin/"
[ -f "$prefix/share/icons/hicolor/48x48/apps/$(key Icon).png" ] || fail "Icon names $(key Icon), which has no icon"
key Categories | tr ';' '\n' | grep -qx Utility || fail "Categories lack Utility"
key Categories | tr ';' '\n' | grep -qx Clock || fail "Categories lack Clock"
# Each action runs the installed lunedra-setup with an option it knows, and has a
# Japanese name like the entry itself.
for action in open-folder edit-reminders; do
    block=$(sed -n "/^\[Desktop Action $action\]/,/^\[/p" "$entry")
    read -r program option _ <<<"$(sed -n 's/^Exec=//p' <<<"$block")"
    [ "$program" = lunedra-setup ] || fail "action $action runs $program"
    grep -qF -- "  $option " <<<"$("$prefix/bin/lunedra-setup" --help)" || fail "action $action: lunedra-setup has no $option"
    grep -q '^Name\[ja\]=.' <<<"$block" || fail "action $action has no Japanese name"
done

# Software centres read the AppStream file; it must validate, name the desktop entry
# that was installed and list the release this is.
metainfo="$prefix/share/metainfo/lunedra.metainfo.xml"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
/usr/bin/python3 - "$metainfo" "$LUNEDRA_VERSION" "$LUNEDRA_SOURCE/packaging/changelog" <<'PY' || fail "$metainfo does not match the install"
import subprocess, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
lang = "{http://www.w3.org/XML/1998/namespace}lang"
assert root.findtext("launchable") == "lunedra.desktop", "launchable"
for tag in ("name", "summary"):
    assert [e for e in root.findall(tag) if e.get(lang) is None], "no English " + tag
assert [e for e in root.findall("summary") if e.get(lang) == "ja"], "no Japanese summary"
assert [p for p in root.findall("description/p") if p.get(lang) == "ja"], "no Japanese description"
assert root.find("content_rating") is not None, "no content rating"
assert root.find("screenshots/screenshot/image").text.endswith("/docs/screenshot.png"), "screenshot"
releases = [(r.get("version"), r.get("date")) for r in root.findall("releases/release")]
log = subprocess.run(["dpkg-parsechangelog", "-l", sys.argv[3], "--all", "-S", "Version"],
                     capture_output=True, text=True, check=True).stdout.split()
assert [v for v, _ in releases] == log, "releases %s, changelog %s" % (releases, log)
assert releases[0][0] == sys.argv[2], "newest release %s, not %s" % (releases[0][0], sys.argv[2])
PY

# The copyright file is in Debian's machine-readable format and covers the font.
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$prefix/share/doc/lunedra/copyright" ||
    fail "copyright is not in the machine-readable format"
for license in Expat CC-BY-4.0 OFL-1.1; do
    grep -qx "License: $license" "$prefix/share/doc/lunedra/copyright" || fail "copyright lacks the text of $license"
done

page="$prefix/share/man/man1/lunedra.1"
for check in "groff -man -Tutf8 -z -ww" "groff -k -man -Tutf8 -z -ww"; do
    report=$($check "$page" 2>&1) || fail "$check: $report"
    [ -z "$report" ] || fail "$check lunedra.1: $report"
done
# The installed page reads as the UTF-8 source does.
MANWIDTH=80 man -l "$LUNEDRA_SOURCE/packaging/lunedra.1" >"$scratch/source.txt" 2>/dev/null
for name in lunedra lunedra-setup dawnbell; do
    MANPATH="$prefix/share/man" MANWIDTH=80 man "$name" >"$scratch/man.txt" 2>"$scratch/man.err" || fail "man $name: $(cat "$scratch/man.err")"
    [ ! -s "$scratch/man.err" ] || fail "man $name: $(cat "$scratch/man.err")"
    cmp -s "$scratch/source.txt" "$scratch/man.txt" || fail "man $name differs from packaging/lunedra.1: $(diff "$scratch/source.txt" "$scratch/man.txt" | head)"
done
grep -q "リマインダーテキスト.csv" "$scratch/man.txt" || fail "the man page lost its Japanese"
# A Japanese reader gets the Japanese page, which formats as cleanly, but for the
# lines groff cannot break: it breaks Japanese text only at spaces and punctuation.
page_ja="$prefix/share/man/ja/man1/lunedra.1"
report=$(groff -k -man -Tutf8 -z -ww -Wbreak "$page_ja" 2>&1) && [ -z "$report" ] || fail "groff lunedra.1 (ja): $report"
env -u LC_ALL LANG=ja_JP.UTF-8 MANPATH="$prefix/share/man" MANWIDTH=80 man lunedra >"$scratch/man-ja.txt" 2>"$scratch/man.err" ||
    fail "man lunedra under ja_JP.UTF-8: $(cat "$scratch/man.err")"
grep -q "^名前$" "$scratch/man-ja.txt" || fail "ja_JP.UTF-8 does not get the Japanese page"
grep -q "lunedra-setup --autostart" "$scratch/man-ja.txt" || fail "the Japanese page lacks --autostart"
# Every name of the page leads a Japanese reader to it, and no line at any width begins
# with the punctuation that Japanese never puts at the start of a line.
for name in lunedra lunedra-setup dawnbell; do
    for width in 60 65 72 78 80 100 120; do
        env -u LC_ALL LANG=ja_JP.UTF-8 MANPATH="$prefix/share/man" MANWIDTH=$width man -P cat "$name" >"$scratch/man-ja.txt" 2>/dev/null ||
            fail "man $name under ja_JP.UTF-8 at width $width failed"
        grep -q "^名前$" "$scratch/man-ja.txt" || fail "man $name: ja_JP.UTF-8 does not get the Japanese page"
        bad=$(grep -n '^ *[、。，）」]' "$scratch/man-ja.txt") && fail "man $name at width $width: lines begin with punctuation:"$'\n'"$bad"
    done
done
echo "installed tree as expected: $(wc -l <"$scratch/actual") files"

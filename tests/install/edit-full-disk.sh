#!/usr/bin/env bash
# lunedra-setup --edit on a full disk: the folder lies on a small tmpfs (mounted in a
# mount namespace of its own) that the reminder file and a filler leave no room in, so
# the new file cannot be written; the original stays, the edit is kept where the editor
# had it. Where the kernel refuses a user namespace or a mount in it (a chroot, many
# containers), there is no such disk to be had, and the test says so and is skipped.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# Asked first, on its own: unshare's status could not tell its refusal from the edit's 1.
unshare --map-root-user --mount true 2>"$scratch/refused" ||
    skip "no full disk to be had: the kernel refuses a user namespace here (unshare --map-root-user: $(cat "$scratch/refused"))"

prefix="$scratch/prefix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
demo_utf8=$LUNEDRA_SOURCE/assets/demo/reminders.csv
mkdir "$scratch/editors" "$scratch/tmp"
chmod 1777 "$scratch/tmp"
cat >"$scratch/editors/later-dinner" <<'END'
#!/bin/sh
sed -i 's/^18:30,30,,/19:00,30,,/' "$1"
END
chmod +x "$scratch/editors/later-dinner"
grep -q '^18:30,30,,' "$demo_utf8" || fail "the demo file has no 18:30 reminder for the editor to move"

disk=$scratch/full-disk
mkdir "$disk"
cp "$prefix/share/lunedra/examples/$reminder_file" "$scratch/full.sjis"
status=0
unshare --map-root-user --mount sh -c '
    mount -t tmpfs -o size=16k tmpfs "$1" 2>"$6" || exit 99
    cp "$2" "$1/'"$reminder_file"'"
    dd if=/dev/zero of="$1/filler" bs=1k 2>/dev/null
    env VISUAL="$3" TMPDIR="$4" "$5" --edit "$1"
    status=$?
    cmp -s "$2" "$1/'"$reminder_file"'" || exit 98
    exit $status' full "$disk" "$scratch/full.sjis" "$scratch/editors/later-dinner" "$scratch/tmp" "$setup" \
    "$scratch/refused" >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
[ "$status" -ne 99 ] || skip "no full disk to be had: no tmpfs can be mounted here ($(cat "$scratch/refused"))"
[ "$status" -ne 98 ] || fail "full disk: the reminder file was changed"
[ "$status" -eq 1 ] || fail "full disk: status $status: $(cat "$scratch/err")"
grep -q ": cannot be written: No space left on device$" "$scratch/err" || fail "full disk: stderr: $(cat "$scratch/err")"
edit=$(sed -n "s/.*your edit is kept in //p" "$scratch/err")
[ -f "$edit" ] || fail "full disk: the edit was not kept: $(cat "$scratch/err")"
grep -q '^19:00,30,,' "$edit" || fail "full disk: the kept edit is not the user's"
echo "ok: a full disk"

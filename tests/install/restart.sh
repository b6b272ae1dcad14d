#!/usr/bin/env bash
# After an edit was written back, lunedra-setup --edit restarts the Lunedra that runs in
# the folder, which read the old file at its start: found by the lock it holds on
# .lunedra.lock there, closed with SIGTERM (its close box), never while its dawnbell
# rings, and started again through --start. The Lunedra here is a small stand-in built
# by the test that keeps that lock as Lunedra does and logs what happens to it; a
# process that is no lunedra is never signalled, whatever the lock file says.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

prefix="$scratch/pre fix"
install_into "$prefix"
setup=$prefix/bin/lunedra-setup
events=$scratch/events

# The stand-in: takes the lock, writes its pid into it, logs "start CKSUM" with the
# checksum of the reminder file it read, starts a "dawnbell" child (a copy of sleep of
# that name, for the seconds in the file "ring") and, on SIGTERM, logs "close" and
# whether its dawnbell still ran, then ends.
cat >"$scratch/fake.c" <<'EOF'
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
static pid_t bell = 0;
static const char* log_path;
static void put(const char* line) {
    FILE* f = fopen(log_path, "a");
    if (f) { fprintf(f, "%s\n", line); fclose(f); }
}
static void on_term(int sig) {
    (void)sig;
    int ringing = bell > 0 && kill(bell, 0) == 0;
    put(ringing ? "close while ringing" : "close");
    /* Closing ends the melody, and waits for it: a child left behind would outlive the
       test as a process named dawnbell, which every Lunedra of the test run would see. */
    if (ringing) {
        kill(bell, SIGKILL);
        waitpid(bell, NULL, 0);
    }
    _exit(0);
}
static void on_child(int sig) { (void)sig; }
int main(void) {
    log_path = getenv("FAKE_EVENTS");
    int fd = open(".lunedra.lock", O_RDWR | O_CREAT, 0644);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) { put("lock busy"); return 0; }
    char text[32];
    int n = snprintf(text, sizeof text, "%d\n", (int)getpid());
    if (ftruncate(fd, 0) != 0 || write(fd, text, (size_t)n) != n) return 1;
    signal(SIGTERM, on_term);
    char line[256] = "start ";
    FILE* sum = popen("cksum < ./リマインダーテキスト.csv", "r");
    if (!sum || !fgets(line + 6, sizeof line - 6, sum)) return 1;
    pclose(sum);
    line[strcspn(line, "\n")] = 0;
    put(line);
    signal(SIGCHLD, on_child);
    printf("起床時間： 420 睡眠時間： 1380\n");
    fflush(stdout);
    FILE* ring = fopen("ring", "r");
    char seconds[16];
    if (ring && fgets(seconds, sizeof seconds, ring)) {
        seconds[strcspn(seconds, "\n")] = 0;
        bell = fork();
        if (bell == 0) {
            execl(getenv("FAKE_DAWNBELL"), "dawnbell", seconds, (char*)NULL);
            _exit(127);
        }
    }
    if (ring) {
        fclose(ring);
        unlink("ring");   /* the melody of one morning: the Lunedra started again does not ring */
    }
    /* Reaps the melody when it ends, as Lunedra does, so that no dead dawnbell lingers. */
    for (;;) {
        pause();
        if (bell > 0 && waitpid(bell, NULL, WNOHANG) == bell) bell = 0;
    }
}
EOF
cc -O1 -o "$scratch/fake-lunedra" "$scratch/fake.c" || fail "the stand-in does not build"
cp "$scratch/fake-lunedra" "$prefix/bin/lunedra"
cp "$(command -v sleep)" "$scratch/dawnbell"
export FAKE_EVENTS=$events FAKE_DAWNBELL=$scratch/dawnbell

mkdir "$scratch/editors" "$scratch/fakes" "$scratch/home"
cat >"$scratch/editors/later-dinner" <<'EOF'
#!/bin/sh
sed -i 's/^18:30,30,,/19:00,30,,/' "$1"
EOF
cat >"$scratch/editors/nothing" <<'EOF'
#!/bin/sh
EOF
cat >"$scratch/fakes/notify-send" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >>"$scratch/notified"
EOF
chmod +x "$scratch/editors"/* "$scratch/fakes"/*

# The pid in the lock file, once the stand-in has written it.
lock_pid() {
    local i pid
    for ((i = 0; i < 100; i++)); do
        read -r pid <"$1/.lunedra.lock" 2>/dev/null || true
        [ -z "${pid-}" ] || { echo "$pid"; return 0; }
        sleep 0.1
    done
    return 1
}

# name|what runs in the folder|seconds the melody still rings|editor|events afterwards
# (nothing: no Lunedra; lunedra: the stand-in; other: a process that is no lunedra
# holds the lock and its pid is in the file)
cases=(
    "restarted with the edit|lunedra||later-dinner|start OLD,close,start NEW"
    "waits while dawnbell rings|lunedra|3|later-dinner|start OLD,close,start NEW"
    "nothing saved, nothing restarted|lunedra||nothing|start OLD"
    "no Lunedra runs there|nothing||later-dinner|"
    "the lock's pid is no lunedra|other||later-dinner|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name runs ring editor want <<<"$case"
    dir="$scratch/$name"
    "$setup" "$dir" >/dev/null
    rm -f "$events" "$scratch/notified"
    old=$(cksum <"$dir/$reminder_file")
    holder=
    case $runs in
    lunedra)
        [ -z "$ring" ] || echo "$ring" >"$dir/ring"
        (cd "$dir" && exec "$prefix/bin/lunedra") >/dev/null &
        holder=$!
        started+=("$holder")
        [ "$(lock_pid "$dir")" = "$holder" ] || fail "$name: the stand-in did not take the lock"
        ;;
    other)
        sleep 300 &
        victim=$!
        started+=("$victim")
        echo "$victim" >"$dir/.lunedra.lock"
        # The lock's holder is the sleep itself, so that ending it ends all it started.
        (flock 9 && exec sleep 300) 9<"$dir/.lunedra.lock" &
        holder=$!
        started+=("$holder")
        for ((i = 0; i < 100; i++)); do
            flock -n "$dir/.lunedra.lock" true || break
            sleep 0.1
        done
        ;;
    esac
    status=0
    timeout 60 env -u XDG_STATE_HOME HOME="$scratch/home" VISUAL="$scratch/editors/$editor" PATH="$scratch/fakes:$PATH" "$setup" --edit "$dir" \
        >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    [ "$status" -eq 0 ] || fail "$name: status $status: $(cat "$scratch/err")"
    new=$(cksum <"$dir/$reminder_file")
    if [[ "$want" == *"start NEW"* ]]; then
        # The new Lunedra has written its pid by the time the restart is said; wait for
        # its start line.
        for ((i = 0; i < 100; i++)); do
            [ "$(grep -c '^start ' "$events" 2>/dev/null)" -lt 2 ] || break
            sleep 0.1
        done
        grep -qx "restarted: $dir" "$scratch/out" || fail "$name: stdout: $(cat "$scratch/out")"
        [ "$(grep -cxF "Lunedra restarted with the edited reminders" "$scratch/notified")" -eq 1 ] ||
            fail "$name: not one notice of the restart: $(cat "$scratch/notified" 2>/dev/null)"
        again=$(lock_pid "$dir")
        [ "$again" != "$holder" ] || fail "$name: the lock is still the old Lunedra's"
        started+=("$again")
    else
        ! grep -qF "Lunedra restarted" "$scratch/notified" 2>/dev/null || fail "$name: notified: $(cat "$scratch/notified")"
        ! grep -q "^restarted: " "$scratch/out" || fail "$name: stdout: $(cat "$scratch/out")"
    fi
    got=$(cat "$events" 2>/dev/null | tr '\n' ',' || true)
    got=${got%,}
    got=${got//start $old/start OLD}
    got=${got//start $new/start NEW}
    [ "$got" = "$want" ] || fail "$name: events: $got, not $want"
    [ "$runs" != other ] || kill -0 "$victim" || fail "$name: the process named in the lock file was signalled"
    # Everything this case started, the new Lunedra and its launcher included.
    for pid in "${started[@]}"; do stop "$pid"; done
    echo "ok: $name"
done

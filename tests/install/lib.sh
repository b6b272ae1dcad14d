# Sourced by the install tests. A scratch folder, installs of the build into prefixes
# inside it, private X servers found with -displayfd (so parallel tests never share a
# display), and the end of every process a test started, however the test ends.
set -euo pipefail

: "${LUNEDRA_BUILD:?the build tree}" "${LUNEDRA_SOURCE:?the source tree}" "${LUNEDRA_VERSION:?the version}"
export LC_ALL=C.UTF-8
reminder_file=リマインダーテキスト.csv
example_entries=("$reminder_file" sound1 sound2 dawnbell)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lunedra-install-test.XXXXXX")
started=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# What this machine cannot offer (CTest counts status 77 as skipped, with this line).
skip() {
    echo "SKIP: $*"
    exit 77
}

# Ends a process started here: SIGTERM first, so that Xvfb removes its lock file and
# Lunedra closes its window, and SIGKILL when it has not gone after a while.
stop() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    forget "$pid"
}

forget() {
    local pid kept=()
    for pid in "${started[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    started=("${kept[@]}")
}

cleanup() {
    local pid
    for pid in "${started[@]}"; do stop "$pid"; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# `cmake --install` of the build tree; it needs what the build made, the demo folder
# above all, so say so plainly when that is missing.
install_into() {
    local need
    for need in bin/lunedra bin/dawnbell "demo/$reminder_file" demo/sound1 demo/sound2 demo/dawnbell \
        demo/mplus-1p-light.ttf demo/image/icon/眠.png icons/256x256/lunedra.png man/lunedra.1; do
        [ -e "$LUNEDRA_BUILD/$need" ] || fail "$LUNEDRA_BUILD/$need is missing: build first (cmake --build $LUNEDRA_BUILD)"
    done
    cmake --install "$LUNEDRA_BUILD" --prefix "$1" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; fail "cmake --install into $1 failed"; }
}

# Starts a private X server, points DISPLAY at it and leaves its pid in $xvfb_pid.
start_xvfb() {
    local pid display
    read -r pid display < <(python3 "$LUNEDRA_SOURCE/scripts/lib/xvfb.py" start --size 640x720x24) ||
        fail "Xvfb did not start"
    [ -n "$display" ] || fail "Xvfb gave no display number"
    started+=("$pid")
    DISPLAY=$display
    export DISPLAY
    xvfb_pid=$pid
}

# Waits until a window with Lunedra's caption exists or process $1 has ended; prints the
# window id. The bound only keeps a broken start from hanging the test.
wait_for_window() {
    local pid=$1 caption="^Lunedra_v${LUNEDRA_VERSION//./\\.}\$" i wid
    for ((i = 0; i < 600; i++)); do
        wid=$(xdotool search --name "$caption" 2>/dev/null | head -n1) || true
        if [ -n "$wid" ]; then
            echo "$wid"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

#!/usr/bin/env bash
# The demo from a fresh machine: installs what is needed, builds the launcher's development
# flavour, publishes a demo release of a stand-in game, starts the local dev server and opens
# the launcher on this desktop. With no display it does the main job by itself under Xvfb:
# signs in as the demo account, installs the game, plays it, checks that the game ran where it
# should with the device token, and ends with a verdict and the pictures of each step.
# Ctrl-C stops everything it started.
# Usage: scripts/demo.sh    (as root, or with sudo at hand for the packages)
set -Eeuo pipefail
cd "$(dirname "$0")/.."

build=build/default
launcher=$build/src/vorn-launcher-dev
driver=$build/tests/journey/vorn-demo-drive
port=8443 # the development flavour talks to this port only
run=$build/demo-run # this run's launcher data, game, logs and pictures
shots=$build/screenshots/demo
ca=(--cacert "$build/dev/ca.crt")

# Every way out says what happened and what to do: fail says it; any other error is caught by
# the traps below, which name the step and the command.
step="starting"
told=
say() { echo "demo: $*"; }
fail() { # fail WHAT [WHAT TO DO]
    echo "demo: FAILED while $step: $1" >&2
    [ -z "${2:-}" ] || echo "demo: $2" >&2
    told=1
    exit 1
}
server= launcher_pid= xvfb= wm=
stop() { # stop PID...: TERM, and wait for each
    for pid in "$@"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null || true; done
}
finish() {
    local status=$?
    trap - ERR
    stop "$launcher_pid" "$server" "$wm" "$xvfb"
    if [ "$status" -eq 130 ]; then
        echo "demo: stopped by Ctrl-C while $step; everything it started is stopped." >&2
    elif [ "$status" -ne 0 ] && [ -z "$told" ]; then
        echo "demo: FAILED while $step (status $status); the output above says why." >&2
        echo "demo: fix what it names and run scripts/demo.sh again." >&2
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM
trap 'echo "demo: the command \"$BASH_COMMAND\" (line $LINENO) failed." >&2' ERR

source scripts/wait-until.sh
# waits SECONDS WHAT CONDITION PID [HINT]: waits until CONDITION holds; fails once PID has ended
# or SECONDS have passed, naming WHAT.
waits() {
    local seconds=$1 what=$2 result=0
    say "waiting for $what (up to $seconds s)..."
    wait_until "$seconds" "$3" "$4" || result=$?
    [ "$result" -ne 1 ] || fail "$what: its program ended" "${5:-see the output above}"
    [ "$result" -ne 2 ] || fail "$what did not come in $seconds s" "${5:-see the output above}"
}

step="installing the Debian packages"
if [ "$(id -u)" -eq 0 ]; then scripts/install-deps.sh; else sudo scripts/install-deps.sh; fi ||
    fail "the packages did not install" "run scripts/install-deps.sh as root and read its output"

step="building the launcher and the demo's tools"
say "$step..."
{ cmake --preset default >/dev/null &&
    cmake --build --preset default -j"$(nproc)" --target vorn-launcher-dev vorn-release \
        vorn-devserver vorn_dev_material x11-screenshot vorn-demo-drive; } ||
    fail "the build failed (its output is above)" "fix it, then run scripts/demo.sh again"

step="checking that port $port is free"
if curl -s "${ca[@]}" -o /dev/null "https://127.0.0.1:$port/"; then
    fail "something already answers on https://127.0.0.1:$port" \
        "stop it (the development flavour talks to that port only) and run the demo again"
fi

rm -rf "$run" "$shots"
mkdir -p "$run" "$shots"
step="starting the dev server"
scripts/demo-server.sh "$port" >"$run/server.log" 2>&1 &
server=$!
# It publishes the demo release first (a few hundred MiB the first time), then registers the
# demo account and says so.
waits 900 "the dev server with the demo release and account" \
    "grep -q '^Demo server:' '$run/server.log'" "$server" "its output is in $run/server.log"
say "the dev server runs on https://127.0.0.1:$port (its output: $run/server.log)"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    cat <<INFO

Opening the launcher. Sign in as demo / "vorn demo password" (or create an account), press
INSTALL, then PLAY: the stand-in game shows a small window. Start the launcher again with
$launcher while this runs. Ctrl-C stops the server and everything else.

INFO
    step="running the launcher"
    status=0
    "$launcher" || status=$?
    [ "$status" -eq 0 ] || say "the launcher ended with status $status (its output is above)."
    say "the launcher has ended; the server runs on until Ctrl-C."
    step="serving the demo (Ctrl-C stops it)"
    wait "$server" || fail "the dev server stopped" "its output is in $run/server.log"
    exit 0
fi

# No display: Xvfb on a display it picks itself, a window manager once it is ready, and the
# launcher driven through the main job.
step="starting Xvfb"
fifo=$(mktemp -u)
mkfifo "$fifo"
exec {fd}<>"$fifo"
rm "$fifo"
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset >"$run/xvfb.log" 2>&1 &
xvfb=$!
number=
waits 120 "Xvfb to name its display" 'read -r -t 0.1 number <&"$fd"' "$xvfb" \
    "its output is in $run/xvfb.log"
exec {fd}>&-
export DISPLAY=:$number
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then # a session with no one logged in has none
    export XDG_RUNTIME_DIR=$PWD/$run/runtime
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
fi

step="starting the window manager"
openbox --sm-disable >"$run/openbox.log" 2>&1 &
wm=$!
# A window mapped while the window manager still starts can stay unmapped for good.
waits 120 "openbox to manage the display" \
    'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' "$wm" \
    "its output is in $run/openbox.log"

step="starting the launcher"
data=$run/data state=$run/state
mkdir -p "$data" "$state"
# Its own data and state folders, so the demo always signs in and installs afresh.
XDG_DATA_HOME=$PWD/$data XDG_STATE_HOME=$PWD/$state "$launcher" >"$run/launcher.log" 2>&1 &
launcher_pid=$!
say "the launcher runs under Xvfb (display $DISPLAY, its output: $run/launcher.log)"

step="driving the launcher"
"$driver" "$shots" "$PWD/$state/vorn-demo/played.log" "$PWD/$data/vorn/game/beta" ||
    fail "the launcher did not get through the demo (the step above says where)" \
        "look at the pictures in $shots and the launcher's output in $run/launcher.log"

step="waiting for the launcher to end after PLAY"
waits 120 "the launcher to end" '! kill -0 "$launcher_pid" 2>/dev/null' "$$"
status=0
wait "$launcher_pid" || status=$?
launcher_pid=
[ "$status" -eq 0 ] || fail "the launcher ended with status $status" \
    "its output is in $run/launcher.log"

step="done"
echo "demo: pictures of each step:"
for picture in "$shots"/*.png; do
    case $picture in *-not-seen.png) ;; *) echo "  $picture" ;; esac
done
echo "demo: PASSED: signed in as demo, installed Vorn Beta, played it (the game ran in its folder with the device token)."

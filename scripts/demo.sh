#!/usr/bin/env bash
# The demo from a fresh machine: installs what is needed, builds the launcher's development
# flavour, publishes a demo release of a stand-in game, starts the local dev server and opens
# the launcher on this desktop. With no display it runs the same under Xvfb, drives nothing,
# saves screenshots of the first screens and ends. Ctrl-C stops everything it started.
# Usage: scripts/demo.sh    (as root, or with sudo at hand for the packages)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then scripts/install-deps.sh; else sudo scripts/install-deps.sh; fi

build=build/default
launcher=$build/src/vorn-launcher-dev
port=8443 # the development flavour talks to this port only
shots=$build/screenshots

cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target vorn-launcher-dev vorn-release \
    vorn-devserver vorn_dev_material x11-screenshot

ca=(--cacert "$build/dev/ca.crt")
if curl -s "${ca[@]}" -o /dev/null "https://127.0.0.1:$port/"; then
    echo "demo: something already answers on port $port; stop it first" >&2
    exit 1
fi

server= launcher_pid= xvfb= wm=
stop() {  # stop PID...: TERM, and wait for each
    for pid in "$@"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null || true; done
}
cleanup() { stop "$launcher_pid" "$server" "$wm" "$xvfb"; }
trap cleanup EXIT
trap 'exit 130' INT TERM

scripts/demo-server.sh "$port" &
server=$!
until curl -s "${ca[@]}" -o /dev/null "https://127.0.0.1:$port/"; do
    kill -0 "$server" 2>/dev/null || { echo "demo: the dev server did not start" >&2; exit 1; }
    sleep 0.2
done

# The launcher's window, found by its title.
window() { xdotool search --onlyvisible --name '^Vorn$' 2>/dev/null | head -n 1; }

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    cat <<INFO

Opening the launcher. Sign in as demo / "vorn demo password" (or create an account), press
INSTALL, then PLAY: the stand-in game shows a small window. Start the launcher again with
$launcher while this runs. Ctrl-C stops the server and everything else.

INFO
    "$launcher" || true
    echo "demo: the launcher has ended; the server runs on until Ctrl-C."
    wait "$server"
    exit 0
fi

# No display: Xvfb on a display it picks itself, a window manager, and pictures of what shows.
fifo=$(mktemp -u)
mkfifo "$fifo"
exec {fd}<>"$fifo"
rm "$fifo"
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 number <&"$fd" || { echo "demo: Xvfb did not start" >&2; exit 1; }
exec {fd}>&-
export DISPLAY=:$number
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
wm=$!

"$launcher" &
launcher_pid=$!
for _ in $(seq 150); do [ -n "$(window)" ] && break; sleep 0.1; done
id=$(window)
[ -n "$id" ] || { echo "demo: the launcher's window did not show" >&2; exit 1; }
mkdir -p "$shots"
sleep 0.2
"$build/tests/x11-screenshot" "$shots/demo-1.png" "$id"
sleep 6 # the start-up check ends and the next screen has risen into place
"$build/tests/x11-screenshot" "$shots/demo-2.png" "$id"
echo "demo: no display here, so the launcher ran under Xvfb. What it showed:"
echo "  $shots/demo-1.png (starting)"
echo "  $shots/demo-2.png (after the start-up check)"

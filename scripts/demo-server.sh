#!/usr/bin/env bash
# Builds the test tools, publishes a demo release of the stand-in game (tools/demo-game/) with
# the development release key, and runs the local HTTPS dev server with it until Ctrl-C.
# Usage: scripts/demo-server.sh [PORT]    (default 8443)
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1:-8443}
build=build/default
data=$build/demo
cmake --preset default >/dev/null
cmake --build --preset default -j4 --target vorn-release vorn-devserver vorn_dev_material

source scripts/wait-until.sh

server=
log=$(mktemp "$build/demo-server.XXXXXX")
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -f "$log"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# fail WHAT: says what went wrong and shows the server's output, then ends.
fail() {
    echo "demo-server: $1; its output:" >&2
    sed 's/^/  /' "$log" >&2
    exit 1
}

# The stand-in game with a few hundred MiB of data, so an install takes a while to watch.
tools/demo-game/publish.sh "$build" "$data"

# Chunks are held back a little, so the progress block shows for several seconds, and so is the
# launcher's own release, so the splash shows for a moment at every start.
"$build/tools/vorn-devserver" --data "$data" --port "$port" \
    --fault '{"path": "/api/releases/game/*", "delayMs": 80}' \
    --fault '{"path": "/api/releases/launcher/*", "delayMs": 3000}' >"$log" 2>&1 &
server=$!
# It says "listening on ..." once it accepts requests, or ends with its reason (the port taken,
# say). Two minutes is far beyond its start on any machine.
waited=0
wait_until 120 "grep -q '^listening on https://' '$log'" "$server" || waited=$?
case $waited in
1)
    status=0
    wait "$server" || status=$?
    server=
    fail "the dev server ended with status $status before it listened on port $port"
    ;;
2) fail "the dev server did not listen on port $port in 120 s" ;;
esac

# The demo account; on later runs it exists already and the server says so (409).
ca=(--cacert "$build/dev/ca.crt")
answer=$(curl -s "${ca[@]}" -o /dev/null -w '%{http_code}' -X POST \
    "https://127.0.0.1:$port/api/account/register" \
    -d '{"username":"demo","password":"vorn demo password","device":"demo script","platform":"desktop"}') ||
    true
case $answer in
200 | 409) ;;
*) fail "the dev server answered the demo account's registration with '$answer'" ;;
esac

cat <<INFO
Demo server: https://127.0.0.1:$port  (CA: $build/dev/ca.crt, data: $data, output: $log)
Account: demo / "vorn demo password". Releases are signed with $build/dev/release.pub.
Press Ctrl-C to stop.
INFO
status=0
wait "$server" || status=$?
server=
fail "the dev server ended with status $status"

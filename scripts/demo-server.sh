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

server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The stand-in game with a few hundred MiB of data, so an install takes a while to watch.
tools/demo-game/publish.sh "$build" "$data"

# Chunks are held back a little, so the progress block shows for several seconds, and so is the
# launcher's own release, so the splash shows for a moment at every start.
"$build/tools/vorn-devserver" --data "$data" --port "$port" \
    --fault '{"path": "/api/releases/game/*", "delayMs": 80}' \
    --fault '{"path": "/api/releases/launcher/*", "delayMs": 3000}' &
server=$!
ca=(--cacert "$build/dev/ca.crt")
for _ in $(seq 100); do
    curl -s "${ca[@]}" -o /dev/null "https://127.0.0.1:$port/" && break
    sleep 0.1
done
# The demo account; on later runs it exists already and the server says so.
curl -s "${ca[@]}" -o /dev/null -X POST "https://127.0.0.1:$port/api/account/register" \
    -d '{"username":"demo","password":"vorn demo password","device":"demo script","platform":"desktop"}'

cat <<INFO
Demo server: https://127.0.0.1:$port  (CA: $build/dev/ca.crt, data: $data)
Account: demo / "vorn demo password". Releases are signed with $build/dev/release.pub.
Press Ctrl-C to stop.
INFO
wait "$server"

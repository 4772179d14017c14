#!/usr/bin/env bash
# Publishes the stand-in game as a signed release of one edition into a dev server's data
# folder. Its data files are made here, never committed: noise from a fixed seed, so the same
# size gives the same chunks every time and no two chunks are alike.
# Usage: publish.sh BUILD_DIR DATA_DIR [MIB]    (MIB: the data's size, default 320)
set -euo pipefail

build=$1
data=$2
mib=${3:-320}
here=$(cd "$(dirname "$0")" && pwd)
game=$build/demo-game

# The data is remade only when its size changes.
if [ "$(cat "$game.mib" 2>/dev/null)" != "$mib" ]; then
    rm -rf "$game"
    mkdir -p "$game/data/levels"
    noise() {  # noise SEED MIB FILE
        head -c "$(($2 * 1024 * 1024))" /dev/zero |
            openssl enc -aes-128-ctr -nosalt -pbkdf2 -pass "pass:$1" > "$3"
    }
    noise world "$((mib * 5 / 8))" "$game/data/world.pak"
    noise music "$((mib * 2 / 8))" "$game/data/music.pak"
    noise voices "$((mib - mib * 5 / 8 - mib * 2 / 8))" "$game/data/voices.pak"
    printf 'Level 1: the shore of Dorv.\n' > "$game/data/levels/level-1.txt"
    printf 'Vorn demo build. Not for release.\n' > "$game/README.txt"
    echo "$mib" > "$game.mib"
fi
install -m 0755 "$here/vorn" "$game/vorn"
echo "1.0.0 (demo)" > "$game/data/version.txt"

"$build/tools/vorn-release" build --key "$build/dev/release.key" --from "$game" --to "$data" \
    --product game/beta --version "1.0.0" --sequence 1 --run vorn
cat > "$data/editions.json" <<'EDITIONS'
{"linux-x86_64": [
  {"name": "beta", "title": "Vorn Beta", "available": true},
  {"name": "staff", "title": "Vorn Staff", "available": true}
]}
EDITIONS

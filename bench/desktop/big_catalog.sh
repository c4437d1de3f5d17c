#!/usr/bin/env bash
# How long a catalog of many songs takes to its first frame: the built-in catalog repeated to
# N songs (10,000 by default) beside the built-in one, in a window under Xvfb, best of 5.
#   bench/desktop/big_catalog.sh [N]   (after bench/desktop/load.sh has built build/bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/bench"
n=${1:-10000}
game="$build/tamboro"
[ -x "$game" ] || { echo "build first: bench/desktop/load.sh" >&2; exit 1; }
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1200x2000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The built-in songs again and again, each with its own id and name.
mkdir -p "$work/big"
python3 - "$build/generated/SongData.json" "$work/big/SongData.json" "$n" <<'PY'
import json, sys
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
songs = json.load(open(src))["songInfos"]
out = []
for i in range(n):
    s = dict(songs[i % len(songs)])
    s["id"] = i
    if i >= len(songs):
        s["songName"] = f'{s.get("songName", "Song")} {i // len(songs) + 1}'
    out.append(s)
json.dump({"songInfos": out}, open(dst, "w"))
PY

first_frame() {
  local best=999999 i
  for i in 1 2 3 4 5; do
    mkdir -p "$work/d$i-$1"
    local t0 t1 pid
    t0=$(date +%s%N)
    TAMBORO_FRAME_STATS=1 TAMBORO_DATA_DIR="$work/d$i-$1" "${@:2}" "$game" 2>"$work/ff" >/dev/null &
    pid=$!
    for _ in $(seq 200); do grep -q first-present "$work/ff" && break; sleep 0.02; done
    kill -KILL $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    t1=$(awk -F= '/first-present-ns/ {print $2}' "$work/ff")
    [ -n "$t1" ] && { local ms=$(( (t1 - t0) / 1000000 )); [ $ms -lt $best ] && best=$ms; }
  done
  echo "$best"
}
echo "first frame, built-in catalog:    $(first_frame builtin env) ms (best of 5)"
echo "first frame, $n songs:         $(first_frame big env TAMBORO_ASSET_DIR="$work/big") ms (best of 5)"

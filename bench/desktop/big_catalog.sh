#!/usr/bin/env bash
# How a big catalog starts and scrolls, beside the built-in one, in a window under Xvfb:
#  - the first frame after exec (best of 5, each on a data folder that exists, as at a player's
#    second start; "first start" is on a new one), with the steps of the start (the game's
#    TAMBORO_FRAME_STATS marks: wall ms after exec, and the process's CPU ms) of the best run;
#  - scrolling the song list up and down for some seconds (a script drags it): frames shown per
#    second and the game's CPU ms per frame shown.
# The big catalog is the built-in one repeated to N songs (10,000 by default), each record with
# its own id and name and its chart in full (some 130 MB).
#   bench/desktop/big_catalog.sh [--build DIR] [--songs N] [--runs K]
# DIR defaults to build/rel (see the README: -DCMAKE_BUILD_TYPE=Release -DTB_SANITIZE=OFF), or
# build/bench (bench/desktop/load.sh's) when that is the one there.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=
n=10000
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift ;;
    --songs) n=$2; shift ;;
    --runs) runs=$2; shift ;;
    *) echo "usage: $0 [--build DIR] [--songs N] [--runs K]" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "$build" ]; then
  build="$root/build/rel"
  [ -x "$build/tamboro" ] || build="$root/build/bench"
fi
game="$build/tamboro"
[ -x "$game" ] || { echo "no game at $game: configure and build a Release build first" >&2; exit 1; }
source "$root/scripts/deps.sh"
tb_install_deps xvfb x11-utils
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
echo "big catalog: $n songs, $(( $(stat -c %s "$work/big/SongData.json") / 1000000 )) MB; load average $(cut -d' ' -f1 /proc/loadavg)"

# One start: prints "TOTAL|steps" (ms after exec, and the CPU ms at each step) or nothing.
one_start() {
  local data=$1; shift
  local t0 pid ff
  # A file of its own: anything a killed run left behind writes elsewhere.
  ff=$(mktemp -p "$work" ff.XXXXXX)
  t0=$(date +%s%N)
  TAMBORO_FRAME_STATS=1 TAMBORO_DATA_DIR="$data" "$@" "$game" 2>"$ff" >/dev/null &
  pid=$!
  for _ in $(seq 300); do grep -q first-present "$ff" && break; sleep 0.02; done
  kill -KILL $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  awk -v t0="$t0" '
    /first-present-ns/ { split($0, a, "="); total = int((a[2] - t0) / 1e6) }
    / start / { split($3, s, "-ns="); split($4, c, "=");
                steps = steps sprintf(" %s=%d(cpu %d)", s[1], (s[2] - t0) / 1e6, c[2]) }
    END { if (total > 0) print total "|" steps }' "$ff"
}

# best NAME FRESH ENV...: the best of $runs starts; FRESH=1 gives each start a new data folder.
best() {
  local name=$1 fresh=$2; shift 2
  local bestline= best=999999 i line ms
  mkdir -p "$work/keep-$name"
  [ "$fresh" = 1 ] || one_start "$work/keep-$name" "$@" >/dev/null  # makes the store
  for i in $(seq "$runs"); do
    local data="$work/keep-$name"
    [ "$fresh" = 1 ] && { data="$work/fresh-$name-$i"; mkdir -p "$data"; }
    line=$(one_start "$data" "$@")
    [ -n "$line" ] || continue
    ms=${line%%|*}
    [ "$ms" -lt "$best" ] && { best=$ms; bestline=$line; }
  done
  printf '%-34s %5s ms   %s\n' "$name" "$best" "${bestline#*|}"
}

echo "first frame after exec (best of $runs):"
best "built-in catalog" 0 env
best "built-in catalog, first start" 1 env
best "$n songs" 0 env TAMBORO_ASSET_DIR="$work/big"
best "$n songs, first start" 1 env TAMBORO_ASSET_DIR="$work/big"

# Scrolling: the list dragged up and down, ten times a second's worth, for about 6 s.
script="$work/scroll.tbs"
{
  echo "wait-for songsTab"
  echo "wait 1"
  for _ in $(seq 8); do
    echo "drag 250 800 250 300 0.35"
    echo "drag 250 300 250 800 0.35"
  done
} >"$script"
ticks=$(getconf CLK_TCK)
scroll() {
  local name=$1; shift
  local data="$work/scroll-$name"
  mkdir -p "$data"
  TAMBORO_FRAME_STATS=1 TAMBORO_DATA_DIR="$data" "$@" "$game" --script "$script" 2>"$work/sf" >/dev/null &
  local pid=$!
  # From the first drag on: the menu is up once the script's wait is over.
  for _ in $(seq 300); do grep -q "presented=" "$work/sf" && break; sleep 0.02; done
  sleep 2
  # Frames from the game's own once-a-second lines (count and its clock), CPU from /proc.
  local c0 c1 t0 t1 l0 l1
  c0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  t0=$(date +%s%N)
  l0=$(grep 'presented=' "$work/sf" | tail -1)
  sleep 3
  c1=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo "$c0")
  t1=$(date +%s%N)
  l1=$(grep 'presented=' "$work/sf" | tail -1)
  wait $pid 2>/dev/null || true
  awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v hz="$ticks" -v name="$name" -v a="$l0" -v b="$l1" 'BEGIN {
    split(a, x, /[= ]/); split(b, y, /[= ]/)
    f = y[3] - x[3]; s = y[5] - x[5]
    if (f <= 0 || s <= 0) { printf "%-34s no frames counted\n", name; exit }
    fps = f / s
    printf "%-34s %5.1f frames/s, %5.2f ms CPU a frame\n", name, fps, 1000 * c / hz / (fps * t / 1e9) }'
}
echo "scrolling the song list (about 3 s measured):"
scroll "built-in catalog" env
scroll "$n songs" env TAMBORO_ASSET_DIR="$work/big"

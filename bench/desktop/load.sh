#!/usr/bin/env bash
# What the game costs a desktop: CPU time per wall second and resident memory of the menu idling,
# a round (the bot playing), the window hidden, and the time to the first frame shown, under Xvfb
# (Mesa's software OpenGL, as on a desktop without a GPU driver) at the default window size and
# at 1080x1920, side by side with a bare SDL window in the same run.
#
#   bench/desktop/load.sh [--no-build] [--seconds S] [--game PATH]
# --game measures another build of the game (an older one, to compare) beside this build's bare
# window.
# Env: TAMBORO_RENDERER (auto, sdl, cpu) is passed through to compare the paths.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/bench"
seconds=6
build_it=1
other_game=
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build_it=0 ;;
    --seconds) seconds=$2; shift ;;
    --game) other_game=$2; shift ;;
    *) echo "usage: $0 [--no-build] [--seconds S] [--game PATH]" >&2; exit 2 ;;
  esac
  shift
done
source "$root/scripts/deps.sh"
tb_install_deps xvfb xdotool x11-utils
if [ $build_it = 1 ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTB_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target tamboro bare_sdl_window -j "${TB_JOBS:-3}" >/dev/null
fi
game="${other_game:-$build/tamboro}"
bare="$build/bench/bare_sdl_window"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1200x2000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export DISPLAY=$display SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
# Asks the game to quit (it prints its frame count then), and makes sure it did.
stop() {
  kill -INT "$1" 2>/dev/null || true
  for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_of() { awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$1/status"; }

# measure NAME [hide] [menu] -- COMMAND...: settles 2 s (5 s with menu: the intro's loading
# screen takes about 3 s before the menu shows), then counts CPU over $seconds of wall time.
measure() {
  local name=$1 hide=0 settle=2
  shift
  [ "$1" = hide ] && { hide=1; shift; }
  [ "$1" = menu ] && { settle=5; shift; }
  [ "$1" = -- ] && shift
  local data="$work/data-$RANDOM"
  mkdir -p "$data"
  TAMBORO_FRAME_STATS=1 TAMBORO_DATA_DIR="$data" "$@" 2>"$work/err" >/dev/null &
  local pid=$!
  sleep $settle
  if [ $hide = 1 ]; then
    local win
    win=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && xdotool windowunmap "$win"
    sleep 1
  fi
  local c0 t0 c1 t1 rss
  c0=$(cpu_of $pid); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_of $pid); t1=$(date +%s.%N); rss=$(rss_of $pid)
  stop $pid
  local fps
  # Frames shown over the measured window: the first report in it against the last.
  fps=$(awk -F'[= ]' -v from="$settle.5" '/frame-stats: presented/ {
      if ($5 >= from && !have) {n0 = $3; s0 = $5; have = 1} n1 = $3; s1 = $5}
      END {if (have && s1 > s0) printf "%.0f", (n1 - n0) / (s1 - s0)}' "$work/err")
  awk -v n="$name" -v c=$((c1 - c0)) -v k="$ticks" -v a="$t0" -v b="$t1" -v r="$rss" -v f="${fps:--}" \
    'BEGIN {printf "%-34s %6.2f cores %5d MB %5s fps\n", n, c / k / (b - a), r, f}'
}

first_frame() {
  local best=999999 i
  for i in 1 2 3 4 5; do
    local data="$work/ff-$i"
    mkdir -p "$data"
    local t0
    t0=$(date +%s%N)
    TAMBORO_FRAME_STATS=1 TAMBORO_DATA_DIR="$data" "$game" "$@" 2>"$work/ff" >/dev/null &
    local pid=$!
    for _ in $(seq 100); do grep -q first-present "$work/ff" && break; sleep 0.05; done
    stop $pid
    local t1
    t1=$(awk -F= '/first-present-ns/ {print $2}' "$work/ff")
    [ -n "$t1" ] && { local ms=$(( (t1 - t0) / 1000000 )); [ $ms -lt $best ] && best=$ms; }
  done
  echo "first frame presented after exec    $best ms (best of 5)"
}

echo "renderer: ${TAMBORO_RENDERER:-auto}; $(xdpyinfo | awk '/^name of display/ {print "Xvfb " $4}')"
measure "bare SDL window 540x960" -- "$bare" 540 960
measure "menu idle 540x960" menu -- "$game"
measure "menu hidden 540x960" hide menu -- "$game"
measure "round 540x960" -- "$game" --play-song 0 --autoplay --mode hard
measure "bare SDL window 1080x1920" -- "$bare" 1080 1920
measure "menu idle 1080x1920" menu -- "$game" --screen 1080x1920
measure "round 1080x1920" -- "$game" --play-song 0 --autoplay --mode hard --screen 1080x1920
first_frame

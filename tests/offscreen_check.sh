#!/usr/bin/env bash
# Usage: offscreen_check.sh GAME
# GAME is the game built against the offscreen backend. It must draw a whole picture headless,
# refuse a window with a clear line, and have no SDL window, audio or event code linked in.
set -euo pipefail
game=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log="$data/run.log"
"$game" --headless --frames 3 --data-dir "$data" --screenshot "$data/shot.png" >"$log" 2>&1 || {
  cat "$log"; echo "offscreen check: the offscreen build did not run" >&2; exit 1; }
# A PNG of the whole 1080 x 1920 picture (its header says so).
[ "$(od -An -tx1 -j16 -N8 "$data/shot.png" 2>/dev/null | tr -d ' \n')" = "0000043800000780" ] ||
  { cat "$log"; echo "offscreen check: no 1080x1920 picture drawn" >&2; exit 1; }
if "$game" --frames 1 --data-dir "$data" >"$log" 2>&1; then
  echo "offscreen check: a window opened in a build without a window backend" >&2; exit 1
fi
grep -q "no window backend" "$log" || { cat "$log"; echo "offscreen check: no clear line for a window" >&2; exit 1; }
if nm -C "$game" | grep -qE ' (SDL_CreateWindow|SDL_OpenAudioDevice|SDL_PollEvent)$'; then
  echo "offscreen check: SDL window, audio or event code is linked into the offscreen build" >&2; exit 1
fi
echo "offscreen check: the game builds and runs with the offscreen backend"

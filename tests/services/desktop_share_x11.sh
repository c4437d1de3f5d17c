#!/usr/bin/env bash
# The share button in a real window on an X server (Xvfb): the invitation must reach the X
# clipboard, read back by xclip as any other program on the desktop would read it. Skipped (77)
# where Xvfb or xclip is not installed.
set -u
game="$1"
command -v xvfb-run >/dev/null && command -v xclip >/dev/null || { echo "no xvfb-run or xclip: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/share.tbs" <<'TBS'
wait-for settingsTab
tap settingsTab
wait-for shareBtn
tap shareBtn
wait 10
TBS
cat >"$work/inside.sh" <<'SH'
#!/usr/bin/env bash
# X keeps the clipboard with the program that owns it: read it while the game still runs (it
# waits ten seconds after the share, room for a loaded machine).
"$1" --data-dir "$2/data" --script "$2/share.tbs" --log-level warning >"$2/game.log" 2>&1 &
pid=$!
text=""
for _ in $(seq 1 120); do
    text="$(timeout 2 xclip -o -selection clipboard 2>/dev/null)" && [ -n "$text" ] && break
    sleep 0.25
done
wait "$pid"
code=$?
printf '%s' "$text" >"$2/clipboard"
exit "$code"
SH
chmod +x "$work/inside.sh"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 800x1100x24" "$work/inside.sh" "$game" "$work"
code=$?
want="The game is too interesting. Download and play: https://"
got="$(cat "$work/clipboard" 2>/dev/null)"
if [ "$code" != 0 ]; then
    echo "the game ended with $code"; cat "$work/game.log"; exit 1
fi
if [[ "$got" != "$want"* ]]; then
    echo "the X clipboard holds \"$got\", not the invitation"; exit 1
fi
echo "X clipboard: $got"

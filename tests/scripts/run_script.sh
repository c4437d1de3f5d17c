#!/usr/bin/env bash
# Runs one script test: the game headless on a fresh data folder with the script, then checks
# the exit code and the last line (the run's JSON) against the script's header:
#   # args: --play-song 0 --autoplay      extra command-line options
#   # exit: 4                             the exit code expected (0 when absent)
#   # json: "scene":"Menu"                text the last line must contain (any number of these)
#   # stderr: covered by                  text the error output must contain
set -u
game="$1"
script="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

args="$(sed -n 's/^# args: *//p' "$script" | head -n1)"
want_exit="$(sed -n 's/^# exit: *//p' "$script" | head -n1)"
want_exit="${want_exit:-0}"

# Paths in the script's arguments may name $DATA (the fresh data folder), $OUT (a folder
# for screenshots that outlives the run, next to the test's build files) and $GEN (the
# generated content beside the game: the built-in songs' audio).
out="${TB_SCRIPT_OUT:-$data}"
mkdir -p "$out"
gen="$(cd "$(dirname "$game")" && pwd)/generated"
args="${args//\$GEN/$gen}"
args="${args//\$DATA/$data}"
args="${args//\$OUT/$out}"
copy="$data/$(basename "$script")"
cp "$script" "$copy"
sed -i "s|\$OUT|$out|g; s|\$DATA|$data|g" "$copy"

# shellcheck disable=SC2086
"$game" --headless --data-dir "$data" --log-level warning --script "$copy" --result-json $args \
    >"$data/stdout" 2>"$data/stderr"
code=$?
last="$(tail -n1 "$data/stdout")"
fail=0
if [ "$code" != "$want_exit" ]; then
    echo "exit code $code, expected $want_exit"
    fail=1
fi
while IFS= read -r want; do
    [ -z "$want" ] && continue
    if [[ "$last" != *"$want"* ]]; then
        echo "the last line lacks: $want"
        fail=1
    fi
done < <(sed -n 's/^# json: *//p' "$script")
while IFS= read -r want; do
    [ -z "$want" ] && continue
    if ! grep -qF -- "$want" "$data/stderr"; then
        echo "the error output lacks: $want"
        fail=1
    fi
done < <(sed -n 's/^# stderr: *//p' "$script")
if [ "$fail" != 0 ]; then
    echo "--- last line:"; echo "$last"
    echo "--- stderr (tail):"; tail -n 20 "$data/stderr"
fi
exit "$fail"

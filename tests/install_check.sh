#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix, runs the installed game headless
# for a frame from another folder, and validates the menu entry, the software-centre entry,
# the icons and the man page with the desktop's own tools.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >/dev/null
# Data is found relative to the binary: a prefix moved after installing still works.
mv "$work/first" "$work/prefix"
prefix="$work/prefix"
app=org.tamboro.Tamboro

mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
"$prefix/games/tamboro" --headless --frames 2 --data-dir "$work/data" --screenshot "$work/shot.png" \
  >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the installed game did not run"; }
[ "$(od -An -tx1 -j16 -N8 "$work/shot.png" | tr -d ' \n')" = "0000043800000780" ] || fail "no 1080x1920 frame"
[ -f "$prefix/share/tamboro/SongData.json" ] || fail "the catalog is not installed"
[ -f "$prefix/share/tamboro/devices.json" ] || fail "the hand-written assets are not installed"

for size in 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' $size $size)" ] ||
    fail "the $size px icon is missing or the wrong size"
done
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$app.svg" || fail "no scalable icon"
[ -f "$prefix/share/doc/tamboro/copyright" ] && gzip -t "$prefix/share/doc/tamboro/changelog.gz" ||
  fail "no copyright or changelog"
gzip -dc "$prefix/share/man/man6/tamboro.6.gz" | grep -q -- '\\-\\-headless' || fail "the man page lacks the options"

# The menu entry names the binary where it was installed: a launcher's PATH may lack games/.
grep -qx "Exec=$work/first/games/tamboro" "$prefix/share/applications/$app.desktop" ||
  fail "the menu entry does not start the installed binary"
desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop-file-validate failed"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app.metainfo.xml" ||
  fail "appstreamcli validate failed"
echo "install_check: installed, moved, ran headless and validated"

#!/bin/sh
# The game runs from an installed tree, and a bare copy of the executable
# says where it looked for its content instead of failing obscurely.
# Usage: installed_tree_test.sh BUILD_DIR GAME_BINARY
set -eu
build="$1"
binary="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" > /dev/null
"$tmp/prefix/bin/game" --headless --scene 2 --seconds 0.2 --data-dir "$tmp/data" > "$tmp/installed.log" 2>&1 \
  || { cat "$tmp/installed.log"; echo "installed game failed"; exit 1; }
grep -q "Scene 2 loaded" "$tmp/installed.log" || { cat "$tmp/installed.log"; exit 1; }

mkdir "$tmp/bare"
cp "$binary" "$tmp/bare/game"
status=0
"$tmp/bare/game" --headless --seconds 0.2 --data-dir "$tmp/data" > "$tmp/bare.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$tmp/bare.log"; echo "expected exit 1, got $status"; exit 1; }
grep -q "Game content not found (looked in $tmp/bare/content" "$tmp/bare.log" \
  || { cat "$tmp/bare.log"; exit 1; }
echo "installed tree runs; a bare executable names where it looked"

#!/bin/sh
# The committed game scene is what its generator writes: an edit by hand, or
# a generator change without regenerating, fails here.
# Usage: generated_scene_test.sh SOURCE_DIR
set -eu
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
cd "$1"
python3 tools/gen_game_scene.py "$tmp"
cmp -s "$tmp" content/scenes/game.json \
  || { echo "content/scenes/game.json differs from tools/gen_game_scene.py's output: run the generator"; exit 1; }

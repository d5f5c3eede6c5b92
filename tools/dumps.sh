#!/usr/bin/env bash
# Runs eight fixed headless drives (garage, title, on foot, pond, fuel station,
# crashes, a pedestrian on the road, the determinism drive) with one binary
# and writes each run's state dump and log to OUT_DIR. A change meant to keep
# behaviour keeps every dump byte-identical:
#   tools/dumps.sh build/release/game /tmp/before   # on the old tree
#   tools/dumps.sh build/release/game /tmp/after    # on the new tree
#   diff -r /tmp/before /tmp/after
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 GAME_BINARY OUT_DIR" >&2
  exit 2
fi
game=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# name | scene | seconds | extra options | script (\n between lines)
runs=(
  "drive|2|10||at 0.2 press button_back\nat 0.5 axis Vertical 1 for 3\nat 1 axis Horizontal 0.7 for 1.5\nat 7.2 drag 1110 550 1110 440 for 1\nat 8.5 press button_evac\nat 8.7 axis Vertical -1 for 1"
  "title|0|6|--pref crystal_save=3|at 0.5 press Play\nat 2 press button_back\nat 2.2 axis Vertical 1 for 2\nat 5 press button_garage_enter\nat 5.5 press button_engine_lvl"
  "garage|2|5||at 2 press button_engine_lvl\nat 3 press button_addcoins_no\nat 3.2 press panel_rewarded\nat 4 press button_addcoins_no\nat 4.2 press button_exchange_open"
  "on_foot|2|20||at 0.5 press button_back\nat 1 axis Vertical 1 for 1\nat 2 axis Vertical -1 for 0.6\nat 3.5 press GetOutVehicle\nat 4 axis Vertical 1 for 1.3\nat 6 axis Horizontal -1 for 0.75\nat 7 axis Vertical 1 for 0.85\nat 8.5 press button_open_carElements\nat 9 axis Horizontal 1 for 1.5\nat 11 press button_open_carElements\nat 13.5 axis Vertical 1 for 0.85\nat 16.5 press GetInVehicle\nat 17.5 axis Vertical 1 for 2"
  "pond|2|7.5||at 0.2 press button_back\nat 0.5 axis Vertical 1 for 7\nat 2.2 axis Horizontal 1 for 0.7"
  "station|2|8||at 0.2 press button_back\nat 0.5 axis Vertical 1 for 4.5\nat 3.8 axis Horizontal -1 for 0.7\nat 5 axis Vertical -1 for 1.2"
  "crashes|2|14|--spawn pedestrian_talk_0@16,0.1,-1327.8,-90 --spawn pedestrian_talk_0@41,0.1,-1327.8,-90 --spawn pedestrian_talk_0@66,0.1,-1327.8,-90 --spawn pedestrian_talk_0@91,0.1,-1327.8,-90 --spawn pedestrian_talk_0@116,0.1,-1327.8,-90 --spawn pedestrian_talk_0@141,0.1,-1327.8,-90|at 0.2 press button_back\nat 0.5 axis Vertical 1 for 10.3\nat 11.3 press button_restart"
  "road_share|2|40|--spawn pedestrian_0@-7.25,0.2,-1335.1|at 0.2 press button_back\nat 0.5 axis Vertical 1 for 4\nat 4.5 axis Vertical -1 for 2\nat 10 press button_evac"
)
status=0
for entry in "${runs[@]}"; do
  IFS='|' read -r name scene seconds extra script <<< "$entry"
  dir="$scratch/$name"
  mkdir -p "$dir"
  printf '%b\n' "$script" > "$dir/input.txt"
  # shellcheck disable=SC2086 # the extra options are words on purpose
  # Relative paths inside the run's folder, so the logs do not name it.
  if ! (cd "$dir" && XDG_CACHE_HOME=cache "$game" --headless --scene "$scene" --seed 7 \
      --dt 0.0166667 --seconds "$seconds" --data-dir data --input input.txt \
      --dump-state "$out/$name.json" $extra > "$out/$name.log" 2>&1); then
    echo "$name: the run failed (see $out/$name.log)" >&2
    status=1
  fi
done
exit $status

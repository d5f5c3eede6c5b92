#!/usr/bin/env bash
# Instructions and heap allocations per steady frame of the game scene, for
# one or more game binaries side by side (callgrind and memcheck: counts, not
# times). Each case runs twice, short and long; the difference over the extra
# frames is the steady cost, so start-up drops out. Cases: the title screen,
# the garage, driving up the main street at half throttle, and the same with a
# thumb held on the on-screen stick.
#   tools/frame_cost.sh build/release/game [other/game ...]
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'at 0.2 press button_back\nat 0.5 axis Vertical 0.5 for 100\n' > "$work/drive.txt"
printf 'at 0.2 press button_back\nat 7.5 hold 1110 480 for 100\n' > "$work/stick.txt"
printf 'at 100 press button_back\n' > "$work/garage.txt"
printf 'at 100 press Play\n' > "$work/title.txt"
# Past the ads of the scene's start and of leaving the garage, which come and go.
short=12
long=15
frames=$(( (long - short) * 60 ))

count() {  # binary tool scene script seconds -> instructions or allocations
    local game=$1 tool=$2 scene=$3 script=$4 seconds=$5 out="$work/out"
    rm -rf "$work/data"
    local args=(--headless --data-dir "$work/data" --scene "$scene" --input "$script"
                --seconds "$seconds")
    if [[ $tool == callgrind ]]; then
        valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$game" "${args[@]}" \
            > /dev/null 2> "$out"
        grep -o 'Collected : [0-9]*' "$out" | grep -o '[0-9]*$'
    else
        valgrind --tool=memcheck --leak-check=no "$game" "${args[@]}" > /dev/null 2> "$out"
        grep -o 'total heap usage: [0-9,]* allocs' "$out" | tr -d ',' | grep -o '[0-9][0-9]*'
    fi
}

printf '%-28s %14s %14s %14s %14s\n' binary case start-up instr/frame allocs/frame
for game in "$@"; do
    for case in title:0:title garage:2:garage drive:2:drive stick:2:stick; do
        IFS=: read -r name scene script <<< "$case"
        s=$(count "$game" callgrind "$scene" "$work/$script.txt" 0)
        a=$(count "$game" callgrind "$scene" "$work/$script.txt" "$short")
        b=$(count "$game" callgrind "$scene" "$work/$script.txt" "$long")
        ma=$(count "$game" memcheck "$scene" "$work/$script.txt" "$short")
        mb=$(count "$game" memcheck "$scene" "$work/$script.txt" "$long")
        printf '%-28s %14s %14s %14s %14s\n' "$game" "$name" "$s" $(( (b - a) / frames )) \
            "$(awk -v a="$ma" -v b="$mb" -v f="$frames" 'BEGIN { printf "%.1f", (b - a) / f }')"
    done
done

#!/bin/sh
# The game's folders are layers: each includes only folders below it, so no
# two folders depend on each other. The engine (platform) includes no game
# folder at all. A folder missing from the order fails too, so a new one has
# to take its place here.
# Usage: folder_layers_test.sh SOURCE_DIR
set -eu
cd "$1/src"

# Lowest first.
layers="shared population control economy vehicle progress missions ads map scene settings_screen app"

rank() {
    i=0
    for layer in $layers; do
        [ "$layer" = "$1" ] && { echo "$i"; return; }
        i=$((i + 1))
    done
    echo none
}

failed=0
for dir in */; do
    dir=${dir%/}
    [ "$dir" = platform ] && continue
    if [ "$(rank "$dir")" = none ]; then
        echo "src/$dir is not in the layer order of $0"
        failed=1
    fi
done

# Every include of a game folder: "file:line:folder".
includes() {
    grep -rnoE '^#include "[a-z_]+/' "$1" | sed -E 's|#include "([a-z_]+)/$|\1|'
}

for found in $(includes platform); do
    to=${found##*:}
    [ "$(rank "$to")" = none ] && continue
    echo "src/${found%:*} includes the game folder $to: the engine includes none"
    failed=1
done

for layer in $layers; do
    [ -d "$layer" ] || continue
    own=$(rank "$layer")
    for found in $(includes "$layer"); do
        to=${found##*:}
        [ "$to" = platform ] && continue
        other=$(rank "$to")
        [ "$other" = none ] && continue
        if [ "$other" -gt "$own" ]; then
            echo "src/${found%:*} includes $to, a folder above $layer"
            failed=1
        fi
    done
done
exit "$failed"

#!/usr/bin/env bash
# The folders of src/ depend one way. Each may include its own headers and
# those of the folders before it in LAYERS, never one after it:
#   opening the files a player names, the core (the simulation and the tick's
#   input record), then what reads a world (textures, drawing, the devices'
#   input, sound, settings), the
#   platform, which implements the interfaces the readers declare (render/gfx.h,
#   render/text_raster.h, audio/audio_output.h) and offers its own
#   (platform/*.h) to what starts and drives it: replays, run outputs, network
#   play and the shell.
# A folder missing from LAYERS fails the check, so a new folder must be placed.
# Prints every include that breaks this and fails.
set -u
src=${1:-$(dirname "$0")/../src}
LAYERS=(files assets math physics wrestler game texgen render input audio settings platform replay output
        net app)
status=0

rank() {
    local i
    for i in "${!LAYERS[@]}"; do
        if [ "${LAYERS[$i]}" = "$1" ]; then
            echo "$i"
            return
        fi
    done
    echo -1
}

for dir in "$src"/*/; do
    folder=$(basename "$dir")
    own=$(rank "$folder")
    if [ "$own" -lt 0 ]; then
        echo "layer check: src/$folder is not placed among the layers (tools/check_layers.sh)"
        status=1
        continue
    fi
    while IFS= read -r line; do
        header=$(printf '%s\n' "$line" | sed -n 's/.*#include "\([^"]*\)".*/\1/p')
        [ -n "$header" ] || continue
        case "$header" in
        */*) ;;
        *)
            echo "layer check: $line: includes name their folder"
            status=1
            continue
            ;;
        esac
        theirs=$(rank "${header%%/*}")
        if [ "$theirs" -lt 0 ] || [ "$theirs" -gt "$own" ]; then
            echo "layer check: $line: $folder may not include $header"
            status=1
        fi
    done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include "' "$dir"*.cpp "$dir"*.h 2>/dev/null)
done
exit $status

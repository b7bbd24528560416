#!/usr/bin/env bash
# layer_check.sh SOURCE_ROOT BAD_TREE: the real sources pass the layer check;
# a tree with a physics file including the game, a wrestler file including
# the audio, a render file including the platform and a folder the layers do
# not place fails it, naming each.
set -u
root=$1 bad=$2
bash "$root/tools/check_layers.sh" "$root/src" || { echo "the sources fail the layer check"; exit 1; }
out=$(bash "$root/tools/check_layers.sh" "$bad" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "expected status 1, got $status: $out"; exit 1; }
for want in "physics may not include game/game_flow.h" "wrestler may not include audio/sound_effects.h" \
    "render may not include platform/platform.h" "src/gadgets is not placed among the layers"; do
    printf '%s\n' "$out" | grep -qF "$want" || { echo "missing '$want' in: $out"; exit 1; }
done
[ "$(printf '%s\n' "$out" | wc -l)" -eq 4 ] || { echo "more than the four faults: $out"; exit 1; }
echo "layer check holds and catches upward includes"

#!/usr/bin/env bash
# layer_check.sh SOURCE_ROOT BAD_TREE: the real sources pass the layer check;
# a tree with a physics file including the game, and a wrestler file including
# the audio, fails it, naming both.
set -u
root=$1 bad=$2
bash "$root/tools/check_layers.sh" "$root/src" || { echo "the sources fail the layer check"; exit 1; }
out=$(bash "$root/tools/check_layers.sh" "$bad" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "expected status 1, got $status: $out"; exit 1; }
for want in "physics may not include game/game_flow.h" "wrestler may not include audio/sound_effects.h"; do
    printf '%s\n' "$out" | grep -qF "$want" || { echo "missing '$want' in: $out"; exit 1; }
done
[ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] || { echo "more than the two bad includes: $out"; exit 1; }
echo "layer check holds and catches upward includes"

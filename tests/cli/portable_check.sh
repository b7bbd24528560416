#!/usr/bin/env bash
# portable_check.sh SOURCE_ROOT BAD_TREE: the real sources pass the portable
# check; a tree with library maths in the simulation and vector instructions
# outside the wide-float layer fails it, naming each line, and lets pass what
# is allowed (sqrt, comments, our own routines, the drawing's maths, the layer).
set -u
root=$1 bad=$2
bash "$root/tools/check_portable.sh" "$root/src" || { echo "the sources fail the portable check"; exit 1; }
out=$(bash "$root/tools/check_portable.sh" "$bad" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "expected status 1, got $status: $out"; exit 1; }
for want in "game/mix.cpp:1:" "game/mix.cpp:4:" "physics/spin.cpp:3:"; do
    printf '%s\n' "$out" | grep -qF "$want" || { echo "missing '$want' in: $out"; exit 1; }
done
[ "$(printf '%s\n' "$out" | wc -l)" -eq 3 ] || { echo "not exactly the three faults: $out"; exit 1; }
echo "portable check holds and catches library maths and stray intrinsics"

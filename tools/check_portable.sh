#!/usr/bin/env bash
# The simulation computes the same bits on every processor and C library:
#   - only math/wide_float.h speaks a processor's vector instructions;
#   - the files of the tick (math, physics, wrestler, game) call none of the
#     C library's maths functions, whose last bits differ between machines
#     (sqrt, fabs and the like are exact everywhere and allowed); they use
#     the routines of math/float_math.h.
# Prints every offending line and fails.
set -u
src=${1:-$(dirname "$0")/../src}
status=0

while IFS= read -r hit; do
    case "$hit" in
    "$src/math/wide_float.h:"*) ;;
    *)
        echo "portable check: ${hit#"$src/"}: vector instructions outside math/wide_float.h"
        status=1
        ;;
    esac
done < <(grep -rnE '_mm_|__m128|__m256|immintrin|xmmintrin|emmintrin|arm_neon|float32x4_t' "$src" \
    --include='*.cpp' --include='*.h')

MATHS='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|log1p|pow|cbrt|hypot|erf|erfc|tgamma|lgamma'
pattern="(std::|[^A-Za-z0-9_.>:])($MATHS)[fl]?[[:space:]]*\\("
for folder in math physics wrestler game; do
    [ -d "$src/$folder" ] || continue
    while IFS= read -r hit; do
        echo "portable check: ${hit#"$src/"}: a C library maths call in the simulation"
        status=1
    done < <(grep -rnE "$pattern" "$src/$folder" --include='*.cpp' --include='*.h' |
        grep -vE '^[^:]*:[0-9]+:[[:space:]]*//')
done
exit $status

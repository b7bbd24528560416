#!/usr/bin/env bash
# The simulation's layers depend one way: math <- physics <- wrestler <- game.
# Each layer may include only its own headers and those of the layers below;
# the game may also read the input record and the settings of the app. Prints
# every include that breaks this and fails.
set -u
src=${1:-$(dirname "$0")/../src}
status=0
check() {
    local layer=$1 allowed=$2
    while IFS= read -r line; do
        header=$(printf '%s\n' "$line" | sed -n 's/.*#include "\([^"]*\)".*/\1/p')
        [ -n "$header" ] || continue
        if ! printf '%s\n' "$header" | grep -Eq "^($allowed)"; then
            echo "layer check: $line: $layer may not include $header"
            status=1
        fi
    done < <(grep -Hn '#include "' "$src/$layer"/*.cpp "$src/$layer"/*.h 2>/dev/null)
}
check math 'math/'
check physics 'math/|physics/'
check wrestler 'math/|physics/|wrestler/'
check game 'math/|physics/|wrestler/|game/|app/input\.h$|app/settings\.h$'
exit $status

#!/usr/bin/env bash
# The traces of fixed runs hash as they always have: the simulation's results
# stay bit-identical through any reshaping of its code.
set -eu
bin=$1 data=$(cd "$2" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir"
run() {
    local name=$1; shift
    "$bin" --headless "$@" --trace "$dir/$name.jsonl" >/dev/null
}
run demo --scene demo --ticks 30000
run hidden --scene hidden --ticks 3000
run menu_settings --ticks 1300 --input "$data/menu_settings.txt"
run menu_hidden --ticks 700 --input "$data/menu_hidden.txt"
run menu_documentation --ticks 600 --input "$data/menu_documentation.txt"
run menu_quit --ticks 2000 --input "$data/menu_quit.txt"
run bout_then_next --ticks 1160 --input "$data/bout_then_next.txt"
run two_player_bout --ticks 3000 --input "$data/two_player_bout.txt"
run bout_push --scene bout --ticks 1500 --input "$data/bout_push.txt"
(cd "$dir" && sha256sum -c --quiet "$data/golden_traces.sha256")
echo "all traces as before"

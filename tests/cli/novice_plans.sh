#!/usr/bin/env bash
# novice_plans.sh BRAWLBOX LEVEL [JOBS] [MIN_PERCENT] [MAX_PERCENT]
# Plays the newcomers' plans of tests/data/novice/ against the computer at
# LEVEL (easy, classic or hard), each at 20 start timings 10 ticks apart (the
# script's ticks shifted), one bout each, JOBS at a time (default 2). Prints
# the player's wins per plan and in all; fails when the share of wins in all
# is below MIN_PERCENT or above MAX_PERCENT (when given).
set -u
bin=$1 level=$2 jobs=${3:-2} min=${4:-} max=${5:-}
plans=$(cd "$(dirname "$0")/../data/novice" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir/config
timings=20

# One bout: the plan shifted by OFFSET ticks; prints PLAN OFFSET RESULT, the
# result 1 for a win of the player (wrestler 0), 0 for a loss, - undecided.
play() {
  local plan=$1 offset=$2 name script out
  name=$(basename "$plan" .txt)
  script=$dir/$name.$offset.txt
  awk -v d="$offset" '/^[0-9]/ { $1 += d } { print }' "$plan" >"$script"
  out=$("$bin" --headless --scene bout --opponent "$level" --input "$script" \
    --ticks $((3500 + offset)) 2>/dev/null) || { echo "$name $offset error"; return; }
  case $out in
  *'"score":[1,0]'*) echo "$name $offset 1" ;;
  *'"score":[0,1]'*) echo "$name $offset 0" ;;
  *) echo "$name $offset -" ;;
  esac
}
export -f play
export bin level dir

for plan in "$plans"/*.txt; do
  for k in $(seq 0 $((timings - 1))); do echo "$plan $((10 * k))"; done
done | xargs -P "$jobs" -n 2 bash -c 'play "$0" "$1"' >"$dir/results"

if grep -q ' error$' "$dir/results"; then
  echo "runs failed:"; grep ' error$' "$dir/results"; exit 1
fi
awk -v level="$level" '
  { plays[$1]++; if ($3 == "1") wins[$1]++; if ($3 == "-") open[$1]++; all++; if ($3 == "1") won++ }
  END {
    for (p in plays) printf "%-20s %2d of %d won%s\n", p, wins[p], plays[p],
      open[p] ? sprintf(" (%d undecided)", open[p]) : ""
    printf "against %s: %d of %d won, %.1f%%\n", level, won, all, 100 * won / all
  }' "$dir/results" | sort
share=$(awk '{ all++; if ($3 == "1") won++ } END { printf "%d", 1000 * won / all }' "$dir/results")
if [ -n "$min" ] && [ "$share" -lt $((min * 10)) ]; then echo "below $min%"; exit 1; fi
if [ -n "$max" ] && [ "$share" -gt $((max * 10)) ]; then echo "above $max%"; exit 1; fi
exit 0

#!/usr/bin/env bash
# Demo bouts on one thread and on three give the same tally, and the line
# has the fields a tuner reads; so do bouts between other levels.
set -eu
bin=$1
tally() {
  local jobs=$1; shift
  "$bin" --headless --scene demo --jobs "$jobs" "$@" | sed 's/"jobs":[0-9]*,//; s/,"seconds":[0-9.]*,"ticks_per_second":[0-9.]*//'
}
one=$(tally 1 --bouts 6)
three=$(tally 3 --bouts 6)
echo "$one"
[ "$one" = "$three" ] || { echo "three threads gave: $three"; exit 1; }
number='[0-9.]+(e-?[0-9]+)?'
printf '%s\n' "$one" | grep -Eq '^\{"bouts":6,"wins":\[[0-9]+,[0-9]+\],"undecided":[0-9]+,"mean_bout_ticks":[0-9.]+,"ticks":[0-9]+,"levels":\["classic","classic"\],"win_share":\['"$number,$number"'\],"win_share_95":\[\['"$number,$number"'\],\['"$number,$number"'\]\]\}$'
"$bin" --headless --scene demo --bouts 6 --jobs 3 | grep -Eq '"ticks_per_second":[0-9.]+,"levels"'
# The hard level plans within its own world: the same bouts whatever J.
one=$(tally 1 --bouts 2 --left hard --right easy)
two=$(tally 2 --bouts 2 --left hard --right easy)
echo "$one"
[ "$one" = "$two" ] || { echo "two threads gave: $two"; exit 1; }
printf '%s\n' "$one" | grep -q '"levels":\["hard","easy"\]'

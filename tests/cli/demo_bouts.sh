#!/usr/bin/env bash
# Demo bouts on one thread and on three give the same tally, and the line
# has the fields a tuner reads.
set -eu
bin=$1
tally() { "$bin" --headless --scene demo --bouts 6 --jobs "$1" | sed 's/"jobs":[0-9]*,//; s/,"seconds".*//'; }
one=$(tally 1)
three=$(tally 3)
echo "$one"
[ "$one" = "$three" ] || { echo "three threads gave: $three"; exit 1; }
printf '%s\n' "$one" | grep -Eq '^\{"bouts":6,"wins":\[[0-9]+,[0-9]+\],"undecided":[0-9]+,"mean_bout_ticks":[0-9.]+,"ticks":[0-9]+$'
"$bin" --headless --scene demo --bouts 6 --jobs 3 | grep -Eq '"ticks_per_second":[0-9.]+\}$'

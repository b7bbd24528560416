#!/usr/bin/env bash
# The real window on a virtual display: 300 ticks at 100 per second take about
# 3 s. Only the game is timed, not the display's start. A busy machine draws
# slowly and the loop drops ticks to keep up with the clock: their time is
# allowed on top, as --stats counts them. One light without shadows draws the
# cheapest frames, which a busy machine can keep up with.
set -u
bin=$1
bash "$(dirname "$0")/under_xvfb.sh" bash -c '
  start=$(date +%s%N)
  out=$("$0" --ticks 300 --stats --lights 1 --no-shadows)
  status=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  dropped=$(printf "%s\n" "$out" | sed -n "s/.*\"dropped_ticks\":\([0-9]*\).*/\1/p")
  echo "exit status $status after $ms ms, ${dropped:-?} ticks dropped"
  [ "$status" -eq 0 ] && [ -n "$dropped" ] || exit 1
  # Start-up (textures, font) comes on top of the game'"'"'s 3000 ms.
  if [ "$ms" -lt 2900 ] || [ "$ms" -gt $((9000 + 10 * dropped)) ]; then
    echo "300 ticks should take about 3 s of wall time"; exit 1
  fi' "$bin"

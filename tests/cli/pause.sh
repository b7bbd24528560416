#!/usr/bin/env bash
# pause.sh BIN: P held the bout still for 200 ticks; the trace goes on as the
# trace of the same bout without the pause (its ticks numbered 200 later),
# and the recording of the paused session replays to its own trace.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir
fail() { echo "$*"; exit 1; }
printf '300 down down\n400 up down\n900 down left\n1000 up left\n' > "$dir/plain.txt"
# The same keys, those after the pause 200 ticks later; P at 950 and 1150,
# Left held through the pause.
printf '300 down down\n400 up down\n900 down left\n950 down p\n951 up p\n1150 down p\n1151 up p\n1200 up left\n' \
  > "$dir/paused.txt"
"$bin" --headless --scene bout --ticks 1500 --input "$dir/plain.txt" --trace "$dir/plain.jsonl" \
  >/dev/null 2>&1 || fail "the bout without a pause failed"
"$bin" --headless --scene bout --ticks 1700 --input "$dir/paused.txt" --trace "$dir/paused.jsonl" \
  --record "$dir/paused.rec" >/dev/null 2>&1 || fail "the paused bout failed"
# Paused ticks are not traced: the world stood still.
[ "$(sed -n 950p "$dir/paused.jsonl" | cut -c1-12)" = '{"tick":1150' ] ||
  fail "the trace after the pause starts at $(sed -n 950p "$dir/paused.jsonl" | cut -c1-12)"
unticked() { sed 's/^{"tick":[0-9]*,/{/' "$1"; }
cmp -s <(unticked "$dir/plain.jsonl") <(unticked "$dir/paused.jsonl") ||
  fail "the bout went on otherwise after the pause"
"$bin" --headless --replay "$dir/paused.rec" --trace "$dir/replayed.jsonl" >/dev/null 2>&1 ||
  fail "the recording of the paused bout did not replay"
cmp -s "$dir/paused.jsonl" "$dir/replayed.jsonl" || fail "the replay of the paused bout differs"
echo "200 paused ticks: the bout went on as without them; its recording replays alike"

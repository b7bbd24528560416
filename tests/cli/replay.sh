#!/usr/bin/env bash
# replay.sh BIN DATA: recorded sessions replay tick for tick, and the instant
# replay leaves the bout's world as it found it.
set -u
bin=$1 data=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir
fail() { echo "$*"; exit 1; }
world_hash() { sed -n 's/.*"world_hash":"\([0-9a-f]*\)".*/\1/p' "$1"; }
# A trace without its tick numbers: what the world did, tick after tick.
untimed() { sed 's/^{"tick":[0-9]*,//' "$1"; }

# record_and_replay NAME ARGS...: a headless session with ARGS is recorded,
# then replayed; both write the same trace and end in the same world.
record_and_replay() {
  local name=$1; shift
  "$bin" --headless "$@" --record "$dir/$name.rec" --trace "$dir/$name.jsonl" \
    > "$dir/$name.out" 2>/dev/null || fail "$name: the session failed"
  "$bin" --headless --replay "$dir/$name.rec" --trace "$dir/$name.again.jsonl" \
    > "$dir/$name.again.out" 2>/dev/null || fail "$name: the replay failed"
  cmp "$dir/$name.jsonl" "$dir/$name.again.jsonl" || fail "$name: the replay's trace differs"
  local a b
  a=$(world_hash "$dir/$name.out") b=$(world_hash "$dir/$name.again.out")
  [ -n "$a" ] && [ "$a" = "$b" ] || fail "$name: world hash $a, replayed $b"
  echo "$name: $(wc -l < "$dir/$name.jsonl") ticks alike, world $a"
}

record_and_replay single_player --ticks 1100 --input "$data/bout_to_result.txt"
record_and_replay two_players --ticks 3000 --input "$data/two_player_bout.txt"
# The header carries the scene, the players and the lighting (the trace shows
# the lights).
record_and_replay header_choices --scene bout --two-players --lights 2 --no-shadows --ticks 1500 \
  --input "$data/bout_push.txt"
grep -qx '# brawlbox replay game=[^ ]* simulation=[0-9]* scene=bout two-players=1 lights=2 shadows=0' \
  "$dir/header_choices.rec" || fail "header: $(head -n 1 "$dir/header_choices.rec")"
grep -qx '1500 end' "$dir/header_choices.rec" || fail "no end line: $(tail -n 1 "$dir/header_choices.rec")"

# A bout against the hard level: the header names the level (and only a level
# other than classic), and the replay's planner chooses as the session's did.
record_and_replay against_hard --scene bout --opponent hard --ticks 1500 --input "$data/bout_push.txt"
grep -qx '# brawlbox replay game=[^ ]* simulation=[0-9]* scene=bout two-players=0 lights=4 shadows=1 opponent=hard' \
  "$dir/against_hard.rec" || fail "hard header: $(head -n 1 "$dir/against_hard.rec")"
grep -q '"game_state":2' "$dir/against_hard.out" || fail "against_hard: the bout was not decided"

# Ticks a slow window ran undrawn on the result screen: the recording marks
# them, and only them, and the replay runs them undrawn. Without the marks it
# would go on to the next bout three ticks early.
record_and_replay undrawn --ticks 1300 --input "$data/result_undrawn.txt"
marks=$(grep -c ' undrawn$' "$dir/undrawn.rec")
[ "$marks" = 3 ] || fail "undrawn: $marks marks, not 3"
grep -v ' undrawn$' "$dir/undrawn.rec" > "$dir/unmarked.rec"
"$bin" --headless --replay "$dir/unmarked.rec" --trace "$dir/unmarked.jsonl" >/dev/null 2>&1
! cmp -s "$dir/undrawn.jsonl" "$dir/unmarked.jsonl" || fail "undrawn: the marks change nothing"

# The instant replay: the live world stands still while the bout plays again
# (no trace lines), then goes on exactly as it would have without it.
"$bin" --headless --ticks 2000 --input "$data/instant_replay.txt" --trace "$dir/r.jsonl" \
  > "$dir/r.out" 2>/dev/null || fail "instant replay: the run failed"
live=$(wc -l < "$dir/r.jsonl")
[ $((2000 - live)) = 310 ] || fail "instant replay: $((2000 - live)) ticks replayed, not 310"
"$bin" --headless --ticks "$live" --input "$data/bout_to_result.txt" --trace "$dir/n.jsonl" \
  > "$dir/n.out" 2>/dev/null || fail "the run without the instant replay failed"
cmp <(untimed "$dir/r.jsonl") <(untimed "$dir/n.jsonl") || fail "instant replay: the bout went on otherwise"
a=$(world_hash "$dir/r.out") b=$(world_hash "$dir/n.out")
[ -n "$a" ] && [ "$a" = "$b" ] || fail "instant replay: world hash $a, without it $b"
echo "instant replay: 310 ticks, then $live live ticks as without it, world $a"


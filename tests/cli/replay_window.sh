#!/usr/bin/env bash
# replay_window.sh BIN SCRIPT: a session in the window, recorded: a bout to
# its result, its instant replay on R (a screenshot shows "Replay"), then the
# result screen run fast with 9 held, where ticks run undrawn. The recording
# replays headless and on screen to the same trace. Both windows run on the
# virtual clock, lit by one light without shadows: the lighting is not what
# this checks, and it draws faster.
set -u
bin=$1 script=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir
xvfb="$(dirname "$0")/under_xvfb.sh"
fail() { echo "$*"; exit 1; }
# Pixels of the replay's green word: green well above red and blue, which no
# surface of a bout is. (Channel arithmetic: -fx takes seconds a picture.)
green_pixels() {
  convert "$1" -separate \
    \( -clone 1 -clone 0 -compose minus_src -composite -threshold 25% \) \
    \( -clone 1 -clone 2 -compose minus_src -composite -threshold 25% \) \
    -delete 0-2 -compose multiply -composite -format '%[fx:int(mean*w*h+0.5)]' info:
}

bash "$xvfb" "$bin" --virtual-clock --lights 1 --no-shadows --ticks 1700 --input "$script" --record "$dir/w.rec" --trace "$dir/w.jsonl" \
  --screenshot 1099:"$dir/result.png" --screenshot 1250:"$dir/replay.png" 2>/dev/null \
  || fail "the session in the window failed"
for f in result replay; do [ -s "$dir/$f.png" ] || fail "no screenshot $f.png"; done
word=$(green_pixels "$dir/replay.png") before=$(green_pixels "$dir/result.png")
echo "green pixels: $word during the instant replay, $before on the result screen"
[ "$word" -gt 100 ] && [ "$before" -lt 20 ] || fail "\"Replay\" does not show"
# 9 held: three of every four ticks undrawn, on the result screen.
marks=$(grep -c ' undrawn$' "$dir/w.rec")
[ "$marks" -gt 0 ] || fail "no undrawn tick recorded"

"$bin" --headless --replay "$dir/w.rec" --trace "$dir/headless.jsonl" >/dev/null 2>&1 \
  || fail "the headless replay failed"
cmp "$dir/w.jsonl" "$dir/headless.jsonl" || fail "the headless replay's trace differs"
bash "$xvfb" "$bin" --virtual-clock --replay "$dir/w.rec" --trace "$dir/screen.jsonl" 2>/dev/null \
  || fail "the replay on screen failed"
cmp "$dir/w.jsonl" "$dir/screen.jsonl" || fail "the on-screen replay's trace differs"
echo "$(wc -l < "$dir/w.jsonl") live ticks, $marks marked undrawn, replayed alike headless and on screen"

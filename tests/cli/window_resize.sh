#!/usr/bin/env bash
# window_resize.sh BIN: the game's window resized and switched to full screen
# from outside, on a virtual display (1280 by 1024) with xdotool.
#   1. The default window resized to 1280 by 720: its frame is what a window
#      opened at that size draws, and a click on the "Singleplayer Game" sign
#      (where it shows at that size) starts a single-player bout.
#   2. F11 makes a window full screen, Alt+Enter makes it a window again,
#      and neither reaches the game as a key: Enter would make wrestler 0
#      (--scene practice) push with one hand.
set -u
bin=$1
if [ -z "${RESIZE_UNDER_XVFB:-}" ]; then
  for tool in xdotool compare identify; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps installs it)"; exit 1; }
  done
  RESIZE_UNDER_XVFB=1 exec bash "$(dirname "$0")/under_xvfb.sh" bash "$0" "$@"
fi

# `make sanitize` preloads its runtime for the game only, not for the tools.
# One light without shadows: the cheapest frames, as a busy machine draws a
# frame for every tick it reaches on the wall clock.
game=(env)
[ -n "${LD_PRELOAD:-}" ] && game+=(LD_PRELOAD="$LD_PRELOAD")
game+=("$bin" --lights 1 --no-shadows)
unset LD_PRELOAD

dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "$*"; [ -f "$dir/out.txt" ] && cat "$dir/out.txt"; exit 1; }

# The last tick in the trace.
trace_tick() { tail -n 1 "$dir/trace.jsonl" 2>/dev/null | sed -n 's/^{"tick":\([0-9]*\),.*/\1/p'; }
# Waits up to 300 s for the run to reach a tick (a sanitized build starts slowly).
wait_tick() {
  for _ in $(seq 3000); do
    t=$(trace_tick)
    [ -n "$t" ] && [ "$t" -ge "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended before tick $1"
    sleep 0.1
  done
  fail "the game did not reach tick $1"
}
wait_exit() {
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  wait "$pid" || fail "the game ended with status $?"
  pid=
}
find_window() {
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Brawlbox$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window showed"
    sleep 0.2
  done
  fail "the game's window did not show"
}
size_of() { identify -format '%w %h' "$1" 2>/dev/null; }

# 1. Resized, then clicked. The reference: a window opened at 1280 by 720,
# on the virtual clock (the frame of tick 290 does not depend on the clock).
"${game[@]}" --virtual-clock --window 1280x720 --ticks 290 --no-sound \
  --screenshot 290:"$dir/opened.png" >/dev/null 2>&1 || fail "the 1280x720 window failed"
"${game[@]}" --ticks 1500 --no-sound --trace "$dir/trace.jsonl" \
  --screenshot 290:"$dir/resized.png" >"$dir/out.txt" 2>&1 &
pid=$!
find_window
wait_tick 20
xdotool windowsize --sync "$id" 1280 720
wait_tick 300
# The sign's click of tests/data/menu_single.txt (532, 189), where the same
# ray falls in a 1280 by 720 window.
xdotool mousemove --window "$id" 660 169
sleep 0.2
xdotool click 1
# Up to 300 s, for a busy machine's slow frames: the run's end stops it sooner.
for _ in $(seq 3000); do
  [ "$(grep -c '"game_state":0,' "$dir/trace.jsonl")" -ge 10 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
bout=$(grep '"game_state":0,' "$dir/trace.jsonl" | sed -n 10p)
[ -n "$bout" ] || fail "the click after the resize chose no game"
# A single-player bout's camera starts at x 0, a two-player one's at -100.
x=$(echo "$bout" | sed -n 's/.*"camera":\[\(-*[0-9]*\).*/\1/p')
[ "${x:--100}" -gt -50 ] || fail "the click chose the two-player game: $bout"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=
[ "$(size_of "$dir/resized.png")" = "1280 720" ] || fail "the resized frame is $(size_of "$dir/resized.png")"
# Text wobble and a sign's last sway may differ by a tick or two; a stale
# projection or viewport differs everywhere.
rmse=$(compare -metric RMSE "$dir/resized.png" "$dir/opened.png" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p')
awk -v r="$rmse" 'BEGIN { exit !(r != "" && r < 0.05) }' ||
  fail "the resized window draws otherwise than one opened at 1280x720 (RMSE $rmse)"
echo "resized to 1280x720: drawn as opened at that size (RMSE $rmse); the click chose a single-player bout"

# 2. F11 and Alt+Enter, each given 2 s of the game's to take effect.
rm -f "$dir/trace.jsonl"
"${game[@]}" --scene practice --ticks 600 --no-sound --trace "$dir/trace.jsonl" \
  --screenshot 250:"$dir/full.png" --screenshot 450:"$dir/window.png" >"$dir/out.txt" 2>&1 &
pid=$!
find_window
xdotool mousemove --window "$id" 100 100
wait_tick 50
xdotool key F11
wait_tick 270
# Held for a while: the wrestler reads held keys between ticks.
xdotool keydown alt Return; sleep 0.5; xdotool keyup Return alt
wait_tick 470
pushes_before=$(grep -c '"arm_action":2,' "$dir/trace.jsonl")
# The control: Enter alone is a push with one hand.
xdotool keydown Return; sleep 0.5; xdotool keyup Return
wait_exit
[ "$(size_of "$dir/full.png")" = "1280 1024" ] || fail "F11 gave a frame of $(size_of "$dir/full.png")"
[ "$(size_of "$dir/window.png")" = "1024 768" ] || fail "Alt+Enter gave a frame of $(size_of "$dir/window.png")"
[ "$pushes_before" = 0 ] || fail "F11 or Alt+Enter reached the game as a key"
grep -q '"arm_action":2,' "$dir/trace.jsonl" || fail "Enter did not reach the game: the check sees nothing"
echo "F11: full screen 1280x1024; Alt+Enter: back to 1024x768; neither taken as a key"

#!/usr/bin/env bash
# menu_clicks_at_size.sh BIN DATA WIDTH HEIGHT: the menu's click scripts in a
# window of another size. Each click is moved to the pixel that looks along
# the same ray in a WIDTHxHEIGHT window (about the centre, by the ratio of the
# two projections' pixels; for a 4:3 window simply WIDTH/1024 and
# HEIGHT/768). The scaled script must choose what the script chooses at
# 1024 by 768 (checked on a headless run taking its clicks as in such a
# window), and a real window of that size, on the virtual clock, must run it
# tick for tick the same (the two traces are compared). The 9 key is held
# throughout: the window runs three ticks in four undrawn, as fast forward
# does, and its trace must not show it.
set -u
bin=$1; data=$2; width=$3; height=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }

# The pixel along the same ray: the projection of a width by height window,
# as the game makes it (a 4:3 window keeps the window aspect 1.3333).
scale_script() { # in out
  awk -v W="$width" -v H="$height" '
    function tan(a) { return sin(a) / cos(a) }
    function fov(w, h) {
      aspect = (w * 3 == h * 4) ? 1.3333 : w / h
      tx = tan(0.6544984877109528); ty = tx / aspect
      if (ty < 0.55) { ty = 0.55; tx = aspect * 0.55 }
    }
    BEGIN {
      fov(1024, 768); sx = 2 * tx / 1024; sy = 2 * ty / 768
      fov(W, H); sx /= 2 * tx / W; sy /= 2 * ty / H
      print "1 down 9"
    }
    $2 == "click" {
      printf "%s click %d %d\n", $1, int(W / 2 + ($3 - 512) * sx + 0.5), int(H / 2 + ($4 - 384) * sy + 0.5)
      next
    }
    { print }' "$1" > "$2"
}

# The lighting is not what this checks: one light without shadows draws the
# window's frames several times faster on a software renderer.
light=(--lights 1 --no-shadows)

# name ticks pattern (the patterns of the headless menu tests)
cases=(
  "menu_single 600 game_state.:0,.*texts.:..Controls:.n DOWN.*00:00"
  "menu_two_players 600 texts.:..Controls:.n DOWN.*Controls:.n S .*00:00"
  "menu_settings 1300 game_state.:10.*menu_page.:0.*light_count.:12,.shadows_on.:true"
  "menu_documentation 600 menu_page.:3.*texts.:..WARNING: The characters"
  "menu_quit 2000 ^.\"ticks\":4[0-9][0-9],"
  "menu_hidden 700 game_state.:11.*texts.:..Hidden Part.,.Controls:"
)
for c in "${cases[@]}"; do
  read -r name ticks pattern <<< "$c"
  scale_script "$data/$name.txt" "$dir/$name.txt"
  summary=$("$bin" --headless "${light[@]}" --window "${width}x$height" --ticks "$ticks" \
    --input "$dir/$name.txt" --trace "$dir/$name.headless.jsonl" 2>/dev/null)
  echo "$summary" | grep -Eq -- "$pattern" ||
    fail "$name at ${width}x$height chose otherwise: $(grep click "$dir/$name.txt") gave $summary"
  bash "$(dirname "$0")/under_xvfb.sh" "$bin" --virtual-clock "${light[@]}" --window "${width}x$height" \
    --ticks "$ticks" --no-sound --input "$dir/$name.txt" --trace "$dir/$name.window.jsonl" 2>"$dir/err.txt" ||
    fail "$name: the windowed run failed: $(cat "$dir/err.txt")"
  cmp -s "$dir/$name.headless.jsonl" "$dir/$name.window.jsonl" ||
    fail "$name: the ${width}x$height window ran otherwise than the headless run"
  echo "$name: passes at ${width}x$height"
done

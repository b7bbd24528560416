#!/usr/bin/env bash
# net_windows.sh BIN DATA: a host and a joiner in two windows on one virtual
# display, as two players on one machine would start them, each playing its
# own wrestler from a script. The first bout is decided by tick 1200, when
# both take a picture: the two pictures show the same moment. Both run on
# the virtual clock, as fast as the other's inputs come.
set -u
bin=$1 data=$2
here=$(dirname "$0")
dir=$(mktemp -d "${TMPDIR:-/tmp}/net_windows.XXXXXX") || exit 1
trap '[ -n "${KEEP_OUTPUT:-}" ] && cp "$dir"/*.out "$dir"/*.err "$KEEP_OUTPUT"/; rm -rf "$dir"' EXIT

cat >"$dir/both.sh" <<EOF
set -u
XDG_STATE_HOME="$dir/host" "$bin" --virtual-clock --host 0 --ticks 1300 --stats --no-sound --lights 1 --no-shadows \
  --input "$data/net_host.txt" --screenshot 1200:"$dir/host.png" >"$dir/host.out" 2>"$dir/host.err" &
host=\$!
port=
for _ in \$(seq 300); do
  port=\$(sed -n 's/.*waiting for an opponent on UDP port \([0-9]*\).*/\1/p' "$dir/host.err")
  [ -n "\$port" ] && break
  sleep 0.1
done
[ -n "\$port" ] || { kill \$host; echo "the host never listened"; exit 1; }
XDG_STATE_HOME="$dir/join" "$bin" --virtual-clock --join 127.0.0.1:\$port --ticks 1300 --stats --no-sound --lights 1 --no-shadows \
  --input "$data/net_join.txt" --screenshot 1200:"$dir/join.png" >"$dir/join.out" 2>"$dir/join.err"
joined=\$?
wait \$host
hosted=\$?
echo "host \$hosted, joiner \$joined"
[ \$hosted = 0 ] && [ \$joined = 0 ]
EOF
if ! timeout 1500 bash "$here/under_xvfb.sh" bash "$dir/both.sh"; then
  for f in "$dir"/*.err; do echo "--- $f"; tail -n 8 "$f"; done
  exit 1
fi
for side in host join; do
  [ -s "$dir/$side.png" ] || { echo "no picture from the $side"; exit 1; }
  grep -q "the session reached tick 1300 and ends" "$dir/$side.err" ||
    { echo "the $side's session did not end at tick 1300"; tail -n 5 "$dir/$side.err"; exit 1; }
done
# Both logs hold the same merged inputs, and the bout was decided by then.
cmp -s "$dir/host/brawlbox/session-host.txt" "$dir/join/brawlbox/session-join.txt" ||
  { echo "the two sides logged different inputs"; exit 1; }
"$bin" --headless --scene bout --two-players --ticks 1200 \
  --input "$dir/host/brawlbox/session-host.txt" >"$dir/replay.out" 2>/dev/null
grep -q '"game_state":2,' "$dir/replay.out" || { echo "no result at tick 1200"; exit 1; }
differ=$(compare -metric AE -fuzz 2% "$dir/host.png" "$dir/join.png" null: 2>&1)
pixels=$(identify -format '%[fx:w*h]' "$dir/host.png")
colours=$(identify -format '%k' "$dir/host.png")
[ "$colours" -gt 100 ] || { echo "a blank picture ($colours colours)"; exit 1; }
if [ "${differ%%.*}" -gt $(( pixels / 200 )) ] 2>/dev/null || ! [ "${differ%%.*}" -ge 0 ] 2>/dev/null; then
  echo "the pictures differ in $differ of $pixels pixels"
  [ -n "${KEEP_PICTURES:-}" ] && cp "$dir"/*.png "$KEEP_PICTURES"/
  exit 1
fi
[ -n "${KEEP_PICTURES:-}" ] && cp "$dir"/*.png "$KEEP_PICTURES"/
echo "both windows showed tick 1200 alike ($differ of $pixels pixels differ)"

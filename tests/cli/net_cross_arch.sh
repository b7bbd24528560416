#!/usr/bin/env bash
# net_cross_arch.sh HOST_BIN JOIN_BIN DATA: a network game between two
# builds for different processors (make test-arm64 passes the native program
# as host and the arm64 one under qemu as joiner), on the loopback address,
# each side playing its wrestler from a script for 3,000 ticks: both end on
# the same world_hash, and neither reports the worlds out of step.
set -u
. "$(dirname "$0")/host_port.sh"
host_bin=$1 join_bin=$2 data=$3
dir=$(mktemp -d "${TMPDIR:-/tmp}/net_cross_arch.XXXXXX") || exit 1
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "net_cross_arch: $*"; for f in "$dir"/*.err; do echo "--- $f"; tail -n 8 "$f"; done; exit 1; }

XDG_STATE_HOME="$dir/host" timeout 600 "$host_bin" --headless --host 0 --ticks 3000 --stats \
  --input "$data/net_host.txt" >"$dir/host.out" 2>"$dir/host.err" &
host_pid=$!; pids+=("$host_pid")
port=$(host_port "$dir/host.err") || fail "the host never listened"
XDG_STATE_HOME="$dir/join" timeout 600 "$join_bin" --headless --join "127.0.0.1:$port" --ticks 3000 \
  --stats --input "$data/net_join.txt" >"$dir/join.out" 2>"$dir/join.err" || fail "joiner failed"
wait "$host_pid" || fail "host failed"

hash_of() { sed -n 's/.*"world_hash":"\([0-9a-f]*\)".*/\1/p' "$1"; }
h=$(hash_of "$dir/host.out") j=$(hash_of "$dir/join.out")
[ -n "$h" ] && [ "$h" = "$j" ] || fail "host world $h, joiner world $j"
grep -q '"ticks":3000,' "$dir/host.out" || fail "the host did not end at tick 3000"
grep -q '"ticks":3000,' "$dir/join.out" || fail "the joiner did not end at tick 3000"
! grep -qh "went out of step" "$dir/host.err" "$dir/join.err" || fail "a side reported a desync"
cmp -s "$dir/host/brawlbox/session-host.txt" "$dir/join/brawlbox/session-join.txt" ||
  fail "the two sides logged different inputs"
echo "same world $h on both processors after 3000 ticks"

#!/usr/bin/env bash
# full_disk.sh BIN DATA: outputs written onto a full disk (a small tmpfs, where
# this test may mount one). --trace, --record and a network session's log each
# end with status 1 naming the file and its reason, and leave no cut file
# under the file's name.
set -u
. "$(dirname "$0")/host_port.sh"
bin=$1 data=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/full_disk.XXXXXX") || exit 1
mnt=$dir/disk
mkdir "$mnt"
if ! mount -t tmpfs -o size=256k tmpfs "$mnt" 2>/dev/null; then
  rm -rf "$dir"
  echo "skipped: no tmpfs can be mounted here"
  exit 0
fi
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  umount "$mnt"; rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "full_disk: $*"; for f in "$dir"/*.err; do echo "--- $f"; tail -n 5 "$f"; done; exit 1; }
mkdir -p "$mnt/host" "$mnt/join"
# Full: a new file opens, its first block does not fit.
dd if=/dev/zero of="$mnt/filler" bs=4k 2>/dev/null

# expect_failure NAME FILE REASON -- COMMAND...
expect_failure() {
  local name=$1 file=$2 reason=$3; shift 4
  "$@" >"$dir/$name.out" 2>"$dir/$name.err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
  grep -q "$reason" "$dir/$name.err" || fail "$name: no word of '$reason'"
  [ ! -e "$file" ] || fail "$name: a cut file $file was left"
}

expect_failure trace "$mnt/t.jsonl" "cannot write the trace '$mnt/t.jsonl': No space left on device" -- \
  "$bin" --headless --scene demo --ticks 2000 --trace "$mnt/t.jsonl"
expect_failure record "$mnt/r.rec" "cannot write the recording '$mnt/r.rec': No space left on device" -- \
  "$bin" --headless --scene bout --ticks 500 --input "$data/bout_push.txt" --record "$mnt/r.rec"

# A network session on loopback, each side's log on the full disk.
XDG_STATE_HOME="$mnt/host" timeout 120 "$bin" --headless --virtual-clock --host 0 --ticks 300 \
  --input "$data/net_host.txt" >"$dir/host.out" 2>"$dir/host.err" &
host_pid=$!; pids+=("$host_pid")
port=$(host_port "$dir/host.err") || fail "the host never listened"
XDG_STATE_HOME="$mnt/join" timeout 120 "$bin" --headless --virtual-clock --join "127.0.0.1:$port" \
  --ticks 300 --input "$data/net_join.txt" >"$dir/join.out" 2>"$dir/join.err"
join_status=$?
wait "$host_pid"; host_status=$?
pids=()
for side in host join; do
  status_var=${side}_status
  [ "${!status_var}" -eq 1 ] || fail "session $side: exit status ${!status_var}, not 1"
  log="$mnt/$side/brawlbox/session-$side.txt"
  grep -q "cannot write the session log '$log'" "$dir/$side.err" ||
    fail "session $side: no word of the session log"
  [ ! -e "$log" ] || fail "session $side: a cut log was left"
  grep -q '"ticks":300,' "$dir/$side.out" || fail "session $side: the game did not run to its end"
done
echo "trace, recording and both session logs: status 1, said, no cut file"

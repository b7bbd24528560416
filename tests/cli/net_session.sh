#!/usr/bin/env bash
# net_session.sh MODE BIN DATA: a host and a joiner, two headless processes
# on the loopback address, each playing its own wrestler from a script.
#   lossy    3,000 ticks through a relay that drops 10% and delays 20-60 ms:
#            both end on the same world, that of an offline replay of the
#            merged inputs, and rollbacks happened
#   corrupt  1,000 ticks through a relay that flips bytes and cuts datagrams
#            short: drops counted in --stats, still the same world
#   bad_link 3,000 ticks on the wall clock through a relay that drops 30%
#            and delays 50-250 ms: both end on the same world
#   forged   1,000 ticks through a relay that puts changed and replayed
#            packets before real ones: counted as forged, still the same world
#   version  a joiner of another simulation version: refused on both sides
#   quit     Escape on the joiner ends the session for both
#   silent   the joiner dies: the host ends after 5 s of silence
#   pause    300 ticks, one side stopped 50 ms to 4 s at its last ticks:
#            both write their end and exit 0 on the same world
#   pacing   1,000 ticks through a plain relay, on the wall clock and on the
#            virtual clock: at most 2 datagrams a tick each way, counted
# Sessions run on the virtual clock, as fast as the opponent's inputs come,
# but for the silence, which is the wall clock's.
set -u
mode=$1 bin=$2 data=$3
here=$(dirname "$0")
dir=$(mktemp -d "${TMPDIR:-/tmp}/net_session.XXXXXX") || exit 1
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "net_session $mode: $*"; for f in "$dir"/*.err; do echo "--- $f"; tail -n 8 "$f"; done; exit 1; }

# Starts the host on a free port; its port in $port.
start_host() {
  XDG_STATE_HOME="$dir/host" timeout 300 "$bin" --headless --host 0 "$@" \
    >"$dir/host.out" 2>"$dir/host.err" &
  host_pid=$!; pids+=("$host_pid")
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*waiting for an opponent on UDP port \([0-9]*\).*/\1/p' "$dir/host.err")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  fail "the host never listened"
}

# Starts the relay in front of the host; its port in $relay.
start_relay() {
  python3 "$here/udp_relay.py" --target "$port" --port-file "$dir/relay.port" "$@" \
    2>"$dir/relay.err" &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$dir/relay.port" ] && relay=$(cat "$dir/relay.port") && return 0
    sleep 0.1
  done
  fail "the relay never listened"
}

hash_of() { sed -n 's/.*"world_hash":"\([0-9a-f]*\)".*/\1/p' "$1"; }

# Both sides on the same world, equal to the replay of the merged inputs.
check_same_world() {
  local ticks=$1 h j r
  h=$(hash_of "$dir/host.out"); j=$(hash_of "$dir/join.out")
  [ -n "$h" ] && [ "$h" = "$j" ] || fail "host world $h, joiner world $j"
  local log_h="$dir/host/brawlbox/session-host.txt" log_j="$dir/join/brawlbox/session-join.txt"
  cmp -s "$log_h" "$log_j" || fail "the two sides logged different inputs"
  head -n 1 "$log_h" | grep -q '^# brawlbox replay game=[^ ]* simulation=[0-9]* scene=bout two-players=1 ' ||
    fail "the session log has no replay header"
  tail -n 1 "$log_h" | grep -q "^$ticks end$" || fail "the session log does not end at tick $ticks"
  "$bin" --headless --replay "$log_h" >"$dir/replay.out" 2>"$dir/replay.err" ||
    fail "the replay did not run"
  grep -q '"ticks":'"$ticks"',' "$dir/replay.out" || fail "the replay did not end at tick $ticks"
  r=$(hash_of "$dir/replay.out")
  [ "$r" = "$h" ] || fail "the session ended on $h, its replay on $r"
  grep -q '"ticks":'"$ticks"',' "$dir/host.out" || fail "the host did not end at tick $ticks"
}

net_field() { grep -o "\"$2\":[0-9.]*" "$dir/$1.out" | head -n 1 | cut -d: -f2; }

case $mode in
lossy)
  start_host --virtual-clock --ticks 3000 --stats --input "$data/net_host.txt"
  start_relay --drop 0.1 --delay 20 60
  XDG_STATE_HOME="$dir/join" timeout 300 "$bin" --headless --virtual-clock \
    --join "127.0.0.1:$relay" --ticks 3000 --stats --input "$data/net_join.txt" \
    >"$dir/join.out" 2>"$dir/join.err" || fail "joiner failed"
  wait "$host_pid" || fail "host failed"
  check_same_world 3000
  rolled=$(( $(net_field host rollbacks) + $(net_field join rollbacks) ))
  [ "$rolled" -gt 0 ] || fail "no rollback happened"
  echo "same world $(hash_of "$dir/host.out") on both sides and in the replay;" \
    "rollbacks $(net_field host rollbacks)/$(net_field join rollbacks)," \
    "longest $(net_field host longest_rollback)/$(net_field join longest_rollback)," \
    "rtt $(net_field host rtt_ms) ms"
  ;;
corrupt)
  start_host --virtual-clock --ticks 1000 --stats --input "$data/net_host.txt"
  start_relay --drop 0.05 --delay 5 25 --corrupt 0.1 --truncate 0.05
  XDG_STATE_HOME="$dir/join" timeout 300 "$bin" --headless --virtual-clock \
    --join "127.0.0.1:$relay" --ticks 1000 --stats --input "$data/net_join.txt" \
    >"$dir/join.out" 2>"$dir/join.err" || fail "joiner failed"
  wait "$host_pid" || fail "host failed"
  check_same_world 1000
  dropped=$(( $(net_field host packets_dropped) + $(net_field join packets_dropped) ))
  [ "$dropped" -gt 0 ] || fail "no drop was counted"
  echo "same world on both sides and in the replay; dropped $(net_field host packets_dropped)" \
    "and $(net_field join packets_dropped)"
  ;;
bad_link)
  start_host --ticks 3000 --stats --input "$data/net_host.txt"
  start_relay --drop 0.3 --delay 50 250 --seed "${NET_SEED:-1}"
  XDG_STATE_HOME="$dir/join" timeout 300 "$bin" --headless \
    --join "127.0.0.1:$relay" --ticks 3000 --stats --input "$data/net_join.txt" \
    >"$dir/join.out" 2>"$dir/join.err" || fail "joiner failed"
  wait "$host_pid" || fail "host failed"
  check_same_world 3000
  echo "same world on both sides and in the replay; rtt $(net_field host rtt_ms) ms," \
    "rollbacks $(net_field host rollbacks)/$(net_field join rollbacks)," \
    "stalls $(net_field host stalls)/$(net_field join stalls)"
  ;;
forged)
  start_host --virtual-clock --ticks 1000 --stats --input "$data/net_host.txt"
  start_relay --forge 0.1 --replay 0.1
  XDG_STATE_HOME="$dir/join" timeout 300 "$bin" --headless --virtual-clock \
    --join "127.0.0.1:$relay" --ticks 1000 --stats --input "$data/net_join.txt" \
    >"$dir/join.out" 2>"$dir/join.err" || fail "joiner failed"
  wait "$host_pid" || fail "host failed"
  check_same_world 1000
  for side in host join; do
    [ "$(net_field $side forged)" -gt 0 ] || fail "the $side counted nothing forged"
  done
  echo "same world on both sides and in the replay; forged $(net_field host forged)" \
    "and $(net_field join forged)"
  ;;
version)
  start_host
  BRAWLBOX_TEST_SIMULATION_VERSION=999 XDG_STATE_HOME="$dir/join" timeout 60 "$bin" --headless \
    --join "127.0.0.1:$port" >"$dir/join.out" 2>"$dir/join.err"
  status=$?
  [ "$status" = 1 ] || fail "the refused joiner exited with $status"
  grep -q "the host runs game [^ ]* (simulation [0-9]*) and refused this game [^ ]* (simulation 999)" \
    "$dir/join.err" || fail "no refusal on the joiner's side"
  for _ in $(seq 50); do
    grep -q "refused a joiner running game [^ ]* (simulation 999)" "$dir/host.err" && break
    sleep 0.1
  done
  grep -q "refused a joiner running game [^ ]* (simulation 999)" "$dir/host.err" ||
    fail "no refusal on the host's side"
  kill -0 "$host_pid" 2>/dev/null || fail "the host stopped waiting"
  echo "refused on both sides"
  ;;
quit)
  start_host --virtual-clock --input "$data/net_host.txt"
  printf '25 down s\n150 down escape\n' >"$dir/quit.txt"
  XDG_STATE_HOME="$dir/join" timeout 60 "$bin" --headless --virtual-clock --join "127.0.0.1:$port" \
    --input "$dir/quit.txt" >"$dir/join.out" 2>"$dir/join.err" || fail "joiner failed"
  wait "$host_pid" || fail "host failed"
  grep -q "you ended the session" "$dir/join.err" || fail "no message on the joiner's side"
  grep -q "the opponent ended the session" "$dir/host.err" || fail "no message on the host's side"
  echo "both sides ended"
  ;;
silent)
  start_host --input "$data/net_host.txt"
  XDG_STATE_HOME="$dir/join" "$bin" --headless --join "127.0.0.1:$port" >"$dir/join.out" \
    2>"$dir/join.err" &
  join_pid=$!; pids+=("$join_pid")
  for _ in $(seq 100); do
    grep -q "the bout begins" "$dir/join.err" && break
    sleep 0.1
  done
  sleep 1
  kill -KILL "$join_pid"
  start=$(date +%s)
  wait "$host_pid"
  status=$? took=$(( $(date +%s) - start ))
  [ "$status" = 1 ] || fail "the host exited with $status"
  grep -q "silent for 5 s" "$dir/host.err" || fail "no message on the host's side"
  [ "$took" -ge 4 ] && [ "$took" -le 9 ] || fail "the host ended after $took s"
  echo "the host ended after $took s of silence"
  ;;
pause)
  for c in "join 298 50" "host 298 500" "join 300 2000" "host 300 4000" "host 299 50"; do
    set -- $c
    hp=; jp=
    [ "$1" = host ] && hp="$2:$3"
    [ "$1" = join ] && jp="$2:$3"
    rm -f "$dir/host.err"; rm -rf "$dir/host" "$dir/join"
    BRAWLBOX_TEST_PAUSE=$hp start_host --virtual-clock --ticks 300 --stats --input "$data/net_host.txt"
    BRAWLBOX_TEST_PAUSE=$jp XDG_STATE_HOME="$dir/join" timeout 60 "$bin" --headless \
      --virtual-clock --join "127.0.0.1:$port" --ticks 300 --stats --input "$data/net_join.txt" \
      >"$dir/join.out" 2>"$dir/join.err" || fail "$c: joiner failed"
    wait "$host_pid" || fail "$c: host failed"
    check_same_world 300
    echo "$1 stopped $3 ms at tick $2: both ended at 300"
  done
  ;;
pacing)
  for clock in wall virtual; do
    flag=; [ "$clock" = virtual ] && flag=--virtual-clock
    rm -f "$dir/relay.port"
    rm -f "$dir/host.err"
    start_host $flag --ticks 1000 --stats --input "$data/net_host.txt"
    start_relay
    relay_pid=${pids[-1]}
    XDG_STATE_HOME="$dir/join" timeout 300 "$bin" --headless $flag \
      --join "127.0.0.1:$relay" --ticks 1000 --stats --input "$data/net_join.txt" \
      >"$dir/join.out" 2>"$dir/join.err" || fail "$clock clock: joiner failed"
    wait "$host_pid" || fail "$clock clock: host failed"
    kill -TERM "$relay_pid"; wait "$relay_pid"
    counts=$(tail -n 1 "$dir/relay.err")
    for way in host joiner; do
      n=$(echo "$counts" | grep -o "'to_$way': [0-9]*" | grep -o '[0-9]*$')
      b=$(echo "$counts" | grep -o "'bytes_to_$way': [0-9]*" | grep -o '[0-9]*$')
      [ -n "$n" ] && [ "$n" -le 2000 ] || fail "$clock clock: $n datagrams to the $way in 1000 ticks"
      echo "$clock clock: $n datagrams ($b bytes) to the $way in 1000 ticks"
    done
  done
  ;;
*)
  fail "unknown mode"
  ;;
esac

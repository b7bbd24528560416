# Sourced by the network tests. host_port ERR_FILE: waits up to 10 s for a
# host started with --host 0 to say its port on standard error (ERR_FILE);
# prints the port, or fails.
host_port() {
  local port
  for _ in $(seq 100); do
    port=$(sed -n 's/.*waiting for an opponent on UDP port \([0-9]*\).*/\1/p' "$1")
    [ -n "$port" ] && { echo "$port"; return 0; }
    sleep 0.1
  done
  return 1
}

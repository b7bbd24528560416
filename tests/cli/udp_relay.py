#!/usr/bin/env python3
"""A bad network between a joiner and a host, on the loopback address only.

udp_relay.py --target PORT --port-file FILE [--drop P] [--delay MIN MAX]
             [--corrupt P] [--truncate P] [--forge P] [--replay P]
             [--seconds S] [--seed N]

Listens on 127.0.0.1 at a port the kernel picks (written to FILE once ready).
The first sender becomes the joiner; its datagrams go to 127.0.0.1:PORT and
the answers come back. Each datagram, either way, is dropped with
probability P, else held a random MIN..MAX ms (so they overtake each other),
and with --corrupt has 1 to 3 bytes flipped, with --truncate is cut short.
--forge and --replay act as someone who sees the traffic: before an
unreliable ENet packet goes a copy with a byte of its data changed, or an
earlier packet of that way renumbered as the next, each with its checksum
made right, so that ENet takes it for the real one.
Ends by itself after S seconds (default 300), or on SIGTERM, printing its
counts to stderr.
"""
import argparse
import heapq
import random
import select
import signal
import socket
import sys
import time
import zlib


def unreliable_packet(data):
    """(offset of the sequence number, offset of the data) of a datagram that
    is one unreliable ENet packet, else None."""
    if len(data) < 2:
        return None
    checksum = 4 if data[0] & 0x80 else 2
    command = checksum + 4
    if len(data) < command + 8 or data[command] & 0x0F != 7:
        return None
    length = int.from_bytes(data[command + 6:command + 8], "big")
    if length < 1 or len(data) != command + 8 + length:
        return None
    return command + 4, command + 8


def fix_checksum(old, new):
    """ENet's CRC-32 is seeded with the connection's id, but linear: for a
    datagram changed in place it changes by crc(delta) ^ crc(zeros)."""
    checksum = 4 if old[0] & 0x80 else 2
    delta = bytes(a ^ b for a, b in zip(old, new))
    fix = zlib.crc32(delta) ^ zlib.crc32(bytes(len(delta)))
    stored = int.from_bytes(old[checksum:checksum + 4], "big") ^ fix
    new[checksum:checksum + 4] = stored.to_bytes(4, "big")
    return bytes(new)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=int, required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--drop", type=float, default=0.0)
    ap.add_argument("--delay", type=float, nargs=2, default=(0.0, 0.0))
    ap.add_argument("--corrupt", type=float, default=0.0)
    ap.add_argument("--truncate", type=float, default=0.0)
    ap.add_argument("--forge", type=float, default=0.0)
    ap.add_argument("--replay", type=float, default=0.0)
    ap.add_argument("--seconds", type=float, default=300.0)
    ap.add_argument("--seed", type=int, default=20)
    a = ap.parse_args()
    rng = random.Random(a.seed)

    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("127.0.0.1", 0))
    back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    back.bind(("127.0.0.1", 0))
    target = ("127.0.0.1", a.target)
    joiner = None
    seen = {"host": [], "joiner": []}  # unreliable packets, for replays
    counts = {"passed": 0, "dropped": 0, "corrupted": 0, "truncated": 0,
              "forged": 0, "replayed": 0,
              "to_host": 0, "to_joiner": 0, "bytes_to_host": 0, "bytes_to_joiner": 0}
    queue = []  # (due time, order, socket, address, bytes)
    order = 0

    def stop(*_):
        print("udp_relay: %s" % counts, file=sys.stderr)
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    with open(a.port_file + ".tmp", "w") as f:
        f.write("%d\n" % front.getsockname()[1])
    import os
    os.replace(a.port_file + ".tmp", a.port_file)

    end = time.monotonic() + a.seconds
    while time.monotonic() < end:
        now = time.monotonic()
        timeout = max(0.0, min(0.05, queue[0][0] - now)) if queue else 0.05
        ready, _, _ = select.select([front, back], [], [], timeout)
        for sock in ready:
            data, sender = sock.recvfrom(65536)
            if sock is front:
                if joiner is None:
                    joiner = sender
                if sender != joiner:
                    continue
                out, to = back, target
            else:
                if sender != target or joiner is None:
                    continue
                out, to = front, joiner
            if rng.random() < a.drop:
                counts["dropped"] += 1
                continue
            way = "host" if out is back else "joiner"
            fake = None
            where = unreliable_packet(data)
            if where and rng.random() < a.forge:
                changed = bytearray(data)
                changed[rng.randrange(where[1], len(data))] ^= rng.randint(1, 255)
                fake = fix_checksum(data, changed)
                counts["forged"] += 1
            elif where and seen[way] and rng.random() < a.replay:
                old = rng.choice(seen[way])
                renumbered = bytearray(old)
                o = unreliable_packet(old)[0]
                renumbered[o:o + 2] = data[where[0]:where[0] + 2]
                fake = fix_checksum(old, renumbered)
                counts["replayed"] += 1
            if where:
                seen[way] = (seen[way] + [data])[-200:]
            if fake:
                # Ahead of the real one: ENet takes it and drops the real one.
                order += 1
                heapq.heappush(queue, (time.monotonic(), order, out, to, fake))
            data = bytearray(data)
            if rng.random() < a.corrupt:
                for _ in range(rng.randint(1, 3)):
                    data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
                counts["corrupted"] += 1
            if len(data) > 1 and rng.random() < a.truncate:
                del data[rng.randrange(1, len(data)):]
                counts["truncated"] += 1
            delay = rng.uniform(a.delay[0], a.delay[1]) / 1000.0
            order += 1
            heapq.heappush(queue, (time.monotonic() + delay, order, out, to, bytes(data)))
        now = time.monotonic()
        while queue and queue[0][0] <= now:
            _, _, out, to, data = heapq.heappop(queue)
            out.sendto(data, to)
            counts["passed"] += 1
            way = "host" if out is back else "joiner"
            counts["to_" + way] += 1
            counts["bytes_to_" + way] += len(data)
    stop()


if __name__ == "__main__":
    main()

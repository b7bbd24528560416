// libFuzzer target: a host and a joiner session of a short bout, driven the
// way the transport drives them (arrivals, connections lost, the clock) by
// the bytes, one operation a byte:
//   0, 1    the next real packet of the joiner reaches the host, of the host
//           the joiner
//   2, 3    any datagram (a length byte 0..63, then its bytes) reaches the
//           host, the joiner
//   4, 5    a real packet seen earlier, with one byte changed when the next
//           byte is odd, reaches the host, the joiner
//   6       time passes (the next byte, in 2 ms steps); both sides run
//   7, 8    the transport says the joiner, the host, left
// Whatever comes, no session crashes, none runs past its end or further
// ahead than it may, and two sides that both finished show the same world:
// nothing but the real packets steers a wrestler.
#include "game/scenes.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "net/net_session.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace bb;

namespace {

constexpr int64_t Ticks = 12;

struct Side {
    std::unique_ptr<World> Shown = new_world();
    std::unique_ptr<NetSession> Session = std::make_unique<NetSession>();
    std::vector<std::vector<uint8_t>> Inbox; // real packets on their way here
};

struct Fixture {
    Side Host, Joiner;
    std::unique_ptr<WorldSnapshot> Start = std::make_unique<WorldSnapshot>();
    std::vector<std::vector<uint8_t>> Seen;
    Fixture() {
        start_named_scene(*Host.Shown, Input.State, "bout", true);
        save_world(*Host.Shown, *Start);
    }
};

void carry(Side& from, Side& to, Fixture& f) {
    NetSession& s = *from.Session;
    for (int i = 0; i < s.OutCount; i++) {
        std::vector<uint8_t> bytes(s.Out[i].Data, s.Out[i].Data + s.Out[i].Size);
        to.Inbox.push_back(bytes);
        if (f.Seen.size() < 64) f.Seen.push_back(bytes);
    }
    session_clear_out(s);
}

void run(Side& side, int64_t now) {
    NetSession& s = *side.Session;
    int due = session_ready_ticks(s);
    for (int i = 0; i < due; i++) {
        if (int64_t tick = session_wanted_local_tick(s))
            session_add_local(s, static_cast<uint8_t>((tick * 7 + s.Line.Local) & 0x3F));
        session_step(s, true);
    }
    session_step(s, false);
    session_flush(s, now);
}

void check(const Side& side) {
    const NetSession& s = *side.Session;
    const Timeline& t = s.Line;
    if (t.Current > Ticks || t.Final > t.Current || t.Current > t.RemoteKnown + RollbackLimit)
        __builtin_trap();
    if (s.OutCount > SessionOutCapacity) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    NetVersions versions;
    set_versions(versions, "fuzz", 1);
    int64_t now = 1000;
    for (Side* side : {&f->Host, &f->Joiner}) {
        restore_world(*side->Shown, *f->Start);
        side->Inbox.clear();
    }
    f->Seen.clear();
    session_init(*f->Host.Session, SessionHost, versions, *f->Host.Shown, 2, Ticks, now);
    session_init(*f->Joiner.Session, SessionJoiner, versions, *f->Joiner.Shown, 2, Ticks, now);
    session_connected(*f->Host.Session, now);
    session_connected(*f->Joiner.Session, now);
    Side* sides[2] = {&f->Host, &f->Joiner};
    size_t at = 0;
    while (at < size) {
        uint8_t op = data[at++];
        Side& to = *sides[op % 2];
        NetSession& s = *to.Session;
        switch (op) {
        case 0:
        case 1:
            if (!to.Inbox.empty()) {
                std::vector<uint8_t> p = to.Inbox.front();
                to.Inbox.erase(to.Inbox.begin());
                session_receive(s, p.data(), p.size(), now);
            }
            break;
        case 2:
        case 3: {
            size_t n = at < size ? data[at++] % 64 : 0;
            if (n > size - at) n = size - at;
            // An empty datagram comes with no bytes at all.
            session_receive(s, n ? data + at : nullptr, n, now);
            at += n;
            break;
        }
        case 4:
        case 5:
            if (!f->Seen.empty() && at < size) {
                uint8_t how = data[at++];
                std::vector<uint8_t> p = f->Seen[how / 2 % f->Seen.size()];
                if (how & 1) p[how % p.size()] ^= 0x5A;
                session_receive(s, p.data(), p.size(), now);
            }
            break;
        case 6:
            now += 2 * (at < size ? data[at++] : 1);
            run(f->Host, now);
            run(f->Joiner, now);
            break;
        case 7:
        case 8:
            session_disconnected(*sides[op == 7 ? 0 : 1]->Session, now);
            break;
        default:
            break;
        }
        carry(f->Host, f->Joiner, *f);
        carry(f->Joiner, f->Host, *f);
        check(f->Host);
        check(f->Joiner);
    }
    const NetSession& h = *f->Host.Session;
    const NetSession& j = *f->Joiner.Session;
    if (h.Finished && j.Finished && h.EndAt == j.EndAt &&
        world_hash(*f->Host.Shown) != world_hash(*f->Joiner.Shown))
        __builtin_trap();
    return 0;
}

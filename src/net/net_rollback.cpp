#include "net/net_rollback.h"

#include "game/game_flow.h"
#include "net/net_packet.h"

#include <algorithm>

namespace bb {

const uint8_t PlayerKeys[2][6] = {
    {ScanUp, ScanLeft, ScanRight, ScanDown, ScanBackspace, ScanEnter},
    {ScanW, ScanA, ScanD, ScanS, ScanLeftShift, ScanCtrl},
};

uint8_t input_bits_from_keys(const InputStateRecord& input) {
    uint8_t bits = 0;
    for (int k = 0; k < 6; k++)
        if (input.KeyDown[PlayerKeys[0][k]] || input.KeyDown[PlayerKeys[1][k]]) bits |= 1 << k;
    if (input.KeyDown[ScanSpace] || input.KeyPressed[ScanSpace]) bits |= InputSpace;
    return bits;
}

void apply_merged_bits(InputStateRecord& input, const uint8_t before[2], const uint8_t after[2]) {
    for (int p = 0; p < 2; p++)
        for (int k = 0; k < 6; k++) {
            bool was = before[p] >> k & 1, is = after[p] >> k & 1;
            if (is && !was) input_key_down(input, PlayerKeys[p][k]);
            if (was && !is) input_key_up(input, PlayerKeys[p][k]);
        }
    bool was = (before[0] | before[1]) & InputSpace, is = (after[0] | after[1]) & InputSpace;
    if (is && !was) input_key_down(input, ScanSpace);
    if (was && !is) input_key_up(input, ScanSpace);
}

namespace {

int slot_of(int64_t tick) {
    return static_cast<int>(tick % InputHistory);
}

RollbackSlot& ring_slot(Timeline& t, int64_t tick) {
    return t.Ring[tick % RollbackRing];
}

void save_tick(Timeline& t, int64_t tick) {
    RollbackSlot& s = ring_slot(t, tick);
    save_world(*t.Sim, s.World);
    s.Input = t.Input;
    s.Applied[0] = t.Applied[0];
    s.Applied[1] = t.Applied[1];
    s.Tick = tick;
}

bool load_tick(Timeline& t, int64_t tick) {
    RollbackSlot& s = t.Ring[tick % RollbackRing];
    if (s.Tick != tick) return false;
    restore_world(*t.Sim, s.World);
    t.Input = s.Input;
    t.Applied[0] = s.Applied[0];
    t.Applied[1] = s.Applied[1];
    return true;
}

// Runs tick with the best inputs known now. Every tick draws: texts and the
// result screen's Space act only on drawing ticks, and both sides and a
// replay must run them alike whatever either side shows.
void run_tick(Timeline& t, int64_t tick) {
    uint8_t merged[2];
    merged[t.Local] = t.Bits[t.Local][slot_of(tick)];
    merged[1 - t.Local] = timeline_remote_bits(t, tick);
    apply_merged_bits(t.Input, t.Applied, merged);
    t.Applied[0] = merged[0];
    t.Applied[1] = merged[1];
    game_tick(*t.Sim, t.Input, 1);
    t.Used[slot_of(tick)] = merged[1 - t.Local];
    t.StateAfter[slot_of(tick)] = t.Sim->Bout.GameState;
    // A rollback goes back to the end of the last tick whose opponent input
    // is known, or later: older ticks need no snapshot, but for the worlds a
    // session hashes or may end on.
    if (tick >= t.RemoteKnown || tick % HashInterval == 0 || tick == t.EndTick ||
        t.Sim->Bout.GameState == Menu)
        save_tick(t, tick);
}

void update_final(Timeline& t) {
    if (t.RollbackFrom == 0) t.Final = std::max(t.Final, std::min(t.Current, t.RemoteKnown));
}

} // namespace

void timeline_start(Timeline& t, World& world, int local_player, int input_delay,
                    int64_t end_tick) {
    t.Sim = &world;
    input_reset(t.Input);
    t.Applied[0] = t.Applied[1] = 0;
    t.Local = local_player;
    t.Current = t.Reached = t.RemoteKnown = t.Final = 0;
    t.LocalKnown = 0;
    t.EndTick = end_tick;
    t.RollbackFrom = 0;
    std::fill(&t.Bits[0][0], &t.Bits[0][0] + 2 * InputHistory, 0);
    std::fill(t.Have, t.Have + InputHistory, 0);
    std::fill(t.Used, t.Used + InputHistory, 0);
    std::fill(t.StateAfter, t.StateAfter + InputHistory, 0);
    t.Rollbacks = t.LongestRollback = t.TicksRerun = t.Stalls = 0;
    for (int i = 0; i < input_delay; i++) timeline_add_local(t, 0);
    // NOTE: the ring is made here, not per tick: room for twice the bout's
    // world now. A world that outgrows it (a pile of debris) grows the slots
    // once, and they keep that room.
    save_tick(t, 0);
    size_t room = ring_slot(t, 0).World.Bytes.size() * 2;
    for (RollbackSlot& s : t.Ring) {
        s.World.Bytes.reserve(room);
        if (&s != &ring_slot(t, 0)) s.Tick = -1;
    }
}

void timeline_add_local(Timeline& t, uint8_t bits) {
    t.LocalKnown++;
    t.Bits[t.Local][slot_of(t.LocalKnown)] = bits & InputAllBits;
}

bool timeline_add_remote(Timeline& t, int64_t tick, uint8_t bits) {
    if (tick <= t.RemoteKnown) return true;
    if (tick > t.RemoteKnown + InputHistory / 2) return false;
    int remote = 1 - t.Local;
    t.Bits[remote][slot_of(tick)] = bits & InputAllBits;
    t.Have[slot_of(tick)] = 1;
    while (t.Have[slot_of(t.RemoteKnown + 1)]) {
        int64_t k = ++t.RemoteKnown;
        t.Have[slot_of(k)] = 0;
        if (k <= t.Current && t.Used[slot_of(k)] != t.Bits[remote][slot_of(k)] &&
            (t.RollbackFrom == 0 || k < t.RollbackFrom))
            t.RollbackFrom = k;
    }
    update_final(t);
    return true;
}

uint8_t timeline_remote_bits(const Timeline& t, int64_t tick) {
    int remote = 1 - t.Local;
    if (tick <= t.RemoteKnown || t.Have[slot_of(tick)]) return t.Bits[remote][slot_of(tick)];
    return t.RemoteKnown > 0 ? t.Bits[remote][slot_of(t.RemoteKnown)] : 0;
}

uint8_t timeline_bits(const Timeline& t, int player, int64_t tick) {
    return player == t.Local ? t.Bits[player][slot_of(tick)] : timeline_remote_bits(t, tick);
}

TimelineStep timeline_advance(Timeline& t, bool step) {
    TimelineStep result = {false, false, false};
    if (t.RollbackFrom != 0) {
        // The ring holds every tick from the oldest not final on: a wrong
        // guess is never older than that.
        int64_t from = t.RollbackFrom;
        if (load_tick(t, from - 1)) {
            for (int64_t k = from; k <= t.Current; k++) run_tick(t, k);
            int64_t rerun = t.Current - from + 1;
            t.Rollbacks++;
            t.TicksRerun += rerun;
            t.LongestRollback = std::max(t.LongestRollback, rerun);
            result.Ran = rerun > 0;
        }
        t.RollbackFrom = 0;
    }
    if (step && t.Current < t.EndTick) {
        int64_t next = t.Current + 1;
        if (next <= t.LocalKnown && next - t.RemoteKnown <= RollbackLimit) {
            run_tick(t, next);
            t.Current = next;
            result.Ran = true;
            if (next > t.Reached) {
                t.Reached = next;
                result.NewTick = true;
            }
        } else {
            t.Stalls++;
            result.Stalled = true;
        }
    }
    update_final(t);
    return result;
}

bool timeline_world_at(const Timeline& t, int64_t tick, World& world) {
    const RollbackSlot& s = t.Ring[tick % RollbackRing];
    if (tick < 0 || s.Tick != tick) return false;
    restore_world(world, s.World);
    return true;
}

bool timeline_rewind_to(Timeline& t, int64_t tick) {
    if (tick < 0 || tick > t.Current || !load_tick(t, tick)) return false;
    t.Current = tick;
    t.Final = std::min(t.Final, tick);
    t.RollbackFrom = 0;
    return true;
}

} // namespace bb

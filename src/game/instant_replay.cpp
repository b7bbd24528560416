#include "game/instant_replay.h"

#include "game/game_flow.h"
#include "game/input_state.h"
#include "game/world.h"

#include <vector>

namespace bb {

namespace {

// Room a snapshot gets at the start: a bout takes about 300 KB, a few times
// that with much debris, so saving allocates nothing later (a bigger world
// grows the room once).
constexpr size_t SnapshotRoom = size_t(1) << 20;

struct InstantReplayState {
    bool Ready;          // instant_replay_init ran
    int32_t SeenStarted; // the world's bout counters after the last live tick
    int32_t SeenDecided;
    WorldSnapshot BoutStart;    // the world after the tick its bout started
    InputStateRecord BoutInput; // the input record then
    int64_t BoutStartTick;      // the run's tick the snapshot follows, -1 for none
    int64_t DecisionTick;       // the run's tick the bout was decided at, -1 while undecided
    std::vector<ReplayEvent> BoutEvents; // of ticks after BoutStartTick, to the decision
    bool BoutEventsFull;                 // one did not fit: the bout cannot be replayed

    bool Playing;
    WorldSnapshot ReturnPoint; // the live world when the replay began
    InputStateRecord Input;    // the replayed bout's own input
    int64_t Step;              // replayed ticks run
    size_t NextEvent;
};

InstantReplayState InstantReplay = {};

bool bout_replayable(const World& world) {
    const InstantReplayState& r = InstantReplay;
    return r.Ready && world.Bout.GameState == BoutDecided && r.BoutStartTick >= 0 &&
           r.DecisionTick > r.BoutStartTick && !r.BoutEventsFull;
}

int64_t replay_length() {
    return InstantReplay.DecisionTick - InstantReplay.BoutStartTick + InstantReplayTail;
}

void rewind(World& world) {
    InstantReplayState& r = InstantReplay;
    restore_world(world, r.BoutStart);
    world.FramePending = 0;
    r.Input = r.BoutInput;
    r.Step = 0;
    r.NextEvent = 0;
}

void step(World& world, uint8_t draw) {
    InstantReplayState& r = InstantReplay;
    r.Step++;
    int64_t tick = r.BoutStartTick + r.Step;
    for (; r.NextEvent < r.BoutEvents.size() && r.BoutEvents[r.NextEvent].Tick <= tick;
         r.NextEvent++)
        input_apply_event(r.Input, r.BoutEvents[r.NextEvent]);
    // The replayed bout never leaves itself for the next bout or the menu.
    r.Input.KeyPressed[ScanSpace] = 0;
    r.Input.EscapeRequested = 0;
    world.View.State.OrbitAngle += InstantReplayOrbit;
    game_tick(world, r.Input, draw);
    if (draw) draw_text(world, ReplayTextX, ReplayTextY, "Replay", ReplayTextColour);
}

void finish(World& world) {
    restore_world(world, InstantReplay.ReturnPoint);
    InstantReplay.Playing = false;
}

} // namespace

void instant_replay_init(const World& world) {
    InstantReplayState& r = InstantReplay;
    r.Ready = true;
    r.SeenStarted = world.BoutsStarted;
    r.SeenDecided = world.BoutsDecided;
    r.BoutStartTick = r.DecisionTick = -1;
    r.BoutEvents.clear();
    r.BoutEvents.reserve(MaxBoutEvents);
    r.BoutEventsFull = false;
    r.BoutStart.Bytes.reserve(SnapshotRoom);
    r.ReturnPoint.Bytes.reserve(SnapshotRoom);
    r.Playing = false;
}

void instant_replay_release() {
    InstantReplayState& r = InstantReplay;
    r.Ready = false;
    r.Playing = false;
    r.BoutStartTick = r.DecisionTick = -1;
    std::vector<ReplayEvent>().swap(r.BoutEvents);
    std::vector<unsigned char>().swap(r.BoutStart.Bytes);
    std::vector<unsigned char>().swap(r.ReturnPoint.Bytes);
}

void instant_replay_log_event(const ReplayEvent& event) {
    InstantReplayState& r = InstantReplay;
    if (!r.Ready || r.BoutStartTick < 0 || r.DecisionTick >= 0) return;
    if (r.BoutEvents.size() >= static_cast<size_t>(MaxBoutEvents))
        r.BoutEventsFull = true;
    else
        r.BoutEvents.push_back(event);
}

bool instant_replay_tick(World& world, InputStateRecord& input, uint8_t draw) {
    InstantReplayState& r = InstantReplay;
    bool again = input.KeyPressed[ScanR] != 0;
    input.KeyPressed[ScanR] = 0;
    if (r.Playing) {
        bool leave = input.EscapeRequested || input.KeyPressed[ScanSpace];
        input.EscapeRequested = 0;
        input.KeyPressed[ScanSpace] = 0;
        if (leave || (!again && r.Step >= replay_length())) {
            finish(world);
            return false;
        }
        if (again) rewind(world);
        step(world, draw);
        return true;
    }
    if (!again || !bout_replayable(world)) return false;
    // Keys latched before the replay began are not meant to end it.
    input.EscapeRequested = 0;
    input.KeyPressed[ScanSpace] = 0;
    save_world(world, r.ReturnPoint);
    r.Playing = true;
    rewind(world);
    step(world, draw);
    return true;
}

void instant_replay_after_live_tick(const World& world, const InputStateRecord& input,
                                    int64_t tick) {
    InstantReplayState& r = InstantReplay;
    if (!r.Ready) return;
    if (world.BoutsStarted != r.SeenStarted) {
        r.SeenStarted = world.BoutsStarted;
        save_world(world, r.BoutStart);
        r.BoutInput = input;
        r.BoutStartTick = tick;
        r.DecisionTick = -1;
        r.BoutEvents.clear();
        r.BoutEventsFull = false;
    }
    if (world.BoutsDecided != r.SeenDecided) {
        r.SeenDecided = world.BoutsDecided;
        if (r.BoutStartTick >= 0 && r.DecisionTick < 0) r.DecisionTick = tick;
    }
}

bool instant_replay_playing() {
    return InstantReplay.Playing;
}

void instant_replay_stop(World& world) {
    if (InstantReplay.Playing) finish(world);
}

} // namespace bb

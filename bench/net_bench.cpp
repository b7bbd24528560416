// Rollback in a network session: the world set back to a snapshot and the
// ticks since run again with corrected inputs, each saved again, as a side
// does when the opponent's real input differs from the guess.
#include "game/game_flow.h"
#include "game/scenes.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "net/net_packet.h"
#include "net/net_rollback.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace bb;

namespace {

// A two-player bout in full swing: both crouched to start, walked in and
// pushing each other.
void bout_in_contact(World& world) {
    start_named_scene(world, Input.State, "bout", true);
    InputStateRecord input;
    input_reset(input);
    uint8_t before[2] = {0, 0};
    for (int t = 1; t <= 700; t++) {
        uint8_t bits = t < 250 ? InputStart : t % 60 < 15 ? InputWalk | InputPushBoth : InputWalk;
        uint8_t after[2] = {bits, bits};
        apply_merged_bits(input, before, after);
        before[0] = after[0];
        before[1] = after[1];
        game_tick(world, input, 1);
    }
}

} // namespace

// Restore plus state.range(0) ticks run again (each snapshotted, as every
// tick of a session is).
static void BM_rollback_bout(benchmark::State& state) {
    const int ticks = static_cast<int>(state.range(0));
    std::unique_ptr<World> world = new_world();
    bout_in_contact(*world);
    auto line = std::make_unique<Timeline>();
    timeline_start(*line, *world, 0, 0, MaxSessionTick);
    for (int t = 1; t <= ticks; t++) {
        timeline_add_local(*line, InputWalk | (t % 4 == 0 ? InputPushOne : 0));
        timeline_add_remote(*line, t, InputWalk);
        timeline_advance(*line, true);
    }
    for (auto _ : state) {
        // The opponent's input of the first tick proved other than used.
        line->RollbackFrom = 1;
        timeline_advance(*line, false);
    }
    state.counters["bodies"] = world->Physics.BodyCount;
    state.counters["contacts"] = world->Physics.ContactCount;
}
BENCHMARK(BM_rollback_bout)->Arg(8)->Unit(benchmark::kMillisecond);

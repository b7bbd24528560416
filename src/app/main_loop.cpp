#include "app/main_loop.h"

#include "audio/music_control.h"
#include "audio/sound_effects.h"
#include "game/game_flow.h"
#include "game/instant_replay.h"
#include "game/world.h"
#include "input/gamepad.h"
#include "input/input.h"
#include "output/debug_log.h"
#include "output/run_report.h"
#include "output/tick_events.h"
#include "render/lights.h"
#include "replay/input_script.h"
#include "replay/recording.h"

#include <chrono>

namespace bb {

int64_t LastTick = 0;
int64_t TicksRun = 0;
int64_t TickLimit = -1;
int64_t TicksDropped = 0;
bool EveryTickDrawn = false;

LoopPass plan_loop_pass(int64_t now) {
    LoopPass pass = {0, {0, 0, 0, 0}, false};
    if (now <= LastTick) {
        pass.Yield = true;
        return pass;
    }
    bool started = LastTick != 0;
    LastTick++;
    if (InputState.KeyDown[Scan9])
        for (int i = 0; i < 3; i++) pass.Draw[pass.TickRuns++] = 0;
    if (now - LastTick > 20) {
        if (started) TicksDropped += now - LastTick;
        LastTick = now;
    }
    pass.Draw[pass.TickRuns++] = LastTick == now ? 1 : 0;
    if (InputState.KeyDown[Scan8]) LastTick += 3;
    return pass;
}

bool loop_should_end(const World& world) {
    return world.QuitRequested || DetachedEscape || (TickLimit >= 0 && TicksRun >= TickLimit);
}

void run_tick(World& world, uint8_t draw) {
    int64_t tick = TicksRun + 1;
    if (apply_input_events(tick))
        draw = 0;
    else if (EveryTickDrawn)
        draw = 1;
    // Everything that reached the input since the last tick takes effect now.
    for (ReplayEvent& e : DeliveredInputEvents) {
        e.Tick = tick;
        record_event(e);
        instant_replay_log_event(e);
    }
    DeliveredInputEvents.clear();

    auto start = std::chrono::steady_clock::now();
    bool replayed = instant_replay_tick(world, InputState, draw);
    if (!replayed) game_tick(world, InputState, draw);
    TickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    TicksRun++;
    if (replayed) {
        // The replayed bout's sounds, not its music cues: the music goes on.
        world.Bout.MusicCue = -1;
        deliver_tick_events(world);
        flush_recording();
        return;
    }
    deliver_tick_events(world);
    instant_replay_after_live_tick(world, InputState, TicksRun);
    // Where a drawing tick would have acted otherwise, a replay must know.
    if (!draw && draw_changes_tick(world, InputState))
        record_event(ReplayEvent{TicksRun, ReplayUndrawn, 0, 0, 0, 0, 0.0f, 0.0f});
    flush_recording();
    trace_tick(world, TicksRun);
}

bool run_loop_pass(World& world, const LoopPass& pass, int64_t draw_from) {
    bool frame = false;
    for (int i = 0; i < pass.TickRuns && !loop_should_end(world); i++) {
        bool forced = draw_from >= 0 && TicksRun + 1 >= draw_from;
        frame |= pass.Draw[i] || forced;
        run_tick(world, pass.Draw[i] || forced ? 1 : 0);
    }
    return frame;
}

} // namespace bb

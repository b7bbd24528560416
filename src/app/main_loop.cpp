#include "app/main_loop.h"

#include "audio/music_control.h"
#include "audio/sound_effects.h"
#include "game/game_flow.h"
#include "game/instant_replay.h"
#include "game/world.h"
#include "input/gamepad.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "output/debug_log.h"
#include "output/run_output.h"
#include "output/run_report.h"
#include "output/tick_events.h"
#include "render/shell_texts.h"
#include "replay/input_script.h"
#include "replay/recording.h"

#include <chrono>

namespace bb {

MainLoopState Loop;

LoopPass plan_loop_pass(int64_t now) {
    LoopPass pass = {0, {0, 0, 0, 0}, false};
    if (now <= Loop.LastTick) {
        pass.Yield = true;
        return pass;
    }
    bool started = Loop.LastTick != 0;
    Loop.LastTick++;
    if (Input.State.KeyDown[Scan9])
        for (int i = 0; i < 3; i++) pass.Draw[pass.TickRuns++] = 0;
    if (now - Loop.LastTick > 20) {
        if (started) Loop.TicksDropped += now - Loop.LastTick;
        Loop.LastTick = now;
    }
    pass.Draw[pass.TickRuns++] = Loop.LastTick == now ? 1 : 0;
    if (Input.State.KeyDown[Scan8]) Loop.LastTick += 3;
    return pass;
}

bool loop_should_end(const World& world) {
    return world.QuitRequested || Input.DetachedEscape || (Loop.TickLimit >= 0 && Loop.TicksRun >= Loop.TickLimit);
}

// P read at every tick, so a press elsewhere is not kept for later. True when
// the tick is a paused one: the world does not step.
static bool pause_tick(World& world, uint8_t draw) {
    bool pressed = Input.State.KeyPressed[ScanP];
    Input.State.KeyPressed[ScanP] = 0;
    if (!Loop.Paused) {
        if (!pressed || instant_replay_playing() || !game_pausable(world)) return false;
        Loop.Paused = true;
        stop_sound_effects();
    } else if (pressed || Input.State.EscapeRequested) {
        // Escape goes on and acts as always: back to the menu.
        Loop.Paused = false;
        return false;
    }
    Loop.TicksRun++;
    Loop.TicksPaused++;
    if (draw) world.FramePending = 1;
    return true;
}

void run_tick(World& world, uint8_t draw) {
    int64_t tick = Loop.TicksRun + 1;
    if (apply_input_events(tick))
        draw = 0;
    else if (Loop.EveryTickDrawn)
        draw = 1;
    // Everything that reached the input since the last tick takes effect now.
    for (ReplayEvent& e : Input.DeliveredEvents) {
        e.Tick = tick;
        record_event(e);
        // The instant replay counts the ticks the world ran: what came
        // during a pause takes effect at the tick that goes on.
        ReplayEvent live = e;
        live.Tick = tick - Loop.TicksPaused;
        instant_replay_log_event(live);
    }
    Input.DeliveredEvents.clear();

    read_controls_key(Input.State);
    if (pause_tick(world, draw)) {
        flush_recording();
        return;
    }
    auto start = std::chrono::steady_clock::now();
    bool replayed = instant_replay_tick(world, Input.State, draw);
    if (!replayed) game_tick(world, Input.State, draw);
    RunOutput.TickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Loop.TicksRun++;
    if (replayed) {
        // The replayed bout's sounds, not its music cues: the music goes on.
        world.Bout.MusicCue = -1;
        deliver_tick_events(world);
        flush_recording();
        return;
    }
    deliver_tick_events(world);
    instant_replay_after_live_tick(world, Input.State, Loop.TicksRun - Loop.TicksPaused);
    // Where a drawing tick would have acted otherwise, a replay must know.
    if (!draw && draw_changes_tick(world, Input.State))
        record_event(ReplayEvent{Loop.TicksRun, ReplayUndrawn, 0, 0, 0, 0, 0.0f, 0.0f});
    flush_recording();
    trace_tick(world, Loop.TicksRun);
}

bool run_loop_pass(World& world, const LoopPass& pass, int64_t draw_from) {
    bool frame = false;
    for (int i = 0; i < pass.TickRuns && !loop_should_end(world); i++) {
        bool forced = draw_from >= 0 && Loop.TicksRun + 1 >= draw_from;
        frame |= pass.Draw[i] || forced;
        run_tick(world, pass.Draw[i] || forced ? 1 : 0);
    }
    return frame;
}

} // namespace bb

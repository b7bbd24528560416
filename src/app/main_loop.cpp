#include "app/main_loop.h"

#include "app/debug_log.h"
#include "app/gamepad.h"
#include "app/input.h"
#include "app/input_script.h"
#include "app/run_report.h"
#include "audio/music_control.h"
#include "audio/sound_effects.h"
#include "game/game_flow.h"
#include "game/world.h"

#include <chrono>

namespace bb {

int64_t LastTick = 0;
int64_t TicksRun = 0;
int64_t TickLimit = -1;
int64_t TicksDropped = 0;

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
    return world.QuitRequested || (TickLimit >= 0 && TicksRun >= TickLimit);
}

void deliver_tick_events(World& world) {
    PhysicsWorld& physics = world.Physics;
    for (int i = 0; i < physics.SoundCount; i++) {
        const SoundEvent& e = physics.Sounds[i];
        play_sound_effect(e.Effect, e.Frequency, e.Volume, e.VoiceId);
    }
    for (int i = 0; i < physics.EmptyPieces; i++) debug_log("halott", 0);
    if (world.Bout.MusicCue >= 0) music_restart(world.Bout.MusicCue);
    show_cursor(world.CursorShown);
    set_pad_context({static_cast<uint8_t>(world.Bout.GameState == BoutDecided ? 1 : 0),
                     static_cast<uint8_t>(world.TwoPlayers ? 1 : 0)});
    physics.SoundCount = 0;
    physics.EmptyPieces = 0;
    world.Bout.MusicCue = -1;
}

void run_tick(World& world, uint8_t draw) {
    apply_input_events(TicksRun + 1);
    auto start = std::chrono::steady_clock::now();
    game_tick(world, InputState, draw);
    TickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    TicksRun++;
    deliver_tick_events(world);
    trace_tick(world);
}

void run_loop_pass(World& world, const LoopPass& pass, int64_t draw_from) {
    for (int i = 0; i < pass.TickRuns && !loop_should_end(world); i++) {
        bool forced = draw_from >= 0 && TicksRun + 1 >= draw_from;
        run_tick(world, pass.Draw[i] || forced ? 1 : 0);
    }
}

} // namespace bb

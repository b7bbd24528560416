/*
 * Passes one tick's requests from the world to sound, music, logging, the renderer and input, then
 * clears them so none is delivered twice. A negative music or shadow cue, or a light count cue of
 * zero or less, leaves that setting alone, while the cursor and the pad context are set on every
 * call.
 */
#include "output/tick_events.h"

#include "audio/music_control.h"
#include "audio/sound_effects.h"
#include "game/world.h"
#include "input/gamepad.h"
#include "input/input.h"
#include "output/debug_log.h"
#include "render/renderer.h"

namespace bb {

void deliver_tick_events(World& world) {
    PhysicsWorld& physics = world.Physics;
    for (int i = 0; i < physics.SoundCount; i++) {
        const SoundEvent& e = physics.Sounds[i];
        play_sound_effect(e.Effect, e.Frequency, e.Volume, e.VoiceId);
    }
    for (int i = 0; i < physics.EmptyPieces; i++) debug_log("halott", 0);
    if (world.Bout.MusicCue >= 0) music_restart(world.Bout.MusicCue);
    if (world.ShadowsCue >= 0) Renderer.ShadowsOn = world.ShadowsCue;
    if (world.LightCountCue > 0) Renderer.LightCount = world.LightCountCue;
    show_cursor(world.CursorShown);
    set_pad_context({static_cast<uint8_t>(world.Bout.GameState == BoutDecided ? 1 : 0),
                     static_cast<uint8_t>(world.TwoPlayers ? 1 : 0)});
    // This stays last, so the events read above are cleared only after they are delivered.
    clear_tick_events(world);
}

} // namespace bb

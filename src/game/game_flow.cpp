/*
 * Runs one game tick and its parts. game_tick reads both players' keys, advances TickCount, moves
 * the camera and steps the world. It then hands control to the menu, the hidden part or the result
 * screen, and queues texts only on drawing ticks. step_world fixes the simulation's order: events
 * and texts cleared, fade set, hard opponents planned, joint drives listed, physics stepped,
 * controllers run. play_demo_bout runs a whole attract-mode bout with undrawn ticks.
 */
#include "game/game_flow.h"

#include "game/arena.h"
#include "game/camera.h"
#include "game/hidden_part.h"
#include "game/input_state.h"
#include "game/menu.h"
#include "game/planner.h"
#include "game/scene_fade.h"
#include "game/scoring.h"
#include "game/world.h"
#include "physics/physics_step.h"
#include "wrestler/control.h"

namespace bb {

// The next bout of the attract mode; a finished game starts a new one.
static void continue_demo(World& world) {
    // A game already won starts over at 0 to 0 before the next numbered demo bout.
    if (game_over(world.Bout)) world.Bout.Score[0] = world.Bout.Score[1] = 0;
    start_demo_bout(world, world.DemoBoutNumber + 1);
}

static void step_world(World& world, bool plan) {
    clear_tick_events(world);
    clear_text_queue(world.Texts);
    world.SceneColour = scene_fade(8 * world.Bout.TickCount);
    if (plan) plan_hard_opponents(world);
    list_joint_drives(world.Physics, world.Bout);
    world.Physics.Tick = world.Bout.TickCount;
    physics_step(world.Physics);
    run_all_controllers(world.Physics, world.Bout);
}

void world_step(World& world) {
    step_world(world, true);
}

void world_step_unplanned(World& world) {
    step_world(world, false);
}

DemoBoutResult play_demo_bout(World& world, int32_t number, int32_t max_ticks, int32_t left,
                              int32_t right) {
    reset_world(world);
    world.DemoLevels[0] = left;
    world.DemoLevels[1] = right;
    start_demo_bout(world, number);
    InputStateRecord input = {};
    input.ClickX = input.ClickY = -1;
    int32_t ticks = 0;
    // Undrawn ticks never leave the result screen, so the loop stops on the first decided tick and
    // reads its winner.
    while (ticks < max_ticks && world.Bout.GameState != BoutDecided) {
        // Undrawn ticks: the texts of a frame are not wanted.
        game_tick(world, input, 0);
        ticks++;
    }
    bool decided = world.Bout.GameState == BoutDecided;
    return DemoBoutResult{decided ? world.Bout.LastWinner : -1, ticks};
}

bool draw_changes_tick(const World& world, const InputStateRecord& input) {
    // An undrawn tick ends just where a drawn one would go on: on the result
    // screen, and clearing the space bar.
    return world.Bout.GameState == BoutDecided || input.KeyPressed[ScanSpace];
}

bool game_pausable(const World& world) {
    int32_t state = world.Bout.GameState;
    return !world.DemoMode && (state == BoutWaiting || state == BoutRunning ||
                               state == BoutDecided || state == HiddenPart);
}

void game_tick(World& world, InputStateRecord& input, uint8_t draw) {
    BoutState& bout = world.Bout;
    // Both sides' commands come from one key state, read before the step so controllers act on
    // this tick's keys.
    bout.KeyCommands[0] = read_keys(input.KeyDown, 0);
    bout.KeyCommands[1] = read_keys(input.KeyDown, 1);
    bout.TickCount++;
    update_camera(world, input);
    int32_t before = bout.GameState;
    world_step(world);
    // Comparing with the state before the step counts each entry into BoutRunning and BoutDecided
    // once; the instant replay watches these counters.
    if (bout.GameState != before && bout.GameState == BoutRunning) world.BoutsStarted++;
    if (bout.GameState != before && bout.GameState == BoutDecided) world.BoutsDecided++;

    if (bout.GameState == Menu) {
        menu_tick(world, input, draw);
    } else {
        if (bout.GameState == HiddenPart) hidden_part_tick(world, input);
        // Escape takes a bout or the hidden part to the menu with music cue 3; a menu built by
        // hidden_part_tick this tick is skipped here.
        if (bout.GameState != Menu && input.EscapeRequested) {
            input.EscapeRequested = 0;
            bout.MusicCue = 3;
            build_menu(world, input);
        }
    }
    if (!draw) return;

    bool decided = bout.GameState == BoutDecided;
    if (decided) {
        queue_result_texts(world);
        // Two wrestlers count ResultTicks twice a tick: 600 is 300 ticks.
        if (world.DemoMode && bout.ResultTicks >= 600)
            continue_demo(world);
        else if (input.KeyPressed[ScanSpace]) {
            // A finished game goes back to the menu; otherwise Space builds the next bout.
            if (game_over(bout))
                build_menu(world, input);
            else
                start_bout(world);
        }
    }
    // Space is cleared on every drawing tick, so a press latched off the result screen does not
    // act later.
    input.KeyPressed[ScanSpace] = 0;
    // The waiting hints show only before a game's first point.
    if (bout.GameState == BoutWaiting && bout.Score[0] == 0 && bout.Score[1] == 0)
        queue_waiting_texts(world);
    if (bout.GameState == BoutWaiting || decided) queue_score_text(world);
    if (bout.GameState == BoutWaiting || bout.GameState == BoutRunning || decided)
        queue_level_text(world);
    world.FramePending = 1;
}

} // namespace bb

// The game flow: its state and one simulation tick of the whole game.
#pragma once

#include "wrestler/wrestler.h"

#include <cstdint>

namespace bb {

struct World;
struct InputStateRecord;

// One tick of the game; draw is 1 when the tick ends with a frame. The tick
// consumes the input it acts on (Space, Escape, a click).
void game_tick(World& world, InputStateRecord& input, uint8_t draw);
// A game a player may pause: a bout or the hidden part played here, not the
// menu or the computer's demo.
bool game_pausable(const World& world);
// Judged after a tick run without drawing: true when it would have acted
// otherwise drawn (the result screen and a latched space bar act only on
// drawing ticks). Elsewhere a drawing tick only adds its texts and frame.
bool draw_changes_tick(const World& world, const InputStateRecord& input);
// One bout of the attract mode played to its decision in a world of its own
// making: the world is reset, the bout seeded from its number, and nothing
// but the number and the two sides' computer levels decide the result.
struct DemoBoutResult {
    int32_t Winner; // 0 or 1; -1 when max_ticks passed undecided
    int32_t Ticks;  // ticks run, from the bout's building to its decision
};
DemoBoutResult play_demo_bout(World& world, int32_t number, int32_t max_ticks,
                              int32_t left = LevelClassic, int32_t right = LevelClassic);

// The simulation of one tick after the camera: the last tick's events and
// texts emptied, scene fade set, the physics step, then the wrestler
// controllers.
void world_step(World& world);
// The same without the hard level's planning: the step of a foreseen world,
// whose hard wrestlers play the LevelCommand they are given.
void world_step_unplanned(World& world);

} // namespace bb

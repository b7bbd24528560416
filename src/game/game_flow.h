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
// The simulation of one tick after the camera: texts emptied, scene fade set,
// the physics step, then the wrestler controllers.
void world_step(World& world);

} // namespace bb

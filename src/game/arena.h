// The arena every scene stands in, and the scenes of bouts and the hidden part.
#pragma once

#include "math/vector_math.h"

#include <cstdint>

namespace bb {

// Radius of the ring's circle of bales; the collision stamps overlaps centred
// more than RingRadius + 1 from the ring's top centre (0, 5, 0) as outside.
constexpr float RingRadius = 27.0f;

struct World;

// Empties the world and builds the ground, the ring with sloped front and back,
// 24 breakable wall blocks and 31 bales: 57 static bodies.
void build_arena(World& world, int texture);
// A new bout: arena, score cubes and two wrestlers, GameState BoutWaiting.
void start_bout(World& world);
// Bout number of the attract mode: the computer on both sides, seeded from the
// number, which also decides where the figures stand.
void start_demo_bout(World& world, int32_t number);
// The computer level of one wrestler of the scene just built (ComputerLevel;
// anything else is classic), its planner idle.
void set_computer_level(World& world, int wrestler, int32_t level);
// The hidden part: arena, score cubes and one computer wrestler, GameState HiddenPart.
void start_hidden_part(World& world);

} // namespace bb

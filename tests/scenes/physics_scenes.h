// Physics scenes shared by the tests and the benchmarks, each built in the
// world it is given.
#pragma once

#include <cstdint>

namespace bb {

struct World;

// An empty world, random stream re-seeded.
void reset_physics_scene(World& world);
// The game's arena: 57 static boxes (ground, ring, 24 breakable wall blocks,
// 31 bales), on an emptied world.
void add_arena_boxes(World& world);
// Two jointed columns of 15 boxes (14 joints each) standing on the ring.
void add_two_jointed_figures(World& world);
// Arena plus the two figures, links rebuilt: the shape of a bout.
void build_bout_like_scene(World& world);
// A ground slab and 60 loose cubes dropped in a pile.
void build_cube_pile(World& world);
// Boxes falling onto each other and cubes thrown at breakable wall blocks.
void build_falling_and_breaking_scene(World& world);
// Runs world steps, advancing TickCount.
void step_scene(World& world, int ticks);
// A hash over every body's position, orientation and velocities.
uint64_t hash_bodies(const World& world);

} // namespace bb

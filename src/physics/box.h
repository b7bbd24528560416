// Made boxes: the scenes' blocks, the wrestlers' parts and the thrown cubes.
#pragma once

#include "physics/body.h"

namespace bb {

// The corners of a made box's six faces, each face closed by -1; vertex i is
// at (i & 1 ? -a : a, i & 2 ? b : -b, i & 4 ? -c : c).
inline constexpr int BoxFaceIndices[30] = {2, 3, 7, 6, -1, 3, 1, 5, 7, -1, 0, 1, 3, 2, -1,
                                           0, 2, 6, 4, -1, 1, 0, 4, 5, -1, 6, 7, 5, 4, -1};

// Appends a box of half extents (a, b, c) at (px, py, pz); b must be negative
// for inward planes. Returns null when all slots are in use or the geometry
// pool is full.
Body* make_box(PhysicsWorld& world, float a, float b, float c, float px, float py, float pz,
               int texture_index, float texture_scale);

// A cube of three times the density at from, moving so that gravity brings it
// to to after flight ticks, with the thrown cube's knock. Null in a full world.
Body* throw_cube(PhysicsWorld& world, Vec3 from, Vec3 to, float flight, int texture);

} // namespace bb

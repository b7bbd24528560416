// Breaking a body into up to five convex pieces: the Voronoi cells of five
// random seeds scattered around the point of impact.
#pragma once

#include "physics/body.h"

#include <cstdint>

namespace bb {

struct PhysicsWorld;

// Seed candidates drawn for one break before it gives up looking: a thin
// sliver of a body may hardly meet the scatter cube.
constexpr int MaxSeedDraws = 1000;

// Breaks body x at world point m (inside x), with the break sound. Pieces
// that would not fit in the world are not made; x is removed all the same.
// The first broken body with an ItemId leaves it in the world's BrokenItemId.
void break_body(PhysicsWorld& world, Body& x, Vec3 m);
// The pieces of x for seeds in x's local coordinates (break_body draws them):
// the cell of each seed; an empty one is counted in EmptyPieces. Removes x.
void split_body(PhysicsWorld& world, Body& x, const Vec3* seeds, int seed_count);

} // namespace bb

// Cutting a convex polyhedron by one plane: the only way the physics
// intersects shapes (overlaps of pairs, pieces of broken bodies).
#pragma once

#include "physics/body.h"

namespace bb {

constexpr int MaxCrossings = 256;

// Bit i set when vertex v[i] (i < count, count 1 to 4) lies strictly on the
// kept side of the plane, n . x > d, with vec3_dot's arithmetic: the test a
// clip makes, four vertices at a time.
int inside_of_four(const BodyVertex* v, int count, Vec3 n, float d);

// Writes into destination the part of source with n . x > d (strictly; a vertex
// on the plane is cut away), in source's local coordinates, closed by a cap face
// in the plane with Weight -1. Vertices made on the plane get OnCut 1, and copies
// keep the flag. The destination has no faces when nothing is kept, and also when
// the result would not fit its storage or 256 crossings, or the cut does not
// close into a ring: callers test emptiness by the face count.
// Without make_planes, the faces the cut changes and the cap keep their planes
// pending (BodyFace::PlanePending) instead: the same planes, made later from
// the same corners, when they are needed.
void clip_polyhedron(Body& destination, Body& source, Vec3 n, float d, bool make_planes = true);

} // namespace bb

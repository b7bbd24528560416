// Where a list of constraints splits into two parts that move no body in
// common. Solved in turns, one of the first part, one of the second, such
// parts give exactly the results of solving them one after the other, and
// the processor overlaps the two chains of dependent arithmetic.
#pragma once

#include "physics/body.h"

namespace bb {

// bodies[2i] and bodies[2i + 1] are the two bodies of constraint i. Returns
// the split h nearest n / 2 such that no movable body appears both before
// and from h; 0 when there is none. Static bodies are only read, so they may
// appear in both parts.
int independent_split(const Body* const* bodies, int n, const Body* first_body);

} // namespace bb

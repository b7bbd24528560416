// The physics phase of a world step: contacts and joints solved in 40
// sequential impulse passes, then impacts (warm-start cache, sounds, breaks)
// and the volume-proportional separating impulses.
#pragma once

#include <cstdint>

namespace bb {

constexpr int SolverPasses = 40;

struct PhysicsWorld;

void collide_and_solve(PhysicsWorld& world);

// Its stages, for the benchmarks of a single pass. After detect_collisions:
// the contacts' offsets and effective masses, the joints' once-a-tick part
// and the drives' turns.
void prepare_solver(PhysicsWorld& world);
// The indices of the contacts with passes left, in order; returns how many.
int list_live_contacts(const PhysicsWorld& world, int16_t* live);
// One pass over the listed contacts. Those left with no passes are dropped
// from the list, the rest keep their order; returns how many remain.
int solve_contact_pass(PhysicsWorld& world, int16_t* live, int count, int pass);
// One pass over the joints whose two bodies are both in the world.
void solve_joint_pass(PhysicsWorld& world);

} // namespace bb

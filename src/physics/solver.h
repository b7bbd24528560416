// The physics phase of a world step: contacts and joints solved in 40
// sequential impulse passes, then impacts (warm-start cache, sounds, breaks)
// and the volume-proportional separating impulses.
#pragma once

#include <cstdint>

namespace bb {

constexpr int SolverPasses = 40;
// The friction cone: a contact's tangential impulse is at most Friction
// times its normal one (compared as squares, FrictionSquared = 0.9 * 0.9
// rounded to float as it has always been written).
constexpr float Friction = 0.9f;
constexpr float FrictionSquared = 0.81f;

struct PhysicsWorld;
struct Contact;
struct Mat3;

void collide_and_solve(PhysicsWorld& world);

// Its stages, for the benchmarks of a single pass. After detect_collisions:
// the contacts' offsets and effective masses, the joints' once-a-tick part
// and the drives' turns.
void prepare_solver(PhysicsWorld& world);
// The contact law one contact at a time, what the chunks do in each lane:
// pass 0 applies the accumulated impulse again (the warm start), later
// passes correct it. inverse_k: the inverse of the two bodies' response
// matrices at the point, summed.
void solve_contact(Contact& contact, const Mat3& inverse_k, int pass);
// One contact pass: every contact chunk with passes left, in wave order.
void solve_contact_pass(PhysicsWorld& world, int pass);
// One pass over the joints whose two bodies are both in the world.
void solve_joint_pass(PhysicsWorld& world);

// The contacts' accumulated impulses and passes left, back from the chunks
// to Contacts after the last pass.
void finish_contact_chunks(PhysicsWorld& world);
// The passes work on a copy of the bodies' motion (PhysicsWorld's
// SolverBodies), made at the end of prepare_solver and written back to the
// bodies after the last pass.
void load_solver_bodies(PhysicsWorld& world);
void store_solver_bodies(PhysicsWorld& world);
// The joints' and drives' parts the passes read, after prepare_joint and
// prepare_joint_drives; finish_solver_joints hands the accumulated limit
// impulses back to the joints.
// The rows are laid out in the given order of SolverJoints (wave_order).
void prepare_solver_joints(PhysicsWorld& world, const int16_t* order);
void prepare_solver_drives(PhysicsWorld& world);
void finish_solver_joints(PhysicsWorld& world);

} // namespace bb

// The physics of one tick.
#pragma once

#include "physics/physics_world.h"

#include <cstdint>

namespace bb {

struct PhysicsWorld;

// At most this many loose bodies (dynamic, no joints, not removed) are kept.
constexpr int MaxLooseBodies = 90;
// A jointless body slower than this (|v|^2 + |w|^2 times it below 1) for more
// than RestTicksToSleep ticks falls asleep.
constexpr float RestSpeedFactor = 111111.109375f;
constexpr int RestTicksToSleep = 30;

// The physics of one tick: debris limited, collide and solve, every body
// integrated. The sounds of the tick are queued in the world.
void physics_step(PhysicsWorld& world);
// Removes the lightest loose body when there are more than 90.
void limit_debris(PhysicsWorld& world);
void integrate_body(Body& body);

} // namespace bb

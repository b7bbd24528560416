/*
 * Builds physics scenes for the tests and benchmarks inside a World the caller owns, and steps and
 * fingerprints them. Every builder except add_arena_boxes and add_two_jointed_figures starts from
 * reset_physics_scene, which empties the physics world and re-seeds its random stream with fixed
 * seeds. Because of that, the random offsets drawn while placing bodies repeat from one build to
 * the next. The builders that add joints end with rebuild_joint_links once all bodies and joints
 * are in place. step_scene advances the bout's TickCount before each world_step. hash_bodies then
 * gives one number that two runs can be compared by.
 */
#include "scenes/physics_scenes.h"

#include "game/arena.h"
#include "game/game_flow.h"
#include "game/world.h"
#include "physics/box.h"

#include <cstring>

namespace bb {

// The fixed seeds 1434 and 6431 make every scene built after this draw the same random sequence,
// so placements and hashes repeat across runs.
void reset_physics_scene(World& world) {
    clear_physics_world(world.Physics);
    world.Bout.WrestlerCount = 0;
    world.Physics.BrokenItemId = 0;
    world.Bout.TickCount = 0;
    random_seed(world.Physics.Random, 1434, 6431);
}

void add_arena_boxes(World& world) {
    // The game's own arena, as a bout has it.
    world.Bout.GameState = BoutWaiting;
    build_arena(world, 0);
}

void add_two_jointed_figures(World& world) {
    PhysicsWorld& physics = world.Physics;
    // Side 0 stands at x = -6 and side 1 at x = +6. Box k sits at y = 5.62 + 1.2k, so box 0 is at
    // 5.62 and box 14 at 22.42.
    for (int side = 0; side < 2; side++) {
        Body* below = nullptr;
        for (int k = 0; k < 15; k++) {
            Body* b =
                make_box(physics, 0.8f, -0.6f, 0.8f, side ? 6.0f : -6.0f, 5.62f + k * 1.2f, 0, 3, 0.125f);
            b->ContactIterations = 40;
            if (below) {
                // Joints are appended at JointCount. The first box of a column has no box below
                // it, so each column gets 14 joints. Assigning Joint{} clears any fields left in
                // the slot before the ones below are set.
                Joint& j = physics.Joints[physics.JointCount++];
                j = Joint{};
                j.BodyA = below;
                j.BodyB = b;
                // Box centres are 1.2 apart, so the lower box's anchor at +0.6 and the upper box's
                // at -0.6 name the same point. For k = 0 and 1 that is y = 5.62 + 0.6 = 6.82 - 0.6
                // = 6.22.
                j.AnchorA = {0, 0.6f, 0};
                j.AnchorB = {0, -0.6f, 0};
                j.AxisA = j.AxisB = {0, -1, 0};
                j.RefA = j.RefB = {1, 0, 0};
                j.ConeLimit = 0.09f;
                j.TwistLimit = 0.16f;
            }
            below = b;
        }
    }
}

void build_bout_like_scene(World& world) {
    reset_physics_scene(world);
    add_arena_boxes(world);
    add_two_jointed_figures(world);
    // This runs after both figures' joints exist, so the links it rebuilds cover all 28 joints.
    rebuild_joint_links(world.Physics);
}

void build_cube_pile(World& world) {
    PhysicsWorld& physics = world.Physics;
    reset_physics_scene(world);
    make_static(*make_box(physics, 60, -1, 60, 0, -1, 0, 1, 0.03125f));
    // i % 5 picks one of 5 x columns from -4.4 to 4.4. (i / 5) % 3 picks one of 3 z rows from -2.2
    // to 2.2. i / 15 picks one of 4 layers, each 2.3 higher. Each position gets a random offset of
    // 0.3 times random_next. For example, i = 17 gives x = 0, z = -2.2 and y = 1.5 + 2.3 = 3.8,
    // before the offsets.
    for (int i = 0; i < 60; i++) {
        float x = (i % 5) * 2.2f - 4.4f + 0.3f * random_next(physics.Random);
        float z = ((i / 5) % 3) * 2.2f - 2.2f + 0.3f * random_next(physics.Random);
        make_box(physics, 1, -1, 1, x, 1.5f + (i / 15) * 2.3f, z, 2, 0.125f);
    }
}

void build_falling_and_breaking_scene(World& world) {
    PhysicsWorld& physics = world.Physics;
    reset_physics_scene(world);
    add_arena_boxes(world);
    // Box i starts at y = 8 + 1.6i, with x cycling through 0, 0.7 and 1.4 and z alternating
    // between 0 and 0.5. The boxes therefore land partly on top of one another rather than in a
    // straight stack.
    for (int i = 0; i < 12; i++) {
        Body* b = make_box(physics, 1, -0.7f, 1.3f, (i % 3) * 0.7f, 8 + i * 1.6f, (i % 2) * 0.5f, 2, 0.125f);
        b->AngularVelocity = {0.01f * (i % 3), 0.02f, 0};
        b->SoundId = 6;
        b->SoundGain = 0.01f;
    }
    for (int i = 0; i < 4; i++) {
        // (i - 1.5) * 18 puts the four cubes at x = -27, -9, 9 and 27, all at y = 3 and z = 30.
        Body* cube = make_box(physics, 1.2f, -1.2f, 1.2f, (i - 1.5f) * 18, 3, 30, 2, 0.125f);
        scale_mass(*cube, 3);
        cube->Velocity = {0, 0.0735f, 0.8f};
        cube->AngularVelocity = {0.1f, 0.1f, 0.1f};
    }
    rebuild_joint_links(physics);
}

void step_scene(World& world, int ticks) {
    for (int i = 0; i < ticks; i++) {
        // TickCount is raised before each step, so the first world_step already sees a TickCount
        // of 1 after a reset.
        world.Bout.TickCount++;
        world_step(world);
    }
}

uint64_t hash_bodies(const World& world) {
    const PhysicsWorld& physics = world.Physics;
    // This is FNV-1a over 64 bits: the offset basis, then an XOR and a multiply by the FNV prime
    // for each byte. The hash depends on the raw bytes of each field and on the order of the
    // bodies.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
    };
    // The body count goes in first, so scenes whose bodies' states hash alike but whose counts
    // differ still get different hashes. Bodies marked Removed are still hashed, along with their
    // flag.
    mix(&physics.BodyCount, sizeof physics.BodyCount);
    for (int i = 0; i < physics.BodyCount; i++) {
        const Body& b = physics.Bodies[i];
        mix(&b.Position, sizeof b.Position);
        mix(&b.Orientation, sizeof b.Orientation);
        mix(&b.Velocity, sizeof b.Velocity);
        mix(&b.AngularVelocity, sizeof b.AngularVelocity);
        mix(&b.Removed, sizeof b.Removed);
    }
    return h;
}

} // namespace bb

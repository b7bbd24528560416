#include "physics/physics_step.h"
#include "physics_fixture.h"
#include "scenes/physics_scenes.h"

#include <cmath>

using namespace bb;

// The second run rebuilds the scene in the world the first one left behind:
// nothing that survives a rebuild may change the outcome.
TEST(PhysicsDeterminism, SameSceneTwiceGivesBitIdenticalBodies) {
    std::unique_ptr<World> world = new_world();
    uint64_t hashes[2];
    int32_t pieces[2];
    for (int run = 0; run < 2; run++) {
        world->Physics.HasStepped = 1;
        build_falling_and_breaking_scene(*world);
        int32_t built = world->Physics.BodyCount;
        step_scene(*world, 2000);
        hashes[run] = hash_bodies(*world);
        pieces[run] = world->Physics.BodyCount - built;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(pieces[0], pieces[1]);
    // The scene really breaks walls, or the hash would prove less.
    EXPECT_GT(pieces[0], 0);

    // A world of its own gets the same bodies.
    std::unique_ptr<World> other = new_world();
    other->Physics.HasStepped = 1;
    build_falling_and_breaking_scene(*other);
    step_scene(*other, 2000);
    EXPECT_EQ(hash_bodies(*other), hashes[0]);
}

TEST(PhysicsDeterminism, BoutShapedSceneStaysFinite) {
    std::unique_ptr<World> world = new_world();
    build_bout_like_scene(*world);
    step_scene(*world, 500);
    const PhysicsWorld& physics = world->Physics;
    for (int i = 0; i < physics.BodyCount; i++) {
        const Body& b = physics.Bodies[i];
        ASSERT_TRUE(std::isfinite(b.Position.x) && std::isfinite(b.Position.y) &&
                    std::isfinite(b.Velocity.y) && std::isfinite(b.AngularVelocity.z));
    }
}

// A snapshot taken mid-scene goes on exactly as the world it came from, both
// restored into another world (its pointers moved into that one) and back
// into its own after that world moved on.
TEST(PhysicsDeterminism, RestoredSnapshotContinuesBitIdentically) {
    struct Case {
        const char* what;
        void (*build)(World&);
        bool breaks; // after the snapshot
    };
    const Case cases[] = {
        {"falling and breaking", build_falling_and_breaking_scene, true},
        {"bout shaped", build_bout_like_scene, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<World> world = new_world();
        c.build(*world);
        step_scene(*world, 10);
        WorldSnapshot snapshot;
        save_world(*world, snapshot);
        int32_t bodies = world->Physics.BodyCount;

        step_scene(*world, 400);
        uint64_t bodies_hash = hash_bodies(*world), hash = world_hash(*world);
        // Pieces made after the snapshot, or the later part proves less.
        if (c.breaks) {
            EXPECT_GT(world->Physics.BodyCount, bodies);
        }

        std::unique_ptr<World> other = new_world();
        restore_world(*other, snapshot);
        step_scene(*other, 400);
        EXPECT_EQ(hash_bodies(*other), bodies_hash);
        EXPECT_EQ(world_hash(*other), hash);

        restore_world(*world, snapshot);
        step_scene(*world, 400);
        EXPECT_EQ(hash_bodies(*world), bodies_hash);
        EXPECT_EQ(world_hash(*world), hash);
    }
}

#include "game/arena.h"
#include "game/game_flow.h"
#include "game/world.h"
#include "input/input.h"
#include "physics/body.h"
#include "physics/box.h"
#include "physics/physics_world.h"
#include "wrestler/wrestler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace bb;

namespace {

InputStateRecord no_input() {
    InputStateRecord input = {};
    input.ClickX = input.ClickY = -1;
    return input;
}

void run_ticks(World& world, int ticks) {
    InputStateRecord input = no_input();
    for (int i = 0; i < ticks; i++) game_tick(world, input, 1);
}

// A demo bout: both wrestlers moving, pushing and falling.
void start_busy_bout(World& world) {
    start_demo_bout(world, 3);
}

// The hidden part with cubes thrown at the wall blocks every 40 ticks: the
// blocks break, so bodies and geometry are added while it runs.
void start_breaking_scene(World& world) {
    start_hidden_part(world);
}
void throw_at_walls(World& world, int tick) {
    if (tick % 40 != 0) return;
    float x = static_cast<float>((tick / 40) % 4) * 18.0f - 27.0f;
    throw_cube(world.Physics, Vec3{x, 12, 20}, Vec3{x, 3, 54}, 20, 2);
}

struct Scene {
    const char* Name;
    void (*Start)(World&);
    bool Throws;
};
const Scene Scenes[] = {
    {"demo bout", start_busy_bout, false},
    {"breaking walls", start_breaking_scene, true},
};

void run_scene_ticks(World& world, const Scene& scene, int from, int ticks) {
    InputStateRecord input = no_input();
    for (int t = from; t < from + ticks; t++) {
        if (scene.Throws) throw_at_walls(world, t);
        game_tick(world, input, 1);
    }
}

} // namespace

// Saving a moment and returning to it replays the same ticks to the bit, in
// the world it came from and in another one at another address; the copy
// points into its own storage, so the original can go.
TEST(WorldSnapshot, RestoredWorldsReplayTheSameTicks) {
    for (const Scene& scene : Scenes) {
        SCOPED_TRACE(scene.Name);
        std::unique_ptr<World> world = new_world();
        scene.Start(*world);
        run_scene_ticks(*world, scene, 0, 1000);
        WorldSnapshot snapshot;
        save_world(*world, snapshot);
        int32_t bodies_at_save = world->Physics.BodyCount;

        run_scene_ticks(*world, scene, 1000, 500);
        uint64_t h1 = world_hash(*world);
        if (scene.Throws) {
            EXPECT_GT(world->Physics.BodyCount, bodies_at_save) << "nothing broke after the save";
        }

        restore_world(*world, snapshot);
        EXPECT_EQ(world->Physics.BodyCount, bodies_at_save);
        run_scene_ticks(*world, scene, 1000, 500);
        EXPECT_EQ(world_hash(*world), h1);

        std::unique_ptr<World> copy = new_world();
        restore_world(*copy, snapshot);
        std::memset(static_cast<void*>(world.get()), 0xA5, sizeof(World)); // nothing may point here
        world.reset();
        run_scene_ticks(*copy, scene, 1000, 500);
        EXPECT_EQ(world_hash(*copy), h1);
    }
}

// Two worlds share nothing: each stepped on its own thread beside the other
// ends as it ends stepped alone.
TEST(WorldSnapshot, WorldsSteppedSideBySideMatchWorldsSteppedAlone) {
    auto run = [](int32_t bout, uint64_t& hash) {
        std::unique_ptr<World> world = new_world();
        start_demo_bout(*world, bout);
        run_ticks(*world, 1200);
        hash = world_hash(*world);
    };
    uint64_t alone[2], together[2];
    run(5, alone[0]);
    run(6, alone[1]);
    std::thread other(run, 6, std::ref(together[1]));
    run(5, together[0]);
    other.join();
    EXPECT_EQ(together[0], alone[0]);
    EXPECT_EQ(together[1], alone[1]);
    EXPECT_NE(alone[0], alone[1]);
}

TEST(WorldSnapshot, DemoBoutResultDependsOnlyOnItsNumber) {
    std::unique_ptr<World> world = new_world();
    DemoBoutResult first = play_demo_bout(*world, 2, 20000);
    play_demo_bout(*world, 7, 20000); // whatever the world held before
    DemoBoutResult again = play_demo_bout(*world, 2, 20000);
    EXPECT_TRUE(first.Winner == 0 || first.Winner == 1);
    EXPECT_EQ(again.Winner, first.Winner);
    EXPECT_EQ(again.Ticks, first.Ticks);
    DemoBoutResult cut = play_demo_bout(*world, 2, 10);
    EXPECT_EQ(cut.Winner, -1);
    EXPECT_EQ(cut.Ticks, 10);
}

// A full geometry pool makes nothing rather than overrun: boxes come back
// null, a figure is refused whole, and the world goes on stepping.
TEST(WorldStorage, FullGeometryPoolRefusesNewShapes) {
    std::unique_ptr<World> world = new_world();
    start_bout(*world);
    PhysicsWorld& physics = world->Physics;
    int32_t bodies = physics.BodyCount;
    physics.VertexTop = PoolVertices - 7; // room for less than a box
    EXPECT_EQ(make_box(physics, 1, -1, 1, 0, 20, 0, 2, 0.125f), nullptr);
    EXPECT_EQ(physics.BodyCount, bodies);
    EXPECT_EQ(throw_cube(physics, Vec3{0, 20, 0}, Vec3{0, 5, 0}, 20, 2), nullptr);
    Wrestler spare;
    EXPECT_FALSE(build_wrestler(physics, spare, Vec3{0, 5, 0}, 0, 2));
    EXPECT_EQ(physics.BodyCount, bodies);
    run_ticks(*world, 50);
    EXPECT_EQ(physics.BodyCount, bodies);
}

// The sounds of a tick wait in the world in order; beyond the room of a tick
// they are dropped, never written past it.
TEST(WorldStorage, SoundsQueueInOrderUpToTheirRoom) {
    std::unique_ptr<World> world = new_world();
    PhysicsWorld& physics = world->Physics;
    for (int i = 0; i < MaxSoundEvents + 10; i++) queue_sound(physics, i % 7, 1.0f, 0.5f, i % 8);
    ASSERT_EQ(physics.SoundCount, MaxSoundEvents);
    EXPECT_EQ(physics.Sounds[0].Effect, 0);
    EXPECT_EQ(physics.Sounds[MaxSoundEvents - 1].Effect, (MaxSoundEvents - 1) % 7);
    EXPECT_EQ(physics.Sounds[9].VoiceId, 1);
}

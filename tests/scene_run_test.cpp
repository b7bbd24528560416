// Whole scenes run as the headless game runs them, checked tick by tick.
#include "app/main_loop.h"
#include "game/game_flow.h"
#include "game/scenes.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "output/run_report.h"
#include "physics/physics_step.h"
#include "replay/input_script.h"
#include "scenes/physics_scenes.h"
#include "wrestler/wrestler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace bb;

namespace {

struct SceneRunTest : ::testing::Test {
    std::unique_ptr<World> world_storage = new_world();
    World& world = *world_storage;
    BoutState& bout = world.Bout;
    void SetUp() override {
        input_reset();
        clear_input_script();
        Loop.TicksRun = 0;
    }
    void TearDown() override {
        input_reset();
        clear_input_script();
        Loop.TicksRun = 0;
    }
    void start(const char* scene, const char* script = "") { start_in(world, scene, script); }
    void start_in(World& w, const char* scene, const char* script) {
        std::string error;
        ASSERT_TRUE(parse_input_script(script, "script", error)) << error;
        start_named_scene(w, Input.State, scene, false);
    }
    // Runs ticks, calling check after each.
    void run(
        int ticks, const std::function<void()>& check = [] {}) {
        run_in(world, ticks, check);
    }
    void run_in(
        World& w, int ticks, const std::function<void()>& check = [] {}) {
        for (int i = 0; i < ticks; i++) {
            run_tick(w, 1);
            w.FramePending = 0;
            check();
        }
    }

    float head_y(int w) const { return bout.Wrestlers[w].FigureBodies[Head]->Position.y; }
};

} // namespace

TEST_F(SceneRunTest, HiddenPartWrestlerStands) {
    start("hidden");
    float lowest = 100;
    run(3000, [&] {
        lowest = std::min(lowest, head_y(0));
        int g = bout.Wrestlers[0].Gait;
        ASSERT_TRUE(g == 0 || g == 8 || g == 9) << "gait " << g << " at tick " << Loop.TicksRun;
    });
    EXPECT_GT(lowest, 24.0f);
    EXPECT_TRUE(bodies_finite(world.Physics));
}

TEST_F(SceneRunTest, PracticeWalksForwardAndTurns) {
    // Within the ring: 250 ticks of walking, about 18 units.
    start("practice", "300 down up\n550 up up\n");
    Vec3 at300 = {0, 0, 0};
    float lowest = 100;
    run(600, [&] {
        if (Loop.TicksRun == 300) at300 = bout.Wrestlers[0].FigureBodies[Pelvis]->Position;
        lowest = std::min(lowest, head_y(0));
    });
    Vec3 end = bout.Wrestlers[0].FigureBodies[Pelvis]->Position;
    EXPECT_GT(std::hypot(end.x - at300.x, end.z - at300.z), 5.0f);
    EXPECT_GT(lowest, 20.0f);

    start("practice", "300 down left\n600 up left\n");
    float before = 0;
    run(600, [&] {
        if (Loop.TicksRun == 300) before = wrestler_heading(bout.Wrestlers[0]);
    });
    EXPECT_GT(std::fabs(wrestler_heading(bout.Wrestlers[0]) - before), 0.7853982f);
    EXPECT_GT(head_y(0), 20.0f);
}

TEST_F(SceneRunTest, BoutWrestlersStandFacingEachOther) {
    // Until the start crouch (phase 2) they stand upright.
    start("bout");
    float lowest = 100;
    run(800, [&] {
        if (bout.Wrestlers[0].Phase == 4) lowest = std::min({lowest, head_y(0), head_y(1)});
    });
    EXPECT_GT(lowest, 24.0f);
    EXPECT_EQ(bout.Wrestlers[0].Phase, 2);
    EXPECT_EQ(bout.GameState, BoutWaiting);
    for (int i = 0; i < 2; i++) {
        Vec3 me = bout.Wrestlers[i].FigureBodies[Pelvis]->Position;
        Vec3 other = bout.Wrestlers[1 - i].FigureBodies[Pelvis]->Position;
        float a = wrestler_heading(bout.Wrestlers[i]);
        Vec3 to = vec3_normalized(Vec3{other.x - me.x, 0, other.z - me.z});
        EXPECT_GT(std::sin(a) * to.x + std::cos(a) * to.z, 0.99f) << "wrestler " << i;
    }
}

TEST_F(SceneRunTest, SameInputGivesIdenticalRuns) {
    const char* script = "100 down up\n180 down enter\n200 up up\n260 down left\n300 up left\n";
    // Each run in a world of its own.
    std::unique_ptr<World> second = new_world();
    World* worlds[2] = {&world, second.get()};
    uint64_t hashes[2];
    for (int k = 0; k < 2; k++) {
        SetUp();
        start_in(*worlds[k], "practice", script);
        run_in(*worlds[k], 600);
        hashes[k] = hash_bodies(*worlds[k]);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(world_hash(world), world_hash(*second));
}

TEST_F(SceneRunTest, DemoPlaysGamesByTheWinRule) {
    start("demo");
    int decided = 0;
    int32_t last[2] = {0, 0};
    run(30000, [&] {
        if (bout.Score[0] == last[0] && bout.Score[1] == last[1]) return;
        bool finished = (last[0] >= 5 || last[1] >= 5) && std::abs(last[0] - last[1]) >= 2;
        if (finished) {
            // A finished game starts the next from 0:0.
            ASSERT_EQ(bout.Score[0], 0);
            ASSERT_EQ(bout.Score[1], 0);
        } else {
            // One point for one side per decided bout.
            ASSERT_EQ(bout.Score[0] + bout.Score[1], last[0] + last[1] + 1);
            decided++;
        }
        last[0] = bout.Score[0];
        last[1] = bout.Score[1];
    });
    EXPECT_GE(decided, 3);
    EXPECT_TRUE(bodies_finite(world.Physics));
}

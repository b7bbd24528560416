/*
 * Checks the scenes the game code builds into the world. These are the 57-body static arena, the
 * menu item that appears only on the menu's main page, a thrown cube's launch, the score cubes and
 * wrestlers of a bout, and the hidden part with its one wrestler. Each test starts from a fixture
 * that resets the bout and menu fields these builders read.
 */
#include "game/arena.h"
#include "game/game_flow.h"
#include "physics/box.h"
#include "physics/physics_world.h"
#include "physics_fixture.h"
#include "wrestler/wrestler.h"

#include <cmath>

using namespace bb;

namespace {

struct ArenaTest : PhysicsWorldTest {
    BoutState& bout = world.Bout;
    // Score, game state, menu page and player count are read by build_arena or start_bout, so each
    // test fixes them first.
    void SetUp() override {
        PhysicsWorldTest::SetUp();
        bout.Score[0] = bout.Score[1] = 0;
        bout.GameState = BoutWaiting;
        world.MenuPage = 0;
        world.TwoPlayers = 0;
    }
};

} // namespace

TEST_F(ArenaTest, FiftySevenStaticBodies) {
    build_arena(world, 0);
    ASSERT_EQ(physics.BodyCount, 57);
    for (int i = 0; i < physics.BodyCount; i++) EXPECT_EQ(physics.Bodies[i].Fixed, 1) << i;
    EXPECT_EQ(physics.JointCount, 0);
    EXPECT_EQ(bout.WrestlerCount, 0);
    EXPECT_EQ(world.ShadowLength, 40.0f);

    // The ring: top at y = 5 reaching +-31, base reaching z = +-35.8.
    const Body& ring = physics.Bodies[1];
    // Vertices above y = 4 form the top face; the rest are the base at y = -1. The base reaches
    // 4.8 further out in z than the top, and to ±31 in x.
    for (const BodyVertex* v = ring.Vertices; v != ring.VerticesEnd; v++) {
        Vec3 p = body_to_world(ring, v->Position);
        if (p.y > 4) {
            EXPECT_NEAR(p.y, 5.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(p.z), 31.0f, 1e-4f);
        } else {
            EXPECT_NEAR(p.y, -1.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(p.z), 35.8f, 1e-4f);
            EXPECT_NEAR(std::fabs(p.x), 31.0f, 1e-4f);
        }
    }
    EXPECT_GT(ring.Volume, 0);
    // Walls: breakable blocks; side 2 at z = -54.
    EXPECT_EQ(physics.Bodies[2].BreakThreshold, 40.0f);
    EXPECT_EQ(physics.Bodies[2].Density, 3.0f);
    EXPECT_NEAR(physics.Bodies[2 + 12].Position.z, -54.0f, 1e-4f);
    // Bales: a closed circle of radius 27 at height 5.
    for (int k = 0; k < 31; k++) {
        // Bales are bodies 26 to 56, placed after the ring and walls.
        const Body& bale = physics.Bodies[26 + k];
        EXPECT_NEAR(std::hypot(bale.Position.x, bale.Position.z), 27.0f, 1e-4f);
        EXPECT_NEAR(bale.Position.y, 5.0f, 1e-5f);
    }
}

TEST_F(ArenaTest, MenuItemOnlyOnTheMenusMainPage) {
    struct Case {
        int state, page;
        bool marked;
    };
    // Each case rebuilds the arena in the same world, so a zero count in the later cases also
    // shows that an earlier build's item does not linger.
    for (const Case k : {Case{Menu, 0, true}, Case{Menu, 1, false}, Case{BoutWaiting, 0, false},
                         Case{HiddenPart, 0, false}}) {
        bout.GameState = k.state;
        world.MenuPage = k.page;
        build_arena(world, 0);
        int marked = 0;
        for (int i = 0; i < physics.BodyCount; i++) {
            if (physics.Bodies[i].ItemId == 0) continue;
            marked++;
            EXPECT_EQ(physics.Bodies[i].ItemId, 6);
            EXPECT_NEAR(physics.Bodies[i].Position.x, -27.0f, 1e-4f);
            EXPECT_NEAR(physics.Bodies[i].Position.z, -54.0f, 1e-4f);
        }
        EXPECT_EQ(marked, k.marked ? 1 : 0);
    }
}

TEST_F(ArenaTest, ThrownCubeRisesAt0147) {
    build_arena(world, 0);
    // Thrown from (0, 10, 0) towards (30, 10, 0): the cube leaves with x speed 1.0, rises at
    // 0.147, and weighs 3 per unit volume.
    throw_cube(physics, {0, 10, 0}, {30, 10, 0}, 30, 2);
    const Body& cube = physics.Bodies[physics.BodyCount - 1];
    EXPECT_FLOAT_EQ(cube.Velocity.y, 0.147f);
    EXPECT_FLOAT_EQ(cube.Velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(cube.Mass, 3 * cube.Volume);
    EXPECT_EQ(cube.SoundId, 6);
    // A full world throws nothing.
    while (physics.BodyCount < MaxBodies) make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
    // Every slot has just been filled with boxes, so the throw must add no body.
    throw_cube(physics, {0, 10, 0}, {30, 10, 0}, 30, 2);
    EXPECT_EQ(physics.BodyCount, MaxBodies);
}

TEST_F(ArenaTest, BoutScoreCubesAndWrestlers) {
    bout.Score[0] = 3;
    bout.Score[1] = 5;
    // Scores 3 and 5 give 8 score cubes after the 57 arena bodies, then two wrestlers of 15 bodies
    // and 14 joints each.
    start_bout(world);
    EXPECT_EQ(bout.GameState, BoutWaiting);
    EXPECT_EQ(bout.TickCount, 0);
    EXPECT_EQ(physics.BodyCount, 57 + 8 + 30);
    EXPECT_EQ(physics.JointCount, 28);
    EXPECT_EQ(bout.WrestlerCount, 2);
    // Player 0's three cubes stack at x = 29 in steps of 2.412; player 1's cubes start at body 60,
    // at x = -29.
    const float heights[] = {6.2f, 8.612f, 11.024f};
    for (int n = 0; n < 3; n++) {
        const Body& cube = physics.Bodies[57 + n];
        EXPECT_NEAR(cube.Position.y, heights[n], 1e-4f);
        EXPECT_EQ(cube.Position.x, 29.0f);
        EXPECT_EQ(cube.TextureIndex, 2);
    }
    EXPECT_EQ(physics.Bodies[57 + 3].Position.x, -29.0f);
    EXPECT_EQ(physics.Bodies[57 + 3].TextureIndex, 3);
    // Kept so the next bout can show that the cubes' turn depends on the score, not on how many
    // bouts came before.
    Mat3 turn = physics.Bodies[57 + 4].Orientation;
    EXPECT_EQ(bout.Wrestlers[0].Phase, 4);
    EXPECT_EQ(bout.Wrestlers[1].ControlSource, 2);
    EXPECT_NE(bout.Wrestlers[0].FigureBodies[0]->JointLinks, nullptr);

    // The next bout with the same score turns its cubes the same way.
    start_bout(world);
    for (int k = 0; k < 9; k++) EXPECT_EQ(physics.Bodies[57 + 4].Orientation.m[k], turn.m[k]);

    // With no score there are no cubes, and the count shows the earlier bout's bodies are gone; a
    // second player makes wrestler 1 key-driven (ControlSource 1).
    bout.Score[0] = bout.Score[1] = 0;
    world.TwoPlayers = 1;
    start_bout(world);
    EXPECT_EQ(physics.BodyCount, 57 + 30);
    EXPECT_EQ(bout.Wrestlers[1].ControlSource, 1);
}

TEST_F(ArenaTest, HiddenPartHasOneComputerWrestler) {
    // The hidden part builds the arena plus one computer wrestler of 15 bodies, starting in phase
    // 0.
    start_hidden_part(world);
    EXPECT_EQ(bout.GameState, HiddenPart);
    EXPECT_EQ(bout.WrestlerCount, 1);
    EXPECT_EQ(bout.Wrestlers[0].ControlSource, 2);
    EXPECT_EQ(bout.Wrestlers[0].Phase, 0);
    EXPECT_EQ(physics.BodyCount, 57 + 15);
}

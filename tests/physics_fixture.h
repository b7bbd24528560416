// A world of its own for each test.
#pragma once

#include "game/game_flow.h"
#include "game/world.h"
#include "input/input.h"
#include "physics/body.h"
#include "physics/collide.h"
#include "physics/joint.h"
#include "physics/physics_step.h"
#include "wrestler/control.h"

#include <gtest/gtest.h>

#include <memory>

struct PhysicsWorldTest : ::testing::Test {
    std::unique_ptr<bb::World> world_storage = bb::new_world();
    bb::World& world = *world_storage;
    bb::PhysicsWorld& physics = world.Physics;
    void SetUp() override { world.Bout.TickCount = 77; }
};

// A clean world for scenes of the game: no keys held, no score, and a way to
// step the world as the game does.
struct GameSceneTest : PhysicsWorldTest {
    void SetUp() override {
        PhysicsWorldTest::SetUp();
        bb::input_reset();
        world.Bout.GameState = 0;
    }
    void TearDown() override { bb::input_reset(); }
    void step(int ticks) {
        for (int i = 0; i < ticks; i++) {
            world.Bout.TickCount++;
            bb::world_step(world);
        }
    }
};

// A standing figure's working values facing +z, with nothing pushing it, in
// the fixture's world and bout.
inline bb::ControlValues values_with(int command, bb::World& world) {
    bb::ControlValues c = {};
    c.World = &world.Physics;
    c.Bout = &world.Bout;
    c.Side = {1, 0, 0};
    c.Forward = {0, 0, 1};
    c.Command = command;
    return c;
}

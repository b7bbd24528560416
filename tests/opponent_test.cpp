// The computer's levels: easy's choices, and the hard level's planner, whose
// search lives in the world it plans for.
#include "game/arena.h"
#include "game/game_flow.h"
#include "game/input_state.h"
#include "game/planner.h"
#include "game/world.h"
#include "physics_fixture.h"
#include "wrestler/control.h"

#include <gtest/gtest.h>

#include <memory>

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

// A demo bout with the hard level on the left, run until its planner has a
// foresight under way between two ticks (the work image in use).
void start_hard_bout(World& world, int32_t number) {
    world.DemoLevels[0] = LevelHard;
    world.DemoLevels[1] = LevelClassic;
    start_demo_bout(world, number);
}
void run_to_mid_search(World& world) {
    InputStateRecord input = no_input();
    for (int i = 0; i < 3000; i++) {
        game_tick(world, input, 1);
        const PlannerState& p = world.Planners[0];
        bool mid = world.Bout.GameState == BoutRunning && p.ImageBytes[PlanWork] > 0 &&
                   world.Bout.TickCount > world.Bout.BoutStartTick + 2 * PlanDecisionTicks;
        if (mid) return;
    }
    FAIL() << "the planner never had a search under way";
}

} // namespace

TEST(ComputerLevels, NamesReadBack) {
    for (int32_t level : {LevelClassic, LevelEasy, LevelHard})
        EXPECT_EQ(computer_level_from_name(computer_level_name(level)), level);
    EXPECT_EQ(computer_level_from_name("Hard"), -1);
    EXPECT_EQ(computer_level_from_name(""), -1);
    EXPECT_EQ(computer_level_from_name(nullptr), -1);
    EXPECT_STREQ(computer_level_name(99), "classic");
}

struct EasyTest : GameSceneTest {
    BoutState& bout = world.Bout;
    Wrestler& w = bout.Wrestlers[1];
    Wrestler& o = bout.Wrestlers[0];
    void SetUp() override {
        GameSceneTest::SetUp();
        world.OpponentLevel = LevelEasy;
        start_bout(world);
        step(3);
    }
};

// Easy starts only once the player's hand is down, whatever the tick.
TEST_F(EasyTest, WaitsForThePlayersHandToStart) {
    ControlValues c = values_with(0, world);
    EXPECT_EQ(w.Level, LevelEasy);
    for (int32_t tick : {151, 299, 400}) {
        bout.TickCount = tick;
        o.FigureBodies[Hand0]->LastContactTick = o.FigureBodies[Hand1]->LastContactTick = 0;
        EXPECT_EQ(easy_commands(w, o, c), 0) << tick;
        o.FigureBodies[Hand1]->LastContactTick = tick - 5;
        EXPECT_EQ(easy_commands(w, o, c), CommandStart) << tick;
    }
}

// In the bout, easy never pushes where classic would, holds what it chose for
// a while, waits for a player walking its way and turns aside when near.
TEST_F(EasyTest, NeverPushesAndWaitsForThePlayer) {
    bout.GameState = BoutRunning;
    w.Phase = o.Phase = 0;
    ControlValues c = values_with(0, world);
    auto place = [&](float ahead, Vec3 player_walk) {
        Vec3 side = mat3_row(w.FigureBodies[Pelvis]->Orientation, 0);
        Vec3 forward = vec3_cross(vec3_normalized(Vec3{side.x, 0, side.z}), Vec3{0, 1, 0});
        o.FigureBodies[Pelvis]->Position =
            vec3_add(w.FigureBodies[Pelvis]->Position, vec3_scale(forward, ahead));
        for (Wrestler* x : {&w, &o}) {
            x->BalanceError = x->WalkDrive = Vec3{0, 0, 0};
            for (Body* b : x->FigureBodies) b->Velocity = Vec3{0, 0, 0};
        }
        o.WalkDrive = vec3_scale(forward, -player_walk.z);
        w.LevelTicks = 0;
        w.Urge = 0;
    };
    place(4, {});
    int near = easy_commands(w, o, c);
    EXPECT_EQ(near & (CommandPushBoth | CommandPushOne), 0); // classic pushes here
    EXPECT_NE(near & (CommandTurnSide0 | CommandTurnSide1), 0);
    place(15, {});
    EXPECT_EQ(easy_commands(w, o, c), CommandWalk);
    // Held for the ticks between looks, even when the player comes.
    place(15, {0, 0, 0.7f});
    w.LevelTicks = 2;
    EXPECT_EQ(easy_commands(w, o, c), CommandWalk);
    EXPECT_EQ(easy_commands(w, o, c), CommandWalk);
    EXPECT_EQ(easy_commands(w, o, c), 0); // the next look: it waits
    // Not during the rise after the start.
    place(15, {});
    w.Phase = 3;
    w.PhaseTicks = 600;
    EXPECT_EQ(easy_commands(w, o, c) & CommandWalk, 0);
}

// The hard level's search is part of the world: a world saved while a search
// is under way, restored into itself or into another world, plans and plays
// on exactly as the original.
TEST(HardOpponent, WorldSavedMidSearchGoesOnAlike) {
    std::unique_ptr<World> world = new_world();
    start_hard_bout(*world, 1);
    run_to_mid_search(*world);
    WorldSnapshot snapshot;
    save_world(*world, snapshot);
    run_ticks(*world, 200);
    uint64_t hash = world_hash(*world);

    std::unique_ptr<World> other = new_world();
    restore_world(*other, snapshot);
    run_ticks(*other, 200);
    EXPECT_EQ(world_hash(*other), hash);
    restore_world(*world, snapshot);
    run_ticks(*world, 200);
    EXPECT_EQ(world_hash(*world), hash);
}

// Two worlds planning on one thread share its room for foreseen worlds:
// ticked in turn, each goes exactly as it goes alone.
TEST(HardOpponent, WorldsTickedInTurnMatchWorldsTickedAlone) {
    std::unique_ptr<World> a = new_world(), b = new_world();
    start_hard_bout(*a, 4);
    start_hard_bout(*b, 9);
    for (int i = 0; i < 1000; i++) {
        run_ticks(*a, 1);
        run_ticks(*b, 1);
    }
    uint64_t together[2] = {world_hash(*a), world_hash(*b)};
    a = new_world();
    start_hard_bout(*a, 4);
    run_ticks(*a, 1000);
    EXPECT_EQ(world_hash(*a), together[0]);
    b = new_world();
    start_hard_bout(*b, 9);
    run_ticks(*b, 1000);
    EXPECT_EQ(world_hash(*b), together[1]);
    EXPECT_NE(together[0], together[1]);
}

// The hash sees the search: worlds alike but for it hash apart.
TEST(HardOpponent, HashSeesTheSearch) {
    std::unique_ptr<World> world = new_world();
    start_hard_bout(*world, 2);
    run_to_mid_search(*world);
    std::unique_ptr<World> copy = new_world();
    copy_world(*copy, *world);
    EXPECT_EQ(world_hash(*copy), world_hash(*world));
    copy->Planners[0].BestScore += 1.0f;
    EXPECT_NE(world_hash(*copy), world_hash(*world));
    copy_world(*copy, *world);
    copy->Planners[0].ImageHash[PlanBase] ^= 1;
    EXPECT_NE(world_hash(*copy), world_hash(*world));
}

// Before the bout and after it the planner is idle, its images dropped, and
// the hard wrestler plays classic's choices (the start, in the waiting bout).
TEST(HardOpponent, IdleOutsideTheRunningBout) {
    std::unique_ptr<World> world = new_world();
    start_hard_bout(*world, 3);
    InputStateRecord input = no_input();
    bool planned = false;
    while (world->Bout.GameState != BoutDecided && world->Bout.TickCount < 20000) {
        game_tick(*world, input, 1);
        const PlannerState& p = world->Planners[0];
        if (world->Bout.GameState == BoutWaiting) {
            EXPECT_EQ(p.Stage, 0);
        }
        planned |= p.ImageBytes[PlanBase] > 0;
    }
    ASSERT_EQ(world->Bout.GameState, BoutDecided);
    EXPECT_TRUE(planned);
    game_tick(*world, input, 1);
    const PlannerState& p = world->Planners[0];
    EXPECT_EQ(p.Stage, 0);
    EXPECT_EQ(p.ImageBytes[PlanBase] + p.ImageBytes[PlanWork], 0);
    EXPECT_EQ(world->Bout.Wrestlers[0].LevelCommand, -1);
}

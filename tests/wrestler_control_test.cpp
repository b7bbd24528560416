/*
 * Checks how a wrestler turns input into motion: the command word read from held keys, the
 * referee's rules for deciding a bout, the walk and balance ramps, turn limits, and the balance
 * steps chosen by gait_stand and then carried out by gait_push_off and gait_swing. ControlTest
 * adds renew_world, which lets a table-driven test start each case from a fresh world, and
 * read_held_keys, which fills bout.KeyCommands for both key sets. Cases set keys, ticks and
 * contacts by hand, then either call one function or step the world.
 */
#include "game/arena.h"
#include "game/game_flow.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "physics/physics_step.h"
#include "physics_fixture.h"
#include "wrestler/control.h"

#include <cmath>

using namespace bb;

namespace {

struct ControlTest : GameSceneTest {
    BoutState& bout = world.Bout;
    // A new world for each case of a table, as each test gets.
    void renew_world() {
        WorldSnapshot fresh;
        // The world from new_world() goes away after this line; the snapshot keeps what
        // restore_world needs.
        save_world(*new_world(), fresh);
        restore_world(world, fresh);
        clear_physics_world(physics);
        // Clears physics and runs SetUp again, so the fixture's setup is redone as for a new test.
        SetUp();
    }
    // The command words of this tick from the keys held, as the game tick reads them.
    void read_held_keys() {
        for (int set = 0; set < 2; set++)
            bout.KeyCommands[set] = read_keys(Input.State.KeyDown, set);
    }
};

} // namespace

TEST(WrestlerGeometry, NegatedCosineAndDownCone) {
    // Gives the negated cosine of the angle opposite the third side. With 8.8 = 4.7 + 4.1 the
    // sides lie straight (angle 180 degrees), giving 1.
    EXPECT_EQ(negated_cosine(4.7f, 4.1f, 8.8f), 1.0f);
    // A third side of 0.5 is shorter than |4.7 - 4.1| = 0.6, so the angle is taken as 0, giving
    // -1; the 3-4-5 triangle is right-angled, giving 0.
    EXPECT_EQ(negated_cosine(4.1f, 4.7f, 0.5f), -1.0f);
    EXPECT_NEAR(negated_cosine(3, 4, 5), 0.0f, 1e-6f);
    // Outside the triangle but not caught by the guards: held to [-1, 1].
    EXPECT_LE(negated_cosine(4.7f, 4.1f, 0.3f), 1.0f);
    EXPECT_GE(negated_cosine(4.7f, 4.1f, 0.3f), -1.0f);

    Vec3 down = {0, -1, 0};
    // A vector already inside the cone is left as it is.
    clamp_to_down_cone(down, 0.3f);
    EXPECT_EQ(down.y, -1.0f);
    Vec3 flat = {0, 0, 1};
    clamp_to_down_cone(flat, 0.3f);
    // A flat vector is pulled to 0.3 from straight down: y = -cos 0.3 and z = sin 0.3.
    EXPECT_NEAR(flat.y, -std::cos(0.3f), 1e-6f);
    EXPECT_NEAR(flat.z, std::sin(0.3f), 1e-6f);
    EXPECT_EQ(flat.x, 0.0f);

    // An input of 0.35 of either sign maps to 0.105, which is 0.35 * 0.3; 0.2 passes unchanged.
    EXPECT_FLOAT_EQ(limit_filter_input(0.35f), 0.105f);
    EXPECT_FLOAT_EQ(limit_filter_input(-0.35f), 0.105f);
    EXPECT_EQ(limit_filter_input(0.2f), 0.2f);
}

TEST_F(ControlTest, CommandWordMasking) {
    start_bout(world);
    Wrestler& w = bout.Wrestlers[0];
    ControlValues c = values_with(0, world);
    Input.State.KeyDown[ScanUp] = 1;
    Input.State.KeyDown[ScanDown] = 1;
    Input.State.KeyDown[ScanEnter] = 1;
    Input.State.KeyDown[ScanW] = 1; // the other key set
    read_held_keys();
    struct Case {
        int phase;
        int state;
        int command;
    };
    const Case cases[] = {
        {0, BoutRunning, 4 | 8 | 32}, {3, BoutRunning, 4 | 8 | 32}, {1, BoutWaiting, 8},
        {2, BoutWaiting, 8},          {4, BoutWaiting, 8},          {5, BoutRunning, 8},
        {8, BoutRunning, 8},          {0, BoutDecided, 0},
    };
    for (const Case& k : cases) {
        w.Phase = k.phase;
        bout.GameState = k.state;
        EXPECT_EQ(command_word(w, bout.Wrestlers[1], c), k.command) << k.phase << " " << k.state;
    }
    // Under the same keys, control source 1 gives only 4, and source 7 gives nothing.
    w.ControlSource = 1;
    w.Phase = 0;
    bout.GameState = BoutRunning;
    EXPECT_EQ(command_word(w, bout.Wrestlers[1], c), 4);
    w.ControlSource = 7;
    EXPECT_EQ(command_word(w, bout.Wrestlers[1], c), 0);
}

TEST_F(ControlTest, RefereeWindowExemptionAndOutsideRule) {
    struct Case {
        const char* what;
        int body;
        int since_start;
        bool ground, outside;
        bool decided;
    };
    const Case cases[] = {
        {"hand down 51 ticks after the start", Hand0, 51, true, false, true},
        {"hand down 50 ticks after the start", Hand0, 50, true, false, false},
        {"foot on the ground inside", Foot0, 100, true, false, false},
        {"shin on the ground inside", Shin1, 100, true, false, false},
        {"foot on the ground outside", Foot1, 100, true, true, true},
        {"pelvis down", Pelvis, 100, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        renew_world();
        start_bout(world);
        step(5);
        bout.GameState = BoutRunning;
        // BoutStartTick is placed since_start ticks back: a hand down at 51 ticks decides the
        // bout, at 50 it does not.
        bout.BoutStartTick = bout.TickCount - k.since_start;
        Body& b = *bout.Wrestlers[1].FigureBodies[k.body];
        if (k.ground) b.LastGroundTick = bout.TickCount;
        if (k.outside) b.LastOutsideTick = bout.TickCount;
        int bodies = physics.BodyCount;
        // On a decision, wrestler 0 wins a point, both wrestlers go to phase 5, and one cube with
        // texture 2 is added at the next free body slot.
        controller_tick(physics, bout, bout.Wrestlers[1], bout.Wrestlers[0]);
        EXPECT_EQ(bout.GameState == BoutDecided, k.decided);
        if (k.decided) {
            EXPECT_EQ(bout.LastWinner, 0);
            EXPECT_EQ(bout.Score[0], 1);
            EXPECT_EQ(bout.Score[1], 0);
            EXPECT_EQ(bout.Wrestlers[0].Phase, 5);
            EXPECT_EQ(bout.Wrestlers[1].Phase, 5);
            EXPECT_EQ(physics.BodyCount, bodies + 1); // the winner's cube
            EXPECT_EQ(physics.Bodies[bodies].TextureIndex, 2);
        }
    }
}

TEST_F(ControlTest, WalkingImpulseTendsTo0768) {
    start_hidden_part(world);
    bout.Wrestlers[0].ControlSource = 0;
    Input.State.KeyDown[ScanUp] = 1;
    read_held_keys();
    step(150);
    // The drive approaches 0.768 with a factor of 0.96 per tick. At 150 ticks, 0.96^150 is about
    // 0.002, so the drive is nearly full.
    float drive = std::sqrt(vec3_length_squared(bout.Wrestlers[0].WalkDrive));
    EXPECT_NEAR(drive, 0.768f * (1 - std::pow(0.96f, 150.0f)), 0.005f);
}

TEST_F(ControlTest, BalanceGainRampsAndTheFigureStands) {
    start_hidden_part(world);
    step(100);
    // 1 - 0.99^100 is about 0.634.
    EXPECT_NEAR(bout.Wrestlers[0].BalanceGain, 1 - std::pow(0.99, 100), 1e-4);
    step(900);
    // After 1000 ticks in all, the head stands above 24.
    EXPECT_GT(bout.Wrestlers[0].FigureBodies[Head]->Position.y, 24.0f);
}

TEST_F(ControlTest, TurnsKeepTheFeetSymmetricOrAreRefused) {
    start_hidden_part(world);
    Wrestler& w = bout.Wrestlers[0];
    ControlValues c = values_with(0, world);
    c.TurnGain = 1;
    c.TurnCommand = 1.3f; // foot 0 would come within 0.2 of the centre line
    synthesise_pose(w, w, c);
    // The refused turn leaves the feet at x = ±0.5 with z = 0.
    EXPECT_EQ(w.FootTarget[0].x, 0.5f);
    EXPECT_EQ(w.FootTarget[0].z, 0.0f);
    EXPECT_EQ(w.FootTarget[1].x, -0.5f);
    c.TurnCommand = 0.1f;
    synthesise_pose(w, w, c);
    // A turn of 0.1 gives foot 0 z = -0.5 sin 0.1, about -0.0499, and foot 1 mirrors it through
    // the centre.
    EXPECT_NEAR(w.FootTarget[0].z, -0.5f * std::sin(0.1f), 1e-6f);
    EXPECT_EQ(w.FootTarget[1].x, -w.FootTarget[0].x);
    EXPECT_EQ(w.FootTarget[1].z, -w.FootTarget[0].z);
}

TEST_F(ControlTest, BalanceStepConditions) {
    struct Case {
        const char* what;
        int tick;
        bool feet_touching;
        bool hold;
        bool steps;
    };
    const Case cases[] = {
        {"after tick 250", 251, true, false, true},
        {"not before tick 250", 250, true, false, false},
        {"not with both feet in the air", 400, false, false, false},
        {"not while steps are held", 400, true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        renew_world();
        start_hidden_part(world);
        Wrestler& w = bout.Wrestlers[0];
        w.FootTarget[0] = {1.1f, -7.9f, 0};
        w.FootTarget[1] = {-1.1f, -7.9f, 0};
        bout.TickCount = k.tick;
        // A contact 5 ticks ago counts as touching; one 30 ticks ago counts as both feet in the
        // air.
        int touched = k.feet_touching ? k.tick - 5 : k.tick - 30;
        w.FigureBodies[Foot0]->LastContactTick = touched;
        w.FigureBodies[Foot1]->LastContactTick = touched;
        ControlValues c = values_with(0, world);
        c.Centre = {0, 0, 2}; // the centre well ahead of the support
        c.HoldSteps = k.hold;
        gait_stand(w, c);
        // Gait 8 marks a started balance step.
        EXPECT_EQ(w.Gait == 8, k.steps);
    }
}

TEST_F(ControlTest, StraightAheadBalanceStep) {
    start_hidden_part(world);
    Wrestler& w = bout.Wrestlers[0];
    w.FootTarget[0] = {1.1f, -7.9f, 0};
    w.FootTarget[1] = {-1.1f, -7.9f, 0};
    bout.TickCount = 300;
    // A contact one tick ago on foot 0 alone is enough to allow the step.
    w.FigureBodies[Foot0]->LastContactTick = 299;
    ControlValues c = values_with(0, world);
    c.Centre = {0, 0, 2};
    gait_stand(w, c);
    ASSERT_EQ(w.Gait, 8);
    EXPECT_EQ(w.GaitTicks, 0);
    EXPECT_FLOAT_EQ(w.StepVector.z, 3.0f); // L = 1.5 d, d = 2
    // x only from the widening bias: f = (1.1 - 0.5) 0.2 - 0.16.
    EXPECT_NEAR(w.StepVector.x, 0.04f, 1e-6f);
    // The step is taken with foot 0.
    EXPECT_EQ(w.StepSide, 0);
}

TEST_F(ControlTest, StanceResetOnThe90thStandingTick) {
    start_hidden_part(world);
    Wrestler& w = bout.Wrestlers[0];
    // From 88, the first call keeps standing; the second, the 90th standing tick, starts a side-1
    // step with x = -0.6.
    w.GaitTicks = 88;
    ControlValues c = values_with(0, world);
    gait_stand(w, c);
    EXPECT_EQ(w.Gait, 0);
    gait_stand(w, c);
    ASSERT_EQ(w.Gait, 8);
    EXPECT_EQ(w.StepSide, 1);
    EXPECT_NEAR(w.StepVector.x, -0.6f, 1e-6f);
    int ticks = 0;
    while (w.Gait != 0 && ticks < 100) {
        ControlValues s = values_with(0, world);
        // Gait 8 is push-off and the other step gaits are swing; calls continue until the gait
        // returns to 0.
        if (w.Gait == 8)
            gait_push_off(w, s);
        else
            gait_swing(w, s);
        ticks++;
    }
    // The reset step takes 26 calls. It leaves the feet back at ±1.1, with foot 1 at StandHeight
    // and the next step set to side 0.
    EXPECT_EQ(ticks, 26);
    EXPECT_NEAR(w.FootTarget[1].x, -1.1f, 0.01f);
    EXPECT_NEAR(w.FootTarget[0].x, 1.1f, 0.01f);
    EXPECT_EQ(w.FootTarget[1].y, w.StandHeight);
    EXPECT_EQ(w.StepSide, 0);
}

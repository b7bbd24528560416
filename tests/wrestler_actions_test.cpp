/*
 * Drives a wrestler's arm, gait and phase layers one call at a time on the GameSceneTest world,
 * setting counters, contact ticks and poses by hand and checking what each call leaves behind.
 * Most cases start from practice(), which opens the hidden part, hands wrestler 0 to control
 * source 0 and steps 300 ticks; the bout cases use start_bout instead. values_with builds the
 * ControlValues for a command word. arm_layer, gait_limp, gait_get_up, phase_layer, flinch and
 * computer_commands then read and change the Wrestler and the bout directly. Expected tick counts
 * therefore depend on each call being made once per simulated tick, in the order shown.
 */
#include "game/arena.h"
#include "game/game_flow.h"
#include "game/world.h"
#include "input/input.h"
#include "physics/physics_step.h"
#include "physics_fixture.h"
#include "wrestler/control.h"

#include <cmath>

using namespace bb;

namespace {

struct ActionTest : GameSceneTest {
    // Alias into the fixture's world, so cases read and set TickCount, GameState and the wrestlers
    // without going through world each time.
    BoutState& bout = world.Bout;
    // A lone practice figure, standing after a while.
    Wrestler& practice() {
        // Calling practice() again restarts the hidden part on the same world, which the flinch
        // test relies on for its second state.
        start_hidden_part(world);
        // Set before stepping, so all 300 ticks run under this source.
        bout.Wrestlers[0].ControlSource = 0;
        step(300);
        return bout.Wrestlers[0];
    }
};

} // namespace

TEST_F(ActionTest, BothPushKeysStartAOneHandPush) {
    Wrestler& w = practice();
    // With both push bits set, the expected arm action is 2, the same as a tap of the one-hand key
    // alone, and not the 1 that CommandPushBoth gives by itself.
    ControlValues c = values_with(CommandPushBoth | CommandPushOne, world);
    arm_layer(w, w, c);
    EXPECT_EQ(w.ArmAction, 2);
}

TEST_F(ActionTest, TapSlapsOnceWithTheRearmostHand) {
    Wrestler& w = practice();
    // Put hand 1 behind hand 0 along Forward (0, 0, 1).
    w.FigureBodies[Hand1]->Position.z = w.FigureBodies[Hand0]->Position.z - 1;
    ControlValues c = values_with(CommandPushOne, world);
    // The practice figure stands in as its own opponent.
    arm_layer(w, w, c);
    EXPECT_EQ(w.ArmAction, 2);
    // Side 1 is the hand just moved behind, so the rearmost hand is the one chosen.
    EXPECT_EQ(w.ArmSide, 1);
    int posing = 0;
    // The cap of 100 calls stops a slap that never ends from hanging the test.
    while (w.ArmAction == 2 && posing < 100) {
        ControlValues k = values_with(0, world);
        arm_layer(w, w, k);
        // No key is held after the tap, so only the chosen hand is aimed on every posing tick.
        EXPECT_TRUE(k.AimSet[1]);
        EXPECT_FALSE(k.AimSet[0]); // no slap series
        posing++;
    }
    EXPECT_EQ(posing, 22); // ticks n = 0..21, the last one ending it
    EXPECT_EQ(w.ArmAction, 0);
    // Once the slap ends, the cooldown is left at 9.
    EXPECT_EQ(w.ArmCooldown, 9);
}

TEST_F(ActionTest, HeldSlapKeyGivesTwoHandSlapsEvery21Ticks) {
    Wrestler& w = practice();
    // Starting the cooldown far below zero keeps it from holding back the first slap, whatever
    // practice() left it at.
    w.ArmCooldown = -50;
    int starts = 0, both = 0;
    int last_side = -1, alternations = 0;
    for (int tick = 0; tick < 200; tick++) {
        ControlValues c = values_with(CommandPushOne, world);
        int before = w.ArmTicks;
        arm_layer(w, w, c);
        // A new slap shows as action 2 with an ArmTicks that did not grow across the call, meaning
        // the counter restarted.
        if (w.ArmAction == 2 && w.ArmTicks <= before) {
            starts++;
            if (last_side >= 0 && w.ArmSide != last_side) alternations++;
            last_side = w.ArmSide;
        }
        // Counts the ticks on which both hands are aimed at once.
        if (c.AimSet[0] && c.AimSet[1]) both++;
    }
    // 200 held ticks at one start every 21 ticks gives 200 / 21 = 9.5, so at least 9 starts.
    EXPECT_GE(starts, 9);
    EXPECT_GT(both, 150); // after the first slap, both arms slap
    EXPECT_GE(w.ArmCooldown, 200);
}

TEST_F(ActionTest, TwoHandPushStraightensTheArmsAndLeansIn) {
    Wrestler& w = practice();
    ControlValues start = values_with(CommandPushBoth, world);
    arm_layer(w, w, start);
    ASSERT_EQ(w.ArmAction, 1);
    for (int n = 0; n <= 44; n++) {
        ControlValues c = values_with(0, world);
        arm_layer(w, w, c);
        // f ramps from 0 to 1 over n = 8..38. For example, n = 23 gives f = 0.5, so the aim weight
        // is 0.5 * 0.3 + 0.7 = 0.85 and the elbow bend is (1 - 0.25) * 2.7 = 2.025.
        float f = n < 8 ? 0.0f : n > 38 ? 1.0f : (n - 8) / 30.0f;
        EXPECT_FLOAT_EQ(c.AimWeight[0], f * 0.3f + 0.7f) << n;
        EXPECT_FLOAT_EQ(c.ElbowBend[1], (1 - f * f) * 2.7f) << n;
        // The shoulder drive strength is exactly 0.14 on every push tick, and the turn gain is
        // halved.
        EXPECT_EQ(w.Drives[Shoulder0].Strength, 0.14f);
        EXPECT_EQ(c.TurnGain, 0.5f);
        // The action reads 1 up to n = 43 and drops to 0 on n = 44, the 45th call after the start.
        EXPECT_EQ(w.ArmAction, n < 44 ? 1 : 0) << n;
    }
    // Both hands touching something: the centre shifts by 2.7 backwards.
    w.ArmAction = 1;
    // The push is put back at tick 10, with both hands marked as touching on this very tick.
    w.ArmTicks = 10;
    w.FigureBodies[Hand0]->LastContactTick = bout.TickCount;
    w.FigureBodies[Hand1]->LastContactTick = bout.TickCount;
    ControlValues c = values_with(0, world);
    arm_layer(w, w, c);
    EXPECT_FLOAT_EQ(c.Centre.z, -2.7f);
}

TEST_F(ActionTest, LimpDrivesAreOffButLowHandsReachUp) {
    Wrestler& w = practice();
    // Gait 3 is the limp gait under test, with its count starting from 0.
    w.Gait = 3;
    w.GaitTicks = 0;
    for (Body* b : w.FigureBodies) b->Velocity = {1, 0, 0}; // moving: stays limp
    // The chest and head were last on the ground 200 ticks ago, so neither counts as down yet.
    w.FigureBodies[Chest]->LastGroundTick = bout.TickCount - 200;
    w.FigureBodies[Head]->LastGroundTick = bout.TickCount - 200;
    ControlValues c = values_with(0, world);
    c.Support = {0, 100, 0}; // both hands count as low
    gait_limp(w, c);
    EXPECT_EQ(w.Gait, 3);
    for (int j = 0; j < FigureJointCount; j++) {
        bool arm = j == Shoulder0 || j == Elbow0 || j == Shoulder1 || j == Elbow1;
        // Only the four shoulder and elbow drives keep a weak 0.01; every other joint is fully
        // off.
        EXPECT_EQ(w.Drives[j].Strength, arm ? 0.01f : 0.0f) << j;
    }
    // The head on the ground: every drive off.
    w.FigureBodies[Head]->LastGroundTick = bout.TickCount;
    gait_limp(w, c);
    for (int j = 0; j < FigureJointCount; j++) EXPECT_EQ(w.Drives[j].Strength, 0.0f);
    // At rest it starts getting up.
    for (Body* b : w.FigureBodies) b->Velocity = b->AngularVelocity = {0, 0, 0};
    gait_limp(w, c);
    // With no linear or angular velocity left, the gait moves to 12 (get-up), and its count
    // already reads 1 after this call.
    EXPECT_EQ(w.Gait, 12);
    EXPECT_EQ(w.GaitTicks, 1);
}

TEST_F(ActionTest, GetUpRampsTheRestPose) {
    Wrestler& w = practice();
    w.Gait = 12;
    w.GaitTicks = 0;
    for (int t = 0; t <= 200; t++) {
        ControlValues c = values_with(0, world);
        // Gait and GaitTicks are set before each call, so each t is checked on its own, even if
        // the previous call changed them.
        w.GaitTicks = t;
        w.Gait = 12;
        gait_get_up(w, c);
        // The waist strength grows by 0.00025 per tick and is capped at 0.05 from t = 200 on. For
        // example, t = 2 gives 0.0005.
        float expected = std::min(t * 0.00025f, 0.05f);
        if (t == 0 || t == 1 || t == 2 || t == 200) {
            EXPECT_FLOAT_EQ(w.Drives[Waist].Strength, expected) << t;
        }
    }
    EXPECT_FLOAT_EQ(w.Drives[Waist].Strength, 0.05f);
    EXPECT_EQ(w.WalkDrive.x, 0.0f);
}

TEST_F(ActionTest, OnItsBackItRollsToTheOtherSideEachAttempt) {
    Wrestler& w = practice();
    // Lay the pelvis on its back: its local z (forward) points up.
    mat3_identity(w.FigureBodies[Pelvis]->Orientation);
    // A quarter turn about x makes the pelvis's local z point up. The assertion below confirms
    // this before the test relies on it.
    mat3_post_rotate_x(w.FigureBodies[Pelvis]->Orientation, 1.5707964f);
    ASSERT_GT(mat3_transpose_mul_vec(Vec3{0, 0, 1}, w.FigureBodies[Pelvis]->Orientation).y, 0.5f);
    int side = w.RollSide;
    for (int attempt = 0; attempt < 2; attempt++) {
        w.Gait = 12;
        // Each attempt enters at GaitTicks 100, and the call moves the gait on to 13.
        w.GaitTicks = 100;
        ControlValues c = values_with(0, world);
        gait_get_up(w, c);
        EXPECT_EQ(w.Gait, 13);
        // RollSide flips on the first attempt and flips back on the second, so successive attempts
        // alternate sides.
        EXPECT_EQ(w.RollSide, attempt == 0 ? 1 - side : side);
        EXPECT_EQ(w.HipFold, 0.0f);
    }
}

TEST_F(ActionTest, FinalStageEndsWhenAFootLeftTheGround) {
    Wrestler& w = practice();
    w.Gait = 12;
    w.GaitTicks = 20050;
    w.KneeFold = 2;
    w.HipFold = 2;
    w.FigureBodies[Foot0]->LastGroundTick = bout.TickCount;
    // Foot 1 was last on the ground 301 ticks ago, so it counts as having left it.
    w.FigureBodies[Foot1]->LastGroundTick = bout.TickCount - 301;
    ControlValues c = values_with(0, world);
    c.Support = {0, -100, 0}; // the head is high above it: the attempt counts as up
    w.BalanceGain = 0.5f;
    gait_get_up(w, c);
    EXPECT_EQ(w.Gait, 0);
    EXPECT_EQ(w.GaitTicks, 1);
    // Leaving get-up zeroes the balance gain even though it was set to 0.5 just above, and sets
    // narrow feet at x = ±0.3, with foot 1 at StandHeight.
    EXPECT_EQ(w.BalanceGain, 0.0f);
    EXPECT_EQ(w.FootTarget[0].x, 0.3f);
    EXPECT_EQ(w.FootTarget[1].x, -0.3f);
    EXPECT_EQ(w.FootTarget[1].y, w.StandHeight);
}

TEST_F(ActionTest, SuccessfulAttemptStandsWithNarrowFeet) {
    Wrestler& w = practice();
    w.Gait = 12;
    w.GaitTicks = 20100;
    w.KneeFold = 2;
    w.HipFold = 0.2f; // unfolded: up
    w.FigureBodies[Foot0]->LastGroundTick = bout.TickCount;
    w.FigureBodies[Foot1]->LastGroundTick = bout.TickCount;
    ControlValues c = values_with(0, world);
    c.Support = {0, -100, 0};
    gait_get_up(w, c);
    EXPECT_EQ(w.Gait, 0);
    EXPECT_EQ(w.BalanceGain, 0.0f);
    // Even a successful stand ends with the narrow ±0.3 stance, zero pitch and an even 0.5 weight
    // share.
    EXPECT_EQ(w.FootTarget[0].x, 0.3f);
    EXPECT_EQ(w.Pitch, 0.0f);
    EXPECT_EQ(w.WeightShare, 0.5f);
}

TEST_F(ActionTest, SettleNeeds101CalmTicks) {
    Wrestler& w = practice();
    w.Phase = 4;
    w.PhaseTicks = 100;
    w.BalanceError = {0.7f, 0, 0}; // knocked off balance at T = 100
    ControlValues c = values_with(CommandWalk, world);
    phase_layer(w, w, c);
    // A balance error of 0.7 keeps phase 4, restarts PhaseTicks at 1 and clears the walk command.
    EXPECT_EQ(w.Phase, 4);
    EXPECT_EQ(w.PhaseTicks, 1);
    EXPECT_EQ(c.Command, 0);
    w.BalanceError = {0, 0, 0};
    // After that restart, 100 calm calls still leave phase 4; the next call, the 101st calm one,
    // moves to phase 1.
    for (int i = 0; i < 100; i++) phase_layer(w, w, c);
    EXPECT_EQ(w.Phase, 4);
    phase_layer(w, w, c);
    EXPECT_EQ(w.Phase, 1);
}

TEST_F(ActionTest, CrouchInHoldsItsCountWhileStepping) {
    Wrestler& w = practice();
    w.Phase = 1;
    w.PhaseTicks = 50;
    w.Gait = 9;
    ControlValues c = values_with(0, world);
    // While stepping (gait 9), a count of 50 comes back as 49 and steps are held.
    phase_layer(w, w, c);
    EXPECT_EQ(w.PhaseTicks, 49);
    EXPECT_TRUE(c.HoldSteps);
    w.PhaseTicks = 95;
    // A count of 95 comes back as 90 rather than 94.
    phase_layer(w, w, c);
    EXPECT_EQ(w.PhaseTicks, 90);
    w.Gait = 0;
    w.PhaseTicks = 80;
    // With the gait back to 0 and the count at 80, the crouch ends: phase 2, arm action 3, and the
    // count restarts at 1.
    phase_layer(w, w, c);
    EXPECT_EQ(w.Phase, 2);
    EXPECT_EQ(w.ArmAction, 3);
    EXPECT_EQ(w.PhaseTicks, 1);
}

TEST_F(ActionTest, BoutStartsWhenTheSecondPairOfHandsIsDown) {
    start_bout(world);
    step(5);
    for (Wrestler* w = bout.Wrestlers; w != bout.Wrestlers + bout.WrestlerCount; w++) {
        w->Phase = 2;
        w->PhaseTicks = 100;
        // Every hand contact is pushed back to tick -100, so no hand counts as down until it is
        // set below.
        w->FigureBodies[Hand0]->LastContactTick = w->FigureBodies[Hand1]->LastContactTick = -100;
    }
    bout.Wrestlers[0].FigureBodies[Hand0]->LastContactTick = bout.TickCount;
    ControlValues c = values_with(0, world);
    // One wrestler's hand down leaves the bout waiting.
    phase_layer(bout.Wrestlers[0], bout.Wrestlers[1], c);
    EXPECT_EQ(bout.GameState, BoutWaiting);
    bout.Wrestlers[1].FigureBodies[Hand1]->LastContactTick = bout.TickCount;
    // The other wrestler's hand makes both pairs down, so the bout runs from this tick.
    phase_layer(bout.Wrestlers[1], bout.Wrestlers[0], c);
    EXPECT_EQ(bout.GameState, BoutRunning);
    EXPECT_EQ(bout.BoutStartTick, bout.TickCount);
    EXPECT_EQ(bout.Wrestlers[1].Phase, 2); // it notices on its next tick
    phase_layer(bout.Wrestlers[0], bout.Wrestlers[1], c);
    // Wrestler 0's next phase call sees the running bout, moves to phase 3 and drops any arm
    // action.
    EXPECT_EQ(bout.Wrestlers[0].Phase, 3);
    EXPECT_EQ(bout.Wrestlers[0].ArmAction, 0);
}

TEST_F(ActionTest, BowAndImpatienceTiming) {
    Wrestler& w = practice();
    // A by-value copy serves as the opponent; its phase counters are set by hand below.
    Wrestler o = w;
    // Two calm wrestlers after a bout bow once both have been calm 100 ticks.
    w.Phase = o.Phase = 5;
    w.PhaseTicks = 0;
    // The opponent is already past 100 calm ticks, so the wait depends on w alone: 102 calls.
    o.PhaseTicks = 101;
    int ticks = 0;
    while (w.Phase == 5 && ticks < 1000) {
        ControlValues c = values_with(0, world);
        phase_layer(w, o, c);
        ticks++;
    }
    EXPECT_EQ(w.Phase, 6);
    EXPECT_EQ(ticks, 102);
    int bow = 0;
    while (w.Phase == 6 && bow < 1000) {
        ControlValues c = values_with(0, world);
        phase_layer(w, o, c);
        bow++;
    }
    // The bow lasts 141 calls and ends in free play (phase 0), with the bow bend back at 0.
    EXPECT_EQ(bow, 141);
    EXPECT_EQ(w.Phase, 0);
    EXPECT_EQ(w.BowBend, 0.0f);

    // An opponent that never calms down: bob after 701 calm ticks, then count from -500.
    w.Phase = 5;
    w.PhaseTicks = 0;
    o.Phase = 5;
    o.PhaseTicks = 0;
    ticks = 0;
    while (w.Phase == 5 && ticks < 2000) {
        ControlValues c = values_with(0, world);
        phase_layer(w, o, c);
        // Resetting the opponent's count every tick keeps it from ever being calm, so w waits out
        // 701 of its own ticks and moves to phase 7 on call 702.
        o.PhaseTicks = 0;
        ticks++;
    }
    EXPECT_EQ(w.Phase, 7);
    EXPECT_EQ(ticks, 702);
    while (w.Phase == 7) {
        ControlValues c = values_with(0, world);
        phase_layer(w, o, c);
    }
    EXPECT_EQ(w.Phase, 5);
    // After the bob, w is back in phase 5 with PhaseTicks at -499, one tick into its count from
    // -500.
    EXPECT_EQ(w.PhaseTicks, -499);
}

TEST_F(ActionTest, FlinchReturnsToFreePlayOrTheAfterBoutPhase) {
    // practice() restarts the hidden part for each state before GameState is overwritten.
    for (int state : {HiddenPart, BoutDecided}) {
        Wrestler& w = practice();
        bout.GameState = state;
        physics.SoundCount = 0; // as a tick starts
        // The flinch queues exactly one sound, effect 5 on voice 2, and puts the figure into phase
        // 8.
        flinch(physics, w);
        ASSERT_EQ(physics.SoundCount, 1);
        EXPECT_EQ(physics.Sounds[0].Effect, 5);
        EXPECT_EQ(physics.Sounds[0].VoiceId, 2);
        int ticks = 0;
        while (w.Phase == 8 && ticks < 200) {
            ControlValues c = values_with(0, world);
            phase_layer(w, w, c);
            ticks++;
        }
        // The flinch lasts 77 calls, then returns to phase 0 in the hidden part or to phase 5
        // after a decided bout, with PhaseTicks at -199 either way.
        EXPECT_EQ(ticks, 77);
        EXPECT_EQ(w.Phase, state == HiddenPart ? 0 : 5);
        EXPECT_EQ(w.PhaseTicks, -199);
    }
}

TEST_F(ActionTest, ComputerOpponent) {
    start_bout(world);
    step(3);
    bout.GameState = BoutRunning;
    Wrestler& w = bout.Wrestlers[1];
    Wrestler& o = bout.Wrestlers[0];
    auto place = [&](float ahead) {
        // Move o's pelvis straight ahead of w's along w's facing.
        Vec3 side = mat3_row(w.FigureBodies[Pelvis]->Orientation, 0);
        // Forward is the pelvis's side axis, flattened onto the ground and crossed with up.
        Vec3 forward = vec3_cross(vec3_normalized(Vec3{side.x, 0, side.z}), Vec3{0, 1, 0});
        o.FigureBodies[Pelvis]->Position =
            vec3_add(w.FigureBodies[Pelvis]->Position, vec3_scale(forward, ahead));
        for (Wrestler* x : {&w, &o}) {
            // Balance errors, walk drives and body velocities are zeroed, so only the distance
            // decides the command.
            x->BalanceError = x->WalkDrive = Vec3{0, 0, 0};
            for (Body* b : x->FigureBodies) b->Velocity = Vec3{0, 0, 0};
        }
    };
    ControlValues c = values_with(0, world);
    w.Urge = 0;
    place(10);
    EXPECT_EQ(computer_commands(w, o, c), CommandWalk);
    place(4);
    // At distance 4 the computer pushes with both hands twice and then once with one hand; Urge
    // reads 24 after these three calls.
    EXPECT_EQ(computer_commands(w, o, c), CommandPushBoth);
    EXPECT_EQ(computer_commands(w, o, c), CommandPushBoth);
    EXPECT_EQ(computer_commands(w, o, c), CommandPushOne);
    EXPECT_EQ(w.Urge, 24);
    place(-10); // behind: never walk towards it
    EXPECT_EQ(computer_commands(w, o, c) & CommandWalk, 0);

    bout.GameState = BoutWaiting;
    place(30);
    for (int tick : {150, 151, 299, 300, 451}) {
        bout.TickCount = tick;
        // While waiting, it sends start only when the tick mod 300 is past 150. Ticks 151, 299 and
        // 451 start; 150 and 300 walk.
        bool start = tick % 300 > 150;
        EXPECT_EQ(computer_commands(w, o, c), start ? CommandStart : CommandWalk) << tick;
    }
}

TEST_F(ActionTest, ComputerInTheHiddenPartOnlyFlinches) {
    start_hidden_part(world);
    step(20);
    Wrestler& w = bout.Wrestlers[0];
    ControlValues c = values_with(0, world);
    // The pelvis was touched this tick: in the hidden part the computer sends no command and the
    // figure flinches (phase 8).
    w.FigureBodies[Pelvis]->LastContactTick = bout.TickCount;
    EXPECT_EQ(computer_commands(w, w, c), 0);
    EXPECT_EQ(w.Phase, 8);
}

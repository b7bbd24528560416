/*
 * Runs one controller tick for each wrestler. The tick builds fresh ControlValues from the body
 * state and lets the referee end a running bout. It then takes a command word from keys or a
 * computer level and turns it, the ring-edge push and the post-bout approach into WalkDrive. After
 * that it runs the phase and arm layers, places the support point between the soles, tests for a
 * fall and dispatches the gait. WalkDrive, Phase and Gait carry over from tick to tick; everything
 * in ControlValues is rebuilt each time.
 */
#include "physics/box.h"
#include "wrestler/control.h"

namespace bb {

int read_keys(const uint8_t* key_down, int set) {
    // Set-1 scan codes: arrows, Backspace, Enter; A, D, W, S, left Shift, Ctrl.
    static const uint8_t Keys[2][6] = {
        {0x4B, 0x4D, 0x48, 0x50, 0x0E, 0x1C},
        {0x1E, 0x20, 0x11, 0x1F, 0x2A, 0x1D},
    };
    int command = 0;
    for (int i = 0; i < 6; i++)
        if (key_down[Keys[set][i]]) command |= 1 << i;
    return command;
}

void flinch(PhysicsWorld& world, Wrestler& w) {
    w.PhaseTicks = 0;
    w.Phase = 8;
    queue_sound(world, 5, 1.0f, 0.75f, 2);
}

void decide_bout(PhysicsWorld& world, BoutState& bout, Wrestler& loser, Body& part) {
    bout.ResultTicks = 0;
    bout.GameState = BoutDecided;
    bout.MusicCue = 9;
    // The winner is the other slot: a loser in slot 0 gives winner 1, and any other loser gives 0.
    bout.LastWinner = &loser == &bout.Wrestlers[0] ? 1 : 0;
    bout.Score[bout.LastWinner] += 1;
    throw_cube(world, Vec3{-30, 16, -15}, part.Position, 50, 2 + bout.LastWinner);
    for (int k = 0; k < bout.WrestlerCount; k++) bout.Wrestlers[k].Phase = 5;
}

int command_word(Wrestler& w, Wrestler& o, ControlValues& c) {
    int command = 0;
    switch (w.ControlSource) {
    case 0:
    case 1:
        command = c.Bout->KeyCommands[w.ControlSource];
        break;
    case 2:
        command = w.Level == LevelEasy   ? easy_commands(w, o, c)
                  : w.Level == LevelHard ? planned_commands(w, o, c)
                                         : computer_commands(w, o, c);
        break;
    default:
        break;
    }
    // Outside free and rise, only the start bit passes.
    if (w.Phase != 0 && w.Phase != 3) command &= CommandStart;
    if (c.Bout->GameState == BoutDecided) command = 0;
    return command;
}

static bool is_foot_or_shin(int i) {
    return i == Foot0 || i == Shin0 || i == Foot1 || i == Shin1;
}

static void referee(PhysicsWorld& world, BoutState& bout, Wrestler& w) {
    int32_t tick = bout.TickCount;
    // No call is made until more than 50 ticks after the bout started.
    if (!(bout.BoutStartTick < tick - 50)) return;
    for (int i = 0; i < FigureBodyCount; i++) {
        Body& b = *w.FigureBodies[i];
        // A body is down if it touched the ground within the last tick, unless it is a foot or
        // shin, or if it touched outside at all.
        bool down = (!is_foot_or_shin(i) && b.LastGroundTick >= tick - 1) ||
                    b.LastOutsideTick >= tick - 1;
        // decide_bout sets BoutDecided, so later bodies in this loop decide nothing more.
        if (down && bout.GameState == BoutRunning) decide_bout(world, bout, w, b);
    }
}

static Vec3 horizontal(Vec3 v) {
    return Vec3{v.x, 0.0f, v.z};
}

void controller_tick(PhysicsWorld& world, BoutState& bout, Wrestler& w, Wrestler& o) {
    ControlValues c = {};
    c.World = &world;
    c.Bout = &bout;
    c.Centre = wrestler_centre_of_mass(w);
    c.CentreVelocity = wrestler_mean_velocity(w);
    c.Spin = wrestler_angular_momentum(w, c.Centre, c.CentreVelocity);
    c.Lean = 0.1f;
    c.ElbowBend[0] = c.ElbowBend[1] = 0.2f;
    c.WristBend[0] = c.WristBend[1] = 1.5f;

    referee(world, bout, w);
    bout.ResultTicks += 1;

    Body& pelvis = *w.FigureBodies[Pelvis];
    c.Side = vec3_normalized(horizontal(mat3_transpose_mul_vec(Vec3{1, 0, 0}, pelvis.Orientation)));
    c.Forward = vec3_cross(c.Side, Vec3{0, 1, 0});

    c.Command = command_word(w, o, c);

    // Walk towards a fallen or beaten opponent after a bout.
    if ((bout.ResultTicks < 200 && bout.GameState == BoutDecided) ||
        (o.Gait == 3 && bout.GameState == BoutWaiting)) {
        Vec3 d = horizontal(vec3_sub(wrestler_centre_of_mass(o), wrestler_centre_of_mass(w)));
        // The pull applies only within 40 units (1600 squared) and while the balance error exceeds
        // 0.4.
        if (vec3_length_squared(d) < 1600.0f && vec3_length_squared(w.BalanceError) > 0.16f)
            vec3_add_to(w.WalkDrive, vec3_scale(vec3_normalized(d), 0.14f));
    }

    // Near the ring's edge, a push away from its centre axis.
    float e = 0.0f;
    float ax = c.Centre.x < 0 ? -c.Centre.x : c.Centre.x;
    float az = c.Centre.z < 0 ? -c.Centre.z : c.Centre.z;
    // Between 22 and 45 units off either axis, the outward drive is 1.5 × 0.04 = 0.06 a tick.
    if ((ax > 22.0f && ax < 45.0f) || (az > 22.0f && az < 45.0f)) e = 1.5f;
    if (bout.GameState == BoutDecided && bout.ResultTicks > 300 &&
        vec3_length_squared(w.BalanceError) > 0.64f && w.Gait != 12 && w.Gait != 13)
        e = 0.6f;
    vec3_add_to(w.WalkDrive,
                vec3_scale(vec3_scale(vec3_normalized(horizontal(c.Centre)), e), 0.04f));

    for (int j = 0; j < FigureJointCount; j++) w.Drives[j].Strength = j < 8 ? 0.1f : 0.02f;
    w.Drives[Neck].Strength = 0.003f;

    vec3_add_to(c.CentreVelocity, vec3_cross(c.Spin, Vec3{0, -0.00001f, 0}));

    if (c.Command & CommandWalk) vec3_add_to(w.WalkDrive, vec3_scale(c.Forward, 0.032f));
    if (c.Command & CommandTurnSide1) {
        vec3_sub_from(w.WalkDrive, vec3_scale(c.Side, 0.016f));
        // Side 1 sets +0.12 and side 0 subtracts 0.12, so both bits together give 0.
        c.TurnCommand = 0.12f;
    }
    if (c.Command & CommandTurnSide0) {
        vec3_add_to(w.WalkDrive, vec3_scale(c.Side, 0.016f));
        c.TurnCommand -= 0.12f;
    }

    // A limp fall drops any pre-bout phase back to free; post-bout phases 5 and above are kept.
    if (w.Gait == 3 && w.Phase < 5) w.Phase = 0;
    phase_layer(w, o, c);
    arm_layer(w, o, c);

    vec3_sub_from(c.CentreVelocity, vec3_scale(w.WalkDrive, 0.1f));
    // WalkDrive decays 4% a tick, so drive left alone halves in about 17 ticks.
    w.WalkDrive = vec3_scale(w.WalkDrive, 0.96f);

    // The sole points: a foot's centre plus its local (0, -1, 0.02).
    Body& foot0 = *w.FigureBodies[Foot0];
    Body& foot1 = *w.FigureBodies[Foot1];
    Vec3 q0 =
        vec3_add(foot0.Position, mat3_transpose_mul_vec(Vec3{0, -1, 0.02f}, foot0.Orientation));
    Vec3 q1 =
        vec3_add(foot1.Position, mat3_transpose_mul_vec(Vec3{0, -1, 0.02f}, foot1.Orientation));
    // WeightShare 1 puts the support at foot 0's sole, 0 at foot 1's, and 0.5 halfway between.
    c.Support = vec3_add(vec3_scale(q0, w.WeightShare), vec3_scale(q1, 1.0f - w.WeightShare));
    c.SupportShare = w.WeightShare;

    c.Lean -= vec3_dot(c.Forward, w.WalkDrive) * 0.15f;
    w.Turn = 0.0f;

    // Fall test: the head too low over the support.
    if (w.FigureBodies[Head]->Position.y < c.Support.y + 9.0f && w.Gait != 12 && w.Gait != 13 &&
        w.Gait != 3) {
        w.Gait = 3;
        float feet_y =
            (o.FigureBodies[Foot0]->Position.y + o.FigureBodies[Foot1]->Position.y) / 2.0f;
        // The opponent counts as standing when its head is more than 3 above the mean height of
        // its feet.
        bool o_stands = feet_y + 3.0f < o.FigureBodies[Head]->Position.y;
        if (o_stands && bout.GameState == BoutDecided && (o.Phase == 5 || o.Phase == 7) &&
            vec3_length_squared(o.BalanceError) < 1.96f)
            flinch(world, o);
    }

    int gait = w.Gait;
    switch (gait) {
    case 0:
        gait_stand(w, c);
        break;
    case 8:
        gait_push_off(w, c);
        break;
    case 9:
        gait_swing(w, c);
        break;
    case 3:
        gait_limp(w, c);
        // Limp returns before pose synthesis, so the drives it set stand as they are.
        return;
    case 12:
        gait_get_up(w, c);
        break;
    case 13:
        gait_roll_over(w, c);
        break;
    default:
        break;
    }
    // Get-up and roll-over skip pose synthesis while they remain the gait; a tick on which they
    // hand over to another gait still synthesises a pose.
    if ((gait == 12 || gait == 13) && w.Gait == gait) return;

    synthesise_pose(w, o, c);

    // Holding start in free phase slackens drives 0 to 7 after the pose is built.
    if (w.Phase == 0 && (c.Command & CommandStart))
        for (int j = 0; j <= 7; j++) w.Drives[j].Strength = 0.0f;
}

void run_all_controllers(PhysicsWorld& world, BoutState& bout) {
    Wrestler* first = bout.Wrestlers;
    Wrestler* end = first + bout.WrestlerCount;
    for (Wrestler* w = first; w != end; w++) {
        Wrestler* o = w;
        // The first wrestler faces the second, each later wrestler faces the one before it, and a
        // lone wrestler is its own opponent.
        if (w == first && end - first > 1)
            o = w + 1;
        else if (w != first)
            o = w - 1;
        controller_tick(world, bout, *w, *o);
    }
}

} // namespace bb

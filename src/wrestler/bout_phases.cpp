// The ritual around a bout: settle, crouch in, start crouch (the bout starts
// when both have a hand down), rise; after the bout stand, bow or bob
// impatiently; flinch when hit. T below is PhaseTicks.
#include "wrestler/control.h"

#include <cmath>

namespace bb {

// Runs the pre-bout and post-bout rituals as a state machine on Phase and PhaseTicks, one step per
// controller tick through phase_layer. Each step writes pose targets into the tick's
// ControlValues, advances its count, and on finishing sets the next Phase and resets the count.
// Before a bout the chain is 4, then 1, then 2, then 3, then free (0). After a bout, phase 5 leads
// to a bow (6) and back to free, or to impatience (7) and back to 5. A flinch (8) returns to free
// or to 5. Phase 2 also sets the shared bout state running once both wrestlers have a hand down.
static void settle(Wrestler& w, ControlValues& c) {
    c.Command = 0;
    // A balance error of length 0.6 or more restarts the count, so crouching in begins only after
    // more than 100 steady ticks in a row.
    if (vec3_length_squared(w.BalanceError) >= 0.36f)
        w.PhaseTicks = 0;
    else if (w.PhaseTicks > 100) {
        w.Phase = 1;
        w.PhaseTicks = 0;
    }
    w.PhaseTicks += 1;
}

static void crouch_in(Wrestler& w, ControlValues& c) {
    int& t = w.PhaseTicks;
    c.Command = 0;
    c.HoldSteps = true;
    // f ramps over 60 ticks, so it is 0.5 at t = 30 and stays at 1 from t = 60 on.
    float f = t * 0.016666668f;
    if (f > 1.0f) f = 1.0f;
    Vec3 square = vec3_sub(w.FootTarget[0], Vec3{1.3f, w.StandHeight, 0});
    // On ticks 4 and 70, a step is asked for if the first foot target lies more than 0.4 from its
    // square spot, 1.3 to the side at stand height.
    if ((t == 70 || t == 4) && vec3_length_squared(square) > 0.16f) c.StepRequest = true;
    if (t == 80) {
        t = 0;
        w.ArmAction = 3;
        w.Phase = 2;
    }
    c.Squat = smoothstep(f) * 1.2f;
    // The perceived centre moves back along Forward by (1 - f) f 0.4, which is 0.1 at f = 0.5 and
    // nothing at either end.
    vec3_sub_from(c.Centre, vec3_scale(c.Forward, (1.0f - f) * f * 0.4f));
    if (w.Gait == 0)
        t += 1;
    else if (t > 90)
        t = 90; // a step is under way: hold the count back
    else if (t > 0)
        t -= 1;
}

static bool hand_down(const Wrestler& w, int32_t tick) {
    return w.FigureBodies[Hand0]->LastContactTick > tick - 20 ||
           w.FigureBodies[Hand1]->LastContactTick > tick - 20;
}

static void start_crouch(Wrestler& w, Wrestler& o, ControlValues& c) {
    // g ramps over 90 ticks and drives the lean, the bend and the arms' aim weight.
    float g = w.PhaseTicks * 0.011111111f;
    if (g > 1.0f) g = 1.0f;
    w.PhaseTicks += 1;
    float h = smoothstep(g);
    c.HoldSteps = true;
    c.Squat = 1.25f;
    c.Lean = h * 0.7f;
    c.Bend = h * 1.1f;
    vec3_add_to(c.CentreVelocity, vec3_scale(c.Forward, -0.017f));
    c.ArmDirection[0] = vec3_normalized(Vec3{-0.1f, 0, 1});
    c.ArmDirection[1] = vec3_normalized(Vec3{0.1f, 0, 1});
    c.WristBend[0] = c.WristBend[1] = 0.0f;
    // x is the crouch target: 1 while the start bit is held or after 700 ticks, else 0. Crouch
    // eases toward it by 16% a tick, and its fourth power straightens the elbows.
    float x = (c.Command & CommandStart) || w.PhaseTicks > 700 ? 1.0f : 0.0f;
    // This runs before the hand test below, so the tick that starts the bout still crouches, and
    // rise begins on the next call.
    if (c.Bout->GameState == BoutRunning) {
        w.ArmAction = 0;
        w.PhaseTicks = 0;
        w.Phase = 3;
    }
    // Both wrestlers must have touched with a hand in the last 20 ticks; whichever controller sees
    // this first sets the bout running and stamps its start tick.
    if (hand_down(w, c.Bout->TickCount) && hand_down(o, c.Bout->TickCount)) {
        c.Bout->GameState = BoutRunning;
        c.Bout->BoutStartTick = c.Bout->TickCount;
    }
    w.Crouch += (x - w.Crouch) * 0.16f;
    c.Command = 0;
    float c4 = w.Crouch * w.Crouch * w.Crouch * w.Crouch;
    for (int arm = 0; arm < 2; arm++) {
        c.ElbowBend[arm] = (1.0f - c4) * 1.5f;
        c.AimWeight[arm] = g * 0.6f;
    }
}

static void rise(Wrestler& w, ControlValues& c) {
    c.Command &= ~CommandStart;
    // f reaches 1 at 65 ticks; after that the phase ends and f is pinned at 1, so the last pose is
    // fully upright.
    float f = w.PhaseTicks * 0.015384615f;
    if (w.PhaseTicks > 65) {
        w.Phase = 0;
        f = 1.0f;
    }
    float h = 1.0f - smoothstep(f);
    c.Squat = h * 1.2f;
    c.Lean = h * 0.7f;
    c.Bend = h * 1.1f;
    w.PhaseTicks += 1;
}

static void after_bout(Wrestler& w, Wrestler& o, ControlValues& c) {
    int& t = w.PhaseTicks;
    c.Command = 0;
    // Losing balance or stepping restarts the count, so a bow needs more than 100 steady ticks.
    if (vec3_length_squared(w.BalanceError) >= 0.36f || w.Gait != 0) t = 0;
    int ot = o.PhaseTicks;
    // It bows when it has stood more than 100 ticks and the opponent has too, or the opponent's
    // count lies between -200 and -10 as it does right after a flinch, unless the opponent is
    // impatient. It also bows whenever the opponent is bowing.
    if ((t > 100 && (ot > 100 || (ot > -200 && ot < -10)) && o.Phase != 7) || o.Phase == 6) {
        t = 0;
        w.Phase = 6;
    }
    // After 700 ticks with no bow, it turns impatient.
    if (t > 700) {
        w.Phase = 7;
        t = 0;
    }
    t += 1;
}

static void bow(Wrestler& w, ControlValues& c) {
    // This is one cosine period over 140 ticks: v rises from 0 to 0.8 at t = 70 and falls back to
    // 0 at t = 140.
    float v = (1.0f - float_cos(w.PhaseTicks * 0.0071428571f * 6.2831853f)) * 0.4f;
    c.Bend = v;
    w.BowBend = 1.5f * v;
    c.Nod = -v;
    if (w.PhaseTicks > 140) {
        w.Phase = 0;
        c.Bend = 0.0f;
        w.BowBend = 0.0f;
    }
    w.PhaseTicks += 1;
}

static void impatience(Wrestler& w, ControlValues& c) {
    // This is two sine periods over 140 ticks, swinging between -0.5 and 0.5.
    float v = -0.5f * float_sin(w.PhaseTicks * 0.0071428571f * 12.566371f);
    c.Bend = v;
    w.BowBend = 1.8f * v;
    c.Nod = -v;
    if (w.PhaseTicks > 140) {
        w.Phase = 5;
        c.Bend = 0.0f;
        // At -500, after_bout needs more than 600 ticks to pass its 100-tick bow test.
        w.PhaseTicks = -500;
        w.BowBend = 0.0f;
    }
    w.PhaseTicks += 1;
}

static void flinching(Wrestler& w, ControlValues& c) {
    // This is four cosine periods over 75 ticks, with v between 0 and 0.3.
    float v = (float_cos(w.PhaseTicks * 0.013333334f * 25.132742f) - 1.0f) * -0.15f;
    c.Squat = v;
    w.BowBend = -v;
    c.Nod = (v - 0.15f) * 2.0f;
    if (w.PhaseTicks > 75) {
        // The count of -200 puts this wrestler inside the opponent's -200 to -10 bow window in
        // after_bout.
        w.Phase = c.Bout->GameState == HiddenPart ? 0 : 5;
        w.PhaseTicks = -200;
        w.BowBend = 0.0f;
        c.Squat = 0.0f;
    }
    w.PhaseTicks += 1;
}

void phase_layer(Wrestler& w, Wrestler& o, ControlValues& c) {
    switch (w.Phase) {
    case 1:
        crouch_in(w, c);
        break;
    case 2:
        start_crouch(w, o, c);
        break;
    case 3:
        rise(w, c);
        break;
    case 4:
        settle(w, c);
        break;
    case 5:
        after_bout(w, o, c);
        break;
    case 6:
        bow(w, c);
        break;
    case 7:
        impatience(w, c);
        break;
    case 8:
        flinching(w, c);
        break;
    default:
        break; // 0: free
    }
}

} // namespace bb

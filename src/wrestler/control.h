// The controller's per-tick working values and its layers. Each layer works
// on the same values, which start afresh every tick.
#pragma once

#include "wrestler/wrestler.h"

namespace bb {

// Command word bits.
enum : int {
    CommandTurnSide1 = 1,
    CommandTurnSide0 = 2,
    CommandWalk = 4,
    CommandStart = 8,
    CommandPushBoth = 16,
    CommandPushOne = 32,
};

struct ControlValues {
    PhysicsWorld* World; // the world and the bout of this controller tick
    BoutState* Bout;
    Vec3 Centre;         // perceived centre of mass; layers shift it
    Vec3 CentreVelocity; // perceived velocity; layers shift it
    Vec3 Spin;           // angular momentum about the true centre
    Vec3 Side;           // heading frame: the pelvis's x axis, horizontal, unit
    Vec3 Forward;        // Side x up
    int Command;         // command word
    Vec3 Support;        // support point between the soles
    float SupportShare;  // the WeightShare Support was computed with
    float Lean;          // wanted forward lean of the trunk
    float Bend;          // extra forward bend (bow, crouch)
    float Squat;         // how far to lower the pelvis
    float Nod;           // extra head nod
    float TurnCommand;   // the player's turning request
    float TurnGain;      // how much of the turn applies this tick
    bool StepRequest;    // ask the gait for a stance-correcting step
    bool HoldSteps;      // no balance steps this tick
    float AimWeight[2];  // per arm: hanging (0) to aimed (1)
    float ElbowBend[2];
    float WristBend[2];
    Vec3 AimPoint[2];     // per arm: world point the hand reaches for
    bool AimSet[2];       // per arm: AimPoint was set this tick
    Vec3 ArmDirection[2]; // per arm: reach direction, chest frame
};

// The command word of key set 0 (arrows, Backspace, Enter) or 1 (A D W S,
// left Shift, Ctrl), from the keys held down (256 entries by scan code).
int read_keys(const uint8_t* key_down, int set);
// The command word of this tick from the wrestler's control source: only the
// start bit outside phases 0 and 3, nothing while a bout is decided.
int command_word(Wrestler& w, Wrestler& o, ControlValues& c);
// Phase 8 from now, with the flinch sound.
void flinch(PhysicsWorld& world, Wrestler& w);

// Layers, in the order a controller tick runs them.
void phase_layer(Wrestler& w, Wrestler& o, ControlValues& c);
void arm_layer(Wrestler& w, Wrestler& o, ControlValues& c);
int computer_commands(Wrestler& w, Wrestler& o, ControlValues& c);
// The easy level: classic's choices, looked at less often, with weaker walking
// and rarer pushes; it waits for its opponent's hand before it starts.
int easy_commands(Wrestler& w, Wrestler& o, ControlValues& c);
// The hard level: while the bout runs, the command its planner left in
// LevelCommand (a negative one: classic's own choice); otherwise classic's.
int planned_commands(Wrestler& w, Wrestler& o, ControlValues& c);
void gait_stand(Wrestler& w, ControlValues& c);
void gait_push_off(Wrestler& w, ControlValues& c);
void gait_swing(Wrestler& w, ControlValues& c);
void gait_limp(Wrestler& w, ControlValues& c);
void gait_get_up(Wrestler& w, ControlValues& c);
void gait_roll_over(Wrestler& w, ControlValues& c);
void synthesise_pose(Wrestler& w, Wrestler& o, ControlValues& c);

// "classic", "easy", "hard"; anything out of range is classic.
const char* computer_level_name(int32_t level);
// The level of a name, or -1 for none.
int32_t computer_level_from_name(const char* name);

// -cos of the angle between sides a and b of a triangle with third side c:
// 1 when stretched (a + b <= c), -1 when folded (a + c < b), within [-1, 1].
float negated_cosine(float a, float b, float c);
// Bends unit vector d onto the cone of half-angle alpha around straight down
// when it points higher, keeping its horizontal direction.
void clamp_to_down_cone(Vec3& d, float alpha);
// A filter input beyond +-0.3 becomes 0.3 times its magnitude.
float limit_filter_input(float x);
// 3x^2 - 2x^3.
float smoothstep(float x);

} // namespace bb

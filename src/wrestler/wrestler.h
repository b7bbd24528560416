// A wrestler: 15 boxes tied by 14 joints, and the state of the controller
// that drives it. Side 0 is the figure's local +x side, side 1 its -x side.
#pragma once

#include "physics/body.h"
#include "physics/joint.h"
#include "physics/physics_world.h"

#include <cstdint>

namespace bb {

constexpr int FigureBodyCount = 15;
constexpr int FigureJointCount = 14;

struct Wrestler {
    Body* FigureBodies[FigureBodyCount];
    Joint* FigureJoints[FigureJointCount];
    float ThighLength;   // hip anchor to knee anchor: 4.7
    float ShinLength;    // knee anchor to ankle anchor: 4.1
    Vec3 FootTarget[2];  // wanted foot centres, pelvis frame
    int32_t StepSide;    // the side that steps next
    int32_t GaitTicks;   // ticks in the current gait state
    int32_t Gait;        // 0 standing, 8 push-off, 9 swing, 3 limp, 12 getting up, 13 rolling over
    float StepLift;      // height of the current step's swing
    Vec3 StepVector;     // displacement of the current step, pelvis frame
    float BowBend;       // extra arm swing of the bow, impatience and flinch
    float Pitch;         // filtered forward lean
    float PitchDrift;    // slow average of the pitch input
    float PitchBias;     // slow integrator of the lean error
    float Roll;          // filtered sideways lean
    float WeightShare;   // 0..1, foot 0's share of the support point
    float StandHeight;   // wanted foot height below the pelvis: -7.9
    Vec3 WalkDrive;      // horizontal walking impulse, decaying
    float KneeFold;      // while getting up
    float HipFold;       // while getting up; progress of a roll-over
    float RiseOffset;    // last tick's forward offset of the centre over the feet
    int32_t RollSide;    // the side a roll-over turns to
    float BalanceGain;   // 0..1 ramp of the balance corrections
    float Turn;          // heading turn applied this tick
    Vec3 BalanceError;   // predicted centre of mass minus support point, horizontal
    int32_t ArmAction;   // 0 none, 1 two-hand push, 2 one-hand push, 3 held by the crouch
    int32_t ArmTicks;    // ticks in the current arm action
    int32_t ArmSide;     // the arm of a one-hand push
    int32_t ArmCooldown; // counts down every tick; governs the slap series
    int32_t Phase;       // bout phase 0..8
    int32_t PhaseTicks;  // ticks in the current phase; may be negative
    float Crouch;        // smoothed reach of the start crouch
    JointDrive Drives[FigureJointCount];     // live targets, one per joint
    JointDrive RestDrives[FigureJointCount]; // the rest pose, never written after construction
    int32_t ControlSource;                   // 0 key set A, 1 key set B, 2 computer
    int32_t Urge;                            // the computer's push counter
    int32_t Level;          // the computer's level (ComputerLevel), with ControlSource 2
    int32_t LevelCommand;   // easy: the command it holds; hard: this tick's planned command
    int32_t LevelTicks;     // easy: ticks until it looks again
};

// How a computer wrestler chooses its commands. Classic is the zero value, so
// every wrestler built without a choice plays as it always has.
enum ComputerLevel : int32_t {
    LevelClassic = 0, // the few geometric tests of computer_commands
    LevelEasy = 1,    // slower, weaker and rarer than classic; waits for the player to start
    LevelHard = 2,    // plays the command its planner (game/planner.h) chose for this tick
    LevelCount = 3,
};

// The game's states; the controllers and the referee read and change them.
enum : int32_t {
    BoutWaiting = 0, // a bout is built; the wrestlers must both put a hand down
    BoutRunning = 1,
    BoutDecided = 2, // the result is shown
    Menu = 10,
    HiddenPart = 11,
};

// What the wrestlers' controllers and the referee share with the game.
struct BoutState {
    int32_t GameState;
    int32_t TickCount;     // ticks since the current scene was built
    int32_t Score[2];      // points of player 0 and player 1
    int32_t LastWinner;    // the wrestler that won the last bout
    int32_t BoutStartTick; // TickCount when the bout started
    int32_t ResultTicks;   // ticks since the bout was decided, counted per wrestler
    int32_t KeyCommands[2]; // this tick's command words of key sets 0 and 1
    int32_t MusicCue;       // the song position to restart at after the tick; -1 for none
    Wrestler Wrestlers[2];
    int32_t WrestlerCount; // in use, from the first
};

// Builds a figure standing on position, facing (sin angle, 0, cos angle), in
// one rigid pose with the rest pose captured. Returns false, building nothing,
// when the world has no room for 15 more bodies and 14 joints.
bool build_wrestler(PhysicsWorld& world, Wrestler& w, Vec3 position, float angle, int texture);
// reference 0: body A stays and B is moved so the anchors meet; 1: the reverse.
void place_at_joint(Joint& joint, int reference);
// Targets that hold every joint's A axes where they are now, relative to B.
void capture_rest_pose(JointDrive* table, const Wrestler& w);

Vec3 wrestler_centre_of_mass(const Wrestler& w);
Vec3 wrestler_mean_velocity(const Wrestler& w);
// Sum of m v^2 + I w^2, without a factor one half.
float wrestler_kinetic_energy(const Wrestler& w);
// About point c, relative to velocity u.
Vec3 wrestler_angular_momentum(const Wrestler& w, Vec3 c, Vec3 u);

// Figure body indices.
enum : int {
    Pelvis = 0,
    Chest = 1,
    Head = 2,
    Foot0 = 3,
    Shin0 = 4,
    Thigh0 = 5,
    Foot1 = 6,
    Shin1 = 7,
    Thigh1 = 8,
    UpperArm0 = 9,
    Forearm0 = 10,
    Hand0 = 11,
    UpperArm1 = 12,
    Forearm1 = 13,
    Hand1 = 14,
};
// Figure joint (and drive) indices.
enum : int {
    Waist = 0,
    Neck = 1,
    Hip0 = 2,
    Knee0 = 3,
    Ankle0 = 4,
    Hip1 = 5,
    Knee1 = 6,
    Ankle1 = 7,
    Shoulder0 = 8,
    Elbow0 = 9,
    Wrist0 = 10,
    Shoulder1 = 11,
    Elbow1 = 12,
    Wrist1 = 13,
};

// The drive law for each of the wrestler's joints, in index order.
void apply_wrestler_drives(Wrestler& w);
// Hands every wrestler's joint drives to the solver, wrestler by wrestler in
// joint order, for the coming step.
void list_joint_drives(PhysicsWorld& world, const BoutState& bout);

// One controller tick of w against its opponent o.
void controller_tick(PhysicsWorld& world, BoutState& bout, Wrestler& w, Wrestler& o);
// For every wrestler after the bodies moved; the opponent of a lone wrestler is itself.
void run_all_controllers(PhysicsWorld& world, BoutState& bout);
// The referee's decision: loser lost by touching down with body part. The
// winner scores, a cube is thrown from the stands, the result music cued.
void decide_bout(PhysicsWorld& world, BoutState& bout, Wrestler& loser, Body& part);

} // namespace bb

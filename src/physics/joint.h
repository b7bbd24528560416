// Ball joints with cone and twist limits, and the per-body lists of them.
#pragma once

#include "physics/body.h"

namespace bb {

struct Joint {
    Body* BodyA;
    Body* BodyB;
    Vec3 AnchorA, AnchorB; // the joint point in A's and B's local coordinates
    Vec3 AxisA, AxisB;     // primary axes (local); the cone limit measures their angle
    Vec3 RefA, RefB;       // reference axes (local); the twist is measured between them
    float LockTwist;       // not 0: hold the reference axes aligned
    float ConeLimit;       // squared sine of the angle at which the cone limit acts
    float TwistLimit;      // squared length of RefA x RefB (world) beyond which twist is limited
    Mat3 InverseK;         // solver state: inverse effective mass of the point constraint
    Vec3 ConeAxis;         // solver state: world axis of the active cone limit
    Vec3 TwistAxis;        // solver state: world axis of the active twist limit or lock
    float ConeImpulse;     // accumulated, carried from tick to tick
    float TwistImpulse;    // accumulated, carried from tick to tick
    int32_t ActiveLimits;  // 1 cone, 2 twist limit, 4 twist lock
    Vec3 WorldAnchorA;     // solver state: the anchors in the world this tick
    Vec3 WorldAnchorB;     //   (the poses do not change during the passes)
    Vec3 OffsetA, OffsetB; // solver state: each world anchor less its body's Position
    Vec3 Drift;            // solver state: 3% of the anchors' separation
    float RowScale;        // solver state: 0.9 over the bodies' summed inverse inertias
};

struct JointLink {
    JointLink* Next;  // next link of the same body
    bb::Joint* Joint; // qualified: the field shares the type's name
    Body* Other;      // the body at the joint's other end
};

constexpr int MaxJoints = 256;
constexpr int MaxJointLinks = 512;

// A wanted relative orientation of a joint's two bodies.
struct JointDrive {
    Vec3 TargetAxis1; // where the joint's AxisA should point, in body B's frame
    Vec3 TargetAxis2; // the same for RefA
    float Strength;   // largest corrective angular velocity per solver pass; 0 is off
};

struct PhysicsWorld;

// Rebuilds every body's joint list (joint order, each link put in front) and
// clears the joints' carried solver state. Scene builders call it once after
// the last joint is added. Joints beyond the link pool's room get no links.
void rebuild_joint_links(PhysicsWorld& world);
// -T to body A, +T to body B.
void apply_joint_torque(Joint& joint, Vec3 t);
// Once per tick before the solver passes: spin damping, the point constraint's
// effective mass, which limits act, and their position-like corrections.
void prepare_joint(Joint& joint);
// prepare_joint for the given joints of the world, in order, to the same bits.
void prepare_joints(PhysicsWorld& world, const int16_t* joints, int count);
// In each solver pass after prepare_joint of the same tick: anchors drawn
// together at 3% of their separation per
// tick, active limits as one-sided accumulated angular impulses.
void solve_joint(Joint& joint);

// The pose part of the drive law: the turn that brings A's axes onto the
// targets. It depends only on the bodies' orientations, which the solver's
// passes do not change, so it is made once a tick.
Vec3 drive_turn(const Joint& joint, const JointDrive& drive);
// The turn less the joint's relative spin, limited to Strength, as a torque.
void drive_joint(Joint& joint, const JointDrive& drive, Vec3 turn);
// Every driven joint of the world: the turns before the passes, the torques
// at the end of each pass. The torques act on the solver's copy of the
// bodies' motion (load_solver_bodies and store_solver_bodies in solver.h).
void prepare_joint_drives(PhysicsWorld& world);
void apply_joint_drives(PhysicsWorld& world);

} // namespace bb

/*
 * Builds a wrestler's fifteen boxes and fourteen joints into the physics world, and reads back
 * mass-weighted quantities of the result. The whole figure is posed rigidly outward from the
 * pelvis. Each joint is added once one of its bodies is placed, and place_at_joint moves the other
 * body to meet it, copying its orientation. capture_rest_pose then records the joint targets of
 * that pose. Creation order fixes the indices that the body and joint enums name.
 */
#include "physics/box.h"
#include "wrestler/wrestler.h"

#include <cstring>

namespace bb {

namespace {

// Every figure part is a box of density 0.125 with 40 contact iterations. scale multiplies its
// mass only when it is not 1. A zero sound leaves the box's sound fields as make_box set them.
Body* figure_box(PhysicsWorld& world, float x, float y, float z, int texture, float scale,
                 int sound, float gain) {
    Body* b = make_box(world, x, y, z, 0, 0, 0, texture, 0.125f);
    if (scale != 1.0f) scale_mass(*b, scale);
    if (sound) {
        b->SoundId = sound;
        b->SoundGain = gain;
    }
    b->ContactIterations = 40;
    return b;
}

struct JointSpec {
    Vec3 AnchorA, AnchorB, AxisA, AxisB, RefA, RefB;
    float LockTwist, ConeLimit, TwistLimit;
};

// moved names the body that is placed at the joint: 'A' or 'B'.
Joint* add_joint(PhysicsWorld& world, Body* a, Body* b, const JointSpec& s, char moved) {
    // Takes the next joint slot and clears it, so nothing from an earlier occupant survives in the
    // fields that are not set here.
    Joint& j = world.Joints[world.JointCount++];
    j = Joint{};
    j.BodyA = a;
    j.BodyB = b;
    j.AnchorA = s.AnchorA;
    j.AnchorB = s.AnchorB;
    j.AxisA = s.AxisA;
    j.AxisB = s.AxisB;
    j.RefA = s.RefA;
    j.RefB = s.RefB;
    j.LockTwist = s.LockTwist;
    j.ConeLimit = s.ConeLimit;
    j.TwistLimit = s.TwistLimit;
    // 'B' keeps A and moves B (reference 0); any other letter keeps B and moves A.
    place_at_joint(j, moved == 'B' ? 0 : 1);
    return &j;
}

Vec3 unit(Vec3 v) {
    vec3_normalize(v);
    return v;
}

} // namespace

void place_at_joint(Joint& joint, int reference) {
    Body& ref = reference == 0 ? *joint.BodyA : *joint.BodyB;
    Body& moved = reference == 0 ? *joint.BodyB : *joint.BodyA;
    Vec3 ref_anchor = reference == 0 ? joint.AnchorA : joint.AnchorB;
    Vec3 moved_anchor = reference == 0 ? joint.AnchorB : joint.AnchorA;
    // The moved body takes the reference body's orientation, so the figure stays one rigid pose;
    // its position then puts both anchors on the same world point.
    moved.Orientation = ref.Orientation;
    moved.Position =
        vec3_sub(vec3_add(ref.Position, mat3_transpose_mul_vec(ref_anchor, ref.Orientation)),
                 mat3_transpose_mul_vec(moved_anchor, moved.Orientation));
}

void capture_rest_pose(JointDrive* table, const Wrestler& w) {
    for (int j = 0; j < FigureJointCount; j++) {
        const Joint& joint = *w.FigureJoints[j];
        const Mat3& a = joint.BodyA->Orientation;
        const Mat3& b = joint.BodyB->Orientation;
        // AxisA and RefA are carried from A's frame to world, then into B's frame, so drives
        // holding these keep the current relative pose.
        table[j].TargetAxis1 = mat3_mul_vec(b, mat3_transpose_mul_vec(joint.AxisA, a));
        table[j].TargetAxis2 = mat3_mul_vec(b, mat3_transpose_mul_vec(joint.RefA, a));
    }
}

// Checks every pool before touching anything, so a full world gets no half-built figure and w is
// left as it was.
bool build_wrestler(PhysicsWorld& world, Wrestler& w, Vec3 position, float angle, int texture) {
    // Fifteen boxes of 8 corners, 24 corner references and 6 faces each.
    if (world.BodyCount + FigureBodyCount > MaxBodies ||
        world.JointCount + FigureJointCount > MaxJoints ||
        world.VertexTop + FigureBodyCount * 8 > PoolVertices ||
        world.FaceRefTop + FigureBodyCount * 24 > PoolFaceRefs ||
        world.FaceTop + FigureBodyCount * 6 > PoolFaces)
        return false;
    // Zeroing gives Gait 0 (standing), ControlSource 0, Level classic and all counters at 0 before
    // the fields below are set.
    std::memset(&w, 0, sizeof w);
    int first_body = world.BodyCount, first_joint = world.JointCount;

    // Creation order fixes the indices: pelvis, chest and head, then foot, shin and thigh per
    // side, then upper arm, forearm and hand per side, matching the body enum.
    Body* pelvis = figure_box(world, 2.8f, -2.2f, 2.0f, texture, 1, 4, 0.01f);
    pelvis->Position = vec3_add(position, Vec3{0, 13.8f, 0});
    mat3_pre_rotate_y(pelvis->Orientation, angle);
    // Starts moving at 0.1 along (-sin angle, 0, cos angle).
    vec3_add_to(pelvis->Velocity, vec3_scale(Vec3{-float_sin(angle), 0, float_cos(angle)}, 0.1f));

    Body* chest = figure_box(world, 2.7f, -2.2f, 1.5f, texture, 1, 4, 0.01f);
    Body* head = figure_box(world, 1.2f, -1.5f, 1.2f, texture, 1, 0, 0);
    const Vec3 down = {0, -1, 0}, x1 = {1, 0, 0}, y1 = {0, 1, 0};
    // Each joint places its moved body from one already placed: the chest from the pelvis, then
    // the head from the chest.
    add_joint(world, pelvis, chest, {{0, 2.4f, 0}, {0, -2.2f, 0}, down, down, x1, x1, 0, 0.09f, 0.16f},
              'B');
    add_joint(world, chest, head, {{0, 2.7f, 0}, {0, -1.5f, 0}, down, down, x1, x1, 0, 0.49f, 0.81f}, 'B');

    for (int side = 0; side < 2; side++) {
        float s = side == 0 ? 1.0f : -1.0f;
        Body* foot = figure_box(world, 1.2f, -0.7f, 2.0f, texture, 3, 3, 0.002f);
        foot->SoundReferenceVolume = 400;
        // Inertia and InverseInertia are scaled together so they stay reciprocal.
        foot->Inertia *= 0.5f;
        foot->InverseInertia *= 2.0f;
        Body* shin = figure_box(world, 1.0f, -2.3f, 1.0f, texture, 1.7f, 4, 0.005f);
        Body* thigh = figure_box(world, 1.2f, -3.0f, 1.2f, texture, 1, 4, 0.005f);
        // The thigh is moved to the pelvis, then the shin to the thigh and the foot to the shin,
        // so the leg hangs from the placed pelvis.
        add_joint(world, thigh, pelvis,
                  {{0, 2.2f, 0},
                   {1.5f * s, -2.0f, 0},
                   down,
                   unit({0.8f * s, -1, 0.1f}),
                   {s, 0, 0},
                   unit({s, 0, -0.6f}),
                   0,
                   0.64f,
                   0.36f},
                  'A');
        add_joint(world, shin, thigh,
                  {{0, 2.3f, 0},
                   {0, -2.5f, 0},
                   down,
                   unit({0, -0.2f, -1}),
                   {s, 0, 0},
                   {s, 0, 0},
                   1,
                   0.9604f,
                   0.25f},
                  'A');
        // Distance from the thigh's hip anchor to its knee anchor: 4.7. Both sides give the same
        // value, so the second pass rewrites it unchanged.
        w.ThighLength =
            float_sqrt(vec3_length_squared(vec3_sub(Vec3{0, 2.2f, 0}, Vec3{0, -2.5f, 0})));
        add_joint(world, 
            foot, shin,
            {{0, 1.0f, -1.0f}, {0, -1.8f, 0}, down, down, {s, 0, 0}, {s, 0, 0}, 0, 0.49f, 0.25f},
            'A');
        // From the shin's knee anchor (0, 2.3, 0) to its ankle anchor (0, -1.8, 0): 4.1.
        w.ShinLength =
            float_sqrt(vec3_length_squared(vec3_sub(Vec3{0, 2.3f, 0}, Vec3{0, -1.8f, 0})));
    }

    for (int side = 0; side < 2; side++) {
        float s = side == 0 ? 1.0f : -1.0f;
        Body* upper = figure_box(world, 1.9f, -0.8f, 1.1f, texture, 1, 4, 0.005f);
        Body* fore = figure_box(world, 1.9f, -0.7f, 0.8f, texture, 1, 4, 0.005f);
        Body* hand = figure_box(world, 1.4f, -0.3f, 1.1f, texture, 1, 4, 0.005f);
        // Hand mass is doubled and forearm mass taken 1.5 times, on top of the boxes' own density.
        scale_mass(*hand, 2);
        scale_mass(*fore, 1.5f);
        add_joint(world, upper, chest,
                  {{-1.5f * s, 0, 0},
                   {3.2f * s, 2.0f, 0.1f},
                   {s, 0, 0},
                   {s, 0, 0.2f},
                   unit({0.5f * s, 1, 0}),
                   y1,
                   0,
                   0.9604f,
                   0.49f},
                  'A');
        // Here the placed upper arm stays and the forearm ('B') moves, and the hand follows from
        // the forearm.
        add_joint(world, upper, fore,
                  {{1.5f * s, 0, -0.3f},
                   {-1.8f * s, 0, 0},
                   unit({0.6f * s, 0, 1}),
                   {s, 0, 0},
                   y1,
                   y1,
                   1,
                   0.7569f,
                   0.25f},
                  'B');
        add_joint(world, 
            fore, hand,
            {{1.5f * s, 0, 0.1f}, {-1.1f * s, 0, 0}, {s, 0, 0}, {s, 0, 0}, y1, y1, 0, 0.25f, 0.64f},
            'B');
    }

    // The pointers are taken by index from the first new slots, which matches the boxes and joints
    // only because they were added one after another above.
    for (int i = 0; i < FigureBodyCount; i++) w.FigureBodies[i] = &world.Bodies[first_body + i];
    for (int j = 0; j < FigureJointCount; j++) w.FigureJoints[j] = &world.Joints[first_joint + j];
    // The feet start 1.0 apart about the pelvis at StandHeight; gait_stand later steers foot 0
    // towards x = 1.1.
    w.FootTarget[0] = Vec3{0.5f, -7.9f, 0};
    w.FootTarget[1] = Vec3{-0.5f, -7.9f, 0};
    w.StandHeight = -7.9f;
    // Drives and RestDrives start equal, both taken from the same rigid pose.
    capture_rest_pose(w.Drives, w);
    capture_rest_pose(w.RestDrives, w);
    return true;
}

// The mass-weighted mean of one Vec3 field over the 15 bodies.
static Vec3 mass_weighted_mean(const Wrestler& w, Vec3 Body::*field) {
    // Divides by the total mass of the fifteen bodies. Positions give the centre of mass;
    // velocities give total momentum over total mass.
    Vec3 sum = {0, 0, 0};
    float mass = 0;
    for (Body* b : w.FigureBodies) {
        vec3_add_to(sum, vec3_scale(b->*field, b->Mass));
        mass += b->Mass;
    }
    return Vec3{sum.x / mass, sum.y / mass, sum.z / mass};
}

Vec3 wrestler_centre_of_mass(const Wrestler& w) {
    return mass_weighted_mean(w, &Body::Position);
}
Vec3 wrestler_mean_velocity(const Wrestler& w) {
    return mass_weighted_mean(w, &Body::Velocity);
}

float wrestler_kinetic_energy(const Wrestler& w) {
    // Inertia is one scalar per body, so the spin term is Inertia·|ω|².
    float e = 0;
    for (Body* b : w.FigureBodies)
        e += vec3_length_squared(b->Velocity) * b->Mass +
             vec3_length_squared(b->AngularVelocity) * b->Inertia;
    return e;
}

Vec3 wrestler_angular_momentum(const Wrestler& w, Vec3 c, Vec3 u) {
    Vec3 sum = {0, 0, 0};
    for (Body* b : w.FigureBodies) {
        // Each body adds Inertia·ω plus Mass·((v − u) × (p − c)), with the cross product taken in
        // that order.
        Vec3 orbital = vec3_cross(vec3_sub(b->Velocity, u), vec3_sub(b->Position, c));
        vec3_add_to(sum, vec3_add(vec3_scale(b->AngularVelocity, b->Inertia),
                                  vec3_scale(orbital, b->Mass)));
    }
    return sum;
}

} // namespace bb

/*
 * Builds one wrestler figure into the PhysicsWorldTest world and checks its layout, masses and
 * rest pose, then the drive law that apply_wrestler_drives applies to joint pairs. build() calls
 * build_wrestler and then rebuild_joint_links, so every case starts with its joints linked to
 * their bodies. The last case runs the same drives a second way, through list_joint_drives and
 * prepare_joint_drives and then the solver's load, apply and store, and requires angular
 * velocities equal to those of the direct call.
 */
#include "game/arena.h"
#include "game/game_flow.h"
#include "physics/body_mechanics.h"
#include "physics/box.h"
#include "physics/solver.h"
#include "physics_fixture.h"
#include "wrestler/wrestler.h"

#include <cmath>

using namespace bb;

namespace {

struct WrestlerBodyTest : PhysicsWorldTest {
    Wrestler w;
    void build(float angle, Vec3 at = {0, 0, 0}) {
        ASSERT_TRUE(build_wrestler(physics, w, at, angle, 2));
        // Relinks the joints after the new figure is added, before any drive or solver call uses
        // them.
        rebuild_joint_links(physics);
    }
};

void expect_near(Vec3 v, Vec3 e, float tol) {
    EXPECT_NEAR(v.x, e.x, tol);
    EXPECT_NEAR(v.y, e.y, tol);
    EXPECT_NEAR(v.z, e.z, tol);
}

} // namespace

TEST_F(WrestlerBodyTest, CentresAndMassesAtAngleZero) {
    build(0);
    struct Case {
        int body;
        Vec3 centre;
        float mass;
    };
    // Centres for angle 0 at the origin: side 0 limbs lie at +x, side 1 mirrors them at -x, and
    // the feet sit 1.0 forward along z.
    const Case cases[] = {
        {Pelvis, {0, 13.8f, 0}, 591.36f},
        {Chest, {0, 18.4f, 0}, 427.68f},
        {Head, {0, 22.6f, 0}, 103.68f},
        {Foot0, {1.5f, 2.0f, 1.0f}, 241.92f},
        {Shin0, {1.5f, 4.8f, 0}, 187.68f},
        {Thigh0, {1.5f, 9.6f, 0}, 207.36f},
        {Foot1, {-1.5f, 2.0f, 1.0f}, 241.92f},
        {Shin1, {-1.5f, 4.8f, 0}, 187.68f},
        {Thigh1, {-1.5f, 9.6f, 0}, 207.36f},
        {UpperArm0, {4.7f, 20.4f, 0.1f}, 80.256f},
        {Forearm0, {8.0f, 20.4f, -0.2f}, 76.608f},
        {Hand0, {10.6f, 20.4f, -0.1f}, 44.352f},
        {UpperArm1, {-4.7f, 20.4f, 0.1f}, 80.256f},
        {Forearm1, {-8.0f, 20.4f, -0.2f}, 76.608f},
        {Hand1, {-10.6f, 20.4f, -0.1f}, 44.352f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Body& b = *w.FigureBodies[c.body];
        expect_near(b.Position, c.centre, 1e-4f);
        // The mass tolerance is relative, at one part in a million of each mass.
        EXPECT_NEAR(b.Mass, c.mass, c.mass * 1e-6f);
        EXPECT_EQ(b.ContactIterations, 40);
    }
    // The soles are 1.3 above the given point.
    EXPECT_NEAR(w.FigureBodies[Foot0]->Position.y - 0.7f, 1.3f, 1e-5f);
    // Only the pelvis starts moving, at 0.1 along z; every other body is at rest.
    expect_near(w.FigureBodies[Pelvis]->Velocity, {0, 0, 0.1f}, 1e-7f);
    for (int i = 1; i < FigureBodyCount; i++)
        EXPECT_EQ(vec3_length_squared(w.FigureBodies[i]->Velocity), 0.0f);
    EXPECT_FLOAT_EQ(w.ThighLength, 4.7f);
    EXPECT_FLOAT_EQ(w.ShinLength, 4.1f);
    EXPECT_FLOAT_EQ(w.FigureBodies[Foot0]->SoundReferenceVolume, 400.0f);
    // The foot's inertia and inverse inertia multiply to 1.
    EXPECT_FLOAT_EQ(w.FigureBodies[Foot0]->Inertia * w.FigureBodies[Foot0]->InverseInertia, 1.0f);
}

TEST_F(WrestlerBodyTest, BuiltInOneRigidPoseAtAnyAngle) {
    for (float angle : {0.0f, 0.006283186f, 3.1478758f, -1.5770795f, 2.2f}) {
        SCOPED_TRACE(angle);
        // The world is cleared for each angle, so every build starts from an empty pool at the
        // point (3, 5, -7).
        clear_physics_world(physics);
        build(angle, {3, 5, -7});
        for (int j = 0; j < FigureJointCount; j++) {
            const Joint& joint = *w.FigureJoints[j];
            // Each joint's two anchors land on the same world point, within 1e-4.
            expect_near(body_to_world(*joint.BodyA, joint.AnchorA),
                        body_to_world(*joint.BodyB, joint.AnchorB), 1e-4f);
        }
        for (int i = 1; i < FigureBodyCount; i++)
            for (int k = 0; k < 9; k++)
                EXPECT_EQ(w.FigureBodies[i]->Orientation.m[k], w.FigureBodies[0]->Orientation.m[k]);
        // Rest targets: the drives see no error, so at rest they do nothing.
        for (int j = 0; j < FigureJointCount; j++) w.Drives[j].Strength = 0.1f;
        for (Body* b : w.FigureBodies) b->Velocity = b->AngularVelocity = Vec3{0, 0, 0};
        // With every drive at 0.1 and all bodies at rest, the built pose already meets the rest
        // targets, so no spin is added.
        apply_wrestler_drives(w);
        for (Body* b : w.FigureBodies) EXPECT_LT(vec3_length_squared(b->AngularVelocity), 1e-15f);
    }
}

TEST_F(WrestlerBodyTest, HiddenPartFigureFacesMinusX) {
    build(-1.5770795f);
    Vec3 v = w.FigureBodies[Pelvis]->Velocity;
    // At this angle the pelvis starts at 0.1 along x, with a small -0.0006 along z.
    expect_near(v, {0.1f, 0, -0.0006f}, 1e-4f);
    Vec3 side = mat3_row(w.FigureBodies[Pelvis]->Orientation, 0);
    Vec3 forward = vec3_cross(vec3_normalized(Vec3{side.x, 0, side.z}), Vec3{0, 1, 0});
    EXPECT_NEAR(forward.x, -1.0f, 1e-4f);
}

TEST_F(WrestlerBodyTest, DriveLaw) {
    build(0);
    Joint& j = *w.FigureJoints[Waist];
    Body& a = *j.BodyA;
    Body& b = *j.BodyB;
    // k = 0.7 / (invI_a + invI_b). An impulse of Strength * k changes a's spin by -invI_a *
    // Strength * k and b's by +invI_b * Strength * k.
    float k = 0.7f / (a.InverseInertia + b.InverseInertia);

    // Strength 0: nothing, whatever the targets.
    JointDrive off = {{1, 0, 0}, {0, 0, 1}, 0};
    w.Drives[Waist] = off;
    apply_wrestler_drives(w);
    EXPECT_EQ(vec3_length_squared(a.AngularVelocity), 0.0f);

    // Relative spin beyond Strength: an impulse of exactly Strength * k against it.
    w.Drives[Waist] = w.RestDrives[Waist];
    w.Drives[Waist].Strength = 0.1f;
    // All other drives are off, so only the waist acts on a and b.
    for (int i = 0; i < FigureJointCount; i++)
        if (i != Waist) w.Drives[i].Strength = 0;
    // A spin of 0.5 on a is beyond the strength of 0.1, so the impulse is capped at 0.1 * k.
    a.AngularVelocity = {0, 0.5f, 0};
    apply_wrestler_drives(w);
    EXPECT_NEAR(a.AngularVelocity.y, 0.5f - a.InverseInertia * 0.1f * k, 1e-6f);
    EXPECT_NEAR(b.AngularVelocity.y, b.InverseInertia * 0.1f * k, 1e-6f);

    // A fixed body is not turned; the other one is.
    a.AngularVelocity = {0, 0.5f, 0};
    b.AngularVelocity = {0, 0, 0};
    // After make_static, b's spin stays 0 while a still slows.
    make_static(b);
    apply_wrestler_drives(w);
    EXPECT_EQ(b.AngularVelocity.y, 0.0f);
    EXPECT_LT(a.AngularVelocity.y, 0.5f);
}

TEST_F(WrestlerBodyTest, NoRoomBuildsNothing) {
    while (physics.BodyCount < MaxBodies - 14) make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
    int32_t bodies = physics.BodyCount, joints = physics.JointCount;
    EXPECT_FALSE(build_wrestler(physics, w, {0, 0, 0}, 0, 2));
    EXPECT_EQ(physics.BodyCount, bodies);
    EXPECT_EQ(physics.JointCount, joints);
}

TEST_F(WrestlerBodyTest, PreparedDrivesMatchTheDriveLawToTheBit) {
    BoutState& bout = world.Bout;
    start_bout(world);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < FigureJointCount; j++) {
            bout.Wrestlers[i].Drives[j].Strength = 0.05f;
            // Each joint gets its own unit target axis, tilted by its index j.
            bout.Wrestlers[i].Drives[j].TargetAxis1 = vec3_normalized(Vec3{0.1f * j, -1, 0.3f});
        }
    // Wrestler 1 is given a spin, so the drives act on moving bodies as well as resting ones.
    for (Body* b : bout.Wrestlers[1].FigureBodies) b->AngularVelocity = Vec3{0.01f, -0.02f, 0.03f};
    Body saved[2 * FigureBodyCount];
    // The pool index of wrestler 0's first body. The test takes both figures to lie back to back
    // from here, 2 * FigureBodyCount slots in all.
    int first = bout.Wrestlers[0].FigureBodies[0] - physics.Bodies;
    for (int i = 0; i < 2 * FigureBodyCount; i++) saved[i] = physics.Bodies[first + i];
    // The direct call gives the reference result; the bodies are then put back, so the batched
    // path starts from the same state.
    for (int k = 0; k < bout.WrestlerCount; k++) apply_wrestler_drives(bout.Wrestlers[k]);
    Body reference[2 * FigureBodyCount];
    for (int i = 0; i < 2 * FigureBodyCount; i++) {
        reference[i] = physics.Bodies[first + i];
        physics.Bodies[first + i] = saved[i];
    }
    // Batched path, in its call order: list, prepare, load into the solver, apply, store back.
    list_joint_drives(physics, bout);
    prepare_joint_drives(physics);
    load_solver_bodies(physics);
    apply_joint_drives(physics);
    store_solver_bodies(physics);
    for (int i = 0; i < 2 * FigureBodyCount; i++) {
        EXPECT_EQ(physics.Bodies[first + i].AngularVelocity.x, reference[i].AngularVelocity.x);
        EXPECT_EQ(physics.Bodies[first + i].AngularVelocity.y, reference[i].AngularVelocity.y);
        EXPECT_EQ(physics.Bodies[first + i].AngularVelocity.z, reference[i].AngularVelocity.z);
    }
}

/*
 * Exercises joints: prepare_joint and solve_joint on two stacked boxes (spin damping, cone and
 * twist limits, twist lock), the per-body link lists made by rebuild_joint_links, the wave
 * ordering of constraints, and the batched joint passes, checked bit for bit against one joint at
 * a time. JointTest ties a unit box a above a unit box b at the face they share, primary axes down
 * and reference axes along x. The limits are squared sines: a ConeLimit of 0.09 is a sine of 0.3,
 * a TwistLimit of 0.16 a sine of 0.4. Joints are relinked after being added, and prepare_joint
 * runs before solve_joint.
 */
#include "game/arena.h"
#include "physics/body_mechanics.h"
#include "physics/box.h"
#include "physics/joint.h"
#include "physics/physics_step.h"
#include "physics/physics_world.h"
#include "physics/solver.h"
#include "physics/wave_order.h"
#include "physics_fixture.h"

#include <bit>
#include <cmath>
#include <vector>

using namespace bb;

namespace {

// a, b and j point to whatever build last made, so a test that builds a world of its own works on
// that world's bodies through them.
struct JointTest : PhysicsWorldTest {
    Body* a = nullptr;
    Body* b = nullptr;
    Joint* j = nullptr;
    void SetUp() override {
        PhysicsWorldTest::SetUp();
        build(physics);
    }
    // Two boxes one above the other, tied where they touch.
    void build(PhysicsWorld& p) {
        a = make_box(p, 1, -1, 1, 0, 0, 0, 0, 1);
        b = make_box(p, 1, -1, 1, 0, -2, 0, 0, 1);
        // The joint is added straight into the array, and the links are rebuilt at the end so both
        // bodies list it.
        j = &p.Joints[p.JointCount++];
        *j = Joint{};
        j->BodyA = a;
        j->BodyB = b;
        j->AnchorA = {0, -1, 0};
        j->AnchorB = {0, 1, 0};
        j->AxisA = j->AxisB = {0, -1, 0};
        j->RefA = j->RefB = {1, 0, 0};
        j->ConeLimit = 0.09f;
        j->TwistLimit = 0.16f;
        rebuild_joint_links(p);
    }
};

} // namespace

TEST_F(JointTest, SpinDampingTakesAFifthOfTheRelativeSpin) {
    a->AngularVelocity = {0, 0.1f, 0};
    prepare_joint(*j);
    Vec3 rel = vec3_sub(a->AngularVelocity, b->AngularVelocity);
    // With b still, the relative spin drops from 0.1 to 0.08, which is 0.1 less a fifth of it;
    // aligned axes leave every limit inactive.
    EXPECT_FLOAT_EQ(rel.y, 0.08f);
    EXPECT_EQ(j->ActiveLimits, 0);
}

TEST_F(JointTest, CoincidentAnchorsAtRestApplyNothing) {
    prepare_joint(*j);
    // Anchors at the same point with nothing moving: 40 passes must leave every velocity exactly
    // zero, not merely small.
    for (int pass = 0; pass < 40; pass++) solve_joint(*j);
    EXPECT_EQ(vec3_length_squared(a->Velocity), 0.0f);
    EXPECT_EQ(vec3_length_squared(a->AngularVelocity), 0.0f);
    EXPECT_EQ(vec3_length_squared(b->Velocity), 0.0f);
}

TEST_F(JointTest, ThirtyDegreeConeIsActive) {
    // ActiveLimits bits are 1 for the cone, 2 for the twist limit and 4 for the twist lock.
    j->TwistLimit = 1.0f; // leave the twist out of it
    mat3_post_rotate_z(b->Orientation, 0.5235988f);
    prepare_joint(*j);
    EXPECT_EQ(j->ActiveLimits, 1);
    Vec3 a1 = mat3_transpose_mul_vec(j->AxisA, a->Orientation);
    Vec3 b1 = mat3_transpose_mul_vec(j->AxisB, b->Orientation);
    Vec3 g = vec3_normalized(vec3_cross(a1, b1));
    // At 30 degrees the axes' cross product has length 0.5 against the limit's 0.3, so the
    // correction is (0.5 - 0.3) * 0.2 divided by the two inverse inertias.
    float s = (0.5f - 0.3f) * 0.2f / (a->InverseInertia + b->InverseInertia);
    EXPECT_NEAR(j->ConeAxis.z, g.z, 1e-6f);
    // A receives -I^-1 G s and B the opposite.
    EXPECT_NEAR(a->AngularVelocity.z, -a->InverseInertia * g.z * s, 1e-7f);
    EXPECT_NEAR(b->AngularVelocity.z, b->InverseInertia * g.z * s, 1e-7f);
}

TEST_F(JointTest, OppositeAxesLeaveTheConeInactive) {
    // AxisB up against AxisA down makes the world axes opposite; their cross product is zero, and
    // the cone bit stays clear.
    j->AxisB = {0, 1, 0};
    j->TwistLimit = 1.0f;
    prepare_joint(*j);
    EXPECT_EQ(j->ActiveLimits & 1, 0);
}

TEST_F(JointTest, AlignedTwistLockDoesNothing) {
    j->LockTwist = 1;
    prepare_joint(*j);
    // With both reference axes along x the lock is active but has no axis, and 40 passes add no
    // spin.
    EXPECT_EQ(j->ActiveLimits, 4);
    EXPECT_EQ(vec3_length_squared(j->TwistAxis), 0.0f);
    for (int pass = 0; pass < 40; pass++) solve_joint(*j);
    EXPECT_EQ(vec3_length_squared(a->AngularVelocity), 0.0f);
    EXPECT_EQ(vec3_length_squared(b->AngularVelocity), 0.0f);
}

TEST_F(JointTest, TwistBeyondItsLimitIsPushedBack) {
    // Twist B by 40 degrees about the shared primary axis: |RefA x RefB|^2 = 0.41 > 0.16.
    mat3_post_rotate_y(b->Orientation, 0.6981317f);
    prepare_joint(*j);
    EXPECT_EQ(j->ActiveLimits, 2);
    // The correction spins the bodies against each other about the vertical.
    Vec3 rel = vec3_sub(a->AngularVelocity, b->AngularVelocity);
    EXPECT_GT(std::fabs(rel.y), 0.0f);
    EXPECT_NEAR(rel.x, 0.0f, 1e-9f);
    EXPECT_NEAR(rel.z, 0.0f, 1e-9f);
}

TEST_F(JointTest, LinksListNewestJointFirst) {
    Body* c = make_box(physics, 1, -1, 1, 0, -4, 0, 0, 1);
    Joint& j2 = physics.Joints[physics.JointCount++];
    j2 = Joint{};
    j2.BodyA = b;
    j2.BodyB = c;
    // A nonzero carried impulse, to show that relinking clears it.
    j->ConeImpulse = 5;
    rebuild_joint_links(physics);
    ASSERT_NE(b->JointLinks, nullptr);
    EXPECT_EQ(b->JointLinks->Joint, &j2);
    EXPECT_EQ(b->JointLinks->Other, c);
    ASSERT_NE(b->JointLinks->Next, nullptr);
    // b's list starts with the newest joint, j2 to c, then j to a, then ends.
    EXPECT_EQ(b->JointLinks->Next->Joint, j);
    EXPECT_EQ(b->JointLinks->Next->Other, a);
    EXPECT_EQ(b->JointLinks->Next->Next, nullptr);
    EXPECT_EQ(j->ConeImpulse, 0.0f);
}

TEST_F(JointTest, LinkPoolFullLeavesLaterJointsUnlinked) {
    physics.JointCount = 0;
    // Every joint ties a to b and takes one link on each body, so the pool is used up after half
    // its size of joints and a lists exactly that many.
    for (int i = 0; i < MaxJoints; i++) {
        Joint& k = physics.Joints[physics.JointCount++];
        k = Joint{};
        k.BodyA = a;
        k.BodyB = b;
    }
    rebuild_joint_links(physics);
    int links = 0;
    for (JointLink* l = a->JointLinks; l; l = l->Next) links++;
    EXPECT_EQ(links, MaxJointLinks / 2);
}

TEST_F(JointTest, LimitsTurnTheBodiesBackOverTicks) {
    struct Case {
        const char* what;
        void (*turn)(Mat3&);
        float (*measure)(const Joint&);
    };
    auto cone = [](const Joint& k) {
        Vec3 a1 = mat3_transpose_mul_vec(k.AxisA, k.BodyA->Orientation);
        Vec3 b1 = mat3_transpose_mul_vec(k.AxisB, k.BodyB->Orientation);
        return vec3_length_squared(vec3_cross(a1, b1));
    };
    auto twist = [](const Joint& k) {
        Vec3 a2 = mat3_transpose_mul_vec(k.RefA, k.BodyA->Orientation);
        Vec3 b2 = mat3_transpose_mul_vec(k.RefB, k.BodyB->Orientation);
        return vec3_length_squared(vec3_cross(a2, b2));
    };
    const Case cases[] = {
        {"cone", [](Mat3& m) { mat3_post_rotate_z(m, 0.7f); }, cone},
        {"twist", [](Mat3& m) { mat3_post_rotate_y(m, 0.9f); }, twist},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<World> own = new_world();
        // build repoints a, b and j into this case's world, so each case starts from the untouched
        // pair.
        build(own->Physics);
        c.turn(b->Orientation);
        float before = c.measure(*j);
        // Each tick prepares the joint, solves it 40 times and moves both bodies, so the limit's
        // push turns them back; after 100 ticks the measure must be under 70 percent of the start.
        for (int tick = 0; tick < 100; tick++) {
            prepare_joint(*j);
            for (int pass = 0; pass < 40; pass++) solve_joint(*j);
            integrate_body(*a);
            integrate_body(*b);
        }
        EXPECT_LT(c.measure(*j), before * 0.7f);
    }
}

// The solver takes constraints wave by wave: every movable body must still
// meet its constraints in the list's order, or the results would differ.
TEST(WaveOrder, KeepsEachMovableBodysOrderAndGroupsIndependentOnes) {
    std::unique_ptr<World> w = new_world();
    PhysicsWorld& p = w->Physics;
    Body* ground = make_box(p, 10, -1, 10, 0, -5, 0, 0, 1);
    make_static(*ground);
    Body* m[6];
    // Six movable boxes 3 apart, plus a static ground that no constraint is ordered by.
    for (int i = 0; i < 6; i++) m[i] = make_box(p, 1, -1, 1, 3.0f * i, 0, 0, 0, 1);
    struct Case {
        const char* what;
        std::vector<const Body*> pairs;
        std::vector<int16_t> order;
        int waves;
    };
    const Case cases[] = {
        {"two chains", {m[0], m[1], m[1], m[2], m[3], m[4], m[4], m[5]}, {0, 2, 1, 3}, 2},
        {"one chain", {m[0], m[1], m[1], m[2], m[2], m[3]}, {0, 1, 2}, 3},
        {"static body shared", {m[0], ground, m[1], ground, m[2], ground}, {0, 1, 2}, 1},
        {"a tree", {m[0], m[1], m[0], m[2], m[3], m[4], m[1], m[5]}, {0, 2, 1, 3}, 2},
        {"one constraint", {m[0], m[1]}, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int n = static_cast<int>(c.pairs.size() / 2);
        // Eight entries hold the at most four constraints of these cases.
        int16_t order[8];
        EXPECT_EQ(wave_order(c.pairs.data(), n, p.Bodies, order), c.waves);
        EXPECT_EQ(std::vector<int16_t>(order, order + n), c.order);
    }
}

// The wrestlers' joints and drives are solved wave by wave, and the bout goes
// on exactly as in list order (the golden traces hold the rest): every
// joint and drive is in the rows once.
TEST(WaveOrder, BoutRowsHoldEveryJointAndDriveOnce) {
    std::unique_ptr<World> w = new_world();
    start_bout(*w);
    // Three ticks into a bout, so the solver rows have been built from the wrestlers' joints.
    for (int i = 0; i < 3; i++) {
        w->Bout.TickCount++;
        world_step(*w);
    }
    const PhysicsWorld& p = w->Physics;
    ASSERT_EQ(p.SolverJointCount, 28);
    std::vector<int> seen(p.JointCount, 0);
    // Counts how often each joint index appears in the rows; each must appear exactly once.
    for (int i = 0; i < p.SolverJointCount; i++) seen[p.SolverJointRows[i].Joint]++;
    for (int i = 0; i < p.JointCount; i++) EXPECT_EQ(seen[i], 1) << "joint " << i;
    EXPECT_EQ(p.DrivenJointCount, 28);
}

// The passes take joints and drives in wave order from rows made once a
// tick, the effective masses four joints at a time. A tree of joints with
// every mix of limits, static bodies at either end and drives both held by
// their strength and not: the effective masses must be prepare_joint's bits,
// and after every pass each body's motion, and at the end every accumulated
// limit impulse, the bits of solve_joint and drive_joint one at a time.
TEST(JointPasses, MatchTheOneAtATimeLawsToTheBit) {
    std::unique_ptr<World> w = new_world();
    PhysicsWorld& p = w->Physics;
    // A static ground far below, so joints to it test a static body at either end without
    // contacts.
    Body* ground = make_box(p, 10, -1, 10, 0, -25, 0, 0, 1);
    make_static(*ground);
    Body* m[12];
    for (int i = 0; i < 12; i++) {
        // Twelve boxes on a four-wide grid with small distinct velocities and spins, so every
        // joint has something to correct.
        m[i] = make_box(p, 1, -1, 1, 2.5f * (i % 4), 2.0f * (i / 4), 0.3f * i, 0, 1);
        m[i]->Velocity = Vec3{0.01f * (i % 3), -0.02f + 0.003f * i, 0.005f * (i % 5)};
        m[i]->AngularVelocity = Vec3{0.02f - 0.004f * i, 0.01f * (i % 2), -0.015f + 0.002f * i};
    }
    // Limits 0 none, 1 cone, 2 twist limit, 3 both, 4 twist lock, 5 lock and cone.
    struct JointCase {
        Body* a;
        Body* b;
        int limits;
    };
    const JointCase cases[] = {
        {m[0], m[1], 0},   {m[1], m[2], 1},  {m[2], m[3], 2},   {m[1], m[4], 3},
        {m[4], m[5], 4},   {m[0], m[6], 5},  {m[6], m[7], 1},   {m[7], ground, 1},
        {ground, m[8], 4}, {m[8], m[9], 3},  {m[9], m[10], 0},  {m[10], m[11], 5},
        {m[3], ground, 0}, {m[5], m[11], 2}, {ground, m[2], 3},
    };
    for (const JointCase& s : cases) {
        Joint& j = p.Joints[p.JointCount++];
        j = Joint{};
        j.BodyA = s.a;
        j.BodyB = s.b;
        j.AnchorA = {0.3f, -1, 0.2f};
        j.AnchorB = {-0.1f, 1, 0};
        // A cone angle of 0.5 radians tilts AxisB and a twist of 0.7 radians turns RefB, past
        // limits of sine 0.3 and 0.4; a code with neither leaves the axes aligned.
        float cone = s.limits & 1 ? 0.5f : 0.0f;
        float twist = s.limits & 6 ? 0.7f : 0.0f;
        j.AxisA = {0, -1, 0};
        j.AxisB = {float_sin(cone), -float_cos(cone), 0};
        j.RefA = {1, 0, 0};
        j.RefB = {float_cos(twist), 0, float_sin(twist)};
        j.LockTwist = s.limits & 4 ? 1.0f : 0.0f;
        j.ConeLimit = 0.09f;
        j.TwistLimit = 0.16f;
    }
    rebuild_joint_links(p);
    JointDrive drives[8];
    for (int i = 0; i < 8; i++) {
        // Drives on the first eight joints, the last value alternating 1.0 and 0.002, so some
        // drives are held by their strength and some are not.
        drives[i] = JointDrive{vec3_normalized(Vec3{0.2f * i, -1, 0.1f}),
                               vec3_normalized(Vec3{1, 0.1f * i, -0.2f}), i % 2 ? 1.0f : 0.002f};
        p.DrivenJoints[p.DrivenJointCount++] = DrivenJoint{&p.Joints[i], &drives[i], {}, 0.0f};
    }
    // The first pass's limit impulses start from carried ones.
    for (int i = 0; i < p.JointCount; i++) {
        // Nonzero carried impulses, so the first pass's warm start is checked too.
        p.Joints[i].ConeImpulse = 0.001f * i;
        p.Joints[i].TwistImpulse = 0.002f * (i % 3);
    }
    prepare_solver(p);
    int seen[8] = {};
    // Every limit code from 0 to 5 must come out active on at least one joint.
    for (int i = 0; i < p.JointCount; i++) seen[p.Joints[i].ActiveLimits & 7]++;
    for (int limits : {0, 1, 2, 3, 4, 5}) EXPECT_GT(seen[limits], 0) << "limits " << limits;
    // The effective masses, made four joints at a time, are prepare_joint's.
    for (int i = 0; i < p.JointCount; i++) {
        const Joint& j = p.Joints[i];
        // The reference mass is the inverse of both bodies' response matrices summed at the world
        // anchors, as for one joint alone.
        Mat3 k = mat3_inverse(mat3_add(response_matrix(*j.BodyA, j.WorldAnchorA),
                                       response_matrix(*j.BodyB, j.WorldAnchorB)));
        for (int e = 0; e < 9; e++)
            EXPECT_EQ(std::bit_cast<uint32_t>(j.InverseK.m[e]), std::bit_cast<uint32_t>(k.m[e]))
                << "joint " << i << " element " << e;
    }

    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    auto same = [&](const float* s, Vec3 v) {
        return bits(s[0]) == bits(v.x) && bits(s[1]) == bits(v.y) && bits(s[2]) == bits(v.z);
    };
    // The batched passes update p.SolverBodies, the one-at-a-time laws update the bodies' own
    // velocities in the rows' wave order; after each pass both must agree to the bit for every
    // movable body.
    for (int pass = 0; pass < 6; pass++) {
        solve_joint_pass(p);
        apply_joint_drives(p);
        for (int i = 0; i < p.SolverJointCount; i++) solve_joint(p.Joints[p.SolverJoints[i]]);
        for (int i = 0; i < p.DrivenJointCount; i++) {
            const DrivenJoint& d = p.DrivenJoints[i];
            drive_joint(*d.Joint, *d.Drive, d.Turn);
        }
        for (int i = 0; i < p.BodyCount; i++) {
            const Body& b = p.Bodies[i];
            if (b.Fixed) continue;
            EXPECT_TRUE(same(p.SolverBodies[i].V, b.Velocity)) << "pass " << pass << " body " << i;
            EXPECT_TRUE(same(p.SolverBodies[i].W, b.AngularVelocity))
                << "pass " << pass << " body " << i;
        }
    }
    // Keeps the impulses of the one-at-a-time solve, since finish_solver_joints writes the batched
    // impulses back into the joints, which must then match these bit for bit.
    float cone[MaxJoints], twist[MaxJoints];
    for (int i = 0; i < p.JointCount; i++) {
        cone[i] = p.Joints[i].ConeImpulse;
        twist[i] = p.Joints[i].TwistImpulse;
    }
    finish_solver_joints(p);
    for (int i = 0; i < p.JointCount; i++) {
        EXPECT_EQ(bits(p.Joints[i].ConeImpulse), bits(cone[i])) << "joint " << i;
        EXPECT_EQ(bits(p.Joints[i].TwistImpulse), bits(twist[i])) << "joint " << i;
    }
}

// The joint and drive passes on the solver's copy of the bodies' motion.
// Each is the arithmetic of solve_joint and drive_joint (joint.cpp) done on
// four-float vectors, lane by lane in the same order: the same bits.
#include "physics/physics_world.h"
#include "physics/solver.h"
#include "physics/wave_order.h"

namespace bb {

using namespace wide;

// Copies each body's motion into the solver's four-float copy, runs the joint rows and drives on
// that copy, and writes it back. The call order is: prepare_solver_joints and
// prepare_solver_drives build rows in wave order, load_solver_bodies fills SolverBodies, then the
// passes run, and after the last pass store_solver_bodies and finish_solver_joints hand velocities
// and limit impulses back. Rows carry body indices, not pointers, so each pass reads and writes
// only SolverBodies. Each row reads its two bodies and writes them back before the next row, so
// changing the row order changes the results.
void load_solver_bodies(PhysicsWorld& world) {
    for (int i = 0; i < world.BodyCount; i++) {
        const Body& b = world.Bodies[i];
        SolverBody& s = world.SolverBodies[i];
        to_floats(s.V, b.Velocity);
        to_floats(s.W, b.AngularVelocity);
        s.InverseMass = b.InverseMass;
        s.InverseInertia = b.InverseInertia;
        s.Fixed = b.Fixed;
        s.Pad = 0;
    }
}

void store_solver_bodies(PhysicsWorld& world) {
    for (int i = 0; i < world.BodyCount; i++) {
        Body& b = world.Bodies[i];
        const SolverBody& s = world.SolverBodies[i];
        // Static bodies are skipped, so their Body velocities are never overwritten from the copy.
        if (s.Fixed) continue;
        b.Velocity = Vec3{s.V[0], s.V[1], s.V[2]};
        b.AngularVelocity = Vec3{s.W[0], s.W[1], s.W[2]};
    }
}

// Kind for a row with a static body; values 0 to 7 are the row's limit bits themselves.
constexpr int GenericKind = 8;

static int16_t body_index(const PhysicsWorld& world, const Body* b) {
    // The pointer difference is only meaningful when b points into world.Bodies.
    return static_cast<int16_t>(b - world.Bodies);
}

void prepare_solver_joints(PhysicsWorld& world, const int16_t* order) {
    for (int i = 0; i < world.SolverJointCount; i++) {
        // order indexes SolverJoints, so row i holds joint SolverJoints[order[i]]; Joint keeps
        // that index for finish_solver_joints.
        int16_t index = world.SolverJoints[order[i]];
        const Joint& j = world.Joints[index];
        SolverJoint& s = world.SolverJointRows[i];
        to_floats(s.OffsetA, j.OffsetA);
        to_floats(s.OffsetB, j.OffsetB);
        F4 ra = load(s.OffsetA), rb = load(s.OffsetB);
        store(s.OffsetAYzx, yzx(ra));
        store(s.OffsetAZxy, zxy(ra));
        store(s.OffsetBYzx, yzx(rb));
        store(s.OffsetBZxy, zxy(rb));
        to_floats(s.Drift, j.Drift);
        // InverseK is stored row-major, so K0 gathers elements 0, 3 and 6 (column 0), and likewise
        // for K1 and K2, which is the layout mul_columns expects.
        const float* k = j.InverseK.m;
        to_floats(s.K0, Vec3{k[0], k[3], k[6]});
        to_floats(s.K1, Vec3{k[1], k[4], k[7]});
        to_floats(s.K2, Vec3{k[2], k[5], k[8]});
        to_floats(s.TwistAxis, j.TwistAxis);
        to_floats(s.ConeAxis, j.ConeAxis);
        store(s.MassA, splat(j.BodyA->InverseMass));
        store(s.InertiaA, splat(j.BodyA->InverseInertia));
        store(s.MassB, splat(j.BodyB->InverseMass));
        store(s.InertiaB, splat(j.BodyB->InverseInertia));
        s.RowScale = j.RowScale;
        s.ConeImpulse = j.ConeImpulse;
        s.TwistImpulse = j.TwistImpulse;
        s.Limits = j.ActiveLimits;
        // With both bodies movable and ActiveLimits 5, Kind is 5; if either body is static, Kind
        // is 8 whatever the limits are.
        s.Kind = static_cast<int16_t>(j.BodyA->Fixed || j.BodyB->Fixed ? GenericKind
                                                                       : j.ActiveLimits & 7);
        s.A = body_index(world, j.BodyA);
        s.B = body_index(world, j.BodyB);
        s.Joint = index;
    }
}

// Only the cone and twist impulses go back to the joint; everything else in the row is rebuilt by
// prepare_solver_joints.
void finish_solver_joints(PhysicsWorld& world) {
    for (int i = 0; i < world.SolverJointCount; i++) {
        const SolverJoint& s = world.SolverJointRows[i];
        Joint& j = world.Joints[s.Joint];
        j.ConeImpulse = s.ConeImpulse;
        j.TwistImpulse = s.TwistImpulse;
    }
}

// One-sided angular row, as in solve_joint.
[[gnu::always_inline]] static inline void angular_row(float row_scale, bool fixed_a, bool fixed_b,
                                                      F4 inertia_a, F4 inertia_b, F4& wa, F4& wb,
                                                      F4 axis, float& accumulated) {
    // next, or +0 where !(next >= 0).
    float next = keep_nonnegative(row_scale * dot3(wa - wb, axis) + accumulated);
    // For example, accumulated 0.5 with a row term of -0.8 gives a sum of -0.3, so next is 0,
    // delta is -0.5 and the accumulated impulse drops to 0.
    float delta = next - accumulated;
    accumulated = next;
    // The change goes to A along the axis and to B with the opposite sign; a static side gets
    // nothing.
    if (!fixed_a) wa = wa - (axis * splat(delta)) * inertia_a;
    if (!fixed_b) wb = wb - (negate(axis) * splat(delta)) * inertia_b;
}

// solve_joint on a row. A row's Kind below GenericKind is its limits, and
// neither body is static: the joint's branches are settled here.
template <int Kind>
[[gnu::always_inline]] static inline void solve_joint_row(SolverJoint& j, SolverBody* bodies) {
    constexpr bool generic = Kind == GenericKind;
    SolverBody& a = bodies[j.A];
    SolverBody& b = bodies[j.B];
    // In a specialised row, limits and the fixed flags are compile-time constants, so the untaken
    // branches disappear.
    const int limits = generic ? j.Limits : Kind;
    const bool fixed_a = generic && a.Fixed, fixed_b = generic && b.Fixed;
    F4 va = load(a.V), wa = load(a.W), vb = load(b.V), wb = load(b.W);
    F4 ra_yzx = load(j.OffsetAYzx), ra_zxy = load(j.OffsetAZxy);
    F4 rb_yzx = load(j.OffsetBYzx), rb_zxy = load(j.OffsetBZxy);
    // This is the anchor's velocity on each body; a static body's anchor reads as zero.
    F4 ua = fixed_a ? zero() : va + cross_turned(ra_yzx, ra_zxy, wa);
    F4 ub = fixed_b ? zero() : vb + cross_turned(rb_yzx, rb_zxy, wb);
    // The impulse is InverseK times the relative anchor velocity less Drift; A then receives its
    // negation and B receives it unchanged.
    F4 impulse = mul_columns(load(j.K0), load(j.K1), load(j.K2), (ua - ub) - load(j.Drift));
    F4 inertia_a = load(j.InertiaA), inertia_b = load(j.InertiaB);
    if (!fixed_a) {
        F4 neg = negate(impulse);
        wa = wa - cross_turned(ra_yzx, ra_zxy, neg) * inertia_a;
        va = va + neg * load(j.MassA);
    }
    if (!fixed_b) {
        wb = wb - cross_turned(rb_yzx, rb_zxy, impulse) * inertia_b;
        vb = vb + impulse * load(j.MassB);
    }
    // The order is bit 4, then bit 1, then bit 2; each row sees the spins left by the rows before
    // it.
    if (limits & 4)
        angular_row(j.RowScale, fixed_a, fixed_b, inertia_a, inertia_b, wa, wb, load(j.TwistAxis),
                    j.TwistImpulse);
    if (limits & 1)
        angular_row(j.RowScale, fixed_a, fixed_b, inertia_a, inertia_b, wa, wb, load(j.ConeAxis),
                    j.ConeImpulse);
    if (limits & 2)
        angular_row(j.RowScale, fixed_a, fixed_b, inertia_a, inertia_b, wa, wb, load(j.TwistAxis),
                    j.TwistImpulse);
    // Only movable bodies are written back, so a static body's copy stays as loaded.
    if (!fixed_a) {
        store(a.V, va);
        store(a.W, wa);
    }
    if (!fixed_b) {
        store(b.V, vb);
        store(b.W, wb);
    }
}

void solve_joint_pass(PhysicsWorld& world) {
    SolverJoint* rows = world.SolverJointRows;
    SolverBody* bodies = world.SolverBodies;
    for (int i = 0; i < world.SolverJointCount; i++) {
        SolverJoint& j = rows[i];
        // Kinds 0 to 7 call the specialisation with no static-body checks; any other value takes
        // the generic row.
        switch (j.Kind) {
        case 0:
            solve_joint_row<0>(j, bodies);
            break;
        case 1:
            solve_joint_row<1>(j, bodies);
            break;
        case 2:
            solve_joint_row<2>(j, bodies);
            break;
        case 3:
            solve_joint_row<3>(j, bodies);
            break;
        case 4:
            solve_joint_row<4>(j, bodies);
            break;
        case 5:
            solve_joint_row<5>(j, bodies);
            break;
        case 6:
            solve_joint_row<6>(j, bodies);
            break;
        case 7:
            solve_joint_row<7>(j, bodies);
            break;
        default:
            solve_joint_row<GenericKind>(j, bodies);
            break;
        }
    }
}

void prepare_solver_drives(PhysicsWorld& world) {
    // Holds two entries per drive, A then B, which is the layout wave_order reads.
    const Body* pair_bodies[2 * MaxDrivenJoints];
    for (int i = 0; i < world.DrivenJointCount; i++) {
        pair_bodies[2 * i] = world.DrivenJoints[i].Joint->BodyA;
        pair_bodies[2 * i + 1] = world.DrivenJoints[i].Joint->BodyB;
    }
    int16_t order[MaxDrivenJoints];
    // Drives are laid out by wave, so SolverDrives[i] is DrivenJoints[order[i]].
    wave_order(pair_bodies, world.DrivenJointCount, world.Bodies, order);
    for (int i = 0; i < world.DrivenJointCount; i++) {
        const DrivenJoint& d = world.DrivenJoints[order[i]];
        SolverDrive& s = world.SolverDrives[i];
        to_floats(s.Turn, d.Turn);
        s.Strength = d.Drive->Strength;
        // The square lets apply_drive compare lengths without a square root.
        s.StrengthSquared = s.Strength * s.Strength;
        store(s.Factor, splat(d.Factor));
        const Body& a = *d.Joint->BodyA;
        const Body& b = *d.Joint->BodyB;
        store(s.InertiaA, splat(a.InverseInertia));
        store(s.InertiaB, splat(b.InverseInertia));
        s.A = body_index(world, &a);
        s.B = body_index(world, &b);
        s.Fixed = a.Fixed || b.Fixed;
    }
}

// The drive law of drive_joint: the turn less the relative spin, limited to
// the strength, times the factor, -T to A and +T to B.
// Generic: a body may be static.
template <bool Generic>
[[gnu::always_inline]] static inline void apply_drive(const SolverDrive& d, SolverBody* bodies) {
    SolverBody& a = bodies[d.A];
    SolverBody& b = bodies[d.B];
    F4 wa = load(a.W), wb = load(b.W);
    F4 v = load(d.Turn) - (wa - wb);
    float len2 = dot3(v, v);
    // When the length exceeds Strength, v is scaled to that length. For example, a length of 5
    // with Strength 2 gives v * 2 / 5, which has length 2.
    if (len2 > d.StrengthSquared) {
        float len = float_sqrt(len2);
        // Multiplying before dividing keeps the float results the same as the scalar law.
        v = v * splat(d.Strength);
        v = v / splat(len);
    }
    F4 t = v * load(d.Factor);
    // A's spin gains t times its inverse inertia and B's loses it; in the non-generic case neither
    // body's Fixed flag is read.
    if (!Generic || !a.Fixed) store(a.W, wa - negate(t) * load(d.InertiaA));
    if (!Generic || !b.Fixed) store(b.W, wb - t * load(d.InertiaB));
}

void apply_joint_drives(PhysicsWorld& world) {
    const SolverDrive* drives = world.SolverDrives;
    SolverBody* bodies = world.SolverBodies;
    for (int i = 0; i < world.DrivenJointCount; i++) {
        // Fixed is set when either body is static; only those drives take the checked path.
        if (drives[i].Fixed)
            apply_drive<true>(drives[i], bodies);
        else
            apply_drive<false>(drives[i], bodies);
    }
}

} // namespace bb

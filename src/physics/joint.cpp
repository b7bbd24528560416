/*
 * Ball joints between two bodies: the bodies' joint lists, the work done once a tick before the
 * solver, the per-pass solve, and pose drives. rebuild_joint_links threads each joint into both
 * bodies' lists and clears the impulses carried between ticks. Each tick, prepare_joint (or
 * prepare_joints for many joints) damps relative spin and records world anchors, offsets, drift
 * and InverseK. It also chooses the acting cone and twist limits and applies their corrections
 * together with the carried impulses. solve_joint reads only those fields and the bodies' motion,
 * so it must follow the same tick's preparation.
 */
#include "physics/joint.h"

#include "physics/body_mechanics.h"
#include "physics/physics_world.h"
#include "physics/solver.h"

namespace bb {

void rebuild_joint_links(PhysicsWorld& world) {
    for (int i = 0; i < world.BodyCount; i++) world.Bodies[i].JointLinks = nullptr;
    JointLink* link = world.JointLinkPool;
    JointLink* end = world.JointLinkPool + MaxJointLinks;
    for (int i = 0; i < world.JointCount; i++) {
        Joint& j = world.Joints[i];
        // The carried limit state is cleared before the room check, so a joint that gets no links
        // still starts from zero impulses.
        j.ActiveLimits = 0;
        j.ConeImpulse = 0.0f;
        j.TwistImpulse = 0.0f;
        if (end - link < 2) continue;
        *link = JointLink{j.BodyA->JointLinks, &j, j.BodyB};
        j.BodyA->JointLinks = link++;
        *link = JointLink{j.BodyB->JointLinks, &j, j.BodyA};
        j.BodyB->JointLinks = link++;
    }
    // Two links for each joint that found room.
    world.JointLinkCount = static_cast<int32_t>(link - world.JointLinkPool);
}

void apply_joint_torque(Joint& joint, Vec3 t) {
    apply_angular_impulse(*joint.BodyA, vec3_negate(t));
    apply_angular_impulse(*joint.BodyB, t);
}

// The body-local vector v taken through the transpose of b's Orientation.
static Vec3 dir(const Body& b, Vec3 v) {
    return mat3_transpose_mul_vec(v, b.Orientation);
}

// All of prepare_joint but InverseK, which reads only the bodies' masses and
// the offsets: the impulses applied here do not change it.
static void prepare_joint_motion(Joint& j) {
    Body& a = *j.BodyA;
    Body& b = *j.BodyB;
    // Both rates and impulses below are divided by s, so a body pair with zero summed inverse
    // inertia cannot be prepared.
    float s = a.InverseInertia + b.InverseInertia;
    // Spin damping: a torque of 0.2/s times the relative spin, given as -t to A and +t to B.
    apply_joint_torque(j, vec3_scale(vec3_sub(a.AngularVelocity, b.AngularVelocity), -0.2f / s));
    j.ActiveLimits = 0;

    Vec3 l = body_to_world(a, j.AnchorA);
    Vec3 h = body_to_world(b, j.AnchorB);
    j.WorldAnchorA = l;
    j.WorldAnchorB = h;
    j.OffsetA = vec3_sub(l, a.Position);
    j.OffsetB = vec3_sub(h, b.Position);
    j.Drift = vec3_scale(vec3_sub(h, l), 0.03f);
    j.RowScale = 0.9f / s;

    Vec3 a1 = dir(a, j.AxisA), b1 = dir(b, j.AxisB);
    Vec3 g = vec3_cross(a1, b1);
    // f is |a1 x b1|^2, the squared sine of the axes' angle for unit axes; it is taken before g is
    // normalised and is compared with ConeLimit below.
    float f = vec3_length_squared(g);
    vec3_normalize(g);
    Vec3 a2 = dir(a, j.RefA), b2 = dir(b, j.RefB);
    Vec3 o = vec3_cross(a2, b2);

    // A twist lock replaces the twist limit: bits 4 and 2 are never set together, and both use
    // TwistAxis and TwistImpulse.
    if (j.LockTwist != 0.0f) {
        // A correction of 1% of the reference axes' cross product, followed by the carried lock
        // impulse as a warm start.
        apply_angular_impulse(a, vec3_scale(o, 0.01f));
        apply_angular_impulse(b, vec3_scale(vec3_negate(o), 0.01f));
        j.ActiveLimits |= 4;
        j.TwistAxis = vec3_normalized(o);
        apply_angular_impulse(a, vec3_scale(j.TwistAxis, j.TwistImpulse));
        apply_angular_impulse(b, vec3_scale(vec3_negate(j.TwistAxis), j.TwistImpulse));
    } else {
        // theta is the angle between the primary axes; a2s is A's reference axis turned back by
        // theta about g, so the swing is removed before the twist axis is built.
        float theta = angle_atan2(float_sqrt(f), vec3_dot(a1, b1));
        Vec3 a2s = a2;
        float sine, cosine;
        float_sincos(-theta, sine, cosine);
        vec3_rotate_axis(a2s, g, cosine, sine);
        float t = vec3_length_squared(o);
        // The limit test uses o = a2 x b2, not a2s.
        if (t > j.TwistLimit) {
            j.ActiveLimits |= 2;
            Vec3 k = vec3_cross(a2s, b2);
            float half = theta / 2.0f;
            float_sincos(half, sine, cosine);
            vec3_rotate_axis(k, g, cosine, sine);
            vec3_normalize(k);
            j.TwistAxis = k;
            // The axis is a2s x b2 turned half the swing, and the impulse is 0.04/s per unit of
            // excess length plus the carried impulse as a warm start.
            float st = (float_sqrt(t) - float_sqrt(j.TwistLimit)) * 0.04f / s + j.TwistImpulse;
            apply_angular_impulse(a, vec3_scale(k, st));
            apply_angular_impulse(b, vec3_scale(vec3_negate(k), st));
        } else {
            // An inactive twist limit drops its carried impulse.
            j.TwistImpulse = 0.0f;
        }
    }

    if (f >= j.ConeLimit) {
        j.ActiveLimits |= 1;
        j.ConeAxis = g;
        // Example: ConeLimit 0.25 (sine 0.5) and f 0.36 (sine 0.6) give sc = 0.1 * 0.2 / s +
        // ConeImpulse = 0.02/s + ConeImpulse.
        float sc = (float_sqrt(f) - float_sqrt(j.ConeLimit)) * 0.2f / s + j.ConeImpulse;
        apply_angular_impulse(a, vec3_scale(g, sc));
        apply_angular_impulse(b, vec3_scale(vec3_negate(g), sc));
    }
}

void prepare_joint(Joint& j) {
    prepare_joint_motion(j);
    // InverseK needs the world anchors that prepare_joint_motion just stored.
    j.InverseK = mat3_inverse(mat3_add(response_matrix(*j.BodyA, j.WorldAnchorA),
                                       response_matrix(*j.BodyB, j.WorldAnchorB)));
}

void prepare_joints(PhysicsWorld& world, const int16_t* joints, int count) {
    // Every joint's motion part runs before any InverseK, because the batches below read the
    // OffsetA and OffsetB it stores.
    for (int i = 0; i < count; i++) prepare_joint_motion(world.Joints[joints[i]]);
    // InverseK four joints at a time, each lane what response_matrix,
    // mat3_add and mat3_inverse do (a lane beyond count repeats the first).
    for (int i = 0; i < count; i += 4) {
        Joint* lane[4];
        // Past count, a lane takes joints[i], the batch's first joint.
        for (int l = 0; l < 4; l++) lane[l] = &world.Joints[joints[i + (i + l < count ? l : 0)]];
        auto gather = [&](auto field) {
            return wide::F4(field(*lane[0]), field(*lane[1]), field(*lane[2]), field(*lane[3]));
        };
        wide::F4 ra[3], rb[3];
        for (int k = 0; k < 3; k++) {
            // The offsets are response_matrix's p less Position.
            ra[k] = gather([k](const Joint& j) { return (&j.OffsetA.x)[k]; });
            rb[k] = gather([k](const Joint& j) { return (&j.OffsetB.x)[k]; });
        }
        wide::F4 mass_a = gather([](const Joint& j) { return j.BodyA->InverseMass; });
        wide::F4 inertia_a = gather([](const Joint& j) { return j.BodyA->InverseInertia; });
        wide::F4 mass_b = gather([](const Joint& j) { return j.BodyB->InverseMass; });
        wide::F4 inertia_b = gather([](const Joint& j) { return j.BodyB->InverseInertia; });
        wide::F4 ka[9], kb[9], sum[9], inverse[9];
        response_rows(ra[0], ra[1], ra[2], mass_a, inertia_a, ka);
        response_rows(rb[0], rb[1], rb[2], mass_b, inertia_b, kb);
        for (int e = 0; e < 9; e++) sum[e] = ka[e] + kb[e];
        inverse_of(sum, inverse);
        // Only real lanes are written back.
        for (int l = 0; l < 4 && i + l < count; l++)
            for (int e = 0; e < 9; e++) lane[l]->InverseK.m[e] = inverse[e][l];
    }
}

// The two bodies' motion while one joint is solved, held in registers from
// the point constraint through the angular rows; the arithmetic is that of
// offset_velocity, apply_offset_impulse and apply_angular_impulse.
namespace {
// A copy of a body's motion and response that solve_joint works on; it is written back to the body
// once, at the end.
struct JointMotion {
    Vec3 V, W;
    float InverseMass, InverseInertia;
    bool Fixed;
};
} // namespace

static JointMotion load_joint_motion(const Body& b) {
    return JointMotion{b.Velocity, b.AngularVelocity, b.InverseMass, b.InverseInertia,
                       b.Fixed != 0};
}

[[gnu::always_inline]] static inline Vec3 motion_velocity(const JointMotion& m, Vec3 r) {
    // A static body reads as still, and motion_impulse and motion_angular_impulse leave it
    // unchanged.
    if (m.Fixed) return Vec3{0, 0, 0};
    return vec3_add(m.V, vec3_cross(r, m.W));
}

[[gnu::always_inline]] static inline void motion_impulse(JointMotion& m, Vec3 r, Vec3 j) {
    if (m.Fixed) return;
    vec3_sub_from(m.W, vec3_scale(vec3_cross(r, j), m.InverseInertia));
    vec3_add_to(m.V, vec3_scale(j, m.InverseMass));
}

[[gnu::always_inline]] static inline void motion_angular_impulse(JointMotion& m, Vec3 j) {
    if (m.Fixed) return;
    vec3_sub_from(m.W, vec3_scale(j, m.InverseInertia));
}

// One-sided angular row: the accumulated impulse never goes negative. The
// spin of a static body is read as it is stored.
[[gnu::always_inline]] static inline void
solve_angular_row(float row_scale, JointMotion& a, JointMotion& b, Vec3 w, float& accumulated) {
    float next = row_scale * vec3_dot(vec3_sub(a.W, b.W), w) + accumulated;
    // The negated test also turns a NaN into 0. Example: RowScale 0.9/s, unit w, relative spin 1
    // along w and accumulated 0 give next 0.9/s, which leaves 0.1 of that spin.
    if (!(next >= 0.0f)) next = 0.0f;
    float delta = next - accumulated;
    accumulated = next;
    motion_angular_impulse(a, vec3_scale(w, delta));
    motion_angular_impulse(b, vec3_scale(vec3_negate(w), delta));
}

void solve_joint(Joint& j) {
    Body& body_a = *j.BodyA;
    Body& body_b = *j.BodyB;
    JointMotion a = load_joint_motion(body_a), b = load_joint_motion(body_b);
    // The velocity of A's anchor relative to B's anchor.
    Vec3 u = vec3_sub(motion_velocity(a, j.OffsetA), motion_velocity(b, j.OffsetB));
    // Drift is B's anchor less A's; it is subtracted from u, which draws the anchors together.
    Vec3 impulse = mat3_mul_vec(j.InverseK, vec3_sub(u, j.Drift));
    motion_impulse(a, j.OffsetA, vec3_negate(impulse));
    motion_impulse(b, j.OffsetB, impulse);
    // The twist lock is solved first, then the cone, then the twist limit; each row sees the
    // motion the row before it left.
    if (j.ActiveLimits & 4) solve_angular_row(j.RowScale, a, b, j.TwistAxis, j.TwistImpulse);
    if (j.ActiveLimits & 1) solve_angular_row(j.RowScale, a, b, j.ConeAxis, j.ConeImpulse);
    if (j.ActiveLimits & 2) solve_angular_row(j.RowScale, a, b, j.TwistAxis, j.TwistImpulse);
    // Static bodies keep their stored motion.
    if (!a.Fixed) {
        body_a.Velocity = a.V;
        body_a.AngularVelocity = a.W;
    }
    if (!b.Fixed) {
        body_b.Velocity = b.V;
        body_b.AngularVelocity = b.W;
    }
}

Vec3 drive_turn(const Joint& j, const JointDrive& d) {
    const Body& a = *j.BodyA;
    const Body& b = *j.BodyB;
    // Each target axis is taken out of B's frame, and each of A's axes out of A's frame; the
    // primary pair weighs 0.4 and the reference pair 0.1.
    Vec3 t1 = mat3_transpose_mul_vec(d.TargetAxis1, b.Orientation);
    Vec3 a1 = mat3_transpose_mul_vec(j.AxisA, a.Orientation);
    Vec3 v = vec3_scale(vec3_cross(t1, a1), 0.4f);
    Vec3 t2 = mat3_transpose_mul_vec(d.TargetAxis2, b.Orientation);
    Vec3 a2 = mat3_transpose_mul_vec(j.RefA, a.Orientation);
    vec3_add_to(v, vec3_scale(vec3_scale(vec3_cross(t2, a2), 0.4f), 0.25f));
    return v;
}

// The torque factor k is 0.7 over the bodies' summed inverse inertias.
static void drive_joint_by(Joint& j, float strength, Vec3 turn, float k) {
    Body& a = *j.BodyA;
    Body& b = *j.BodyB;
    Vec3 v = turn;
    vec3_sub_from(v, vec3_sub(a.AngularVelocity, b.AngularVelocity));
    float len2 = vec3_length_squared(v);
    // Example: |v| = 5 and Strength 2 give v * 2 / 5, of length 2. Strength 0 always yields a zero
    // torque.
    if (len2 > strength * strength) {
        float len = float_sqrt(len2);
        v = vec3_scale(v, strength);
        v = Vec3{v.x / len, v.y / len, v.z / len};
    }
    apply_joint_torque(j, vec3_scale(v, k));
}

static float drive_factor(const Joint& j) {
    return 0.7f / (j.BodyA->InverseInertia + j.BodyB->InverseInertia);
}

void drive_joint(Joint& j, const JointDrive& d, Vec3 turn) {
    drive_joint_by(j, d.Strength, turn, drive_factor(j));
}

void prepare_joint_drives(PhysicsWorld& world) {
    for (int i = 0; i < world.DrivenJointCount; i++) {
        DrivenJoint& d = world.DrivenJoints[i];
        // Turn and Factor are filled before prepare_solver_drives is called.
        d.Turn = drive_turn(*d.Joint, *d.Drive);
        d.Factor = drive_factor(*d.Joint);
    }
    prepare_solver_drives(world);
}

} // namespace bb

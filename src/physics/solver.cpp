// Contact model: accumulated impulses with the full 3x3 effective mass per
// contact point K = R_A(p) + R_B(p), and a Coulomb cone of coefficient 0.9.
// In a pass, with u the approach velocity of A against B at the point:
//   N = K^-1 u + accumulated;   g = N . n;   T = N - n g
//   g < 0: the bodies separate, the impulse is taken back entirely;
//   |T| > 0.9 g: T is scaled to 0.9 g.
// No restitution: a contact only removes approaching velocity.
#include "physics/solver.h"

#include "physics/body_mechanics.h"
#include "physics/fracture.h"
#include "physics/independent.h"
#include "physics/physics_world.h"

#include <cmath>

namespace bb {

// The motion of one body while a pair's contacts are solved: the contacts of
// a pair come one after another and share both bodies, so their velocities
// stay in registers from the first contact to the last. The arithmetic is
// that of offset_velocity and apply_offset_impulse, lane by lane.
using namespace simd;

namespace {
struct Motion {
    F4 V, W;
    float InverseMass, InverseInertia;
};
} // namespace

static Motion load_motion(const SolverBody& b) {
    return Motion{load(b.V), load(b.W), b.InverseMass, b.InverseInertia};
}

static void store_motion(SolverBody& b, const Motion& m) {
    store(b.V, m.V);
    store(b.W, m.W);
}

template <bool Fixed>
[[gnu::always_inline]] static inline F4 motion_velocity(const Motion& m, F4 r) {
    if (Fixed) return _mm_setzero_ps();
    return _mm_add_ps(m.V, cross(r, m.W));
}

template <bool Fixed>
[[gnu::always_inline]] static inline void motion_impulse(Motion& m, F4 r, F4 j) {
    if (Fixed) return;
    m.W = _mm_sub_ps(m.W, _mm_mul_ps(cross(r, j), splat(m.InverseInertia)));
    m.V = _mm_add_ps(m.V, _mm_mul_ps(j, splat(m.InverseMass)));
}

template <bool FixedA, bool FixedB>
[[gnu::always_inline]] static inline void solve_contact(Contact& c, SolverContact& s, Motion& a,
                                                        Motion& b, int pass) {
    c.PassesLeft--;
    F4 ra = load(s.OffsetA), rb = load(s.OffsetB);
    F4 impulse = load(s.Impulse);
    F4 d;
    if (pass == 0) {
        d = impulse;
    } else {
        F4 u = _mm_sub_ps(motion_velocity<FixedA>(a, ra), motion_velocity<FixedB>(b, rb));
        F4 normal = load(s.Normal);
        F4 n = _mm_add_ps(mul_columns(load(s.K0), load(s.K1), load(s.K2), u), impulse);
        float g = dot(n, normal);
        F4 next = _mm_setzero_ps();
        if (!(g < 0.0f)) {
            F4 t = _mm_sub_ps(n, _mm_mul_ps(normal, splat(g)));
            float t2 = dot(t, t);
            if (t2 != 0.0f && t2 > 0.81f * (g * g))
                t = _mm_mul_ps(t, splat(0.9f * g / float_sqrt(t2)));
            next = _mm_add_ps(t, _mm_mul_ps(normal, splat(g)));
        }
        d = _mm_sub_ps(next, impulse);
        store(s.Impulse, next);
    }
    motion_impulse<FixedA>(a, ra, negate(d));
    motion_impulse<FixedB>(b, rb, d);
}

static SolverBody& motion_of(PhysicsWorld& world, const Body* b) {
    return world.SolverBodies[b - world.Bodies];
}

template <bool FixedA, bool FixedB>
static void solve_group(Contact* contacts, SolverContact* rows, int count, SolverBody& body_a,
                        SolverBody& body_b, int pass) {
    Motion a = load_motion(body_a), b = load_motion(body_b);
    for (int k = 0; k < count; k++) solve_contact<FixedA, FixedB>(contacts[k], rows[k], a, b, pass);
    if (!FixedA) store_motion(body_a, a);
    if (!FixedB) store_motion(body_b, b);
}

static void solve_contact_group(PhysicsWorld& world, const ContactGroup& group, int pass) {
    Contact* c = world.Contacts + group.First;
    SolverBody& a = motion_of(world, c->BodyA);
    SolverBody& b = motion_of(world, c->BodyB);
    if (!a.Fixed && b.Fixed)
        solve_group<false, true>(c, world.SolverContacts + group.First, group.Count, a, b, pass);
    else if (!a.Fixed && !b.Fixed)
        solve_group<false, false>(c, world.SolverContacts + group.First, group.Count, a, b, pass);
    else if (!b.Fixed)
        solve_group<true, false>(c, world.SolverContacts + group.First, group.Count, a, b, pass);
    else
        solve_group<true, true>(c, world.SolverContacts + group.First, group.Count, a, b, pass);
}

// Two groups that move no body in common (a static body is never moved)
// give the same results solved in turns, a contact of one, then one of the
// other, as one after the other; in turns, each waits less on its own
// previous contact.
template <bool FixedB1, bool FixedB2>
static void solve_group_pair(PhysicsWorld& world, Contact* c1, int n1, Contact* c2, int n2,
                             int pass) {
    SolverBody& a1 = motion_of(world, c1->BodyA);
    SolverBody& b1 = motion_of(world, c1->BodyB);
    SolverBody& a2 = motion_of(world, c2->BodyA);
    SolverBody& b2 = motion_of(world, c2->BodyB);
    SolverContact* s1 = world.SolverContacts + (c1 - world.Contacts);
    SolverContact* s2 = world.SolverContacts + (c2 - world.Contacts);
    Motion ma1 = load_motion(a1), mb1 = load_motion(b1);
    Motion ma2 = load_motion(a2), mb2 = load_motion(b2);
    int n = n1 > n2 ? n1 : n2;
    for (int k = 0; k < n; k++) {
        if (k < n1) solve_contact<false, FixedB1>(c1[k], s1[k], ma1, mb1, pass);
        if (k < n2) solve_contact<false, FixedB2>(c2[k], s2[k], ma2, mb2, pass);
    }
    store_motion(a1, ma1);
    if (!FixedB1) store_motion(b1, mb1);
    store_motion(a2, ma2);
    if (!FixedB2) store_motion(b2, mb2);
}

static bool moves(const Body& b, const Body& of1, const Body& of2) {
    return !b.Fixed && (&b == &of1 || &b == &of2);
}

// Solves groups[k] and, when it can share turns with it, groups[k + 1];
// returns how many groups it solved.
static int solve_groups_at(PhysicsWorld& world, const ContactGroup* groups, int k, int count,
                           int pass) {
    Contact* c1 = world.Contacts + groups[k].First;
    Body& a1 = *c1->BodyA;
    Body& b1 = *c1->BodyB;
    if (k + 1 < count && !a1.Fixed) {
        Contact* c2 = world.Contacts + groups[k + 1].First;
        Body& a2 = *c2->BodyA;
        Body& b2 = *c2->BodyB;
        if (!a2.Fixed && !moves(a2, a1, b1) && !moves(b2, a1, b1) && !moves(a1, a2, b2) &&
            !moves(b1, a2, b2)) {
            int n1 = groups[k].Count, n2 = groups[k + 1].Count;
            if (b1.Fixed && b2.Fixed)
                solve_group_pair<true, true>(world, c1, n1, c2, n2, pass);
            else if (b1.Fixed)
                solve_group_pair<true, false>(world, c1, n1, c2, n2, pass);
            else if (b2.Fixed)
                solve_group_pair<false, true>(world, c1, n1, c2, n2, pass);
            else
                solve_group_pair<false, false>(world, c1, n1, c2, n2, pass);
            return 2;
        }
    }
    solve_contact_group(world, groups[k], pass);
    return 1;
}

static void sound_impact(PhysicsWorld& world, Body& x, float g) {
    if (g > 0.04f * x.Mass && x.SoundId != 0 && g > 3.0f * x.ImpactPeak) {
        float f = static_cast<float>(
            std::pow(static_cast<double>(x.Volume / x.SoundReferenceVolume), -0.25));
        queue_sound(world, x.SoundId, f, g * x.SoundGain, 0);
    }
    if (g > x.ImpactPeak) x.ImpactPeak = g;
}

// A quarter of the group's impulses given back before the break.
static void give_back(const Contact* group, int count) {
    for (int i = 0; i < count; i++) {
        const Contact& c = group[i];
        apply_impulse(*c.BodyA, c.Point, vec3_scale(c.Impulse, 0.25f));
        apply_impulse(*c.BodyB, c.Point, vec3_scale(vec3_negate(c.Impulse), 0.25f));
    }
}

static void process_impacts(PhysicsWorld& world) {
    for (int i = 0; i < world.BodyCount; i++) world.Bodies[i].ContactCache = nullptr;
    ContactCacheEntry* writer = world.ContactCachePool;
    ContactCacheEntry* writer_end = world.ContactCachePool + MaxContactCacheEntries;
    const Contact* contacts = world.Contacts;
    int contact_count = world.ContactCount;
    int i = 0;
    while (i < contact_count) {
        const Contact* group = &contacts[i];
        Body& a = *group->BodyA;
        Body& b = *group->BodyB;
        int count = 1;
        while (i + count < contact_count && count < MaxCachedImpulses &&
               contacts[i + count].BodyA == &a && contacts[i + count].BodyB == &b)
            count++;
        i += count;

        float g = 0.0f;
        Vec3 sum = {0, 0, 0};
        for (int k = 0; k < count; k++) {
            g += float_sqrt(vec3_length_squared(group[k].Impulse));
            vec3_add_to(sum, group[k].Point);
        }
        Vec3 m = Vec3{sum.x / count, sum.y / count, sum.z / count};
        if (g > 0.3f && group->WarmStarted == 0) {
            sound_impact(world, a, g);
            sound_impact(world, b, g);
        }
        if (g > a.BreakThreshold) {
            give_back(group, count);
            break_body(world, a, m);
        }
        if (g > b.BreakThreshold) {
            give_back(group, count);
            break_body(world, b, m);
        }
        // 2048 contacts make at most 2048 groups, well inside the pool.
        if (writer == writer_end) continue;
        writer->Other = &b;
        writer->Count = count;
        for (int k = 0; k < count; k++) writer->Impulses[k] = group[k].Impulse;
        writer->Next = a.ContactCache;
        a.ContactCache = writer++;
    }
    world.ContactCacheCount = static_cast<int32_t>(writer - world.ContactCachePool);
}

// The offsets and inverse effective masses of contacts first .. first + 3
// (those that exist), side by side: each lane does what response_matrix,
// mat3_add and mat3_inverse do for one contact.
static void prepare_four_contacts(PhysicsWorld& world, int first) {
    int n = world.ContactCount - first < 4 ? world.ContactCount - first : 4;
    // Lanes past the last contact repeat it; their results are dropped.
    alignas(16) float in[10][4];
    for (int l = 0; l < 4; l++) {
        Contact& c = world.Contacts[first + (l < n ? l : n - 1)];
        c.OffsetA = vec3_sub(c.Point, c.BodyA->Position);
        c.OffsetB = vec3_sub(c.Point, c.BodyB->Position);
        const float values[10] = {
            c.OffsetA.x, c.OffsetA.y, c.OffsetA.z, c.BodyA->InverseMass, c.BodyA->InverseInertia,
            c.OffsetB.x, c.OffsetB.y, c.OffsetB.z, c.BodyB->InverseMass, c.BodyB->InverseInertia};
        for (int v = 0; v < 10; v++) in[v][l] = values[v];
    }
    Lanes4 lanes[10];
    for (int v = 0; v < 10; v++) lanes[v] = Lanes4{in[v][0], in[v][1], in[v][2], in[v][3]};
    Lanes4 ka[9], kb[9], sum[9], inverse[9];
    response_rows(lanes[0], lanes[1], lanes[2], lanes[3], lanes[4], ka);
    response_rows(lanes[5], lanes[6], lanes[7], lanes[8], lanes[9], kb);
    for (int e = 0; e < 9; e++) sum[e] = ka[e] + kb[e];
    inverse_of(sum, inverse);
    for (int l = 0; l < n; l++) {
        Contact& c = world.Contacts[first + l];
        for (int e = 0; e < 9; e++) c.InverseK.m[e] = inverse[e][l];
        SolverContact& s = world.SolverContacts[first + l];
        to_floats(s.OffsetA, c.OffsetA);
        to_floats(s.OffsetB, c.OffsetB);
        to_floats(s.Normal, c.Normal);
        to_floats(s.Impulse, c.Impulse);
        const float* k = c.InverseK.m;
        to_floats(s.K0, Vec3{k[0], k[3], k[6]});
        to_floats(s.K1, Vec3{k[1], k[4], k[7]});
        to_floats(s.K2, Vec3{k[2], k[5], k[8]});
    }
}

void prepare_solver(PhysicsWorld& world) {
    const Body* bodies[2 * MaxJoints];
    int n = 0;
    for (int i = 0; i < world.JointCount; i++) {
        Joint& j = world.Joints[i];
        if (j.BodyA->Removed || j.BodyB->Removed) continue;
        prepare_joint(j);
        bodies[2 * n] = j.BodyA;
        bodies[2 * n + 1] = j.BodyB;
        world.SolverJoints[n++] = static_cast<int16_t>(i);
    }
    world.SolverJointCount = n;
    int16_t order[MaxJoints];
    wave_order(bodies, n, world.Bodies, order);
    prepare_solver_joints(world, order);
    for (int i = 0; i < world.ContactCount; i += 4) prepare_four_contacts(world, i);
    prepare_joint_drives(world);
    load_solver_bodies(world);
}

int list_contact_groups(const PhysicsWorld& world, ContactGroup* groups) {
    int count = 0;
    int i = 0;
    while (i < world.ContactCount) {
        const Contact& first = world.Contacts[i];
        int n = 1;
        while (i + n < world.ContactCount && world.Contacts[i + n].BodyA == first.BodyA &&
               world.Contacts[i + n].BodyB == first.BodyB &&
               world.Contacts[i + n].PassesLeft == first.PassesLeft)
            n++;
        if (first.PassesLeft > 0)
            groups[count++] = ContactGroup{static_cast<int16_t>(i), static_cast<int16_t>(n)};
        i += n;
    }
    return count;
}

int solve_contact_pass(PhysicsWorld& world, ContactGroup* groups, int count, int pass) {
    for (int k = 0; k < count;) k += solve_groups_at(world, groups, k, count, pass);
    int kept = 0;
    for (int k = 0; k < count; k++)
        if (world.Contacts[groups[k].First].PassesLeft > 0) groups[kept++] = groups[k];
    return kept;
}

void collide_and_solve(PhysicsWorld& world) {
    world.ContactCount = 0;
    world.PenetrationCount = 0;
    detect_collisions(world);
    prepare_solver(world);
    ContactGroup live[MaxContacts];
    int live_count = list_contact_groups(world, live);
    for (int pass = 0; pass < SolverPasses; pass++) {
        live_count = solve_contact_pass(world, live, live_count, pass);
        solve_joint_pass(world);
        apply_joint_drives(world);
    }
    store_solver_bodies(world);
    finish_solver_joints(world);
    for (int i = 0; i < world.ContactCount; i++) {
        const float* impulse = world.SolverContacts[i].Impulse;
        world.Contacts[i].Impulse = Vec3{impulse[0], impulse[1], impulse[2]};
    }
    process_impacts(world);
    for (int i = 0; i < world.PenetrationCount; i++) {
        PenetrationImpulse& p = world.Penetrations[i];
        apply_impulse(*p.BodyA, p.Point, p.Impulse);
        apply_impulse(*p.BodyB, p.Point, vec3_negate(p.Impulse));
    }
}

} // namespace bb

// Contact model: accumulated impulses with the full 3x3 effective mass per
// contact point K = R_A(p) + R_B(p), and a Coulomb cone of coefficient
// Friction (0.9). In a pass, with u the approach velocity of A against B at
// the point:
//   N = K^-1 u + accumulated;   g = N . n;   T = N - n g
//   g < 0: the bodies separate, the impulse is taken back entirely;
//   |T| > Friction g: T is scaled to Friction g.
// No restitution: a contact only removes approaching velocity. solve_contact
// is the law one contact at a time; the chunks below do it four at a time.
#include "physics/solver.h"

#include "physics/body_mechanics.h"
#include "physics/fracture.h"
#include "physics/physics_world.h"
#include "physics/wave_order.h"

#include <algorithm>
#include <cmath>

namespace bb {

using namespace wide;

void solve_contact(Contact& c, const Mat3& inverse_k, int pass) {
    Body& a = *c.BodyA;
    Body& b = *c.BodyB;
    Vec3 ra = vec3_sub(c.Point, a.Position), rb = vec3_sub(c.Point, b.Position);
    Vec3 d = c.Impulse;
    if (pass > 0) {
        Vec3 u = vec3_sub(offset_velocity(a, ra), offset_velocity(b, rb));
        Vec3 n = vec3_add(mat3_mul_vec(inverse_k, u), c.Impulse);
        float g = vec3_dot(n, c.Normal);
        Vec3 t = vec3_sub(n, vec3_scale(c.Normal, g));
        float t2 = vec3_length_squared(t);
        Vec3 next = {0.0f, 0.0f, 0.0f};
        if (!(g < 0.0f)) {
            if (t2 != 0.0f && t2 > FrictionSquared * (g * g))
                t = vec3_scale(t, Friction * g / float_sqrt(t2));
            next = vec3_add(t, vec3_scale(c.Normal, g));
        }
        d = vec3_sub(next, c.Impulse);
        c.Impulse = next;
    }
    apply_offset_impulse(a, ra, vec3_negate(d));
    apply_offset_impulse(b, rb, d);
}

// Contacts side by side. The contacts of a pair come one after another and
// each needs the motion the one before it left; pairs that share no movable
// body need nothing of each other (a static body is only read). So the
// groups (a pair's run of contacts) are taken in waves (independent.h), and
// up to four groups of one wave with the same passes left make a chunk,
// solved in steps: step k solves contact k of each group at once, a lane
// each, every lane doing the arithmetic of the model above for its contact,
// in the same order, on its own bodies' motion. Every body thus sees its
// contacts in their order, and the results are the same bits.
namespace {
// The motion of the bodies on one side (A or B) of a chunk's four lanes.
struct SideMotion {
    F4 V[3], W[3]; // Velocity and AngularVelocity by component, a lane each
    F4 InverseMass, InverseInertia;
    F4 Movable; // all ones in a lane whose body is not static
};
} // namespace

static void load_side(const SolverBody* bodies, const ContactChunk& chunk, int side,
                      SideMotion& m) {
    const SolverBody* b[4];
    for (int l = 0; l < 4; l++) b[l] = &bodies[chunk.Bodies[l][side]];
    F4 v0 = load(b[0]->V), v1 = load(b[1]->V), v2 = load(b[2]->V), v3 = load(b[3]->V);
    transpose(v0, v1, v2, v3);
    m.V[0] = v0, m.V[1] = v1, m.V[2] = v2;
    F4 w0 = load(b[0]->W), w1 = load(b[1]->W), w2 = load(b[2]->W), w3 = load(b[3]->W);
    transpose(w0, w1, w2, w3);
    m.W[0] = w0, m.W[1] = w1, m.W[2] = w2;
    // InverseMass, InverseInertia, Fixed and Pad: the body's third four floats.
    F4 p0 = load(&b[0]->InverseMass), p1 = load(&b[1]->InverseMass), p2 = load(&b[2]->InverseMass),
       p3 = load(&b[3]->InverseMass);
    transpose(p0, p1, p2, p3);
    m.InverseMass = p0;
    m.InverseInertia = p1;
    m.Movable = bits_zero(p2);
}

// Stores the motion of the lanes of mask (bit l for lane l) whose body is
// not static: a lane's components turned into its body's four floats, the
// fourth zero as to_floats leaves it.
[[gnu::always_inline]] static inline void store_side(SolverBody* bodies, const ContactChunk& chunk,
                                                     int side, const SideMotion& m, int lanes) {
    F4 v0 = m.V[0], v1 = m.V[1], v2 = m.V[2], v3 = zero();
    transpose(v0, v1, v2, v3);
    F4 w0 = m.W[0], w1 = m.W[1], w2 = m.W[2], w3 = zero();
    transpose(w0, w1, w2, w3);
    const F4 v[4] = {v0, v1, v2, v3}, w[4] = {w0, w1, w2, w3};
    for (int l = 0; l < 4; l++) {
        if (!(lanes >> l & 1)) continue;
        SolverBody& b = bodies[chunk.Bodies[l][side]];
        if (b.Fixed) continue;
        store(b.V, v[l]);
        store(b.W, w[l]);
    }
}

// r x w by components, as vec3_cross.
static inline void cross3(const F4* r, const F4* w, F4* out) {
    out[0] = r[1] * w[2] - r[2] * w[1];
    out[1] = r[2] * w[0] - r[0] * w[2];
    out[2] = r[0] * w[1] - r[1] * w[0];
}

// Velocity + r x AngularVelocity, +0 for a static body, as offset_velocity.
static inline void side_velocity(const SideMotion& m, const F4* r, F4* out) {
    F4 c[3];
    cross3(r, m.W, c);
    for (int i = 0; i < 3; i++) out[i] = m.Movable & (m.V[i] + c[i]);
}

// Impulse j at offset r, as apply_offset_impulse. A static body's motion
// changes here too, but is never read (its velocity reads as +0) nor stored.
static inline void side_impulse(SideMotion& m, const F4* r, const F4* j) {
    F4 c[3];
    cross3(r, j, c);
    for (int i = 0; i < 3; i++) {
        m.W[i] = m.W[i] - c[i] * m.InverseInertia;
        m.V[i] = m.V[i] + j[i] * m.InverseMass;
    }
}

// A lane whose group has ended goes on with a copy of another lane's contact:
// its bodies were stored when their last contact was solved, and what it does
// after that is never read.
// The impulse d at both sides of the lanes: -d on A, d on B.
[[gnu::always_inline]] static inline void apply_step(SideMotion& a, SideMotion& b, const F4* ra,
                                                     const F4* rb, const F4* d) {
    F4 minus_d[3];
    for (int i = 0; i < 3; i++) minus_d[i] = negate(d[i]);
    side_impulse(a, ra, minus_d);
    side_impulse(b, rb, d);
}

static void solve_step(ContactStep& s, SideMotion& a, SideMotion& b, int pass) {
    F4 ra[3], rb[3], impulse[3];
    for (int i = 0; i < 3; i++) {
        ra[i] = load(s.OffsetA[i]);
        rb[i] = load(s.OffsetB[i]);
        impulse[i] = load(s.Impulse[i]);
    }
    // Each path applies its own impulse: one array filled on two paths kept
    // the compiler from holding the lanes in registers.
    if (pass == 0) {
        apply_step(a, b, ra, rb, impulse);
        return;
    }
    F4 ua[3], ub[3], u[3], n[3], normal[3], t[3], d[3];
    side_velocity(a, ra, ua);
    side_velocity(b, rb, ub);
    for (int i = 0; i < 3; i++) {
        u[i] = ua[i] - ub[i];
        normal[i] = load(s.Normal[i]);
    }
    for (int r = 0; r < 3; r++) {
        F4 ku = (load(s.K[3 * r]) * u[0] + load(s.K[3 * r + 1]) * u[1]) +
                load(s.K[3 * r + 2]) * u[2];
        n[r] = ku + impulse[r];
    }
    F4 g = (n[0] * normal[0] + n[1] * normal[1]) + n[2] * normal[2];
    for (int i = 0; i < 3; i++) t[i] = n[i] - normal[i] * g;
    F4 t2 = (t[0] * t[0] + t[1] * t[1]) + t[2] * t[2];
    // g < 0: separating, the impulse goes back to zero. |T|^2 >
    // FrictionSquared g^2: T scaled to Friction g; the square root and
    // division are made only when a lane with a contact needs them.
    F4 holds = cmp_nlt(g, zero());
    F4 slides = (holds & cmp_neq(t2, zero())) & cmp_gt(t2, splat(FrictionSquared) * (g * g));
    if (sign_mask(slides & load_bits(s.Active))) {
        F4 scale = (splat(Friction) * g) / sqrt(t2);
        for (int i = 0; i < 3; i++) t[i] = select(slides, t[i] * scale, t[i]);
    }
    for (int i = 0; i < 3; i++) {
        F4 next = holds & (t[i] + normal[i] * g);
        d[i] = next - impulse[i];
        store(s.Impulse[i], next);
    }
    apply_step(a, b, ra, rb, d);
}

// Inlined by hand: left to the compiler, it became a call in each pair of chunks.
[[gnu::always_inline]] static inline void end_lanes(PhysicsWorld& world, const ContactChunk& chunk,
                                                    int k, const SideMotion& a,
                                                    const SideMotion& b) {
    // Lanes whose group's count is k + 1; an unused lane's count, 0, never is.
    int ended = equal_lanes16(chunk.Counts, static_cast<int16_t>(k + 1));
    if (ended) {
        store_side(world.SolverBodies, chunk, 0, a, ended);
        store_side(world.SolverBodies, chunk, 1, b, ended);
    }
}

static void solve_chunk(PhysicsWorld& world, const ContactChunk& chunk, int pass) {
    SideMotion a, b;
    load_side(world.SolverBodies, chunk, 0, a);
    load_side(world.SolverBodies, chunk, 1, b);
    ContactStep* steps = world.SolverSteps + chunk.FirstStep;
    for (int k = 0; k < chunk.Steps; k++) {
        solve_step(steps[k], a, b, pass);
        end_lanes(world, chunk, k, a, b);
    }
}

// Two chunks of one wave, a step of each in turn: the processor overlaps them.
static void solve_chunk_pair(PhysicsWorld& world, const ContactChunk& c1, const ContactChunk& c2,
                             int pass) {
    SideMotion a1, b1, a2, b2;
    load_side(world.SolverBodies, c1, 0, a1);
    load_side(world.SolverBodies, c1, 1, b1);
    load_side(world.SolverBodies, c2, 0, a2);
    load_side(world.SolverBodies, c2, 1, b2);
    ContactStep* s1 = world.SolverSteps + c1.FirstStep;
    ContactStep* s2 = world.SolverSteps + c2.FirstStep;
    int steps = c1.Steps > c2.Steps ? c1.Steps : c2.Steps;
    for (int k = 0; k < steps; k++) {
        if (k < c1.Steps) solve_step(s1[k], a1, b1, pass);
        if (k < c2.Steps) solve_step(s2[k], a2, b2, pass);
        end_lanes(world, c1, k, a1, b1);
        end_lanes(world, c2, k, a2, b2);
    }
}

void solve_contact_pass(PhysicsWorld& world, int pass) {
    ContactChunk* chunks = world.SolverChunks;
    int16_t* live = world.SolverLiveChunks;
    int count = world.SolverLiveChunkCount;
    for (int i = 0; i < count;) {
        ContactChunk& chunk = chunks[live[i]];
        if (i + 1 < count && chunks[live[i + 1]].Wave == chunk.Wave) {
            solve_chunk_pair(world, chunk, chunks[live[i + 1]], pass);
            i += 2;
        } else {
            solve_chunk(world, chunk, pass);
            i++;
        }
    }
    // Chunks out of passes leave the list; the rest keep their order.
    int kept = 0;
    for (int i = 0; i < count; i++)
        if (--chunks[live[i]].PassesLeft > 0) live[kept++] = live[i];
    world.SolverLiveChunkCount = kept;
}

void finish_contact_chunks(PhysicsWorld& world) {
    for (int i = 0; i < world.SolverChunkCount; i++) {
        const ContactChunk& chunk = world.SolverChunks[i];
        for (int k = 0; k < chunk.Steps; k++) {
            const ContactStep& s = world.SolverSteps[chunk.FirstStep + k];
            for (int l = 0; l < 4; l++) {
                if (!s.Active[l]) continue;
                Contact& c = world.Contacts[s.Contact[l]];
                c.Impulse = Vec3{s.Impulse[0][l], s.Impulse[1][l], s.Impulse[2][l]};
                c.PassesLeft = chunk.PassesLeft;
            }
        }
    }
}

static void sound_impact(PhysicsWorld& world, Body& x, float g) {
    if (g > 0.04f * x.Mass && x.SoundId != 0 && g > 3.0f * x.ImpactPeak) {
        float f = float_pow_minus_quarter(x.Volume / x.SoundReferenceVolume);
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

// Step k of a chunk whose lane l takes group lanes[l] (as many as the
// chunk's Lanes): the contacts' offsets and inverse effective masses made
// side by side, each lane doing what response_matrix, mat3_add and
// mat3_inverse do for its contact.
namespace {
struct GroupRun {
    int16_t First, Count;
    int32_t PassesLeft;
};
} // namespace

// x, y and z of four vectors, a lane each. Each is read as four floats: the
// fourth is the next field of its record (a Contact's or a Body's), unused.
static void gather_vec3(const Vec3* const* v, F4* out) {
    F4 r0 = loadu(&v[0]->x), r1 = loadu(&v[1]->x), r2 = loadu(&v[2]->x), r3 = loadu(&v[3]->x);
    transpose(r0, r1, r2, r3);
    out[0] = r0, out[1] = r1, out[2] = r2;
}

static void fill_step(PhysicsWorld& world, ContactStep& s, const GroupRun* const* lanes,
                      int lane_count, int k) {
    int contact[4];
    int filler = -1;
    for (int l = 0; l < 4; l++) {
        contact[l] = l < lane_count && k < lanes[l]->Count ? lanes[l]->First + k : -1;
        if (contact[l] >= 0 && filler < 0) filler = contact[l];
    }
    // A lane without a contact repeats one that has; its results are never used.
    const Contact* c[4];
    const Vec3 *point[4], *normal[4], *impulse[4], *position_a[4], *position_b[4];
    for (int l = 0; l < 4; l++) {
        int index = contact[l] >= 0 ? contact[l] : filler;
        c[l] = &world.Contacts[index];
        point[l] = &c[l]->Point;
        normal[l] = &c[l]->Normal;
        impulse[l] = &c[l]->Impulse;
        position_a[l] = &c[l]->BodyA->Position;
        position_b[l] = &c[l]->BodyB->Position;
        s.Active[l] = contact[l] >= 0 ? -1 : 0;
        s.Contact[l] = static_cast<int16_t>(index);
    }
    F4 p[3], pa[3], pb[3], lanes_of[3];
    gather_vec3(point, p);
    gather_vec3(position_a, pa);
    gather_vec3(position_b, pb);
    gather_vec3(normal, lanes_of);
    for (int i = 0; i < 3; i++) store(s.Normal[i], lanes_of[i]);
    gather_vec3(impulse, lanes_of);
    for (int i = 0; i < 3; i++) store(s.Impulse[i], lanes_of[i]);
    // The offsets, as vec3_sub makes them, lane by lane.
    F4 ra[3], rb[3];
    for (int i = 0; i < 3; i++) {
        ra[i] = p[i] - pa[i];
        rb[i] = p[i] - pb[i];
        store(s.OffsetA[i], ra[i]);
        store(s.OffsetB[i], rb[i]);
    }
    F4 mass_a(c[0]->BodyA->InverseMass, c[1]->BodyA->InverseMass, c[2]->BodyA->InverseMass,
              c[3]->BodyA->InverseMass);
    F4 inertia_a(c[0]->BodyA->InverseInertia, c[1]->BodyA->InverseInertia,
                 c[2]->BodyA->InverseInertia, c[3]->BodyA->InverseInertia);
    F4 mass_b(c[0]->BodyB->InverseMass, c[1]->BodyB->InverseMass, c[2]->BodyB->InverseMass,
              c[3]->BodyB->InverseMass);
    F4 inertia_b(c[0]->BodyB->InverseInertia, c[1]->BodyB->InverseInertia,
                 c[2]->BodyB->InverseInertia, c[3]->BodyB->InverseInertia);
    F4 ka[9], kb[9], sum[9], inverse[9];
    response_rows(ra[0], ra[1], ra[2], mass_a, inertia_a, ka);
    response_rows(rb[0], rb[1], rb[2], mass_b, inertia_b, kb);
    for (int e = 0; e < 9; e++) sum[e] = ka[e] + kb[e];
    inverse_of(sum, inverse);
    for (int e = 0; e < 9; e++) store(s.K[e], inverse[e]);
}

// The contacts with passes left, in chunks (see solve_step above).
static_assert(MaxContacts <= MaxWaveItems, "a group a contact at most");
static void prepare_contact_chunks(PhysicsWorld& world) {
    GroupRun groups[MaxContacts];
    const Body* pair_bodies[2 * MaxContacts];
    int count = 0;
    for (int i = 0; i < world.ContactCount;) {
        const Contact& first = world.Contacts[i];
        int n = 1;
        while (i + n < world.ContactCount && world.Contacts[i + n].BodyA == first.BodyA &&
               world.Contacts[i + n].BodyB == first.BodyB &&
               world.Contacts[i + n].PassesLeft == first.PassesLeft)
            n++;
        if (first.PassesLeft > 0) {
            pair_bodies[2 * count] = first.BodyA;
            pair_bodies[2 * count + 1] = first.BodyB;
            groups[count++] =
                GroupRun{static_cast<int16_t>(i), static_cast<int16_t>(n), first.PassesLeft};
        }
        i += n;
    }
    int16_t order[MaxContacts], waves[MaxContacts];
    wave_order(pair_bodies, count, world.Bodies, order, waves);
    // Within a wave any order will do: groups of equal passes side by side,
    // the longest first, so that a chunk's lanes end together.
    for (int s = 0; s < count;) {
        int e = s + 1;
        while (e < count && waves[e] == waves[s]) e++;
        std::sort(order + s, order + e, [&groups](int16_t x, int16_t y) {
            const GroupRun &gx = groups[x], &gy = groups[y];
            if (gx.PassesLeft != gy.PassesLeft) return gx.PassesLeft > gy.PassesLeft;
            if (gx.Count != gy.Count) return gx.Count > gy.Count;
            return x < y;
        });
        s = e;
    }
    int chunks = 0, steps = 0;
    for (int k = 0; k < count;) {
        const GroupRun* lanes[4] = {&groups[order[k]]};
        int lane_count = 1;
        while (lane_count < 4 && k + lane_count < count && waves[k + lane_count] == waves[k] &&
               groups[order[k + lane_count]].PassesLeft == lanes[0]->PassesLeft) {
            lanes[lane_count] = &groups[order[k + lane_count]];
            lane_count++;
        }
        ContactChunk& chunk = world.SolverChunks[chunks++];
        chunk.FirstStep = steps;
        chunk.Lanes = static_cast<int16_t>(lane_count);
        chunk.PassesLeft = lanes[0]->PassesLeft;
        chunk.Wave = waves[k];
        int longest = 0;
        for (int l = 0; l < 4; l++) {
            const Contact& c = world.Contacts[lanes[l < lane_count ? l : 0]->First];
            chunk.Bodies[l][0] = static_cast<int16_t>(c.BodyA - world.Bodies);
            chunk.Bodies[l][1] = static_cast<int16_t>(c.BodyB - world.Bodies);
            chunk.Counts[l] = l < lane_count ? lanes[l]->Count : 0;
            if (chunk.Counts[l] > longest) longest = chunk.Counts[l];
        }
        chunk.Steps = static_cast<int16_t>(longest);
        for (int s = 0; s < longest; s++)
            fill_step(world, world.SolverSteps[steps++], lanes, lane_count, s);
        k += lane_count;
    }
    world.SolverChunkCount = chunks;
    for (int i = 0; i < chunks; i++) world.SolverLiveChunks[i] = static_cast<int16_t>(i);
    world.SolverLiveChunkCount = chunks;
}

void prepare_solver(PhysicsWorld& world) {
    const Body* bodies[2 * MaxJoints];
    int n = 0;
    for (int i = 0; i < world.JointCount; i++) {
        Joint& j = world.Joints[i];
        if (j.BodyA->Removed || j.BodyB->Removed) continue;
        bodies[2 * n] = j.BodyA;
        bodies[2 * n + 1] = j.BodyB;
        world.SolverJoints[n++] = static_cast<int16_t>(i);
    }
    world.SolverJointCount = n;
    prepare_joints(world, world.SolverJoints, n);
    int16_t order[MaxJoints];
    wave_order(bodies, n, world.Bodies, order);
    prepare_solver_joints(world, order);
    prepare_contact_chunks(world);
    prepare_joint_drives(world);
    load_solver_bodies(world);
}

void collide_and_solve(PhysicsWorld& world) {
    world.ContactCount = 0;
    world.PenetrationCount = 0;
    detect_collisions(world);
    prepare_solver(world);
    for (int pass = 0; pass < SolverPasses; pass++) {
        solve_contact_pass(world, pass);
        solve_joint_pass(world);
        apply_joint_drives(world);
    }
    store_solver_bodies(world);
    finish_solver_joints(world);
    finish_contact_chunks(world);
    process_impacts(world);
    for (int i = 0; i < world.PenetrationCount; i++) {
        PenetrationImpulse& p = world.Penetrations[i];
        apply_impulse(*p.BodyA, p.Point, p.Impulse);
        apply_impulse(*p.BodyB, p.Point, vec3_negate(p.Impulse));
    }
}

} // namespace bb

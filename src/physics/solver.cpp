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
#include "physics/physics_world.h"
#include "physics/wave_order.h"

#include <algorithm>
#include <cmath>

namespace bb {

using namespace simd;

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
    _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
    m.V[0] = v0, m.V[1] = v1, m.V[2] = v2;
    F4 w0 = load(b[0]->W), w1 = load(b[1]->W), w2 = load(b[2]->W), w3 = load(b[3]->W);
    _MM_TRANSPOSE4_PS(w0, w1, w2, w3);
    m.W[0] = w0, m.W[1] = w1, m.W[2] = w2;
    // InverseMass, InverseInertia, Fixed and Pad: the body's third four floats.
    F4 p0 = load(&b[0]->InverseMass), p1 = load(&b[1]->InverseMass), p2 = load(&b[2]->InverseMass),
       p3 = load(&b[3]->InverseMass);
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
    m.InverseMass = p0;
    m.InverseInertia = p1;
    m.Movable = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(p2), _mm_setzero_si128()));
}

// Stores the motion of the lanes of mask (bit l for lane l) whose body is
// not static: a lane's components turned into its body's four floats, the
// fourth zero as to_floats leaves it.
[[gnu::always_inline]] static inline void store_side(SolverBody* bodies, const ContactChunk& chunk,
                                                     int side, const SideMotion& m, int lanes) {
    F4 zero = _mm_setzero_ps();
    F4 v0 = m.V[0], v1 = m.V[1], v2 = m.V[2], v3 = zero;
    _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
    F4 w0 = m.W[0], w1 = m.W[1], w2 = m.W[2], w3 = zero;
    _MM_TRANSPOSE4_PS(w0, w1, w2, w3);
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
    out[0] = _mm_sub_ps(_mm_mul_ps(r[1], w[2]), _mm_mul_ps(r[2], w[1]));
    out[1] = _mm_sub_ps(_mm_mul_ps(r[2], w[0]), _mm_mul_ps(r[0], w[2]));
    out[2] = _mm_sub_ps(_mm_mul_ps(r[0], w[1]), _mm_mul_ps(r[1], w[0]));
}

// Velocity + r x AngularVelocity, +0 for a static body, as offset_velocity.
static inline void side_velocity(const SideMotion& m, const F4* r, F4* out) {
    F4 c[3];
    cross3(r, m.W, c);
    for (int i = 0; i < 3; i++) out[i] = _mm_and_ps(m.Movable, _mm_add_ps(m.V[i], c[i]));
}

// Impulse j at offset r, as apply_offset_impulse. A static body's motion
// changes here too, but is never read (its velocity reads as +0) nor stored.
static inline void side_impulse(SideMotion& m, const F4* r, const F4* j) {
    F4 c[3];
    cross3(r, j, c);
    for (int i = 0; i < 3; i++) {
        m.W[i] = _mm_sub_ps(m.W[i], _mm_mul_ps(c[i], m.InverseInertia));
        m.V[i] = _mm_add_ps(m.V[i], _mm_mul_ps(j[i], m.InverseMass));
    }
}

// A lane whose group has ended goes on with a copy of another lane's contact:
// its bodies were stored when their last contact was solved, and what it does
// after that is never read.
static void solve_step(ContactStep& s, SideMotion& a, SideMotion& b, int pass) {
    F4 ra[3], rb[3], impulse[3], d[3];
    for (int i = 0; i < 3; i++) {
        ra[i] = load(s.OffsetA[i]);
        rb[i] = load(s.OffsetB[i]);
        impulse[i] = load(s.Impulse[i]);
    }
    if (pass == 0) {
        for (int i = 0; i < 3; i++) d[i] = impulse[i];
    } else {
        F4 ua[3], ub[3], u[3], n[3], normal[3], t[3];
        side_velocity(a, ra, ua);
        side_velocity(b, rb, ub);
        for (int i = 0; i < 3; i++) {
            u[i] = _mm_sub_ps(ua[i], ub[i]);
            normal[i] = load(s.Normal[i]);
        }
        for (int r = 0; r < 3; r++) {
            F4 ku = _mm_add_ps(_mm_add_ps(_mm_mul_ps(load(s.K[3 * r]), u[0]),
                                          _mm_mul_ps(load(s.K[3 * r + 1]), u[1])),
                               _mm_mul_ps(load(s.K[3 * r + 2]), u[2]));
            n[r] = _mm_add_ps(ku, impulse[r]);
        }
        F4 g = _mm_add_ps(_mm_add_ps(_mm_mul_ps(n[0], normal[0]), _mm_mul_ps(n[1], normal[1])),
                          _mm_mul_ps(n[2], normal[2]));
        for (int i = 0; i < 3; i++) t[i] = _mm_sub_ps(n[i], _mm_mul_ps(normal[i], g));
        F4 t2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(t[0], t[0]), _mm_mul_ps(t[1], t[1])),
                           _mm_mul_ps(t[2], t[2]));
        // g < 0: separating, the impulse goes back to zero. |T|^2 > 0.81 g^2:
        // T scaled to 0.9 g; the square root and division are made only when
        // a lane with a contact needs them.
        F4 zero = _mm_setzero_ps();
        F4 holds = _mm_cmpnlt_ps(g, zero);
        F4 slides = _mm_and_ps(_mm_and_ps(holds, _mm_cmpneq_ps(t2, zero)),
                               _mm_cmpgt_ps(t2, _mm_mul_ps(splat(0.81f), _mm_mul_ps(g, g))));
        F4 active = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(s.Active)));
        if (_mm_movemask_ps(_mm_and_ps(slides, active))) {
            F4 scale = _mm_div_ps(_mm_mul_ps(splat(0.9f), g), _mm_sqrt_ps(t2));
            for (int i = 0; i < 3; i++)
                t[i] = _mm_or_ps(_mm_and_ps(slides, _mm_mul_ps(t[i], scale)),
                                 _mm_andnot_ps(slides, t[i]));
        }
        for (int i = 0; i < 3; i++) {
            F4 next = _mm_and_ps(holds, _mm_add_ps(t[i], _mm_mul_ps(normal[i], g)));
            d[i] = _mm_sub_ps(next, impulse[i]);
            store(s.Impulse[i], next);
        }
    }
    F4 minus_d[3];
    for (int i = 0; i < 3; i++) minus_d[i] = negate(d[i]);
    side_impulse(a, ra, minus_d);
    side_impulse(b, rb, d);
}

static void end_lanes(PhysicsWorld& world, const ContactChunk& chunk, int k, const SideMotion& a,
                      const SideMotion& b) {
    // Lanes whose group's count is k + 1; an unused lane's count, 0, never is.
    __m128i counts = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chunk.Counts));
    __m128i hit = _mm_cmpeq_epi16(counts, _mm_set1_epi16(static_cast<int16_t>(k + 1)));
    int ended = _mm_movemask_epi8(_mm_packs_epi16(hit, hit)) & 15;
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
    F4 r0 = _mm_loadu_ps(&v[0]->x), r1 = _mm_loadu_ps(&v[1]->x), r2 = _mm_loadu_ps(&v[2]->x),
       r3 = _mm_loadu_ps(&v[3]->x);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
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
    Lanes4 ra[3], rb[3];
    for (int i = 0; i < 3; i++) {
        F4 a = _mm_sub_ps(p[i], pa[i]), b = _mm_sub_ps(p[i], pb[i]);
        store(s.OffsetA[i], a);
        store(s.OffsetB[i], b);
        ra[i] = a;
        rb[i] = b;
    }
    Lanes4 mass_a = {c[0]->BodyA->InverseMass, c[1]->BodyA->InverseMass, c[2]->BodyA->InverseMass,
                     c[3]->BodyA->InverseMass};
    Lanes4 inertia_a = {c[0]->BodyA->InverseInertia, c[1]->BodyA->InverseInertia,
                        c[2]->BodyA->InverseInertia, c[3]->BodyA->InverseInertia};
    Lanes4 mass_b = {c[0]->BodyB->InverseMass, c[1]->BodyB->InverseMass, c[2]->BodyB->InverseMass,
                     c[3]->BodyB->InverseMass};
    Lanes4 inertia_b = {c[0]->BodyB->InverseInertia, c[1]->BodyB->InverseInertia,
                        c[2]->BodyB->InverseInertia, c[3]->BodyB->InverseInertia};
    Lanes4 ka[9], kb[9], sum[9], inverse[9];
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

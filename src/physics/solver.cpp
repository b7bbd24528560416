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

#include <cmath>

namespace bb {

static void solve_contact(Contact& c, int pass) {
    c.PassesLeft--;
    Vec3 d;
    if (pass == 0) {
        d = c.Impulse;
    } else {
        Vec3 u =
            vec3_sub(offset_velocity(*c.BodyA, c.OffsetA), offset_velocity(*c.BodyB, c.OffsetB));
        Vec3 n = vec3_add(mat3_mul_vec(c.InverseK, u), c.Impulse);
        float g = vec3_dot(n, c.Normal);
        Vec3 next = {0, 0, 0};
        if (!(g < 0.0f)) {
            Vec3 t = vec3_sub(n, vec3_scale(c.Normal, g));
            float t2 = vec3_length_squared(t);
            if (t2 != 0.0f && t2 > 0.81f * (g * g)) t = vec3_scale(t, 0.9f * g / float_sqrt(t2));
            next = vec3_add(t, vec3_scale(c.Normal, g));
        }
        d = vec3_sub(next, c.Impulse);
        c.Impulse = next;
    }
    apply_offset_impulse(*c.BodyA, c.OffsetA, vec3_negate(d));
    apply_offset_impulse(*c.BodyB, c.OffsetB, d);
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

void prepare_solver(PhysicsWorld& world) {
    for (int i = 0; i < world.JointCount; i++) {
        Joint& j = world.Joints[i];
        if (!j.BodyA->Removed && !j.BodyB->Removed) prepare_joint(j);
    }
    for (int i = 0; i < world.ContactCount; i++) {
        Contact& c = world.Contacts[i];
        c.OffsetA = vec3_sub(c.Point, c.BodyA->Position);
        c.OffsetB = vec3_sub(c.Point, c.BodyB->Position);
        c.InverseK = mat3_inverse(
            mat3_add(response_matrix(*c.BodyA, c.Point), response_matrix(*c.BodyB, c.Point)));
    }
    prepare_joint_drives(world);
}

int list_live_contacts(const PhysicsWorld& world, int16_t* live) {
    int count = 0;
    for (int i = 0; i < world.ContactCount; i++)
        if (world.Contacts[i].PassesLeft > 0) live[count++] = static_cast<int16_t>(i);
    return count;
}

int solve_contact_pass(PhysicsWorld& world, int16_t* live, int count, int pass) {
    int kept = 0;
    for (int k = 0; k < count; k++) {
        Contact& c = world.Contacts[live[k]];
        solve_contact(c, pass);
        if (c.PassesLeft > 0) live[kept++] = live[k];
    }
    return kept;
}

void solve_joint_pass(PhysicsWorld& world) {
    for (int i = 0; i < world.JointCount; i++) {
        Joint& j = world.Joints[i];
        if (!j.BodyA->Removed && !j.BodyB->Removed) solve_joint(j);
    }
}

void collide_and_solve(PhysicsWorld& world) {
    world.ContactCount = 0;
    world.PenetrationCount = 0;
    detect_collisions(world);
    prepare_solver(world);
    int16_t live[MaxContacts];
    int live_count = list_live_contacts(world, live);
    for (int pass = 0; pass < SolverPasses; pass++) {
        live_count = solve_contact_pass(world, live, live_count, pass);
        solve_joint_pass(world);
        apply_joint_drives(world);
    }
    process_impacts(world);
    for (int i = 0; i < world.PenetrationCount; i++) {
        PenetrationImpulse& p = world.Penetrations[i];
        apply_impulse(*p.BodyA, p.Point, p.Impulse);
        apply_impulse(*p.BodyB, p.Point, vec3_negate(p.Impulse));
    }
}

} // namespace bb

#include "game/scene_fade.h"
#include "game/text_queue.h"
#include "physics/body_mechanics.h"
#include "physics/box.h"
#include "physics/physics_step.h"
#include "physics/physics_world.h"
#include "physics/solver.h"
#include "physics_fixture.h"
#include "scenes/physics_scenes.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace bb;

namespace {

// Top face at y = 0.
Body* add_ground(PhysicsWorld& physics) {
    Body* ground = make_box(physics, 40, -1, 40, 0, -1, 0, 0, 1);
    make_static(*ground);
    return ground;
}

// Steps as the game does, the tick first.
void step_world(World& world, int ticks) {
    for (int i = 0; i < ticks; i++) {
        world.Bout.TickCount++;
        world_step(world);
    }
}

struct StepTest : PhysicsWorldTest {
    Body* ground = nullptr;
    void SetUp() override {
        PhysicsWorldTest::SetUp();
        ground = add_ground(physics);
    }
    void step(int ticks) { step_world(world, ticks); }
};

Body* turned_slope(PhysicsWorld& physics, float degrees) {
    Body* slope = make_box(physics, 30, -1, 30, 0, -1, 0, 0, 1);
    mat3_post_rotate_z(slope->Orientation, degrees * 0.017453292f);
    make_static(*slope);
    return slope;
}

} // namespace

TEST_F(StepTest, FreeFall) {
    physics.BodyCount = 0;
    Body* box = make_box(physics, 1, -1, 1, 0, 10, 0, 0, 1);
    step(1);
    EXPECT_FLOAT_EQ(box->Velocity.y, -0.0098f);
    EXPECT_EQ(box->Position.y, 10.0f);
    step(1);
    EXPECT_FLOAT_EQ(box->Velocity.y, -0.0196f);
    EXPECT_FLOAT_EQ(box->Position.y, 10.0f - 0.0098f);
    EXPECT_EQ(physics.HasStepped, 1);
}

TEST_F(StepTest, SpinTurnsInTheRotationSense) {
    Body* box = make_box(physics, 1, -1, 1, 0, 10, 0, 0, 1);
    box->AngularVelocity = {0, 0.1f, 0};
    integrate_body(*box);
    Vec3 p = vec3_sub(body_to_world(*box, {1, 0, 0}), box->Position);
    EXPECT_NEAR(p.x, std::cos(0.1f), 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, std::sin(0.1f), 1e-6f);
}

TEST_F(StepTest, DroppedBoxSoundsOnceSettlesAndSleeps) {
    Body* box = make_box(physics, 1, -1, 1, 0, 2, 0, 0, 1);
    box->SoundId = 6;
    box->SoundGain = 0.01f;
    ground->SoundId = 2; // a static body never sounds
    ground->SoundGain = 1.0f;
    int ticks = 0;
    std::vector<SoundEvent> sounds; // each tick's, as the audio side would take them
    while (!box->Asleep && ticks < 2000) {
        step(1);
        sounds.insert(sounds.end(), physics.Sounds, physics.Sounds + physics.SoundCount);
        ticks++;
        if (!box->Asleep) {
            ASSERT_LE(box->RestTicks, 30);
        }
    }
    ASSERT_TRUE(box->Asleep);
    EXPECT_EQ(box->RestTicks, 31);
    // Touching the ground up to the tick it fell asleep, stamped with that tick.
    EXPECT_EQ(box->LastGroundTick, world.Bout.TickCount);
    ASSERT_EQ(sounds.size(), 1u);
    const SoundEvent& t = sounds[0];
    EXPECT_EQ(t.Effect, 6);
    EXPECT_FLOAT_EQ(t.Frequency, std::pow(48.0f / 170.0f, -0.25f));
    EXPECT_GT(t.Volume, 0.3f * 0.01f);
    EXPECT_NEAR(box->Position.y, 1.0f, 0.05f);

    // Asleep: no gravity, no motion, and the peak still decays.
    Vec3 v = box->Velocity, p = box->Position;
    box->ImpactPeak = 1.0f;
    step(10);
    EXPECT_EQ(box->Velocity.y, v.y);
    EXPECT_EQ(box->Position.y, p.y);
    EXPECT_NEAR(box->ImpactPeak, std::pow(0.94f, 10.0f), 1e-6f);
    EXPECT_EQ(physics.SoundCount, 0); // silent while asleep
}

TEST_F(StepTest, ImpactSoundVolumeIsTotalTimesGain) {
    Body* box = make_box(physics, 1, -1, 1, 0, 0.95f, 0, 0, 1);
    box->SoundId = 4;
    box->SoundGain = 0.5f;
    box->Velocity = {0, -2, 0};
    collide_and_solve(physics);
    ASSERT_EQ(physics.SoundCount, 1);
    const ContactCacheEntry* e = box->ContactCache;
    ASSERT_NE(e, nullptr);
    float total = 0;
    for (int i = 0; i < e->Count; i++) total += std::sqrt(vec3_length_squared(e->Impulses[i]));
    const SoundEvent& t = physics.Sounds[0];
    EXPECT_FLOAT_EQ(t.Volume, total * 0.5f);
    EXPECT_FLOAT_EQ(box->ImpactPeak, total);
}

TEST_F(StepTest, SeparatingContactTakesItsImpulseBack) {
    Body* box = make_box(physics, 1, -1, 1, 0, 0.95f, 0, 0, 1);
    ContactCacheEntry& cached = physics.ContactCachePool[0];
    cached = {ground, 4, {}, nullptr};
    for (int i = 0; i < 4; i++) cached.Impulses[i] = {0, -5, 0};
    box->ContactCache = &cached;
    box->Velocity = {0, 3, 0}; // leaving fast
    collide_and_solve(physics);
    ASSERT_EQ(physics.ContactCount, 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(vec3_length_squared(physics.Contacts[i].Impulse), 0.0f);
    // The warm start given in the first pass was taken back in the second.
    EXPECT_NEAR(box->Velocity.y, 3.0f + physics.Penetrations[0].Impulse.y * box->InverseMass,
                1e-5f);
}

// NOTE: with the contact model's sequential per-contact cone, a lone box's load
// shifts onto its downhill corners and it creeps from about 39 degrees on, a
// little below the 42 degrees that the coefficient 0.9 alone would allow.
TEST_F(StepTest, FrictionHoldsAt35DegreesAndSlidesAt45) {
    struct Case {
        float degrees;
        bool holds;
    };
    for (const Case c : {Case{35, true}, Case{45, false}}) {
        SCOPED_TRACE(c.degrees);
        std::unique_ptr<World> own = new_world();
        Body* slope = turned_slope(own->Physics, c.degrees);
        // A box lying on the slope's top face near its middle, sunk in a little.
        Body* box = make_box(own->Physics, 1, -1, 1, 0, 0, 0, 0, 1);
        box->Orientation = slope->Orientation;
        box->Position = body_to_world(*slope, {0, 1.98f, 0});
        Vec3 start = box->Position;
        step_world(*own, 300);
        float moved = std::sqrt(vec3_length_squared(vec3_sub(box->Position, start)));
        if (c.holds)
            EXPECT_LT(moved, 0.5f);
        else
            EXPECT_GT(moved, 3.0f);
    }
}

TEST_F(StepTest, DebrisLimitRemovesTheLightest) {
    for (int loose : {91, 92}) {
        SCOPED_TRACE(loose);
        std::unique_ptr<World> own = new_world();
        PhysicsWorld& p = own->Physics;
        add_ground(p);
        for (int i = 0; i < loose; i++)
            make_box(p, 1, -1, 1, (i % 10) * 5.0f, 20, (i / 10) * 5.0f, 0, 1);
        Body* light1 = &p.Bodies[1 + 17];
        Body* light2 = &p.Bodies[1 + 40];
        scale_mass(*light1, 0.5f);
        scale_mass(*light2, 0.6f);
        step_world(*own, 1);
        EXPECT_TRUE(light1->Removed);
        EXPECT_FALSE(light2->Removed);
        step_world(*own, 1);
        EXPECT_EQ(light2->Removed, loose == 92);
        int removed = 0;
        for (int i = 0; i < p.BodyCount; i++) removed += p.Bodies[i].Removed;
        EXPECT_EQ(removed, loose - 90);
    }
}

TEST_F(StepTest, StepEmptiesTextsAndFadesTheScene) {
    world.Texts.Count = 12;
    world.Bout.TickCount = 15;
    step(1);
    EXPECT_EQ(world.Texts.Count, 0);
    EXPECT_EQ(world.SceneColour, (128u << 16) + (64u * 0x101u));
    world.Bout.TickCount = -1;
    step(1);
    EXPECT_EQ(world.SceneColour, 0u);
    world.Bout.TickCount = 31;
    step(1);
    EXPECT_EQ(world.SceneColour, 0xFFFEFEu);
}

// Contacts are solved four side by side, in chunks of groups that share no
// movable body. Each contact with passes left must be in exactly one lane,
// with what the one-contact formula gives it, bit for bit, and every body
// must meet its contacts in their order.
TEST(SolverPreparation, ChunksHoldEveryContactOnceWithItsOwnInverseEffectiveMass) {
    std::unique_ptr<World> world = new_world();
    build_cube_pile(*world);
    step_scene(*world, 50);
    PhysicsWorld& physics = world->Physics;
    physics.ContactCount = 0;
    physics.PenetrationCount = 0;
    detect_collisions(physics);
    int all = physics.ContactCount;
    ASSERT_GT(all, 8);
    for (int count = all; count > all - 4; count--) {
        physics.ContactCount = count;
        prepare_solver(physics);
        std::vector<int> seen(count, 0);
        std::vector<int> last_on_body(MaxBodies, -1);
        for (int i = 0; i < physics.SolverChunkCount; i++) {
            const ContactChunk& chunk = physics.SolverChunks[i];
            for (int k = 0; k < chunk.Steps; k++) {
                const ContactStep& s = physics.SolverSteps[chunk.FirstStep + k];
                for (int l = 0; l < 4; l++) {
                    if (!s.Active[l]) continue;
                    ASSERT_LT(l, chunk.Lanes);
                    int index = s.Contact[l];
                    seen[index]++;
                    const Contact& c = physics.Contacts[index];
                    for (const Body* b : {c.BodyA, c.BodyB}) {
                        if (b->Fixed) continue;
                        EXPECT_LT(last_on_body[b - physics.Bodies], index);
                        last_on_body[b - physics.Bodies] = index;
                    }
                    Mat3 inverse = mat3_inverse(mat3_add(response_matrix(*c.BodyA, c.Point),
                                                         response_matrix(*c.BodyB, c.Point)));
                    for (int e = 0; e < 9; e++)
                        ASSERT_EQ(std::memcmp(&inverse.m[e], &s.K[e][l], sizeof(float)), 0)
                            << index;
                }
            }
        }
        for (int i = 0; i < count; i++) EXPECT_EQ(seen[i], 1) << i << " of " << count;
    }
}

// The chunks do the contact law of solve_contact four contacts at a time:
// the same bits as one contact after another in their order, over a pile
// stirred so that contacts hold, slide on the cone's edge and come apart, and
// with passes that run out at different times.
TEST(ContactPasses, MatchTheOneAtATimeLawToTheBit) {
    std::unique_ptr<World> world = new_world();
    build_cube_pile(*world);
    step_scene(*world, 50);
    PhysicsWorld& p = world->Physics;
    for (int i = 0; i < p.BodyCount; i++) {
        Body& b = p.Bodies[i];
        if (b.Fixed) continue;
        vec3_add_to(b.Velocity, Vec3{0.4f * (i % 5 - 2), i % 3 == 0 ? 0.3f : -0.05f,
                                     0.3f * (i % 4 - 1.5f)});
        vec3_add_to(b.AngularVelocity, Vec3{0.1f * (i % 3), -0.2f * (i % 2), 0.15f});
    }
    p.ContactCount = 0;
    p.PenetrationCount = 0;
    detect_collisions(p);
    int count = p.ContactCount;
    ASSERT_GT(count, 8);
    for (int i = 0; i < count; i++) p.Contacts[i].PassesLeft = 2 + i / 3 % 6;
    constexpr int Passes = 8;
    std::vector<Contact> contacts(p.Contacts, p.Contacts + count);
    std::vector<Body> bodies(p.Bodies, p.Bodies + p.BodyCount);

    prepare_solver(p);
    for (int pass = 0; pass < Passes; pass++) solve_contact_pass(p, pass);
    store_solver_bodies(p);
    finish_contact_chunks(p);
    std::vector<Contact> lanes(p.Contacts, p.Contacts + count);
    std::vector<Body> lane_bodies(p.Bodies, p.Bodies + p.BodyCount);

    std::copy(contacts.begin(), contacts.end(), p.Contacts);
    std::copy(bodies.begin(), bodies.end(), p.Bodies);
    std::vector<Mat3> k(count);
    for (int i = 0; i < count; i++) {
        const Contact& c = p.Contacts[i];
        k[i] = mat3_inverse(
            mat3_add(response_matrix(*c.BodyA, c.Point), response_matrix(*c.BodyB, c.Point)));
    }
    for (int pass = 0; pass < Passes; pass++)
        for (int i = 0; i < count; i++)
            if (p.Contacts[i].PassesLeft > pass) solve_contact(p.Contacts[i], k[i], pass);

    auto same = [](Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    int apart = 0, sliding = 0;
    for (int i = 0; i < count; i++) {
        const Contact& c = p.Contacts[i];
        EXPECT_TRUE(same(lanes[i].Impulse, c.Impulse)) << "contact " << i;
        float g = vec3_dot(c.Impulse, c.Normal);
        Vec3 t = vec3_sub(c.Impulse, vec3_scale(c.Normal, g));
        if (vec3_length_squared(c.Impulse) == 0.0f) apart++;
        if (g > 0.0f && std::fabs(float_sqrt(vec3_length_squared(t)) - Friction * g) < 1e-4f * g)
            sliding++;
    }
    EXPECT_GT(apart, 0);
    EXPECT_GT(sliding, 0);
    for (int i = 0; i < p.BodyCount; i++) {
        EXPECT_TRUE(same(lane_bodies[i].Velocity, p.Bodies[i].Velocity)) << "body " << i;
        EXPECT_TRUE(same(lane_bodies[i].AngularVelocity, p.Bodies[i].AngularVelocity))
            << "body " << i;
    }
}

#include "game/arena.h"

#include "game/camera.h"
#include "game/planner.h"
#include "game/world.h"
#include "physics/box.h"

namespace bb {

// Turns a body's axes and its centre about the vertical through the origin.
static void turn_about_y(Body& b, float angle) {
    Vec3 w = {0, angle, 0};
    for (int r = 0; r < 3; r++) {
        Vec3 row = mat3_row(b.Orientation, r);
        vec3_rotate_by_vector(row, w);
        b.Orientation.m[3 * r] = row.x;
        b.Orientation.m[3 * r + 1] = row.y;
        b.Orientation.m[3 * r + 2] = row.z;
    }
    vec3_rotate_by_vector(b.Position, w);
}

void build_arena(World& world, int texture) {
    PhysicsWorld& physics = world.Physics;
    clear_physics_world(physics);
    world.Bout.WrestlerCount = 0;

    Body* ground = make_box(physics, 180, -3, 180, 0, -4, 0, 1, 0.03125f);
    make_static(*ground);

    // The ring's base reaches z = +-35.8 while its top stays at +-31: the front
    // and back sides slope.
    Body* ring = make_box(physics, 31, -3, 31, 0, 2, 0, texture, 0.0625f);
    for (BodyVertex* v = ring->Vertices; v != ring->VerticesEnd; v++)
        if (v->Position.y < 0.0f) v->Position.z *= 1.1548387f;
    recentre_body(*ring, 1);
    finish_body(*ring);
    make_static(*ring);

    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 6; j++) {
            Body* block = make_box(physics, 8, -4, 0.5f, (j - 2.5f) * 18, 3, 54, texture, 0.0625f);
            turn_about_y(*block, i * 1.5707964f);
            make_static(*block);
            block->BreakThreshold = 40;
            block->Density = 3.0f;
            block->SoundId = 2;
            block->SoundGain = 0.6f;
            // The marked block: the way into the hidden part.
            if (world.Bout.GameState == Menu && world.MenuPage == 0 && i == 2 && j == 4)
                block->ItemId = 6;
        }
    }

    for (int k = 0; k < 31; k++) {
        Body* bale = make_box(physics, 2.6f, -0.2f, 0.45f, 0, 5, RingRadius, texture, 0.125f);
        turn_about_y(*bale, k * 0.2026834f);
        mat3_pre_rotate_x(bale->Orientation, -0.7853982f);
        make_static(*bale);
    }
    world.ShadowLength = 40.0f;
}

// Steps 1 to 7 shared by a bout and the hidden part.
static void start_scene(World& world, uint8_t cursor, int seed_ij = 1434) {
    world.CursorShown = cursor;
    world.Bout.MusicCue = 6;
    reset_camera_motion(world);
    build_arena(world, 0);
    random_seed(world.Physics.Random, seed_ij, 6431);
    world.Bout.GameState = BoutWaiting;
    for (int p = 0; p < 2; p++) {
        float sg = p == 0 ? 1.0f : -1.0f;
        for (int n = 0; n < world.Bout.Score[p]; n++) {
            Body* cube =
                make_box(world.Physics, 1.2f, -1.2f, 1.2f, 29 * sg, 6.2f + 2.412f * n, -29 * sg, 2 + p, 0.125f);
            if (!cube) break;
            mat3_post_rotate_y(cube->Orientation, random_next(world.Physics.Random));
            scale_mass(*cube, 3);
        }
    }
}

void set_computer_level(World& world, int wrestler, int32_t level) {
    Wrestler& w = world.Bout.Wrestlers[wrestler];
    w.Level = level >= 0 && level < LevelCount ? level : LevelClassic;
    w.LevelCommand = w.Level == LevelHard ? -1 : 0;
    w.LevelTicks = 0;
    reset_planner(world.Planners[wrestler]);
}

// Within +-spread, from the stream.
static float random_spread(RandomStreamState& random, float spread) {
    return (2.0f * random_next(random) - 1.0f) * spread;
}

// The demo's bouts would all be the same bout: the computer draws nothing at
// random. Each starts from its own seed, with the figures a little off their
// marks (up to 1 unit aside and 0.1 rad of heading), drawn from that seed.
static void start_bout_seeded(World& world, int seed_ij, bool offset_marks) {
    start_scene(world, 0, seed_ij);
    RandomStreamState& random = world.Physics.Random;
    Wrestler* wrestlers = world.Bout.Wrestlers;
    Vec3 p0 = {0, 5, -15}, p1 = {0, 5, 15};
    float a0 = 0.006283186f, a1 = 3.1478758f;
    if (offset_marks) {
        p0.x += random_spread(random, 1.0f);
        a0 += random_spread(random, 0.1f);
        p1.x += random_spread(random, 1.0f);
        a1 += random_spread(random, 0.1f);
    }
    build_wrestler(world.Physics, wrestlers[0], p0, a0, 2);
    wrestlers[0].ControlSource = 0;
    build_wrestler(world.Physics, wrestlers[1], p1, a1, 3);
    wrestlers[1].ControlSource = world.TwoPlayers ? 1 : 2;
    if (!world.TwoPlayers) set_computer_level(world, 1, world.OpponentLevel);
    wrestlers[0].Phase = 4;
    wrestlers[1].Phase = 4;
    world.Bout.WrestlerCount = 2;
    rebuild_joint_links(world.Physics);
}

void start_bout(World& world) {
    start_bout_seeded(world, 1434, false);
}

void start_demo_bout(World& world, int32_t number) {
    world.TwoPlayers = 0;
    start_bout_seeded(world, static_cast<int>(number % 31329), true);
    world.Bout.Wrestlers[0].ControlSource = 2;
    for (int k = 0; k < 2; k++) set_computer_level(world, k, world.DemoLevels[k]);
    world.DemoMode = 1;
    world.DemoBoutNumber = number;
}

void start_hidden_part(World& world) {
    start_scene(world, 1);
    world.Bout.TickCount = 0;
    world.Bout.GameState = HiddenPart;
    Wrestler& w = world.Bout.Wrestlers[0];
    build_wrestler(world.Physics, w, Vec3{0, 5, 0}, -1.5770795f, 3);
    w.Phase = 0;
    w.ControlSource = 2;
    world.Bout.WrestlerCount = 1;
    rebuild_joint_links(world.Physics);
}

} // namespace bb

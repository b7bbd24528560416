#include "game/arena.h"
#include "game/game_flow.h"
#include "game/world.h"
#include "input/input.h"
#include "physics/body.h"
#include "physics/box.h"
#include "physics/collide.h"
#include "physics/physics_step.h"
#include "physics/solver.h"
#include "scenes/physics_scenes.h"

#include <benchmark/benchmark.h>

using namespace bb;

static void BM_collide_pair_two_boxes(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    PhysicsWorld& physics = world->Physics;
    reset_physics_scene(*world);
    Body* a = make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
    Body* b = make_box(physics, 1, -1, 1, 0.4f, 1.5f, 0.3f, 0, 1);
    mat3_post_rotate_y(b->Orientation, 0.3f);
    mat3_post_rotate_x(b->Orientation, 0.2f);
    for (auto _ : state) {
        physics.ContactCount = 0;
        physics.PenetrationCount = 0;
        collide_pair(physics, *b, *a);
        benchmark::DoNotOptimize(physics.ContactCount);
    }
    state.counters["contacts"] = physics.ContactCount;
}
BENCHMARK(BM_collide_pair_two_boxes);

static void BM_detect_collisions_bout_scene(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    PhysicsWorld& physics = world->Physics;
    build_bout_like_scene(*world);
    step_scene(*world, 100); // settled, as in a bout
    for (auto _ : state) {
        physics.ContactCount = 0;
        physics.PenetrationCount = 0;
        detect_collisions(physics);
        benchmark::DoNotOptimize(physics.ContactCount);
    }
    state.counters["bodies"] = physics.BodyCount;
    state.counters["contacts"] = physics.ContactCount;
}
BENCHMARK(BM_detect_collisions_bout_scene)->Unit(benchmark::kMicrosecond);

// Whole ticks of a scene: it keeps moving, as the game's would.
static void run_world_steps(benchmark::State& state, World& world) {
    for (auto _ : state) world_step(world);
    state.counters["bodies"] = world.Physics.BodyCount;
    state.counters["contacts"] = world.Physics.ContactCount;
}

static void BM_world_step_bout_scene(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    build_bout_like_scene(*world);
    step_scene(*world, 100);
    run_world_steps(state, *world);
}
BENCHMARK(BM_world_step_bout_scene)->Unit(benchmark::kMicrosecond);

static void BM_world_step_cube_pile(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    build_cube_pile(*world);
    step_scene(*world, 50); // still tumbling, not yet asleep
    run_world_steps(state, *world);
}
BENCHMARK(BM_world_step_cube_pile)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A bout against the computer, built and run 300 ticks: standing, settled.
static void start_settled_bout(World& world) {
    reset_physics_scene(world);
    world.Bout.Score[0] = world.Bout.Score[1] = 0;
    world.TwoPlayers = 0;
    start_bout(world);
    step_scene(world, 300);
}

// A real bout against the computer, ticks 300 to 1300 of it: settling, the
// start crouch, the start and the first pushes, rebuilt every 1000 ticks so
// the measure does not drift into whatever a long run turns into.
static void BM_world_step_bout_with_wrestlers(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    int since_build = 1000;
    for (auto _ : state) {
        if (since_build == 1000) {
            state.PauseTiming();
            start_settled_bout(*world);
            since_build = 0;
            state.ResumeTiming();
        }
        world->Bout.TickCount++;
        world_step(*world);
        since_build++;
    }
    state.counters["bodies"] = world->Physics.BodyCount;
}
BENCHMARK(BM_world_step_bout_with_wrestlers)->Unit(benchmark::kMicrosecond);

// The same ticks as the game runs them, what the headless summary's
// sim_us_per_tick times: keys, camera, the world step with both controllers,
// and the texts of a drawn tick.
static void BM_game_tick_bout_with_wrestlers(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    InputStateRecord input = {};
    input.ClickX = input.ClickY = -1;
    int since_build = 1000;
    for (auto _ : state) {
        if (since_build == 1000) {
            state.PauseTiming();
            start_settled_bout(*world);
            since_build = 0;
            state.ResumeTiming();
        }
        game_tick(*world, input, 1);
        since_build++;
    }
    state.counters["bodies"] = world->Physics.BodyCount;
}
BENCHMARK(BM_game_tick_bout_with_wrestlers)->Unit(benchmark::kMicrosecond);

// Tick 1000 of a bout, its contacts found and the passes prepared.
static void prepare_bout_passes(World& world) {
    start_settled_bout(world);
    step_scene(world, 700);
    PhysicsWorld& physics = world.Physics;
    physics.ContactCount = 0;
    physics.PenetrationCount = 0;
    detect_collisions(physics);
    prepare_solver(physics);
}

// Time per element of one solver pass (shown as, say, "25.3ns").
static benchmark::Counter per_element(benchmark::State& state, int elements) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * elements,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One pass over the bout's contacts, again and again: none runs out of passes.
static void BM_contact_pass_bout(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    prepare_bout_passes(*world);
    PhysicsWorld& physics = world->Physics;
    for (int i = 0; i < physics.ContactCount; i++) physics.Contacts[i].PassesLeft = 1 << 30;
    prepare_solver(physics);
    int contacts = physics.ContactCount;
    for (auto _ : state) solve_contact_pass(physics, 1);
    state.counters["contacts"] = contacts;
    state.counters["per_contact_pass"] = per_element(state, contacts);
}
BENCHMARK(BM_contact_pass_bout);

// One pass over the bout's joints (the drives apart).
static void BM_joint_pass_bout(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    prepare_bout_passes(*world);
    for (auto _ : state) solve_joint_pass(world->Physics);
    state.counters["joints"] = world->Physics.JointCount;
    state.counters["per_joint_pass"] = per_element(state, world->Physics.JointCount);
}
BENCHMARK(BM_joint_pass_bout);

// One pass of the wrestlers' joint drives.
static void BM_joint_drive_pass_bout(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    prepare_bout_passes(*world);
    for (auto _ : state) apply_joint_drives(world->Physics);
    state.counters["drives"] = world->Physics.DrivenJointCount;
    state.counters["per_drive_pass"] = per_element(state, world->Physics.DrivenJointCount);
}
BENCHMARK(BM_joint_drive_pass_bout);

// Saving a bout world at tick 1000 and restoring it: what an instant replay
// or a rollback pays. The snapshot's storage is reused from the first save on.
static void BM_snapshot_bout_world(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    start_settled_bout(*world);
    step_scene(*world, 700);
    WorldSnapshot snapshot;
    save_world(*world, snapshot);
    for (auto _ : state) {
        save_world(*world, snapshot);
        benchmark::DoNotOptimize(snapshot.Bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(snapshot.Bytes.size());
    state.counters["bodies"] = world->Physics.BodyCount;
    state.counters["contacts"] = world->Physics.ContactCount;
}
BENCHMARK(BM_snapshot_bout_world)->Unit(benchmark::kMicrosecond);

static void BM_restore_bout_world(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    start_settled_bout(*world);
    step_scene(*world, 700);
    WorldSnapshot snapshot;
    save_world(*world, snapshot);
    // Into another world: the pointers are moved too, the dearer case.
    std::unique_ptr<World> other = new_world();
    for (auto _ : state) {
        restore_world(state.range(0) ? *other : *world, snapshot);
        benchmark::DoNotOptimize(other.get());
    }
    state.counters["bytes"] = static_cast<double>(snapshot.Bytes.size());
}
BENCHMARK(BM_restore_bout_world)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A tick of the simulation takes no memory from the heap: every array is a
// fixed one of the world. The global operator new of this test binary counts
// the allocations of its own thread while a test asks it to, and otherwise
// only forwards to malloc, so the other tests run as before.
#include "app/main_loop.h"
#include "game/arena.h"
#include "game/game_flow.h"
#include "game/instant_replay.h"
#include "game/menu.h"
#include "game/planner.h"
#include "game/scenes.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "net/net_packet.h"
#include "net/net_rollback.h"
#include "replay/input_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
thread_local bool Counting = false;
thread_local long Allocations = 0;

void* counted_malloc(std::size_t size) {
    if (Counting) Allocations++;
    return std::malloc(size ? size : 1);
}
void* counted_aligned(std::size_t size, std::size_t alignment) {
    if (Counting) Allocations++;
    std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = counted_aligned(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = counted_aligned(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace bb;

namespace {

// Heap allocations of n drawn game ticks, as the game runs them.
long allocations_over(World& world, InputStateRecord& input, int n) {
    Allocations = 0;
    Counting = true;
    for (int i = 0; i < n; i++) game_tick(world, input, 1);
    Counting = false;
    return Allocations;
}

struct TickAllocationTest : ::testing::Test {
    std::unique_ptr<World> world = new_world();
    InputStateRecord input = {};
    void SetUp() override { input.ClickX = input.ClickY = -1; }
};

// The counter works: an allocation made while counting is seen.
TEST_F(TickAllocationTest, CounterSeesAnAllocation) {
    Allocations = 0;
    Counting = true;
    void* p = ::operator new(16);
    Counting = false;
    ::operator delete(p);
    EXPECT_EQ(Allocations, 1);
}

TEST_F(TickAllocationTest, BoutTicksAllocateNothing) {
    // The computer on both sides: approach, crouch, start, pushes.
    start_demo_bout(*world, 1);
    EXPECT_EQ(allocations_over(*world, input, 1000), 0);
    EXPECT_GE(world->Bout.TickCount, 1000);
    EXPECT_GT(world->Physics.ContactCount, 0);
}

// The hard level plans in its thread's room, made before: its foreseen
// worlds and the images it keeps in the world take nothing from the heap.
TEST_F(TickAllocationTest, HardOpponentTicksAllocateNothing) {
    world->DemoLevels[0] = LevelHard;
    start_demo_bout(*world, 1);
    EXPECT_EQ(allocations_over(*world, input, 700), 0);
    EXPECT_EQ(world->Bout.GameState, BoutRunning);
    EXPECT_GT(world->Planners[0].ImageBytes[PlanBase] + world->Planners[0].Stage, 0);
}

// The instant replay as the loop runs it, from R to the result screen's
// return: its snapshots and its log were given their room before the bout.
TEST_F(TickAllocationTest, InstantReplayAllocatesNothing) {
    input_reset();
    Loop.TicksRun = 0;
    Loop.TickLimit = -1;
    std::string error;
    ASSERT_TRUE(parse_input_script("1 down down\n", "bout", error)) << error;
    start_named_scene(*world, Input.State, "bout", false);
    instant_replay_init(*world);
    while (world->Bout.GameState != BoutDecided && Loop.TicksRun < 3000) run_tick(*world, 1);
    ASSERT_EQ(world->Bout.GameState, BoutDecided);

    Allocations = 0;
    Counting = true;
    input_key_down(ScanR);
    input_key_up(ScanR);
    run_tick(*world, 1);
    bool replayed = instant_replay_playing();
    while (instant_replay_playing()) run_tick(*world, 1);
    for (int i = 0; i < 100; i++) run_tick(*world, 1);
    Counting = false;
    EXPECT_TRUE(replayed);
    EXPECT_EQ(Allocations, 0);

    instant_replay_release();
    clear_input_script();
    input_reset();
    Loop.TicksRun = 0;
}

TEST_F(TickAllocationTest, MenuTicksAllocateNothing) {
    build_menu(*world, input);
    EXPECT_EQ(allocations_over(*world, input, 1000), 0);
    EXPECT_EQ(world->Bout.GameState, Menu);
}

// A network side's ticks, rollbacks included, use the snapshot ring made
// when the session started.
TEST_F(TickAllocationTest, RollbackTicksAllocateNothing) {
    start_named_scene(*world, Input.State, "bout", true);
    auto line = std::make_unique<Timeline>();
    timeline_start(*line, *world, 0, 2, MaxSessionTick);
    Allocations = 0;
    Counting = true;
    for (int64_t t = 1; t <= 600; t++) {
        timeline_add_local(*line, t < 200 ? InputStart : InputWalk);
        // The opponent's inputs come 5 ticks late and change every 30.
        if (t > 5) timeline_add_remote(*line, t - 5, (t - 5) / 30 % 2 ? InputWalk : InputStart);
        timeline_advance(*line, true);
    }
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    EXPECT_GT(line->Rollbacks, 0);
    EXPECT_EQ(line->Current, 600);
}

} // namespace

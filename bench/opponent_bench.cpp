// What a computer level costs a tick: whole game ticks of running bouts, each
// timed on the thread's processor clock, with the mean and the worst tick.
// The hard level's search is spread over the ticks between its decisions, so
// its worst tick is what a frame must leave room for.
#include "game/arena.h"
#include "game/game_flow.h"
#include "game/input_state.h"
#include "game/planner.h"
#include "game/world.h"
#include "wrestler/wrestler.h"

#include <benchmark/benchmark.h>

#include <ctime>

using namespace bb;

namespace {

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum Opponent { AgainstClassic = 0, AgainstWalker = 1 };

// The next bout, played untimed to its start: the computer at level against
// classic in the demo, or in a one-player bout against a player who holds
// Down to start and then walks in with Up held.
void start_next_bout(World& world, InputStateRecord& input, int32_t level, int opponent,
                     int32_t& number) {
    input_reset(input);
    if (opponent == AgainstClassic) {
        world.DemoLevels[0] = level;
        world.DemoLevels[1] = LevelClassic;
        start_demo_bout(world, number++);
    } else {
        world.OpponentLevel = level;
        world.Bout.Score[0] = world.Bout.Score[1] = 0;
        start_bout(world);
        input.KeyDown[ScanDown] = 1;
    }
    for (int i = 0; i < 3000 && world.Bout.GameState != BoutRunning; i++)
        game_tick(world, input, 1);
    input.KeyDown[ScanDown] = 0;
    if (opponent == AgainstWalker) input.KeyDown[ScanUp] = 1;
}

void BM_computer_level_tick(benchmark::State& state) {
    int32_t level = static_cast<int32_t>(state.range(0));
    int opponent = static_cast<int>(state.range(1));
    std::unique_ptr<World> world = new_world();
    InputStateRecord input = {};
    int32_t number = 0;
    double total = 0.0, worst = 0.0;
    int64_t ticks = 0, bouts = 0;
    for (auto _ : state) {
        if (world->Bout.GameState != BoutRunning) {
            state.PauseTiming();
            start_next_bout(*world, input, level, opponent, number);
            bouts++;
            state.ResumeTiming();
        }
        double start = thread_seconds();
        game_tick(*world, input, 1);
        double spent = thread_seconds() - start;
        total += spent;
        if (spent > worst) worst = spent;
        ticks++;
    }
    state.counters["mean_ms"] = ticks ? total / static_cast<double>(ticks) * 1e3 : 0.0;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["bouts"] = static_cast<double>(bouts);
    state.SetLabel(std::string(level == LevelHard ? "hard" : level == LevelEasy ? "easy" : "classic") +
                   (opponent == AgainstClassic ? " against classic" : " against a walker"));
}

} // namespace

// Running-bout ticks only: 4,000 of them cover several bouts from their start
// to their decision.
BENCHMARK(BM_computer_level_tick)
    ->ArgsProduct({{LevelClassic, LevelEasy, LevelHard}, {AgainstClassic, AgainstWalker}})
    ->Iterations(4000)
    ->Unit(benchmark::kMillisecond);

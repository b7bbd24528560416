// The fixed 100 Hz tick loop, kept apart from the clock and the window so the
// rules can be driven by any clock.
#pragma once

#include <cstdint>

namespace bb {

struct World;

// The loop's state, in one record.
struct MainLoopState {
    int64_t LastTick = 0; // the tick of the last tick run; 64-bit: the clock never wraps
    // Game ticks run by this process, and the number after which the program
    // shuts down as a quit does (-1: no limit).
    int64_t TicksRun = 0;
    int64_t TickLimit = -1;
    // Ticks skipped by the catch-up rule since the loop started (the first
    // pass's jump to the clock is no drop).
    int64_t TicksDropped = 0;
    // A replay: every tick its file does not mark undrawn is a drawing tick,
    // whatever the clock says, as the recorded session's were where it mattered.
    bool EveryTickDrawn = false;
    // P pauses a local game: the loop's ticks go on, the world stands still
    // (game_pausable).
    bool Paused = false;
    int64_t TicksPaused = 0;
};
extern MainLoopState Loop;


// The tick clock's value for a millisecond timer reading: milliseconds / 10.
inline int64_t tick_from_milliseconds(uint64_t ms) {
    return static_cast<int64_t>(ms / 10);
}

// What one pass of the loop does for a clock reading.
struct LoopPass {
    int TickRuns;    // game ticks to run in this order, 0 to 4
    uint8_t Draw[4]; // their draw flags
    bool Yield;      // no tick was due
};

// Applies the loop's rules to LastTick for the clock reading now: a due tick,
// fast forward (key 9 held: three undrawn ticks first), the catch-up rule (a
// backlog of more than 20 ticks is dropped), slow motion (key 8 held: the next
// three clock ticks run nothing). Reads the keys from InputState.
LoopPass plan_loop_pass(int64_t now);




// True once the loop should end: a quit was asked for (the menu's "Quit" or
// Escape there, Escape during a replay) or the limit is reached.
bool loop_should_end(const World& world);
// Runs one tick of the run: the input of the tick (a script's events, then
// the recording and the bout's log take what reached the input since the last
// tick), then a paused tick (P pressed in a game that may pause: nothing
// moves, effects stop; P again or Escape goes on), a tick of the instant
// replay or a game tick, counted; plays its
// sounds, records an undrawn tick where drawing would have mattered, and
// traces it (a replayed tick is not traced: the live world stood still).
void run_tick(World& world, uint8_t draw);
// Runs the planned ticks, stopping early when the loop should end. Ticks
// numbered draw_from or later (1-based, -1 for none) are drawing ticks even
// when the plan says not: a screenshot waits for them, and only drawing ticks
// queue the texts it should show.
// True when the plan (or a screenshot) wanted a frame from the pass.
bool run_loop_pass(World& world, const LoopPass& pass, int64_t draw_from = -1);

} // namespace bb

// Rollback: one side's timeline of a two-player bout whose opponent's inputs
// arrive late. A tick whose opponent input is not in yet runs with the last
// one known held; when the real input of a tick already run differs from the
// one it ran with, the world goes back to the snapshot before that tick and
// the ticks up to the present run again with what is known now.
//
// Ticks count from 1; the world is at the end of tick Current. A tick is
// final once both inputs of it and of every tick before it are known and it
// ran with them: it never runs again. The side runs ahead of its last final
// tick by at most RollbackLimit ticks; beyond that it stalls.
#pragma once

#include "game/input_state.h"
#include "game/world.h"

#include <cstdint>

namespace bb {

constexpr int RollbackLimit = 12;
// Ticks of input kept per player; a power of two. Inputs from further ahead
// than half of it are refused, and a side whose opponent has confirmed less
// than half of it behind stalls, so an entry is never needed after reuse.
constexpr int InputHistory = 256;
// Snapshots: one per tick from the oldest a rollback may need to the present
// (a tick that ran with the opponent's input known needs none, unless a
// session may hash it or end on it).
constexpr int RollbackRing = RollbackLimit + 2;

struct RollbackSlot {
    WorldSnapshot World;    // the world at the end of Tick
    InputStateRecord Input; // the timeline's keys then
    uint8_t Applied[2];
    int64_t Tick; // -1 while empty
};

struct Timeline {
    World* Sim;                       // the world this side shows
    InputStateRecord Input;           // its keys, fed by the merged inputs; latches survive ticks
    uint8_t Applied[2];               // each player's bits the last tick ran with
    int Local;                        // the player of this side: 0 the host, 1 the joiner
    int64_t Current;                  // ticks run
    int64_t Reached;                  // the furthest tick ever run: later ticks are new
    int64_t LocalKnown;               // this side's inputs are known up to here
    int64_t RemoteKnown;              // the opponent's inputs are known for every tick up to here
    int64_t Final;                    // ticks up to here are final
    int64_t EndTick;                  // no tick past it runs
    int64_t RollbackFrom;             // earliest tick that ran with a wrong guess; 0 none
    uint8_t Bits[2][InputHistory];    // by tick % InputHistory
    uint8_t Have[InputHistory];       // the opponent's input of a tick past RemoteKnown came
    uint8_t Used[InputHistory];       // the opponent's input a tick last ran with
    int32_t StateAfter[InputHistory]; // GameState at the end of a tick
    RollbackSlot Ring[RollbackRing];  // by tick % RollbackRing
    int64_t Rollbacks;                // rollbacks made
    int64_t LongestRollback;          // most ticks run again at once
    int64_t TicksRerun;               // ticks run again in all
    int64_t Stalls;                   // due ticks not run: too far ahead of the opponent
};

// Starts a timeline on a world already built for the bout: the snapshot of
// tick 0 is taken, the ring's storage made. The first input_delay ticks of
// this side have no input. end_tick: the last tick to run (MaxSessionTick for
// no limit).
void timeline_start(Timeline& t, World& world, int local_player, int input_delay, int64_t end_tick);
// This side's input for the next tick it has none for.
void timeline_add_local(Timeline& t, uint8_t bits);
// The opponent's input of a tick. False when the tick is out of the range
// this side can keep (too far ahead); an input already known is ignored.
bool timeline_add_remote(Timeline& t, int64_t tick, uint8_t bits);

struct TimelineStep {
    bool Ran;     // a tick ran
    bool NewTick; // the world's last tick had never run before: its sounds are new
    bool Stalled; // a tick was due but too far ahead of the opponent
};
// Rolls back if a guess was wrong; then, when step, runs the next tick if
// this side may go ahead.
TimelineStep timeline_advance(Timeline& t, bool step);
// The world at the end of tick, if the ring still has it, into world.
bool timeline_world_at(const Timeline& t, int64_t tick, World& world);
// The timeline's world set back to tick (a final one still in the ring): a
// session that ends there shows the same world on both sides.
bool timeline_rewind_to(Timeline& t, int64_t tick);
// The opponent's input used for tick: known, else the last known held.
uint8_t timeline_remote_bits(const Timeline& t, int64_t tick);
uint8_t timeline_bits(const Timeline& t, int player, int64_t tick);

// The keys each player's bits stand for, in bit order from InputWalk:
// player 0 Up, Left, Right, Down, Backspace, Enter; player 1 W, A, D, S,
// left Shift, left Ctrl. Space stands for itself.
extern const uint8_t PlayerKeys[2][6];
// The bits a keyboard's record gives one side: either key set plays its
// wrestler; Space held or pressed since the last reading.
uint8_t input_bits_from_keys(const InputStateRecord& input);
// Turns the keys of a record from the merged bits before to those after, as
// key-down and key-up events (latches set as a key press sets them).
void apply_merged_bits(InputStateRecord& input, const uint8_t before[2], const uint8_t after[2]);

} // namespace bb

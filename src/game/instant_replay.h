// The instant replay: on the result screen R plays the decided bout again
// from its start, in the live world itself, with the camera orbiting slowly,
// then puts the world back exactly as it was on the result screen.
//
// When a bout starts (the tick the world enters BoutRunning) the world and
// the input record are saved; the input events of the bout's ticks are kept
// to its decision. A replay saves the live world, restores the bout's start
// and runs the bout's ticks with its own input record fed from those events,
// for as many ticks as the bout lasted plus a short tail; the live world does
// not tick meanwhile, and every replayed tick counts as a tick of the run.
// Keys during a replay: R starts it again, Escape or Space ends it (and does
// nothing else), 8 and 9 slow it down and speed it up as always. Its sounds
// play; its music cues do not, so the music goes on as the bout left it.
#pragma once

#include <cstdint>

namespace bb {

struct World;
struct InputStateRecord;
struct ReplayEvent;

// Input events a bout keeps for its replay; a bout with more cannot be
// replayed (R does nothing on its result screen).
constexpr int MaxBoutEvents = 16384;
// Ticks a replay goes on after the decision: the fall and the winner's cube.
// NOTE: how long a replay lasts decides the ticks of the rest of a recorded
// session: changing it is a change of SimulationVersion.
constexpr int InstantReplayTail = 150;
// Orbit of the replay's camera per tick, radians.
constexpr float InstantReplayOrbit = 0.003f;
// The word shown while a replay runs: where (text plane) and its colour.
constexpr float ReplayTextX = -0.075f, ReplayTextY = -0.42f;
constexpr uint32_t ReplayTextColour = 0xC060FF60u; // green, unlike any surface of a bout

// Makes the storage (the snapshots' room, the bout's event log) and starts
// watching the world; before the first tick. Without it R does nothing.
void instant_replay_init(const World& world);
// Frees the storage; a replay running is dropped without restoring.
void instant_replay_release();
// Keeps an input event (its Tick set) of the bout running.
void instant_replay_log_event(const ReplayEvent& event);
// At the start of a tick, after its input: reads R (always, so a press in a
// bout is not kept for later), Escape and Space during a replay. Runs one tick
// of the replay in place of the live tick and returns true, or returns false
// for the live tick to run.
bool instant_replay_tick(World& world, InputStateRecord& input, uint8_t draw);
// After a live tick (the run's tick number given): a bout's start is saved,
// its decision noted.
void instant_replay_after_live_tick(const World& world, const InputStateRecord& input,
                                    int64_t tick);
bool instant_replay_playing();
// Ends a replay that is running: the live world comes back. The end of a run
// calls it so the summary is the live world's.
void instant_replay_stop(World& world);

} // namespace bb

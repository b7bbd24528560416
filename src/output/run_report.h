// What a run tells the people who study or test the game: the per-tick trace
// and the summary at the end of a headless run.
#pragma once

#include "output/json_record.h"

#include <cstdint>
#include <string>

namespace bb {

struct Wrestler;
struct World;
struct PhysicsWorld;

// The fields that describe one wrestler, as an object.
void json_wrestler(JsonRecord& r, const Wrestler& w);
// Heading of a wrestler: the angle a of the horizontal direction (sin a, 0, cos a) it faces.
float wrestler_heading(const Wrestler& w);
// True when every body's position, orientation and velocities are finite.
bool bodies_finite(const PhysicsWorld& physics);

// Opens the trace file; false with a message when it cannot be written.
bool open_trace(const std::string& path, std::string& error);
// Writes the line of the tick just run, the run's tick ticks_run, if a trace is open.
void trace_tick(const World& world, int64_t ticks_run);
// Closes the trace; false with the file and the system's reason when any
// write or the close failed (a full disk shows only then).
bool close_trace(std::string& error);


// The one-line JSON summary of a run of ticks_run ticks.
std::string headless_summary(const World& world, int64_t ticks_run);

} // namespace bb

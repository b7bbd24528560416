// `--screenshot TICK:FILE`: frames written as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bb {

// Write the frame drawn at tick Tick (or the first drawn after it) to File.
struct ScreenshotRequest {
    int64_t Tick;     // game ticks of this run, counted from 1
    std::string File; // PNG file
};


// True when a request's tick has been reached after ticks_run ticks.
bool screenshot_due(int64_t ticks_run);
// The earliest tick a request waits for; -1 when none waits.
int64_t earliest_screenshot_tick();
// Writes every request due after ticks_run from one frame (RGBA, rows top
// first) and drops them from the list. False with one line in error when a
// file cannot be written; the other due requests are still tried.
bool write_due_screenshots(int64_t ticks_run, const uint8_t* rgba, int width, int height,
                           std::string& error);

// On the virtual clock a window shows the frame of one tick in
// VirtualClockFrameTicks, and every frame a screenshot waits for: a scripted
// run costs a handful of frames, not one a tick. True when the frame after
// ticks_run is shown; shown_at (-1 before the first) is the caller's record
// of the last.
constexpr int64_t VirtualClockFrameTicks = 100;
bool virtual_clock_shows_frame(int64_t ticks_run, int64_t& shown_at);

struct World;
// Draws the world's frame, timed for the frame statistics, and writes the
// screenshots due after ticks_run from it. False (said on standard error)
// when one could not be written.
bool draw_frame_and_screenshots(const World& world, int64_t ticks_run);

} // namespace bb

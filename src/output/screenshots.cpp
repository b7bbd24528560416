/*
 * Serves the pending --screenshot requests in RunOutput from drawn frames: a frame is captured
 * only when a request is due, the render is timed for the statistics, and every due request is
 * written from that one frame.
 */
#include "output/screenshots.h"

#include "output/frame_stats.h"
#include "output/png_file.h"
#include "output/run_output.h"
#include "render/projection.h"
#include "render/render_frame.h"
#include "render/renderer.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace bb {


bool screenshot_due(int64_t ticks_run) {
    for (const ScreenshotRequest& r : RunOutput.PendingScreenshots)
        if (r.Tick <= ticks_run) return true;
    return false;
}

int64_t earliest_screenshot_tick() {
    int64_t earliest = -1;
    for (const ScreenshotRequest& r : RunOutput.PendingScreenshots)
        if (earliest < 0 || r.Tick < earliest) earliest = r.Tick;
    return earliest;
}

bool virtual_clock_shows_frame(int64_t ticks_run, int64_t& shown_at) {
    // A frame is shown on the first call, once VirtualClockFrameTicks ticks have passed since the
    // last, or when a screenshot is due; after a frame at tick 200 the next is at 300.
    if (shown_at >= 0 && ticks_run - shown_at < VirtualClockFrameTicks &&
        !screenshot_due(ticks_run))
        return false;
    shown_at = ticks_run;
    return true;
}

bool write_due_screenshots(int64_t ticks_run, const uint8_t* rgba, int width, int height,
                           std::string& error) {
    bool ok = true;
    std::vector<ScreenshotRequest> later;
    for (const ScreenshotRequest& r : RunOutput.PendingScreenshots) {
        if (r.Tick > ticks_run) {
            later.push_back(r);
            continue;
        }
        std::string why;
        if (!write_png_rgba(r.File.c_str(), width, height, rgba, why)) {
            if (ok) error = why;
            ok = false;
        }
    }
    // Written and failed requests alike leave the list, so a file that cannot be written is not
    // retried every frame.
    RunOutput.PendingScreenshots = later;
    return ok;
}

static double thread_processor_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool draw_frame_and_screenshots(const World& world, int64_t ticks_run) {
    bool capture = screenshot_due(ticks_run);
    // The flag must be set before render_frame so that this frame fills CapturedFrame.
    Renderer.CaptureNextFrame = capture;
    double processor = thread_processor_seconds();
    auto wall = std::chrono::steady_clock::now();
    render_frame(world);
    add_frame_time(RunOutput.FrameProcessorTimes, thread_processor_seconds() - processor);
    add_frame_time(RunOutput.FrameWallTimes,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    std::string error;
    if (capture && !write_due_screenshots(ticks_run, Renderer.CapturedFrame.data(), Renderer.CurrentProjection.Width,
                                          Renderer.CurrentProjection.Height, error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace bb

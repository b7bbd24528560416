// What the run's outputs keep while it lasts, in one record: the trace
// file, the figures of the summary and of --stats, the screenshots still
// waiting, the debug log's start.
#pragma once

#include "output/frame_stats.h"
#include "output/screenshots.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bb {

struct RunOutputState {
    std::string SceneName;    // the scene the run started in, for the summary
    double TickSeconds = 0.0; // wall time spent in game ticks, for the summary's mean
    FILE* TraceFile = nullptr;
    std::string TracePath;
    int TraceErrno = 0; // the first write's failure, 0 while none failed
    std::vector<ScreenshotRequest> PendingScreenshots; // the requests still to write
    FrameTimes FrameProcessorTimes; // processor time of the main thread in render_frame
    FrameTimes FrameWallTimes;      // wall time of render_frame, showing included
    bool DebugLogStarted = false;   // the log file was truncated by this run
};

extern RunOutputState RunOutput;

} // namespace bb

// What the run's recording and its input script keep, in one record.
#pragma once

#include "game/input_state.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bb {

struct ReplayState {
    // The recording (--record).
    FILE* RecordFile = nullptr;
    std::string RecordPath;
    int RecordErrno = 0; // the first failed write's reason, 0 while none failed
    bool RecordUnflushed = false;
    // The input script or replay being played (--input, --replay).
    std::vector<ReplayEvent> ScriptEvents;
    size_t NextEvent = 0;
    int64_t ScriptEnd = -1;      // the tick of its end line; -1 for none
    int64_t ScriptLastTick = -1; // of its last event; -1 for none
};

extern ReplayState Replaying;

} // namespace bb

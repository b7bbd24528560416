// Recording a session into a replay file, and reading one back to replay it.
#pragma once

#include "replay/replay_file.h"

#include <cstdint>
#include <string>

namespace bb {

// Starts writing the session to path: the header line now, then each event
// the loop hands over. False with the file and the reason when it cannot be
// opened.
bool start_recording(const std::string& path, const ReplayHeader& header, std::string& error);
// Writes one event line, if a recording is open.
void record_event(const ReplayEvent& event);
// Pushes what the tick wrote to the file, so a session that dies keeps it.
void flush_recording();
// Writes "TICK end" for the last tick run and closes the file; false with
// the file and the system's reason when any write or the close failed (a
// full disk shows only then). True when no recording was open.
bool finish_recording(int64_t last_tick, std::string& error);

// Reads a replay file into the input script. False with the file named when
// it cannot be read, when its simulation version is not this game's (both
// versions named) or, with the line too, when its header or a line is
// malformed.
bool load_replay(const std::string& path, ReplayHeader& header, std::string& error);

} // namespace bb

// The merged inputs of a network session as an input script a replay plays:
// a header comment naming the versions and the options that shape the
// simulation, then "TICK down KEY" / "TICK up KEY" lines. Both wrestlers are
// written on their own key sets (the host's on the arrows, the joiner's on
// W A S D), so `--scene bout --two-players --input FILE` runs the same bout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bb {

// "# brawlbox replay game=... simulation=... scene=bout two-players=1 lights=N shadows=N"
std::string session_log_header(int32_t light_count, int32_t shadows_on);
// The lines of tick: a key event for every bit that differs between the
// merged bits before and after. False when the write failed.
bool write_session_log_tick(FILE* file, int64_t tick, const uint8_t before[2],
                            const uint8_t after[2]);
// "TICK end": the session ended after tick, and so does its replay.
bool write_session_log_end(FILE* file, int64_t tick);

} // namespace bb

/*
 * Writes a session's merged input bits as replay script lines: a key down or up event for each
 * change between ticks, then an end line. Every writer reports a failed write as false.
 */
#include "net/net_input_log.h"

#include "net/net_packet.h"
#include "net/net_rollback.h"
#include "replay/replay_file.h"

namespace bb {

namespace {

bool write_line(FILE* file, const ReplayEvent& e) {
    char line[ReplayLineSize];
    int n = replay_event_line(e, line);
    return std::fprintf(file, "%.*s\n", n, line) > 0;
}

bool write_event(FILE* file, int64_t tick, bool down, int code) {
    ReplayEvent e = {};
    e.Tick = tick;
    e.Kind = down ? ReplayKeyDown : ReplayKeyUp;
    e.Code = code;
    return write_line(file, e);
}

} // namespace

std::string session_log_header(int32_t light_count, int32_t shadows_on) {
    return replay_header_line(this_game_header("bout", true, light_count, shadows_on != 0));
}

bool write_session_log_tick(FILE* file, int64_t tick, const uint8_t before[2],
                            const uint8_t after[2]) {
    bool ok = true;
    for (int p = 0; p < 2; p++)
        for (int k = 0; k < 6; k++) {
            bool was = before[p] >> k & 1, is = after[p] >> k & 1;
            // Failures are and-ed in, so later events are still written after one fails.
            if (was != is) ok &= write_event(file, tick, is, PlayerKeys[p][k]);
        }
    // Space is shared: it counts as down while either player holds it, so only a change in the
    // union is written.
    bool was = (before[0] | before[1]) & InputSpace, is = (after[0] | after[1]) & InputSpace;
    if (was != is) ok &= write_event(file, tick, is, ScanSpace);
    return ok;
}

bool write_session_log_end(FILE* file, int64_t tick) {
    ReplayEvent e = {};
    e.Tick = tick;
    e.Kind = ReplayEnd;
    return write_line(file, e);
}

} // namespace bb

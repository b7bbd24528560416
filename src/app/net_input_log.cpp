/*
 * Writes a two-player session's key changes as input-script text. The header line names the game
 * and simulation versions, the bout scene, the light count and the shadows. After it, each tick
 * writes one line per key whose state changed.
 */
#include "app/net_input_log.h"

#include "app/net_packet.h"
#include "app/version.h"

#include <cinttypes>

namespace bb {

namespace {

// The input script's names of each player's keys, in bit order.
const char* const KeyNames[2][6] = {
    {"up", "left", "right", "down", "backspace", "enter"},
    {"w", "a", "d", "s", "lshift", "lctrl"},
};

// Returns false when fprintf fails.
bool write_event(FILE* file, int64_t tick, bool down, const char* key) {
    return std::fprintf(file, "%" PRId64 " %s %s\n", tick, down ? "down" : "up", key) > 0;
}

} // namespace

std::string session_log_header(int32_t light_count, int32_t shadows_on) {
    return std::string("# brawlbox replay game=") + GameVersion +
           " simulation=" + std::to_string(SimulationVersion) +
           " scene=bout two-players=1 lights=" + std::to_string(light_count) +
           " shadows=" + std::to_string(shadows_on ? 1 : 0);
}

bool write_session_log_tick(FILE* file, int64_t tick, const uint8_t before[2],
                            const uint8_t after[2]) {
    bool ok = true;
    for (int p = 0; p < 2; p++)
        for (int k = 0; k < 6; k++) {
            // Bit k of player p's byte is key KeyNames[p][k]. For example, before 1 and after 3
            // for player 0 writes "TICK down left".
            bool was = before[p] >> k & 1, is = after[p] >> k & 1;
            // The &= goes on writing after a failed line but keeps the failure.
            if (was != is) ok &= write_event(file, tick, is, KeyNames[p][k]);
        }
    // Space is one shared key, down while either byte has InputSpace, so one player releasing it
    // while the other holds it writes nothing.
    bool was = (before[0] | before[1]) & InputSpace, is = (after[0] | after[1]) & InputSpace;
    if (was != is) ok &= write_event(file, tick, is, "space");
    return ok;
}

} // namespace bb

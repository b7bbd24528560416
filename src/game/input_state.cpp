/*
 * Keeps an InputStateRecord from live or recorded events. Key-downs set both the held and the
 * latched arrays, key-ups clear only the held one, and input_apply_event routes a recorded event
 * to the same calls.
 */
#include "game/input_state.h"

#include <cstring>

namespace bb {

void input_reset(InputStateRecord& input) {
    std::memset(&input, 0, sizeof input);
    input.ClickX = -1;
    input.ClickY = -1;
}

void input_key_down(InputStateRecord& input, int sc) {
    // Codes outside 1 to 255 are ignored, keeping indexes inside the 256-entry arrays.
    if (sc <= 0 || sc > 255) return;
    if (sc == ScanEscape) input.EscapeRequested = 1;
    input.KeyDown[sc] = 1;
    input.KeyPressed[sc] = 1;
}

void input_key_up(InputStateRecord& input, int sc) {
    if (sc <= 0 || sc > 255) return;
    input.KeyDown[sc] = 0;
}

void input_apply_event(InputStateRecord& input, const ReplayEvent& e) {
    switch (e.Kind) {
    case ReplayKeyDown:
        input_key_down(input, e.Code);
        break;
    case ReplayKeyUp:
        input_key_up(input, e.Code);
        break;
    case ReplayClick:
        // Masking keeps pixels in 0 to 65535, so a recorded click never reads as -1, which means
        // none.
        input.ClickX = e.X & 0xFFFF;
        input.ClickY = e.Y & 0xFFFF;
        input.ClickRayX = e.RayX;
        input.ClickRayY = e.RayY;
        break;
    case ReplayUndrawn:
    case ReplayEnd:
        break;
    }
}

} // namespace bb

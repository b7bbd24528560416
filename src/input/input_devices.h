// What the window's input devices (keyboard, mouse, game pads) have
// delivered and what the shell asks of them, in one record.
#pragma once

#include "game/input_state.h"
#include "input/gamepad.h"

#include <cstdint>
#include <vector>

namespace bb {

struct InputDevicesState {
    // What the next tick reads; the platform records into it between ticks.
    InputStateRecord State = {{}, {}, 0, -1, -1, 0.0f, 0.0f};
    // The last cursor visibility asked for; the platform applies it.
    uint8_t CursorShown = 1;
    // The events that changed State since the loop last took them, in order,
    // their Tick not yet set (input.h).
    std::vector<ReplayEvent> DeliveredEvents;
    // While a recording drives State the devices are detached: their keys and
    // clicks are dropped, but an Escape key press, which sets DetachedEscape.
    bool DevicesDetached = false;
    int32_t DetachedEscape = 0;
    uint8_t KeyHolders[256] = {}; // bit s of entry sc: source s holds the key
    PadSlot PadSlots[PadSlotCount] = {{-1, {0, 0, 0}, {0, 0}, {0, {}}, {0, {}}},
                                      {-1, {0, 0, 0}, {0, 0}, {0, {}}, {0, {}}}};
    // The context the game asks for; set_pad_context writes it after each tick.
    PadContext PadContextWanted = {0, 0};
};

extern InputDevicesState Input;

} // namespace bb

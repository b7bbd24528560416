// The window's input: what the keyboard, the mouse and the game pads deliver
// between ticks, into the record the next tick reads (game/input_state.h).
#pragma once

#include "game/input_state.h"

#include <cstdint>
#include <vector>

namespace bb {

// The last cursor visibility asked for; the platform applies it.

// What the devices deliver (keyboard, mouse, any later device); the click's
// ray follows the projection in use.
void input_reset();
void input_key_down(int scan_code);
void input_key_up(int scan_code);

// Who holds a key: the keyboard or a game controller (gamepad.h). Several may
// hold one key; it stays down until the last lets go.
enum : int {
    KeyboardSource = 0,
    FirstPadSource = 1, // pad slot k is source FirstPadSource + k
    KeySourceCount = 3,
};
// A source presses a key: input_key_down on every press, auto-repeat too.
void source_key_down(int source, int scan_code);
// A source lets go of a key: input_key_up once no other source holds it.
void source_key_up(int source, int scan_code);
void input_click(int x, int y);
// What a script or a recording delivers: one key or click event (the others
// are no input), as a device would, even while the devices are detached.
void input_apply_event(const ReplayEvent& event);

// The events that changed InputState since the loop last took them, in order,
// their Tick not yet set: the loop stamps them with the tick they reach, for
// the recording and the instant replay. Events that change nothing (a key's
// auto-repeat while it is still latched) are left out. A click carries its ray.

// While a recording drives InputState the devices are detached: their keys
// and clicks are dropped, but an Escape key press, which sets DetachedEscape.
void show_cursor(uint8_t flag);

// PC set-1 scan code of a USB HID keyboard usage (the numbering SDL's
// scancodes use), or 0 for a key the game does not record. Extended keys share
// their twin's code: arrows are keypad 4/6/8/2, right Ctrl is Ctrl, keypad
// Enter is Enter. Alt and F10 are system keys and give 0.
int scan_code_from_usb_usage(int usage);

} // namespace bb

// Game controllers, read as the keys they stand for: a pad's buttons and
// stick hold set-1 scan codes through the keyboard's own calls
// (source_key_down, source_key_up), so the wrestlers, the menu and the result
// screen only ever see keys. The platform turns its controller events into
// the calls below; nothing here knows SDL.
#pragma once

#include <cstdint>

namespace bb {

// Buttons by their place on the pad (SDL names the bottom face button A, a
// PlayStation pad's Cross).
enum PadButton : uint32_t {
    PadA = 1u << 0, // bottom face button: push with both hands; continue on the result screen
    PadB = 1u << 1, // right face button: push with one hand
    PadX = 1u << 2, // left face button: start (crouch, hand down)
    PadY = 1u << 3,
    PadBack = 1u << 4,  // P (pause)
    PadStart = 1u << 5, // Escape
    PadLeftShoulder = 1u << 6,
    PadRightShoulder = 1u << 7,
    PadUp = 1u << 8, // the d-pad
    PadDown = 1u << 9,
    PadLeft = 1u << 10,
    PadRight = 1u << 11,
};

enum PadAxis : int { PadStickX, PadStickY };

struct PadState {
    uint32_t Buttons;       // PadButton bits held
    int16_t StickX, StickY; // the left stick, -32768 to 32767; +x right, +y down
};

// What the game shows, which changes what a pad means. Handed over after
// every tick, as the cursor's visibility is.
struct PadContext {
    uint8_t ResultScreen; // a decided bout: A continues, the shoulders orbit the camera
    uint8_t TwoPlayers;   // the second pad drives wrestler 1 instead of wrestler 0
};

// A stick counts as pushed along an axis beyond this much of its travel (40 %):
// a stick at rest, or pushed up with some drift to the side, turns nothing.
constexpr int PadStickDeadZone = 13107;

constexpr int MaxPadKeys = 12;
struct PadKeys {
    int Count;
    uint8_t Codes[MaxPadKeys]; // each code once
};

// Pure: the scan codes a pad in slot (0 the first pad, 1 the second) holds in
// state. Slot 1 holds wrestler 1's keys in a two-player game, wrestler 0's
// otherwise.
PadKeys pad_keys(const PadState& state, int slot, PadContext context);

constexpr int PadSlotCount = 2;

// A connected pad and what it holds.
struct PadSlot {
    int32_t Id; // the platform's id of the pad; -1 for a free slot
    PadState State;
    PadContext Context; // the context Held was worked out in
    PadKeys Held;       // the keys this pad holds now
    // Keys a change of context gave to a button already held (A held as the
    // bout is decided would continue at once): held back until the button lets go.
    PadKeys HeldBack;
};


// All slots free and the context at its start, without any key event.
void pads_reset();
void set_pad_context(PadContext context);
// A pad arrived: the slot it takes (the first free; its own when it is
// connected already), or -1 when both are taken: it then drives nothing.
int pad_connect(int32_t id);
// A pad went away: every key it held is released. Unknown ids are ignored.
void pad_disconnect(int32_t id);
void pad_button(int32_t id, uint32_t button, bool down);
void pad_axis(int32_t id, PadAxis axis, int16_t value);
// Works out every pad's keys again in PadContextWanted; the platform calls it
// before it takes new events.
void pads_follow_context();

} // namespace bb

// Keyboard and mouse input as a tick reads it: keys by PC set-1 scan code,
// the last unconsumed left click; and an input event as a recording keeps it.
#pragma once

#include <cstdint>

namespace bb {

enum : uint8_t {
    ScanEscape = 0x01,
    Scan8 = 0x09,
    Scan9 = 0x0A,
    ScanBackspace = 0x0E,
    ScanW = 0x11,
    ScanR = 0x13,
    ScanP = 0x19,
    ScanEnter = 0x1C,
    ScanCtrl = 0x1D,
    ScanA = 0x1E,
    ScanS = 0x1F,
    ScanD = 0x20,
    ScanLeftShift = 0x2A,
    ScanSpace = 0x39,
    ScanF1 = 0x3B,
    ScanUp = 0x48,
    ScanLeft = 0x4B,
    ScanRight = 0x4D,
    ScanDown = 0x50,
};

struct InputStateRecord {
    uint8_t KeyDown[256];    // 1 while held
    uint8_t KeyPressed[256]; // latched on every key-down, auto-repeat too; the reader clears it
    int32_t EscapeRequested; // set on every Escape key-down; the reader clears it
    int32_t ClickX;          // client pixels of the last unconsumed left press, -1 when none
    int32_t ClickY;
    float ClickRayX, ClickRayY; // the click in camera units at distance 1 (x right, y up)
};

enum ReplayEventKind : uint8_t {
    ReplayKeyDown,
    ReplayKeyUp,
    ReplayClick,
    ReplayUndrawn,
    ReplayEnd
};

struct ReplayEvent {
    int64_t Tick; // the tick it takes effect at, 0 to 2^40
    ReplayEventKind Kind;
    uint8_t HasRay;   // clicks: RayX and RayY were given
    int32_t Code;     // keys: set-1 scan code, 1 to 255
    int32_t X, Y;     // clicks: pixels, 0 to 65535
    float RayX, RayY; // clicks with HasRay: finite, at most 1e6 either way
};

// A record of one's own: the window's (input/input.h), a replay's, a network
// peer's timeline each keep their input apart.
void input_reset(InputStateRecord& input);
void input_key_down(InputStateRecord& input, int scan_code);
void input_key_up(InputStateRecord& input, int scan_code);
void input_apply_event(InputStateRecord& input, const ReplayEvent& event);

} // namespace bb

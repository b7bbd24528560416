// What the SDL platform remembers, in one record: the main window and its
// GL context, the sound device, and the game controllers. Only the platform's
// own files (and the tests of the device's loss) reach it.
#pragma once

#include "input/gamepad.h"

#include <SDL.h>

#include <cstdint>

namespace bb {

// A sound device that went away: the main loop plays its part until one is back.
struct LostDevice {
    bool Active;           // the device is gone and none is open
    uint64_t SinceMs;      // when the device was closed
    uint64_t FramesPlayed; // frames the main loop has played for it since
    uint64_t LastTryMs;    // of the last attempt to open the default device
    bool DeviceAdded;      // one appeared: try at once
};

struct SdlState {
    SDL_Window* MainWindow = nullptr;
    SDL_GLContext MainContext = nullptr;
    uint8_t AppliedCursor = 1;
    // The size the window gets back when it leaves full screen, in window units.
    int WindowedWidth = 1024, WindowedHeight = 768;

    SDL_AudioDeviceID AudioDevice = 0;
    LostDevice Lost = {};
    // A lost device is looked for again this often, and at once when one
    // appears (platform/audio.h).
    uint32_t AudioRetryMs = 1000;

    SDL_GameController* Controllers[PadSlotCount] = {}; // the one open in each pad slot
    bool GamepadsOpen = false;
};

extern SdlState Sdl;

} // namespace bb

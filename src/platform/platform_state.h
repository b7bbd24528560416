// What the platform remembers, in one record: the main window and its GL
// context, the sound device, the game controllers (SDL), the text
// rasteriser's faces (FreeType) and the network transport (ENet). Only the
// platform's own files (and the tests of the device's loss) reach it; the GL
// back end keeps its own record (gfx_gl.cpp).
#pragma once

#include "input/gamepad.h"

#include <SDL.h>

#include <cstdint>
#include <string>

// The libraries' handles, declared as they declare them.
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct _ENetHost;
struct _ENetPacket;

namespace bb {

// A sound device that went away: the main loop plays its part until one is back.
struct LostDevice {
    bool Active;           // the device is gone and none is open
    uint64_t SinceMs;      // when the device was closed
    uint64_t FramesPlayed; // frames the main loop has played for it since
    uint64_t LastTryMs;    // of the last attempt to open the default device
    bool DeviceAdded;      // one appeared: try at once
};

// A face loaded by name for the text rasteriser.
struct LoadedFace {
    std::string Name;   // the face name asked for
    FT_FaceRec_* Face;  // null when nothing could be loaded for it
    bool Embolden;      // the match has no bold weight: thicken the outlines
};
// NOTE: a handful of names at most; a name past the table's end is not loaded.
constexpr int MaxLoadedFaces = 8;

// Longest datagram the transport reads (MaxPacketBytes of net_transport.h).
constexpr int TransportReceiveBytes = 256;
// Connections a host keeps at once, most of them attempts not yet through.
constexpr int TransportHostSlots = 128;

// A connection attempt in a host's slot: since when, by the attempt's id.
struct HalfOpenSlot {
    uint32_t ConnectId;
    uint32_t SinceMs;
};

struct PlatformState {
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

    LoadedFace LoadedFaces[MaxLoadedFaces];
    int LoadedFaceCount = 0;
    FT_LibraryRec_* FontLibrary = nullptr; // FreeType, once started
    bool FontLibraryFailed = false;

    _ENetHost* NetHost = nullptr;
    bool NetInitialised = false;
    int64_t CorruptDatagrams = 0;
    bool NetListening = false;       // the host is a session's host
    int64_t RefusedAttempts = 0;     // connection attempts over a source's limit
    int64_t ExpiredAttempts = 0;     // attempts that never completed in time
    HalfOpenSlot HalfOpen[TransportHostSlots] = {};
    uint8_t Received[TransportReceiveBytes];
    _ENetPacket* PendingPacket = nullptr; // the last event's packet, destroyed at the next poll
};

extern PlatformState Platform;

} // namespace bb

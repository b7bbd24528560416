// What the music and its output remember, in one record: the output the
// device's callback plays (audio_output.h), the callback's own state, the
// mixer and its ring, the song's file and loader, and the music's control
// and feeder thread. The sound effects keep theirs apart (sound_effects.h).
// NOTE: the main thread, the feeder thread and the device's callback share
// this record; what they share across threads is in Output and MusicShared,
// atomics only, and the rules are in audio_output.h and music_control.h.
#pragma once

#include "audio/audio_output.h"
#include "audio/limiter.h"
#include "audio/memory_file.h"
#include "audio/mixer.h"
#include "audio/module.h"
#include "audio/music_control.h"

#include <cstdint>
#include <thread>

namespace bb {

// The device callback's own state.
struct CallbackState {
    uint32_t Generation; // of the ring it last played
    int32_t WasLive;
    int16_t Tail[FadeFrames * 2]; // the frames after the last ones played
    int16_t Fade[FadeFrames * 2]; // the tail of a ring that stopped
    int32_t FadeLeft;             // frames of Fade still to play; 0 = none
    Limiter OutputLimiter;        // the sum's last stage
};

// The music's main-thread side.
struct MusicState {
    Module* Current;
    std::thread Feeder;
    bool Running;
};

struct AudioState {
    AudioOutputShared Output;
    int32_t SoundOn = 1; // 0 when the player chose no sound: no music and no effects start
    CallbackState Callback = {};

    MixerState Mixer = {};
    MixerVoice MixerVoices[VoiceCount];
    alignas(16) int16_t MixRing[RingFrames * 2]; // the output ring: RingFrames stereo frames, left first
    alignas(16) float MixBuffer[RingFrames * 2]; // the float mix; block b uses frames b * BlockFrames on

    FileCallbacks FileCallbackSet = {}; // the callbacks in use; all five null until registered
    MemoryFile TheMemoryFile = {};
    const uint8_t* SourceBytes = nullptr; // what the memory file serves from its next open
    uint32_t SourceSize = 0;
    Sample EmptySample = {nullptr, 0, 0, 0, 0, 0, 128, 16, LoopNone, 0}; // plays nothing
    uint8_t PackedBuffer[65536]; // a packed pattern while it loads (its size is 16 bits)

    MusicState Music = {};
    MusicFlags MusicShared;
    // The song position the next start plays from: 3 until a cue asks for
    // another before the music runs (a scene built before the output opens).
    int32_t MusicStartPosition = 3;
    // Called on the feeder thread as it starts: the platform raises its
    // priority there where the system permits. May be null.
    void (*FeederThreadStartHook)() = nullptr;
};

extern AudioState Audio;

} // namespace bb

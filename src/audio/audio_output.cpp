/*
 * Fills the device's buffer in chunks of at most ChunkFrames. For each chunk it sums the music
 * ring (while it is live), the fading tail of a ring that stopped, and the effect voices, and the
 * limiter then turns those 32-bit sums into 16-bit samples. The main thread controls the ring
 * through audio_output_release_ring and audio_output_play_ring. The callback compares
 * RingGeneration with its own copy, so a ring replaced while playing also fades out.
 */
#include "audio/audio_output.h"

#include "audio/audio_state.h"
#include "audio/limiter.h"
#include "audio/mixer.h"
#include "audio/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace bb {

namespace {

// Sets the size of fill_chunk's stack buffers; audio_output_fill splits larger requests, so 2,500
// frames become 1,024, 1,024 and 452.
constexpr int ChunkFrames = 1024;

// Copies frames of the ring from the play position into out.
void read_ring(int32_t* out, int frames) {
    const uint64_t played = Audio.Output.PlayedBytes.load(std::memory_order_relaxed);
    // Each stereo 16-bit frame is four bytes, and the position wraps at RingFrames: 400,000 bytes
    // played is frame 100,000, which is ring frame 100,000 % 88,400 = 11,600.
    uint32_t at = uint32_t((played / 4) % RingFrames);
    for (int k = 0; k < frames; k++) {
        out[2 * k] = Audio.MixRing[2 * at];
        out[2 * k + 1] = Audio.MixRing[2 * at + 1];
        if (++at == uint32_t(RingFrames)) at = 0;
    }
    // Copies the FadeFrames that follow without moving the play position, so a ring that stops can
    // fade from the frames that would have come next.
    for (int k = 0; k < FadeFrames; k++) {
        Audio.Callback.Tail[2 * k] = Audio.MixRing[2 * at];
        Audio.Callback.Tail[2 * k + 1] = Audio.MixRing[2 * at + 1];
        if (++at == uint32_t(RingFrames)) at = 0;
    }
    // Stored with release after the copies, so a thread that loads this position also sees that
    // the frames before it were read.
    Audio.Output.PlayedBytes.store(played + uint64_t(frames) * 4, std::memory_order_release);
}

void start_fade() {
    std::memcpy(Audio.Callback.Fade, Audio.Callback.Tail, sizeof Audio.Callback.Fade);
    Audio.Callback.FadeLeft = FadeFrames;
}

void add_fade(int32_t* out, int frames) {
    for (int k = 0; k < frames && Audio.Callback.FadeLeft > 0; k++, Audio.Callback.FadeLeft--) {
        const int t = FadeFrames - Audio.Callback.FadeLeft;
        // The weight FadeLeft / FadeFrames falls from 1 to 1/256 across the fade.
        out[2 * k] += Audio.Callback.Fade[2 * t] * Audio.Callback.FadeLeft / FadeFrames;
        out[2 * k + 1] += Audio.Callback.Fade[2 * t + 1] * Audio.Callback.FadeLeft / FadeFrames;
    }
}

void fill_chunk(int16_t* out, int frames) {
    int32_t music[ChunkFrames * 2];
    float effects[ChunkFrames * 2];
    std::memset(music, 0, sizeof(int32_t) * 2 * size_t(frames));
    std::memset(effects, 0, sizeof(float) * 2 * size_t(frames));

    // Set before RingLive is loaded, both sequentially consistent: either the main thread sees
    // this flag and waits, or the callback sees RingLive cleared and stays out of the ring.
    Audio.Output.CallbackInRing.store(1, std::memory_order_seq_cst);
    const int32_t live = Audio.Output.RingLive.load(std::memory_order_seq_cst);
    if (live) {
        const uint32_t generation = Audio.Output.RingGeneration.load(std::memory_order_acquire);
        // A new generation means another ring was started since the last pass; the old tail fades
        // over the start of the new one.
        if (generation != Audio.Callback.Generation) {
            if (Audio.Callback.WasLive) start_fade();
            Audio.Callback.Generation = generation;
        }
        // Loaded only for its acquire order.
        Audio.Output.MixedBlocks.load(std::memory_order_acquire);
        add_fade(music, frames);
        int32_t ring[ChunkFrames * 2];
        read_ring(ring, frames);
        for (int k = 0; k < 2 * frames; k++) music[k] += ring[k];
    }
    Audio.Output.CallbackInRing.store(0, std::memory_order_release);
    // A ring that has just stopped starts its fade here, and the fade keeps playing on later
    // passes while no ring is live.
    if (!live) {
        if (Audio.Callback.WasLive) start_fade();
        add_fade(music, frames);
    }
    Audio.Callback.WasLive = live;

    mix_effect_voices(effects, frames);
    for (int k = 0; k < 2 * frames; k++) music[k] += static_cast<int32_t>(std::lrintf(effects[k]));
    limit_frames(Audio.Callback.OutputLimiter, music, out, frames);
    Audio.Output.FramesOut.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

} // namespace

void audio_output_fill(int16_t* out, int frames) {
    while (frames > 0) {
        const int n = std::min(frames, ChunkFrames);
        fill_chunk(out, n);
        out += 2 * n;
        frames -= n;
    }
}

void audio_output_release_ring() {
    Audio.Output.RingLive.store(0, std::memory_order_seq_cst);
    while (Audio.Output.CallbackInRing.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

void audio_output_play_ring() {
    // Reset before RingLive is set, so the callback starts at frame 0; the bumped generation marks
    // this as a new ring.
    Audio.Output.PlayedBytes.store(0, std::memory_order_relaxed);
    Audio.Output.RingGeneration.fetch_add(1, std::memory_order_relaxed);
    Audio.Output.RingLive.store(1, std::memory_order_seq_cst);
}

int ring_block_at(uint64_t played_bytes) {
    // For example, 1,000,000 bytes is frame 250,000, which is ring frame 73,200, and 73,200 / 884
    // gives block 82.
    return static_cast<int>((played_bytes / 4) % RingFrames / BlockFrames);
}

} // namespace bb

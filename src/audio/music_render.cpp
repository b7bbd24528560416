/*
 * Renders the embedded song offline to a WAV file. It loads the module, checks the start position,
 * drives the same mixer the live output uses, and copies each freshly mixed block out of the ring
 * until the requested length is written. Each failure returns its own RenderResult and fills
 * error.
 */
#include "audio/music_render.h"

#include "assets/song.h"
#include "audio/audio_state.h"
#include "audio/mixer.h"
#include "audio/module_loader.h"
#include "audio/player.h"
#include "audio/wav_file.h"

#include <cmath>

namespace bb {

RenderResult render_music(const char* path, int64_t position, double seconds, std::string& error) {
    Module* module = load_module_from_memory(SongData, SongSize);
    if (!module) {
        error = "the embedded song does not load";
        return RenderNoSong;
    }
    if (position < 0 || position >= module->SongLength) {
        error = "--position must be a song position from 0 to " +
                std::to_string(module->SongLength - 1) + ", got " + std::to_string(position);
        free_module(module);
        return RenderBadPosition;
    }
    WavFile wav;
    if (!wav_open(wav, path, OutputRate, error)) {
        free_module(module);
        return RenderWriteFailed;
    }
    mixer_open();
    player_start(*module, static_cast<int>(position));
    Audio.Mixer.CurrentModule = module;

    // The duration in frames, rounded: 2.5 s is 2.5 * OutputRate frames.
    uint64_t frames_left = static_cast<uint64_t>(std::llround(seconds * OutputRate));
    while (frames_left > 0 && !wav.Error) {
        // Taken before mix_block moves WritePosition on, so it names the block that is about to be
        // mixed.
        const int block = Audio.Mixer.WritePosition;
        mix_block();
        // The last block may be written only in part; each frame is two interleaved values.
        uint32_t n = frames_left < BlockFrames ? static_cast<uint32_t>(frames_left) : BlockFrames;
        wav_write(wav, Audio.MixRing + size_t(block) * BlockFrames * 2, n);
        frames_left -= n;
    }
    free_module(module);
    return wav_close(wav, error) ? RenderOk : RenderWriteFailed;
}

} // namespace bb

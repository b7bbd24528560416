/*
 * Runs the music chain. begin_music loads the embedded song, fills the whole output ring on the
 * calling thread, starts ring playback and then starts a feeder thread that keeps mixing up to the
 * device's play position. stop_chain tears this down in reverse order: feeder first, then the
 * ring, then the module, so nothing mixes from a freed module. Start and restart both stop any
 * running chain before building a new one.
 */
#include "audio/music_control.h"

#include "assets/song.h"
#include "audio/audio_output.h"
#include "audio/audio_state.h"
#include "audio/mixer.h"
#include "audio/module_loader.h"
#include "audio/player.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace bb {

namespace {

// How often the feeder checks the play position. Each wake mixes every block the device has
// consumed since the last one.
constexpr auto FeederPoll = std::chrono::milliseconds(5);

void feeder_thread() {
    if (Audio.FeederThreadStartHook) Audio.FeederThreadStartHook();
    while (!Audio.MusicShared.Stop.load(std::memory_order_acquire)) {
        feeder_catch_up(Audio.Output.PlayedBytes.load(std::memory_order_acquire));
        std::this_thread::sleep_for(FeederPoll);
    }
    // Set only after the loop has ended, so no further mix_block can start from this thread.
    Audio.MusicShared.Done.store(1, std::memory_order_release);
}

// Stop flag, wait for busy to clear, wait for done: then the player, the
// mixer and the ring belong to the main thread again.
void stop_feeder() {
    Audio.MusicShared.Stop.store(1, std::memory_order_release);
    while (Audio.MusicShared.Busy.load(std::memory_order_acquire)) std::this_thread::yield();
    // With no feeder thread (a failed start), there is nothing to wait for or join.
    if (Audio.Music.Feeder.joinable()) {
        while (!Audio.MusicShared.Done.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Audio.Music.Feeder.join();
    }
}

void stop_chain() {
    stop_feeder();
    audio_output_release_ring();
    // The feeder has stopped, so the module can be freed; free_module also makes the mixer forget
    // it.
    if (Audio.Music.Current) free_module(Audio.Music.Current);
    Audio.Music.Current = nullptr;
    Audio.Mixer.CurrentModule = nullptr;
    Audio.Music.Running = false;
}

bool begin_music() {
    Module* module = load_module_from_memory(SongData, SongSize);
    if (!module) return false;
    Audio.Music.Current = module;
    mixer_open();
    player_start(*module, Audio.MusicStartPosition);
    Audio.Mixer.CurrentModule = module;
    // The whole ring before anything is heard.
    do mix_block();
    while (Audio.Mixer.WritePosition != 0);
    Audio.Output.MixedBlocks.fetch_add(RingBlockCount, std::memory_order_release);
    audio_output_play_ring();
    // Cleared before the thread exists. std::thread construction orders these stores before the
    // thread's first load, so relaxed stores suffice.
    Audio.MusicShared.Stop.store(0, std::memory_order_relaxed);
    Audio.MusicShared.Done.store(0, std::memory_order_relaxed);
    try {
        Audio.Music.Feeder = std::thread(feeder_thread);
    } catch (const std::system_error&) {
        // No thread to spare (a process or memory limit): silence, not an abort.
        Audio.MusicShared.Done.store(1, std::memory_order_relaxed);
        Audio.Music.Running = true;
        stop_chain();
        return false;
    }
    Audio.Music.Running = true;
    return true;
}

} // namespace

// Stops when the write position meets the block being played, so mixing never overwrites it. Stop
// is re-checked between blocks, so stop_feeder waits for at most one more block.
int feeder_catch_up(uint64_t played_bytes) {
    const int play_block = ring_block_at(played_bytes);
    int mixed = 0;
    while (Audio.Mixer.WritePosition != play_block && !Audio.MusicShared.Stop.load(std::memory_order_acquire)) {
        Audio.MusicShared.Busy.store(1, std::memory_order_release);
        mix_block();
        Audio.MusicShared.Busy.store(0, std::memory_order_release);
        Audio.Output.MixedBlocks.fetch_add(1, std::memory_order_release);
        mixed++;
    }
    return mixed;
}

bool music_start() {
    if (!Audio.SoundOn || !Audio.Output.DeviceOpen.load()) return false;
    stop_chain();
    return begin_music();
}

void music_restart(int position) {
    Audio.MusicStartPosition = position;
    // With sound off or no music running, only the position is remembered.
    if (!Audio.SoundOn || !Audio.Music.Running) return;
    stop_chain();
    begin_music();
}

void music_stop() {
    stop_chain();
}

bool music_running() {
    return Audio.Music.Running;
}

} // namespace bb

/*
 * Tests the effect-file reader, the volume and pitch conversions, the effect voice mixer and the
 * ring-position arithmetic of the audio output. gsm_wave builds a valid GSM wave in memory, and
 * the reader tests spoil one field of it at a time. The EffectPlay fixture resets the shared
 * SoundEffects state, loads a steady tone into every effect and marks effects ready. Its tests
 * then call mix_effect_voices themselves, where a device callback would. The ring tests feed
 * growing device byte positions to ring_block_at and feeder_catch_up.
 */
#include "audio/audio_state.h"
#include "audio/effect_wave.h"
#include "audio/mixer.h"
#include "audio/music_control.h"
#include "audio/sound_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace bb;

namespace {

// Writes the low 16 bits of v little-endian; higher bits are dropped.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// Low half first, so bytes at..at+3 hold v little-endian.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A well-formed effect file of blocks zero-filled GSM blocks and a LIST chunk.
std::vector<uint8_t> gsm_wave(uint32_t blocks, uint32_t rate = 22050) {
    // Each GSM block is 65 bytes (the block align at 32) and holds 320 samples (the fact count and
    // the value at 38).
    const uint32_t data = blocks * 65;
    // A 60-byte header (RIFF 12, fmt 8 + 20, fact 12, data header 8), then the data, a pad byte if
    // the data is odd, then a 12-byte LIST; for 4 blocks that is 60 + 260 + 0 + 12 = 332 bytes.
    std::vector<uint8_t> b(60 + data + (data & 1) + 12, 0);
    std::memcpy(&b[0], "RIFF", 4);
    // The RIFF size leaves out the 8 bytes of "RIFF" and the size itself.
    put32(b, 4, uint32_t(b.size() - 8));
    std::memcpy(&b[8], "WAVEfmt ", 8);
    put32(b, 16, 20);
    put16(b, 20, 49);
    put16(b, 22, 1);
    put32(b, 24, rate);
    // Bytes per second from 65 bytes per 320 samples, truncated: 22050 Hz gives 4478.
    put32(b, 28, rate * 65 / 320);
    put16(b, 32, 65);
    // Two extra format bytes follow, and they hold the samples per block.
    put16(b, 36, 2);
    put16(b, 38, 320);
    std::memcpy(&b[40], "fact", 4);
    put32(b, 44, 4);
    // Total samples, blocks * 320, which the reader checks against the data size.
    put32(b, 48, blocks * 320);
    std::memcpy(&b[52], "data", 4);
    put32(b, 56, data);
    // The LIST chunk ends the file after any pad byte, so the reader must find data at 52 and not
    // assume it is the last chunk.
    std::memcpy(&b[b.size() - 12], "LIST", 4);
    put32(b, b.size() - 8, 4);
    std::memcpy(&b[b.size() - 4], "INFO", 4);
    return b;
}

// 21 blocks * 320 = 6720 samples; Data points into the caller's buffer at offset 60, so the file
// must outlive w.
TEST(EffectWave, ReadsTheFixedLayout) {
    std::vector<uint8_t> file = gsm_wave(21, 44100);
    EffectWave w;
    std::string error;
    ASSERT_TRUE(read_effect_wave(file.data(), uint32_t(file.size()), w, error)) << error;
    EXPECT_EQ(w.Rate, 44100);
    EXPECT_EQ(w.BlockCount, 21);
    EXPECT_EQ(w.SampleCount, 6720);
    EXPECT_EQ(w.Data, file.data() + 60);
}

// Each case starts from a fresh valid 4-block file (332 bytes), spoils one thing and checks both
// the refusal and a key phrase of the error. "data cut" keeps the header and one block, 125 bytes,
// under the stated RIFF size of 324. "half a block" declares 194 data bytes, not a multiple of 65.
// "fact too big" claims 1281 samples where 4 blocks hold 1280.
TEST(EffectWave, RejectsShortTruncatedAndCorruptFiles) {
    struct Case {
        const char* Name;
        void (*Spoil)(std::vector<uint8_t>&);
        const char* Message;
    };
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "too short"},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(59); }, "too short"},
        {"data cut", [](std::vector<uint8_t>& b) { b.resize(60 + 65); }, "RIFF size"},
        {"not RIFF", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not a RIFF"},
        {"RIFF size past end", [](std::vector<uint8_t>& b) { put32(b, 4, 1u << 31); }, "RIFF size"},
        {"PCM", [](std::vector<uint8_t>& b) { put16(b, 20, 1); }, "not GSM"},
        {"stereo", [](std::vector<uint8_t>& b) { put16(b, 22, 2); }, "not GSM"},
        {"block of 64", [](std::vector<uint8_t>& b) { put16(b, 32, 64); }, "not GSM"},
        {"rate 0", [](std::vector<uint8_t>& b) { put32(b, 24, 0); }, "rate"},
        {"no fact", [](std::vector<uint8_t>& b) { b[40] = 'X'; }, "fact"},
        {"data moved", [](std::vector<uint8_t>& b) { b[52] = 'X'; }, "data chunk"},
        {"data past end", [](std::vector<uint8_t>& b) { put32(b, 56, 0xFFFFFFF0u); }, "past"},
        {"half a block", [](std::vector<uint8_t>& b) { put32(b, 56, 65 * 3 - 1); }, "whole"},
        {"no data", [](std::vector<uint8_t>& b) { put32(b, 56, 0); }, "whole"},
        {"fact too big", [](std::vector<uint8_t>& b) { put32(b, 48, 4 * 320 + 1); }, "fact"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = gsm_wave(4);
        c.Spoil(file);
        EffectWave w;
        std::string error;
        EXPECT_FALSE(read_effect_wave(file.data(), uint32_t(file.size()), w, error)) << c.Name;
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Name << ": " << error;
    }
    // More than 65,536 bytes of PCM.
    std::vector<uint8_t> big = gsm_wave(103);
    EffectWave w;
    std::string error;
    // 103 blocks are 32960 samples, 65920 bytes at two bytes a sample; 102 blocks are 32640
    // samples, 65280 bytes, just under the limit.
    EXPECT_FALSE(read_effect_wave(big.data(), uint32_t(big.size()), w, error));
    big = gsm_wave(102);
    EXPECT_TRUE(read_effect_wave(big.data(), uint32_t(big.size()), w, error)) << error;
}

// The attenuation is 2000 * log10(volume), truncated. 0.5 gives -602.06, so -602. Volumes of 1 or
// more, infinity included, clamp to 0. Zero, negative, NaN and anything below -100 dB clamp to
// -10000; 1e-6 would give -12000.
TEST(EffectLevels, AttenuationInHundredthsOfADecibel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float Volume;
        int Attenuation;
    } cases[] = {{1.0f, 0},      {0.1f, -2000},
                 {0.01f, -4000}, {0.5f, -602},
                 {4.0f, 0},      {1e-6f, -10000},
                 {0.0f, -10000}, {-1.0f, -10000},
                 {nan, -10000},  {std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases) EXPECT_EQ(effect_attenuation(c.Volume), c.Attenuation) << c.Volume;
}

// The rate is the natural rate times the pitch, truncated: 11025 * 0.5 = 5512.5 gives 5512. A
// pitch of zero or less gives the minimum, a huge pitch the maximum, and NaN keeps the natural
// rate.
TEST(EffectLevels, PlaybackRate) {
    EXPECT_EQ(effect_playback_rate(11025, 0.5f), 5512);
    EXPECT_EQ(effect_playback_rate(11025, 1.0f), 11025);
    EXPECT_EQ(effect_playback_rate(44100, 1.19f), 52479);
    EXPECT_EQ(effect_playback_rate(44100, 0.0f), PlaybackRateMin);
    EXPECT_EQ(effect_playback_rate(44100, -3.0f), PlaybackRateMin);
    EXPECT_EQ(effect_playback_rate(44100, 1e9f), PlaybackRateMax);
    EXPECT_EQ(effect_playback_rate(22050, std::numeric_limits<float>::quiet_NaN()), 22050);
}

// Effects loaded and ready as with a device; the test plays the callback.
class EffectPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        sound_effects_reset();
        // Every effect is 1000 samples at 44100 Hz, so at pitch 1 a play sounds for exactly 1000
        // output frames.
        for (int e = 0; e < EffectCount; e++) load(e, 1000, 44100);
        // Set directly, as opening a device would; play_sound_effect refuses to start voices
        // without it.
        SoundEffects.EffectsReady = 1;
    }
    void TearDown() override { sound_effects_reset(); }

    // A steady tone of n samples at amplitude 10000.
    static void load(int effect, int n, int rate) {
        std::vector<int16_t> pcm(size_t(n), 10000);
        ASSERT_TRUE(sound_effect_load(effect, pcm.data(), n, rate));
    }
    // frames of effect voices alone, left channel.
    static std::vector<float> mix(int frames) {
        // Interleaved stereo, so the left channel is every even index.
        std::vector<float> out(2 * size_t(frames), 0.0f);
        mix_effect_voices(out.data(), frames);
        std::vector<float> left(static_cast<size_t>(frames));
        for (int k = 0; k < frames; k++) left[size_t(k)] = out[2 * size_t(k)];
        return left;
    }
    static int sounding_frames(const std::vector<float>& left) {
        int n = 0;
        // Any frame louder than 1.0 in magnitude counts as sounding, which separates the tone from
        // silence.
        for (float x : left) n += std::fabs(x) > 1.0f;
        return n;
    }
};

TEST_F(EffectPlay, TheHundredAndTwentyFirstOverlappingPlayRestartsSlotZero) {
    // The plays take slots 0 to EffectSlotCount - 1 in order; only the first is not a duplicate,
    // hence the count of EffectSlotCount - 1.
    for (int i = 0; i < EffectSlotCount; i++) ASSERT_EQ(play_sound_effect(6, 1.0f, 1.0f, 0), i);
    EXPECT_EQ(play_sound_effect(6, 1.0f, 1.0f, 0), 0);
    EXPECT_EQ(SoundEffects.DuplicateCount, EffectSlotCount - 1);
    mix(10);
    EXPECT_EQ(effect_voices_playing(), EffectSlotCount);
    // Once they have all played out, the first slot is free again and no
    // further duplicate is made.
    mix(2000);
    EXPECT_EQ(effect_voices_playing(), 0);
    EXPECT_EQ(play_sound_effect(6, 1.0f, 1.0f, 0), 0);
    EXPECT_EQ(SoundEffects.DuplicateCount, EffectSlotCount - 1);
}

TEST_F(EffectPlay, ASecondFlinchWithTheSameVoiceIdCutsTheFirst) {
    // Voice id 2 ties the two plays together, so the second replaces the first rather than adding
    // a voice.
    play_sound_effect(5, 1.0f, 0.75f, 2);
    mix(300);
    play_sound_effect(5, 1.0f, 0.75f, 2);
    // What follows is one flinch alone: the rest of the first is not heard
    // on top of it.
    const std::vector<float> after = mix(3000);
    EXPECT_EQ(sounding_frames(after), 1000);
    // A volume of 0.75 gives an attenuation of -249, and 10000 * 10^(-2.49 / 20) is about 7507.
    EXPECT_NEAR(after[100], 7507.0f, 1.0f); // 10000 at -2.49 dB
    EXPECT_EQ(effect_voices_playing(), 0);

    // Without a voice id the two overlap.
    play_sound_effect(5, 1.0f, 0.75f, 0);
    mix(300);
    play_sound_effect(5, 1.0f, 0.75f, 0);
    mix(1);
    EXPECT_EQ(effect_voices_playing(), 2);
}

TEST_F(EffectPlay, PitchAndLevelFollowTheTrigger) {
    load(5, 1102, 11025); // 0.1 s at the flinch's natural rate
    play_sound_effect(5, 0.5f, 1.0f, 0);
    // At 5,512 Hz its 1,102 samples last 1102 * 44100 / 5512 output frames.
    EXPECT_NEAR(sounding_frames(mix(20000)), 1102.0 * 44100 / 5512, 2.0);

    // A volume of 0.1 gives -2000, a factor of 0.1 on the 10000 tone.
    play_sound_effect(6, 1.0f, 0.1f, 0); // -20 dB
    const std::vector<float> quiet = mix(100);
    EXPECT_NEAR(quiet[50], 1000.0f, 1.0f);
    // This lets the quiet play finish, so the next level read is the loud play alone.
    mix(2000);
    play_sound_effect(6, 1.0f, 1.0f, 0);
    EXPECT_NEAR(mix(100)[50], 10000.0f, 1.0f);
}

TEST_F(EffectPlay, SilentTriggersPlayNothing) {
    // Zero or negative volume, effects 7 and -1, and an effect with rate 0 all return -1 without
    // taking a slot.
    EXPECT_EQ(play_sound_effect(2, 1.0f, 0.0f, 0), -1);
    EXPECT_EQ(play_sound_effect(2, 1.0f, -0.5f, 0), -1);
    EXPECT_EQ(play_sound_effect(7, 1.0f, 1.0f, 0), -1);
    EXPECT_EQ(play_sound_effect(-1, 1.0f, 1.0f, 0), -1);
    SoundEffects.Effects[3].Rate = 0; // an effect whose file was rejected
    EXPECT_EQ(play_sound_effect(3, 1.0f, 1.0f, 0), -1);
    SoundEffects.EffectsReady = 0; // sound off or no device
    const int64_t before = SoundEffects.TriggerCount;
    EXPECT_EQ(play_sound_effect(2, 1.0f, 1.0f, 0), -1);
    // The trigger is counted even when nothing can play.
    EXPECT_EQ(SoundEffects.TriggerCount, before + 1); // still recorded
    mix(10);
    EXPECT_EQ(effect_voices_playing(), 0);
}

// ring_block_at takes a byte position at 4 bytes a frame. The table shows blocks of 884 frames and
// a ring of 100 blocks, 88400 frames. 2^40 whole cycles plus 5 blocks still gives 5, so the 64-bit
// position is reduced without overflow.
TEST(RingPosition, TheDevicePositionWrapsAtTheRingsEnd) {
    const struct {
        uint64_t Frames;
        int Block;
    } cases[] = {{0, 0},
                 {883, 0},
                 {884, 1},
                 {88399, 99},
                 {88400, 0},
                 {88400 + 884, 1},
                 {88400 * 3 - 1, 99},
                 {(uint64_t(1) << 40) * 88400 + 5 * 884, 5}};
    for (const auto& c : cases) EXPECT_EQ(ring_block_at(c.Frames * 4), c.Block) << c.Frames;
}

TEST(RingPosition, TheFeederFollowsTheDeviceAcrossTheWrapWithoutAGap) {
    // No module is open, so the mixed blocks are silent and only the positions are checked.
    mixer_open(); // no module: the blocks are silent, the arithmetic is the same
    Audio.MusicShared.Stop.store(0);
    uint64_t played = 0;
    int mixed = 0;
    // A device that plays 512 frames a call, over two and a half ring cycles.
    for (int call = 0; call < 2 * RingFrames / 512 + 100; call++) {
        played += 512 * 4;
        const int before = Audio.Mixer.WritePosition;
        const int n = feeder_catch_up(played);
        // Every block the device has passed is mixed once, in order, and the
        // write position stops at the block it plays.
        EXPECT_EQ(Audio.Mixer.WritePosition, ring_block_at(played));
        // The blocks mixed are the distance moved modulo the ring: going from block 99 to block 0
        // gives (0 - 99 + 100) % 100 = 1.
        EXPECT_EQ(n, (ring_block_at(played) - before + RingBlockCount) % RingBlockCount);
        mixed += n;
    }
    // The total equals the whole blocks the device has played, so across the wraps no block is
    // skipped or mixed twice.
    EXPECT_EQ(mixed, int(played / 4 / BlockFrames));
}

} // namespace

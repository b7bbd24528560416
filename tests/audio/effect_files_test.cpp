/*
 * Checks the seven built-in sound effects. Each must parse with read_effect_wave and decode with
 * decode_effect_wave to the rate, data size and sample count in a table. Each must also be loud
 * enough, and must match the sox command-line tool sample for sample. A cut-short copy must be
 * refused by load_effect_file, so that play_sound_effect returns -1 for it. decode is the shared
 * helper: it reads the effect's header, sizes a PCM vector from SampleCount and decodes into it.
 */
#include "audio/effect_files.h"
#include "audio/effect_wave.h"
#include "audio/sound_effects.h"
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace bb;

namespace {

std::vector<int16_t> decode(int effect) {
    EffectWave w;
    std::string error;
    EXPECT_TRUE(read_effect_wave(effect_file(effect).Bytes, effect_file(effect).Size, w, error))
        << error;
    // The buffer is sized from the header's SampleCount before decoding, and the tests compare
    // this size with the expected sample count.
    std::vector<int16_t> pcm(size_t(w.SampleCount));
    EXPECT_TRUE(decode_effect_wave(w, pcm.data()));
    return pcm;
}

TEST(EffectFiles, TheSevenDecodeToTheirRatesAndLengths) {
    const struct {
        int Rate, DataBytes, Samples;
    } table[] = {{44100, 1690, 8320},  {22050, 1300, 6400}, {44100, 1690, 8320},
                 {44100, 2600, 12800}, {44100, 1365, 6720}, {11025, 1820, 8960},
                 {44100, 1625, 8000}};
    // Effects 0 and 2 share one byte array, which is why their table rows are identical.
    EXPECT_EQ(effect_file(0).Bytes, effect_file(2).Bytes);
    for (int e = 0; e < 7; e++) {
        EffectWave w;
        std::string error;
        ASSERT_TRUE(read_effect_wave(effect_file(e).Bytes, effect_file(e).Size, w, error)) << error;
        EXPECT_EQ(w.Rate, table[e].Rate) << e;
        EXPECT_EQ(w.BlockCount * GsmBlockBytes, table[e].DataBytes) << e;
        const std::vector<int16_t> pcm = decode(e);
        EXPECT_EQ(int(pcm.size()), table[e].Samples) << e;
        int peak = 0;
        for (int16_t x : pcm) peak = std::max(peak, std::abs(int(x)));
        // A peak above 8000 catches a decode that completes but yields near-silence.
        EXPECT_GT(peak, 8000) << "effect " << e << " is nearly silent";
        // After "data" and its pad byte comes the LIST chunk.
        const uint32_t list = 60 + w.BlockCount * GsmBlockBytes + (w.BlockCount & 1);
        // The bound keeps the four-byte read below inside the file.
        ASSERT_LT(list + 4, effect_file(e).Size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(effect_file(e).Bytes) + list, 4),
                  "LIST");
    }
}

// sox decodes GSM 6.10 in WAVE with its own copy of the codec.
TEST(EffectFiles, SoxDecodesThemToTheSameSamples) {
    namespace fs = std::filesystem;
    // A per-process directory under the temp path keeps parallel runs apart; it is removed only
    // when every effect passes, since a failed ASSERT returns early.
    const fs::path dir = fs::temp_directory_path() / ("brawlbox_sox_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (int e = 0; e < 7; e++) {
        const fs::path wav = dir / ("effect" + std::to_string(e) + ".wav");
        const fs::path raw = dir / ("effect" + std::to_string(e) + ".raw");
        std::ofstream(wav, std::ios::binary)
            .write(reinterpret_cast<const char*>(effect_file(e).Bytes), effect_file(e).Size);
        // sox writes signed 16-bit little-endian raw samples, which the loop below rebuilds from
        // byte pairs.
        const std::string command = "sox -q '" + wav.string() +
                                    "' -t raw -e signed-integer -b 16 -L '" + raw.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << command << " failed (scripts/install-deps installs sox)";
        std::ifstream in(raw, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        const std::vector<int16_t> ours = decode(e);
        // Two bytes per sample; a length mismatch stops the test before the loop could index past
        // either buffer.
        ASSERT_EQ(bytes.size(), ours.size() * 2) << e;
        for (size_t k = 0; k < ours.size(); k++) {
            const int16_t theirs = int16_t(uint8_t(bytes[2 * k]) | uint8_t(bytes[2 * k + 1]) << 8);
            ASSERT_EQ(theirs, ours[k]) << "effect " << e << " sample " << k;
        }
    }
    fs::remove_all(dir);
}

TEST(EffectFiles, ATruncatedEffectIsRejectedAndStaysSilent) {
    sound_effects_reset();
    std::string error;
    // Half the size makes the RIFF header claim more bytes than were passed, and the error text
    // names that.
    EXPECT_FALSE(load_effect_file(3, effect_file(3).Bytes, effect_file(3).Size / 2, error));
    EXPECT_NE(error.find("RIFF size"), std::string::npos) << error;
    ASSERT_TRUE(load_effect_file(6, effect_file(6).Bytes, effect_file(6).Size, error)) << error;
    // EffectsReady is set by hand so playback depends only on whether each effect loaded: effect 3
    // failed and gives -1, effect 6 loaded and gets 0.
    SoundEffects.EffectsReady = 1;
    EXPECT_EQ(play_sound_effect(3, 1.0f, 1.0f, 0), -1);
    EXPECT_EQ(play_sound_effect(6, 1.0f, 1.0f, 0), 0);
    sound_effects_reset();
}

} // namespace

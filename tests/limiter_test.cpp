#include "audio/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace bb;

namespace {

// Frames of a sine at amplitude, both channels alike but for the sign.
std::vector<int32_t> sine(int frames, double amplitude) {
    std::vector<int32_t> v(2 * size_t(frames));
    for (int k = 0; k < frames; k++) {
        int32_t x = static_cast<int32_t>(std::lround(amplitude * std::sin(k * 0.05)));
        v[2 * size_t(k)] = x;
        v[2 * size_t(k) + 1] = -x;
    }
    return v;
}

} // namespace

// Below full scale the sum passes bit for bit; an impact stacked on it never
// reaches full scale, keeps its sign, and once the release is over the output
// is the sum again, bit for bit.
TEST(Limiter, UntouchedBelowFullScaleNeverAtItAbove) {
    const int quiet = 3000, loud = 400, after = 20000;
    std::vector<int32_t> in = sine(quiet, 32766.0);
    std::vector<int32_t> burst = sine(loud, 90000.0);
    std::vector<int32_t> tail = sine(after, 20000.0);
    in.insert(in.end(), burst.begin(), burst.end());
    in.insert(in.end(), tail.begin(), tail.end());
    const int frames = quiet + loud + after;
    std::vector<int16_t> out(in.size());
    Limiter limiter;
    // In odd pieces, as the sound device asks for them.
    for (int at = 0; at < frames;) {
        int n = std::min(frames - at, 1 + at % 777);
        limit_frames(limiter, in.data() + 2 * at, out.data() + 2 * at, n);
        at += n;
    }
    for (int k = 0; k < 2 * quiet; k++) ASSERT_EQ(out[size_t(k)], in[size_t(k)]) << k;
    int rest = -1; // the first frame from which the output is the input again
    for (size_t k = 0; k < out.size(); k++) {
        ASSERT_LE(std::abs(out[k]), LimiterCeiling) << k;
        ASSERT_TRUE(out[k] == 0 || (out[k] > 0) == (in[k] > 0)) << k;
        if (out[k] != in[k]) {
            rest = -1;
        } else if (rest < 0) {
            rest = static_cast<int>(k / 2);
        }
    }
    EXPECT_EQ(limiter.Gain, 1.0f);
    EXPECT_GT(rest, quiet + loud);
    EXPECT_LT(rest, quiet + loud + 44100 / 2); // back within half a second
}

// Full scale and far beyond come out below it; a frame's two channels share
// one gain, so the louder one sets it.
TEST(Limiter, FullScaleAndBeyondComeOutBelowIt) {
    const int32_t in[] = {32767, -32768, INT32_MAX / 4, INT32_MIN / 4, 32766, -32766, 0, 1};
    int16_t out[8];
    Limiter limiter;
    limit_frames(limiter, in, out, 4);
    EXPECT_EQ(out[0], 32765);
    EXPECT_EQ(out[1], -32766);
    EXPECT_EQ(out[2], 32766);
    EXPECT_EQ(out[3], -32766);
    for (int16_t x : out) EXPECT_LE(std::abs(x), LimiterCeiling);
}

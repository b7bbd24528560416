#pragma once

// The output's last stage. Music and effects summed may pass full scale when
// impacts stack on a loud bar; a hard clip there crackles. Below full scale
// the samples pass untouched; above it the gain drops at once, so that no
// sample reaches full scale, and comes back over about 50 ms.

#include <cstdint>

namespace bb {

struct Limiter {
    float Gain = 1.0f; // 1 while nothing is being limited
};

// The largest magnitude a limited sample has: one below full scale.
constexpr int32_t LimiterCeiling = 32766;

// Frames of interleaved stereo sums (in) to 16-bit samples (out).
void limit_frames(Limiter& limiter, const int32_t* in, int16_t* out, int frames);

} // namespace bb

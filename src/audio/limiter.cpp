#include "audio/limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bb {

namespace {

// The gap to unity gain shrinks by this much a frame: e-folds in 2,000
// frames, about 45 ms at 44.1 kHz. Below RestGap it is unity again.
constexpr float ReleaseFactor = 0.9995f;
constexpr float RestGap = 1e-4f;

} // namespace

void limit_frames(Limiter& limiter, const int32_t* in, int16_t* out, int frames) {
    float gain = limiter.Gain;
    for (int k = 0; k < frames; k++) {
        const int32_t left = in[2 * k], right = in[2 * k + 1];
        const int32_t peak = std::max(std::abs(left), std::abs(right));
        if (static_cast<float>(peak) * gain > static_cast<float>(LimiterCeiling))
            gain = static_cast<float>(LimiterCeiling) / static_cast<float>(peak);
        if (gain == 1.0f) {
            out[2 * k] = static_cast<int16_t>(left);
            out[2 * k + 1] = static_cast<int16_t>(right);
        } else {
            auto scale = [gain](int32_t x) {
                const long y = std::lrintf(static_cast<float>(x) * gain);
                return static_cast<int16_t>(std::clamp<long>(y, -LimiterCeiling, LimiterCeiling));
            };
            out[2 * k] = scale(left);
            out[2 * k + 1] = scale(right);
            const float gap = (1.0f - gain) * ReleaseFactor;
            gain = gap < RestGap ? 1.0f : 1.0f - gap;
        }
    }
    limiter.Gain = gain;
}

} // namespace bb

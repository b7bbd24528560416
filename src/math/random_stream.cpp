/*
 * Seeds a 97-entry lag table plus a separate subtractive sequence, then draws values by combining
 * the two. random_seed must run before random_next, and initial_random_stream does that with the
 * fallback seed pair.
 */
#include "math/random_stream.h"

namespace bb {

RandomStreamState initial_random_stream() {
    RandomStreamState s;
    random_seed(s, -1, -1);
    return s;
}


void random_seed(RandomStreamState& s, int ij, int kl) {
    if (ij < 0 || ij > 31328 || kl < 0 || kl > 30081) {
        ij = 1231;
        kl = 7354;
    }
    // Splits the pair into four small seeds. For the fallback (1231, 7354): i = 6 + 2 = 8, j = 169
    // + 2 = 171, k = 43 + 1 = 44, l = 87.
    int i = (ij / 177) % 177 + 2;
    int j = ij % 177 + 2;
    int k = (kl / 169) % 178 + 1;
    int l = kl % 169;
    s.lag[0] = 0.0f;
    // Each lag entry is 24 bits, most significant first, so every value is a multiple of 2^-24 in
    // [0, 1).
    for (int n = 1; n <= 97; n++) {
        float sum = 0.0f, t = 0.5f;
        for (int bit = 0; bit < 24; bit++) {
            int m = ((i * j) % 179) * k % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            if ((l * m) % 64 >= 32) sum += t;
            t *= 0.5f;
        }
        s.lag[n] = sum;
    }
    s.seq = 362436.0f / 16777216.0f;
    s.seq_step = 7654321.0f / 16777216.0f;
    s.seq_mod = 16777213.0f / 16777216.0f;
    s.lag_i = 97;
    s.lag_j = 33;
}

float random_next(RandomStreamState& s) {
    // The lag difference, wrapped back into [0, 1) by adding 1 when negative. The same wrap keeps
    // seq and the result in range below.
    float r = s.lag[s.lag_i] - s.lag[s.lag_j];
    if (r < 0.0f) r += 1.0f;
    s.lag[s.lag_i] = r;
    if (--s.lag_i == 0) s.lag_i = 97;
    if (--s.lag_j == 0) s.lag_j = 97;
    s.seq -= s.seq_step;
    if (s.seq < 0.0f) s.seq += s.seq_mod;
    r -= s.seq;
    if (r < 0.0f) r += 1.0f;
    return r;
}

} // namespace bb

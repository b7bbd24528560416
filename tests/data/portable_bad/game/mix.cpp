#include <xmmintrin.h>
float mix(float a) {
    // std::exp(a) would differ by machine: a comment may name it.
    return _mm_cvtss_f32(_mm_set_ss(a)) + float_exp(a) + std::sqrt(a);
}

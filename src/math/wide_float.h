// Four floats side by side (F4) and two doubles (D2): the one place that
// speaks a processor's vector instructions. Back ends: SSE2 (x86-64), NEON
// (AArch64) and plain C++ (BRAWLBOX_SCALAR_SIMD, or any other processor),
// chosen when compiling.
//
// Every operation gives the same bits in every back end, lane by lane what
// the float operation of the same name does in C++: so kernels written once
// here match their one-at-a-time forms and each other on every machine.
// Where the instructions differ, the SSE meaning is the rule:
//   min(a, b) is a < b ? a : b, max(a, b) is a > b ? a : b (on a tie or a
//   NaN the second operand, whatever the signs of the zeros);
//   negate flips the sign bit (never 0 - x, which loses -0);
//   a compare gives all ones or all zeros in a lane; and/or/xor work on bits;
//   sums of lanes go in one stated order.
// No operation fuses a multiply with an add.
#pragma once

#include <cstdint>
#include <cstring>

#if !defined(BRAWLBOX_SCALAR_SIMD)
#if defined(__SSE2__)
#define BRAWLBOX_WIDE_SSE2 1
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
#define BRAWLBOX_WIDE_NEON 1
#include <arm_neon.h>
#endif
#endif

namespace bb::wide {

#if defined(BRAWLBOX_WIDE_SSE2)
constexpr const char* BackEnd = "sse2";
#elif defined(BRAWLBOX_WIDE_NEON)
constexpr const char* BackEnd = "neon";
#else
constexpr const char* BackEnd = "scalar";
#endif

namespace detail {
inline uint32_t bits_of(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float float_of(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
inline uint64_t bits_of(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}
inline double double_of(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
} // namespace detail

// ---------------------------------------------------------------- F4

#if defined(BRAWLBOX_WIDE_SSE2)

struct F4 {
    __m128 v;
    F4() = default; // F4{} is zero
    F4(__m128 n) : v(n) {}
    F4(float x, float y, float z, float w) : v(_mm_setr_ps(x, y, z, w)) {}
    float operator[](int l) const {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return f[l];
    }
};

inline F4 splat(float s) { return _mm_set1_ps(s); }
inline F4 load(const float* p) { return _mm_load_ps(p); }
inline F4 loadu(const float* p) { return _mm_loadu_ps(p); }
inline void store(float* p, F4 a) { _mm_store_ps(p, a.v); }
inline void storeu(float* p, F4 a) { _mm_storeu_ps(p, a.v); }
// Four 32-bit patterns as they stand (masks, or integers kept beside floats).
inline F4 from_bits(int32_t x, int32_t y, int32_t z, int32_t w) {
    return _mm_castsi128_ps(_mm_setr_epi32(x, y, z, w));
}
inline F4 load_bits(const int32_t* p) {
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

inline F4 operator+(F4 a, F4 b) { return _mm_add_ps(a.v, b.v); }
inline F4 operator-(F4 a, F4 b) { return _mm_sub_ps(a.v, b.v); }
inline F4 operator*(F4 a, F4 b) { return _mm_mul_ps(a.v, b.v); }
inline F4 operator/(F4 a, F4 b) { return _mm_div_ps(a.v, b.v); }
inline F4 sqrt(F4 a) { return _mm_sqrt_ps(a.v); }
inline F4 min(F4 a, F4 b) { return _mm_min_ps(a.v, b.v); }
inline F4 max(F4 a, F4 b) { return _mm_max_ps(a.v, b.v); }

inline F4 cmp_eq(F4 a, F4 b) { return _mm_cmpeq_ps(a.v, b.v); }
inline F4 cmp_neq(F4 a, F4 b) { return _mm_cmpneq_ps(a.v, b.v); }
inline F4 cmp_lt(F4 a, F4 b) { return _mm_cmplt_ps(a.v, b.v); }
inline F4 cmp_le(F4 a, F4 b) { return _mm_cmple_ps(a.v, b.v); }
inline F4 cmp_gt(F4 a, F4 b) { return _mm_cmpgt_ps(a.v, b.v); }
inline F4 cmp_ge(F4 a, F4 b) { return _mm_cmpge_ps(a.v, b.v); }
// !(a < b): true where a NaN stands.
inline F4 cmp_nlt(F4 a, F4 b) { return _mm_cmpnlt_ps(a.v, b.v); }
inline F4 cmp_unordered(F4 a, F4 b) { return _mm_cmpunord_ps(a.v, b.v); }
// All ones where the 32 bits are all zero (an integer test: -0 is not zero).
inline F4 bits_zero(F4 a) {
    return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a.v), _mm_setzero_si128()));
}

inline F4 operator&(F4 a, F4 b) { return _mm_and_ps(a.v, b.v); }
inline F4 operator|(F4 a, F4 b) { return _mm_or_ps(a.v, b.v); }
inline F4 operator^(F4 a, F4 b) { return _mm_xor_ps(a.v, b.v); }
// ~mask & a.
inline F4 and_not(F4 mask, F4 a) { return _mm_andnot_ps(mask.v, a.v); }
// Bit l: the sign bit of lane l.
inline int sign_mask(F4 a) { return _mm_movemask_ps(a.v); }

// (a[I0], a[I1], a[I2], a[I3]).
template <int I0, int I1, int I2, int I3> inline F4 shuffle(F4 a) {
    return _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(I3, I2, I1, I0));
}
inline void transpose(F4& r0, F4& r1, F4& r2, F4& r3) {
    _MM_TRANSPOSE4_PS(r0.v, r1.v, r2.v, r3.v);
}
inline float first(F4 a) { return _mm_cvtss_f32(a.v); }
// (a.x + a.y) + a.z.
inline float sum3(F4 a) {
    __m128 s = _mm_add_ss(a.v, _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_cvtss_f32(_mm_add_ss(s, _mm_movehl_ps(a.v, a.v)));
}

#elif defined(BRAWLBOX_WIDE_NEON)

struct F4 {
    float32x4_t v;
    F4() = default; // F4{} is zero
    F4(float32x4_t n) : v(n) {}
    F4(float x, float y, float z, float w) : v(float32x4_t{x, y, z, w}) {}
    float operator[](int l) const { return v[l]; }
};

namespace detail {
inline F4 from_u(uint32x4_t m) { return vreinterpretq_f32_u32(m); }
inline uint32x4_t u(F4 a) { return vreinterpretq_u32_f32(a.v); }
} // namespace detail

inline F4 splat(float s) { return vdupq_n_f32(s); }
inline F4 load(const float* p) { return vld1q_f32(p); }
inline F4 loadu(const float* p) { return vld1q_f32(p); }
inline void store(float* p, F4 a) { vst1q_f32(p, a.v); }
inline void storeu(float* p, F4 a) { vst1q_f32(p, a.v); }
inline F4 from_bits(int32_t x, int32_t y, int32_t z, int32_t w) {
    return vreinterpretq_f32_s32(int32x4_t{x, y, z, w});
}
inline F4 load_bits(const int32_t* p) { return vreinterpretq_f32_s32(vld1q_s32(p)); }

inline F4 operator+(F4 a, F4 b) { return vaddq_f32(a.v, b.v); }
inline F4 operator-(F4 a, F4 b) { return vsubq_f32(a.v, b.v); }
inline F4 operator*(F4 a, F4 b) { return vmulq_f32(a.v, b.v); }
inline F4 operator/(F4 a, F4 b) { return vdivq_f32(a.v, b.v); }
inline F4 sqrt(F4 a) { return vsqrtq_f32(a.v); }
// NEON's own fmin/fmax return NaN and order the zeros: the SSE rule instead.
inline F4 min(F4 a, F4 b) { return vbslq_f32(vcltq_f32(a.v, b.v), a.v, b.v); }
inline F4 max(F4 a, F4 b) { return vbslq_f32(vcgtq_f32(a.v, b.v), a.v, b.v); }

inline F4 cmp_eq(F4 a, F4 b) { return detail::from_u(vceqq_f32(a.v, b.v)); }
inline F4 cmp_neq(F4 a, F4 b) { return detail::from_u(vmvnq_u32(vceqq_f32(a.v, b.v))); }
inline F4 cmp_lt(F4 a, F4 b) { return detail::from_u(vcltq_f32(a.v, b.v)); }
inline F4 cmp_le(F4 a, F4 b) { return detail::from_u(vcleq_f32(a.v, b.v)); }
inline F4 cmp_gt(F4 a, F4 b) { return detail::from_u(vcgtq_f32(a.v, b.v)); }
inline F4 cmp_ge(F4 a, F4 b) { return detail::from_u(vcgeq_f32(a.v, b.v)); }
inline F4 cmp_nlt(F4 a, F4 b) { return detail::from_u(vmvnq_u32(vcltq_f32(a.v, b.v))); }
inline F4 cmp_unordered(F4 a, F4 b) {
    return detail::from_u(vmvnq_u32(vandq_u32(vceqq_f32(a.v, a.v), vceqq_f32(b.v, b.v))));
}
inline F4 bits_zero(F4 a) { return detail::from_u(vceqq_u32(detail::u(a), vdupq_n_u32(0))); }

inline F4 operator&(F4 a, F4 b) { return detail::from_u(vandq_u32(detail::u(a), detail::u(b))); }
inline F4 operator|(F4 a, F4 b) { return detail::from_u(vorrq_u32(detail::u(a), detail::u(b))); }
inline F4 operator^(F4 a, F4 b) { return detail::from_u(veorq_u32(detail::u(a), detail::u(b))); }
inline F4 and_not(F4 mask, F4 a) {
    return detail::from_u(vbicq_u32(detail::u(a), detail::u(mask)));
}
inline int sign_mask(F4 a) {
    const int32x4_t place = {0, 1, 2, 3};
    return static_cast<int>(vaddvq_u32(vshlq_u32(vshrq_n_u32(detail::u(a), 31), place)));
}

template <int I0, int I1, int I2, int I3> inline F4 shuffle(F4 a) {
    return __builtin_shufflevector(a.v, a.v, I0, I1, I2, I3);
}
inline void transpose(F4& r0, F4& r1, F4& r2, F4& r3) {
    float32x4_t t0 = vzip1q_f32(r0.v, r2.v), t1 = vzip1q_f32(r1.v, r3.v);
    float32x4_t t2 = vzip2q_f32(r0.v, r2.v), t3 = vzip2q_f32(r1.v, r3.v);
    r0.v = vzip1q_f32(t0, t1);
    r1.v = vzip2q_f32(t0, t1);
    r2.v = vzip1q_f32(t2, t3);
    r3.v = vzip2q_f32(t2, t3);
}
inline float first(F4 a) { return vgetq_lane_f32(a.v, 0); }
inline float sum3(F4 a) {
    return (vgetq_lane_f32(a.v, 0) + vgetq_lane_f32(a.v, 1)) + vgetq_lane_f32(a.v, 2);
}

#else // scalar

struct F4 {
    float v[4];
    F4() = default; // F4{} is zero
    F4(float x, float y, float z, float w) : v{x, y, z, w} {}
    float operator[](int l) const { return v[l]; }
};

namespace detail {
template <class Op> inline F4 each(F4 a, F4 b, Op op) {
    F4 r;
    for (int l = 0; l < 4; l++) r.v[l] = op(a.v[l], b.v[l]);
    return r;
}
template <class Op> inline F4 each_bits(F4 a, F4 b, Op op) {
    F4 r;
    for (int l = 0; l < 4; l++) r.v[l] = float_of(op(bits_of(a.v[l]), bits_of(b.v[l])));
    return r;
}
inline float mask(bool b) { return float_of(b ? 0xFFFFFFFFu : 0u); }
} // namespace detail

inline F4 splat(float s) { return F4(s, s, s, s); }
inline F4 load(const float* p) { return F4(p[0], p[1], p[2], p[3]); }
inline F4 loadu(const float* p) { return F4(p[0], p[1], p[2], p[3]); }
inline void store(float* p, F4 a) { std::memcpy(p, a.v, sizeof a.v); }
inline void storeu(float* p, F4 a) { std::memcpy(p, a.v, sizeof a.v); }
inline F4 from_bits(int32_t x, int32_t y, int32_t z, int32_t w) {
    const int32_t b[4] = {x, y, z, w};
    F4 r;
    std::memcpy(r.v, b, sizeof b);
    return r;
}
inline F4 load_bits(const int32_t* p) {
    F4 r;
    std::memcpy(r.v, p, sizeof r.v);
    return r;
}

inline F4 operator+(F4 a, F4 b) { return detail::each(a, b, [](float x, float y) { return x + y; }); }
inline F4 operator-(F4 a, F4 b) { return detail::each(a, b, [](float x, float y) { return x - y; }); }
inline F4 operator*(F4 a, F4 b) { return detail::each(a, b, [](float x, float y) { return x * y; }); }
inline F4 operator/(F4 a, F4 b) { return detail::each(a, b, [](float x, float y) { return x / y; }); }
inline F4 sqrt(F4 a) {
    // The square root is correctly rounded by IEEE 754 on every processor.
    F4 r;
    for (int l = 0; l < 4; l++) r.v[l] = __builtin_sqrtf(a.v[l]);
    return r;
}
inline F4 min(F4 a, F4 b) { return detail::each(a, b, [](float x, float y) { return x < y ? x : y; }); }
inline F4 max(F4 a, F4 b) { return detail::each(a, b, [](float x, float y) { return x > y ? x : y; }); }

inline F4 cmp_eq(F4 a, F4 b) {
    return detail::each(a, b, [](float x, float y) { return detail::mask(x == y); });
}
inline F4 cmp_neq(F4 a, F4 b) {
    return detail::each(a, b, [](float x, float y) { return detail::mask(!(x == y)); });
}
inline F4 cmp_lt(F4 a, F4 b) {
    return detail::each(a, b, [](float x, float y) { return detail::mask(x < y); });
}
inline F4 cmp_le(F4 a, F4 b) {
    return detail::each(a, b, [](float x, float y) { return detail::mask(x <= y); });
}
inline F4 cmp_gt(F4 a, F4 b) {
    return detail::each(a, b, [](float x, float y) { return detail::mask(x > y); });
}
inline F4 cmp_ge(F4 a, F4 b) {
    return detail::each(a, b, [](float x, float y) { return detail::mask(x >= y); });
}
inline F4 cmp_nlt(F4 a, F4 b) {
    return detail::each(a, b, [](float x, float y) { return detail::mask(!(x < y)); });
}
inline F4 cmp_unordered(F4 a, F4 b) {
    return detail::each(a, b, [](float x, float y) { return detail::mask(x != x || y != y); });
}
inline F4 bits_zero(F4 a) {
    F4 r;
    for (int l = 0; l < 4; l++) r.v[l] = detail::mask(detail::bits_of(a.v[l]) == 0);
    return r;
}

inline F4 operator&(F4 a, F4 b) {
    return detail::each_bits(a, b, [](uint32_t x, uint32_t y) { return x & y; });
}
inline F4 operator|(F4 a, F4 b) {
    return detail::each_bits(a, b, [](uint32_t x, uint32_t y) { return x | y; });
}
inline F4 operator^(F4 a, F4 b) {
    return detail::each_bits(a, b, [](uint32_t x, uint32_t y) { return x ^ y; });
}
inline F4 and_not(F4 mask, F4 a) {
    return detail::each_bits(mask, a, [](uint32_t m, uint32_t x) { return ~m & x; });
}
inline int sign_mask(F4 a) {
    int m = 0;
    for (int l = 0; l < 4; l++) m |= static_cast<int>(detail::bits_of(a.v[l]) >> 31) << l;
    return m;
}

template <int I0, int I1, int I2, int I3> inline F4 shuffle(F4 a) {
    return F4(a.v[I0], a.v[I1], a.v[I2], a.v[I3]);
}
inline void transpose(F4& r0, F4& r1, F4& r2, F4& r3) {
    F4 t0(r0.v[0], r1.v[0], r2.v[0], r3.v[0]), t1(r0.v[1], r1.v[1], r2.v[1], r3.v[1]),
        t2(r0.v[2], r1.v[2], r2.v[2], r3.v[2]), t3(r0.v[3], r1.v[3], r2.v[3], r3.v[3]);
    r0 = t0, r1 = t1, r2 = t2, r3 = t3;
}
inline float first(F4 a) { return a.v[0]; }
inline float sum3(F4 a) { return (a.v[0] + a.v[1]) + a.v[2]; }

#endif

// Written once over the operations above.
inline F4 zero() { return F4{}; }
inline F4 operator+(F4 a, float s) { return a + splat(s); }
inline F4 operator-(F4 a, float s) { return a - splat(s); }
inline F4 operator*(F4 a, float s) { return a * splat(s); }
inline F4 operator*(float s, F4 a) { return splat(s) * a; }
inline F4 operator/(F4 a, float s) { return a / splat(s); }
inline F4& operator+=(F4& a, F4 b) { return a = a + b; }
inline F4& operator-=(F4& a, F4 b) { return a = a - b; }
inline F4& operator*=(F4& a, F4 b) { return a = a * b; }
// Lane l of mask all ones: yes, else no.
inline F4 select(F4 mask, F4 yes, F4 no) { return (mask & yes) | and_not(mask, no); }
inline F4 negate(F4 a) { return a ^ splat(-0.0f); }
inline F4 abs(F4 a) { return and_not(splat(-0.0f), a); }
template <int L> inline F4 broadcast(F4 a) { return shuffle<L, L, L, L>(a); }
// (a.y, a.z, a.x, a.w) and (a.z, a.x, a.y, a.w), the turns a cross product takes.
inline F4 yzx(F4 a) { return shuffle<1, 2, 0, 3>(a); }
inline F4 zxy(F4 a) { return shuffle<2, 0, 1, 3>(a); }
// (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x, 0 or what the
// fourth lanes make), as vec3_cross.
inline F4 cross(F4 a, F4 b) { return yzx(a) * zxy(b) - zxy(a) * yzx(b); }
// cross(a, b) for a given as yzx(a) and zxy(a), made once for many b.
inline F4 cross_turned(F4 a_yzx, F4 a_zxy, F4 b) { return a_yzx * zxy(b) - a_zxy * yzx(b); }
// (a.x b.x + a.y b.y) + a.z b.z, as vec3_dot.
inline float dot3(F4 a, F4 b) { return sum3(a * b); }
// The least lane, by min's rule in the order (0 2)(1 3) then the pairs.
inline F4 min_of_lanes(F4 a) {
    a = min(a, shuffle<2, 3, 0, 1>(a));
    return min(a, shuffle<1, 0, 3, 2>(a));
}

// ---------------------------------------------------------------- scalars

// sqrt of one float, the instruction itself: a library call would be made
// for negative inputs only to set errno.
inline float sqrt1(float a) {
#if defined(BRAWLBOX_WIDE_SSE2)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(a)));
#elif defined(BRAWLBOX_WIDE_NEON)
    return vget_lane_f32(vsqrt_f32(vdup_n_f32(a)), 0);
#else
    return __builtin_sqrtf(a);
#endif
}

// a where a >= 0 (-0 included), else +0 (NaN included), without a branch.
inline float keep_nonnegative(float a) {
#if defined(BRAWLBOX_WIDE_SSE2)
    __m128 n = _mm_set_ss(a);
    return _mm_cvtss_f32(_mm_and_ps(_mm_cmpge_ss(n, _mm_setzero_ps()), n));
#else
    return detail::float_of(detail::bits_of(a) & (a >= 0.0f ? 0xFFFFFFFFu : 0u));
#endif
}

// Nearest integer, ties to even; INT32_MIN for NaN or out of range (as x86
// gives it).
inline int32_t round_to_int(float x) {
#if defined(BRAWLBOX_WIDE_SSE2)
    return _mm_cvtss_si32(_mm_set_ss(x));
#else
    if (!(x >= -2147483648.0f && x < 2147483648.0f)) return INT32_MIN;
    // Adding and taking away 2^23 rounds to an integer, ties to even, below
    // 2^23; larger floats are integers already.
    float m = x < 0.0f ? -x : x;
    if (m < 0x1p23f) {
        float r = (m + 0x1p23f) - 0x1p23f;
        return static_cast<int32_t>(x < 0.0f ? -r : r);
    }
    return static_cast<int32_t>(x);
#endif
}

// Bit l set where four[l] == value.
inline int equal_lanes16(const int16_t* four, int16_t value) {
#if defined(BRAWLBOX_WIDE_SSE2)
    __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(four));
    __m128i hit = _mm_cmpeq_epi16(c, _mm_set1_epi16(value));
    return _mm_movemask_epi8(_mm_packs_epi16(hit, hit)) & 15;
#elif defined(BRAWLBOX_WIDE_NEON)
    uint16x4_t hit = vceq_s16(vld1_s16(four), vdup_n_s16(value));
    const int16x4_t place = {0, 1, 2, 3};
    return static_cast<int>(vaddv_u16(vshl_u16(vshr_n_u16(hit, 15), place)));
#else
    int m = 0;
    for (int l = 0; l < 4; l++) m |= (four[l] == value) << l;
    return m;
#endif
}

// ---------------------------------------------------------------- D2

#if defined(BRAWLBOX_WIDE_SSE2)

struct D2 {
    __m128d v;
    D2() = default;
    D2(__m128d n) : v(n) {}
    D2(double lo, double hi) : v(_mm_setr_pd(lo, hi)) {}
};
inline D2 splat2(double s) { return _mm_set1_pd(s); }
inline D2 load2(const double* p) { return _mm_load_pd(p); }
inline void store2(double* p, D2 a) { _mm_store_pd(p, a.v); }
inline D2 operator+(D2 a, D2 b) { return _mm_add_pd(a.v, b.v); }
inline D2 operator-(D2 a, D2 b) { return _mm_sub_pd(a.v, b.v); }
inline D2 operator*(D2 a, D2 b) { return _mm_mul_pd(a.v, b.v); }
inline D2 operator&(D2 a, D2 b) { return _mm_and_pd(a.v, b.v); }
inline D2 operator|(D2 a, D2 b) { return _mm_or_pd(a.v, b.v); }
inline D2 operator^(D2 a, D2 b) { return _mm_xor_pd(a.v, b.v); }
inline D2 and_not(D2 mask, D2 a) { return _mm_andnot_pd(mask.v, a.v); }
inline D2 from_bits2(uint64_t lo, uint64_t hi) {
    return _mm_castsi128_pd(_mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)));
}
// Lanes 0 and 1 (2 and 3) of a, widened.
inline D2 low_to_double(F4 a) { return _mm_cvtps_pd(a.v); }
inline D2 high_to_double(F4 a) { return _mm_cvtps_pd(_mm_movehl_ps(a.v, a.v)); }
// (lo[0], lo[1], hi[0], hi[1]), each rounded to float.
inline F4 to_float(D2 lo, D2 hi) { return _mm_movelh_ps(_mm_cvtpd_ps(lo.v), _mm_cvtpd_ps(hi.v)); }
inline uint64_t bits_lane(D2 a, int l) {
    alignas(16) double d[2];
    _mm_store_pd(d, a.v);
    return detail::bits_of(d[l]);
}

#elif defined(BRAWLBOX_WIDE_NEON)

struct D2 {
    float64x2_t v;
    D2() = default;
    D2(float64x2_t n) : v(n) {}
    D2(double lo, double hi) : v(float64x2_t{lo, hi}) {}
};
namespace detail {
inline D2 from_u(uint64x2_t m) { return vreinterpretq_f64_u64(m); }
inline uint64x2_t u(D2 a) { return vreinterpretq_u64_f64(a.v); }
} // namespace detail
inline D2 splat2(double s) { return vdupq_n_f64(s); }
inline D2 load2(const double* p) { return vld1q_f64(p); }
inline void store2(double* p, D2 a) { vst1q_f64(p, a.v); }
inline D2 operator+(D2 a, D2 b) { return vaddq_f64(a.v, b.v); }
inline D2 operator-(D2 a, D2 b) { return vsubq_f64(a.v, b.v); }
inline D2 operator*(D2 a, D2 b) { return vmulq_f64(a.v, b.v); }
inline D2 operator&(D2 a, D2 b) { return detail::from_u(vandq_u64(detail::u(a), detail::u(b))); }
inline D2 operator|(D2 a, D2 b) { return detail::from_u(vorrq_u64(detail::u(a), detail::u(b))); }
inline D2 operator^(D2 a, D2 b) { return detail::from_u(veorq_u64(detail::u(a), detail::u(b))); }
inline D2 and_not(D2 mask, D2 a) { return detail::from_u(vbicq_u64(detail::u(a), detail::u(mask))); }
inline D2 from_bits2(uint64_t lo, uint64_t hi) { return vreinterpretq_f64_u64(uint64x2_t{lo, hi}); }
inline D2 low_to_double(F4 a) { return vcvt_f64_f32(vget_low_f32(a.v)); }
inline D2 high_to_double(F4 a) { return vcvt_high_f64_f32(a.v); }
inline F4 to_float(D2 lo, D2 hi) { return vcvt_high_f32_f64(vcvt_f32_f64(lo.v), hi.v); }
inline uint64_t bits_lane(D2 a, int l) { return detail::bits_of(a.v[l]); }

#else // scalar

struct D2 {
    double v[2];
    D2() = default;
    D2(double lo, double hi) : v{lo, hi} {}
};
namespace detail {
template <class Op> inline D2 each2(D2 a, D2 b, Op op) {
    return D2(op(a.v[0], b.v[0]), op(a.v[1], b.v[1]));
}
template <class Op> inline D2 each2_bits(D2 a, D2 b, Op op) {
    return D2(double_of(op(bits_of(a.v[0]), bits_of(b.v[0]))),
              double_of(op(bits_of(a.v[1]), bits_of(b.v[1]))));
}
} // namespace detail
inline D2 splat2(double s) { return D2(s, s); }
inline D2 load2(const double* p) { return D2(p[0], p[1]); }
inline void store2(double* p, D2 a) { p[0] = a.v[0], p[1] = a.v[1]; }
inline D2 operator+(D2 a, D2 b) { return detail::each2(a, b, [](double x, double y) { return x + y; }); }
inline D2 operator-(D2 a, D2 b) { return detail::each2(a, b, [](double x, double y) { return x - y; }); }
inline D2 operator*(D2 a, D2 b) { return detail::each2(a, b, [](double x, double y) { return x * y; }); }
inline D2 operator&(D2 a, D2 b) {
    return detail::each2_bits(a, b, [](uint64_t x, uint64_t y) { return x & y; });
}
inline D2 operator|(D2 a, D2 b) {
    return detail::each2_bits(a, b, [](uint64_t x, uint64_t y) { return x | y; });
}
inline D2 operator^(D2 a, D2 b) {
    return detail::each2_bits(a, b, [](uint64_t x, uint64_t y) { return x ^ y; });
}
inline D2 and_not(D2 mask, D2 a) {
    return detail::each2_bits(mask, a, [](uint64_t m, uint64_t x) { return ~m & x; });
}
inline D2 from_bits2(uint64_t lo, uint64_t hi) {
    return D2(detail::double_of(lo), detail::double_of(hi));
}
inline D2 low_to_double(F4 a) { return D2(a.v[0], a.v[1]); }
inline D2 high_to_double(F4 a) { return D2(a.v[2], a.v[3]); }
inline F4 to_float(D2 lo, D2 hi) {
    return F4(static_cast<float>(lo.v[0]), static_cast<float>(lo.v[1]),
              static_cast<float>(hi.v[0]), static_cast<float>(hi.v[1]));
}
inline uint64_t bits_lane(D2 a, int l) { return detail::bits_of(a.v[l]); }

#endif

inline D2 select(D2 mask, D2 yes, D2 no) { return (mask & yes) | and_not(mask, no); }

} // namespace bb::wide

#include "math/wide_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace bb;
using namespace bb::wide;

// Every back end (SSE2, NEON, scalar) must give the bits the one-float rules
// give; these cases are where processors' own instructions disagree.
namespace {

uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

const float Nan = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();
const float Tiny = std::numeric_limits<float>::denorm_min();

void expect_lanes(F4 v, const float* want, const char* what) {
    for (int l = 0; l < 4; l++)
        EXPECT_EQ(bits(v[l]), bits(want[l])) << what << " lane " << l;
}

} // namespace

TEST(WideFloat, LanesFollowTheOneFloatRulesOnZerosNaNsAndTies) {
    // Pairs across the lanes of four calls.
    const float a[][4] = {{0.0f, -0.0f, 1.0f, Nan},
                          {2.0f, Nan, -Inf, -0.0f},
                          {Tiny, -Tiny, 3.5f, -7.25f},
                          {Inf, 1e-38f, -1e30f, 0.0f}};
    const float b[][4] = {{-0.0f, 0.0f, 1.0f, 1.0f},
                          {Nan, 2.0f, -Inf, -0.0f},
                          {-Tiny, Tiny, -3.5f, -7.25f},
                          {-Inf, 1e-38f, 1e30f, Nan}};
    for (int r = 0; r < 4; r++) {
        F4 x = loadu(a[r]), y = loadu(b[r]);
        float mn[4], mx[4], neg[4], sum[4], prod[4], quo[4], lt[4], nlt[4], unord[4], sel[4];
        for (int l = 0; l < 4; l++) {
            float p = a[r][l], q = b[r][l];
            mn[l] = p < q ? p : q;
            mx[l] = p > q ? p : q;
            neg[l] = std::bit_cast<float>(bits(p) ^ 0x80000000u);
            sum[l] = p + q;
            prod[l] = p * q;
            quo[l] = p / q;
            lt[l] = std::bit_cast<float>(p < q ? 0xFFFFFFFFu : 0u);
            nlt[l] = std::bit_cast<float>(!(p < q) ? 0xFFFFFFFFu : 0u);
            unord[l] = std::bit_cast<float>(p != p || q != q ? 0xFFFFFFFFu : 0u);
            sel[l] = p < q ? p : q;
        }
        expect_lanes(min(x, y), mn, "min");
        expect_lanes(max(x, y), mx, "max");
        expect_lanes(negate(x), neg, "negate");
        // NaN payloads may differ between processors: only ordered lanes here.
        for (int l = 0; l < 4; l++) {
            if (sum[l] == sum[l]) {
                EXPECT_EQ(bits((x + y)[l]), bits(sum[l])) << "sum " << l;
            }
            if (prod[l] == prod[l]) {
                EXPECT_EQ(bits((x * y)[l]), bits(prod[l])) << "product " << l;
            }
            if (quo[l] == quo[l]) {
                EXPECT_EQ(bits((x / y)[l]), bits(quo[l])) << "quotient " << l;
            }
        }
        expect_lanes(cmp_lt(x, y), lt, "cmp_lt");
        expect_lanes(cmp_nlt(x, y), nlt, "cmp_nlt");
        expect_lanes(cmp_unordered(x, y), unord, "cmp_unordered");
        expect_lanes(select(cmp_lt(x, y), x, y), sel, "select");
        int mask = 0;
        for (int l = 0; l < 4; l++) mask |= static_cast<int>(bits(a[r][l]) >> 31) << l;
        EXPECT_EQ(sign_mask(x), mask);
    }
}

TEST(WideFloat, ShufflesTransposeAndSumsKeepTheirOrder) {
    F4 a(1.0f, 2.0f, 3.0f, 4.0f), b(5.0f, 6.0f, 7.0f, 8.0f), c(9.0f, 10.0f, 11.0f, 12.0f),
        d(13.0f, 14.0f, 15.0f, 16.0f);
    const float turned[4] = {2.0f, 3.0f, 4.0f, 1.0f}, yzx_a[4] = {2.0f, 3.0f, 1.0f, 4.0f};
    expect_lanes(shuffle<1, 2, 3, 0>(a), turned, "shuffle");
    expect_lanes(yzx(a), yzx_a, "yzx");
    transpose(a, b, c, d);
    const float column[4] = {2.0f, 6.0f, 10.0f, 14.0f};
    expect_lanes(b, column, "transpose");
    // (x + y) + z, not x + (y + z): 1 + 2^-24 + 2^-24 stays 1 in that order.
    F4 v(1.0f, 0x1p-24f, 0x1p-24f, 100.0f);
    EXPECT_EQ(sum3(v), 1.0f);
    EXPECT_EQ(dot3(v, splat(1.0f)), 1.0f);
    // The least lane; a -0 and a +0 tie goes to min's second operand.
    EXPECT_EQ(bits(min_of_lanes(F4(3.0f, -0.0f, 0.0f, 5.0f))[0]), bits(-0.0f));
    EXPECT_EQ(bits(min_of_lanes(F4(3.0f, -0.0f, 0.0f, 5.0f))[1]), bits(0.0f));
    EXPECT_EQ(min_of_lanes(F4(3.0f, -2.0f, 7.0f, -9.0f))[3], -9.0f);
}

TEST(WideFloat, ScalarHelpersMatchTheirRules) {
    struct Case {
        float in;
        int32_t rounded;
    } cases[] = {{0.5f, 0},       {1.5f, 2},         {2.5f, 2},           {-2.5f, -2},
                 {-0.5f, 0},      {8388607.5f, 8388608}, {-8388609.0f, -8388609},
                 {3e9f, INT32_MIN}, {-3e9f, INT32_MIN}, {Nan, INT32_MIN}, {2147483520.0f, 2147483520}};
    for (const Case& c : cases) EXPECT_EQ(round_to_int(c.in), c.rounded) << c.in;
    EXPECT_EQ(bits(keep_nonnegative(-0.0f)), bits(-0.0f));
    EXPECT_EQ(bits(keep_nonnegative(-1.0f)), bits(0.0f));
    EXPECT_EQ(bits(keep_nonnegative(Nan)), bits(0.0f));
    EXPECT_EQ(keep_nonnegative(2.0f), 2.0f);
    EXPECT_EQ(bits(sqrt1(-0.0f)), bits(-0.0f));
    EXPECT_EQ(sqrt1(2.0f), std::sqrt(2.0f));
    const int16_t counts[4] = {3, 0, 3, 7};
    EXPECT_EQ(equal_lanes16(counts, 3), 5);
    EXPECT_EQ(equal_lanes16(counts, 0), 2);
    EXPECT_EQ(sign_mask(bits_zero(from_bits(0, 1, static_cast<int32_t>(0x80000000u), 0))), 9);
    // Doubles: widened lanes, and rounding back to float two by two.
    F4 f(1.0f, -0.0f, 0x1p-149f, 3.0f);
    F4 back = to_float(low_to_double(f) * splat2(2.0), high_to_double(f) + splat2(0x1p-60));
    const float want[4] = {2.0f, -0.0f, 0x1p-60f, 3.0f};
    expect_lanes(back, want, "doubles");
}

// The vector back end a processor should get, unless the scalar one is asked
// for: a build that silently fell back to scalar would still pass everything
// else, only slower.
TEST(WideFloat, BackEndIsTheProcessorsOwn) {
#if defined(BRAWLBOX_SCALAR_SIMD)
    EXPECT_STREQ(BackEnd, "scalar");
#elif defined(__x86_64__)
    EXPECT_STREQ(BackEnd, "sse2");
#elif defined(__aarch64__)
    EXPECT_STREQ(BackEnd, "neon");
#endif
}

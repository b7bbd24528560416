/*
 * Tests the vector and matrix helpers, the float maths routines, and the seeded random stream.
 * Matrices are nine floats in row-major order, as mat3_row shows. The float routines are compared
 * bit for bit with memcmp, so signed zeros and NaNs count as results. A handful of fixed inputs
 * stand in for exhaustive checks run elsewhere, and each random test pins a seed to a known
 * stream.
 */
#include "math/float_math.h"
#include "math/random_stream.h"
#include "math/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace bb;

namespace {

// Checks each component within tol; a tol of 0 demands exact equality.
void expect_vec(Vec3 v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Compares all nine elements in storage order and reports the index of the first one that differs.
void expect_mat(const Mat3& a, const Mat3& b, float tol = 1e-6f) {
    for (int i = 0; i < 9; i++) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// Rotation about y by t, written row by row to match Mat3's layout.
Mat3 ry(float t) {
    float co = std::cos(t), si = std::sin(t);
    return Mat3{{co, 0, si, 0, 1, 0, -si, 0, co}};
}

} // namespace

// vec3_normalize works in place and returns the reciprocal of the old length: for {3, 4, 0} the
// length is 5, so it returns 0.2 and leaves (0.6, 0.8, 0). A zero vector returns 0 and stays zero
// instead of dividing by zero.
TEST(VectorMath, NormalizeAndCross) {
    Vec3 z = {0, 0, 0};
    EXPECT_EQ(vec3_normalize(z), 0.0f);
    expect_vec(z, 0, 0, 0, 0);
    Vec3 v = {3, 4, 0};
    EXPECT_FLOAT_EQ(vec3_normalize(v), 0.2f);
    expect_vec(v, 0.6f, 0.8f, 0);
    Vec3 w = {3, 4, 0};
    // vec3_normalized returns a scaled copy, so w must keep its original values exactly.
    expect_vec(vec3_normalized(w), 0.6f, 0.8f, 0);
    expect_vec(w, 3, 4, 0, 0);
    expect_vec(vec3_cross({1, 0, 0}, {0, 1, 0}), 0, 0, 1, 0);
}

TEST(VectorMath, ElementaryRotationsAndTheirSense) {
    const float t = 0.7f;
    Mat3 m;
    mat3_identity(m);
    // Post-rotation multiplies on the right, so the identity becomes Ry(t). Pre-rotation
    // multiplies on the left by the transpose, so it becomes Ry(-t).
    mat3_post_rotate_y(m, t);
    expect_mat(m, ry(t));
    mat3_identity(m);
    mat3_pre_rotate_y(m, t);
    expect_mat(m, ry(-t));

    // Post- and pre-rotation about x agree with the matrices they stand for.
    Mat3 a = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    Mat3 b = a;
    // Right-multiplying by Rx mixes columns 2 and 3 and leaves column 1 alone. In the first row, 2
    // becomes 2co+3si and 3 becomes 3co-2si.
    mat3_post_rotate_x(a, t);
    float co = std::cos(t), si = std::sin(t);
    expect_mat(a,
               Mat3{{1, 2 * co + 3 * si, 3 * co - 2 * si, 4, 5 * co + 6 * si, 6 * co - 5 * si, 7,
                     8 * co + 9 * si, 9 * co - 8 * si}},
               1e-5f);
    // Left-multiplying by Rx transposed mixes rows 2 and 3 instead. Row 1 stays as it was.
    mat3_pre_rotate_x(b, t);
    expect_mat(b,
               Mat3{{1, 2, 3, 4 * co + 7 * si, 5 * co + 8 * si, 6 * co + 9 * si, 7 * co - 4 * si,
                     8 * co - 5 * si, 9 * co - 6 * si}},
               1e-5f);
    Mat3 c;
    mat3_identity(c);
    // Post-rotation about z on the identity gives the usual z matrix, with -si in the first row.
    mat3_post_rotate_z(c, t);
    expect_mat(c, Mat3{{co, -si, 0, si, co, 0, 0, 0, 1}});

    Vec3 v = {1, 0, 0};
    // With cos 0 and sin 1 the turn is a quarter about +y, taking +x to +z.
    vec3_rotate_axis(v, {0, 1, 0}, 0, 1);
    expect_vec(v, 0, 0, 1);
    // A turn about +y equals Ry(t)^T, the pre-rotations' sense.
    Vec3 p = {0.3f, -1.2f, 2.0f};
    Vec3 q = p;
    // The turn uses the cosine and sine given, not an angle.
    vec3_rotate_axis(q, {0, 1, 0}, std::cos(t), std::sin(t));
    expect_vec(q, mat3_transpose_mul_vec(p, ry(t)).x, mat3_transpose_mul_vec(p, ry(t)).y,
               mat3_transpose_mul_vec(p, ry(t)).z);
    // By a rotation vector: the same turn; a zero vector leaves v alone.
    Vec3 r = p;
    // A rotation vector's direction is the axis and its length the angle, so {0, t, 0} must give
    // the same turn as q.
    vec3_rotate_by_vector(r, {0, t, 0});
    expect_vec(r, q.x, q.y, q.z);
    Vec3 s = p;
    // A zero vector has no axis, and the point must come back exactly unchanged, with zero
    // tolerance.
    vec3_rotate_by_vector(s, {0, 0, 0});
    expect_vec(s, p.x, p.y, p.z, 0);
}

TEST(VectorMath, MatrixTimesVector) {
    Mat3 sym = {{2, 1, 0, 1, 3, 4, 0, 4, 5}};
    Vec3 v = {1, -2, 3};
    // For a symmetric matrix, M·v and v·M agree exactly.
    Vec3 a = mat3_mul_vec(sym, v), b = mat3_transpose_mul_vec(v, sym);
    expect_vec(a, b.x, b.y, b.z, 0);

    Mat3 rot;
    mat3_identity(rot);
    mat3_post_rotate_y(rot, 0.4f);
    mat3_post_rotate_x(rot, -1.1f);
    // For a rotation, the transpose undoes it. The round trip only drifts by rounding, hence 1e-5.
    Vec3 back = mat3_transpose_mul_vec(mat3_mul_vec(rot, v), rot);
    expect_vec(back, v.x, v.y, v.z, 1e-5f);
    expect_vec(mat3_row(sym, 1), 1, 3, 4, 0);
    // Transposing swaps the rows and columns of the row-major nine, with zero tolerance.
    expect_mat(mat3_transpose(Mat3{{1, 2, 3, 4, 5, 6, 7, 8, 9}}), Mat3{{1, 4, 7, 2, 5, 8, 3, 6, 9}},
               0);
}

TEST(VectorMath, InPlaceOperationsAgreeWithSeparateResults) {
    Vec3 a = {1, 2, 3}, b = {-4, 0.5f, 2};
    Vec3 sum = vec3_add(a, b), diff = vec3_sub(a, b);
    Vec3 x = a;
    // Each in-place form must match the value-returning form exactly, including when the argument
    // aliases the target.
    vec3_add_to(x, b);
    expect_vec(x, sum.x, sum.y, sum.z, 0);
    x = a;
    vec3_sub_from(x, b);
    expect_vec(x, diff.x, diff.y, diff.z, 0);
    x = a;
    vec3_add_to(x, x);
    expect_vec(x, 2, 4, 6, 0);
    x = a;
    // The cross product's result is assigned back into one of its own inputs. It must still equal
    // the product computed separately.
    x = vec3_cross(x, b);
    Vec3 c = vec3_cross(a, b);
    expect_vec(x, c.x, c.y, c.z, 0);
    expect_vec(vec3_negate(a), -1, -2, -3, 0);
    expect_vec(vec3_scale(a, 0.5f), 0.5f, 1, 1.5f, 0);
    // 1 + 4 + 9 = 14, exact in float.
    EXPECT_EQ(vec3_length_squared(a), 14.0f);
}

// The float root stands in for the double one the simulation was written
// with: the same bits for every input (checked once over all 2^32; here
// every 1021st pattern, which crosses every exponent, both signs and NaNs).
TEST(VectorMath, FloatSqrtGivesTheDoubleRootsBits) {
    // The counter is 64-bit so the bound 0xFFFFFFFF can be reached and the loop still ends. Each
    // pattern is reinterpreted as a float through memcpy.
    for (uint64_t i = 0; i <= 0xFFFFFFFFull; i += 251) {
        uint32_t bits = static_cast<uint32_t>(i);
        float a;
        std::memcpy(&a, &bits, sizeof a);
        // The reference is the double square root rounded once to float.
        float want = static_cast<float>(std::sqrt(static_cast<double>(a)));
        float got = float_sqrt(a);
        // memcmp, unlike float ==, tells -0 from 0 and matches NaNs bit for bit.
        ASSERT_EQ(0, std::memcmp(&want, &got, sizeof got)) << std::hex << bits;
    }
    // Covers both zeros, both infinities, NaN, a negative number, the smallest subnormal and a
    // value near the float maximum.
    const float special[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, -1.0f, 1e-45f, 3.4e38f};
    for (float a : special) {
        float want = static_cast<float>(std::sqrt(static_cast<double>(a)));
        float got = float_sqrt(a);
        EXPECT_EQ(0, std::memcmp(&want, &got, sizeof got)) << a;
    }
}

// The maths routines give float(the correctly rounded double result), the
// same on every machine (every float checked against MPFR by
// tools/check_float_math; a sample of that runs with the tests). Here, on
// every build and processor: the special values, arguments far beyond the
// fast reduction, results near the ends of the float range, and arguments
// whose results lie so near a rounding boundary that only the double-double
// path decides them. Expected values from MPFR.
TEST(FloatMath, GiveTheCorrectlyRoundedDoubleRoundedToFloat) {
    // The name is only used in the failure message. The hex-float literals make each input and
    // expected value exact.
    struct Case {
        float (*f)(float);
        const char* name;
        float in, want;
    };
    const Case cases[] = {
        {float_sin, "sin", 0x1p+20f, 0x1.526cccp-2f},
        {float_sin, "sin", 0x1.93e594p+99f, -0x1.95136p-1f},
        {float_sin, "sin", 0x1.921fb6p+1f, -0x1.777a5cp-24f},
        {float_sin, "sin", 0x1.fffffep+127f, -0x1.0b3366p-1f},
        {float_sin, "sin", -0x1.5p+27f, -0x1.38145ap-5f},
        {float_sin, "sin", 0x1.16c2p-133f, 0x1.16c2p-133f},
        {float_cos, "cos", 0x1.93e594p+99f, -0x1.392444p-1f},
        {float_cos, "cos", 0x1.921fb6p+0f, -0x1.777a5cp-25f},
        {float_cos, "cos", -0x1.fffffep+127f, 0x1.b4bf2cp-1f},
        {float_cos, "cos", 0x1.5p+27f, 0x1.ffa0dap-1f},
        {float_tan, "tan", 0x1.921fb6p+0f, -0x1.5d1494p+24f},
        {float_tan, "tan", 0x1.93e594p+99f, 0x1.4b2876p+0f},
        {float_tan, "tan", -0x1.fffffep+127f, 0x1.393d94p-1f},
        {float_tan, "tan", 0x1.9p+6f, -0x1.2ca74ep-1f},
        {float_exp, "exp", -0x1.9f999ap+6f, 0x1p-149f},
        {float_exp, "exp", 0x1.62p+6f, 0x1.99b988p+127f},
        {float_exp, "exp", 89.0f, INFINITY},
        {float_exp, "exp", -1000.0f, 0.0f},
        {float_exp, "exp", 0x1.ep+2f, 0x1.c402b6p+10f},
        {float_pow_minus_quarter, "pow", 0x1.93e594p+99f, 0x1.0fa338p-25f},
        {float_pow_minus_quarter, "pow", 0x1.16c2p-133f, 0x1.2a060cp+33f},
        {float_pow_minus_quarter, "pow", 0x1p+20f, 0x1p-5f},
        {float_pow_minus_quarter, "pow", 0x1.fffffep+127f, 0x1p-32f},
        // Results within 2^-49 of a float rounding boundary (found by
        // check_float_math --all --list-hard): the double-double path's.
        {float_sin, "sin", 0x1.250bfep-11f, 0x1.250bfep-11f},
        {float_sin, "sin", 0x1.9eab2ep-4f, 0x1.9df5f2p-4f},
        {float_sin, "sin", 0x1.41f49cp+0f, 0x1.e71962p-1f},
        {float_sin, "sin", 0x1.3e42p+1f, 0x1.37f8dep-1f},
        {float_sin, "sin", -0x1.e64002p-2f, -0x1.d42e64p-2f},
        {float_sin, "sin", 0x1.e7061ep-2f, 0x1.d4de8ap-2f},
    };
    // Bitwise equality, so a result of the wrong sign or a differing NaN fails.
    for (const Case& c : cases) {
        float got = c.f(c.in);
        EXPECT_EQ(0, std::memcmp(&got, &c.want, sizeof got))
            << c.name << "(" << std::hexfloat << c.in << ") = " << got << ", not " << c.want;
    }
    // The pairs are y then x, in atan2 argument order.
    struct Pair {
        float y, x, want;
    };
    // These cover the four quadrants, signed zeros and infinities. For example (0, -0) gives π,
    // while (-0, 0) gives -0.
    const Pair pairs[] = {
        {0x1p+0f, 0x1p+0f, 0x1.921fb6p-1f},         {-0x1p+0f, -0x1p+0f, -0x1.2d97c8p+1f},
        {0x1.4484cp-100f, -0x1p+0f, 0x1.921fb6p+1f}, {0x1.8p+1f, 0x1p+2f, 0x1.4978fap-1f},
        {-0x1p-149f, 0x1p+0f, -0x1p-149f},           {0x1.fffffep+127f, 0x1p-149f, 0x1.921fb6p+0f},
        {0.0f, -0.0f, 0x1.921fb6p+1f},               {-0.0f, 0.0f, -0.0f},
        {-0.0f, -1.0f, -0x1.921fb6p+1f},             {1.0f, -0.0f, 0x1.921fb6p+0f},
        {-INFINITY, 5.0f, -0x1.921fb6p+0f},          {INFINITY, -INFINITY, 0x1.2d97c8p+1f},
        {-INFINITY, INFINITY, -0x1.921fb6p-1f},      {3.0f, -INFINITY, 0x1.921fb6p+1f},
        {-3.0f, INFINITY, -0.0f},
    };
    for (const Pair& p : pairs) {
        float got = float_atan2(p.y, p.x);
        EXPECT_EQ(0, std::memcmp(&got, &p.want, sizeof got))
            << "atan2(" << std::hexfloat << p.y << ", " << p.x << ") = " << got;
    }
    // Zeros keep their signs; infinities and negative roots make NaNs; NaNs pass.
    for (float (*f)(float) : {float_sin, float_tan}) {
        // An odd function must turn -0 into -0, so the sign bit is tested rather than the value.
        EXPECT_EQ(std::signbit(f(-0.0f)), true);
        EXPECT_EQ(f(0.0f), 0.0f);
    }
    EXPECT_EQ(float_cos(-0.0f), 1.0f);
    EXPECT_EQ(float_exp(-0.0f), 1.0f);
    // -0 raised to -1/4 is +∞. -∞ raised to -1/4 gives +0, as pow does, rather than the NaN a
    // negative root would give.
    EXPECT_EQ(float_pow_minus_quarter(-0.0f), INFINITY);
    EXPECT_EQ(float_pow_minus_quarter(INFINITY), 0.0f);
    EXPECT_EQ(float_pow_minus_quarter(-INFINITY), 0.0f); // as pow, not a negative root
    EXPECT_FALSE(std::signbit(float_pow_minus_quarter(-INFINITY)));
    // Sine, cosine and tangent of an infinity or NaN must be NaN.
    for (float (*f)(float) : {float_sin, float_cos, float_tan})
        for (float a : {INFINITY, -INFINITY, NAN}) EXPECT_TRUE(std::isnan(f(a))) << a;
    EXPECT_TRUE(std::isnan(float_pow_minus_quarter(-1.0f)));
    EXPECT_TRUE(std::isnan(float_exp(NAN)));
    // A NaN in either argument of atan2 must pass through as NaN.
    EXPECT_TRUE(std::isnan(float_atan2(NAN, 1.0f)));
    EXPECT_TRUE(std::isnan(float_atan2(1.0f, NAN)));
}

// Four at a time, and a sine with its cosine, each as one at a time
// (checked once for every float); here every 1021st pattern, the specials,
// and lanes that mix them.
TEST(VectorMath, FourSinesAndCosinesAtOnceAreTheSameBits) {
    // float_sin4, float_cos4 and float_sincos are each compared bit for bit with the one-at-a-time
    // results for the same lane.
    auto check = [](const float* a) {
        float sines[4], cosines[4];
        float_sin4(a, sines);
        float_cos4(a, cosines);
        for (int l = 0; l < 4; l++) {
            float s = float_sin(a[l]), c = float_cos(a[l]);
            ASSERT_EQ(0, std::memcmp(&s, &sines[l], sizeof s)) << a[l];
            ASSERT_EQ(0, std::memcmp(&c, &cosines[l], sizeof c)) << a[l];
            float both_s, both_c;
            float_sincos(a[l], both_s, both_c);
            ASSERT_EQ(0, std::memcmp(&s, &both_s, sizeof s)) << a[l];
            ASSERT_EQ(0, std::memcmp(&c, &both_c, sizeof c)) << a[l];
        }
    };
    // Each step fills four lanes with patterns 1021 apart, then moves past all four. The 64-bit
    // counter lets the loop reach 2^32.
    for (uint64_t bits = 0; bits < (1ull << 32); bits += 4 * 1021) {
        float a[4];
        for (int l = 0; l < 4; l++) {
            uint32_t b = static_cast<uint32_t>(bits + 1021 * l);
            std::memcpy(&a[l], &b, sizeof b);
        }
        check(a);
    }
    // Each row mixes special and ordinary values across lanes. This checks that one lane's case
    // does not disturb the others.
    const float special[][4] = {{0.0f, -0.0f, INFINITY, -INFINITY},
                                {NAN, 0x1p20f, -0x1p20f, 1e30f},
                                {1.5707964f, 3.1415927f, 1e-40f, -7.5f},
                                {0.3f, NAN, -0.0f, 0x1.fffffep19f}};
    for (const float* a : special) check(a);
}

TEST(RandomStream, PublishedRanmarSequence) {
    RandomStreamState s;
    // After 20000 outputs from this seed, the next six are checked.
    random_seed(s, 1802, 9373);
    for (int i = 0; i < 20000; i++) random_next(s);
    const double expected[] = {6533892, 14220222, 7275067, 6172232, 8354498, 10633180};
    // Multiplying by 2^24 must give these integers exactly, so each output is a multiple of 2^-24.
    for (double e : expected) EXPECT_EQ(static_cast<double>(random_next(s)) * 16777216.0, e);
}

TEST(RandomStream, BoutSeedDrawsAndFallbacks) {
    RandomStreamState s;
    random_seed(s, 1434, 6431);
    // The first three draws from this seed are checked to within 5e-7.
    EXPECT_NEAR(random_next(s), 0.876276, 5e-7);
    EXPECT_NEAR(random_next(s), 0.239704, 5e-7);
    EXPECT_NEAR(random_next(s), 0.303409, 5e-7);

    RandomStreamState fallback;
    random_seed(fallback, 1231, 7354);
    // Each of these out-of-range seed pairs must give the same stream as the seed (1231, 7354).
    const int bad[][2] = {{-1, 0}, {0, 30082}, {31329, 5}};
    for (const auto& b : bad) {
        RandomStreamState t, f = fallback;
        random_seed(t, b[0], b[1]);
        // 200 draws are compared exactly, not just the first.
        for (int i = 0; i < 200; i++) ASSERT_EQ(random_next(t), random_next(f));
    }
}

TEST(RandomStream, StartsAsFallbackAndStaysInRange) {
    RandomStreamState fallback;
    random_seed(fallback, 1231, 7354);
    // A stream that was never seeded must give the same values as the fallback seed.
    RandomStreamState start = initial_random_stream();
    for (int i = 0; i < 100; i++) ASSERT_EQ(random_next(start), random_next(fallback));

    RandomStreamState a, b;
    random_seed(a, 1434, 6431);
    random_seed(b, 1434, 6431);
    // Two streams from one seed stay identical. Every draw lies in [0, 1).
    for (int i = 0; i < 100000; i++) {
        float x = random_next(a);
        ASSERT_EQ(x, random_next(b));
        ASSERT_GE(x, 0.0f);
        ASSERT_LT(x, 1.0f);
    }
}

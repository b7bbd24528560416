#include "math/vector_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace bb {

// float_sin and float_cos give the float nearest to the library's double
// result, which is the float the simulation has always stored. For |a| <
// 2^20 they reduce a by pi/2 in three parts (exact to far below a double's
// ulp for a float argument) and evaluate the classic degree-13 and -14
// kernels (error below 2^-58 on |r| <= pi/4). The library's result is within
// an ulp of the true value and ours far inside 2^-40 of it, so when both
// ends of y +- |y| 2^-40 round to one float, so does the library's result;
// otherwise, and for larger, infinite or NaN arguments, the library is asked.
// Checked against the library for every float argument below 2^20.
namespace {

constexpr double InvPio2 = 6.36619772367581382433e-01;
constexpr double Pio2_1 = 1.57079632673412561417e+00;  // the first 33 bits of pi/2
constexpr double Pio2_2 = 6.07710050630396597660e-11;  // the next 33 bits
constexpr double Pio2_2t = 2.02226624879595063154e-21; // pi/2 less the two above
constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;

double kernel_sin(double r) {
    double z = r * r;
    return r + r * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
}

double kernel_cos(double r) {
    double z = r * r;
    return 1.0 - 0.5 * z + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
}

// r = a - k pi/2 for the integer k nearest a 2/pi; returns k mod 4.
int reduce_quadrant(double a, double& r) {
    // Adding 1.5 * 2^52 rounds to an integer (|a| < 2^20), its low bits k's.
    double shifted = a * InvPio2 + 0x1.8p52;
    double k = shifted - 0x1.8p52;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    r = (a - k * Pio2_1) - k * Pio2_2;
    r -= k * Pio2_2t;
    return static_cast<int>(bits & 3);
}

bool round_is_sure(double y, float& out) {
    double e = std::fabs(y) * 0x1p-40 + 0x1p-200;
    float f = static_cast<float>(y);
    if (static_cast<float>(y - e) != f || static_cast<float>(y + e) != f) return false;
    out = f;
    return true;
}

} // namespace

float float_sin(float a) {
    if (a == 0.0f) return a; // keeps the sign of zero
    if (std::fabs(a) < 0x1p20f) {
        double r;
        int q = reduce_quadrant(a, r);
        double y = (q & 1) ? kernel_cos(r) : kernel_sin(r);
        if (q & 2) y = -y;
        float f;
        if (round_is_sure(y, f)) return f;
    }
    return static_cast<float>(std::sin(static_cast<double>(a)));
}

float float_cos(float a) {
    if (std::fabs(a) < 0x1p20f) {
        double r;
        int q = reduce_quadrant(a, r);
        double y = (q & 1) ? kernel_sin(r) : kernel_cos(r);
        if ((q + 1) & 2) y = -y;
        float f;
        if (round_is_sure(y, f)) return f;
    }
    return static_cast<float>(std::cos(static_cast<double>(a)));
}

// Both kernels at once, sine in the low lane and cosine in the high one,
// each lane the arithmetic of kernel_sin or kernel_cos.
static wide::D2 kernels_sin_cos(double r) {
    using namespace wide;
    D2 z = splat2(r * r);
    D2 p(S6, C6);
    const double s[5] = {S1, S2, S3, S4, S5}, c[5] = {C1, C2, C3, C4, C5};
    for (int i = 4; i >= 0; i--) p = D2(s[i], c[i]) + z * p;
    double zz = r * r;
    D2 head(r, 1.0 - 0.5 * zz), factor(r * zz, zz * zz);
    return head + factor * p;
}

void float_sincos(float a, float& sine, float& cosine) {
    // A zero keeps its sign in float_sin; large arguments go to the library.
    if (a != 0.0f && std::fabs(a) < 0x1p20f) {
        double r;
        int q = reduce_quadrant(a, r);
        alignas(16) double k[2];
        wide::store2(k, kernels_sin_cos(r));
        double ks = k[0], kc = k[1];
        double ys = (q & 1) ? kc : ks, yc = (q & 1) ? ks : kc;
        if (q & 2) ys = -ys;
        if ((q + 1) & 2) yc = -yc;
        if (!round_is_sure(ys, sine)) sine = float_sin(a);
        if (!round_is_sure(yc, cosine)) cosine = float_cos(a);
        return;
    }
    sine = float_sin(a);
    cosine = float_cos(a);
}

// Four at a time: the same double arithmetic in two lanes of two, each lane
// what the one-argument function does; a lane the reduction or the rounding
// check does not cover goes to the one-argument function.
namespace {

using wide::D2;
using wide::F4;

// r, and the shifted quotient (k mod 4 in its low two bits), for two arguments.
inline D2 reduce_two(D2 a, D2& shifted) {
    using wide::splat2;
    shifted = a * splat2(InvPio2) + splat2(0x1.8p52);
    D2 k = shifted - splat2(0x1.8p52);
    D2 r = (a - k * splat2(Pio2_1)) - k * splat2(Pio2_2);
    return r - k * splat2(Pio2_2t);
}

// The kernels' coefficients for two lanes, each lane's those of kernel_cos
// where its quadrant is odd and of kernel_sin where even, indexed by the
// lanes' parities (bit l for lane l): one polynomial serves both lanes.
struct KernelTable {
    alignas(16) double C[4][6][2];
};

constexpr KernelTable make_kernel_table() {
    const double s[6] = {S1, S2, S3, S4, S5, S6}, c[6] = {C1, C2, C3, C4, C5, C6};
    KernelTable t = {};
    for (int m = 0; m < 4; m++)
        for (int i = 0; i < 6; i++) {
            t.C[m][i][0] = (m & 1) ? c[i] : s[i];
            t.C[m][i][1] = (m & 2) ? c[i] : s[i];
        }
    return t;
}

constexpr KernelTable Kernels = make_kernel_table();

// sine (cosine: shift 1) of two arguments, unrounded; the sign flips on quadrant bit 1.
// An odd lane does kernel_cos's arithmetic, an even one kernel_sin's:
// head + factor * p, p the Horner sum of its coefficients in z.
inline D2 sine_two(D2 a, int shift) {
    using namespace wide;
    D2 shifted;
    D2 r = reduce_two(a, shifted);
    uint64_t q0 = bits_lane(shifted, 0) + shift, q1 = bits_lane(shifted, 1) + shift;
    int parity = static_cast<int>((q0 & 1) | (q1 & 1) << 1);
    D2 odd = from_bits2(0 - (q0 & 1), 0 - (q1 & 1));
    const double(*c)[2] = Kernels.C[parity];
    D2 z = r * r;
    D2 p = load2(c[5]);
    for (int i = 4; i >= 0; i--) p = load2(c[i]) + z * p;
    D2 head = select(odd, splat2(1.0) - splat2(0.5) * z, r);
    D2 factor = select(odd, z * z, r * z);
    D2 y = head + factor * p;
    return y ^ from_bits2((q0 >> 1) << 63, (q1 >> 1) << 63);
}

template <int Shift> void sines_four(const float* a, float* out, float (*one)(float)) {
    using namespace wide;
    F4 in = loadu(a);
    D2 ylo = sine_two(low_to_double(in), Shift), yhi = sine_two(high_to_double(in), Shift);
    // Rounding check of round_is_sure, lane by lane.
    D2 tiny = splat2(0x1p-200), scale = splat2(0x1p-40);
    D2 abs_mask = from_bits2(0x7FFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull);
    D2 elo = (ylo & abs_mask) * scale + tiny;
    D2 ehi = (yhi & abs_mask) * scale + tiny;
    F4 f = to_float(ylo, yhi);
    F4 below = to_float(ylo - elo, yhi - ehi);
    F4 above = to_float(ylo + elo, yhi + ehi);
    F4 sure = cmp_eq(below, f) & cmp_eq(above, f) & cmp_lt(abs(in), splat(0x1p20f));
    if (Shift == 0) sure = sure & cmp_neq(in, zero());
    storeu(out, f);
    int mask = sign_mask(sure);
    if (mask != 15)
        for (int l = 0; l < 4; l++)
            if (!(mask >> l & 1)) out[l] = one(a[l]);
}

} // namespace

void float_sin4(const float* a, float* out) {
    sines_four<0>(a, out, float_sin);
}

void float_cos4(const float* a, float* out) {
    sines_four<1>(a, out, float_cos);
}

float vec3_normalize(Vec3& a) {
    float len = float_sqrt(vec3_length_squared(a));
    float k = len == 0.0f ? 0.0f : 1.0f / len;
    a = vec3_scale(a, k);
    return k;
}

Vec3 vec3_normalized(Vec3 a) {
    vec3_normalize(a);
    return a;
}

void mat3_identity(Mat3& m) {
    m = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

Mat3 mat3_transpose(const Mat3& m) {
    return Mat3{{m.m[0], m.m[3], m.m[6], m.m[1], m.m[4], m.m[7], m.m[2], m.m[5], m.m[8]}};
}

// Combines columns a and b of every row: a' = co a + si b, b' = co b - si a.
static void combine_columns(Mat3& m, int a, int b, float co, float si) {
    for (int r = 0; r < 3; r++) {
        float ma = m.m[3 * r + a], mb = m.m[3 * r + b];
        m.m[3 * r + a] = co * ma + si * mb;
        m.m[3 * r + b] = co * mb - si * ma;
    }
}

// Combines rows a and b: row a' = co a + si b, row b' = co b - si a.
static void combine_rows(Mat3& m, int a, int b, float co, float si) {
    for (int j = 0; j < 3; j++) {
        float ma = m.m[3 * a + j], mb = m.m[3 * b + j];
        m.m[3 * a + j] = co * ma + si * mb;
        m.m[3 * b + j] = co * mb - si * ma;
    }
}

void mat3_post_rotate_x(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    combine_columns(m, 1, 2, co, si);
}
void mat3_post_rotate_z(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    combine_columns(m, 0, 1, co, si);
}

void mat3_post_rotate_y(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    for (int r = 0; r < 3; r++) {
        float m0 = m.m[3 * r], m2 = m.m[3 * r + 2];
        m.m[3 * r] = co * m0 - si * m2;
        m.m[3 * r + 2] = si * m0 + co * m2;
    }
}

void mat3_pre_rotate_x(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    combine_rows(m, 1, 2, co, si);
}

void mat3_pre_rotate_y(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    for (int j = 0; j < 3; j++) {
        float r0 = m.m[j], r2 = m.m[6 + j];
        m.m[j] = co * r0 - si * r2;
        m.m[6 + j] = si * r0 + co * r2;
    }
}

void vec3_rotate_axis(Vec3& v, Vec3 k, float co, float si) {
    float f = vec3_dot(k, v) * (1.0f - co);
    Vec3 c = vec3_cross(v, k);
    v = Vec3{v.x * co + k.x * f + c.x * si, v.y * co + k.y * f + c.y * si,
             v.z * co + k.z * f + c.z * si};
}

AxisTurn axis_turn(Vec3 w) {
    float angle = float_sqrt(vec3_length_squared(w));
    AxisTurn turn;
    turn.Axis = vec3_normalized(w);
    float_sincos(angle, turn.Sin, turn.Cos);
    return turn;
}

void vec3_rotate_by_vector(Vec3& v, Vec3 w) {
    AxisTurn t = axis_turn(w);
    vec3_rotate_axis(v, t.Axis, t.Cos, t.Sin);
}

float angle_atan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

} // namespace bb

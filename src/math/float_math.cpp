#include "math/float_math.h"

#include "math/wide_float.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace bb {

// Every routine has the same shape: a double approximation y of f(x) with a
// relative error far below |y| 2^-40; when y - e and y + e (e = |y| 2^-40)
// round to the same float, so does the correctly rounded double of f(x),
// since rounding is monotonic. Otherwise (about one argument in 2^15) f(x)
// is made again in double-double arithmetic, to about 2^-100, and rounded
// the same way with a bound of 2^-90.
namespace {

double pow2(int e) {
    uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool round_is_sure(double y, float& out) {
    double e = std::fabs(y) * 0x1p-40 + 0x1p-200;
    float f = static_cast<float>(y);
    if (static_cast<float>(y - e) != f || static_cast<float>(y + e) != f) return false;
    out = f;
    return true;
}

const float DefaultNan = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------- double-double
// hi + lo with |lo| <= ulp(hi) / 2; the operations are the classic error-free
// transformations (Dekker's product, without a fused multiply-add).

struct DD {
    double hi, lo;
};

inline DD fast_two_sum(double a, double b) {
    double s = a + b;
    return DD{s, b - (s - a)};
}
inline DD two_sum(double a, double b) {
    double s = a + b;
    double v = s - a;
    return DD{s, (a - (s - v)) + (b - v)};
}
inline void split(double a, double& hi, double& lo) {
    double c = 134217729.0 * a; // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}
inline DD two_prod(double a, double b) {
    double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return DD{p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
inline DD dd_add(DD a, DD b) {
    DD s = two_sum(a.hi, b.hi), t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = fast_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return fast_two_sum(s.hi, s.lo);
}
inline DD dd_neg(DD a) {
    return DD{-a.hi, -a.lo};
}
inline DD dd_sub(DD a, DD b) {
    return dd_add(a, dd_neg(b));
}
inline DD dd_mul(DD a, DD b) {
    DD p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}
inline DD dd_div(DD a, DD b) {
    double q1 = a.hi / b.hi;
    DD r = dd_sub(a, dd_mul(b, DD{q1, 0.0}));
    double q2 = r.hi / b.hi;
    r = dd_sub(r, dd_mul(b, DD{q2, 0.0}));
    double q3 = r.hi / b.hi;
    return dd_add(fast_two_sum(q1, q2), DD{q3, 0.0});
}
inline DD dd_sqrt(DD a) {
    double y = std::sqrt(a.hi);
    DD e = dd_sub(a, two_prod(y, y));
    return fast_two_sum(y, e.hi / (2.0 * y));
}

// The float of the correctly rounded double of a value known as v to within
// |v| 2^-90.
float round_dd(DD v) {
    double e = std::fabs(v.hi) * 0x1p-90;
    DD below = dd_sub(v, DD{e, 0.0}), above = dd_add(v, DD{e, 0.0});
    float f = static_cast<float>(below.hi + below.lo);
    // Past 2^-90 nothing decides: the nearest guess (the checker found no
    // argument that comes here).
    return f == static_cast<float>(above.hi + above.lo) ? f : static_cast<float>(v.hi + v.lo);
}

constexpr DD Pio2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD Pi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD Ln2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// ---------------------------------------------------------------- sine and cosine
// Below 2^20 the argument is reduced by pi/2 in three parts (exact to far
// below a double's ulp for a float argument), above it exactly in integers;
// then the classic degree-13 and -14 kernels (error below 2^-58 on |r| <=
// pi/4).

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

// 2/pi, its bits after the point, 64 to a word.
constexpr uint64_t TwoOverPi[] = {
    0xA2F9836E4E441529ull, 0xFC2757D1F534DDC0ull, 0xDB6295993C439041ull, 0xFE5163ABDEBBC561ull,
    0xB7246E3A424DD2E0ull, 0x06492EEA09D1921Cull, 0xFE1DEB1CB129A73Eull, 0xE88235F52EBB4484ull,
    0xE99C7026B45F7E41ull, 0x3991D639835339F4ull, 0,                     0};

// Bits i .. i + 63 after the point of 2/pi (i from 1).
uint64_t two_over_pi_bits(int i) {
    int w = (i - 1) / 64, s = (i - 1) % 64;
    return s == 0 ? TwoOverPi[w] : (TwoOverPi[w] << s) | (TwoOverPi[w + 1] >> (64 - s));
}

// Bits from bit o up of a 256-bit number in four words, low first.
uint64_t bits_at(const uint64_t* v, int o) {
    int w = o / 64, s = o % 64;
    uint64_t low = w < 4 ? v[w] >> s : 0;
    uint64_t high = s != 0 && w + 1 < 4 ? v[w + 1] << (64 - s) : 0;
    return low | high;
}

// a = k pi/2 + r with |r| <= pi/4, for any finite a >= 2^-2, to about 2^-100
// of r: a times 192 bits of 2/pi from the first that can matter mod 4, in
// integers. Returns k mod 4.
int reduce_exactly(float a, DD& r) {
    uint32_t u;
    std::memcpy(&u, &a, sizeof u);
    int e = static_cast<int>(u >> 23 & 255) - 150; // a = m 2^e
    uint64_t m = (u & 0x7FFFFF) | 0x800000;
    int first = e - 1 > 1 ? e - 1 : 1; // bits before it make multiples of 4
    uint64_t b2 = two_over_pi_bits(first), b1 = two_over_pi_bits(first + 64),
             b0 = two_over_pi_bits(first + 128);
    uint64_t v[4];
    unsigned __int128 t = static_cast<unsigned __int128>(m) * b0;
    v[0] = static_cast<uint64_t>(t);
    t = static_cast<unsigned __int128>(m) * b1 + (t >> 64);
    v[1] = static_cast<uint64_t>(t);
    t = static_cast<unsigned __int128>(m) * b2 + (t >> 64);
    v[2] = static_cast<uint64_t>(t);
    v[3] = static_cast<uint64_t>(t >> 64);
    // a 2/pi = v 2^-point.
    int point = first + 191 - e;
    int k = static_cast<int>(bits_at(v, point) & 3);
    unsigned __int128 f = static_cast<unsigned __int128>(bits_at(v, point - 64)) << 64 |
                          bits_at(v, point - 128);
    bool negative = f >> 127;
    if (negative) {
        k = (k + 1) & 3;
        f = -f;
    }
    if (f == 0) {
        r = DD{0.0, 0.0};
        return k;
    }
    int n = 0;
    while (!(f >> 127)) f <<= 1, n++;
    double hi = static_cast<double>(static_cast<uint64_t>(f >> 75)) * pow2(75 - 128 - n);
    double lo = static_cast<double>(static_cast<uint64_t>(f >> 22) & ((1ull << 53) - 1)) *
                pow2(22 - 128 - n);
    r = dd_mul(fast_two_sum(hi, lo), Pio2);
    if (negative) r = dd_neg(r);
    return k;
}

// sin r and cos r by their series in double-double, |r| <= pi/4 + a little.
void dd_sin_cos(DD r, DD& s, DD& c) {
    DD z = dd_mul(r, r);
    DD term = r;
    s = r;
    for (int n = 1; n < 30; n++) {
        term = dd_mul(term, z);
        term = dd_div(term, DD{-static_cast<double>((2 * n) * (2 * n + 1)), 0.0});
        s = dd_add(s, term);
        if (std::fabs(term.hi) < std::fabs(s.hi) * 0x1p-112) break;
    }
    term = DD{1.0, 0.0};
    c = term;
    for (int n = 1; n < 30; n++) {
        term = dd_mul(term, z);
        term = dd_div(term, DD{-static_cast<double>((2 * n - 1) * (2 * n)), 0.0});
        c = dd_add(c, term);
        if (std::fabs(term.hi) < 0x1p-112) break;
    }
}

// |a| as k pi/2 + r: the fast reduction below 2^20, else the exact one.
int reduce_any(float a, double& r) {
    if (std::fabs(a) < 0x1p20f) return reduce_quadrant(a, r);
    DD rr;
    int q = reduce_exactly(std::fabs(a), rr);
    r = a < 0.0f ? -rr.hi : rr.hi;
    return a < 0.0f ? (4 - q) & 3 : q;
}

// Which: 0 sine, 1 cosine, 2 tangent, of a finite a the long way.
float slow_trig(float a, int which) {
    float m = std::fabs(a);
    DD r = {m, 0.0};
    int q = 0;
    if (m > 0.78f) q = reduce_exactly(m, r);
    DD s, c;
    dd_sin_cos(r, s, c);
    DD y;
    if (which == 0) {
        y = (q & 1) ? c : s;
        if (q & 2) y = dd_neg(y);
        if (a < 0.0f) y = dd_neg(y);
    } else if (which == 1) {
        y = (q & 1) ? s : c;
        if ((q + 1) & 2) y = dd_neg(y);
    } else {
        y = (q & 1) ? dd_neg(dd_div(c, s)) : dd_div(s, c);
        if (a < 0.0f) y = dd_neg(y);
    }
    return round_dd(y);
}

} // namespace

float float_sin(float a) {
    if (a == 0.0f) return a; // keeps the sign of zero
    if (a != a) return a + a;
    if (std::fabs(a) == std::numeric_limits<float>::infinity()) return DefaultNan;
    double r;
    int q = reduce_any(a, r);
    double y = (q & 1) ? kernel_cos(r) : kernel_sin(r);
    if (q & 2) y = -y;
    float f;
    if (round_is_sure(y, f)) return f;
    return slow_trig(a, 0);
}

float float_cos(float a) {
    if (a != a) return a + a;
    if (std::fabs(a) == std::numeric_limits<float>::infinity()) return DefaultNan;
    double r;
    int q = reduce_any(a, r);
    double y = (q & 1) ? kernel_sin(r) : kernel_cos(r);
    if ((q + 1) & 2) y = -y;
    float f;
    if (round_is_sure(y, f)) return f;
    return slow_trig(a, 1);
}

float float_tan(float a) {
    if (a == 0.0f) return a;
    if (a != a) return a + a;
    if (std::fabs(a) == std::numeric_limits<float>::infinity()) return DefaultNan;
    double r;
    int q = reduce_any(a, r);
    double s = kernel_sin(r), c = kernel_cos(r);
    double y = (q & 1) ? -c / s : s / c;
    float f;
    if (round_is_sure(y, f)) return f;
    return slow_trig(a, 2);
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
    // A zero keeps its sign in float_sin; large arguments go the long way.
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


// ---------------------------------------------------------------- exp

namespace {

constexpr double InvLn2 = 0x1.71547652b82fep+0;
constexpr double Ln2_1 = 0x1.62e42fefa3800p-1; // ln 2 to 42 bits: k Ln2_1 is exact
constexpr double Ln2_2 = 0x1.ef35793c7673p-45; // the rest

float slow_exp(float a) {
    double k = (static_cast<double>(a) * InvLn2 + 0x1.8p52) - 0x1.8p52;
    DD r = dd_sub(DD{a, 0.0}, dd_mul(DD{k, 0.0}, Ln2));
    DD term = {1.0, 0.0}, sum = term;
    for (int n = 1; n < 40; n++) {
        term = dd_div(dd_mul(term, r), DD{static_cast<double>(n), 0.0});
        sum = dd_add(sum, term);
        if (std::fabs(term.hi) < 0x1p-112) break;
    }
    double scale = pow2(static_cast<int>(k));
    return round_dd(DD{sum.hi * scale, sum.lo * scale});
}

} // namespace

float float_exp(float a) {
    if (a != a) return a + a;
    // Past these the float is infinite or zero, whatever the double.
    if (a > 89.0f) return std::numeric_limits<float>::infinity();
    if (a < -110.0f) return 0.0f;
    double x = a;
    // 1.5 * 2^52 rounds to the nearest integer.
    double k = (x * InvLn2 + 0x1.8p52) - 0x1.8p52;
    double r = (x - k * Ln2_1) - k * Ln2_2; // |r| <= 0.35, error near 2^-60
    double p = 1.0; // the series to r^13 / 13!
    for (int n = 13; n >= 1; n--) p = 1.0 + r * p / n;
    double y = p * pow2(static_cast<int>(k));
    float f;
    if (round_is_sure(y, f)) return f;
    return slow_exp(a);
}

// ---------------------------------------------------------------- pow(a, -0.25)

float float_pow_minus_quarter(float a) {
    if (a != a) return a + a;
    if (a == 0.0f) return std::numeric_limits<float>::infinity();
    // As pow: a power of an infinity of either sign is +0 for a negative
    // exponent; other negative numbers have no real power.
    if (a == std::numeric_limits<float>::infinity() || a == -std::numeric_limits<float>::infinity())
        return 0.0f;
    if (a < 0.0f) return DefaultNan;
    // Three roundings, each of at most 2^-53: far inside the bound.
    double y = 1.0 / std::sqrt(std::sqrt(static_cast<double>(a)));
    float f;
    if (round_is_sure(y, f)) return f;
    return round_dd(dd_div(DD{1.0, 0.0}, dd_sqrt(dd_sqrt(DD{a, 0.0}))));
}

// ---------------------------------------------------------------- atan2

namespace {

// atan(j / 8), j = 0 .. 8.
constexpr DD AtanOfEighths[9] = {
    {0x0p+0, 0x0p+0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// atan(t) for 0 <= t <= 1 in double: atan(j/8) + atan(u), u = (t - j/8) /
// (1 + t j/8), |u| <= 1/16, by its series to u^17.
double atan_unit(double t) {
    int j = static_cast<int>(t * 8.0 + 0.5);
    double c = j * 0.125;
    double u = (t - c) / (1.0 + t * c);
    double z = u * u;
    double p = 1.0 / 17.0;
    for (int n = 15; n >= 1; n -= 2) p = 1.0 / n - z * p;
    return AtanOfEighths[j].hi + (AtanOfEighths[j].lo + u * p);
}

// The same in double-double from t = n / d: Euler's series, atan t = sum
// of (2^2k k!^2 / (2k + 1)!) t^(2k+1) / (1 + t^2)^(k+1), whose terms at
// least halve for t <= 1.
DD dd_atan_unit(DD t) {
    DD w = dd_add(DD{1.0, 0.0}, dd_mul(t, t));
    DD z = dd_div(dd_mul(t, t), w);
    DD term = dd_div(t, w), sum = term;
    for (int k = 1; k < 200; k++) {
        term = dd_mul(term, z);
        term = dd_mul(term, dd_div(DD{2.0 * k, 0.0}, DD{2.0 * k + 1.0, 0.0}));
        sum = dd_add(sum, term);
        if (std::fabs(term.hi) < std::fabs(sum.hi) * 0x1p-112) break;
    }
    return sum;
}

} // namespace

float float_atan2(float y, float x) {
    if (x != x || y != y) return x + y;
    bool negative_y = std::signbit(y), negative_x = std::signbit(x);
    float ay = std::fabs(y), ax = std::fabs(x);
    constexpr float Inf = std::numeric_limits<float>::infinity();
    float angle;
    if (ay == 0.0f) {
        angle = negative_x ? static_cast<float>(Pi.hi) : 0.0f;
    } else if (ax == 0.0f || (ay == Inf && ax != Inf)) {
        angle = static_cast<float>(Pio2.hi);
    } else if (ay == Inf) {
        angle = negative_x ? static_cast<float>(0x1.2d97c7f3321d2p+1)
                           : static_cast<float>(0x1.921fb54442d18p-1);
    } else if (ax == Inf) {
        angle = negative_x ? static_cast<float>(Pi.hi) : 0.0f;
    } else {
        bool swap = ay > ax;
        double t = swap ? static_cast<double>(ax) / ay : static_cast<double>(ay) / ax;
        double v = atan_unit(t);
        if (swap) v = Pio2.hi + (Pio2.lo - v);
        if (negative_x) v = Pi.hi + (Pi.lo - v);
        if (!round_is_sure(v, angle)) {
            DD n = {swap ? ax : ay, 0.0}, d = {swap ? ay : ax, 0.0};
            DD w = dd_atan_unit(dd_div(n, d));
            if (swap) w = dd_sub(Pio2, w);
            if (negative_x) w = dd_sub(Pi, w);
            angle = round_dd(w);
        }
    }
    return negative_y ? -angle : angle;
}

} // namespace bb
